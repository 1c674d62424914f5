#include "visitrepository.h"

#include "codeddictionary.h"
#include "pricecatalogue.h"
#include "store/statement.h"
#include "vatrates.h"

#include "store/conflict.h"
#include "store/fieldcheck.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QSqlRecord>

namespace vortan::visits {

namespace {

const QString Wizyty = QStringLiteral("WIZYTY");
const QString Koszty = QStringLiteral("KOSZTY");

const QString VisitColumns = QStringLiteral(
    "select ID, LP, PACJENT, LEKARZ, PACJENTINFO, DATA, GODZINA, PRZEBIEG, WINIEN, WPLATA, SALDO, FAKTUROWANA, "
    "STATUS, STAMP from WIZYTY");
const QString LineColumns = QStringLiteral(
    "select ID, WIZYTA, PACJENT, LP, KOD, OPIS, WINIEN, WPLATA, SALDO, VAT, UWAGI, TMP, STATUS, STAMP from KOSZTY");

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

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

Visit visitOf(const QSqlQuery &query)
{
    Visit visit;
    visit.id = query.value(0).toInt();
    visit.number = query.value(1).toInt();
    visit.patient = query.value(2).toInt();
    visit.doctor = query.value(3).toInt();
    visit.patientInfo = query.value(4).toString();
    visit.date = query.value(5).toDate();
    visit.time = query.value(6).toTime();
    visit.description = store::textOf(query.value(7));
    visit.owed = moneyOf(query.value(8));
    visit.paid = moneyOf(query.value(9));
    visit.balance = moneyOf(query.value(10));
    visit.invoiced = query.value(11).toString();
    visit.status = query.value(12).toString();
    visit.stamp = query.value(13);
    return visit;
}

CostLine lineOf(const QSqlQuery &query)
{
    CostLine line;
    line.id = query.value(0).toInt();
    line.visit = query.value(1).toInt();
    line.patient = query.value(2).toInt();
    line.number = query.value(3).toInt();
    line.code = query.value(4).toString();
    line.description = query.value(5).toString();
    line.owed = moneyOf(query.value(6));
    line.paid = moneyOf(query.value(7));
    line.balance = moneyOf(query.value(8));
    line.vat = query.value(9).toString();
    line.remarks = store::textOf(query.value(10));
    line.invoiced = query.value(11).toString() == QLatin1String("V");
    line.status = query.value(12).toString();
    line.stamp = query.value(13);
    return line;
}

// The owed amounts of a visit's lines.
std::optional<QList<std::optional<Money>>> lineAmounts(const QSqlDatabase &db, int visit, QString *error)
{
    auto query = store::runStatement(db, QStringLiteral("select WINIEN from KOSZTY where WIZYTA = ?"), {visit}, error);
    if (!query)
        return std::nullopt;
    QList<std::optional<Money>> amounts;
    while (query->next())
        amounts << moneyOf(query->value(0));
    return amounts;
}

} // namespace

VisitRepository::VisitRepository(store::RecordStore *store) : m_store(store) {}

int VisitRepository::nextNumber(int patient, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(),
                              QStringLiteral("select max(LP) from WIZYTY where PACJENT = ? and LP > 0"), {patient},
                              error);
    if (!query || !query->next())
        return 1;
    return query->value(0).toInt() + 1;
}

