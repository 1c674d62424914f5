#include "pricecatalogue.h"

#include "store/statement.h"
#include "vatrates.h"

#include "patients/polishupper.h"
#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "store/transaction.h"

namespace vortan::visits {

namespace {

const QString Katalog = QStringLiteral("KATALOG");
const QString Columns = QStringLiteral("select ID, KOD, OPIS, NETTO, CENA, VAT, STAMP from KATALOG");

std::optional<Money> moneyOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return Money::fromDouble(value.toDouble());
}

QVariant columnValue(const std::optional<Money> &amount)
{
    return amount ? QVariant(amount->toDouble()) : QVariant(QMetaType(QMetaType::Double));
}

CatalogueEntry entryOf(const QSqlQuery &query)
{
    CatalogueEntry entry;
    entry.id = query.value(0).toInt();
    entry.code = query.value(1).toString();
    entry.description = query.value(2).toString();
    entry.net = moneyOf(query.value(3));
    entry.gross = moneyOf(query.value(4));
    entry.vat = query.value(5).toString();
    entry.stamp = query.value(6);
    return entry;
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

namespace CatalogueRules {

bool recalculate(CatalogueEntry &entry, Money amount, AmountKind kind, QString *error)
{
    const auto prices = kind == AmountKind::Net ? Vat::fromNet(amount, entry.vat) : Vat::fromGross(amount, entry.vat);
    if (!prices) {
        setError(error, Vat::problem(entry.vat));
        return false;
    }
    entry.net = prices->net;
    entry.gross = prices->gross;
    return true;
}

std::pair<Money, AmountKind> amountToEdit(const CatalogueEntry &entry)
{
    if (entry.gross)
        return {*entry.gross, AmountKind::Gross};
    if (entry.net)
        return {*entry.net, AmountKind::Net};
    return {Money(), AmountKind::Gross};
}

QString overwriteQuestion(const QString &entryDescription)
{
    return QStringLiteral("Podany KOD już występuje w Katalogu:\n") + entryDescription
           + QStringLiteral("\nCzy mam go nadpisać ?");
}

} // namespace CatalogueRules

CatalogueRepository::CatalogueRepository(store::RecordStore *store) : m_store(store) {}

QList<CatalogueEntry> CatalogueRepository::entries(SearchColumn column, const QString &text, QString *error) const
{
    QList<CatalogueEntry> result;
    QString sql = Columns;
    QVariantList values;
    if (!text.isEmpty()) {
        // STARTING WITH has no wildcards: quotes, % and _ are the text itself.
        sql += column == SearchColumn::Code ? QStringLiteral(" where UPPER(KOD) starting with ?")
                                            : QStringLiteral(" where UPPER(OPIS) starting with ?");
        values << patients::polishUpper(text);
    }
    sql += QStringLiteral(" order by ID");
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), sql, values, error);
    while (query && query->next())
        result << entryOf(*query);
    return result;
}

std::optional<CatalogueEntry> CatalogueRepository::byCode(const QString &code, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), Columns + QStringLiteral(" where KOD = ? order by ID"), {code},
                              error);
    if (!query || !query->next())
        return std::nullopt;
    return entryOf(*query);
}

bool CatalogueRepository::save(CatalogueEntry &entry, QString *error)
{
    const QVariantMap row{{QStringLiteral("KOD"), entry.code},
                          {QStringLiteral("OPIS"), entry.description},
                          {QStringLiteral("NETTO"), columnValue(entry.net)},
                          {QStringLiteral("CENA"), columnValue(entry.gross)},
                          {QStringLiteral("VAT"), entry.vat}};
    QString problem = Vat::problem(entry.vat);
    if (problem.isEmpty())
        problem = store::FieldCheck::problem(Katalog, row);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    const store::WriteResult written =
        entry.id > 0 ? m_store->update({Katalog, entry.id, row, entry.stamp}) : m_store->insert(Katalog, row);
    if (!written.ok()) {
        setError(error, written.message);
        return false;
    }
    if (entry.id <= 0)
        entry.id = written.id;
    entry.stamp = written.stamp;
    return true;
}

bool CatalogueRepository::remove(int id, QString *error)
{
    store::WriteTransaction write(m_store->database());
    return store::runStatement(m_store->database(), QStringLiteral("delete from KATALOG where ID = ?"), {id}, error)
           && write.commit(error);
}

CatalogueRepository::Upkeep CatalogueRepository::upkeepFor(const QString &code, const QString &lineDescription,
                                                            CatalogueEntry *found, QString *error) const
{
    if (code.trimmed().isEmpty())
        return Upkeep::Nothing;
    const std::optional<CatalogueEntry> entry = byCode(code, error);
    if (!entry)
        return Upkeep::Create;
    if (found)
        *found = *entry;
    return entry->description == lineDescription ? Upkeep::Nothing : Upkeep::Ask;
}

bool CatalogueRepository::keepUp(const QString &code, const QString &description, Money owed, const QString &vat,
                                 std::optional<CatalogueEntry> found, QString *error)
{
    CatalogueEntry entry = found.value_or(CatalogueEntry{});
    entry.code = code;
    entry.description = description;
    entry.vat = vat;
    if (!CatalogueRules::recalculate(entry, owed, AmountKind::Gross, error))
        return false;
    return save(entry, error);
}

} // namespace vortan::visits
