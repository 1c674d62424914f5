/*
 * Builds, once per program run, the definitions of every table of the delivered database and the
 * SQL that creates it. Column lists written as text are parsed into ColumnDef entries by
 * columns(), and TableBuilder wraps each table's columns, adding its primary key and any explicit
 * unique, descending, lookup or expression index, then on build() the descending key index and the
 * reference indexes. Schema::tables() keeps the list that buildTables() returns in a
 * function-local static; the lookups, the SQL generators and textWidth all read from it.
 * creationScript() emits every CREATE TABLE first, then every index, then one TABLEDEFS row per
 * table holding that table's own SQL, and last the Cfg row.
 */
#include "schema.h"

#include <QRegularExpression>

#include <QSet>

// Keys and indexes of the delivered database.
//
// Keys
//   - PK_<table>: primary key on ID of every table (QID for WYWTEMPL); ID is never reused while
//     its row exists, so the key also stops two workstations from inserting the same number.
//   - UQ_LEKARZE_LID: the doctor number is unique as well; LEKARZ columns point at it.
//
// Descending indexes (DX_<table>_<column>)
//   NextId reads "select first 1 X from T order by X desc". Firebird walks an index in one
//   direction only, so every column NextId reads has a descending index: each ID, WYWTEMPL.QID,
//   LEKARZE.LID, and FAKTURY.CODENUMBER (the running invoice number).
//
// Lookup indexes (IX_<table>_<column>...)
//   - every PACJENT, WIZYTA, KARTA and LEKARZ column: a patient's chart, visits, invoices,
//     interview, endo/perio records and appointments, a visit's cost lines, photos and coded
//     entries, and a doctor's rows are all read through them; TERMINY has (LEKARZ, DATA) instead
//     of LEKARZ alone, for the appointment book of one doctor and a date range;
//   - TERMINY.DATA (the day list and the reminders of all doctors), WIZYTY.DATA,
//     FAKTURY.DATAWYSTAWIENIA and FAKTURY.DATASPRZEDAZY (the period lists and the numbering
//     period), FPOZYCJE.FAKTURA (the lines of an invoice), WYWIAD.NUMERPYTANIA;
//   - PACJENCI: UPPER(NAZWISKO) and UPPER(IMIE) for the patient list's order and search, and
//     PESEL.
//   Columns with a handful of distinct values (STATUS, TMP) get no index: Firebird would rather
//   read the table than such an index.

