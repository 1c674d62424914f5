#include "interviewwindow.h"

#include "interviewpage.h"

#include "chart/interview.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vortan::chart {

InterviewWindow::InterviewWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_page(new InterviewPage(this)), m_patient(new QLabel(this))
{
    setObjectName(QStringLiteral("TWywiadForm"));
    setWindowTitle(QStringLiteral("Wywiad chorobowy - VORTAN DEMO"));
    resize(800, 560);
    m_save = new QPushButton(QStringLiteral("Zapisz"), this);
    m_save->setEnabled(false);
    m_save->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &InterviewWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_page, &InterviewPage::modified, this, [this] {
        m_modified = true;
        m_save->setEnabled(true);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_patient, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_page, 1);
}

bool InterviewWindow::openPatient(int patientId, int doctor)
{
    QString error;
    const std::optional<InterviewPatient> patient = interviewPatient(m_store, patientId, &error);
    if (!patient) {
        Messages::error(error, this);
        return false;
    }
    m_patient->setText(patient->name);
    m_modified = false;
    m_closing = false;
    if (!m_page->open(m_store, patientId, patient->sex, doctor))
        return false;
    m_save->setEnabled(m_page->sheet().offeredForSaving());
    return true;
}

bool InterviewWindow::save()
{
    InterviewSheet edited = m_page->sheet();
    QString error;
    InterviewSheet::SaveResult result;
    {
        BusyCursor busy;
        result = edited.write(m_store, &error);
    }
    if (result == InterviewSheet::SaveResult::ChangedElsewhere) {
        Messages::warning(error, this);
        return false;
    }
    if (result != InterviewSheet::SaveResult::Saved) {
        Messages::error(QStringLiteral("Błąd zapisu tabeli WYWIAD\n") + error, this);
        return false;
    }
    m_page->setSheet(edited);
    m_modified = false;
    m_save->setEnabled(false);
    emit refreshRequested(QStringLiteral("wywiad"));
    return true;
}

bool InterviewWindow::confirmClose()
{
    if (!m_modified)
        return true;
    switch (Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy zapisać zmiany ?"), Messages::Buttons::YesNoCancel,
                          this)) {
    case Messages::Answer::Cancel:
        return false;
    case Messages::Answer::Yes:
        return save();
    default:
        return true;
    }
}

void InterviewWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_page->close();
    QDialog::closeEvent(event);
}

void InterviewWindow::reject()
{
    if (!m_closing && !confirmClose())
        return;
    m_closing = true;
    m_page->close();
    QDialog::reject();
}

} // namespace vortan::chart
