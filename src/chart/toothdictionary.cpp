/*
 * Holds one ToothRow per tooth number, taken either from the Zebyslw table (load) or from the
 * built-in drawings (drawn). install prepares the database. In one read transaction it finds which
 * tooth numbers exist and which Cfg texture columns are NULL. Then, in one write transaction, it
 * inserts the missing teeth's rows and fills the empty textures, and returns the commit's result
 * only if every step succeeded. row and missingTeeth answer lookups against the map that load or
 * drawn filled.
 */
#include "toothdictionary.h"

#include "chartstates.h"

#include "store/recordstore.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::chart {

ToothDictionary ToothDictionary::load(const QSqlDatabase &db, QString *error)
{
    ToothDictionary dictionary;
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    // A failed query returns an empty dictionary and sets error when one is given; missingTeeth
    // then lists every tooth.
    if (!query.exec(QStringLiteral("select * from Zebyslw order by ID"))) {
        if (error)
            *error = query.lastError().text();
        return dictionary;
    }
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), record.value(i));
        const ToothRow tooth = ToothRow::fromColumns(row);
        // The first row of a number counts, as a lookup by number finds it.
        if (!dictionary.m_rows.contains(tooth.tooth))
            dictionary.m_rows.insert(tooth.tooth, tooth);
    }
    return dictionary;
}

ToothDictionary ToothDictionary::drawn()
{
    ToothDictionary dictionary;
    for (int tooth : ChartStates::teeth())
        dictionary.m_rows.insert(tooth, ToothDrawings::drawn(tooth));
    return dictionary;
}

bool ToothDictionary::install(store::RecordStore *store, QString *error)
{
    const QSqlDatabase db = store->database();
    QList<int> present;
    QStringList emptyTextures;
    {
        // The surrounding braces end this read transaction's scope before the write transaction
        // below is opened.
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select NUMERZEBA from Zebyslw"))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
        while (query.next())
            present << query.value(0).toInt();
        for (const QString &name : ToothDrawings::textureNames()) {
            QSqlQuery texture(db);
            // A texture counts as empty only when at least one Cfg row has NULL in its column; if
            // the query fails, the texture is left out.
            if (texture.exec(QStringLiteral("select count(*) from Cfg where %1 is null").arg(name.toUpper())) && texture.next()
                && texture.value(0).toInt() > 0)
                emptyTextures << name;
        }
    }
    QList<int> missing;
    for (int tooth : ChartStates::teeth())
        if (!present.contains(tooth))
            missing << tooth;
    // With nothing to add, this returns true without opening a write transaction.
    if (missing.isEmpty() && emptyTextures.isEmpty())
        return true;

    store::WriteTransaction write(db);
    for (int tooth : missing) {
        const store::WriteResult written = store->insert(QStringLiteral("Zebyslw"), ToothDrawings::dictionaryColumns(tooth));
        // The first failed insert returns false, and the commit is never reached.
        if (!written.ok()) {
            if (error)
                *error = written.message;
            return false;
        }
    }
    for (const QString &name : emptyTextures) {
        // Only a texture the practice has not set; its own stays.
        QSqlQuery update(db);
        // The update repeats the "is null" condition, so a value set in the meantime is not
        // overwritten.
        update.prepare(QStringLiteral("update Cfg set %1 = CAST(? AS BLOB SUB_TYPE BINARY) where %1 is null").arg(name.toUpper()));
        update.addBindValue(ToothDrawings::bitmapBytes(ToothDrawings::texture(name)));
        if (!update.exec()) {
            if (error)
                *error = update.lastError().text();
            return false;
        }
    }
    return write.commit(error);
}

const ToothRow *ToothDictionary::row(int tooth) const
{
    const auto it = m_rows.constFind(tooth);
    // The pointer points into the map and stays valid only while the dictionary is not modified.
    return it == m_rows.cend() ? nullptr : &it.value();
}

QList<int> ToothDictionary::missingTeeth() const
{
    QList<int> missing;
    // Missing means absent from the map, measured against ChartStates::teeth.
    for (int tooth : ChartStates::teeth())
        if (!m_rows.contains(tooth))
            missing << tooth;
    return missing;
}

} // namespace vortan::chart
