#include "chart/chartstates.h"
#include "chart/toothstate.h"

#include <QtTest>

using namespace vortan::chart;

namespace {

// A string from its marks: position -> letter, everything else as a cleared tooth.
QString marked(std::initializer_list<std::pair<int, char>> marks)
{
    QString state = ToothState::cleared();
    for (const auto &[position, letter] : marks)
        state[position - 1] = QLatin1Char(letter);
    return state;
}

struct Step
{
    int k;
    char letter;
    int surface = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TstToothState : public QObject
{
    Q_OBJECT
private slots:
    void recordedStates_data();
    void recordedStates();
    void storedValuesAsLoaded_data();
    void storedValuesAsLoaded();
    void surfaceDotColour_data();
    void surfaceDotColour();
    void onlyChangedTeethAreWrittenBack();
};

void TstToothState::recordedStates_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("after");

    const QString clearedTooth = ToothState::cleared();
    QTest::newRow("healthy planned over a crown and caries")
        << marked({{3, 'R'}, {11, 'R'}, {13, 'B'}}) << QList<Step>{{15, 'R'}} << marked({{25, 'R'}});
    QTest::newRow("crown planned, then done") << clearedTooth << QList<Step>{{3, 'R'}, {3, 'B'}} << marked({{13, 'B'}});
    QTest::newRow("extraction after a crown wipes it, surfaces too")
        << marked({{2, 'B'}, {11, 'B'}, {13, 'B'}}) << QList<Step>{{14, 'R'}} << marked({{24, 'R'}});
    QTest::newRow("crown after extraction removes the extraction")
        << clearedTooth << QList<Step>{{14, 'R'}, {3, 'R'}} << marked({{13, 'R'}});
    QTest::newRow("root to rebuild kept by nothing but itself")
        << marked({{13, 'B'}}) << QList<Step>{{11, 'R'}, {8, 'B'}} << marked({{13, 'B'}, {18, 'B'}});
    QTest::newRow("root to rebuild keeps the other marks")
        << marked({{13, 'B'}, {18, 'B'}}) << QList<Step>{{11, 'R'}} << marked({{13, 'B'}, {18, 'B'}, {21, 'R'}});
    QTest::newRow("caries on surface 3 replaces the healthy marker")
        << clearedTooth << QList<Step>{{1, 'R', 3}} << QStringLiteral("--R-------R-------------------");
    QTest::newRow("caries click on no surface marks state 1 only")
        << clearedTooth << QList<Step>{{1, 'B', 0}} << marked({{11, 'B'}});
    QTest::newRow("caries and fillings only add")
        << marked({{13, 'B'}, {24, 'R'}}) << QList<Step>{{1, 'R', 1}, {1, 'B', 5}}
        << marked({{1, 'R'}, {5, 'B'}, {11, 'B'}, {13, 'B'}, {24, 'R'}});
    QTest::newRow("implant over an implant starts from a cleared tooth")
        << marked({{1, 'B'}, {17, 'R'}, {18, 'B'}}) << QList<Step>{{7, 'B'}} << marked({{17, 'B'}});
    QTest::newRow("implant on a tooth without one keeps its marks")
        << marked({{18, 'B'}}) << QList<Step>{{7, 'R'}} << marked({{17, 'R'}, {18, 'B'}});
    QTest::newRow("any state removes the marks of states 14 to 20")
        << marked({{26, 'R'}, {27, 'B'}, {30, 'R'}}) << QList<Step>{{9, 'R'}} << marked({{19, 'R'}});
    QTest::newRow("missing tooth wipes everything")
        << marked({{4, 'R'}, {14, 'B'}, {15, 'B'}}) << QList<Step>{{16, 'B'}} << marked({{26, 'B'}});
    QTest::newRow("positions 6 to 10 are carried unchanged")
        << marked({{7, 'X'}, {10, 'Y'}}) << QList<Step>{{2, 'R'}} << marked({{7, 'X'}, {10, 'Y'}, {12, 'R'}});
    QTest::newRow("a letter other than R and B records nothing")
        << clearedTooth << QList<Step>{{3, 'X'}} << clearedTooth;
    QTest::newRow("a state out of range records nothing")
        << clearedTooth << QList<Step>{{21, 'R'}, {0, 'B'}} << clearedTooth;
    QTest::newRow("a short stored string is completed first")
        << QStringLiteral("--Z-------") << QList<Step>{{3, 'R'}} << marked({{13, 'R'}});
}

void TstToothState::recordedStates()
{
    QFETCH(QString, before);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, after);
    QString state = before;
    for (const Step &step : steps)
        state = ToothState::applied(state, step.k, QLatin1Char(step.letter), step.surface);
    QCOMPARE(state, after);
    QCOMPARE(state.size(), ToothState::Length);
}

