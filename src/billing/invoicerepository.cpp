#include "invoicerepository.h"

#include "invoicenumbering.h"

#include "store/connection.h"
#include "store/fieldcheck.h"
#include "store/sqlnames.h"
#include "store/transaction.h"
#include "store/statement.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace vortan::billing {

namespace {

using store::runStatement;

const QString Faktury = QStringLiteral("FAKTURY");
const QString Fpozycje = QStringLiteral("FPOZYCJE");

const QString InvoiceColumns = QStringLiteral(
    "select ID, PACJENT, NRFAKTURY, CODENUMBER, TYPFAKTURY, TYPNUMERU, DATAWYSTAWIENIA, DATASPRZEDAZY, "
    "MIEJSCEWYSTAWIENIA, SUMANETTO, SUMAVAT, SUMABRUTTO, FORMAPLATNOSCI, TERMINPLATNOSCI, ZAPLACONO, DRUKOWANA, "
    "STATUS, STAMP, (select trim(NAZWISKO || ' ' || IMIE) from PACJENCI where ID = FAKTURY.PACJENT) from FAKTURY");
const QString LineColumns = QStringLiteral(
    "select ID, FAKTURA, LP, POZYCJA, SWW, JM, ILOSC, CENANETTO, CENABRUTTO, WARTOSCNETTO, WARTOSCBRUTTO, "
    "STAWKAVAT, KWOTAVAT, STATUS, STAMP from FPOZYCJE");

Money moneyOf(const QVariant &value)
{
    return value.isNull() ? Money() : Money::fromDouble(value.toDouble());
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

Invoice invoiceOf(const QSqlQuery &q)
{
    Invoice invoice;
    invoice.id = q.value(0).toInt();
    invoice.patient = q.value(1).toInt();
    invoice.number = q.value(2).toString();
    invoice.codeNumber = q.value(3).toString();
    invoice.kind = q.value(4).toString();
    invoice.numberMode = q.value(5).toString();
    invoice.issueDate = q.value(6).toDate();
    invoice.saleDate = q.value(7).toDate();
    invoice.place = q.value(8).toString();
    invoice.net = moneyOf(q.value(9));
    invoice.vat = moneyOf(q.value(10));
    invoice.gross = moneyOf(q.value(11));
    invoice.paymentForm = q.value(12).toString();
    invoice.dueDate = q.value(13).toDate();
    invoice.paid = q.value(14).toString();
    invoice.printed = q.value(15).toString();
    invoice.fiscal = q.value(16).toString();
    invoice.stamp = q.value(17);
    invoice.buyer = q.value(18).toString();
    return invoice;
}

InvoiceLine lineOf(const QSqlQuery &q)
{
    InvoiceLine line;
    line.id = q.value(0).toInt();
    line.invoice = q.value(1).toString().trimmed().toInt();
    line.number = q.value(2).toInt();
    line.name = q.value(3).toString();
    line.pkwiu = q.value(4).toString();
    line.unit = q.value(5).toString();
    line.quantity = q.value(6).toString();
    line.netPrice = moneyOf(q.value(7));
    line.grossPrice = moneyOf(q.value(8));
    line.netValue = moneyOf(q.value(9));
    line.grossValue = moneyOf(q.value(10));
    line.rate = q.value(11).toString();
    line.vat = moneyOf(q.value(12));
    line.status = q.value(13).toString();
    line.stamp = q.value(14);
    return line;
}

// The invoice's ID as its lines carry it.
QString key(int invoice)
{
    return QString::number(invoice);
}

// The next invoice ID: past every invoice and past every line that still names an invoice ID, so
// a new invoice never adopts lines left behind.
std::optional<int> nextInvoiceId(store::RecordStore *store, QString *error)
{
    int id = store->NextId(QStringLiteral("ID"), Faktury);
    for (int guard = 0; guard < 1000; ++guard, ++id) {
        auto q = runStatement(store->database(), QStringLiteral("select first 1 1 from FPOZYCJE where FAKTURA = ?"),
                              {key(id)}, error);
        if (!q)
            return std::nullopt;
        if (!q->next())
            return id;
    }
    setError(error, QStringLiteral("Nie udało się nadać numeru faktury - spróbuj ponownie."));
    return std::nullopt;
}

// Whoever holds the configuration row numbers now; the others wait for its commit. The engine then
// reports the row as changed by a concurrent transaction: the failed statement leaves our
// transaction as it was, and asking again finds the row free.
bool lockNumbering(const QSqlDatabase &db, QString *error)
{
    QSqlError last;
    for (int attempt = 0; attempt < 50; ++attempt) {
        QSqlQuery lock(db);
        if (lock.exec(QStringLiteral("update Cfg set ID = ID where ID = 1")))
            return true;
        last = lock.lastError();
        if (!store::Connection::isLockConflict(last))
            break;
    }
    setError(error, store::RecordStore::messageFor(last));
    return false;
}

} // namespace

InvoiceRepository::InvoiceRepository(store::RecordStore *store) : m_store(store) {}

std::optional<NumberingSettings> InvoiceRepository::numberingSettings(QString *error) const
{
    store::ReadTransaction read(m_store->database());
    auto q = runStatement(m_store->database(),
                          QStringLiteral("select FAKTURANUMBERMODE, FAKTURANUMBERMASK, FAKTURAPREFIX, FAKTURASUFFIX "
                                         "from Cfg where ID = 1"),
                          {}, error);
    if (!q)
        return std::nullopt;
    NumberingSettings settings;
    if (q->next())
        settings = {q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString()};
    return settings;
}

QString InvoiceRepository::numberFor(const Invoice &invoice, const NumberingSettings &settings, bool insidePanel)
{
    const QString prefix = insidePanel ? settings.prefix : Numbering::affixOf(settings.prefix);
    const QString suffix = insidePanel ? settings.suffix : Numbering::affixOf(settings.suffix);
    return Numbering::format(Numbering::patternOf(settings.mask), Numbering::codeValue(invoice.codeNumber),
                             invoice.issueDate, prefix, suffix);
}

std::optional<Invoice> InvoiceRepository::create(const NewInvoice &fresh, QString *error)
{
    if (fresh.patient <= 0) {
        setError(error, QStringLiteral("Nie wybrano Pacjenta."));
        return std::nullopt;
    }
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    if (!lockNumbering(m_store->database(), error))
        return std::nullopt;
    const std::optional<NumberingSettings> settings = numberingSettings(error);
    if (!settings)
        return std::nullopt;
    const std::optional<int> id = nextInvoiceId(m_store, error);
    if (!id)
        return std::nullopt;
    const std::optional<int> number = Numbering::nextNumber(m_store->database(), Numbering::modeOf(settings->mode),
                                                            fresh.today, error);
    if (!number)
        return std::nullopt;

    Invoice invoice;
    invoice.id = *id;
    invoice.patient = fresh.patient;
    invoice.codeNumber = Numbering::codeText(*number);
    invoice.kind = fresh.vatPayer ? QStringLiteral("F") : QStringLiteral("R");
    invoice.issueDate = fresh.today;
    invoice.saleDate = fresh.today;
    invoice.dueDate = fresh.today;
    invoice.place = fresh.place.left(40);
    invoice.number = numberFor(invoice, *settings, false);

    QVariantMap row{{QStringLiteral("ID"), invoice.id},
                    {QStringLiteral("PACJENT"), invoice.patient},
                    {QStringLiteral("NRFAKTURY"), invoice.number},
                    {QStringLiteral("CODENUMBER"), invoice.codeNumber},
                    {QStringLiteral("TYPFAKTURY"), invoice.kind},
                    {QStringLiteral("TYPNUMERU"), invoice.numberMode},
                    {QStringLiteral("DATAWYSTAWIENIA"), invoice.issueDate},
                    {QStringLiteral("DATASPRZEDAZY"), invoice.saleDate},
                    {QStringLiteral("MIEJSCEWYSTAWIENIA"), invoice.place},
                    {QStringLiteral("SUMANETTO"), 0.0},
                    {QStringLiteral("SUMAVAT"), 0.0},
                    {QStringLiteral("SUMABRUTTO"), 0.0},
                    {QStringLiteral("FORMAPLATNOSCI"), invoice.paymentForm},
                    {QStringLiteral("TERMINPLATNOSCI"), invoice.dueDate},
                    {QStringLiteral("ZAPLACONO"), invoice.paid},
                    {QStringLiteral("DRUKOWANA"), invoice.printed}};
    if (const QString problem = store::FieldCheck::problem(Faktury, row); !problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    m_store->Stamp(Faktury, row);
    invoice.stamp = row.value(QStringLiteral("STAMP"));
    QVariantList values;
    for (const QVariant &value : std::as_const(row))
        values << value;
    if (!runStatement(m_store->database(), store::SqlNames::insertStatement(Faktury, row.keys()), values, error))
        return std::nullopt;
    if (!write.commit(error))
        return std::nullopt;
    return invoice;
}

std::optional<Invoice> InvoiceRepository::load(int id, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    auto q = runStatement(m_store->database(), InvoiceColumns + QStringLiteral(" where ID = ?"), {id}, error);
    if (!q)
        return std::nullopt;
    if (!q->next()) {
        setError(error, QStringLiteral("Nie można znaleźć wybranej faktury."));
        return std::nullopt;
    }
    return invoiceOf(*q);
}

bool InvoiceRepository::hasVisits(int patient) const
{
    if (patient <= 0)
        return false;
    store::ReadTransaction read(m_store->database());
    auto q = runStatement(m_store->database(), QStringLiteral("select first 1 1 from WIZYTY where PACJENT = ?"),
                          {patient}, nullptr);
    return q && q->next();
}

QList<InvoiceLine> InvoiceRepository::lines(int invoice, QString *error) const
{
    QList<InvoiceLine> result;
    store::ReadTransaction read(m_store->database());
    auto q = runStatement(m_store->database(), LineColumns + QStringLiteral(" where FAKTURA = ? order by LP, ID"),
                          {key(invoice)}, error);
    while (q && q->next())
        result << lineOf(*q);
    return result;
}

namespace {

// The WHERE part of the list and the values it binds.
QString conditionsOf(const InvoiceFilter &filter, QVariantList &values)
{
    QStringList conditions;
    if (filter.patient > 0) {
        conditions << QStringLiteral("f.PACJENT = ?");
        values << filter.patient;
    }
    if (filter.paid != InvoiceFilter::Paid::Any) {
        conditions << QStringLiteral("f.ZAPLACONO = ?");
        values << QString(filter.paid == InvoiceFilter::Paid::Paid ? u'T' : u'F');
    }
    if (!filter.printed.isEmpty()) {
        conditions << QStringLiteral("f.DRUKOWANA = ?");
        values << filter.printed;
    }
    if (filter.issueDate) {
        conditions << QStringLiteral("f.DATAWYSTAWIENIA = ?");
        values << *filter.issueDate;
    }
    if (filter.issuedFrom) {
        conditions << QStringLiteral("f.DATAWYSTAWIENIA >= ?");
        values << *filter.issuedFrom;
    }
    if (filter.issuedTo) {
        conditions << QStringLiteral("f.DATAWYSTAWIENIA <= ?");
        values << *filter.issuedTo;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

} // namespace

QList<InvoiceListRow> InvoiceRepository::list(const InvoiceFilter &filter, QString *error) const
{
    QVariantList values;
    const QString sql = QStringLiteral(
        "select f.ID, f.NRFAKTURY, f.DATAWYSTAWIENIA, f.DATASPRZEDAZY, f.SUMANETTO, f.SUMAVAT, f.SUMABRUTTO, "
        "f.ZAPLACONO, f.DRUKOWANA, p.NAZWISKO, p.IMIE, f.TYPFAKTURY, f.STATUS, f.PACJENT "
        "from FAKTURY f left outer join PACJENCI p on p.ID = f.PACJENT")
        + conditionsOf(filter, values) + QStringLiteral(" order by f.DATAWYSTAWIENIA, f.CODENUMBER, f.ID");
    QList<InvoiceListRow> rows;
    store::ReadTransaction read(m_store->database());
    auto q = runStatement(m_store->database(), sql, values, error);
    while (q && q->next()) {
        InvoiceListRow row;
        row.id = q->value(0).toInt();
        row.number = q->value(1).toString();
        row.issueDate = q->value(2).toDate();
        row.saleDate = q->value(3).toDate();
        row.net = moneyOf(q->value(4));
        row.vat = moneyOf(q->value(5));
        row.gross = moneyOf(q->value(6));
        row.paid = q->value(7).toString();
        row.printed = q->value(8).toString();
        row.surname = q->value(9).toString();
        row.firstName = q->value(10).toString();
        row.kind = q->value(11).toString();
        row.fiscal = q->value(12).toString();
        row.patient = q->value(13).toInt();
        rows << row;
    }
    return rows;
}

QHash<int, Lines::Totals> InvoiceRepository::rateTotals(const InvoiceFilter &filter, QString *error) const
{
    QVariantList values;
    const QString sql = QStringLiteral(
        "select f.ID, l.STAWKAVAT, l.WARTOSCNETTO, l.KWOTAVAT, l.WARTOSCBRUTTO "
        "from FAKTURY f join FPOZYCJE l on l.FAKTURA = cast(f.ID as varchar(30))")
        + conditionsOf(filter, values) + QStringLiteral(" order by f.ID, l.LP, l.ID");
    QHash<int, QList<InvoiceLine>> lines;
    {
        store::ReadTransaction read(m_store->database());
        auto q = runStatement(m_store->database(), sql, values, error);
        while (q && q->next()) {
            InvoiceLine line;
            line.rate = q->value(1).toString();
            line.netValue = moneyOf(q->value(2));
            line.vat = moneyOf(q->value(3));
            line.grossValue = moneyOf(q->value(4));
            lines[q->value(0).toInt()] << line;
        }
    }
    QHash<int, Lines::Totals> totals;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        totals.insert(it.key(), Lines::totalsOf(it.value()));
    return totals;
}

store::WriteResult InvoiceRepository::save(Invoice &invoice)
{
    if (!invoice.saleDate.isValid())
        return store::WriteResult::failure(QStringLiteral("Niepoprawna data sprzedaży."));
    const QVariantMap values{{QStringLiteral("MIEJSCEWYSTAWIENIA"), invoice.place},
                             {QStringLiteral("DATASPRZEDAZY"), invoice.saleDate},
                             {QStringLiteral("FORMAPLATNOSCI"), invoice.paymentForm},
                             {QStringLiteral("TERMINPLATNOSCI"), invoice.dueDate},
                             {QStringLiteral("ZAPLACONO"), invoice.paid},
                             {QStringLiteral("DRUKOWANA"), invoice.printed}};
    if (const QString problem = store::FieldCheck::problem(Faktury, values); !problem.isEmpty())
        return store::WriteResult::failure(problem);
    store::WriteResult written = m_store->update({Faktury, invoice.id, values, invoice.stamp});
    if (written.ok())
        invoice.stamp = written.stamp;
    return written;
}

store::WriteResult InvoiceRepository::renumber(Invoice &invoice, const NumberingSettings &settings)
{
    Invoice renumbered = invoice;
    renumbered.numberMode = QString(Numbering::modeOf(settings.mode));
    renumbered.number = numberFor(invoice, settings, true);
    renumbered.codeNumber = Numbering::codeText(Numbering::codeValue(invoice.codeNumber));
    const QVariantMap values{{QStringLiteral("TYPNUMERU"), renumbered.numberMode},
                             {QStringLiteral("NRFAKTURY"), renumbered.number},
                             {QStringLiteral("CODENUMBER"), renumbered.codeNumber}};
    const QVariantMap cfg{{QStringLiteral("FAKTURANUMBERMODE"), renumbered.numberMode},
                          {QStringLiteral("FAKTURANUMBERMASK"), settings.mask},
                          {QStringLiteral("FAKTURAPREFIX"), settings.prefix},
                          {QStringLiteral("FAKTURASUFFIX"), settings.suffix}};
    for (const auto &[table, row] : {std::pair(Faktury, values), std::pair(QStringLiteral("Cfg"), cfg)})
        if (const QString problem = store::FieldCheck::problem(table, row); !problem.isEmpty())
            return store::WriteResult::failure(problem);

    store::WriteTransaction write(m_store->database());
    if (!write.isActive())
        return store::WriteResult::failure(write.error());
    store::WriteResult written = m_store->update({Faktury, invoice.id, values, invoice.stamp});
    if (!written.ok())
        return written;
    // The settings are shared: the last one saved wins, as in the configuration window.
    QVariantMap stamped = cfg;
    m_store->Stamp(QStringLiteral("Cfg"), stamped);
    QStringList assignments;
    QVariantList bound;
    for (auto it = stamped.cbegin(); it != stamped.cend(); ++it) {
        assignments << it.key() + QStringLiteral(" = ?");
        bound << it.value();
    }
    QString error;
    if (!runStatement(m_store->database(),
                      QStringLiteral("update Cfg set ") + assignments.join(QStringLiteral(", ")) +
                          QStringLiteral(" where ID = 1"),
                      bound, &error)
        || !write.commit(&error))
        return store::WriteResult::failure(error);
    renumbered.stamp = written.stamp;
    invoice = renumbered;
    return written;
}

std::optional<InvoiceWritten> InvoiceRepository::writeTotals(int invoice, QString *error)
{
    auto q = runStatement(m_store->database(),
                          QStringLiteral("select SUMANETTO, SUMAVAT, SUMABRUTTO, STAMP from FAKTURY where ID = ?"),
                          {invoice}, error);
    if (!q)
        return std::nullopt;
    if (!q->next()) {
        setError(error, QStringLiteral("Nie można znaleźć wybranej faktury."));
        return std::nullopt;
    }
    InvoiceWritten stored{moneyOf(q->value(0)), moneyOf(q->value(1)), moneyOf(q->value(2)), q->value(3)};
    QList<InvoiceLine> all;
    auto l = runStatement(m_store->database(), LineColumns + QStringLiteral(" where FAKTURA = ?"), {key(invoice)},
                          error);
    if (!l)
        return std::nullopt;
    while (l->next())
        all << lineOf(*l);
    const Lines::Totals totals = Lines::totalsOf(all);
    if (totals.net == stored.net && totals.vat == stored.vat && totals.gross == stored.gross
        && !q->value(0).isNull())
        return stored;
    const store::WriteResult written =
        m_store->update({Faktury, invoice,
                         {{QStringLiteral("SUMANETTO"), totals.net.toDouble()},
                          {QStringLiteral("SUMAVAT"), totals.vat.toDouble()},
                          {QStringLiteral("SUMABRUTTO"), totals.gross.toDouble()}},
                         stored.stamp});
    if (!written.ok()) {
        setError(error, written.message);
        return std::nullopt;
    }
    return InvoiceWritten{totals.net, totals.vat, totals.gross, written.stamp};
}

std::optional<InvoiceWritten> InvoiceRepository::recalculate(int invoice, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    std::optional<InvoiceWritten> written = writeTotals(invoice, error);
    if (!written || !write.commit(error))
        return std::nullopt;
    return written;
}

std::optional<InvoiceWritten> InvoiceRepository::saveLine(InvoiceLine &line, QString *error)
{
    if (line.invoice <= 0) {
        setError(error, QStringLiteral("Nie można znaleźć wybranej faktury."));
        return std::nullopt;
    }
    if (!Lines::quantityOf(line.quantity)) {
        setError(error, Lines::BadQuantityMessage);
        return std::nullopt;
    }
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    InvoiceLine saved = line;
    if (saved.id <= 0) {
        auto q = runStatement(m_store->database(), QStringLiteral("select max(LP) from FPOZYCJE where FAKTURA = ?"),
                              {key(saved.invoice)}, error);
        if (!q)
            return std::nullopt;
        saved.number = (q->next() ? std::max(q->value(0).toInt(), 0) : 0) + 1;
    }
    const QVariantMap values{{QStringLiteral("FAKTURA"), key(saved.invoice)},
                             {QStringLiteral("LP"), saved.number},
                             {QStringLiteral("POZYCJA"), saved.name},
                             {QStringLiteral("SWW"), saved.pkwiu},
                             {QStringLiteral("JM"), saved.unit},
                             {QStringLiteral("ILOSC"), saved.quantity.trimmed()},
                             {QStringLiteral("CENANETTO"), saved.netPrice.toDouble()},
                             {QStringLiteral("CENABRUTTO"), saved.grossPrice.toDouble()},
                             {QStringLiteral("WARTOSCNETTO"), saved.netValue.toDouble()},
                             {QStringLiteral("WARTOSCBRUTTO"), saved.grossValue.toDouble()},
                             {QStringLiteral("STAWKAVAT"), saved.rate},
                             {QStringLiteral("KWOTAVAT"), saved.vat.toDouble()},
                             {QStringLiteral("STATUS"), saved.status}};
    if (const QString problem = store::FieldCheck::problem(Fpozycje, values); !problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    const store::WriteResult written = saved.id > 0 ? m_store->update({Fpozycje, saved.id, values, saved.stamp})
                                                    : m_store->insert(Fpozycje, values);
    if (!written.ok()) {
        setError(error, written.message);
        return std::nullopt;
    }
    if (saved.id <= 0)
        saved.id = written.id;
    saved.stamp = written.stamp;
    std::optional<InvoiceWritten> totals = writeTotals(saved.invoice, error);
    if (!totals || !write.commit(error))
        return std::nullopt;
    line = saved;
    return totals;
}

std::optional<InvoiceWritten> InvoiceRepository::removeLine(int line, int invoice, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return std::nullopt;
    }
    if (!runStatement(m_store->database(), QStringLiteral("delete from FPOZYCJE where ID = ? and FAKTURA = ?"),
                      {line, key(invoice)}, error))
        return std::nullopt;
    std::optional<InvoiceWritten> totals = writeTotals(invoice, error);
    if (!totals || !write.commit(error))
        return std::nullopt;
    return totals;
}

bool InvoiceRepository::remove(int invoice, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return false;
    }
    return runStatement(m_store->database(), QStringLiteral("delete from FPOZYCJE where FAKTURA = ?"),
                        {key(invoice)}, error)
           && runStatement(m_store->database(), QStringLiteral("delete from FAKTURY where ID = ?"), {invoice}, error)
           && write.commit(error);
}

bool InvoiceRepository::abandon(int invoice, const QList<int> &capturedCostLines, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return false;
    }
    for (const int line : capturedCostLines)
        if (!runStatement(m_store->database(), QStringLiteral("update KOSZTY set TMP = '-', STAMP = ? where ID = ? and TMP = 'V'"),
                          {QDateTime::currentDateTime(), line}, error))
            return false;
    return remove(invoice, error) && write.commit(error);
}

} // namespace vortan::billing
