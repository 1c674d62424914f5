#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "visits/visitrepository.h"
#include "visits/windows/dictionarymodels.h"
#include "visits/windows/dictionarywindow.h"
#include "visits/windows/visitwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

namespace {

void addEntry(const QSqlDatabase &db, int id, const QString &kind, const QString &description, const QString &code)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into WKATALOG (ID, OPIS, KOD, ICD_9_CM, STATUS, TYP) values (?, ?, ?, 'K02', 'A', ?)"));
    for (const QVariant &value : {QVariant(id), QVariant(description), QVariant(code), QVariant(kind)})
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void click(QWidget *parent, const QString &caption)
{
    for (auto *button : parent->findChildren<QPushButton *>())
        if (button->text() == caption && button->isVisibleTo(parent)) {
            QVERIFY2(button->isEnabled(), qPrintable(caption));
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + caption));
}

// Selects the entries with these descriptions, in this order, as Ctrl+clicks would.
void select(DictionaryWindow *window, const QStringList &descriptions)
{
    QItemSelectionModel *selection = window->grid()->selectionModel();
    selection->clearSelection();
    for (const QString &description : descriptions) {
        int row = -1;
        for (int i = 0; i < window->model()->rowCount(); ++i)
            if (window->model()->entries().at(i).description == description)
                row = i;
        QVERIFY2(row >= 0, qPrintable(description));
        selection->setCurrentIndex(window->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QStringList listed(const QSqlDatabase &db, const QString &table, int visit)
{
    QStringList result;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select OPIS, KOD, ICD_9_CM, STATUS, PACJENT from %1 where WIZYTA = %2 order by ID")
                   .arg(table)
                   .arg(visit));
    while (query.next())
        result << QStringLiteral("%1/%2/%3/%4/%5")
                      .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                           query.value(3).toString(), query.value(4).toString());
    return result;
}

} // namespace

class TstDictionaryWindow : public QObject
{
    Q_OBJECT
private slots:
    void choosingWritesLinesAndList_data();
    void choosingWritesLinesAndList();
    void noToothAsksFirst();
    void searchMovesToTheFirstMatch();
    void editorAddsChangesAndDeletes();
};

void TstDictionaryWindow::choosingWritesLinesAndList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooth");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("one diagnosis for a tooth")
        << "Rozpoznanie" << "36" << QStringList{"Próchnica"} << QStringList{} << "ROZPOZNANIA"
        << QStringList{"* 36 |R| Próchnica; "} << QStringList{"Próchnica/P1/K02/A/1"};
    QTest::newRow("three at once, one row each")
        << "Leczenie" << "11" << QStringList{"Wypełnienie", "Lakowanie", "Skaling"} << QStringList{} << "LECZENIE"
        << QStringList{"* 11 |L| Wypełnienie; ", "* 11 |L| Lakowanie; ", "* 11 |L| Skaling; "}
        << QStringList{"Wypełnienie/L1/K02/A/1", "Lakowanie/L2/K02/A/1", "Skaling/L3/K02/A/1"};
    QTest::newRow("the same twice: one row, two lines")
        << "Leki" << "24" << QStringList{"Lidokaina"} << QStringList{"Lidokaina"} << "MATERIALY"
        << QStringList{"* 24 |M| Lidokaina; ", "* 24 |M| Lidokaina; "} << QStringList{"Lidokaina/M1/K02/A/1"};
    QTest::newRow("a shorter text is another entry")
        << "Rozpoznanie" << "36" << QStringList{"Próchnica głęboka"} << QStringList{"Próchnica"} << "ROZPOZNANIA"
        << QStringList{"* 36 |R| Próchnica głęboka; ", "* 36 |R| Próchnica; "}
        << QStringList{"Próchnica głęboka/P2/K02/A/1", "Próchnica/P1/K02/A/1"};
}

