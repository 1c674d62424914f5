#include "schedulereportcommand.h"

#include "config/daysettings.h"
#include "core/dates.h"
#include "reports/reportrenderer.h"
#include "reports/schedulereport.h"
#include "schedule/scheduleprintout.h"
#include "store/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::admin {

QDate parseCommandDate(const QString &text)
{
    const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
    return iso.isValid() ? iso : DateText::parse(text);
}

int writeScheduleReport(const ScheduleReportRequest &request, QString *message)
{
    if (request.weeks != 1 && request.weeks != 2 && request.weeks != 4) {
        *message = QStringLiteral("Liczba tygodni musi wynosić 1, 2 albo 4.");
        return 2;
    }
    if (!request.date.isValid()) {
        *message = QStringLiteral("Niepoprawna data (RRRR-MM-DD albo DD.MM.RRRR).");
        return 2;
    }
    const QString name = QStringLiteral("vortan-admin-report");
    QString error;
    int status = 1;
    {
        const QSqlDatabase db = store::Connection::open(name, request.database, &error);
        if (!db.isOpen()) {
            *message = QStringLiteral("Błąd w połączeniu do bazy SQL: ") + request.database + QStringLiteral("\n") + error;
            return 2;
        }
        QSqlQuery cfg(db);
        QSqlRecord settings;
        if (cfg.exec(QStringLiteral("select * from Cfg where ID = 1")) && cfg.next())
            settings = cfg.record();
        const config::DaySettings day = config::DaySettings::from(
            settings.value(QStringLiteral("TIMESLICE")), settings.value(QStringLiteral("STARTHOUR")), settings.value(QStringLiteral("ENDHOUR")));
        const reports::Practice practice{settings.value(QStringLiteral("OWNER")).toString(),
                                         settings.value(QStringLiteral("OWNERL2")).toString(),
                                         settings.value(QStringLiteral("OWNERL3")).toString(),
                                         settings.value(QStringLiteral("PROGINFO")).toString()};

        QSqlQuery doctor(db);
        if (request.doctor) {
            doctor.prepare(QStringLiteral("select LID, NAZWALEKARZA from LEKARZE where LID = ?"));
            doctor.addBindValue(*request.doctor);
        } else {
            doctor.prepare(QStringLiteral("select first 1 LID, NAZWALEKARZA from LEKARZE order by ID"));
        }
        if (!doctor.exec() || !doctor.next()) {
            *message = request.doctor ? QStringLiteral("Nie można odnaleźć IDentyfikatora Lekarza=") + QString::number(*request.doctor)
                                      : QStringLiteral("Nie ma wprowadzonych danych o Lekarzu.");
        } else {
            QList<schedule::SchedulePrintout::Row> rows;
            if (!schedule::SchedulePrintout::fill(db, request.date, request.weeks, doctor.value(0).toInt(), day, &rows, &error)) {
                *message = error;
            } else {
                const reports::RenderedReport report =
                    reports::scheduleReport(rows, doctor.value(1).toString(), practice, QDate::currentDate());
                schedule::SchedulePrintout::clear(db, rows);
                if (!reports::writePdf(report, request.pdf, &error)) {
                    *message = error;
                } else {
                    *message = QStringLiteral("Zapisano terminarz (%1 str.): %2").arg(report.pages.size()).arg(request.pdf);
                    status = 0;
                }
            }
        }
    }
    store::Connection::close(name);
    return status;
}

} // namespace vortan::admin