namespace vortan::store {

namespace {

// Every text column gets this character set, but columnSql adds the collation only to VARCHAR and
// CHAR columns, never to BLOB TEXT.
const QString textCharset = QStringLiteral("CHARACTER SET WIN1250");
const QString textCollation = QStringLiteral("COLLATE PXW_PLK");
// add() asserts that every key and index name fits this length, in debug builds only.
constexpr int maxIdentifierLength = 31;

// Columns written the way the schema lists them: "NAME TYPE [NOT NULL] [OCTETS]", comma-separated.
QList<ColumnDef> columns(const QString &definition)
{
    // Precondition: no type may contain a comma, because the split is on every comma; empty
    // pieces, such as one after a trailing comma, are skipped.
    QList<ColumnDef> result;
    const QStringList entries = definition.split(u',', Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        // simplified() collapses the line breaks and runs of spaces left by the adjacent string
        // literals, so the name always ends at the first single space.
        QString rest = entry.simplified();
        ColumnDef column;
        const qsizetype space = rest.indexOf(u' ');
        Q_ASSERT(space > 0);
        column.name = rest.left(space);
        rest = rest.mid(space + 1);
        // OCTETS is checked before NOT NULL, so the two suffixes are recognised only in the order
        // "NOT NULL OCTETS"; 7 and 9 are the lengths of " OCTETS" and " NOT NULL". Example:
        // "PASSWORD VARCHAR(30) OCTETS" gives name PASSWORD, type "VARCHAR(30)" and bytes set.
        if (rest.endsWith(QLatin1String(" OCTETS"))) {
            column.bytes = true;
            rest.chop(7);
        }
        if (rest.endsWith(QLatin1String(" NOT NULL"))) {
            column.notNull = true;
            rest.chop(9);
        }
        // Whatever is left is the type, kept exactly as written; columnSql compares it against
        // fixed spellings such as "BLOB TEXT".
        column.type = rest;
        result.append(column);
    }
    return result;
}

// Each name becomes a nullable INTEGER column, in the order given.
QList<ColumnDef> integers(const QStringList &names)
{
    QList<ColumnDef> result;
    for (const QString &name : names)
        result.append({name, QStringLiteral("INTEGER")});
    return result;
}

// Tooth numbers of one quadrant (1..4), from the midline outwards or back.
QList<int> quadrant(int q, bool outwards)
{
    // Example: quadrant(2, true) gives 21..28, and quadrant(2, false) gives 28..21.
    QList<int> teeth;
    for (int i = 1; i <= 8; ++i)
        teeth.append(q * 10 + (outwards ? i : 9 - i));
    return teeth;
}

// Quadrants are appended in the order given, eight teeth each, so the four-quadrant calls below
// yield 32 numbers.
QList<int> teeth(std::initializer_list<std::pair<int, bool>> quadrants)
{
    QList<int> result;
    for (const auto &[q, outwards] : quadrants)
        result += quadrant(q, outwards);
    return result;
}

// Example: toothColumn(18, "TYP") gives "Z18TYP".
QString toothColumn(int tooth, const char *suffix)
{
    return QStringLiteral("Z%1%2").arg(tooth).arg(QLatin1String(suffix));
}

QList<ColumnDef> kartyColumns()
{
    // The 24 fixed columns, which come before any tooth column.
    QList<ColumnDef> result = columns(QStringLiteral(
        "ID INTEGER NOT NULL, RECID INTEGER, PACJENT INTEGER, ANKIETA INTEGER, ZDJECIA INTEGER,"
        "TRZASKI VARCHAR(1) NOT NULL, TRZESZCZENIA VARCHAR(1) NOT NULL, BOLE VARCHAR(1) NOT NULL,"
        "JEDNOOBUSTRONNE VARCHAR(1), ZGRZYTANIE VARCHAR(1) NOT NULL,"
        "ZACISKANIE VARCHAR(1) NOT NULL, PARAFUNKCJE VARCHAR(120),"
        "BLONASLUZOWA VARCHAR(1), WARGI VARCHAR(120), POLICZKI VARCHAR(120),"
        "DNOJAMYUSTNEJ VARCHAR(120), JEZYK VARCHAR(120), PODNIEBIENIE VARCHAR(120),"
        "UCZULENIA VARCHAR(1) NOT NULL, OBRZEKI VARCHAR(1) NOT NULL,"
        "POKRZYWKA VARCHAR(1) NOT NULL, SWEDZENIE VARCHAR(1) NOT NULL,"
        "DUSZNOSCI VARCHAR(1) NOT NULL, PRZYJMOWANELEKI BLOB TEXT"));

    // The tooth columns come in three runs, each walking the quadrants in its own order.
    const QList<int> typOpisOrder = teeth({{1, false}, {2, true}, {4, false}, {3, true}});
    // Photo columns go 18..11, 38..31, 48..41, 28..21, while TYP/OPIS go 18..11, 21..28, 48..41,
    // 31..38; column order is the table's order in CREATE TABLE.
    const QList<int> zdjecieOrder = teeth({{1, false}, {3, false}, {4, false}, {2, false}});
    // Every quadrant is walked outwards: 11..18, 21..28, 31..38, 41..48.
    const QList<int> stanOrder = teeth({{1, true}, {2, true}, {3, true}, {4, true}});

    // Each tooth adds its TYP column directly followed by its OPIS column, so this run holds 64
    // columns.
    for (int tooth : typOpisOrder) {
        result.append({toothColumn(tooth, "TYP"), QStringLiteral("VARCHAR(1)")});
        result.append({toothColumn(tooth, "OPIS"), QStringLiteral("BLOB TEXT")});
    }
    result += columns(QStringLiteral(
        "UWAGI BLOB TEXT, STATUS VARCHAR(1), TMP VARCHAR(1), PSTAMP VARCHAR(8), STAMP TIMESTAMP"));
    for (int tooth : zdjecieOrder)
        result.append({toothColumn(tooth, "ZDJECIE"), QStringLiteral("VARCHAR(255)")});
    for (int tooth : stanOrder)
        result.append({toothColumn(tooth, "STAN"), QStringLiteral("VARCHAR(30)")});

    // 24 fixed + 64 TYP/OPIS + 5 + 32 ZDJECIE + 32 STAN = 157; the assert catches any slip in the
    // runs above.
    Q_ASSERT(result.size() == 157);
    return result;
}

// 16 fixed columns, 12 canal columns and 5 more give 33 columns.
QList<ColumnDef> endoColumns()
{
    QList<ColumnDef> result = columns(QStringLiteral(
        "ID INTEGER NOT NULL, PACJENT INTEGER, LEKARZ INTEGER, NRZEBA INTEGER,"
        "BOL_P VARCHAR(5), BOL_S VARCHAR(11), KORONA VARCHAR(10), TKANKI VARCHAR(8),"
        "REAKCJA VARCHAR(7), ROZPOZNANIE VARCHAR(7), POSTEPOWANIE VARCHAR(6),"
        "LICZBAKORZENI INTEGER, LICZBAKANALOW INTEGER,"
        "ZDJECIARTG VARCHAR(1) NOT NULL, ZDJECIARVG VARCHAR(1) NOT NULL, ROKOWANIE VARCHAR(4)"));
    // Columns run canal by canal: KANAL1, DLUGOSC1, SRED, KANAL2, DLUGOSC2, SRED2, and so on up to
    // canal 4.
    for (int canal = 1; canal <= 4; ++canal) {
        const QString n = QString::number(canal);
        result.append({QStringLiteral("KANAL") + n, QStringLiteral("VARCHAR(1)")});
        result.append({QStringLiteral("DLUGOSC") + n, QStringLiteral("INTEGER")});
        // the first canal's diameter has no number
        result.append({canal == 1 ? QStringLiteral("SRED") : QString(QStringLiteral("SRED") + n),
                       QStringLiteral("INTEGER")});
    }
    result += columns(QStringLiteral(
        "PRZEBIEGLECZENIA BLOB TEXT, STATUS VARCHAR(1), POPUP VARCHAR(80), PSTAMP VARCHAR(8),"
        "STAMP TIMESTAMP"));
    return result;
}

QList<ColumnDef> zebyslwColumns()
{
    // ZAB, KORZEN and IKONA are plain BLOB, which columnSql turns into binary blobs.
    QList<ColumnDef> result = columns(QStringLiteral(
        "ID INTEGER NOT NULL, NUMERZEBA INTEGER, NAZWA VARCHAR(20), IKONA BLOB, STATUS VARCHAR(1),"
        "TMP VARCHAR(1), LICZBAKORZENI INTEGER"));
    result += integers({"K1X", "K1Y", "K2X", "K2Y", "K3X", "K3Y"});
    result += columns(QStringLiteral("STAMP TIMESTAMP, PSTAMP VARCHAR(8)"));
    result += integers({"K1W", "K2W", "K3W", "K1SX", "K1SY", "K2SX", "K2SY", "K3SX", "K3SY",
                        "OWX", "OWY", "OWR", "FX", "FY", "FCOUNT"});
    for (int i = 1; i <= 6; ++i)
        result += integers({QStringLiteral("F%1X").arg(i), QStringLiteral("F%1Y").arg(i)});
    result += columns(QStringLiteral("ZAB BLOB, KORZEN BLOB"));
    result += integers({"ZX", "ZY"});
    for (int i = 1; i <= 10; ++i)
        result += integers({QStringLiteral("RX%1").arg(i), QStringLiteral("RY%1").arg(i)});

    // 7 + 6 + 2 + 15 + 12 + 2 + 2 + 20 = 66.
    Q_ASSERT(result.size() == 66);
    return result;
}

QList<ColumnDef> termPrnColumns()
{
    // 3 fixed columns plus four runs of three give 15; the runs are grouped by kind, so all three
    // DATA columns come before any DZIENTYGODNIA column.
    QList<ColumnDef> result =
        columns(QStringLiteral("ID INTEGER NOT NULL, GODZINA TIME, NUMERTYGODNIA INTEGER"));
    for (int day = 1; day <= 3; ++day)
        result.append({QStringLiteral("DATA%1").arg(day), QStringLiteral("DATE")});
    // the longest day name is "Poniedziałek"
    for (int day = 1; day <= 3; ++day)
        result.append({QStringLiteral("DZIENTYGODNIA%1").arg(day), QStringLiteral("VARCHAR(15)")});
    // surname, first name, " - " and the appointment's note
    for (int day = 1; day <= 3; ++day)
        result.append({QStringLiteral("OPIS%1").arg(day), QStringLiteral("VARCHAR(255)")});
    for (int day = 1; day <= 3; ++day)
        result.append({QStringLiteral("PACJENT%1").arg(day), QStringLiteral("INTEGER")});
    return result;
}

// Shared by ROZPOZNANIA, LECZENIE and MATERIALY; each table parses its own copy, so all three get
// identical columns and their own PACJENT and WIZYTA indexes.
const QString codedEntryColumns = QStringLiteral(
    "ID INTEGER NOT NULL, KOD VARCHAR(15), ICD_9_CM VARCHAR(7), OPIS VARCHAR(160),"
    "STATUS VARCHAR(1), TYP VARCHAR(1), PACJENT INTEGER, WIZYTA INTEGER");

// Examples: NAZWISKO VARCHAR(30) becomes "NAZWISKO VARCHAR(30) CHARACTER SET WIN1250 COLLATE
// PXW_PLK", while UBEZPIECZONY VARCHAR(1) NOT NULL becomes "... CHARACTER SET WIN1250 NOT NULL
// COLLATE PXW_PLK".
QString columnSql(const ColumnDef &column)
{
    QString type = column.type;
    QString suffix;
    // Bytes are checked first, so an OCTETS column never gets WIN1250 or a collation; its type is
    // kept as written, so PASSWORD becomes "VARCHAR(30) CHARACTER SET OCTETS".
    if (column.bytes) {
        type += QStringLiteral(" CHARACTER SET OCTETS");
    } else if (type == QLatin1String("BLOB TEXT")) {
        type = QStringLiteral("BLOB SUB_TYPE TEXT ") + textCharset;
    } else if (type == QLatin1String("BLOB")) {
        type = QStringLiteral("BLOB SUB_TYPE BINARY");
    } else if (type.startsWith(QLatin1String("VARCHAR(")) || type.startsWith(QLatin1String("CHAR("))) {
        type += u' ' + textCharset;
        suffix = u' ' + textCollation; // COLLATE follows NOT NULL in Firebird's grammar
    }
    return column.name + u' ' + type + (column.notNull ? QStringLiteral(" NOT NULL") : QString())
        + suffix;
}

// Doubles every single quote, so "O'X" becomes 'O''X'; this is what lets whole CREATE statements
// be embedded as TABLEDEFS values.
QString sqlLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}

// Collects one TableDef fluently; the constructor adds the primary key first, so every table's
// index list starts with it.
class TableBuilder
{
public:
    TableBuilder(const QString &name, const QList<ColumnDef> &columns,
                 const QString &keyColumn = QStringLiteral("ID"))
    {
        m_table.name = name;
        m_table.columns = columns;
        m_table.keyColumn = keyColumn;
        // Used only in key and index names, so the mixed-case "Zebyslw" still gives names such as
        // PK_ZEBYSLW, while the statements use the name as given.
        m_upper = name.toUpper();
        // The key column must exist and be NOT NULL; this is checked in debug builds only.
        Q_ASSERT(m_table.column(keyColumn) && m_table.column(keyColumn)->notNull);
        // Example: PACJENCI gives "ALTER TABLE PACJENCI ADD CONSTRAINT PK_PACJENCI PRIMARY KEY
        // (ID)".
        add(IndexDef::PrimaryKey, QStringLiteral("PK_") + m_upper,
            QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT PK_%2 PRIMARY KEY (%3)")
                .arg(name, m_upper, keyColumn),
            {keyColumn});
    }

