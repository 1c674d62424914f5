#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace vortan::chart {

// "Uwagi: " + the patient's name: the patient's notes in a window of their own.
class PatientNotesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PatientNotesWindow(QWidget *parent = nullptr);

    // Shows the notes; returns the new text when it was changed, nothing otherwise.
    std::optional<QString> edit(const QString &patientName, const QString &notes);
    QPlainTextEdit *editor() const { return m_editor; }

private:
    QPlainTextEdit *m_editor;
};

} // namespace vortan::chart
