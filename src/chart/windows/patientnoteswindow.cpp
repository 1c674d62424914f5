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

std::optional<QString> PatientNotesWindow::edit(const QString &patientName, const QString &notes, Keeper keep)
{
    setWindowTitle(QStringLiteral("Uwagi: ") + patientName);
    m_original = notes;
    m_keep = std::move(keep);
    m_kept = false;
    m_editor->setPlainText(notes);
    m_editor->document()->setModified(false);
    exec();
    if (!changed() || (m_keep && !m_kept))
        return std::nullopt;
    return m_editor->toPlainText();
}

bool PatientNotesWindow::changed() const
{
    return m_editor->document()->isModified() && m_editor->toPlainText() != m_original;
}

void PatientNotesWindow::done(int result)
{
    if (m_keep && changed() && !m_kept) {
        if (!m_keep(m_editor->toPlainText()))
            return; // the text stays for the user to mend
        m_kept = true;
    }
    QDialog::done(result);
}

} // namespace vortan::chart