std::optional<Visit> VisitRepository::add(int patient, int doctor, QString *error)
{
    if (patient <= 0) {
        setError(error, QStringLiteral("Nie wybrano Pacjenta."));
        return std::nullopt;
    }
    QString patientInfo;
    {
        store::ReadTransaction read(m_store->database());
        auto query = store::runStatement(m_store->database(),
                                  QStringLiteral("select NAZWISKO, IMIE from PACJENCI where ID = ?"), {patient}, error);
        if (!query)
            return std::nullopt;
        if (!query->next()) {
            setError(error, QStringLiteral("Nie można znaleźć wybranego Pacjenta."));
            return std::nullopt;
        }
        patientInfo = query->value(0).toString() + QLatin1Char(' ') + query->value(1).toString();
    }
    const QDateTime now = QDateTime::currentDateTime();
    QVariantMap row{{QStringLiteral("FAKTUROWANA"), QStringLiteral("F")},
                    {QStringLiteral("STATUS"), QStringLiteral("N")},
                    {QStringLiteral("PACJENT"), patient},
                    {QStringLiteral("LEKARZ"), doctor},
                    {QStringLiteral("PACJENTINFO"), patientInfo},
                    {QStringLiteral("DATA"), now.date()},
                    {QStringLiteral("GODZINA"), QTime(now.time().hour(), now.time().minute(), now.time().second())}};
    Visit visit;
    {
        store::WriteTransaction write(m_store->database());
        if (!write.isActive()) {
            setError(error, write.error());
            return std::nullopt;
        }
        QString readError;
        const int number = nextNumber(patient, &readError);
        if (!readError.isEmpty()) {
            setError(error, readError);
            return std::nullopt;
        }
        row.insert(QStringLiteral("LP"), number);
        const store::WriteResult written = m_store->insert(Wizyty, row);
        if (!written.ok()) {
            setError(error, written.message);
            return std::nullopt;
        }
        visit.id = written.id;
        if (!write.commit(error))
            return std::nullopt;
    }
    std::optional<Visit> stored = load(visit.id, error);
    if (!stored || !settleNumber(*stored, error))
        return std::nullopt;
    return stored;
}

bool VisitRepository::settleNumber(Visit &visit, QString *error)
{
    // Another workstation may have taken the same number between our reading and our commit; the
    // earlier row (smaller ID) keeps it and the later one moves on.
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool taken = false;
        {
            store::ReadTransaction read(m_store->database());
            auto query = store::runStatement(m_store->database(),
                                      QStringLiteral("select first 1 1 from WIZYTY where PACJENT = ? and LP = ? and ID < ?"),
                                      {visit.patient, visit.number, visit.id}, error);
            if (!query)
                return false;
            taken = query->next();
        }
        if (!taken)
            return true;
        const int number = nextNumber(visit.patient, error);
        const store::WriteResult written =
            m_store->update({Wizyty, visit.id, {{QStringLiteral("LP"), number}}, visit.stamp});
        if (!written.ok()) {
            setError(error, written.message);
            return false;
        }
        visit.number = number;
        visit.stamp = written.stamp;
    }
    setError(error, QStringLiteral("Nie udało się nadać numeru wizyty - spróbuj ponownie."));
    return false;
}

std::optional<Visit> VisitRepository::load(int id, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), VisitColumns + QStringLiteral(" where ID = ?"), {id}, error);
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        setError(error, QStringLiteral("Nie można znaleźć wybranej wizyty."));
        return std::nullopt;
    }
    return visitOf(*query);
}

VisitRepository::Statement VisitRepository::listStatement(const VisitFilter &filter)
{
    Statement statement;
    QString sql = QStringLiteral("select w.ID, w.LP, w.DATA, w.GODZINA, w.PACJENT, w.LEKARZ, w.PACJENTINFO from WIZYTY w");
    QStringList conditions;
    switch (filter.scope) {
    case VisitFilter::Scope::Patient:
        if (filter.patient <= 0)
            return statement; // no current patient, no visits
        conditions << QStringLiteral("w.PACJENT = ?");
        statement.values << filter.patient;
        break;
    case VisitFilter::Scope::Orphans:
        sql += QStringLiteral(" left outer join PACJENCI p on w.PACJENT = p.ID");
        conditions << QStringLiteral("p.ID is null");
        break;
    case VisitFilter::Scope::All:
        break;
    }
    if (filter.date && filter.scope != VisitFilter::Scope::Orphans) {
        conditions << QStringLiteral("w.DATA = ?");
        statement.values << *filter.date;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by UPPER(w.PACJENTINFO), w.LP, w.DATA, w.GODZINA");
    statement.sql = sql;
    return statement;
}

QList<VisitListRow> VisitRepository::listRows(const QSqlQueryModel &model)
{
    QList<VisitListRow> rows;
    rows.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        const QSqlRecord record = model.record(row);
        rows << VisitListRow{record.value(0).toInt(),  record.value(1).toInt(), record.value(2).toDate(),
                             record.value(3).toTime(), record.value(4).toInt(), record.value(5).toInt(),
                             record.value(6).toString()};
    }
    return rows;
}