    TableBuilder &unique(const QString &column)
    {
        // Example: LEKARZE and LID give UQ_LEKARZE_LID.
        const QString indexName = QStringLiteral("UQ_%1_%2").arg(m_upper, column);
        add(IndexDef::Unique, indexName,
            QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3)")
                .arg(m_table.name, indexName, column),
            {column});
        return *this;
    }

    TableBuilder &descending(const QString &column)
    {
        // Example: FAKTURY and CODENUMBER give DX_FAKTURY_CODENUMBER.
        const QString indexName = QStringLiteral("DX_%1_%2").arg(m_upper, column);
        add(IndexDef::Descending, indexName,
            QStringLiteral("CREATE DESCENDING INDEX %1 ON %2 (%3)")
                .arg(indexName, m_table.name, column),
            {column});
        return *this;
    }

    TableBuilder &index(const QStringList &indexColumns)
    {
        // Columns are joined with "_" in the name and ", " in the statement: TERMINY (LEKARZ,
        // DATA) gives IX_TERMINY_LEKARZ_DATA.
        const QString indexName = QStringLiteral("IX_%1_%2").arg(m_upper, indexColumns.join(u'_'));
        add(IndexDef::Ascending, indexName,
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                .arg(indexName, m_table.name, indexColumns.join(QLatin1String(", "))),
            indexColumns);
        return *this;
    }

