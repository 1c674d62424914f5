/*
 * Builds the detailed-interview form from check boxes, one-line fields, two radio pairs and a text
 * box, with each check box and field registered under its chart column name. load fills the
 * widgets from a chart row and keeps that row. applyRules then enables or greys the controls that
 * depend on other answers. store compares the form, as gathered by shown, with the kept row and
 * copies into the card's chart map only the columns whose trimmed text differs. m_loading is
 * raised during load so that the signals set off by filling the widgets do not report the page as
 * modified.
 */
#include "detailedinterviewpage.h"

#include "store/columnlimit.h"
#include "store/textblob.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

// Table whose column sizes limit the length of each one-line field through store::limitToColumn.
const QString Chart = QStringLiteral("KARTY");
// Sub-answers that applyRules enables only while the UCZULENIA box is ticked.
const QStringList AllergyColumns{QStringLiteral("OBRZEKI"), QStringLiteral("POKRZYWKA"), QStringLiteral("SWEDZENIE"),
                                 QStringLiteral("DUSZNOSCI")};
// Columns of the mucosa fields, enabled only while "Ze zmianami" is chosen.
const QStringList MucosaColumns{QStringLiteral("WARGI"), QStringLiteral("POLICZKI"), QStringLiteral("DNOJAMYUSTNEJ"),
                                QStringLiteral("JEZYK"), QStringLiteral("PODNIEBIENIE")};

// Check boxes are stored as T or F, the same letter that load tests for.
QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// Navy marks a caption whose control is enabled and grey one that is not; applyRules uses it for
// the mucosa labels and the allergy boxes.
void paint(QWidget *caption, bool enabled)
{
    caption->setStyleSheet(enabled ? QStringLiteral("color: rgb(0, 0, 128);") : QStringLiteral("color: rgb(128, 128, 128);"));
}

} // namespace

