/*
 * Tests the dental interview questionnaire and the endodontic records against a freshly opened
 * store. addTemplates stores four question templates and addPatient stores a patient with a chosen
 * PLEC value. InterviewSheet::load then builds one row per question that fits that sex, write
 * saves the rows to WYWIAD, and storedAnswers reads them back as "question:answer:remarks" strings
 * for comparison. Several tests open a second connection with OpenStore::Second to act as another
 * workstation and check that a write based on stale data returns ChangedElsewhere. The pure rules
 * in InterviewRules and EndoRules are checked through data-driven rows.
 */
#include "openstore.h"

#include "chart/endorecord.h"
#include "chart/interview.h"
#include "store/conflict.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using namespace vortan::chart;

namespace {

// Inserts one PACJENCI row with fixed name fields and the given PLEC value, and returns the new id
// from the WriteResult. The sex is a QVariant so that a null value can be stored as well as a
// letter.
int addPatient(store::RecordStore *store, const QVariant &sex)
{
    return store->insert(QStringLiteral("PACJENCI"), {{QStringLiteral("NAZWISKO"), QStringLiteral("Wójcik")},
                                                      {QStringLiteral("IMIE"), QStringLiteral("Zofia")},
                                                      {QStringLiteral("UBEZPIECZONY"), QStringLiteral("T")},
                                                      {QStringLiteral("PLEC"), sex}})
        .id;
}

// Questions 1 "everyone", 2 women only, 3 men only, 4 for both sexes ("O").
void addTemplates(store::RecordStore *store)
{
    QuestionTemplates templates(store);
    // The order matters: templates are numbered as they are added, and every test below relies on
    // question numbers 1 to 4 matching this list. An empty kind string gives the question that
    // every sex is asked.
    for (const auto &[text, sex] : {std::pair{"Czy choruje Pan(i) na serce?", ""}, std::pair{"Czy jest Pani w ciąży?", "K"},
                                    std::pair{"Czy ma Pan problemy z prostatą?", "M"}, std::pair{"Czy przyjmuje Pan(i) leki?", "O"}}) {
        // The qid of 0 lets add assign the number. Because QVERIFY returns only from this helper,
        // a failed add is recorded, but the calling test still goes on.
        QuestionTemplate question{0, QString::fromUtf8(text), QString::fromUtf8(sex), QString()};
        QVERIFY(templates.add(question).ok());
    }
}

// Collects the question numbers in sheet order, so a comparison checks both which questions were
// kept and the order they come in.
QList<int> questionsOf(const InterviewSheet &sheet)
{
    QList<int> questions;
    for (const InterviewRow &row : sheet.rows())
        questions << row.question;
    return questions;
}

// Rows come back ordered by question number, so the expected lists are written in that order.
// UWAGI is read as bytes and decoded as UTF-8, so a row with no remarks ends in an empty field, as
// in "4::". If the query fails, the list is empty.
QStringList storedAnswers(const QSqlDatabase &db, int patient)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select NUMERPYTANIA, ODPOWIEDZ, UWAGI from WYWIAD where PACJENT = ? order by NUMERPYTANIA"));
    query.addBindValue(patient);
    query.exec();
    QStringList answers;
    while (query.next())
        answers << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString() + QLatin1Char(':')
                       + QString::fromUtf8(query.value(2).toByteArray());
    return answers;
}

} // namespace

// Each _data slot supplies the rows for the test slot of the same name.
class TstInterview : public QObject
{
    Q_OBJECT
private slots:
    void questionsForEachSex_data();
    void questionsForEachSex();
    void answerAfterClick_data();
    void answerAfterClick();
    void answersSavedAndReadBack();
    void answerChangedElsewhereStopsTheSave();
    void storedAnswersSurviveANewTemplateAndDuplicates();
    void templateUpkeep();
    void endoGroupsAndStrings_data();
    void endoGroupsAndStrings();
    void canalCount_data();
    void canalCount();
    void endoAddWriteDelete();
};

