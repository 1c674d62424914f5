#include "questiontemplateswindow.h"

#include "core/widgets/messages.h"
#include "store/columnlimit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

const QStringList SexLetters{QStringLiteral("M"), QStringLiteral("K"), QStringLiteral("O")};
const QStringList KindLetters{QStringLiteral("O"), QStringLiteral("S")};

} // namespace

QuestionTemplatesWindow::QuestionTemplatesWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(new QStandardItemModel(0, 4, this)), m_grid(new QTableView(this)),
      m_panel(new QGroupBox(this)), m_sex(new QButtonGroup(this)), m_kind(new QButtonGroup(this)),
      m_number(new QLabel(this)), m_text(new QLineEdit(this))
{
    setObjectName(QStringLiteral("Pytania"));
    setWindowTitle(QStringLiteral("Pytania wywiadu - VORTAN DEMO"));
    resize(760, 520);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Nr Pytania"), QStringLiteral("Pytanie dla"), QStringLiteral("Ankieta"), QStringLiteral("Pytanie")});
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("Pytania"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableView::doubleClicked, this, &QuestionTemplatesWindow::editQuestion);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &caption, const QString &hint, void (QuestionTemplatesWindow::*slot)()) {
        auto *push = new QPushButton(caption, this);
        push->setToolTip(hint);
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, slot);
        buttons->addWidget(push);
    };
    button(QStringLiteral("Dopisz"), QStringLiteral("Dodaj"), &QuestionTemplatesWindow::addQuestion);
    button(QStringLiteral("Popraw"), QStringLiteral("Pokaż / Popraw"), &QuestionTemplatesWindow::editQuestion);
    button(QStringLiteral("Usuń"), QString(), &QuestionTemplatesWindow::deleteQuestion);
    button(QStringLiteral("W górę"), QStringLiteral("Przesuń pytanie wyżej"), &QuestionTemplatesWindow::moveUp);
    button(QStringLiteral("W dół"), QStringLiteral("Przesuń pytanie niżej"), &QuestionTemplatesWindow::moveDown);
    buttons->addStretch(1);

    auto *panel = new QGridLayout(m_panel);
    auto *sexLabel = new QLabel(QStringLiteral("Pytanie do:"), m_panel);
    auto *sexRow = new QHBoxLayout;
    int id = 0;
    for (const char *caption : {"Mężczyzn", "Kobiet", "Obojga płci"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), m_panel);
        m_sex->addButton(radio, id++);
        sexRow->addWidget(radio);
    }
    sexLabel->setBuddy(m_sex->button(0));
    auto *numberLabel = new QLabel(QStringLiteral("Pytanie numer:"), m_panel);
    auto *kindLabel = new QLabel(QStringLiteral("Typ ankiety:"), m_panel);
    auto *kindRow = new QHBoxLayout;
    id = 0;
    for (const char *caption : {"Ogólna", "Szczegółowa"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), m_panel);
        m_kind->addButton(radio, id++);
        kindRow->addWidget(radio);
    }
    kindLabel->setBuddy(m_kind->button(0));
    auto *textLabel = new QLabel(QStringLiteral("Treść pytania:"), m_panel);
    textLabel->setBuddy(m_text);
    m_text->setAccessibleName(QStringLiteral("Treść pytania"));
    store::limitToColumn(m_text, QStringLiteral("WYWTEMPL"), QStringLiteral("PYTANIE"));
    auto *closePanel = new QPushButton(QStringLiteral("Zamknij"), m_panel);
    closePanel->setAutoDefault(false);
    connect(closePanel, &QPushButton::clicked, this, &QuestionTemplatesWindow::closeEditPanel);
    panel->addWidget(sexLabel, 0, 0);
    panel->addLayout(sexRow, 0, 1);
    panel->addWidget(numberLabel, 1, 0);
    panel->addWidget(m_number, 1, 1);
    panel->addWidget(kindLabel, 2, 0);
    panel->addLayout(kindRow, 2, 1);
    panel->addWidget(textLabel, 3, 0);
    panel->addWidget(m_text, 3, 1);
    panel->addWidget(closePanel, 4, 1, Qt::AlignRight);
    m_panel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_panel);
    reload();
}

bool QuestionTemplatesWindow::reload()
{
    QString error;
    const std::optional<QList<QuestionTemplate>> questions = QuestionTemplates(m_store).load(&error);
    if (!questions) {
        Messages::error(error, this);
        return false;
    }
    const int row = currentRow();
    m_questions = *questions;
    m_model->removeRows(0, m_model->rowCount());
    for (const QuestionTemplate &question : std::as_const(m_questions))
        m_model->appendRow({new QStandardItem(QString::number(question.qid)), new QStandardItem(question.sex),
                            new QStandardItem(question.kind), new QStandardItem(question.text)});
    if (!m_questions.isEmpty())
        m_grid->setCurrentIndex(m_model->index(std::clamp(row, 0, int(m_questions.size()) - 1), 0));
    return true;
}

int QuestionTemplatesWindow::currentRow() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