void TstToothState::storedValuesAsLoaded_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("state");
    QTest::newRow("null") << QVariant() << ToothState::cleared();
    QTest::newRow("empty") << QVariant(QString()) << ToothState::cleared();
    QTest::newRow("ten characters") << QVariant(QStringLiteral("R-K-------")) << QStringLiteral("R-K---------------------------");
    QTest::newRow("twenty characters") << QVariant(QStringLiteral("--Z-------B-------R-"))
                                       << QStringLiteral("--Z-------B-------R-----------");
    QTest::newRow("whole") << QVariant(marked({{13, 'B'}})) << marked({{13, 'B'}});
}

void TstToothState::storedValuesAsLoaded()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, state);
    QCOMPARE(ToothState::fromStored(stored), state);
}

void TstToothState::surfaceDotColour_data()
{
    QTest::addColumn<QString>("surfaces");
    QTest::addColumn<QString>("letter");
    QTest::newRow("none") << QStringLiteral("--Z--") << QString();
    QTest::newRow("three done, two planned") << QStringLiteral("BRBRB") << QStringLiteral("B");
    QTest::newRow("two and two: planned") << QStringLiteral("BRBR-") << QStringLiteral("R");
    QTest::newRow("one planned") << QStringLiteral("--R--") << QStringLiteral("R");
}

void TstToothState::surfaceDotColour()
{
    QFETCH(QString, surfaces);
    QFETCH(QString, letter);
    const QChar dot = ToothState::surfaceDotLetter(surfaces + ToothState::cleared().mid(5));
    QCOMPARE(dot.isNull() ? QString() : QString(dot), letter);
}

void TstToothState::onlyChangedTeethAreWrittenBack()
{
    QVariantMap row{{ChartStates::stateColumn(11), marked({{13, 'B'}})},
                    {ChartStates::stateColumn(26), QStringLiteral("--Z-------B")}}; // padded on loading only
    ChartStates chart = ChartStates::fromRow(row);
    QCOMPARE(chart.state(11), marked({{13, 'B'}}));
    QCOMPARE(chart.type(11), QStringLiteral("S"));
    QCOMPARE(chart.state(48), ToothState::cleared());
    QVERIFY(!chart.isChanged());

    chart.setState(48, ToothState::applied(chart.state(48), ToothState::Extraction, ToothState::Planned));
    chart.setType(21, QStringLiteral("M"));
    const QVariantMap changed = chart.changedColumns();
    QCOMPARE(changed.keys(), (QStringList{QStringLiteral("Z21TYP"), QStringLiteral("Z48STAN")}));
    QCOMPARE(changed.value(QStringLiteral("Z48STAN")).toString(), marked({{24, 'R'}}));

    // Put back as it was: nothing to write.
    chart.setType(21, QStringLiteral("S"));
    chart.markSaved();
    QVERIFY(!chart.isChanged());
    QVERIFY(chart.state(19).isNull()); // no such tooth
}

QTEST_APPLESS_MAIN(TstToothState)
#include "tst_toothstate.moc"
