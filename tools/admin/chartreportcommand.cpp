#include "chartreportcommand.h"

#include "chart/chartpainter.h"
#include "chart/chartstates.h"
#include "chart/texturecache.h"
#include "chart/toothdictionary.h"
#include "chart/toothdrawings.h"
#include "core/programfolder.h"
#include "store/connection.h"
#include "store/transaction.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace vortan::admin {

int chartReportCommand(const QString &databaseString, int patientId, const QString &pngFile, QTextStream &out,
                       QTextStream &err)
{
    const QString name = QStringLiteral("vortan-admin-chart");
    int code = 0;
    {
        QString error;
        QSqlDatabase db = store::Connection::open(name, databaseString, &error);
        if (!db.isOpen()) {
            err << "Błąd w połączeniu do bazy SQL: " << databaseString << "\n" << error << "\n";
            return 2;
        }
        QVariantMap row;
        {
            store::ReadTransaction read(db);
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select * from KARTY where PACJENT = ? order by ID"));
            query.addBindValue(patientId);
            if (!query.exec()) {
                err << query.lastError().text() << "\n";
                return 2;
            }
            if (!query.next()) {
                err << "Pacjent " << patientId << " nie ma karty.\n";
                return 1;
            }
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i).toUpper(), record.value(i));
        }
        // A database the program has not opened yet lacks the tooth pictures it installs: the
        // delivered ones are drawn instead (nothing is written by a report).
        chart::ToothDictionary dictionary = chart::ToothDictionary::load(db, &error);
        const bool delivered = !dictionary.missingTeeth().isEmpty();
        if (delivered)
            dictionary = chart::ToothDictionary::drawn();
        QTemporaryDir cache; // the texture cache of a report stays out of the program folder
        chart::TextureCache textures(cache.path(), delivered ? chart::TextureCache::Source([](const QString &name) {
                                                                   return chart::ToothDrawings::texture(name);
                                                               })
                                                             : chart::TextureCache::configurationOf(db));
        const QImage panel = chart::ChartPainter(&dictionary, &textures).panel(chart::ChartStates::fromRow(row));
        QSaveFile file(pngFile);
        if (!file.open(QIODevice::WriteOnly) || !panel.save(&file, "PNG") || !file.commit()) {
            err << "Nie można zapisać pliku " << pngFile << ": " << file.errorString() << "\n";
            code = 1;
        } else {
            out << "Zapisano: " << pngFile << "\n";
        }
    }
    store::Connection::close(name);
    return code;
}

} // namespace vortan::admin