    TableBuilder &upperIndex(const QString &column)
    {
        const QString indexName = QStringLiteral("IX_%1_%2_UPPER").arg(m_upper, column);
        // No column list is recorded, so add() checks no column here and build() never counts an
        // expression index as leading with its column.
        add(IndexDef::Expression, indexName,
            QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (UPPER(%3))")
                .arg(indexName, m_table.name, column),
            {});
        return *this;
    }

    // The descending key index, and an index on every reference to a patient, visit, chart or
    // doctor that no explicit index already leads with.
    TableDef build()
    {
        // Added at build time, so every table gets DX_<table>_<key> after its explicit indexes;
        // each builder here calls build() once, and a second call would append this index again.
        descending(m_table.keyColumn);
        // Only ascending indexes count, and only their first column: TERMINY's (LEKARZ, DATA)
        // covers LEKARZ, so TERMINY gets no separate LEKARZ index but still gets
        // IX_TERMINY_PACJENT.
        QSet<QString> leading;
        for (const IndexDef &index : std::as_const(m_table.indexes))
            if (index.kind == IndexDef::Ascending && !index.columns.isEmpty())
                leading.insert(index.columns.first());
        static const QStringList references = {QStringLiteral("PACJENT"), QStringLiteral("WIZYTA"),
                                               QStringLiteral("KARTA"), QStringLiteral("LEKARZ")};
        // Reference indexes are added in column order; a column name appears once per table, so no
        // index is added twice even though leading is not updated in the loop.
        for (const ColumnDef &column : std::as_const(m_table.columns))
            if (references.contains(column.name) && !leading.contains(column.name))
                index({column.name});
        return m_table;
    }

private:
    // Both checks are Q_ASSERTs, so release builds skip them; [[maybe_unused]] covers the loop
    // variable that is then left unused.
    void add(IndexDef::Kind kind, const QString &name, const QString &sql, const QStringList &cols)
    {
        Q_ASSERT(name.size() <= maxIdentifierLength);
        for ([[maybe_unused]] const QString &column : cols)
            Q_ASSERT(m_table.column(column));
        m_table.indexes.append({name, sql, kind, cols});
    }

    TableDef m_table;
    QString m_upper;
};