QList<VisitListRow> VisitRepository::list(const VisitFilter &filter, QString *error) const
{
    QList<VisitListRow> rows;
    const Statement statement = listStatement(filter);
    if (statement.sql.isEmpty())
        return rows;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), statement.sql, statement.values, error);
    while (query && query->next())
        rows << VisitListRow{query->value(0).toInt(),  query->value(1).toInt(), query->value(2).toDate(),
                             query->value(3).toTime(), query->value(4).toInt(), query->value(5).toInt(),
                             query->value(6).toString()};
    return rows;
}

store::WriteResult VisitRepository::save(Visit &visit)
{
    QVariantMap values{{QStringLiteral("LEKARZ"), visit.doctor},
                       {QStringLiteral("DATA"), visit.date},
                       {QStringLiteral("GODZINA"), visit.time},
                       {QStringLiteral("PRZEBIEG"), visit.description}};
    if (const QString problem = store::FieldCheck::problem(Wizyty, values); !problem.isEmpty())
        return store::WriteResult::failure(problem);

    store::WriteTransaction write(m_store->database());
    if (!write.isActive())
        return store::WriteResult::failure(write.error());
    QString error;
    const auto amounts = lineAmounts(m_store->database(), visit.id, &error);
    if (!amounts)
        return store::WriteResult::failure(error);
    const VisitTotals totals = Totals::computed(*amounts, visit.paid);
    values.insert(QStringLiteral("WINIEN"), columnValue(totals.owed));
    values.insert(QStringLiteral("WPLATA"), columnValue(totals.paid));
    values.insert(QStringLiteral("SALDO"), columnValue(totals.balance));
    store::WriteResult written = m_store->update({Wizyty, visit.id, values, visit.stamp});
    if (!written.ok())
        return written;
    if (!DictionaryRepository(m_store).dropUntagged(visit.id, visit.description, &error))
        return store::WriteResult::failure(error);
    if (!write.commit(&error))
        return store::WriteResult::failure(error);
    visit.owed = totals.owed;
    visit.paid = totals.paid;
    visit.balance = totals.balance;
    visit.stamp = written.stamp;
    return written;
}

bool VisitRepository::remove(int visit, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return false;
    }
    for (const char *table : {"KOSZTY", "ZDJECIA", "ROZPOZNANIA", "LECZENIE", "MATERIALY"})
        if (!store::runStatement(m_store->database(),
                          QStringLiteral("delete from ") + QString::fromLatin1(table) + QStringLiteral(" where WIZYTA = ?"),
                          {visit}, error))
            return false;
    if (!store::runStatement(m_store->database(), QStringLiteral("delete from WIZYTY where ID = ?"), {visit}, error))
        return false;
    return write.commit(error);
}

QList<CostLine> VisitRepository::lines(int visit, QString *error) const
{
    QList<CostLine> result;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), LineColumns + QStringLiteral(" where WIZYTA = ? order by LP, ID"),
                              {visit}, error);
    while (query && query->next())
        result << lineOf(*query);
    return result;
}

int VisitRepository::nextLineNumber(int visit, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), QStringLiteral("select max(LP) from KOSZTY where WIZYTA = ?"),
                              {visit}, error);
    if (!query || !query->next())
        return 1;
    return std::max(query->value(0).toInt(), 0) + 1;
}

