// A workstation that does nothing but add rows: started several times at once by the tests of
// several workstations on one server database. Arguments: the VORTAN.INI Database value, the row
// count, a tag for the rows and optionally "card": then each row is a new patient saved through the
// patient card (patient and chart row in one transaction) instead of a VAT row. Prints
// "inserted N failed M" and exits 0 when nothing failed.
#include "chart/cardstore.h"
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
    if (args.size() != 4 && args.size() != 5)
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
    const bool cards = args.size() == 5 && args.at(4) == QLatin1String("card");
    for (int i = 0; i < count; ++i) {
        QString error;
        bool ok = false;
        if (cards) {
            vortan::chart::CardStore store(&td);
            vortan::chart::CardData card = store.newCard();
            card.patient.insert(QStringLiteral("NAZWISKO"), QString(QStringLiteral("Stanowisko ") + args.at(3)));
            card.patient.insert(QStringLiteral("IMIE"), QString::number(i));
            ok = store.save(card, &error) == vortan::chart::CardStore::SaveResult::Saved;
        } else {
            const vortan::store::WriteResult written =
                td.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), args.at(3)},
                                                  {QStringLiteral("OPIS"), QString::number(i)}});
            ok = written.ok();
            error = written.message;
        }
        if (ok)
            ++inserted;
        else {
            ++failed;
            QTextStream(stderr) << error << "\n";
        }
    }
    QTextStream(stdout) << "inserted " << inserted << " failed " << failed << "\n";
    return failed == 0 ? 0 : 1;
}