void QuestionTemplatesWindow::select(int qid)
{
    for (int row = 0; row < m_questions.size(); ++row)
        if (m_questions.at(row).qid == qid)
            m_grid->setCurrentIndex(m_model->index(row, 0));
}

bool QuestionTemplatesWindow::editing() const
{
    return m_editing.has_value();
}

void QuestionTemplatesWindow::setSex(const QString &letter)
{
    const int index = SexLetters.indexOf(letter);
    if (index >= 0)
        m_sex->button(index)->setChecked(true);
}

void QuestionTemplatesWindow::showPanel(const QuestionTemplate &question)
{
    m_editing = question;
    m_number->setText(question.qid == 0 ? QString() : QString::number(question.qid));
    const int sex = SexLetters.indexOf(question.sex.trimmed());
    m_sex->setExclusive(false);
    for (QAbstractButton *radio : m_sex->buttons())
        radio->setChecked(false);
    m_sex->setExclusive(true);
    if (sex >= 0)
        m_sex->button(sex)->setChecked(true);
    m_kind->button(question.kind.trimmed() == QLatin1String("S") ? 1 : 0)->setChecked(true);
    m_text->setText(question.text);
    m_panel->show();
    m_sex->button(sex >= 0 ? sex : 0)->setFocus();
}

QuestionTemplate QuestionTemplatesWindow::edited() const
{
    QuestionTemplate question = *m_editing;
    // A question never told whom it is for keeps what it had.
    if (m_sex->checkedId() >= 0)
        question.sex = SexLetters.at(m_sex->checkedId());
    question.kind = KindLetters.at(std::max(0, m_kind->checkedId()));
    question.text = m_text->text();
    return question;
}

void QuestionTemplatesWindow::addQuestion()
{
    if (m_editing && !closeEditPanel())
        return;
    showPanel({0, QString(), QStringLiteral("O"), QStringLiteral("O")});
}

void QuestionTemplatesWindow::editQuestion()
{
    const int row = currentRow();
    if (row < 0 || (m_editing && !closeEditPanel()))
        return;
    showPanel(m_questions.at(row));
}

bool QuestionTemplatesWindow::hasPendingEdits() const
{
    if (!m_editing)
        return false;
    const QuestionTemplate question = edited();
    return question.qid == 0 || !(question == *m_editing);
}

bool QuestionTemplatesWindow::settlePendingEdits(bool keep)
{
    if (keep && hasPendingEdits()) {
        const QuestionTemplate question = edited();
        QuestionTemplates templates(m_store);
        QuestionTemplate written = question;
        const store::WriteResult result = question.qid == 0 ? templates.add(written) : templates.change(*m_editing, question);
        if (result.status == store::WriteResult::Status::ChangedElsewhere) {
            Messages::warning(result.message, this);
            return false;
        }
        if (!result.ok()) {
            Messages::error(result.message, this);
            return false; // the panel stays with what was typed
        }
        m_editing.reset();
        reload();
        select(written.qid);
        emit refreshRequested(QStringLiteral("WywTempl"));
    }
    m_editing.reset();
    m_panel->hide();
    return true;
}

bool QuestionTemplatesWindow::closeEditPanel()
{
    if (!hasPendingEdits())
        return settlePendingEdits(false);
    return settlePendingEdits(Messages::confirm(QStringLiteral("Czy zapisać zmiany ?"), this));
}

void QuestionTemplatesWindow::embed()
{
    m_embedded = true;
    setWindowFlags(Qt::Widget);
}

void QuestionTemplatesWindow::deleteQuestion()
{
    const int row = currentRow();
    if (row < 0 || !Messages::confirm(QStringLiteral("Czy usunąć pytanie ?"), this))
        return;
    const store::WriteResult result = QuestionTemplates(m_store).remove(m_questions.at(row));
    if (result.status == store::WriteResult::Status::ChangedElsewhere)
        Messages::warning(result.message, this);
    else if (!result.ok())
        Messages::error(result.message, this);
    m_editing.reset();
    m_panel->hide();
    reload();
    emit refreshRequested(QStringLiteral("WywTempl"));
}

void QuestionTemplatesWindow::moveUp()
{
    move(-1);
}

void QuestionTemplatesWindow::moveDown()
{
    move(+1);
}

void QuestionTemplatesWindow::move(int step)
{
    const int row = currentRow();
    if (row < 0 || (m_editing && !closeEditPanel()))
        return;
    const store::WriteResult result = QuestionTemplates(m_store).move(m_questions.at(row).qid, step);
    if (!result.ok()) {
        Messages::error(result.message, this);
        return;
    }
    reload();
    m_grid->setCurrentIndex(m_model->index(std::clamp(row + step, 0, int(m_questions.size()) - 1), 0));
    emit refreshRequested(QStringLiteral("WywTempl"));
}

void QuestionTemplatesWindow::reject()
{
    if (m_editing && !closeEditPanel())
        return;
    if (!m_embedded) // a page closes with the window around it
        QDialog::reject();
}

} // namespace vortan::chart
