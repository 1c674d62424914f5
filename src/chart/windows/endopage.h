#pragma once

#include "chart/endorecord.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vortan::chart {

// " Karta Endodontyczna": the patient's endodontic records, one per tooth and doctor. Adding and
// deleting write at once; the edits of the record shown are written when another record is
// chosen (asked), when the page is left, or with the card's save.
class EndoPage : public QWidget
{
    Q_OBJECT
public:
    explicit EndoPage(QWidget *parent = nullptr);

    // false when the records cannot be read (the message was shown).
    bool open(store::RecordStore *store, int patientId, int doctor);
    void close();

    bool isChanged() const;
    // The records with unwritten edits, for the card's save; adopt() takes them back once written.
    QList<EndoRecord> changedRecords() const;
    void adopt(const QList<EndoRecord> &written);
    // Writes the record shown now; false (reported) when it was refused.
    bool storeChanges();

    const QList<EndoRecord> &records() const { return m_records; }
    int currentRecord() const { return m_current; }
    QTableView *list() const { return m_list; }
    QCheckBox *box(const QString &group, int index) const;
    QLineEdit *field(const QString &caption) const;
    bool canalRowVisible(int canal) const;
    bool recordPanelVisible() const;

signals:
    void modified();
    void refreshRequested(const QString &prefix);
    // The record as shown, to be printed.
    void printRequested(const QImage &record);

public slots:
    void addRecord();
    void deleteRecord();
    void chooseRecord(int row);
    void printRecord();

private:
    void buildRecordPanel(QWidget *panel);
    void reload(int selectId);
    void showRecord();
    void updateButtons();
    void layOutCanals(bool writeBack);
    void edit(const QString &column, const QVariant &value);
    EndoRecord *current();

    store::RecordStore *m_store = nullptr;
    int m_patient = 0;
    int m_doctor = 0;
    QList<EndoRecord> m_records;
    int m_current = -1;
    bool m_loading = false;

    QStandardItemModel *m_listModel;
    QTableView *m_list;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_print;
    QWidget *m_panel;
    QHash<QString, QList<QCheckBox *>> m_boxes;
    QHash<QString, QLineEdit *> m_fields;
    QCheckBox *m_rtg;
    QCheckBox *m_rvg;
    QList<QWidget *> m_canalRows;
    QList<QComboBox *> m_canalNames;
    QList<QLineEdit *> m_lengths;
    QList<QLineEdit *> m_diameters;
    QPlainTextEdit *m_course;
};

} // namespace vortan::chart
