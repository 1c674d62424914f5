#include "patientnoteswindow.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vortan::chart {

PatientNotesWindow::PatientNotesWindow(QWidget *parent) : QDialog(parent), m_editor(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TUwagiForm"));
    m_editor->setAccessibleName(QStringLiteral("Uwagi"));
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zamknij"));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor);
    layout->addWidget(close);
    resize(420, 300);
}

std::optional<QString> PatientNotesWindow::edit(const QString &patientName, const QString &notes)
{
    setWindowTitle(QStringLiteral("Uwagi: ") + patientName);
    m_editor->setPlainText(notes);
    m_editor->document()->setModified(false);
    exec();
    if (!m_editor->document()->isModified() || m_editor->toPlainText() == notes)
        return std::nullopt;
    return m_editor->toPlainText();
}

} // namespace vortan::chart