DetailedInterviewPage::DetailedInterviewPage(QWidget *parent) : QWidget(parent)
{
    auto *heading = new QLabel(QStringLiteral(" Wywiad szczegółowy"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    // Each check box is keyed by its column in m_boxes, which load, applyRules and shown all walk.
    // A click reruns applyRules as a user action, so dependent controls follow and the page
    // reports the change.
    const auto checkBox = [this](const QString &caption, const QString &column, QWidget *parent) {
        auto *box = new QCheckBox(caption, parent);
        m_boxes.insert(column, box);
        connect(box, &QCheckBox::clicked, this, [this] { applyRules(true); });
        return box;
    };
    // Fields report only textEdited, which typing emits and setText in load does not, so loading
    // never marks the page modified.
    const auto lineEdit = [this](const QString &column, QWidget *parent) {
        auto *field = new QLineEdit(parent);
        store::limitToColumn(field, Chart, column);
        m_fields.insert(column, field);
        connect(field, &QLineEdit::textEdited, this, [this] { emit modified(); });
        // Enter moves on, as in every edit window.
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        return field;
    };

    auto *joint = new QGroupBox(QStringLiteral("Staw skroniowo-żuchwowy"), this);
    auto *jointLayout = new QVBoxLayout(joint);
    jointLayout->addWidget(checkBox(QStringLiteral("Trzaski"), QStringLiteral("TRZASKI"), joint));
    jointLayout->addWidget(checkBox(QStringLiteral("Bóle"), QStringLiteral("BOLE"), joint));
    m_oneSided = new QRadioButton(QStringLiteral("Jednostronne"), joint);
    m_bothSides = new QRadioButton(QStringLiteral("Obustronne"), joint);
    auto *sides = new QButtonGroup(joint);
    sides->addButton(m_oneSided);
    sides->addButton(m_bothSides);
    // The side of the joint complaint triggers no rule, so a click only reports the change.
    connect(sides, &QButtonGroup::buttonClicked, this, [this] { emit modified(); });
    jointLayout->addWidget(m_oneSided);
    jointLayout->addWidget(m_bothSides);
    jointLayout->addStretch(1);

    auto *occlusal = new QGroupBox(QStringLiteral("Parafunkcje zwarciowe"), this);
    auto *occlusalLayout = new QVBoxLayout(occlusal);
    occlusalLayout->addWidget(checkBox(QStringLiteral("zgrzytanie"), QStringLiteral("ZGRZYTANIE"), occlusal));
    occlusalLayout->addWidget(checkBox(QStringLiteral("zaciskanie"), QStringLiteral("ZACISKANIE"), occlusal));
    occlusalLayout->addStretch(1);

    auto *other = new QGroupBox(QStringLiteral("Parafunkcje niezwarciowe"), this);
    auto *otherLayout = new QVBoxLayout(other);
    QLineEdit *parafunctions = lineEdit(QStringLiteral("PARAFUNKCJE"), other);
    parafunctions->setAccessibleName(QStringLiteral("Parafunkcje niezwarciowe"));
    otherLayout->addWidget(parafunctions);
    otherLayout->addStretch(1);

    auto *mucosa = new QGroupBox(QStringLiteral("Błona śluzowa"), this);
    auto *mucosaLayout = new QGridLayout(mucosa);
    m_unchanged = new QRadioButton(QStringLiteral("Bez zmian"), mucosa);
    m_changed = new QRadioButton(QStringLiteral("Ze zmianami"), mucosa);
    auto *state = new QButtonGroup(mucosa);
    state->addButton(m_unchanged);
    state->addButton(m_changed);
    // Choosing a mucosa state reruns the rules, which enable or grey the five fields; choosing "Ze
    // zmianami" also puts the cursor in the first of them.
    connect(state, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        applyRules(true);
        if (button == m_changed)
            m_fields.value(QStringLiteral("WARGI"))->setFocus();
    });
    mucosaLayout->addWidget(m_unchanged, 0, 0);
    mucosaLayout->addWidget(m_changed, 0, 1);
    // Row 0 holds the two radio buttons, so the field rows start at 1; each caption becomes its
    // field's buddy and accessible name.
    int row = 1;
    for (const auto &[caption, column] : {std::pair{"wargi", "WARGI"}, std::pair{"policzki", "POLICZKI"},
                                          std::pair{"dno jamy ust.", "DNOJAMYUSTNEJ"}, std::pair{"język", "JEZYK"},
                                          std::pair{"podniebienie", "PODNIEBIENIE"}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), mucosa);
        QLineEdit *field = lineEdit(QString::fromLatin1(column), mucosa);
        label->setBuddy(field);
        field->setAccessibleName(label->text());
        m_mucosaLabels << label;
        mucosaLayout->addWidget(label, row, 0);
        mucosaLayout->addWidget(field, row, 1);
        ++row;
    }

    auto *allergies = new QGroupBox(QStringLiteral("Uczulenia"), this);
    auto *allergyLayout = new QVBoxLayout(allergies);
    // The master allergy box comes first, and the four boxes after it depend on it through
    // applyRules.
    allergyLayout->addWidget(checkBox(QStringLiteral("Uczulenia"), QStringLiteral("UCZULENIA"), allergies));
    for (const auto &[caption, column] : {std::pair{"obrzęki", "OBRZEKI"}, std::pair{"pokrzywka", "POKRZYWKA"},
                                          std::pair{"swędzenie", "SWEDZENIE"}, std::pair{"duszności", "DUSZNOSCI"}})
        allergyLayout->addWidget(checkBox(QString::fromUtf8(caption), QString::fromLatin1(column), allergies));
    allergyLayout->addStretch(1);

    auto *medicines = new QGroupBox(QStringLiteral("Przyjmowane leki"), this);
    auto *medicinesLayout = new QVBoxLayout(medicines);
    m_medicines = new QPlainTextEdit(medicines);
    m_medicines->setAccessibleName(QStringLiteral("Przyjmowane leki"));
    m_medicines->setTabChangesFocus(true);
    // textChanged also fires on setPlainText, so the m_loading guard keeps load from reporting a
    // change.
    connect(m_medicines, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            emit modified();
    });
    medicinesLayout->addWidget(m_medicines);

    auto *grid = new QGridLayout;
    grid->addWidget(joint, 0, 0);
    grid->addWidget(occlusal, 0, 1);
    grid->addWidget(other, 0, 2);
    grid->addWidget(mucosa, 1, 0, 1, 2);
    grid->addWidget(allergies, 1, 2);
    grid->addWidget(medicines, 2, 0, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid, 1);
}

// Finds one of the four radio buttons by its exact caption, or returns null when none matches.
QRadioButton *DetailedInterviewPage::choice(const QString &caption) const
{
    for (QRadioButton *radio : {m_oneSided, m_bothSides, m_unchanged, m_changed})
        if (radio->text() == caption)
            return radio;
    return nullptr;
}

