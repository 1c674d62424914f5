#pragma once

#include "chart/carddata.h"
#include "chart/toothphotos.h"
#include "reports/pagecommands.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolBar;

namespace vortan::store {
class DataStore;
}

namespace vortan::chart {

class ChartPage;
class DetailedInterviewPage;
class EndoPage;
class InterviewPage;
class PersonalDataBox;
class PerioPage;

// "Karta Pacjenta - VORTAN DEMO": one patient's record. The personal data at the top and the pages
// below (interview, endodontic record, the dental chart, the periodontal chart), which plug in here.
class PatientCardWindow : public QDialog
{
    Q_OBJECT
public:
    enum class ReturnTarget { None, Schedule, Visits };

    explicit PatientCardWindow(store::DataStore *store, QWidget *parent = nullptr);

    // Loads the patient (0: a new one) and makes the card ready to be shown; false when he cannot
    // be read (the message was shown).
    bool openPatient(int patientId);
    void setKeepCase(bool keep);
    // The doctor current in the main window: new periodontal and endodontic records and the
    // interview answers are his.
    void setCurrentDoctor(int lid) { m_doctor = lid; }

    const CardData &data() const { return m_data; }
    PersonalDataBox *personalData() const { return m_personal; }
    ChartPage *chartPage() const { return m_chart; }
    PerioPage *perioPage() const { return m_perio; }
    InterviewPage *interviewPage() const { return m_interview; }
    EndoPage *endoPage() const { return m_endo; }
    DetailedInterviewPage *detailedInterviewPage() const { return m_detailed; }
    bool isModified() const;
    bool pagesCovered() const;
    ReturnTarget returnTarget() const { return m_returnTarget; }
    QAction *action(const QString &caption) const;

signals:
    // The patient was written: the register re-reads and follows him.
    void patientSaved(int patientId);
    // "Oświadczenie": the statement document for the stored patient.
    void statementRequested(int patientId);
    void refreshRequested(const QString &prefix);
    void endoPrintRequested(const QImage &record);
    // "Historia Pacjenta": the visit history of the card's patient.
    void historyRequested(int patientId);
    // A printout of the card (the card printout, the questionnaire), laid out once, to be shown.
    void printRequested(const vortan::reports::RenderedReport &report);

public slots:
    bool save();
    void closeCard();
    void openVisits();
    void openSchedule();
    void editPhotograph();
    void editNotes();
    void showImportantNote();
    void chooseReferrer(bool checked);
    void editToothDescription(int tooth);
    void editToothPhotograph(int tooth);
    void printCard();
    // saveFirst: the answers are written first and the questionnaire is read back afterwards.
    void printQuestionnaire(bool saveFirst);
    void showHistory();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void updateStatementAction();
    void updatePrintActions();
    bool confirmClose();
    void setModified(bool modified);
    QImage storedPhoto() const;
    bool keepNotes(const QString &notes); // false: refused, reported, the notes window stays

    // What the photo viewer left in the card, written by the next save.
    enum class PhotoChange { None, Chosen, Cleared };
    PhotoChange m_photoChange = PhotoChange::None;
    ToothPhotos m_toothPhotos; // the tooth photographs chosen or removed, written by the next save
    void showReferral(int extId);
    void openChart();
    void refreshToothMarkers();

    store::DataStore *m_store;
    CardData m_data;
    PersonalDataBox *m_personal;
    ChartPage *m_chart;
    PerioPage *m_perio;
    int m_doctor = 0;
    QToolBar *m_toolBar;
    QAction *m_statementAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_historyAction = nullptr;
    QAction *m_printAction = nullptr;
    QTabWidget *m_pages;
    QStackedWidget *m_pageCover;
    QCheckBox *m_modif;
    QLabel *m_progress; // the save's progress texts
    QTimer m_warningTimer;
    InterviewPage *m_interview;
    EndoPage *m_endo;
    DetailedInterviewPage *m_detailed;
    int m_shownPage = 0;
    ReturnTarget m_returnTarget = ReturnTarget::None;
    bool m_closing = false;
};

} // namespace vortan::chart