std::optional<LineSaved> VisitRepository::saveLine(CostLine line, const QString &preferredVat, bool overwriteCatalogue,
                                                   QString *error)
{
    if (line.visit <= 0) {
        setError(error, QStringLiteral("Należy najpierw zapisać wizytę."));
        return std::nullopt;
    }
    if (line.vat.trimmed().isEmpty())
        line.vat = preferredVat;
    if (const QString problem = Vat::problem(line.vat); !problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    line.balance = Totals::lineBalance(line.owed, line.paid);

    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    if (line.patient <= 0) {
        const std::optional<Visit> visit = load(line.visit, error);
        if (!visit)
            return std::nullopt;
        line.patient = visit->patient;
    }
    const QVariantMap values{{QStringLiteral("WIZYTA"), line.visit},
                             {QStringLiteral("PACJENT"), line.patient},
                             {QStringLiteral("LP"), line.number},
                             {QStringLiteral("KOD"), line.code},
                             {QStringLiteral("OPIS"), line.description},
                             {QStringLiteral("WINIEN"), columnValue(line.owed)},
                             {QStringLiteral("WPLATA"), columnValue(line.paid)},
                             {QStringLiteral("SALDO"), columnValue(line.balance)},
                             {QStringLiteral("VAT"), line.vat},
                             {QStringLiteral("UWAGI"), line.remarks},
                             {QStringLiteral("TMP"), QString(line.invoiced ? u'V' : u'-')},
                             {QStringLiteral("STATUS"), line.status},
                             {QStringLiteral("ZAPISANO"), QDateTime::currentDateTime()}};
    if (const QString problem = store::FieldCheck::problem(Koszty, values); !problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    const store::WriteResult written =
        line.id > 0 ? m_store->update({Koszty, line.id, values, line.stamp}) : m_store->insert(Koszty, values);
    if (!written.ok()) {
        setError(error, written.message);
        return std::nullopt;
    }
    if (line.id <= 0)
        line.id = written.id;
    line.stamp = written.stamp;

    CatalogueRepository catalogue(m_store);
    CatalogueEntry found;
    QString readError;
    const auto upkeep = catalogue.upkeepFor(line.code, line.description, &found, &readError);
    if (!readError.isEmpty()) {
        setError(error, readError);
        return std::nullopt;
    }
    const bool keepUp = upkeep == CatalogueRepository::Upkeep::Create
                        || (upkeep == CatalogueRepository::Upkeep::Ask && overwriteCatalogue);
    if (keepUp
        && !catalogue.keepUp(line.code, line.description, line.owed.value_or(Money()), line.vat,
                             upkeep == CatalogueRepository::Upkeep::Ask ? std::optional(found) : std::nullopt, error))
        return std::nullopt;

    const std::optional<TotalsWritten> totals = writeTotals(line.visit, error);
    if (!totals || !write.commit(error))
        return std::nullopt;
    return LineSaved{line, *totals};
}

std::optional<TotalsWritten> VisitRepository::removeLine(int line, int visit, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    if (!store::runStatement(m_store->database(), QStringLiteral("delete from KOSZTY where ID = ? and WIZYTA = ?"),
                      {line, visit}, error))
        return std::nullopt;
    const std::optional<TotalsWritten> totals = writeTotals(visit, error);
    if (!totals || !write.commit(error))
        return std::nullopt;
    return totals;
}

std::optional<TotalsWritten> VisitRepository::recalculate(int visit, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    const std::optional<TotalsWritten> totals = writeTotals(visit, error);
    if (!totals || !write.commit(error))
        return std::nullopt;
    return totals;
}

std::optional<TotalsWritten> VisitRepository::writeTotals(int visit, QString *error)
{
    auto stored = store::runStatement(m_store->database(),
                               QStringLiteral("select WINIEN, WPLATA, SALDO, STAMP from WIZYTY where ID = ?"), {visit},
                               error);
    if (!stored)
        return std::nullopt;
    if (!stored->next()) {
        setError(error, store::ChangedElsewhereMessage);
        return std::nullopt;
    }
    const VisitTotals before{moneyOf(stored->value(0)), moneyOf(stored->value(1)), moneyOf(stored->value(2))};
    TotalsWritten result{before, stored->value(3)};
    const auto amounts = lineAmounts(m_store->database(), visit, error);
    if (!amounts)
        return std::nullopt;
    result.totals = Totals::computed(*amounts, before.paid);
    if (!Totals::needWriting(before, result.totals))
        return result;
    const store::WriteResult written =
        m_store->update({Wizyty,
                         visit,
                         {{QStringLiteral("WINIEN"), columnValue(result.totals.owed)},
                          {QStringLiteral("WPLATA"), columnValue(result.totals.paid)},
                          {QStringLiteral("SALDO"), columnValue(result.totals.balance)}},
                         result.visitStamp});
    if (!written.ok()) {
        setError(error, written.message);
        return std::nullopt;
    }
    result.visitStamp = written.stamp;
    return result;
}

} // namespace vortan::visits