// The list order is the order of CREATE TABLE statements and of the TABLEDEFS IDs, 1 for PACJENCI
// upwards.
QList<TableDef> buildTables()
{
    QList<TableDef> tables;

    // Indexes end up as PK_PACJENCI, IX_PACJENCI_NAZWISKO_UPPER, IX_PACJENCI_IMIE_UPPER,
    // IX_PACJENCI_PESEL and DX_PACJENCI_ID; the table has no reference column, so build() adds
    // nothing more.
    tables << TableBuilder(QStringLiteral("PACJENCI"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, RECID INTEGER, EXTID INTEGER, NAZWISKO VARCHAR(30),"
        "IMIE VARCHAR(20), URODZONY DATE, ADRES VARCHAR(60), KOD VARCHAR(6), MIASTO VARCHAR(40),"
        "TELEFON1 VARCHAR(20), TELEFON2 VARCHAR(20), ZAWOD VARCHAR(40), PESEL VARCHAR(11),"
        "UWAGI BLOB TEXT, DATAWYWIADU DATE, STATUS VARCHAR(1), TMP VARCHAR(1),"
        "UBEZPIECZONY VARCHAR(1) NOT NULL, PODPIS VARCHAR(255), ZDJECIE VARCHAR(255),"
        "ADDITIONAL VARCHAR(255), PLEC VARCHAR(1), PSTAMP VARCHAR(8), STAMP TIMESTAMP,"
        "EMAIL VARCHAR(40), NIP VARCHAR(13)")))
                  .upperIndex(QStringLiteral("NAZWISKO"))
                  .upperIndex(QStringLiteral("IMIE"))
                  .index({QStringLiteral("PESEL")})
                  .build();

    tables << TableBuilder(QStringLiteral("KARTY"), kartyColumns()).build();

    tables << TableBuilder(QStringLiteral("WYWIAD"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, NUMERPYTANIA INTEGER, PACJENT INTEGER, LEKARZ INTEGER,"
        "PYTANIE VARCHAR(120), ODPOWIEDZ VARCHAR(3), UWAGI BLOB TEXT, PLEC VARCHAR(1),"
        "TYP VARCHAR(1), PSTAMP VARCHAR(8), STAMP TIMESTAMP")))
                  .index({QStringLiteral("NUMERPYTANIA")})
                  .build();

    // Keyed on QID, so both the primary key and the descending key index are on QID.
    tables << TableBuilder(QStringLiteral("WYWTEMPL"), columns(QStringLiteral(
        "QID INTEGER NOT NULL, PYTANIE VARCHAR(120), PLEC VARCHAR(1), TYP VARCHAR(1)")),
                           QStringLiteral("QID"))
                  .build();

    tables << TableBuilder(QStringLiteral("ENDO"), endoColumns()).build();

    tables << TableBuilder(QStringLiteral("PERIO"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, PACJENT INTEGER, LEKARZ INTEGER, NRZEBA INTEGER, RUCHOMOSC INTEGER,"
        "GK1 INTEGER, GK2 INTEGER, GK3 INTEGER, GK4 INTEGER, GK5 INTEGER, GK6 INTEGER,"
        "STATUS VARCHAR(1), STAMP TIMESTAMP, PSTAMP VARCHAR(8)")))
                  .build();

    tables << TableBuilder(QStringLiteral("STANY"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, RID INTEGER, STAN VARCHAR(30), STANGLYPH BLOB, STANID VARCHAR(1),"
        "TYPSTANU VARCHAR(1)")))
                  .build();

    tables << TableBuilder(QStringLiteral("Zebyslw"), zebyslwColumns()).build();

    tables << TableBuilder(QStringLiteral("WIZYTY"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, RECID INTEGER, LP INTEGER, KARTA INTEGER, PACJENT INTEGER,"
        "LEKARZ INTEGER, PACJENTINFO VARCHAR(60), KOSZTORYS INTEGER, DATA DATE, GODZINA TIME,"
        "PRZEBIEG BLOB TEXT, STAMP TIMESTAMP, STATUS VARCHAR(1), TMP VARCHAR(1), PSTAMP VARCHAR(8),"
        "FAKTUROWANA VARCHAR(1) NOT NULL, WINIEN DOUBLE PRECISION, WPLATA DOUBLE PRECISION,"
        "SALDO DOUBLE PRECISION")))
                  .index({QStringLiteral("DATA")})
                  .build();

    tables << TableBuilder(QStringLiteral("KOSZTY"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, RECID INTEGER, KOD VARCHAR(10), WIZYTA INTEGER, PACJENT INTEGER,"
        "LP INTEGER, OPIS VARCHAR(255), WINIEN DOUBLE PRECISION, WPLATA DOUBLE PRECISION,"
        "SALDO DOUBLE PRECISION, UWAGI BLOB TEXT, STATUS VARCHAR(1), VAT VARCHAR(5), TMP VARCHAR(1),"
        "PSTAMP VARCHAR(8), STAMP TIMESTAMP, ZAPISANO TIMESTAMP")))
                  .build();

    tables << TableBuilder(QStringLiteral("ZDJECIA"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, RECID INTEGER, PACJENT INTEGER, KARTA INTEGER, WIZYTA INTEGER,"
        "ZDJECIE VARCHAR(250), DATA DATE, NOTATKA BLOB TEXT, STATUS VARCHAR(1), TMP VARCHAR(1),"
        "STAMP TIMESTAMP, PSTAMP VARCHAR(8)")))
                  .build();

    tables << TableBuilder(QStringLiteral("ROZPOZNANIA"), columns(codedEntryColumns)).build();
    tables << TableBuilder(QStringLiteral("LECZENIE"), columns(codedEntryColumns)).build();
    tables << TableBuilder(QStringLiteral("MATERIALY"), columns(codedEntryColumns)).build();

    tables << TableBuilder(QStringLiteral("WKATALOG"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, KOD VARCHAR(15), ICD_9_CM VARCHAR(7), OPIS VARCHAR(160),"
        "STATUS VARCHAR(1), TYP VARCHAR(1)")))
                  .build();

    tables << TableBuilder(QStringLiteral("KATALOG"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, KOD VARCHAR(10), OPIS VARCHAR(255), NETTO DOUBLE PRECISION,"
        "CENA DOUBLE PRECISION, STATUS VARCHAR(1), TMP VARCHAR(1), SUMA VARCHAR(1), VAT VARCHAR(5),"
        "PKT INTEGER, PKT1 VARCHAR(10), PKT2 VARCHAR(10), PKT3 VARCHAR(10), PSTAMP VARCHAR(8),"
        "STAMP TIMESTAMP")))
                  .build();

    // CODENUMBER is text yet has a descending index of its own, next to the DX_FAKTURY_ID added by
    // build().
    tables << TableBuilder(QStringLiteral("FAKTURY"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, PACJENT INTEGER, KARTA INTEGER, WIZYTA INTEGER,"
        "NRFAKTURY VARCHAR(30), CODENUMBER VARCHAR(10), TYPFAKTURY VARCHAR(1),"
        "TYPNUMERU VARCHAR(1), DATAWYSTAWIENIA DATE, DATASPRZEDAZY DATE,"
        "MIEJSCEWYSTAWIENIA VARCHAR(40), SUMANETTO DOUBLE PRECISION, SUMAVAT DOUBLE PRECISION,"
        "SUMABRUTTO DOUBLE PRECISION, TERMINPLATNOSCI DATE, FORMAPLATNOSCI VARCHAR(30),"
        "STAMP TIMESTAMP, STATUS VARCHAR(1), DRUKOWANA VARCHAR(1), TMP VARCHAR(1),"
        "PSTAMP VARCHAR(8), ZAPLACONO VARCHAR(1) NOT NULL")))
                  .descending(QStringLiteral("CODENUMBER"))
                  .index({QStringLiteral("DATAWYSTAWIENIA")})
                  .index({QStringLiteral("DATASPRZEDAZY")})
                  .build();

    tables << TableBuilder(QStringLiteral("FPOZYCJE"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, FAKTURA VARCHAR(30), LP INTEGER, POZYCJA VARCHAR(250),"
        "POZYCJAOPIS BLOB TEXT, SWW VARCHAR(14), JM VARCHAR(5), ILOSC VARCHAR(6),"
        "CENANETTO DOUBLE PRECISION, CENABRUTTO DOUBLE PRECISION, WARTOSCNETTO DOUBLE PRECISION,"
        "STAWKAVAT VARCHAR(5), KWOTAVAT DOUBLE PRECISION, WARTOSCBRUTTO DOUBLE PRECISION,"
        "STATUS VARCHAR(1), TMP VARCHAR(1), STAMP TIMESTAMP, PSTAMP VARCHAR(8)")))
                  .index({QStringLiteral("FAKTURA")})
                  .build();

    tables << TableBuilder(QStringLiteral("VAT"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, STAWKAVAT VARCHAR(5), OPIS VARCHAR(100), STATUS VARCHAR(1),"
        "TMP VARCHAR(1), STAMP TIMESTAMP, PSTAMP VARCHAR(8)")))
                  .build();

    // DATA gets its own index besides (LEKARZ, DATA), since an index whose first column is LEKARZ
    // does not serve a search by date alone.
    tables << TableBuilder(QStringLiteral("TERMINY"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, RECID INTEGER, PACJENT INTEGER, LEKARZ INTEGER, DATA DATE,"
        "GODZINA TIME, OPIS VARCHAR(80), STATUS VARCHAR(1), TMP VARCHAR(1), UWAGI BLOB TEXT,"
        "PSTAMP VARCHAR(8), STAMP TIMESTAMP")))
                  .index({QStringLiteral("LEKARZ"), QStringLiteral("DATA")})
                  .index({QStringLiteral("DATA")})
                  .build();

    tables << TableBuilder(QStringLiteral("TERM_PRN"), termPrnColumns()).build();

    // LID carries both a unique constraint and a descending index. The table has no LEKARZ column,
    // so build() adds no reference index.
    tables << TableBuilder(QStringLiteral("LEKARZE"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, LID INTEGER, NAZWALEKARZA VARCHAR(40), TYTULLEKARZA VARCHAR(15),"
        "OPIS VARCHAR(80), STATUS VARCHAR(1), TMP VARCHAR(1), PSTAMP VARCHAR(8), STAMP TIMESTAMP,"
        "IMIELEKARZA VARCHAR(20), NR_PRAWA_WYK_ZAW VARCHAR(7), PESEL VARCHAR(11),"
        "STAZPRACY VARCHAR(2), POZIOM INTEGER, PASSWORD VARCHAR(30) OCTETS")))
                  .unique(QStringLiteral("LID"))
                  .descending(QStringLiteral("LID"))
                  .build();

    // This table has no STAMP column, so RecordStore::update writes no stamp to its rows.
    tables << TableBuilder(QStringLiteral("OSWIADCZENIA"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, TYTUL VARCHAR(60), TRESC BLOB TEXT")))
                  .build();

    // Each NOT NULL column here must have an entry in cfgDefaults; cfgInsertSql asserts this.
    tables << TableBuilder(QStringLiteral("Cfg"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, PROGINFO VARCHAR(40), OWNER VARCHAR(120),"
        "CONFIRMDELETE VARCHAR(1) NOT NULL, LOGINERRORS INTEGER, STAMP TIMESTAMP,"
        "PSTAMP VARCHAR(8), BACKUPARCHIVE VARCHAR(80), BACKUPINFO VARCHAR(1), BACKUPLASTDATE DATE,"
        "BACKUPNEXT INTEGER, BACKUPNEXTDATE DATE, BACKUPUWAGI BLOB TEXT, BACKUPPATH VARCHAR(255),"
        "BACKUPCOMMAND VARCHAR(255), BACKUPSTATUS VARCHAR(1), BACKUPAFTERCLOSE VARCHAR(1) NOT NULL,"
        "P1 VARCHAR(255), P2 VARCHAR(255), P3 VARCHAR(255), BACKUPCOMMENT VARCHAR(255),"
        "PACJENTDELETE VARCHAR(1) NOT NULL, OWNERL2 VARCHAR(120), OWNERL3 VARCHAR(120),"
        "OWNERMIASTO VARCHAR(40), STARTHOUR TIME, ENDHOUR TIME, TIMESLICE VARCHAR(2),"
        "REMINDHOURS INTEGER, REMINDMINUTES INTEGER, OWNERBANK VARCHAR(120),"
        "OWNERACCOUNT VARCHAR(60), OWNERNIP VARCHAR(13), OWNERREGON VARCHAR(9), OWNERLOGO BLOB,"
        "OWNERVATPAYER VARCHAR(1) NOT NULL, DIALDEVICE VARCHAR(60), DIALSTRING VARCHAR(40),"
        "DIALPORT VARCHAR(20), CLOCKMODE VARCHAR(1), FAKTURAPREFIX VARCHAR(10),"
        "FAKTURASUFFIX VARCHAR(10), FAKTURANUMBERMODE VARCHAR(1), FAKTURANUMBERMASK VARCHAR(30),"
        "FAKTURAPREFEREDPOS VARCHAR(1), FAKTURAVATPREFERENCE VARCHAR(5),"
        "FAKTURAPAYPREFERENCE VARCHAR(1), FAKTURAASKFORPREFS VARCHAR(1) NOT NULL,"
        "FAKTURAPOSITION VARCHAR(250), FAKTURALOGOPRINT VARCHAR(1) NOT NULL,"
        "REMINDONSTART VARCHAR(1) NOT NULL, OSOBAWYSTAWIAJACA VARCHAR(50),"
        "TERMINYAUTODELETE INTEGER, FAKTURAEXTRICH BLOB TEXT, TEETH BLOB, BACK1_BLUE BLOB,"
        "BACK2_BLUE BLOB, BACK1_RED BLOB, BACK2_RED BLOB")))
                  .build();

    // creationScript fills this table with every table's SQL, including its own row.
    tables << TableBuilder(QStringLiteral("TABLEDEFS"), columns(QStringLiteral(
        "ID INTEGER NOT NULL, TABLENAME VARCHAR(20), TABLESQL BLOB TEXT, INDEXSQL BLOB TEXT")))
                  .build();

#ifndef QT_NO_DEBUG
    // One set holds both table names and index names, so a debug build also catches an index named
    // like a table; index and constraint names are database-wide in Firebird.
    QSet<QString> names;
    for (const TableDef &table : std::as_const(tables)) {
        Q_ASSERT(!names.contains(table.name.toUpper()));
        names.insert(table.name.toUpper());
        for (const IndexDef &index : table.indexes) {
            Q_ASSERT(!names.contains(index.name));
            names.insert(index.name);
        }
    }
#endif
    return tables;
}