// "M" drops question 2, and "K" or any other letter drops question 3. A null or blank PLEC keeps
// all four questions and reports the sex as unknown.
void TstInterview::questionsForEachSex_data()
{
    QTest::addColumn<QVariant>("sex");
    QTest::addColumn<QList<int>>("questions");
    QTest::addColumn<bool>("unknown");
    QTest::newRow("man") << QVariant(QStringLiteral("M")) << QList<int>{1, 3, 4} << false;
    QTest::newRow("woman") << QVariant(QStringLiteral("K")) << QList<int>{1, 2, 4} << false;
    QTest::newRow("other letter: as a woman") << QVariant(QStringLiteral("X")) << QList<int>{1, 2, 4} << false;
    // QVariant(QMetaType) gives a null value of type QString, so the patient is stored with no sex
    // at all rather than an empty string.
    QTest::newRow("no sex: everything") << QVariant(QMetaType::fromType<QString>()) << QList<int>{1, 2, 3, 4} << true;
    QTest::newRow("blank sex: everything") << QVariant(QStringLiteral(" ")) << QList<int>{1, 2, 3, 4} << true;
}

void TstInterview::questionsForEachSex()
{
    QFETCH(QVariant, sex);
    QFETCH(QList<int>, questions);
    QFETCH(bool, unknown);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    addTemplates(&practice.store);
    const int patient = addPatient(&practice.store, sex);
    // Doctor 7 is passed in, and the test expects it as the doctor of each row that is not yet
    // stored.
    const std::optional<InterviewSheet> sheet = InterviewSheet::load(&practice.store, patient, sex, 7);
    QVERIFY(sheet);
    QCOMPARE(questionsOf(*sheet), questions);
    QCOMPARE(sheet->sexUnknown(), unknown);
    // Nothing stored yet: the empty questionnaire is offered for saving at once.
    QVERIFY(sheet->offeredForSaving());
    QCOMPARE(sheet->rows().first().doctor, 7);
    QVERIFY(sheet->rows().first().answer.isEmpty());
}

// Checking a box gives that box's answer, and unchecking it gives the opposite one. For example,
// "TAK" unchecked gives "NIE".
void TstInterview::answerAfterClick_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("answer");
    QTest::newRow("TAK checked") << "TAK" << true << "TAK";
    QTest::newRow("TAK unchecked") << "TAK" << false << "NIE";
    QTest::newRow("NIE checked") << "NIE" << true << "NIE";
    QTest::newRow("NIE unchecked") << "NIE" << false << "TAK";
}

void TstInterview::answerAfterClick()
{
    QFETCH(QString, box);
    QFETCH(bool, checked);
    QFETCH(QString, answer);
    QCOMPARE(InterviewRules::answerAfterClick(box, checked), answer);
}

// setAnswer and setRemarks take a row index, not a question number. For "K" the rows are questions
// 1, 2 and 4, so index 1 is question 2. The unanswered question 4 is still written, as "4::".
void TstInterview::answersSavedAndReadBack()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    addTemplates(&practice.store);
    const int patient = addPatient(&practice.store, QStringLiteral("K"));
    std::optional<InterviewSheet> sheet = InterviewSheet::load(&practice.store, patient, QStringLiteral("K"), 2);
    QVERIFY(sheet);
    QVERIFY(sheet->setAnswer(0, QStringLiteral("TAK")));
    QVERIFY(sheet->setRemarks(0, QStringLiteral("Zawał w 2019 r., stent")));
    QVERIFY(sheet->setAnswer(1, QStringLiteral("NIE")));
    QString error;
    QCOMPARE(sheet->write(&practice.store, &error), InterviewSheet::SaveResult::Saved);
    QCOMPARE(storedAnswers(practice.database(), patient),
             (QStringList{"1:TAK:Zawał w 2019 r., stent", "2:NIE:", "4::"}));

    // The sheet is reloaded with doctor 3, yet row 0 still reports doctor 2: a stored answer keeps
    // the doctor it was saved with.
    std::optional<InterviewSheet> again = InterviewSheet::load(&practice.store, patient, QStringLiteral("K"), 3);
    QVERIFY(again);
    // Once everything is stored, a freshly loaded sheet neither offers itself for saving nor
    // counts as modified.
    QVERIFY(!again->offeredForSaving());
    QVERIFY(!again->isModified());
    QCOMPARE(again->rows().at(0).answer, QStringLiteral("TAK"));
    QCOMPARE(again->rows().at(0).remarks, QStringLiteral("Zawał w 2019 r., stent"));
    QCOMPARE(again->rows().at(0).doctor, 2);
    // Saved twice from the same sheet: its own stamps moved on with it.
    QVERIFY(sheet->setAnswer(2, QStringLiteral("TAK")));
    QCOMPARE(sheet->write(&practice.store, &error), InterviewSheet::SaveResult::Saved);
    QVERIFY(sheet->setAnswer(2, QStringLiteral("NIE")));
    QCOMPARE(sheet->write(&practice.store, &error), InterviewSheet::SaveResult::Saved);
    // Index 2 is question 4, the last row, which holds the answer from the second of the two
    // writes.
    QCOMPARE(storedAnswers(practice.database(), patient).last(), QStringLiteral("4:NIE:"));
}

