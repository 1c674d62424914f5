#include "cardstore.h"

#include "personalrules.h"
#include "toothphotos.h"

#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "store/transaction.h"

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

} // namespace

CardStore::CardStore(store::RecordStore *store) : m_store(store) {}

CardData CardStore::newCard() const
{
    CardData data;
    data.patient.insert(QStringLiteral("UBEZPIECZONY"), QStringLiteral("F"));
    data.chart = newChartRow(0);
    data.chartAsRead = data.chart;
    return data;
}

std::optional<CardData> CardStore::load(int patientId, QString *error) const
{
    CardData data;
    store::ReadTransaction read(m_store->database());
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
    data.teeth = ChartStates::fromRow(data.chart);
    data.chartAsRead = data.chart;
    data.patientAsRead = data.patient;
    return data;
}

CardStore::SaveResult CardStore::save(CardData &data, QString *error, QString *failedTable,
                                     const BeforeCommit &beforeCommit)
{
    const auto fail = [&](const QString &table, const QString &message) {
        if (error)
            *error = message;
        if (failedTable)
            *failedTable = table;
    };
    QVariantMap patient = data.patient;
    patient.remove(QStringLiteral("ID"));
    patient.remove(QStringLiteral("STAMP"));
    QVariantMap chart = data.chart;
    chart.remove(QStringLiteral("ID"));
    chart.remove(QStringLiteral("STAMP"));
    // The teeth go their own way (below); of the rest of an existing row only what was changed.
    QVariantMap teethColumns;
    for (int tooth : ChartStates::teeth()) {
        for (const QString &column : {ChartStates::stateColumn(tooth), ChartStates::typeColumn(tooth)})
            chart.remove(column);
        teethColumns.insert(ChartStates::stateColumn(tooth), data.teeth.state(tooth));
        teethColumns.insert(ChartStates::typeColumn(tooth), data.teeth.type(tooth));
    }
    if (data.chartId() != 0) {
        for (auto it = chart.begin(); it != chart.end();) {
            if (it.key() != QLatin1String("PACJENT") && data.chartAsRead.contains(it.key())
                && data.chartAsRead.value(it.key()) == it.value())
                it = chart.erase(it);
            else
                ++it;
        }
    } else {
        chart.insert(teethColumns);
    }
    // A tooth's description and photograph go with its state: checked by their own values as read.
    QVariantMap toothColumns;
    if (data.chartId() != 0) {
        for (int tooth : ChartStates::teeth())
            for (const QString &column : {ToothPhotos::descriptionColumn(tooth), ToothPhotos::photoColumn(tooth)})
                if (chart.contains(column))
                    toothColumns.insert(column, chart.take(column));
    }
    for (const auto &[table, row] : {std::pair{QStringLiteral("PACJENCI"), &patient},
                                     std::pair{QStringLiteral("KARTY"), &chart},
                                     std::pair{QStringLiteral("KARTY"), &toothColumns}}) {
        if (const QString problem = store::FieldCheck::problem(table, *row); !problem.isEmpty()) {
            fail(table, problem);
            return SaveResult::Failed;
        }
    }
    const auto outcome = [&](const store::WriteResult &written, const QString &table) {
        fail(table, written.message);
        return written.status == store::WriteResult::Status::ChangedElsewhere ? SaveResult::ChangedElsewhere
                                                                              : SaveResult::Failed;
    };

    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive()) {
        fail(QStringLiteral("PACJENCI"), transaction.error());
        return SaveResult::Failed;
    }
    // The patient first: everything else points at him.
    int patientId = data.patientId();
    QVariant patientStamp;
    if (patientId == 0) {
        patient.insert(QStringLiteral("STAMP"), QDateTime::currentDateTime());
        const store::WriteResult written = m_store->insert(QStringLiteral("PACJENCI"), patient);
        if (!written.ok())
            return outcome(written, QStringLiteral("PACJENCI"));
        patientId = written.id;
        patientStamp = patient.value(QStringLiteral("STAMP"));
    } else {
        // Only what was changed, so a card saved for its chart alone leaves the patient row to
        // whoever changed it meanwhile.
        for (auto it = patient.begin(); it != patient.end();) {
            if (data.patientAsRead.contains(it.key()) && data.patientAsRead.value(it.key()) == it.value())
                it = patient.erase(it);
            else
                ++it;
        }
        patientStamp = data.patientStamp;
        if (!patient.isEmpty()) {
            const store::WriteResult written =
                m_store->update({QStringLiteral("PACJENCI"), patientId, patient, data.patientStamp});
            if (!written.ok())
                return outcome(written, QStringLiteral("PACJENCI"));
            patientStamp = written.stamp;
        }
    }
    // Then his chart row, made now if he has none.
    chart.insert(QStringLiteral("PACJENT"), patientId);
    int chartId = data.chartId();
    QVariant chartStamp;
    if (chartId == 0) {
        chart.insert(QStringLiteral("STAMP"), QDateTime::currentDateTime());
        const store::WriteResult written = m_store->insert(QStringLiteral("KARTY"), chart);
        if (!written.ok())
            return outcome(written, QStringLiteral("KARTY"));
        chartId = written.id;
        chartStamp = chart.value(QStringLiteral("STAMP"));
    } else {
        chartStamp = data.chart.value(QStringLiteral("STAMP"));
        const bool linked = data.chartAsRead.value(QStringLiteral("PACJENT")).toInt() == patientId;
        if (linked)
            chart.remove(QStringLiteral("PACJENT"));
        if (!chart.isEmpty()) {
            const store::WriteResult written = m_store->update({QStringLiteral("KARTY"), chartId, chart, chartStamp});
            if (!written.ok())
                return outcome(written, QStringLiteral("KARTY"));
            chartStamp = written.stamp;
        }
        // The teeth changed here, each only while it still holds what it held when read: another
        // workstation's change of another tooth stays, one of the same tooth is a conflict.
        QVariantMap changed = data.teeth.changedColumns();
        changed.insert(toothColumns);
        if (!changed.isEmpty()) {
            store::RowUpdate teeth{QStringLiteral("KARTY"), chartId, changed, chartStamp};
            for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
                const QVariant read = data.chartAsRead.value(it.key());
                teeth.valuesWhenRead.insert(it.key(), read.isNull() ? QVariant(QMetaType::fromType<QString>()) : read);
            }
            const store::WriteResult written = m_store->update(teeth);
            if (!written.ok())
                return outcome(written, QStringLiteral("KARTY"));
            chartStamp = written.stamp;
        }
    }
    QString commitError;
    if (beforeCommit && !beforeCommit(patientId, &commitError)) {
        transaction.rollback();
        fail(QStringLiteral("PACJENCI"), commitError);
        return SaveResult::Failed;
    }
    if (!transaction.commit(&commitError)) {
        fail(QStringLiteral("PACJENCI"), commitError);
        return SaveResult::Failed;
    }
    data.patient.insert(QStringLiteral("ID"), patientId);
    data.patient.insert(QStringLiteral("STAMP"), patientStamp);
    data.patientStamp = patientStamp;
    data.patientAsRead = data.patient;
    data.chart.insert(QStringLiteral("ID"), chartId);
    data.chart.insert(QStringLiteral("PACJENT"), patientId);
    data.chart.insert(QStringLiteral("STAMP"), chartStamp);
    data.chart.insert(teethColumns);
    data.teeth.markSaved();
    data.chartAsRead = data.chart;
    return SaveResult::Saved;
}

std::optional<std::pair<QString, QString>> CardStore::patientName(int patientId) const
{
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("select NAZWISKO, IMIE from PACJENCI where ID = ?"));
    query.addBindValue(patientId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return std::pair{query.value(0).toString(), query.value(1).toString()};
}

store::WriteResult CardStore::writeNotes(CardData &data, const QString &notes)
{
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("PACJENCI"), {{QStringLiteral("UWAGI"), notes}});
        !problem.isEmpty()) {
        store::WriteResult refused;
        refused.message = problem;
        return refused;
    }
    const store::WriteResult written = m_store->update(
        {QStringLiteral("PACJENCI"), data.patientId(), {{QStringLiteral("UWAGI"), notes}}, data.patientStamp});
    if (written.ok()) {
        data.patient.insert(QStringLiteral("UWAGI"), notes);
        data.patient.insert(QStringLiteral("STAMP"), written.stamp);
        data.patientStamp = written.stamp;
        data.patientAsRead.insert(QStringLiteral("UWAGI"), notes);
        data.patientAsRead.insert(QStringLiteral("STAMP"), written.stamp);
    }
    return written;
}

} // namespace vortan::chart
