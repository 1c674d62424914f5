#pragma once

#include "visits/patienthistory.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTableView;

namespace vortan::visits {

class HistoryModel;

// "Historia Pacjenta": the patient's visits as entries of his history card, new or already printed;
// prints the whole card, or only the new entries onto a card that holds the old ones.
class HistoryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HistoryWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // Reads the patient's history; false (the reason shown) when there is no such patient.
    bool openPatient(int patientId);

    // Asks where the new entries are printed; false when the person cancelled. A print dialog
    // unless replaced (tests print into a file).
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }

    QTableView *list() const { return m_list; }
    QList<reports::HistoryEntry> shownEntries() const;
    QString countText() const;
    QPushButton *button(const QString &caption) const;
    QRadioButton *viewButton(PatientHistory::View view) const;

signals:
    void previewRequested(const reports::RenderedReport &report);
    void refreshRequested(const QString &prefix);

public slots:
    void showView(PatientHistory::View view);
    void toggleStatus();
    void printWhole();
    void printNew();

private:
    bool reload(int keepEntry, QString *error);
    void showEntries(int keepEntry);
    void showCurrentStamp();
    int currentEntry() const;

    store::RecordStore *m_store;
    reports::HistorySheet m_sheet; // the patient and all his entries
    int m_patient = 0;
    PatientHistory::View m_view = PatientHistory::View::All;
    PrinterChooser m_choosePrinter;

    HistoryModel *m_model;
    QTableView *m_list;
    QLabel *m_stamp;
    QLabel *m_count;
    QRadioButton *m_all;
    QRadioButton *m_newOnly;
    QRadioButton *m_oldOnly;
    QPushButton *m_toggle;
    QPushButton *m_printNew;
    QPushButton *m_printWhole;
    QPushButton *m_close;
};

} // namespace vortan::visits