// Both OpenStore objects reach the same data. The first, empty save creates the WYWIAD rows, so
// "here" and "there" both load stored rows with the same stamps.
void TstInterview::answerChangedElsewhereStopsTheSave()
{
    OpenStore reception;
    QVERIFY(reception.isOpen());
    OpenStore::Second surgery(reception);
    QVERIFY(surgery.isOpen());
    addTemplates(&reception.store);
    const int patient = addPatient(&reception.store, QStringLiteral("M"));
    std::optional<InterviewSheet> first = InterviewSheet::load(&reception.store, patient, QStringLiteral("M"), 1);
    QString error;
    QCOMPARE(first->write(&reception.store, &error), InterviewSheet::SaveResult::Saved);

    std::optional<InterviewSheet> here = InterviewSheet::load(&reception.store, patient, QStringLiteral("M"), 1);
    std::optional<InterviewSheet> there = InterviewSheet::load(&surgery.store, patient, QStringLiteral("M"), 2);
    QVERIFY(here && there);
    // The pause makes the other workstation's write carry a stamp that differs from the one "here"
    // read.
    QTest::qSleep(5);
    there->setAnswer(0, QStringLiteral("TAK"));
    QCOMPARE(there->write(&surgery.store, &error), InterviewSheet::SaveResult::Saved);
    here->setAnswer(1, QStringLiteral("NIE")); // a question nobody else touched goes back too
    here->setAnswer(0, QStringLiteral("NIE"));
    // The whole write is refused. Question 3 (index 1 for "M"), which nobody else touched, stays
    // empty in the check below.
    QCOMPARE(here->write(&reception.store, &error), InterviewSheet::SaveResult::ChangedElsewhere);
    QCOMPARE(error, store::ChangedElsewhereMessage);
    QCOMPARE(storedAnswers(reception.database(), patient), (QStringList{"1:TAK:", "3::", "4::"}));

    // Two fresh questionnaires of one patient: the second one to be saved does not double him.
    const int other = addPatient(&reception.store, QStringLiteral("M"));
    // Neither sheet sees stored rows. After "a" inserts them, "b" is refused rather than adding a
    // second set, which leaves three rows, one for each question of "M".
    std::optional<InterviewSheet> a = InterviewSheet::load(&reception.store, other, QStringLiteral("M"), 1);
    std::optional<InterviewSheet> b = InterviewSheet::load(&surgery.store, other, QStringLiteral("M"), 2);
    QCOMPARE(a->write(&reception.store, &error), InterviewSheet::SaveResult::Saved);
    QCOMPARE(b->write(&surgery.store, &error), InterviewSheet::SaveResult::ChangedElsewhere);
    QCOMPARE(storedAnswers(reception.database(), other).size(), 3);
}

