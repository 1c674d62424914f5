#include "invoicecommands.h"

#include "databasetarget.h"

#include "billing/invoicefromvisits.h"
#include "billing/invoicerepository.h"
#include "store/connection.h"
#include "store/datastore.h"
#include "store/transaction.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>

namespace vortan::admin {

namespace {

class NoUi : public store::StoreUi
{
public:
    std::optional<QString> askDatabaseFolder() override { return std::nullopt; }
    void showError(const QString &) override {}
};

// The record rules of the data store (IDs, stamps) over the tool's own connection.
class ToolStore : public store::DataStore
{
public:
    explicit ToolStore(const QSqlDatabase &db) : store::DataStore(&m_ui), m_db(db) {}
    QSqlDatabase database() const override { return m_db; }

private:
    NoUi m_ui;
    QSqlDatabase m_db;
};

// Two decimals with a comma, no grouping: what spreadsheets and accounting imports read.
QString amount(Money value)
{
    const qint64 grosze = value.roundedToGrosze().raw() / 100;
    const qint64 whole = std::abs(grosze);
    return (grosze < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char(',')
           + QString::number(whole % 100).rightJustified(2, u'0');
}

QString field(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

std::optional<QDate> dateOf(const QString &text)
{
    for (const char *format : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate date = QDate::fromString(text, QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

QString invoiceListCsv(const QSqlDatabase &db, const QDate &from, const QDate &to, int *rows, QString *error)
{
    ToolStore store(db);
    billing::InvoiceRepository invoices(&store);
    billing::InvoiceFilter filter;
    filter.issuedFrom = from;
    filter.issuedTo = to;
    QString readError;
    const QList<billing::InvoiceListRow> list = invoices.list(filter, &readError);
    const QHash<int, billing::Lines::Totals> rates =
        readError.isEmpty() ? invoices.rateTotals(filter, &readError) : QHash<int, billing::Lines::Totals>();
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return QString();
    }
    QString csv = QStringLiteral("Numer;Data wystawienia;Data sprzedaży;Nabywca;Stawka VAT;Netto;VAT;Brutto\r\n");
    int written = 0;
    for (const billing::InvoiceListRow &row : list) {
        const QString head = field(row.number) + u';' + row.issueDate.toString(QStringLiteral("dd.MM.yyyy")) + u';'
                             + row.saleDate.toString(QStringLiteral("dd.MM.yyyy")) + u';'
                             + field(QString(row.surname + u' ' + row.firstName).trimmed()) + u';';
        const QList<billing::Lines::RateTotal> byRate = rates.value(row.id).byRate;
        if (byRate.isEmpty())
            csv += head + QStringLiteral(";0,00;0,00;0,00\r\n");
        for (const billing::Lines::RateTotal &rate : byRate)
            csv += head + field(rate.rate) + u';' + amount(rate.net) + u';' + amount(rate.vat) + u';'
                   + amount(rate.gross) + QStringLiteral("\r\n");
        ++written;
    }
    if (rows)
        *rows = written;
    return csv;
}

int invoiceListCommand(const QString &database, const QString &from, const QString &to, const QString &csvFile,
                       QTextStream &out, QTextStream &err)
{
    const std::optional<QDate> first = dateOf(from);
    const std::optional<QDate> last = dateOf(to);
    if (!first || !last || *last < *first) {
        err << "Niepoprawny okres: " << from << " - " << to << " (RRRR-MM-DD)\n";
        return 2;
    }
    const QString name = QStringLiteral("vortan-admin");
    QString error;
    QString csv;
    int rows = 0;
    {
        const QSqlDatabase db = store::Connection::open(name, database, &error);
        if (!db.isOpen()) {
            err << connectionFailure(database, error) << "\n";
            return 2;
        }
        csv = invoiceListCsv(db, *first, *last, &rows, &error);
    }
    store::Connection::close(name);
    if (!error.isEmpty()) {
        err << "Nie można odczytać faktur: " << error << "\n";
        return 1;
    }
    QSaveFile file(csvFile);
    if (!file.open(QIODevice::WriteOnly)) {
        err << "Nie można zapisać pliku " << csvFile << ": " << file.errorString() << "\n";
        return 1;
    }
    file.write("\xEF\xBB\xBF"); // UTF-8 with its mark: spreadsheets then read the Polish letters
    file.write(csv.toUtf8());
    if (!file.commit()) {
        err << "Nie można zapisać pliku " << csvFile << ": " << file.errorString() << "\n";
        return 1;
    }
    out << "Zapisano faktur: " << rows << " do pliku " << csvFile << "\n";
    return 0;
}

InvoiceSeedResult seedInvoices(const QSqlDatabase &db)
{
    InvoiceSeedResult result;
    ToolStore store(db);
    QList<QPair<int, QDate>> patients;
    {
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select k.PACJENT, max(w.DATA) from KOSZTY k join WIZYTY w on w.ID = k.WIZYTA "
                                       "where k.TMP is null or k.TMP <> 'V' group by k.PACJENT order by k.PACJENT"))) {
            result.error = query.lastError().text();
            return result;
        }
        for (int i = 0; query.next(); ++i)
            if (i % 2 == 0 && query.value(0).toInt() > 0)
                patients << qMakePair(query.value(0).toInt(), query.value(1).toDate());
    }
    QString place;
    bool vatPayer = false;
    {
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select OWNERMIASTO, OWNERVATPAYER from Cfg where ID = 1")) && query.next()) {
            place = query.value(0).toString();
            vatPayer = query.value(1).toString() == QLatin1String("T");
        }
    }
    billing::InvoiceFromVisits make(&store);
    for (const auto &[patient, date] : std::as_const(patients)) {
        billing::FromVisitsSettings settings;
        settings.form = QStringLiteral("W");
        settings.preferredVat = QStringLiteral("zw");
        settings.place = place;
        settings.vatPayer = vatPayer;
        const auto made = make.make(patient, settings, date.isValid() ? date : QDate::currentDate());
        if (made.outcome != billing::InvoiceFromVisits::Outcome::Created) {
            result.error = made.error;
            return result;
        }
        ++result.invoices;
    }
    return result;
}

} // namespace vortan::admin
