#include "cardprint.h"

#include "chartpainter.h"

#include "imaging/picturefile.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::chart {

namespace {

const QStringList PatientColumns = {
    QStringLiteral("ID"),       QStringLiteral("NAZWISKO"), QStringLiteral("IMIE"),     QStringLiteral("URODZONY"),
    QStringLiteral("PESEL"),    QStringLiteral("UBEZPIECZONY"), QStringLiteral("KOD"),  QStringLiteral("MIASTO"),
    QStringLiteral("ADRES"),    QStringLiteral("TELEFON1"), QStringLiteral("TELEFON2"), QStringLiteral("ZAWOD"),
    QStringLiteral("UWAGI"),    QStringLiteral("ZDJECIE"),  QStringLiteral("PLEC"),     QStringLiteral("DATAWYWIADU"),
};

const QStringList ChartColumns = {
    QStringLiteral("ID"),           QStringLiteral("TRZASKI"),      QStringLiteral("TRZESZCZENIA"),
    QStringLiteral("BOLE"),         QStringLiteral("JEDNOOBUSTRONNE"), QStringLiteral("ZGRZYTANIE"),
    QStringLiteral("ZACISKANIE"),   QStringLiteral("PARAFUNKCJE"),  QStringLiteral("BLONASLUZOWA"),
    QStringLiteral("WARGI"),        QStringLiteral("POLICZKI"),     QStringLiteral("DNOJAMYUSTNEJ"),
    QStringLiteral("JEZYK"),        QStringLiteral("PODNIEBIENIE"), QStringLiteral("UCZULENIA"),
    QStringLiteral("OBRZEKI"),      QStringLiteral("POKRZYWKA"),    QStringLiteral("SWEDZENIE"),
    QStringLiteral("DUSZNOSCI"),    QStringLiteral("PRZYJMOWANELEKI"), QStringLiteral("UWAGI"),
};

// BLOB text comes as UTF-8 bytes; everything else as it is.
QVariant valueOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return store::textOf(value);
    return value;
}

} // namespace

reports::Practice CardPrint::readPractice(const QSqlDatabase &db, QString *error)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select first 1 OWNER, OWNERL2, OWNERL3, PROGINFO from Cfg order by ID"))) {
        if (error)
            *error = query.lastError().text();
        return {};
    }
    if (!query.next())
        return {};
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString()};
}

std::optional<reports::CardSheet> CardPrint::read(const QSqlDatabase &db, int patientId, const QString &imagesFolder,
                                                  const GlyphPainter &glyph, QString *error, bool *noChart)
{
    if (noChart)
        *noChart = false;
    reports::CardSheet sheet;
    ChartStates teeth;
    {
        store::ReadTransaction read(db);
        if (!read.isActive()) {
            *error = read.error();
            return std::nullopt;
        }
        // One statement over both rows; the columns both tables have are told apart by alias.
        QStringList columns;
        for (const QString &column : PatientColumns)
            columns << QStringLiteral("p.%1 as P_%1").arg(column);
        for (const QString &column : ChartColumns)
            columns << QStringLiteral("k.%1 as K_%1").arg(column);
        for (int tooth : ChartStates::teeth())
            columns << QStringLiteral("k.") + ChartStates::typeColumn(tooth) << QStringLiteral("k.") + ChartStates::stateColumn(tooth);
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select first 1 ") + columns.join(QStringLiteral(", "))
                      + QStringLiteral(" from PACJENCI p left join KARTY k on k.PACJENT = p.ID where p.ID = ? order by k.ID"));
        query.addBindValue(patientId);
        if (!query.exec()) {
            *error = query.lastError().text();
            return std::nullopt;
        }
        if (!query.next()) {
            *error = QStringLiteral("Nie ma Pacjenta o numerze %1.").arg(patientId);
            return std::nullopt;
        }
        const QSqlRecord record = query.record();
        QVariantMap chartRow;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i).toUpper();
            const QVariant value = valueOf(query.value(i));
            if (name.startsWith(QLatin1String("P_")))
                sheet.patient.insert(name.mid(2), value);
            else if (name.startsWith(QLatin1String("K_")))
                sheet.chart.insert(name.mid(2), value);
            else
                chartRow.insert(name, value);
        }
        if (sheet.chart.value(QStringLiteral("ID")).isNull()) {
            if (noChart)
                *noChart = true;
            *error = QStringLiteral("Pacjent %1 nie ma karty.").arg(patientId);
            return std::nullopt;
        }
        teeth = ChartStates::fromRow(chartRow);
        QString practiceError;
        sheet.practice = readPractice(db, &practiceError);
    }
    const QString photo = sheet.patient.value(QStringLiteral("ZDJECIE")).toString();
    if (!photo.trimmed().isEmpty() && !imagesFolder.isEmpty()) {
        const QString path = imaging::PictureFile::resolve(photo, imagesFolder);
        if (!path.isEmpty())
            sheet.photo = imaging::PictureFile::read(path).value_or(QImage()); // unreadable: no photograph
    }
    addChart(sheet, teeth, [&](int tooth) { return glyph ? glyph(tooth, teeth) : QImage(); });
    return sheet;
}

