#pragma once

#include "chart/interview.h"

#include <QWidget>

class QTableView;
class QAction;
class QPushButton;

namespace vortan::chart {

class InterviewModel;

// " Wywiad chorobowy": the patient's questionnaire, one row per question, answered "TAK" or "NIE"
// with a remark. Shown on the card's "Wywiad Ogólny" page and in the interview window.
class InterviewPage : public QWidget
{
    Q_OBJECT
public:
    explicit InterviewPage(QWidget *parent = nullptr);

    // Reads the patient's questionnaire; false when it cannot be read (the message was shown).
    // A patient whose sex is unknown is told that every question is shown.
    bool open(store::RecordStore *store, int patientId, const QVariant &patientSex, int doctor);
    void close();
    bool isOpen() const { return m_open; }

    const InterviewSheet &sheet() const;
    // The sheet as written by a save, once its transaction is committed.
    void setSheet(const InterviewSheet &sheet);
    QTableView *grid() const { return m_grid; }
    // The print button and the grid's "Drukuj" (Ctrl+P); off until a window takes the printout.
    void setPrintable(bool printable);
    QPushButton *printButton() const { return m_printButton; }
    QAction *printAction() const { return m_printAction; }

signals:
    void modified();
    // The questionnaire printout; saveFirst: the button's, which writes the answers first.
    void printRequested(bool saveFirst);

public slots:
    void clearSelectedAnswer();

private:
    InterviewModel *m_model;
    QTableView *m_grid;
    QAction *m_printAction = nullptr;
    QPushButton *m_printButton = nullptr;
    bool m_open = false;
};

} // namespace vortan::chart