// The configuration row of a new practice. Everything else stays empty: the backup folder and the
// day's archive name are filled in by the backup window the first time it opens.
const QList<std::pair<const char *, const char *>> cfgDefaults = {
    {"ID", "1"},
    {"CONFIRMDELETE", "'F'"}, // a new practice is asked before anything is deleted
    {"PACJENTDELETE", "'F'"},
    {"BACKUPAFTERCLOSE", "'F'"},
    {"BACKUPNEXT", "1"},
    {"OWNERVATPAYER", "'F'"},
    {"STARTHOUR", "'08:00'"},
    {"ENDHOUR", "'22:00'"},
    {"TIMESLICE", "'30'"},
    {"FAKTURANUMBERMODE", "'R'"},
    {"FAKTURAASKFORPREFS", "'T'"},
    {"FAKTURALOGOPRINT", "'F'"},
    {"REMINDONSTART", "'F'"},
};

// Values are inserted as the SQL literals written in cfgDefaults. Example: "INSERT INTO Cfg (ID,
// CONFIRMDELETE, ...) VALUES (1, 'F', ...)".
QString cfgInsertSql()
{
    QStringList names;
    QStringList values;
    for (const auto &[name, value] : cfgDefaults) {
        names << QLatin1String(name);
        values << QLatin1String(value);
    }
#ifndef QT_NO_DEBUG
    // Every NOT NULL column of Cfg must appear in cfgDefaults, or the insert would fail; that
    // holds for ID and the seven T/F flags listed.
    for (const ColumnDef &column : Schema::table(QStringLiteral("Cfg"))->columns)
        Q_ASSERT(!column.notNull || names.contains(column.name));
#endif
    return QStringLiteral("INSERT INTO Cfg (%1) VALUES (%2)")
        .arg(names.join(QLatin1String(", ")), values.join(QLatin1String(", ")));
}

} // namespace

