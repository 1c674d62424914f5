#include "cardstore.h"

#include "personalrules.h"

#include "store/conflict.h"
#include "store/connection.h"
#include "store/fieldcheck.h"
#include "store/sqlnames.h"
#include "store/td.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::chart {

namespace {

QVariantMap rowOf(const QSqlQuery &query)
{
    QVariantMap row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        QVariant value = record.value(i);
        // Text BLOBs come back from the driver as UTF-8 bytes.
        if (value.typeId() == QMetaType::QByteArray)
            value = QString::fromUtf8(value.toByteArray());
        row.insert(record.fieldName(i).toUpper(), value);
    }
    return row;
}

bool insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &row, QSqlError *error)
{
    QSqlQuery insert(db);
    insert.prepare(store::SqlNames::insertStatement(table, row.keys()));
    for (const QVariant &value : row)
        insert.addBindValue(value);
    if (insert.exec())
        return true;
    *error = insert.lastError();
    return false;
}

} // namespace

CardStore::CardStore(store::TD *store) : m_store(store) {}

CardData CardStore::newCard() const
{
    CardData data;
    data.patient.insert(QStringLiteral("UBEZPIECZONY"), QStringLiteral("F"));
    data.chart = newChartRow(0);
    return data;
}

std::optional<CardData> CardStore::load(int patientId, QString *error) const
{
    CardData data;
    QSqlQuery patient(m_store->database());
    patient.prepare(QStringLiteral("select * from PACJENCI where ID = ?"));
    patient.addBindValue(patientId);
    if (!patient.exec() || !patient.next()) {
        if (error)
            *error = patient.lastError().isValid() ? patient.lastError().text()
                                                   : QStringLiteral("Nie ma Pacjenta o numerze %1.").arg(patientId);
        return std::nullopt;
    }
    data.patient = rowOf(patient);
    data.patientStamp = data.patient.value(QStringLiteral("STAMP"));
    QSqlQuery chart(m_store->database());
    chart.prepare(QStringLiteral("select * from KARTY where PACJENT = ? order by ID"));
    chart.addBindValue(patientId);
    if (chart.exec() && chart.next())
        data.chart = rowOf(chart);
    else
        data.chart = newChartRow(patientId);
    return data;
}