void TstDictionaryWindow::choosingWritesLinesAndList()
{
    QFETCH(QString, button);
    QFETCH(QString, tooth);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, table);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Nowak', 'Anna', 'F')"));
    addEntry(db, 1, QStringLiteral("R"), QStringLiteral("Próchnica"), QStringLiteral("P1"));
    addEntry(db, 2, QStringLiteral("R"), QStringLiteral("Próchnica głęboka"), QStringLiteral("P2"));
    addEntry(db, 3, QStringLiteral("L"), QStringLiteral("Wypełnienie"), QStringLiteral("L1"));
    addEntry(db, 4, QStringLiteral("L"), QStringLiteral("Lakowanie"), QStringLiteral("L2"));
    addEntry(db, 5, QStringLiteral("L"), QStringLiteral("Skaling"), QStringLiteral("L3"));
    addEntry(db, 6, QStringLiteral("M"), QStringLiteral("Lidokaina"), QStringLiteral("M1"));
    QString error;
    const auto visit = VisitRepository(&practice.store).add(1, 1, &error);
    QVERIFY2(visit, qPrintable(error));

    MessageLog log;
    VisitWindow window(&practice.store);
    QVERIFY(window.startEdit(visit->id, 1));
    window.show();
    window.description()->setPlainText(QStringLiteral("Ból przy nagryzaniu"));
    window.toothBox()->setText(tooth);
    for (const QStringList &choice : {first, second}) {
        if (choice.isEmpty())
            continue;
        QString title;
        QTimer::singleShot(0, &window, [&] {
            auto *dictionary = qobject_cast<DictionaryWindow *>(QApplication::activeModalWidget());
            QVERIFY(dictionary);
            title = dictionary->windowTitle();
            select(dictionary, choice);
            click(dictionary, QStringLiteral("Wybierz"));
        });
        click(&window, button);
        QVERIFY(title.startsWith(QStringLiteral("Katalog: ")));
    }
    QVERIFY2(log.shown.isEmpty(), qPrintable(log.shown.join(u'|')));
    QCOMPARE(window.description()->toPlainText(), (QStringList{QStringLiteral("Ból przy nagryzaniu")} + lines).join(u'\n'));
    QCOMPARE(listed(db, table, visit->id), rows);

    // Saved with one line removed: its row goes, the others stay.
    QStringList kept = window.description()->toPlainText().split(u'\n');
    kept.removeAt(1);
    window.description()->setPlainText(kept.join(u'\n'));
    window.closeVisit();
    QCOMPARE(log.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    QStringList rowsLeft = rows;
    if (lines.size() == rows.size())
        rowsLeft.removeAt(0);
    QCOMPARE(listed(db, table, visit->id), rowsLeft);
}

void TstDictionaryWindow::noToothAsksFirst()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Nowak', 'Anna', 'F')"));
    addEntry(db, 1, QStringLiteral("R"), QStringLiteral("Próchnica"), QStringLiteral("P1"));
    QString error;
    const auto visit = VisitRepository(&practice.store).add(1, 1, &error);
    QVERIFY2(visit, qPrintable(error));
    MessageLog log;
    VisitWindow window(&practice.store);
    QVERIFY(window.startEdit(visit->id, 1));
    window.show();

    log.answer = Messages::Answer::No;
    click(&window, QStringLiteral("Rozpoznanie"));
    QCOMPARE(log.shown, QStringList{CodedText::NoToothQuestion});
    QVERIFY(window.description()->toPlainText().isEmpty());

    log.answer = Messages::Answer::Yes;
    QTimer::singleShot(0, &window, [&] {
        auto *dictionary = qobject_cast<DictionaryWindow *>(QApplication::activeModalWidget());
        QVERIFY(dictionary);
        QTest::keyClick(dictionary->grid(), Qt::Key_Return); // Enter in the grid chooses
    });
    click(&window, QStringLiteral("Rozpoznanie"));
    QCOMPARE(window.description()->toPlainText(), QStringLiteral("* |R| Próchnica; "));
    QCOMPARE(listed(db, QStringLiteral("ROZPOZNANIA"), visit->id), QStringList{"Próchnica/P1/K02/A/1"});

    // Anuluj writes nothing.
    QTimer::singleShot(0, &window, [&] { click(QApplication::activeModalWidget(), QStringLiteral("Anuluj")); });
    click(&window, QStringLiteral("Rozpoznanie"));
    QCOMPARE(window.description()->toPlainText(), QStringLiteral("* |R| Próchnica; "));
    log.answer = Messages::Answer::No;
    window.closeVisit();
}

