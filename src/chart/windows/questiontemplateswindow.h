#pragma once

#include "chart/interview.h"
#include "core/widgets/pendingedits.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vortan::chart {

// The questions of the medical interview: add, change, delete and order them.
class QuestionTemplatesWindow : public QDialog, public PendingEdits
{
    Q_OBJECT
public:
    explicit QuestionTemplatesWindow(store::RecordStore *store, QWidget *parent = nullptr);

    bool reload();
    const QList<QuestionTemplate> &questions() const { return m_questions; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *textField() const { return m_text; }
    void setSex(const QString &letter);
    bool editing() const;
    // A question being added, or one changed in the edit panel.
    bool hasPendingEdits() const override;
    bool settlePendingEdits(bool keep) override;
    // Shown as a page of another window: no frame, no caption, no closing of its own.
    void embed();

signals:
    void refreshRequested(const QString &prefix);

public slots:
    void addQuestion();
    void editQuestion();
    void deleteQuestion();
    void moveUp();
    void moveDown();
    // The edit panel's "Zamknij": asks whether to keep a changed question.
    bool closeEditPanel();

protected:
    void reject() override;

private:
    int currentRow() const;
    void move(int step);
    void showPanel(const QuestionTemplate &question);
    QuestionTemplate edited() const;
    void select(int qid);

    store::RecordStore *m_store;
    QList<QuestionTemplate> m_questions;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    QGroupBox *m_panel;
    QButtonGroup *m_sex;
    QButtonGroup *m_kind;
    QLabel *m_number;
    QLineEdit *m_text;
    std::optional<QuestionTemplate> m_editing; // as read; qid 0: a new question
    bool m_embedded = false;
};

} // namespace vortan::chart