// Gives the same defaults as values instead of SQL: a quoted literal loses its outer quotes and
// stays text, so "'08:00'" becomes "08:00" and "'30'" becomes "30", while an unquoted one goes
// through toInt, so "1" becomes 1.
QVariantMap Schema::deliveredCfgRow()
{
    QVariantMap row;
    for (const auto &[name, literal] : cfgDefaults) {
        const QString value = QString::fromLatin1(literal);
        if (value.startsWith(QLatin1Char('\'')))
            row.insert(QString::fromLatin1(name), value.mid(1, value.size() - 2));
        else
            row.insert(QString::fromLatin1(name), value.toInt());
    }
    return row;
}

// Linear search ignoring case; the pointer points into this TableDef's list and stays valid only
// as long as the TableDef does.
const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Built on the first call and kept for the rest of the run, so pointers from table() and column()
// into it never dangle.
const QList<TableDef> &Schema::tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

// Ignores case, so "CFG" finds Cfg and "ZEBYSLW" finds Zebyslw; an unknown name gives nullptr.
const TableDef *Schema::table(const QString &name)
{
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Gives "CREATE TABLE name (" followed by one indented column per line, separated by ",\n", then
// ")".
QString Schema::createTableSql(const TableDef &table)
{
    QStringList lines;
    for (const ColumnDef &column : table.columns)
        lines << QStringLiteral("    ") + columnSql(column);
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(table.name, lines.join(QLatin1String(",\n")));
}

// Statements come in the order add() recorded them, primary key first.
QStringList Schema::indexSql(const TableDef &table)
{
    QStringList statements;
    for (const IndexDef &index : table.indexes)
        statements << index.sql;
    return statements;
}

// All tables are created before any index, and TABLEDEFS exists before its rows are inserted; the
// Cfg row comes last.
QStringList Schema::creationScript()
{
    QStringList script;
    for (const TableDef &table : tables())
        script << createTableSql(table);
    for (const TableDef &table : tables())
        script += indexSql(table);

    // TABLEDEFS IDs count from 1 in tables() order; INDEXSQL joins the statements with ";\n" and
    // has no trailing semicolon.
    int order = 0;
    for (const TableDef &table : tables()) {
        script << QStringLiteral("INSERT INTO TABLEDEFS (ID, TABLENAME, TABLESQL, INDEXSQL) "
                                 "VALUES (%1, %2, %3, %4)")
                      .arg(++order)
                      .arg(sqlLiteral(table.name), sqlLiteral(createTableSql(table)),
                           sqlLiteral(indexSql(table).join(QLatin1String(";\n"))));
    }

    script << cfgInsertSql();
    return script;
}

// Not part of creationScript. The two statements name the same table because unquoted identifiers
// ignore case; IP bypasses columnSql, so it gets no WIN1250 character set, and the key constraint
// has no explicit name.
QStringList Schema::systemTableScript()
{
    return {QStringLiteral("Create table system (IP CHAR (20) NOT NULL)"),
            QStringLiteral("ALTER TABLE SYSTEM ADD PRIMARY KEY (IP)")};
}

// Example: PACJENCI NAZWISKO has type VARCHAR(30) and gives 30; the OCTETS column LEKARZE PASSWORD
// also gives 30. BLOB TEXT, INTEGER, or an unknown table or column gives 0, since the pattern must
// match the whole type.
int Schema::textWidth(const QString &table, const QString &column)
{
    static const QRegularExpression character(QStringLiteral("^(?:VAR)?CHAR\\((\\d+)\\)$"));
    const TableDef *def = Schema::table(table);
    const ColumnDef *columnDef = def ? def->column(column) : nullptr;
    const QRegularExpressionMatch match = character.match(columnDef ? columnDef->type : QString());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace vortan::store