void TstDictionaryWindow::searchMovesToTheFirstMatch()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    addEntry(db, 1, QStringLiteral("R"), QStringLiteral("Ropień"), QStringLiteral("X9"));
    addEntry(db, 2, QStringLiteral("R"), QStringLiteral("Próchnica głęboka"), QStringLiteral("P2"));
    addEntry(db, 3, QStringLiteral("R"), QStringLiteral("Próchnica"), QStringLiteral("P1"));
    addEntry(db, 4, QStringLiteral("L"), QStringLiteral("Płukanie"), QStringLiteral("L1"));
    DictionaryWindow window(&practice.store, CodedKind::Diagnosis);
    window.show();
    QCOMPARE(window.model()->rowCount(), 3);
    QCOMPARE(window.windowTitle(), QStringLiteral("Katalog: Rozpoznania"));
    auto currentText = [&] {
        return window.model()->entries().at(window.grid()->currentIndex().row()).description;
    };
    QTest::keyClicks(window.searchBox(), QStringLiteral(" PRÓCH"));
    QCOMPARE(currentText(), QStringLiteral("Próchnica"));
    window.searchBox()->clear();
    QCOMPARE(currentText(), QStringLiteral("Próchnica")); // an empty text moves nothing
    window.searchColumn()->setCurrentText(QStringLiteral("Kod"));
    QTest::keyClicks(window.searchBox(), QStringLiteral("x"));
    QCOMPARE(currentText(), QStringLiteral("Ropień"));
}

void TstDictionaryWindow::editorAddsChangesAndDeletes()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    addEntry(db, 1, QStringLiteral("M"), QStringLiteral("Lidokaina"), QStringLiteral("M1"));
    MessageLog log;
    DictionaryWindow window(&practice.store, CodedKind::Material);
    window.show();
    QSignalSpy refreshed(&window, &DictionaryWindow::refreshRequested);

    QTimer::singleShot(0, &window, [&] {
        DictionaryEntryEditor *editor = window.openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("TWEditForm"));
        QCOMPARE(editor->field(QStringLiteral("TYP"))->text(), QStringLiteral("M"));
        QVERIFY(editor->field(QStringLiteral("TYP"))->isReadOnly());
        editor->field(QStringLiteral("Opis"))->setText(QString(161, u'a'));
        editor->field(QStringLiteral("Kod"))->setText(QStringLiteral("M2"));
        click(editor, QStringLiteral("Zapisz"));
        QCOMPARE(log.shown.size(), 1); // too long for its column: refused, the editor stays
        QVERIFY(editor->isVisible());
        editor->field(QStringLiteral("Opis"))->setText(QStringLiteral("Amalgamat"));
        click(editor, QStringLiteral("Zapisz"));
    });
    click(&window, QStringLiteral("Dodaj"));
    QCOMPARE(scalar(db, QStringLiteral("select TYP from WKATALOG where OPIS = 'Amalgamat' and KOD = 'M2'")).toString(),
             QStringLiteral("M"));
    QCOMPARE(window.model()->rowCount(), 2);
    QCOMPARE(window.model()->entries().at(window.grid()->currentIndex().row()).description, QStringLiteral("Amalgamat"));
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.first().first().toString(), QStringLiteral("MATERIALY"));

    QTimer::singleShot(0, &window, [&] {
        DictionaryEntryEditor *editor = window.openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->field(QStringLiteral("Opis"))->text(), QStringLiteral("Amalgamat"));
        editor->field(QStringLiteral("Status"))->setText(QStringLiteral("X"));
        click(editor, QStringLiteral("Zapisz"));
    });
    click(&window, QStringLiteral("Popraw"));
    QCOMPARE(scalar(db, QStringLiteral("select STATUS from WKATALOG where OPIS = 'Amalgamat'")).toString(),
             QStringLiteral("X"));

    log.shown.clear();
    log.answer = Messages::Answer::No;
    click(&window, QStringLiteral("Usuń"));
    QCOMPARE(log.shown, QStringList{QStringLiteral("Czy usunąć wybrany rekord ?")});
    QCOMPARE(window.model()->rowCount(), 2);
    log.answer = Messages::Answer::Yes;
    click(&window, QStringLiteral("Usuń"));
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from WKATALOG where OPIS = 'Amalgamat'")).toInt(), 0);
    QCOMPARE(refreshed.size(), 3);
}

QTEST_MAIN(TstDictionaryWindow)
#include "tst_dictionarywindow.moc"