// Checks that reloading copes with a template added after answers were saved, and with two stored
// rows for one question.
void TstInterview::storedAnswersSurviveANewTemplateAndDuplicates()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    addTemplates(&practice.store);
    const int patient = addPatient(&practice.store, QStringLiteral("M"));
    std::optional<InterviewSheet> sheet = InterviewSheet::load(&practice.store, patient, QStringLiteral("M"), 1);
    sheet->setAnswer(0, QStringLiteral("TAK"));
    QString error;
    QCOMPARE(sheet->write(&practice.store, &error), InterviewSheet::SaveResult::Saved);

    // A question added later, and a second stored answer to question 1 written by an old version.
    QuestionTemplate added{0, QStringLiteral("Czy choruje Pan(i) na padaczkę?"), QStringLiteral("O"), QString()};
    QVERIFY(QuestionTemplates(&practice.store).add(added).ok());
    // This row bypasses InterviewSheet and carries an older STAMP than the answer saved above.
    QVERIFY(practice.store.insert(QStringLiteral("WYWIAD"), {{QStringLiteral("NUMERPYTANIA"), 1},
                                                            {QStringLiteral("PACJENT"), patient},
                                                            {QStringLiteral("ODPOWIEDZ"), QStringLiteral("NIE")},
                                                            {QStringLiteral("STAMP"), QDateTime(QDate(2001, 1, 1), QTime(8, 0))}})
                .ok());

    // The new template gets the number that add wrote back into "added", and it joins the sheet
    // after the questions already there.
    std::optional<InterviewSheet> reopened = InterviewSheet::load(&practice.store, patient, QStringLiteral("M"), 1);
    QVERIFY(reopened);
    QCOMPARE(questionsOf(*reopened), (QList<int>{1, 3, 4, added.qid}));
    QCOMPARE(reopened->rows().at(0).answer, QStringLiteral("TAK")); // the later answer is kept
    // The sheet is offered for saving because the new question has no stored row yet.
    QVERIFY(reopened->offeredForSaving());
    QCOMPARE(reopened->write(&practice.store, &error), InterviewSheet::SaveResult::Saved);
    // After the write, question 1 appears once with "TAK", so the older duplicate row no longer
    // exists.
    QCOMPARE(storedAnswers(practice.database(), patient),
             (QStringList{"1:TAK:", "3::", "4::", QString::number(added.qid) + "::"}));
}

void TstInterview::templateUpkeep()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    addTemplates(&practice.store);
    QuestionTemplates templates(&practice.store);
    const int patient = addPatient(&practice.store, QStringLiteral("K"));
    std::optional<InterviewSheet> sheet = InterviewSheet::load(&practice.store, patient, QStringLiteral("K"), 1);
    sheet->setAnswer(0, QStringLiteral("TAK")); // question 1
    sheet->setAnswer(1, QStringLiteral("NIE")); // question 2
    QString error;
    QCOMPARE(sheet->write(&practice.store, &error), InterviewSheet::SaveResult::Saved);

    // Question 2 one place up: it takes number 1, and its answer goes with it.
    QVERIFY(templates.move(2, -1).ok());
    std::optional<QList<QuestionTemplate>> list = templates.load();
    QCOMPARE(list->at(0).text, QStringLiteral("Czy jest Pani w ciąży?"));
    QCOMPARE(list->at(0).qid, 1);
    QCOMPARE(list->at(1).qid, 2);
    QCOMPARE(storedAnswers(practice.database(), patient), (QStringList{"1:NIE:", "2:TAK:", "4::"}));
    // Moving past either end still reports success and leaves the order unchanged, as the checks
    // that follow show.
    QVERIFY(templates.move(1, -1).ok()); // first stays first
    QVERIFY(templates.move(4, +1).ok()); // last stays last
    QCOMPARE(templates.load()->at(0).qid, 1);
    QCOMPARE(templates.load()->at(0).text, QStringLiteral("Czy jest Pani w ciąży?"));

    // Editing checks what was read; a text longer than its column is refused, not cut.
    QuestionTemplate edited = list->at(1);
    edited.text = QStringLiteral("Czy choruje Pan(i) na serce lub ma rozrusznik?");
    // change compares its first argument with what is stored. The second call passes the same
    // original, which no longer matches the edited text, so it is refused as changed elsewhere.
    QVERIFY(templates.change(list->at(1), edited).ok());
    QCOMPARE(templates.change(list->at(1), edited).status, store::WriteResult::Status::ChangedElsewhere);
    QuestionTemplate tooLong = edited;
    tooLong.text = QString(121, QLatin1Char('a'));
    // "edited" matches the stored template here, so the only reason for refusal is the
    // 121-character text.
    const store::WriteResult refused = templates.change(edited, tooLong);
    QVERIFY(!refused.ok());
    QVERIFY(!refused.message.isEmpty());
    QuestionTemplate longNew{0, tooLong.text, QStringLiteral("O"), QString()};
    QVERIFY(!templates.add(longNew).ok());
    // Neither the refused change nor the refused add altered the list, which still holds four
    // templates.
    QCOMPARE(templates.load()->size(), 4);

    // A removed question leaves the answers given to it alone, and a later question never takes a
    // number they carry.
    QVERIFY(templates.remove(templates.load()->last()).ok());
    // Question 4 is gone, but its stored row "4::" remains.
    QCOMPARE(storedAnswers(practice.database(), patient), (QStringList{"1:NIE:", "2:TAK:", "4::"}));
    QuestionTemplate fresh{0, QStringLiteral("Nowe pytanie"), QStringLiteral("O"), QString()};
    // add writes the assigned number and kind back into "fresh". The number is 5, not 4, because a
    // stored answer still carries 4.
    QVERIFY(templates.add(fresh).ok());
    QCOMPARE(fresh.kind, QStringLiteral("O"));
    QCOMPARE(fresh.qid, 5);
}

