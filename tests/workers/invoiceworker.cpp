// A workstation that does nothing but issue invoices: started twice at once by the test of invoice
// numbering through the server. Arguments: the VORTAN.INI Database value and the invoice count.
// Prints "issued N failed M" and exits 0 when nothing failed.
#include "billing/invoicerepository.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "store/datastore.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

class ConsoleUi : public vortan::store::StoreUi
{
public:
    std::optional<QString> askDatabaseFolder() override { return std::nullopt; }
    void showError(const QString &text) override { QTextStream(stderr) << text << "\n"; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    vortan::ProgramFolder::ensureExists();
    vortan::IniFile::inFolder(vortan::ProgramFolder::path(), QStringLiteral("VORTAN.INI"))
        .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), args.at(1));
    ConsoleUi ui;
    vortan::store::DataStore td(&ui);
    if (td.Open() != vortan::store::DataStore::OpenResult::Opened)
        return 3;
    vortan::billing::InvoiceRepository invoices(&td);
    const int count = args.at(2).toInt();
    int issued = 0, failed = 0;
    for (int i = 0; i < count; ++i) {
        QString error;
        if (invoices.create({1, QDate::currentDate(), QStringLiteral("Kraków"), true}, &error)) {
            ++issued;
        } else {
            ++failed;
            QTextStream(stderr) << error << "\n";
        }
    }
    QTextStream(stdout) << "issued " << issued << " failed " << failed << "\n";
    return failed == 0 ? 0 : 1;
}
