#include "schedulereportcommand.h"

#include "databasetarget.h"

#include "core/dates.h"
#include "reports/reportrenderer.h"
#include "reports/schedulereport.h"
#include "schedule/scheduleprintout.h"
#include "store/connection.h"
#include "store/transaction.h"

#include <QSqlQuery>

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
            *message = connectionFailure(request.database, error);
            return 2;
        }
        std::optional<int> lid = request.doctor;
        if (!lid) {
            store::ReadTransaction read(db);
            QSqlQuery first(db);
            if (first.exec(QStringLiteral("select first 1 LID from LEKARZE order by ID")) && first.next())
                lid = first.value(0).toInt();
        }
        std::optional<schedule::SchedulePrintout::Printout> printout;
        if (!lid)
            *message = QStringLiteral("Nie ma wprowadzonych danych o Lekarzu.");
        else
            printout = schedule::SchedulePrintout::build(db, request.date, request.weeks, *lid, message);
        if (printout) {
            const reports::RenderedReport report = reports::scheduleReport(*printout, QDate::currentDate());
            if (!reports::writePdf(report, request.pdf, &error)) {
                *message = error;
            } else {
                *message = QStringLiteral("Zapisano terminarz (%1 str.): %2").arg(report.pages.size()).arg(request.pdf);
                status = 0;
            }
        }
    }
    store::Connection::close(name);
    return status;
}

} // namespace vortan::admin
