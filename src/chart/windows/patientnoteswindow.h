#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace vortan::chart {

// "Uwagi: " + the patient's name: the patient's notes in a window of their own.
class PatientNotesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PatientNotesWindow(QWidget *parent = nullptr);

    // Keeps the changed text (writes it); false when it could not, and then the window stays open.
    using Keeper = std::function<bool(const QString &notes)>;

    // Shows the notes; returns the new text when it was changed and kept, nothing otherwise.
    std::optional<QString> edit(const QString &patientName, const QString &notes, Keeper keep = {});
    QPlainTextEdit *editor() const { return m_editor; }

    // However the window is closed, changed notes are kept first; refused, the window stays open.
    void done(int result) override;

private:
    bool changed() const;

    QPlainTextEdit *m_editor;
    QString m_original;
    Keeper m_keep;
    bool m_kept = false;
};

} // namespace vortan::chart