CardStore::SaveResult CardStore::save(CardData &data, QString *error, QString *failedTable)
{
    const auto fail = [&](const QString &table, const QString &message) {
        if (error)
            *error = message;
        if (failedTable)
            *failedTable = table;
    };
    QVariantMap patient = data.patient;
    patient.remove(QStringLiteral("ID"));
    for (const char *table : {"PACJENCI", "KARTY"}) {
        const QString problem = store::FieldCheck::problem(QString::fromLatin1(table),
                                                           QString::fromLatin1(table) == QLatin1String("PACJENCI") ? patient : data.chart);
        if (!problem.isEmpty()) {
            fail(QString::fromLatin1(table), problem);
            return SaveResult::Failed;
        }
    }
    QSqlDatabase db = m_store->database();
    const QDateTime now = QDateTime::currentDateTime();
    patient.insert(QStringLiteral("STAMP"), now);
    constexpr int attempts = 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!db.transaction()) {
            fail(QStringLiteral("PACJENCI"), db.lastError().text());
            return SaveResult::Failed;
        }
        int patientId = data.patientId();
        QSqlError sqlError;
        bool lostRace = false;
        // The patient first: everything else points at him.
        if (patientId == 0) {
            patientId = m_store->NextId(QStringLiteral("ID"), QStringLiteral("PACJENCI")) + attempt;
            QVariantMap row = patient;
            row.insert(QStringLiteral("ID"), patientId);
            if (!insertRow(db, QStringLiteral("PACJENCI"), row, &sqlError)) {
                db.rollback();
                if (store::Connection::isDuplicateKey(sqlError))
                    continue; // another workstation took the number: take the next
                fail(QStringLiteral("PACJENCI"), sqlError.text());
                return SaveResult::Failed;
            }
        } else {
            QStringList assignments;
            for (auto it = patient.cbegin(); it != patient.cend(); ++it)
                assignments << it.key() + QStringLiteral(" = ?");
            QSqlQuery update(db);
            const bool unstamped = data.patientStamp.isNull();
            update.prepare(QStringLiteral("update PACJENCI set ") + assignments.join(QStringLiteral(", "))
                           + QStringLiteral(" where ID = ? and ")
                           + (unstamped ? QStringLiteral("STAMP is null") : store::SqlNames::StampUnchanged));
            for (const QVariant &value : patient)
                update.addBindValue(value);
            update.addBindValue(patientId);
            if (!unstamped)
                update.addBindValue(data.patientStamp.toDateTime());
            if (!update.exec()) {
                db.rollback();
                fail(QStringLiteral("PACJENCI"), update.lastError().text());
                return SaveResult::Failed;
            }
            if (update.numRowsAffected() != 1) {
                db.rollback();
                fail(QStringLiteral("PACJENCI"), store::ChangedElsewhereMessage);
                return SaveResult::ChangedElsewhere;
            }
        }
        // Then his chart row, made now if he has none.
        QVariantMap chart = data.chart;
        chart.insert(QStringLiteral("PACJENT"), patientId);
        int chartId = data.chartId();
        if (chartId == 0) {
            chartId = m_store->NextId(QStringLiteral("ID"), QStringLiteral("KARTY")) + attempt;
            chart.insert(QStringLiteral("ID"), chartId);
            if (!insertRow(db, QStringLiteral("KARTY"), chart, &sqlError)) {
                db.rollback();
                lostRace = store::Connection::isDuplicateKey(sqlError);
                if (lostRace)
                    continue;
                fail(QStringLiteral("KARTY"), sqlError.text());
                return SaveResult::Failed;
            }
        } else {
            chart.remove(QStringLiteral("ID"));
            QStringList assignments;
            for (auto it = chart.cbegin(); it != chart.cend(); ++it)
                assignments << it.key() + QStringLiteral(" = ?");
            QSqlQuery update(db);
            update.prepare(QStringLiteral("update KARTY set ") + assignments.join(QStringLiteral(", "))
                           + QStringLiteral(" where ID = ?"));
            for (const QVariant &value : chart)
                update.addBindValue(value);
            update.addBindValue(chartId);
            if (!update.exec()) {
                db.rollback();
                fail(QStringLiteral("KARTY"), update.lastError().text());
                return SaveResult::Failed;
            }
        }
        if (!db.commit()) {
            fail(QStringLiteral("PACJENCI"), db.lastError().text());
            return SaveResult::Failed;
        }
        data.patient.insert(QStringLiteral("ID"), patientId);
        data.patient.insert(QStringLiteral("STAMP"), now);
        data.patientStamp = now;
        data.chart.insert(QStringLiteral("ID"), chartId);
        data.chart.insert(QStringLiteral("PACJENT"), patientId);
        return SaveResult::Saved;
    }
    fail(QStringLiteral("PACJENCI"), QStringLiteral("Nie udało się nadać numeru - spróbuj ponownie."));
    return SaveResult::Failed;
}

std::optional<std::pair<QString, QString>> CardStore::patientName(int patientId) const
{
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("select NAZWISKO, IMIE from PACJENCI where ID = ?"));
    query.addBindValue(patientId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return std::pair{query.value(0).toString(), query.value(1).toString()};
}

bool CardStore::writeNotes(int patientId, const QString &notes, QString *error)
{
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("PACJENCI"), {{QStringLiteral("UWAGI"), notes}});
        !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QSqlQuery update(m_store->database());
    update.prepare(QStringLiteral("update PACJENCI set UWAGI = ? where ID = ?"));
    update.addBindValue(notes);
    update.addBindValue(patientId);
    if (!update.exec()) {
        if (error)
            *error = update.lastError().text();
        return false;
    }
    return true;
}

} // namespace vortan::chart