void DetailedInterviewPage::load(const QVariantMap &chart)
{
    m_loading = true;
    // The row as read is kept: applyRules reads TRZESZCZENIA from it and store compares against
    // it.
    m_loaded = chart;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(chart.value(it.key()).toString().trimmed() == QLatin1String("T"));
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(chart.value(it.key()).toString());
    const QString sides = chart.value(QStringLiteral("JEDNOOBUSTRONNE")).toString().trimmed();
    for (QRadioButton *radio : {m_oneSided, m_bothSides, m_unchanged, m_changed}) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    // J means one side and O both sides; any other value asks neither button to be checked.
    m_oneSided->setChecked(sides == QLatin1String("J"));
    m_bothSides->setChecked(sides == QLatin1String("O"));
    const QString mucosa = chart.value(QStringLiteral("BLONASLUZOWA")).toString().trimmed();
    m_unchanged->setChecked(mucosa == QLatin1String("B"));
    m_changed->setChecked(mucosa == QLatin1String("Z"));
    m_medicines->setPlainText(store::textOf(chart.value(QStringLiteral("PRZYJMOWANELEKI"))));
    // The rules run as no user click, so the allergy sub-boxes keep their loaded ticks even when
    // UCZULENIA is clear, and m_loading still blocks modified.
    applyRules(false);
    m_loading = false;
}

void DetailedInterviewPage::applyRules(bool userClick)
{
    // The side of the joint's complaint means something only while there is one.
    const bool joint = m_boxes.value(QStringLiteral("TRZASKI"))->isChecked() || m_boxes.value(QStringLiteral("BOLE"))->isChecked()
                    || m_loaded.value(QStringLiteral("TRZESZCZENIA")).toString().trimmed() == QLatin1String("T");
    // TRZESZCZENIA has no box on this page, so a T read there keeps the side buttons enabled even
    // with both joint boxes clear.
    m_oneSided->setEnabled(joint);
    m_bothSides->setEnabled(joint);
    const bool changed = m_changed->isChecked();
    for (const QString &column : MucosaColumns)
        m_fields.value(column)->setEnabled(changed);
    for (QLabel *label : std::as_const(m_mucosaLabels))
        paint(label, changed);
    const bool allergic = m_boxes.value(QStringLiteral("UCZULENIA"))->isChecked();
    for (const QString &column : AllergyColumns) {
        QCheckBox *box = m_boxes.value(column);
        // Only a user's click clears the sub-answers when UCZULENIA is off; after loading they
        // keep their ticks, disabled and grey.
        if (!allergic && userClick)
            box->setChecked(false);
        box->setEnabled(allergic);
        paint(box, allergic);
    }
    if (userClick && !m_loading)
        emit modified();
}

// Gathers every box and field keyed by column. A radio pair with neither button checked adds no
// key, so store leaves that column as read.
QVariantMap DetailedInterviewPage::shown() const
{
    QVariantMap values;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        values.insert(it.key(), flag(it.value()->isChecked()));
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        values.insert(it.key(), it.value()->text());
    if (m_oneSided->isChecked() || m_bothSides->isChecked())
        values.insert(QStringLiteral("JEDNOOBUSTRONNE"), m_oneSided->isChecked() ? QStringLiteral("J") : QStringLiteral("O"));
    if (m_unchanged->isChecked() || m_changed->isChecked())
        values.insert(QStringLiteral("BLONASLUZOWA"), m_changed->isChecked() ? QStringLiteral("Z") : QStringLiteral("B"));
    values.insert(QStringLiteral("PRZYJMOWANELEKI"), m_medicines->toPlainText());
    return values;
}

void DetailedInterviewPage::store(CardData &data) const
{
    const QVariantMap values = shown();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant loaded = m_loaded.value(it.key());
        // The medicines are read through store::textOf, as load does, so the comparison uses the
        // same text the box showed.
        const QString before = it.key() == QLatin1String("PRZYJMOWANELEKI") ? store::textOf(loaded) : loaded.toString();
        // What was not touched stays as read, NULL included.
        if (before.trimmed() == it.value().toString().trimmed())
            continue;
        // Only differing columns go in. A field read as NULL and left empty compares two empty
        // strings and is skipped, while typing x into it adds that column with x.
        data.chart.insert(it.key(), it.value());
    }
}

} // namespace vortan::chart
