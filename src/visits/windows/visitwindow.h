#pragma once

#include "visits/codeddictionary.h"
#include "visits/visitsession.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace vortan::visits {

class CostLineModel;
class NextAppointmentBox;
class VisitPhotoStrip;

// One visit being edited: its header, the description with the tooth it is about, the cost lines
// with the payment, and the question on closing whether the changes are kept.
class VisitWindow : public QDialog
{
    Q_OBJECT
public:
    explicit VisitWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // A new visit of the patient, stored at once; false (after the message) when it cannot be.
    bool startNew(int patient, int doctor);
    bool startEdit(int visit, int doctor);

    int visitId() const { return m_session ? m_session->visit().id : 0; }
    bool saved() const { return m_saved; } // the last close kept the visit

    QPlainTextEdit *description() const { return m_description; }
    QLineEdit *toothBox() const { return m_tooth; }
    QTableView *lineGrid() const { return m_lineGrid; }
    CostLineModel *lineModel() const { return m_lines; }
    QGroupBox *linePanel() const { return m_panel; }
    QLineEdit *lineField(const QString &label) const; // a panel field by its label
    QString totalText(const QString &label) const;    // "Winien", "Wpłata", "Do wpłaty"
    QString differenceHint() const;
    QString doctorText() const;
    VisitPhotoStrip *photoStrip() const { return m_photos; }
    NextAppointmentBox *nextAppointment() const { return m_next; }

    // Where the visit's photographs are written (the data store's images folder).
    void setImagesFolder(const QString &folder);

signals:
    // Rows of these tables were written and kept (the local refresh of this workstation).
    void refreshRequested(const QString &prefix);
    // The stored visit is to be printed (its sheet in the preview).
    void printRequested(int visitId);

public slots:
    void closeVisit(); // "Zamknij": the question, then the visit kept or dropped
    // "Drukuj": the visit stored as "Tak" on closing stores it (without asking), then printed.
    void printVisit();
    void addLine();
    void editLine();
    void deleteLine();
    void saveLine();
    void cancelLine();
    void takePayment();
    void recalculate();
    void checkToothNumber();
    void changeDoctorToCurrent();
    void fillLineFromCode(const QString &code);
    // "Wybierz z katalogu": the line being edited takes the chosen catalogue entry.
    void chooseFromCatalogue();
    // "Rozpoznanie", "Leczenie", "Leki": tagged lines in the description and the visit's list.
    void chooseCodedEntries(vortan::visits::CodedKind kind);

    // Escape and the window's close button: the same question as "Zamknij".
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool start(std::optional<VisitSession> session, const QString &error, int doctor);
    void showHeader();
    void showLines(int keepLine);
    void showTotals();
    void showPanel(const CostLine &line);
    void hidePanel();
    void takeHeaderInput();
    bool changed() const;
    bool finish(); // true when the window may close
    // Writes the visit and the appointment being booked, as "Tak" on closing; false after the
    // message. *booked: an appointment was written with it.
    bool storeVisit(bool *booked);

    VisitRepository m_repository;
    std::optional<VisitSession> m_session;
    Visit m_asOpened;
    CostLine m_line; // the line in the panel
    int m_currentDoctor = 0;
    bool m_saved = false;
    bool m_finished = false;

    QLineEdit *m_number = nullptr;
    QLineEdit *m_patientInfo = nullptr;
    QLineEdit *m_id = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QLabel *m_doctor = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_tooth = nullptr;
    QTableView *m_lineGrid = nullptr;
    CostLineModel *m_lines = nullptr;
    QPushButton *m_addLine = nullptr;
    QPushButton *m_editLine = nullptr;
    QPushButton *m_deleteLine = nullptr;
    QLineEdit *m_owed = nullptr;
    QLineEdit *m_paid = nullptr;
    QLineEdit *m_balance = nullptr;
    QGroupBox *m_panel = nullptr;
    QHash<QString, QLineEdit *> m_panelFields;
    QCheckBox *m_invoiced = nullptr;
    QPushButton *m_close = nullptr;
    VisitPhotoStrip *m_photos = nullptr;
    NextAppointmentBox *m_next = nullptr;
};

} // namespace vortan::visits