reports::CardSheet CardPrint::fromCard(const CardData &card, const QImage &photo, const reports::Practice &practice)
{
    reports::CardSheet sheet;
    for (const QString &column : PatientColumns)
        sheet.patient.insert(column, valueOf(card.patient.value(column)));
    for (const QString &column : ChartColumns)
        sheet.chart.insert(column, valueOf(card.chart.value(column)));
    sheet.photo = photo;
    sheet.practice = practice;
    return sheet;
}

void CardPrint::addChart(reports::CardSheet &sheet, const ChartStates &teeth, const GlyphSource &glyph)
{
    for (int tooth : ChartStates::teeth()) {
        // The types go with the states, for the letters between the rows.
        sheet.chart.insert(ChartStates::typeColumn(tooth), teeth.type(tooth));
        if (glyph)
            sheet.glyphs.insert(tooth, glyph(tooth));
        sheet.diagrams.insert(tooth, ChartPainter::diagram(tooth, teeth.state(tooth), teeth.type(tooth)));
    }
}

std::optional<reports::QuestionnaireSheet> CardPrint::readQuestionnaire(const QSqlDatabase &db, int patientId,
                                                                        QString *error)
{
    reports::QuestionnaireSheet sheet;
    store::ReadTransaction read(db);
    if (!read.isActive()) {
        *error = read.error();
        return std::nullopt;
    }
    QSqlQuery patient(db);
    patient.prepare(QStringLiteral("select NAZWISKO, IMIE, PLEC, URODZONY, ZAWOD, TELEFON1, TELEFON2, ADRES, KOD, MIASTO,"
                                   " DATAWYWIADU from PACJENCI where ID = ?"));
    patient.addBindValue(patientId);
    if (!patient.exec()) {
        *error = patient.lastError().text();
        return std::nullopt;
    }
    if (!patient.next()) {
        *error = QStringLiteral("Nie ma Pacjenta o numerze %1.").arg(patientId);
        return std::nullopt;
    }
    const QSqlRecord record = patient.record();
    for (int i = 0; i < record.count(); ++i)
        sheet.patient.insert(record.fieldName(i).toUpper(), valueOf(patient.value(i)));
    // The answer's own remark (w.UWAGI), never the patient's notes of the same name.
    QSqlQuery answers(db);
    answers.prepare(QStringLiteral("select w.PYTANIE as PYTANIE, w.ODPOWIEDZ as ODPOWIEDZ, w.UWAGI as UWAGI_ODPOWIEDZI"
                                   " from WYWIAD w inner join PACJENCI p on p.ID = w.PACJENT"
                                   " where w.PACJENT = ? order by w.NUMERPYTANIA, w.ID"));
    answers.addBindValue(patientId);
    if (!answers.exec()) {
        *error = answers.lastError().text();
        return std::nullopt;
    }
    while (answers.next())
        sheet.answers.append({answers.value(0).toString(), answers.value(1).toString(), store::textOf(answers.value(2))});
    sheet.practice = readPractice(db);
    return sheet;
}

} // namespace vortan::chart
