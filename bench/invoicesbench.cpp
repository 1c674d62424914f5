#include "invoicesbench.h"

#include "benchsupport.h"

#include "billing/invoicenumbering.h"
#include "billing/invoicerepository.h"
#include "billing/windows/invoicewindow.h"
#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/datastore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vortan;

namespace {

constexpr int InvoiceCount = 100000;
constexpr int PatientCount = 5000;

// Five years of invoices up to today, numbered yearly, each with two lines.
bool fill(const QSqlDatabase &db, QString *error)
{
    store::WriteTransaction write(db);
    QSqlQuery patient(db), invoice(db), line(db);
    patient.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, ?, 'F')"));
    for (int id = 1; id <= PatientCount; ++id) {
        patient.addBindValue(id);
        patient.addBindValue(QStringLiteral("Nazwisko%1").arg(id));
        patient.addBindValue(QStringLiteral("Imię"));
        if (!patient.exec()) {
            *error = patient.lastError().text();
            return false;
        }
    }
    invoice.prepare(QStringLiteral(
        "insert into FAKTURY (ID, PACJENT, NRFAKTURY, CODENUMBER, TYPFAKTURY, TYPNUMERU, DATAWYSTAWIENIA, "
        "DATASPRZEDAZY, SUMANETTO, SUMAVAT, SUMABRUTTO, FORMAPLATNOSCI, ZAPLACONO, DRUKOWANA) "
        "values (?, ?, ?, ?, 'F', 'R', ?, ?, 185.1852, 14.8148, 200, 'G', 'T', 'N')"));
    line.prepare(QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, ILOSC, JM, CENANETTO, CENABRUTTO, "
                                "WARTOSCNETTO, WARTOSCBRUTTO, STAWKAVAT, KWOTAVAT) "
                                "values (?, ?, ?, 'Usługi stomatologiczne', '1', 'szt.', 92.5926, 100, 92.5926, 100, '8', 7.4074)"));
    const QDate today = QDate::currentDate();
    const QDate first = today.addYears(-5);
    const qint64 days = first.daysTo(today);
    int year = 0, number = 0, lineId = 1;
    for (int i = 0; i < InvoiceCount; ++i) {
        const QDate date = first.addDays(days * i / InvoiceCount);
        if (date.year() != year) {
            year = date.year();
            number = 0;
        }
        ++number;
        invoice.addBindValue(i + 1);
        invoice.addBindValue(1 + i % PatientCount);
        invoice.addBindValue(QStringLiteral("%1/%2").arg(number).arg(year));
        invoice.addBindValue(billing::Numbering::codeText(number));
        invoice.addBindValue(date);
        invoice.addBindValue(date);
        if (!invoice.exec()) {
            *error = invoice.lastError().text();
            return false;
        }
        for (int lp = 1; lp <= 2; ++lp) {
            line.addBindValue(lineId++);
            line.addBindValue(QString::number(i + 1));
            line.addBindValue(lp);
            if (!line.exec()) {
                *error = line.lastError().text();
                return false;
            }
        }
    }
    return write.commit(error);
}

} // namespace

void measureInvoices(int runs)
{
    QTextStream(stdout) << "Invoices\n";
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("DANE/vortan.fdb"));
    QString error;
    if (!store::DatabaseCreator::createDelivered(database, &error)) {
        QTextStream(stderr) << error << "\n";
        return;
    }
    {
        const QSqlDatabase db = store::Connection::open(QStringLiteral("bench-invoices"), database, &error);
        if (!fill(db, &error)) {
            QTextStream(stderr) << error << "\n";
            return;
        }
    }
    store::Connection::close(QStringLiteral("bench-invoices"));
    QTextStream(stdout) << "  seeded " << InvoiceCount << " invoices\n";

    const QByteArray previousHome = qgetenv("VORTAN_HOME");
    qputenv("VORTAN_HOME", folder.path().toLocal8Bit());
    {
        bench::QuietUi ui;
        store::DataStore td(&ui);
        if (td.Open() != store::DataStore::OpenResult::Opened)
            return;
        billing::InvoiceRepository invoices(&td);
        billing::InvoiceWindow window(&td);
        window.show();
        int patient = 0;
        bench::report(QStringLiteral("numbering a new invoice and opening the invoice window"),
                      bench::medianMs(runs, [&] {
                          const auto made = invoices.create({1 + patient++, QDate::currentDate(), QString(), true}, &error);
                          if (made)
                              window.openInvoice(made->id);
                      }),
                      30);
        bench::report(QStringLiteral("  of it: the running number"), bench::medianMs(runs, [&] {
                          store::WriteTransaction write(td.database());
                          billing::Numbering::nextNumber(td.database(), u'R', QDate::currentDate(), &error);
                      }), 30);
        const auto stored = invoices.create({1, QDate::currentDate(), QString(), true}, &error);
        bench::report(QStringLiteral("  of it: the window on an invoice"),
                      bench::medianMs(runs, [&] { window.openInvoice(stored->id); }), 30);
        const QDate today = QDate::currentDate();
        billing::InvoiceFilter month;
        month.issuedFrom = QDate(today.year(), today.month(), 1).addMonths(-1);
        month.issuedTo = QDate(today.year(), today.month(), 1).addDays(-1);
        int rows = 0;
        bench::report(QStringLiteral("the invoice list of a month"),
                      bench::medianMs(runs, [&] { rows = int(invoices.list(month).size()); }), 30);
        QTextStream(stdout) << "  (" << rows << " invoices in the month)\n";
        window.hide();
    }
    qputenv("VORTAN_HOME", previousHome);
}