// The stored string has one character per box of the group, "X" when checked and a space
// otherwise. For example, the "tkanki" group has 8 boxes, so boxes 4 and 7 give "    X  X". An
// empty selection is all spaces, not an empty string.
void TstInterview::endoGroupsAndStrings_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("abscessus and fistula activa") << "tkanki" << QList<int>{4, 7} << "    X  X";
    QTest::newRow("nothing") << "rokowanie" << QList<int>{} << "    ";
    QTest::newRow("every box of Bol_P") << "Bol_P" << QList<int>{0, 1, 2, 3, 4} << "XXXXX";
    QTest::newRow("last of Bol_S") << "Bol_S" << QList<int>{10} << "          X";
    QTest::newRow("korona KL.V") << "korona" << QList<int>{9} << "         X";
    QTest::newRow("reakcja second brak") << "reakcja" << QList<int>{5} << "     X ";
    QTest::newRow("postepowanie first") << "postepowanie" << QList<int>{0} << "X     ";
    QTest::newRow("rozpoznanie") << "rozpoznanie" << QList<int>{2, 6} << "  X   X";
}

void TstInterview::endoGroupsAndStrings()
{
    QFETCH(QString, group);
    QFETCH(QList<int>, checked);
    QFETCH(QString, stored);
    // EndoRules::group returns a pointer, which QVERIFY checks for null before the box count is
    // used.
    const EndoGroup *definition = EndoRules::group(group);
    QVERIFY(definition);
    QList<bool> boxes(definition->boxes.size(), false);
    for (int box : checked)
        boxes[box] = true;
    QCOMPARE(EndoRules::stored(boxes), stored);
    // Decoding the string with the group's box count must return exactly the boxes that were
    // encoded.
    QCOMPARE(EndoRules::checked(stored, int(boxes.size())), boxes);
    // A shorter stored string leaves the rest unchecked.
    QList<bool> first(definition->boxes.size(), false);
    first[0] = true;
    QCOMPARE(EndoRules::checked(QStringLiteral("X"), int(first.size())), first);
}

// The typed canal count is limited to the range 1 to 4 (7 becomes 4, -2 becomes 1). Zero, empty
// text and non-numeric text give 0, which hides the canals.
void TstInterview::canalCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    QTest::newRow("7 is 4") << "7" << 4;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("0 hides") << "0" << 0;
    QTest::newRow("empty hides") << "" << 0;
    QTest::newRow("text hides") << "dwa" << 0;
    QTest::newRow("negative is 1") << "-2" << 1;
}

void TstInterview::canalCount()
{
    QFETCH(QString, typed);
    QFETCH(int, shown);
    QCOMPARE(EndoRules::canalCount(typed), shown);
}

