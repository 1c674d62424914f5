// A workstation that does nothing but add rows: started twice at once by the tests of several
// workstations on one server database. Arguments: the VORTAN.INI Database value, the row count and
// a tag for the rows. Prints "inserted N failed M" and exits 0 when nothing failed.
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
    if (args.size() != 4)
        return 2;
    vortan::ProgramFolder::ensureExists();
    vortan::IniFile::inFolder(vortan::ProgramFolder::path(), QStringLiteral("VORTAN.INI"))
        .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), args.at(1));
    ConsoleUi ui;
    vortan::store::DataStore td(&ui);
    if (td.Open() != vortan::store::DataStore::OpenResult::Opened)
        return 3;
    const int count = args.at(2).toInt();
    int inserted = 0, failed = 0;
    for (int i = 0; i < count; ++i) {
        const vortan::store::WriteResult written =
            td.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), args.at(3)},
                                              {QStringLiteral("OPIS"), QString::number(i)}});
        if (written.ok())
            ++inserted;
        else {
            ++failed;
            QTextStream(stderr) << written.message << "\n";
        }
    }
    QTextStream(stdout) << "inserted " << inserted << " failed " << failed << "\n";
    return failed == 0 ? 0 : 1;
}
