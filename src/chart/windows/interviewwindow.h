#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vortan::store {
class RecordStore;
}

namespace vortan::chart {

class InterviewPage;

// The patient's questionnaire on its own, opened from the patient register.
class InterviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InterviewWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // false when the patient or his questionnaire cannot be read (the message was shown).
    bool openPatient(int patientId, int doctor);
    InterviewPage *page() const { return m_page; }

signals:
    void refreshRequested(const QString &prefix);

public slots:
    bool save();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool confirmClose();

    store::RecordStore *m_store;
    InterviewPage *m_page;
    QLabel *m_patient;
    QPushButton *m_save;
    bool m_modified = false;
    bool m_closing = false;
};

} // namespace vortan::chart