// Covers adding, writing and removing endodontic records. A second connection plays another
// workstation for the conflict check.
void TstInterview::endoAddWriteDelete()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second surgery(practice);
    QVERIFY(surgery.isOpen());
    const int patient = addPatient(&practice.store, QStringLiteral("M"));
    EndoRecords records(&practice.store);

    // Tooth 19 is refused with a message, and the same message comes back from write at the end of
    // this test.
    QCOMPARE(records.add(patient, 1, 19).message, QStringLiteral("Nieprawidłowy numer zęba."));
    const store::WriteResult first = records.add(patient, 1, 26);
    QVERIFY(first.ok());
    // Adding for the same patient, doctor and tooth returns the existing record's id instead of
    // creating a new one.
    QCOMPARE(records.add(patient, 1, 26).id, first.id); // the same doctor's tooth 26 again: the same record
    QVERIFY(records.add(patient, 2, 26).id != first.id); // another doctor's record of it
    QVERIFY(records.add(patient, 1, 11).ok());
    // Tooth 11 loads first, ahead of both tooth 26 records. A new record has ZDJECIARTG set to
    // "F".
    std::optional<QList<EndoRecord>> list = records.load(patient);
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->at(0).tooth(), 11);
    QCOMPARE(list->at(1).row.value(QStringLiteral("ZDJECIARTG")).toString(), QStringLiteral("F"));

    EndoRecord record = list->at(1);
    QList<bool> tissues(8, false);
    tissues[4] = tissues[7] = true;
    // setBoxes stores the group's box string in the row, which is read back below as the TKANKI
    // column.
    record.setBoxes(QStringLiteral("tkanki"), tissues);
    record.row.insert(QStringLiteral("LICZBAKANALOW"), 3);
    // canalColumn(1) and diameterColumn(1) name the columns that are read back below as KANAL1 and
    // SRED. The canal is stored as a code, and canalName turns it back into "MB2".
    record.row.insert(EndoRules::canalColumn(1), EndoRules::canalCode(QStringLiteral("MB2")));
    record.row.insert(EndoRules::diameterColumn(1), 25);
    record.row.insert(QStringLiteral("PRZEBIEGLECZENIA"), QStringLiteral("Ekstyrpacja, opatrunek z Ca(OH)₂ – nie, CaOH"));
    QVERIFY(record.isChanged());
    store::WriteResult written = records.write(record);
    // The subscript two is no Windows-1250 character: refused with a message, nothing cut.
    QVERIFY(!written.ok());
    QVERIFY(!written.message.isEmpty());
    record.row.insert(QStringLiteral("PRZEBIEGLECZENIA"), QStringLiteral("Ekstyrpacja, opatrunek z wodorotlenku wapnia"));
    written = records.write(record);
    QVERIFY2(written.ok(), qPrintable(written.message));
    // A successful write updates the record passed in, so it is no longer changed and holds the
    // new stamp for later writes.
    QVERIFY(!record.isChanged());
    std::optional<QList<EndoRecord>> reread = records.load(patient);
    const EndoRecord &back = reread->at(1);
    QCOMPARE(back.row.value(QStringLiteral("TKANKI")).toString(), QStringLiteral("    X  X"));
    QCOMPARE(back.boxes(QStringLiteral("tkanki")), tissues);
    QCOMPARE(EndoRules::canalName(back.row.value(QStringLiteral("KANAL1"))), QStringLiteral("MB2"));
    QCOMPARE(back.row.value(QStringLiteral("SRED")).toInt(), 25);
    QCOMPARE(back.row.value(QStringLiteral("PRZEBIEGLECZENIA")).toString(),
             QStringLiteral("Ekstyrpacja, opatrunek z wodorotlenku wapnia"));

    // Another workstation changed the record meanwhile: this one's change is refused.
    EndoRecord elsewhere = EndoRecords(&surgery.store).load(patient)->at(1);
    QTest::qSleep(5);
    elsewhere.row.insert(QStringLiteral("LICZBAKORZENI"), 2);
    QVERIFY(EndoRecords(&surgery.store).write(elsewhere).ok());
    record.row.insert(QStringLiteral("LICZBAKORZENI"), 3);
    // "record" still holds the stamp from its own earlier write, which the other workstation's
    // write has replaced, so this write is refused.
    QCOMPARE(records.write(record).status, store::WriteResult::Status::ChangedElsewhere);

    // A record whose tooth number was wiped is refused, not dropped without a word.
    EndoRecord noTooth = reread->at(0);
    // Tooth 0 gets the same refusal message as an invalid tooth in add.
    noTooth.row.insert(QStringLiteral("NRZEBA"), 0);
    QCOMPARE(records.write(noTooth).message, QStringLiteral("Nieprawidłowy numer zęba."));

    QVERIFY(records.remove(reread->at(0)).ok());
    QCOMPARE(records.load(patient)->size(), 2);
}

// Creates a QCoreApplication without a GUI. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstInterview)
#include "tst_interview.moc"
