/*
 * Fills an open database that holds no patients with reproducible demonstration data: patients,
 * dental charts, doctors, periodontal and endodontic records, a questionnaire with answers, an
 * appointment schedule, and a visit history with charges, coded entries, catalogue prices and
 * optional photographs, and then fills a blank practice letterhead. DemoSeeder::seed checks the
 * options and hands them to a Seeding object, whose run calls the insert steps in a fixed order.
 * Later steps read the new patients' names and sexes and the new doctors' IDs, which earlier steps
 * keep in Seeding's members. Every random choice comes from a splitmix64 generator seeded per
 * table from the option seed, so the same seed, options and starting tables give the same rows
 * apart from timestamps. Each table's new IDs continue after its current maximum, and rows go
 * through prepared Insert statements in transactions of batchRows rows, so the returned counts
 * only cover committed rows.
 */
#include "demoseeder.h"

#include "demohistorydata.h"

#include "chart/chartstates.h"
#include "chart/endorecord.h"
#include "chart/interview.h"
#include "chart/personalrules.h"
#include "chart/toothstate.h"
#include "core/money.h"
#include "visits/codeddictionary.h"
#include "visits/vatrates.h"
#include "store/connection.h"
#include "store/datastore.h"
#include "store/transaction.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <memory>
#include <span>

using namespace Qt::StringLiterals;

namespace vortan::admin {

namespace {

// splitmix64: small, fast and the same on every platform and library version, which the standard
// distributions are not.
class Random
{
public:
    // A deterministic generator: the sequence depends only on the seed and the number of calls
    // made so far. below(n) returns 0..n-1 and needs n > 0, because the modulo by zero is
    // undefined, so every caller passes a positive size.
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // The state moves by a fixed increment on every call and the output is a mix of that
        // state, so two generators with different seeds never share their state.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // 0 .. n-1; the modulo bias is far below anything visible for the small n used here.
    int below(int n) { return int(next() % quint64(n)); }
    // Inclusive at both ends: between(2, 8) calls below(7) and adds 2, giving 2..8. high must not
    // be below low.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True when a draw from 0..99 is under p: percent(0) is never true, percent(100) is always
    // true, and percent(15) is true about 15 times in 100.
    bool percent(int p) { return below(100) < p; }

    // Picks one element uniformly; the span must not be empty, since below(0) would be called.
    template <typename T>
    const T &pick(std::span<const T> items)
    {
        return items[size_t(below(int(items.size())))];
    }

    // Each character is drawn on its own, so leading zeros stay: digits(4) may give "0471".
    QString digits(int count)
    {
        QString text(count, u'0');
        for (int i = 0; i < count; ++i)
            text[i] = QChar(u'0' + below(10));
        return text;
    }

private:
    // The running state, advanced by each next().
    quint64 m_state;
};

// Separate streams per table: the doctors do not change when only the number of patients does.
quint64 streamSeed(quint32 seed, quint64 table)
{
    // The seed fills the high 32 bits and the table number, multiplied by a fixed constant, is
    // mixed in by XOR. Each table gets its own generator, so the number of draws one step makes
    // never shifts what another step draws.
    return (quint64(seed) << 32) ^ (table * 0xD1B54A32D192ED03ULL);
}

// Masculine forms; a woman gets hers through femaleSurname.
const QString surnames[] = {
    u"Nowak"_s, u"Kowalski"_s, u"Wiśniewski"_s, u"Wójcik"_s, u"Kowalczyk"_s, u"Kamiński"_s,
    u"Lewandowski"_s, u"Zieliński"_s, u"Szymański"_s, u"Woźniak"_s, u"Dąbrowski"_s,
    u"Kozłowski"_s, u"Jankowski"_s, u"Mazur"_s, u"Kwiatkowski"_s, u"Krawczyk"_s,
    u"Piotrowski"_s, u"Grabowski"_s, u"Nowakowski"_s, u"Pawłowski"_s, u"Michalski"_s,
    u"Nowicki"_s, u"Adamczyk"_s, u"Dudek"_s, u"Zając"_s, u"Wieczorek"_s, u"Jabłoński"_s,
    u"Król"_s, u"Majewski"_s, u"Olszewski"_s, u"Jaworski"_s, u"Wróbel"_s, u"Malinowski"_s,
    u"Pawlak"_s, u"Witkowski"_s, u"Walczak"_s, u"Stępień"_s, u"Górski"_s, u"Rutkowski"_s,
    u"Michalak"_s, u"Sikora"_s, u"Ostrowski"_s, u"Baran"_s, u"Duda"_s, u"Szewczyk"_s,
    u"Tomaszewski"_s, u"Pietrzak"_s, u"Marciniak"_s, u"Wróblewski"_s, u"Zalewski"_s,
    u"Jakubowski"_s, u"Jasiński"_s, u"Zawadzki"_s, u"Sadowski"_s, u"Bąk"_s, u"Chmielewski"_s,
    u"Włodarczyk"_s, u"Borkowski"_s, u"Czarnecki"_s, u"Sawicki"_s, u"Sokołowski"_s,
    u"Urbański"_s, u"Kubiak"_s, u"Maciejewski"_s, u"Szczepański"_s, u"Kucharski"_s, u"Wilk"_s,
    u"Kalinowski"_s, u"Lis"_s, u"Mazurek"_s, u"Wysocki"_s, u"Adamski"_s, u"Kaźmierczak"_s,
    u"Wasilewski"_s, u"Sobczak"_s, u"Czerwiński"_s, u"Andrzejewski"_s, u"Cieślak"_s,
    u"Głowacki"_s, u"Zakrzewski"_s, u"Kołodziej"_s, u"Sikorski"_s, u"Krajewski"_s,
    u"Gajewski"_s, u"Szymczak"_s, u"Szulc"_s, u"Baranowski"_s, u"Laskowski"_s,
    u"Brzeziński"_s, u"Makowski"_s, u"Ziółkowski"_s, u"Przybylski"_s,
};

// The names drawn for men; randomPerson picks from this list or from femaleNames by the person's
// sex.
const QString maleNames[] = {
    u"Łukasz"_s, u"Paweł"_s, u"Michał"_s, u"Jan"_s, u"Piotr"_s, u"Krzysztof"_s, u"Andrzej"_s,
    u"Tomasz"_s, u"Józef"_s, u"Grzegorz"_s, u"Wojciech"_s, u"Jerzy"_s, u"Zbigniew"_s,
    u"Stanisław"_s, u"Mirosław"_s, u"Marek"_s, u"Adam"_s, u"Kamil"_s, u"Maciej"_s, u"Jakub"_s,
};

const QString femaleNames[] = {
    u"Anna"_s, u"Maria"_s, u"Katarzyna"_s, u"Małgorzata"_s, u"Agnieszka"_s, u"Barbara"_s,
    u"Ewa"_s, u"Krystyna"_s, u"Elżbieta"_s, u"Zofia"_s, u"Jadwiga"_s, u"Danuta"_s, u"Halina"_s,
    u"Irena"_s, u"Bożena"_s, u"Żaneta"_s, u"Łucja"_s, u"Magdalena"_s, u"Joanna"_s, u"Beata"_s,
};

// A town's prefix may be "31-" or "42-2"; the patient step pads the code with random digits to six
// characters, so both give codes like "31-482" or "42-217".
struct Town
{
    QString name;
    QString postalPrefix; // the leading part of the town's codes, the rest is drawn
    QString areaCode;     // landline
};

const Town towns[] = {
    {u"Kraków"_s, u"31-"_s, u"12"_s},           {u"Łódź"_s, u"90-"_s, u"42"_s},
    {u"Wrocław"_s, u"50-"_s, u"71"_s},          {u"Poznań"_s, u"60-"_s, u"61"_s},
    {u"Gdańsk"_s, u"80-"_s, u"58"_s},           {u"Szczecin"_s, u"70-"_s, u"91"_s},
    {u"Bydgoszcz"_s, u"85-"_s, u"52"_s},        {u"Lublin"_s, u"20-"_s, u"81"_s},
    {u"Białystok"_s, u"15-"_s, u"85"_s},        {u"Katowice"_s, u"40-"_s, u"32"_s},
    {u"Gdynia"_s, u"81-"_s, u"58"_s},           {u"Częstochowa"_s, u"42-2"_s, u"34"_s},
    {u"Radom"_s, u"26-6"_s, u"48"_s},           {u"Toruń"_s, u"87-1"_s, u"56"_s},
    {u"Kielce"_s, u"25-"_s, u"41"_s},           {u"Rzeszów"_s, u"35-"_s, u"17"_s},
    {u"Gliwice"_s, u"44-1"_s, u"32"_s},         {u"Zabrze"_s, u"41-8"_s, u"32"_s},
    {u"Olsztyn"_s, u"10-"_s, u"89"_s},          {u"Bielsko-Biała"_s, u"43-3"_s, u"33"_s},
    {u"Bytom"_s, u"41-9"_s, u"32"_s},           {u"Zielona Góra"_s, u"65-"_s, u"68"_s},
    {u"Rybnik"_s, u"44-2"_s, u"32"_s},          {u"Ruda Śląska"_s, u"41-7"_s, u"32"_s},
    {u"Opole"_s, u"45-"_s, u"77"_s},            {u"Tychy"_s, u"43-1"_s, u"32"_s},
    {u"Gorzów Wielkopolski"_s, u"66-4"_s, u"95"_s}, {u"Elbląg"_s, u"82-3"_s, u"55"_s},
    {u"Płock"_s, u"09-4"_s, u"24"_s},           {u"Wałbrzych"_s, u"58-3"_s, u"74"_s},
};

const QString streets[] = {
    u"ul. Słoneczna"_s, u"ul. Kwiatowa"_s, u"ul. Lipowa"_s, u"ul. Polna"_s, u"ul. Leśna"_s,
    u"ul. Ogrodowa"_s, u"ul. Szkolna"_s, u"ul. Krótka"_s, u"ul. Długa"_s, u"ul. Łąkowa"_s,
    u"ul. Brzozowa"_s, u"ul. Sienkiewicza"_s, u"ul. Mickiewicza"_s, u"ul. Kościuszki"_s,
    u"ul. Żeromskiego"_s, u"ul. Piłsudskiego"_s, u"ul. Kopernika"_s, u"ul. Reymonta"_s,
    u"ul. Słowackiego"_s, u"ul. Wąska"_s, u"ul. Źródlana"_s, u"ul. Różana"_s, u"ul. Jasna"_s,
    u"ul. Wiśniowa"_s, u"ul. 3 Maja"_s, u"ul. 11 Listopada"_s, u"ul. Kolejowa"_s,
    u"ul. Ks. Jerzego Popiełuszki"_s, u"al. Niepodległości"_s, u"al. Jana Pawła II"_s,
    u"os. Tysiąclecia"_s, u"pl. Wolności"_s,
};

// The job word for each sex; where the language uses one form for both, the two fields are the
// same.
struct Occupation
{
    QString man;
    QString woman;
};

const Occupation occupations[] = {
    {u"nauczyciel"_s, u"nauczycielka"_s},   {u"inżynier"_s, u"inżynier"_s},
    {u"księgowy"_s, u"księgowa"_s},         {u"kierowca"_s, u"kierowca"_s},
    {u"sprzedawca"_s, u"sprzedawczyni"_s},  {u"informatyk"_s, u"informatyczka"_s},
    {u"pielęgniarz"_s, u"pielęgniarka"_s},  {u"urzędnik"_s, u"urzędniczka"_s},
    {u"ekonomista"_s, u"ekonomistka"_s},    {u"rolnik"_s, u"rolniczka"_s},
    {u"elektryk"_s, u"elektryk"_s},         {u"fryzjer"_s, u"fryzjerka"_s},
    {u"prawnik"_s, u"prawniczka"_s},        {u"farmaceuta"_s, u"farmaceutka"_s},
    {u"mechanik"_s, u"mechanik"_s},         {u"przedsiębiorca"_s, u"przedsiębiorczyni"_s},
};

// The domain after the @ in generated patient e-mail addresses.
const QString mailDomains[] = {
    u"wp.pl"_s, u"o2.pl"_s, u"onet.pl"_s, u"interia.pl"_s, u"gmail.com"_s, u"poczta.fm"_s,
};

// Texts for slots that are blocked without a patient, written with patient 0.
const QString slotNotes[] = {
    u"Przerwa"_s, u"Szkolenie"_s, u"Urlop"_s, u"Serwis unitu"_s, u"Sprawy administracyjne"_s,
    u"Zarezerwowane telefonicznie"_s, u"Przedstawiciel handlowy"_s,
};

// What a receptionist jots down with a booking; most bookings carry nothing.
const QString bookingNotes[] = {
    u"kontrola"_s, u"ból zęba"_s, u"wypełnienie"_s, u"higienizacja"_s, u"ekstrakcja"_s,
    u"przegląd"_s, u"leczenie kanałowe - 2. wizyta"_s, u"zdjęcie szwów"_s, u"konsultacja protetyczna"_s,
    u"wycisk"_s, u"pierwsza wizyta"_s, u"piaskowanie"_s, u"odbiór korony"_s, u"RTG pantomograficzne"_s,
};

// The demonstration practice's letterhead and footer, given to a Cfg row that has none.
const std::pair<const char16_t *, QString> practiceFields[] = {
    {u"OWNER", u"Gabinet Stomatologiczny \"Uśmiech\" lek. dent. Anna Przykładowa"_s},
    {u"OWNERL2", u"ul. Kwiatowa 12, 00-950 Warszawa"_s},
    {u"OWNERL3", u"tel. 22 123 45 67, NIP 526-000-12-46"_s},
    {u"OWNERMIASTO", u"Warszawa"_s},
    {u"OWNERNIP", u"5260001246"_s},
    {u"PROGINFO", u"VORTAN DEMO - dane przykładowe"_s},
};

// Turns a C array into a span that carries its length, which Random::pick needs.
template <typename T, size_t N>
std::span<const T> all(const T (&items)[N])
{
    return std::span<const T>(items, N);
}

// "dzki" is tested on its own because it ends in neither "ski" nor "cki"; in every matched case
// the final "i" is replaced by "a".
QString femaleSurname(const QString &surname)
{
    // Kowalski -> Kowalska, Nowicki -> Nowicka, Zawadzki -> Zawadzka; Nowak, Zając stay as they are
    if (surname.endsWith(u"ski"_s) || surname.endsWith(u"cki"_s) || surname.endsWith(u"dzki"_s))
        return surname.chopped(1) + u'a';
    return surname;
}

QString asciiLower(const QString &text)
{
    // Both strings are aligned by position, so the Polish letter at index k maps to the plain
    // letter at index k; a letter added to one needs its partner at the same index in the other.
    static const QString polish = u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_s;
    static const QString plain = u"acelnoszzACELNOSZZ"_s;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        const qsizetype at = polish.indexOf(c);
        const QChar ascii = at >= 0 ? plain.at(at) : c;
        // Anything that is not a letter or digit after mapping is dropped, so spaces and hyphens
        // vanish: "Bielsko-Biała" would become "bielskobiala".
        if (ascii.isLetterOrNumber())
            result.append(ascii.toLower());
    }
    return result;
}

// The eleven digits of a PESEL: birth date with the century carried in the month, a serial
// whose last digit is odd for a man and even for a woman, and the check digit.
QString pesel(const QDate &birth, bool male, int serial, int sexDigit)
{
    // Years 1900–1999 keep the plain month; other centuries add an offset: 1800s add 80, 2000s add
    // 20, 2100s add 40 and 2200s add 60. A birth in March 2005 stores month 23.
    int month = birth.month();
    const int century = birth.year() / 100;
    if (century == 18)
        month += 80;
    else if (century == 20)
        month += 20;
    else if (century == 21)
        month += 40;
    else if (century == 22)
        month += 60;
    // sexDigit (0..4) picks from the even row for a woman and from the odd row for a man, so the
    // tenth digit carries the sex.
    const int sexDigits[2][5] = {{0, 2, 4, 6, 8}, {1, 3, 5, 7, 9}};
    // Two digits of the year, two of the encoded month, two of the day, three of the serial (which
    // must be 0..999) and the sex digit.
    const int digits[10] = {
        birth.year() % 100 / 10, birth.year() % 10, month / 10,      month % 10,
        birth.day() / 10,        birth.day() % 10,  serial / 100,    serial / 10 % 10,
        serial % 10,             sexDigits[male ? 1 : 0][sexDigit],
    };
    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    QString text;
    text.reserve(11);
    for (int i = 0; i < 10; ++i) {
        sum += digits[i] * weights[i];
        text.append(QChar(u'0' + digits[i]));
    }
    // Worked example: born 1985-03-07, male, serial 123, sexDigit 2 gives digits 8503071235. The
    // weighted sum is 114, so the check digit is (10 - 4) % 10 = 6, and the number is 85030712356.
    text.append(QChar(u'0' + (10 - sum % 10) % 10));
    return text;
}

class PeselPool
{
public:
    // Redraws until this pool has not yet issued the number. The pool only remembers its own
    // numbers, and each step that needs PESELs builds a pool of its own.
    QString draw(Random &random, const QDate &birth, bool male)
    {
        // 5000 serials per date and sex; a repeat is redrawn so no two people share a number
        for (;;) {
            const int serial = random.below(1000);
            const int sexDigit = random.below(5);
            QString number = pesel(birth, male, serial, sexDigit);
            if (!m_used.contains(number)) {
                m_used.insert(number);
                return number;
            }
        }
    }

private:
    // Every number this pool has handed out.
    QSet<QString> m_used;
};

QDate randomDate(Random &random, const QDate &first, const QDate &last)
{
    // Both ends are inclusive. When last is before first, the day count is clamped to 0 and the
    // result is first.
    return first.addDays(random.below(int(qMax(qint64(0), first.daysTo(last))) + 1));
}

QString mobilePhone(Random &random)
{
    static const QString leading = u"567"_s;
    // The first digit is 5, 6 or 7 and eight random digits follow. The nine digits are grouped in
    // threes, for example "601 234 567".
    const QChar first = leading.at(random.below(3));
    const QString number = first + random.digits(8);
    return number.left(3) + u' ' + number.mid(3, 3) + u' ' + number.mid(6);
}

QString landline(Random &random, const Town &town)
{
    // A seven-digit local number starting with 2..8, put after the town's area code and grouped
    // 3-2-2, for example "12 345 67 89".
    const int first = random.between(2, 8);
    const QString number = QString::number(first) + random.digits(6);
    return town.areaCode + u' ' + number.left(3) + u' ' + number.mid(3, 2) + u' '
        + number.mid(5);
}

int age(const QDate &birth, const QDate &today)
{
    int years = today.year() - birth.year();
    // Completed years: when the birthday has not come yet this year, one is subtracted. Born
    // 2000-06-15 with today 2024-06-14 gives 23.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

QVariant nullText()
{
    // A null QVariant that still carries the QString type, so the bound parameter is a typed SQL
    // NULL.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant textOrNull(const QString &text)
{
    // Empty text is stored as NULL rather than as an empty string.
    return text.isEmpty() ? nullText() : QVariant(text);
}

// One generated person; the surname already has the form that matches `male`.
struct Person
{
    QString surname;
    QString firstName;
    bool male = false;
};

Person randomPerson(Random &random)
{
    Person person;
    // The sex is drawn first, because it decides both the surname form and the list the first name
    // comes from.
    person.male = random.percent(50);
    const QString &surname = random.pick(all(surnames));
    person.surname = person.male ? surname : femaleSurname(surname);
    person.firstName = random.pick(person.male ? all(maleNames) : all(femaleNames));
    return person;
}

// One insert statement, prepared once per batch: a prepared statement belongs to the transaction
// it was prepared in, and every batch is a transaction of its own.
class Insert
{
public:
    // Builds "insert into T (a, b, c) values (?, ?, ?)" with one placeholder per column. Values
    // are later bound by position, so they must follow this column order.
    Insert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(u"?"_s);
        m_statement = u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u", "_s),
                                                               marks.join(u", "_s));
    }

    // Lets callers pass a braced list of values; it forwards to the list overload.
    bool exec(int batch, std::initializer_list<QVariant> values) { return exec(batch, QVariantList(values)); }

    bool exec(int batch, const QVariantList &values)
    {
        // The statement is prepared again when there is none yet or when the batch number changed,
        // because a commit ends the transaction the old statement belonged to.
        if (!m_query || m_batch != batch) {
            m_query.reset(); // before the next one takes its place
            m_query = std::make_unique<QSqlQuery>(m_db);
            // Forward-only, because an insert is never read back.
            m_query->setForwardOnly(true);
            m_batch = batch;
            if (!m_query->prepare(m_statement))
                return false;
        }
        // Binds by position in column order; the caller's value count must match the column count.
        int position = 0;
        for (const QVariant &value : values)
            m_query->bindValue(position++, value);
        return m_query->exec();
    }

    // Before the first exec, or after finish, there is no query, and an empty QSqlError is
    // returned.
    QSqlError lastError() const { return m_query ? m_query->lastError() : QSqlError(); }
    QString error() const { return lastError().text(); }
    // Releases the prepared statement; the next exec prepares a new one.
    void finish() { m_query.reset(); }

private:
    QSqlDatabase m_db;
    QString m_statement;
    std::unique_ptr<QSqlQuery> m_query;
    // The batch the current statement was prepared in; -1 until the first exec.
    int m_batch = -1;
};

// Holds one seeding run: the options, the base IDs read at the start, what earlier steps produced
// for later ones, and the open write transaction with its batch counters.
class Seeding
{
public:
    Seeding(const QSqlDatabase &db, const SeedOptions &options)
        : m_db(db), m_options(options), m_now(QDateTime::currentDateTime())
    {
    }

    // Writes in batches: what was written before a failure stays, whole batches only, and
    // `result` counts exactly what stays.
    bool run(SeedResult &result)
    {
        // Committed counts are added to the caller's result, while m_pending holds the open batch
        // and is only added on commit.
        m_result = &result;
        m_pending = SeedResult();
        m_transaction = std::make_unique<store::WriteTransaction>(m_db);
        if (!m_transaction->isActive())
            return fail(m_transaction->error());
        // The && chain stops at the first failing step. The order matters: patients come before
        // every step that uses m_patients or m_male, doctors come before perio, interviews,
        // endodontic records and appointments, which use m_doctors, and the question templates
        // come before the interviews. The final commitBatch commits the last, partly filled batch.
        const bool done = readBases() && insertPatients() && insertCharts() && insertDoctors()
                && insertPerio() && insertQuestionTemplates() && insertInterviews() && insertEndoRecords()
                && insertAppointments() && insertHistory() && fillPractice() && commitBatch();
        // The statements must end before the transaction object is destroyed.
        finishStatements();
        m_transaction.reset(); // rolls back an unfinished batch
        return done;
    }

    QString error() const { return m_error; }

private:
    // Records the message and returns false so a step can write `return fail(...)`.
    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    // Ends the statements before their transaction ends.
    void finishStatements()
    {
        // Only the Insert objects registered by steps that are still running are in the list.
        for (Insert *insert : std::as_const(m_inserts))
            insert->finish();
    }

    bool commitBatch()
    {
        // The open statements belong to the transaction that is about to end, so they are released
        // first; each one prepares again on its next exec because m_batch changes below.
        finishStatements();
        QString error;
        if (!m_transaction->commit(&error))
            return fail(error);
        // Only after a successful commit are the pending counts moved to the result, so the result
        // never counts rows a later rollback could lose.
        m_result->patients += m_pending.patients;
        m_result->doctors += m_pending.doctors;
        m_result->appointments += m_pending.appointments;
        m_result->visits += m_pending.visits;
        m_result->costLines += m_pending.costLines;
        m_result->codedEntries += m_pending.codedEntries;
        m_result->photos += m_pending.photos;
        m_pending = SeedResult();
        m_rowsInBatch = 0;
        // The new batch number makes each registered Insert prepare again in the next transaction.
        ++m_batch;
        m_transaction = std::make_unique<store::WriteTransaction>(m_db);
        if (!m_transaction->isActive())
            return fail(m_transaction->error());
        return true;
    }

    // Counts a written row; a full batch is committed, so a kill loses at most one batch.
    bool rowWritten()
    {
        // With batchRows 1000, rows 1..999 only raise the counter and the 1000th commits; with
        // batchRows 1 every row commits at once.
        return ++m_rowsInBatch < m_options.batchRows || commitBatch();
    }

    // The first patient is written under ID 1 in the same transaction that saw no patients: a
    // second run started at the same time waits for that row and then finds it taken, and is
    // refused before it wrote anything.
    bool claimFailed(const Insert &insert)
    {
        // Used only when the very first row of the run fails. A duplicate key or lock conflict
        // there means another run got in first, and the message says whether patients or doctors
        // were being written.
        const QSqlError error = insert.lastError();
        if (store::Connection::isDuplicateKey(error) || store::Connection::isLockConflict(error))
            return fail(m_options.patients > 0 ? PatientsPresentMessage : BusyMessage);
        return fail(error.text());
    }

    bool readGreatest(const QString &sql, QVariant *first, QVariant *second = nullptr)
    {
        // Reads the first row of a one-row aggregate. An empty result fails with the query's own
        // error text, which may be empty, and seed then substitutes a generic message.
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(sql) || !query.next())
            return fail(query.lastError().text());
        *first = query.value(0);
        if (second)
            *second = query.value(1);
        return true;
    }

    bool readBases()
    {
        QVariant patients, doctors, doctorNumbers, appointments;
        // Seeding refuses any database that already has a patient, so every patient it writes is
        // new.
        if (!readGreatest(u"select count(*) from PACJENCI"_s, &patients))
            return false;
        if (patients.toInt() > 0)
            return fail(PatientsPresentMessage);
        // max(ID) of an empty table is NULL, whose toInt() is 0, so an empty table starts its IDs
        // at 1.
        if (!readGreatest(u"select max(ID) from PACJENCI"_s, &patients)
            || !readGreatest(u"select max(ID), max(LID) from LEKARZE"_s, &doctors, &doctorNumbers)
            || !readGreatest(u"select max(ID) from TERMINY"_s, &appointments))
            return false;
        m_patientBase = qMax(0, patients.toInt());
        // A NULL maximum means LEKARZE was empty, and then the first new doctor becomes the
        // administrator.
        m_doctorsWereEmpty = doctors.isNull();
        // ID and LID are written equal, so both have to be free
        m_doctorBase = qMax(0, qMax(doctors.toInt(), doctorNumbers.toInt()));
        // New appointment IDs start just above this value.
        m_appointmentBase = qMax(0, appointments.toInt());
        return true;
    }

    bool insertPatients()
    {
        // Patients get consecutive IDs from m_patientBase + 1, and later steps rely on that:
        // patient i is m_patientBase + i, and the index into m_patients is i - 1.
        Insert insert(m_db, u"PACJENCI"_s,
                      {u"ID"_s, u"NAZWISKO"_s, u"IMIE"_s, u"URODZONY"_s, u"ADRES"_s, u"KOD"_s,
                       u"MIASTO"_s, u"TELEFON1"_s, u"TELEFON2"_s, u"ZAWOD"_s, u"PESEL"_s,
                       u"UBEZPIECZONY"_s, u"PLEC"_s, u"STAMP"_s, u"EMAIL"_s});
        // Keeps the statement in m_inserts for this step's lifetime, so a batch commit inside the
        // loop can end it.
        const Registered registered(m_inserts, &insert);

        Random random(streamSeed(m_options.seed, 1));
        PeselPool pesels;
        // Birth dates range from 1930-01-01 to two years before today, so the youngest patient is
        // two.
        const QDate oldest(1930, 1, 1);
        const QDate youngest = m_options.today.addYears(-2);
        m_patients.reserve(m_options.patients);

        for (int i = 1; i <= m_options.patients; ++i) {
            const Person person = randomPerson(random);
            const QDate birth = randomDate(random, oldest, youngest);
            const int years = age(birth, m_options.today);
            const Town &town = random.pick(all(towns));

            // The house number is 1..160, and 55 in 100 addresses add a flat number 1..80, as in
            // "ul. Polna 12/7".
            QString address = random.pick(all(streets));
            address += u' ' + QString::number(random.between(1, 160));
            if (random.percent(55))
                address += u'/' + QString::number(random.between(1, 80));
            // The code is padded to six characters: "31-" takes 3 random digits and "42-2" takes
            // 2.
            const QString postalCode =
                town.postalPrefix + random.digits(6 - int(town.postalPrefix.size()));
            const QString phone = mobilePhone(random);
            const QString secondPhone = random.percent(15) ? landline(random, town) : QString();

            // By age: 7–18 gets the pupil word, 65 and over gets the retiree word 70 times in 100,
            // and 19–64 gets a random job 40 times in 100. Everyone else, including children under
            // 7, is stored with NULL.
            QString occupation;
            if (years >= 7 && years < 19)
                occupation = person.male ? u"uczeń"_s : u"uczennica"_s;
            else if (years >= 65)
                occupation = random.percent(70) ? (person.male ? u"emeryt"_s : u"emerytka"_s)
                                                : QString();
            else if (years >= 19 && random.percent(40)) {
                const Occupation &job = random.pick(all(occupations));
                occupation = person.male ? job.man : job.woman;
            }

            QString email;
            // From age 16, a quarter of patients get an address like "jan.nowak@…"; half of those
            // add a number 1..99 before the @.
            if (years >= 16 && random.percent(25)) {
                email = asciiLower(person.firstName) + u'.' + asciiLower(person.surname);
                if (random.percent(50))
                    email += QString::number(random.between(1, 99));
                email += u'@' + random.pick(all(mailDomains));
            }

            // The insurance flag is "T" for 85 in 100 patients and "F" for the rest.
            const QString insured = random.percent(85) ? u"T"_s : u"F"_s;
            const QString number = pesels.draw(random, birth, person.male);

            // The values follow the column list above, and the optional text fields become NULL
            // when empty.
            if (!insert.exec(m_batch, {m_patientBase + i, person.surname, person.firstName, birth,
                                       address, postalCode, town.name, phone,
                                       textOrNull(secondPhone), textOrNull(occupation), number,
                                       insured, person.male ? u"M"_s : u"K"_s, m_now,
                                       textOrNull(email)}))
                return i == 1 ? claimFailed(insert) : fail(insert.error());
            // Appended only after the row is written, so the lists stay aligned with the IDs that
            // exist.
            m_patients.append(person.surname + u' ' + person.firstName);
            m_male.append(person.male);
            ++m_pending.patients;
            if (!rowWritten())
                return false;
        }
        return true;
    }

    // Most patients have a chart: mostly healthy teeth, some caries to treat, fillings, crowns,
    // root canals, a few teeth to extract or already missing.
    bool insertCharts()
    {
        // Chart IDs continue from KARTY's current maximum and are counted per chart written, not
        // per patient.
        QVariant greatest;
        if (!readGreatest(u"select max(ID) from KARTY"_s, &greatest))
            return false;
        const int base = qMax(0, greatest.toInt());
        // The blank row supplies every chart column with its default. The column list is taken
        // from its keys, in QVariantMap key order, and ID is put in front.
        const QVariantMap blank = chart::newChartRow(0);
        QStringList columns = blank.keys();
        columns.prepend(u"ID"_s);
        Insert insert(m_db, u"KARTY"_s, columns);
        const Registered registered(m_inserts, &insert);
        Random random(streamSeed(m_options.seed, 4));
        int charts = 0;
        for (int i = 1; i <= m_options.patients; ++i) {
            // About three patients in four get a chart; the rest are skipped and use no further
            // draws.
            if (!random.percent(75))
                continue;
            QVariantMap row = blank;
            row.insert(u"PACJENT"_s, m_patientBase + i);
            for (int tooth : chart::ChartStates::teeth()) {
                QString state = chart::ToothState::cleared();
                // One roll per tooth: 0–7 planned caries (8%), 8–19 a done filling (12%), 20–22 a
                // crown (3%), 23–24 a root canal with a filling (2%), 25 a planned extraction
                // (1%), 26–27 a missing tooth (2%), and 28–99 a healthy tooth (72%).
                const int roll = random.below(100);
                const auto mark = [&](int k, QChar letter, int surface = 0) {
                    state = chart::ToothState::applied(state, k, letter, surface);
                };
                if (roll < 8)
                    mark(chart::ToothState::CariesOrFilling, chart::ToothState::Planned, random.between(1, 5));
                else if (roll < 20)
                    mark(chart::ToothState::CariesOrFilling, chart::ToothState::Done, random.between(1, 5));
                else if (roll < 23)
                    mark(chart::ToothState::Crown, chart::ToothState::Done);
                else if (roll < 25) {
                    mark(chart::ToothState::RootCanal, chart::ToothState::Done);
                    // A tooth with a root canal is also given a done filling with surface argument
                    // 5.
                    mark(chart::ToothState::CariesOrFilling, chart::ToothState::Done, 5);
                } else if (roll < 26)
                    mark(chart::ToothState::Extraction, chart::ToothState::Planned);
                else if (roll < 28)
                    mark(chart::ToothState::Missing, chart::ToothState::Done);
                row.insert(chart::ChartStates::stateColumn(tooth), state);
            }
            // The values are gathered in the same order as `columns`, skipping ID at index 0,
            // because Insert binds by position.
            QVariantList values{base + ++charts};
            for (int c = 1; c < columns.size(); ++c)
                values << row.value(columns.at(c));
            if (!insert.exec(m_batch, values))
                return fail(insert.error());
            if (!rowWritten())
                return false;
        }
        return true;
    }

    // A questionnaire a dentist asks before treatment; a practice's own questions are kept.
    bool insertQuestionTemplates()
    {
        // Count and greatest QID come from one query. A table that already holds questions is left
        // as it is and only read.
        QVariant count, greatest;
        if (!readGreatest(u"select count(*), max(QID) from WYWTEMPL"_s, &count, &greatest))
            return false;
        if (count.toInt() > 0)
            return readQuestions();
        // The sex field is "O", "K" or "M". The interview step skips a "K" question for a man and
        // an "M" question for a woman, and asks the rest of everyone.
        static const std::pair<const char *, const char *> questions[] = {
            {"Czy choruje Pan(i) na serce (choroba wieńcowa, wada serca, przebyty zawał)?", "O"},
            {"Czy ma Pan(i) nadciśnienie tętnicze?", "O"},
            {"Czy choruje Pan(i) na cukrzycę?", "O"},
            {"Czy ma Pan(i) skłonność do przedłużonych krwawień lub siniaków?", "O"},
            {"Czy przyjmuje Pan(i) leki przeciwzakrzepowe (np. acenokumarol, aspiryna)?", "O"},
            {"Czy jest Pan(i) uczulony(a) na środki znieczulające?", "O"},
            {"Czy jest Pan(i) uczulony(a) na antybiotyki (np. penicylinę)?", "O"},
            {"Czy ma Pan(i) inne uczulenia (lateks, leki, pokarmy)?", "O"},
            {"Czy przechodził(a) Pan(i) żółtaczkę zakaźną (WZW typu B lub C)?", "O"},
            {"Czy choruje Pan(i) na padaczkę?", "O"},
            {"Czy choruje Pan(i) na astmę lub inne choroby płuc?", "O"},
            {"Czy choruje Pan(i) na choroby tarczycy?", "O"},
            {"Czy choruje Pan(i) na choroby nerek lub wątroby?", "O"},
            {"Czy jest Pan(i) zakażony(a) wirusem HIV?", "O"},
            {"Czy przyjmuje Pan(i) na stałe jakieś leki? Jakie?", "O"},
            {"Czy był(a) Pan(i) leczony(a) w szpitalu w ciągu ostatnich dwóch lat?", "O"},
            {"Czy zdarzyły się Panu(i) omdlenia lub złe samopoczucie po znieczuleniu u dentysty?", "O"},
            {"Czy pali Pan(i) papierosy?", "O"},
            {"Czy jest Pani w ciąży?", "K"},
            {"Czy karmi Pani piersią?", "K"},
            {"Czy przyjmuje Pani hormonalne środki antykoncepcyjne?", "K"},
            {"Czy przyjmuje Pan leki na potencję (np. sildenafil)?", "M"},
        };
        Insert insert(m_db, u"WYWTEMPL"_s, {u"QID"_s, u"PYTANIE"_s, u"PLEC"_s, u"TYP"_s});
        const Registered registered(m_inserts, &insert);
        // New QIDs continue after the current maximum.
        int qid = qMax(0, greatest.toInt());
        for (const auto &[text, sex] : questions) {
            if (!insert.exec(m_batch, {++qid, QString::fromUtf8(text), QString::fromUtf8(sex), u"O"_s}))
                return fail(insert.error());
            if (!rowWritten())
                return false;
        }
        // Reads the table back, so m_questions holds exactly what the interview step will copy.
        return readQuestions();
    }

    bool readQuestions()
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        // Ordered by QID, so every patient's answers are written in questionnaire order.
        if (!query.exec(u"select QID, PYTANIE, PLEC, TYP from WYWTEMPL order by QID"_s))
            return fail(query.lastError().text());
        while (query.next())
            m_questions.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                                query.value(3).toString()});
        return true;
    }

    // About a third of the patients have answered the questionnaire; most answers are "NIE".
    bool insertInterviews()
    {
        QVariant greatest;
        if (!readGreatest(u"select max(ID) from WYWIAD"_s, &greatest))
            return false;
        // Every answer is its own row with a new ID, so the IDs run on across patients.
        int id = qMax(0, greatest.toInt());
        Insert insert(m_db, u"WYWIAD"_s,
                      {u"ID"_s, u"NUMERPYTANIA"_s, u"PACJENT"_s, u"LEKARZ"_s, u"PYTANIE"_s, u"ODPOWIEDZ"_s,
                       u"UWAGI"_s, u"PLEC"_s, u"TYP"_s, u"STAMP"_s});
        const Registered registered(m_inserts, &insert);
        Random random(streamSeed(m_options.seed, 6));
        // The empty remark lets some "TAK" answers carry no remark even after the 60% draw.
        static const char *remarks[] = {"od kilku lat", "leczony(a) w poradni specjalistycznej", "kontrola co pół roku",
                                        "przyjmuje leki codziennie", "po konsultacji z lekarzem rodzinnym", ""};
        for (int i = 1; i <= m_options.patients; ++i) {
            if (!random.percent(33))
                continue;
            // m_male is indexed like m_patients, so i - 1 is patient m_patientBase + i.
            const bool male = m_male.value(i - 1);
            // With no new doctors, the doctor is a typed integer NULL.
            const QVariant doctor = m_doctors.isEmpty() ? QVariant(QMetaType::fromType<int>())
                                                        : QVariant(m_doctors.at(random.below(int(m_doctors.size()))));
            for (const chart::QuestionTemplate &question : std::as_const(m_questions)) {
                if (question.sex == (male ? u"K"_s : u"M"_s))
                    continue;
                // About one answer in ten is "TAK". Only those may get a remark, so a "NIE" answer
                // always has an empty one.
                const bool yes = random.percent(10);
                const QString remark = yes && random.percent(60) ? QString::fromUtf8(random.pick(all(remarks))) : QString();
                if (!insert.exec(m_batch, {++id, question.qid, m_patientBase + i, doctor, question.text,
                                           yes ? u"TAK"_s : u"NIE"_s, remark, question.sex, question.kind, m_now}))
                    return fail(insert.error());
                if (!rowWritten())
                    return false;
            }
        }
        return true;
    }

    // Some patients had root canal treatment: one or two teeth with an endodontic record.
    bool insertEndoRecords()
    {
        QVariant greatest;
        if (!readGreatest(u"select max(ID) from ENDO"_s, &greatest))
            return false;
        // Record IDs continue from ENDO's maximum.
        int id = qMax(0, greatest.toInt());
        // The column order is eleven fixed columns, then one column per group, then canal, length
        // and diameter for canals 1 to 4. The values below are appended in exactly this order.
        QStringList columns{u"ID"_s, u"PACJENT"_s, u"LEKARZ"_s, u"NRZEBA"_s, u"LICZBAKORZENI"_s, u"LICZBAKANALOW"_s,
                            u"ZDJECIARTG"_s, u"ZDJECIARVG"_s, u"PRZEBIEGLECZENIA"_s, u"PSTAMP"_s, u"STAMP"_s};
        for (const chart::EndoGroup &group : chart::EndoRules::groups())
            columns << group.column;
        for (int canal = 1; canal <= 4; ++canal)
            columns << chart::EndoRules::canalColumn(canal) << chart::EndoRules::lengthColumn(canal)
                    << chart::EndoRules::diameterColumn(canal);
        Insert insert(m_db, u"ENDO"_s, columns);
        const Registered registered(m_inserts, &insert);
        Random random(streamSeed(m_options.seed, 7));
        // The candidate teeth for treatment; molars are those whose last digit is 6 or more.
        static const int teeth[] = {16, 26, 36, 46, 17, 27, 37, 47, 14, 24, 11, 21, 45, 35};
        static const char *courses[] = {
            "Trepanacja, ekstyrpacja miazgi w znieczuleniu, opracowanie kanałów, opatrunek z wodorotlenku wapnia.",
            "Wypełnienie kanałów gutaperką metodą kondensacji bocznej, kontrolne zdjęcie RTG.",
            "Usunięcie opatrunku, płukanie podchlorynem sodu, ostateczne wypełnienie kanałów.",
            "Drenaż ropnia przez kanał, zalecono antybiotyk, kontrola za 3 dni."};
        for (int i = 1; i <= m_options.patients; ++i) {
            if (!random.percent(10))
                continue;
            // A quarter of treated patients get two records. The second tooth lies three places
            // further on, wrapping round: starting at index 12 (tooth 45), the second is index 15
            // % 14 = 1 (tooth 26).
            const int records = random.percent(25) ? 2 : 1;
            const int first = random.below(int(std::size(teeth)));
            for (int r = 0; r < records; ++r) {
                const int tooth = teeth[(first + r * 3) % std::size(teeth)];
                const bool molar = tooth % 10 >= 6;
                // Upper molars (teeth under 30) have 3 roots, lower molars 2, and other teeth 1.
                // Molars get 3–4 canals and other teeth 1–2.
                const int roots = molar ? (tooth < 30 ? 3 : 2) : 1;
                const int canals = molar ? random.between(3, 4) : random.between(1, 2);
                QVariantList values{++id, m_patientBase + i,
                                    m_doctors.isEmpty() ? QVariant(QMetaType::fromType<int>())
                                                        : QVariant(m_doctors.at(random.below(int(m_doctors.size())))),
                                    tooth, roots, canals, random.percent(80) ? u"T"_s : u"F"_s,
                                    random.percent(40) ? u"T"_s : u"F"_s, QString::fromUtf8(random.pick(all(courses))),
                                    store::DataStore::WriteTag, m_now};
                for (const chart::EndoGroup &group : chart::EndoRules::groups()) {
                    // Each group marks 0 to 2 random boxes; a repeated draw can hit the same box,
                    // which leaves fewer marks.
                    QList<bool> boxes(group.boxes.size(), false);
                    const int marks = random.between(0, 2);
                    for (int m = 0; m < marks; ++m)
                        boxes[random.below(int(boxes.size()))] = true;
                    values << chart::EndoRules::stored(boxes);
                }
                static const char *upper[] = {"MB", "DB", "P", "MB2"};
                static const char *lower[] = {"MB", "DB", "L", "DB2"};
                for (int canal = 1; canal <= 4; ++canal) {
                    // Canals past the tooth's count get three typed NULLs, which keeps the value
                    // count equal to the column count.
                    if (canal > canals) {
                        values << QVariant(QMetaType::fromType<QString>()) << QVariant(QMetaType::fromType<int>())
                               << QVariant(QMetaType::fromType<int>());
                        continue;
                    }
                    // Molar canals are named from the upper or lower list by position. Other teeth
                    // name canal 1 "P" and canal 2 "L".
                    const QString name = QString::fromLatin1(molar ? (tooth < 30 ? upper : lower)[canal - 1] : (canal == 1 ? "P" : "L"));
                    // The working length is 18..24 and the diameter is a multiple of 5 from 25 to
                    // 40.
                    values << chart::EndoRules::canalCode(name) << random.between(18, 24) << 5 * random.between(5, 8);
                }
                if (!insert.exec(m_batch, values))
                    return fail(insert.error());
                if (!rowWritten())
                    return false;
            }
        }
        return true;
    }

    // Some patients have periodontal records: a few teeth measured by one of the new doctors,
    // now and then a second doctor on the same tooth.
    bool insertPerio()
    {
        // Without new doctors the step writes nothing.
        if (m_doctors.isEmpty())
            return true;
        QVariant greatest;
        if (!readGreatest(u"select max(ID) from PERIO"_s, &greatest))
            return false;
        int id = qMax(0, greatest.toInt());
        Insert insert(m_db, u"PERIO"_s,
                      {u"ID"_s, u"PACJENT"_s, u"LEKARZ"_s, u"NRZEBA"_s, u"RUCHOMOSC"_s, u"GK1"_s, u"GK2"_s,
                       u"GK3"_s, u"GK4"_s, u"GK5"_s, u"GK6"_s, u"STAMP"_s});
        const Registered registered(m_inserts, &insert);
        Random random(streamSeed(m_options.seed, 5));
        const QList<int> &teeth = chart::ChartStates::teeth();
        // Zero means "not measured" and is stored as NULL.
        const auto orNull = [](int value) { return value > 0 ? QVariant(value) : QVariant(QMetaType::fromType<int>()); };
        for (int i = 1; i <= m_options.patients; ++i) {
            if (!random.percent(10))
                continue;
            const int doctor = m_doctors.at(random.below(int(m_doctors.size())));
            // Two to six measurements per chosen patient; the teeth are drawn independently, so a
            // tooth may be measured more than once.
            const int count = random.between(2, 6);
            for (int n = 0; n < count; ++n) {
                const int tooth = teeth.at(random.below(int(teeth.size())));
                // A quarter of the measurements allow depths up to 10, the rest up to 6. Each of
                // the six sites is measured 70 times in 100, otherwise NULL.
                const int deep = random.percent(25) ? 10 : 6;
                // After the first measurement, 15 in 100 go to the first new doctor instead of the
                // patient's doctor.
                QVariantList values{++id, m_patientBase + i, n > 0 && random.percent(15) ? m_doctors.first() : doctor,
                                    tooth, orNull(random.below(4))};
                for (int site = 0; site < 6; ++site)
                    values << orNull(random.percent(70) ? random.between(1, deep) : 0);
                values << QDateTime::currentDateTime();
                if (!insert.exec(m_batch, values))
                    return fail(insert.error());
                if (!rowWritten())
                    return false;
            }
        }
        return true;
    }

    bool insertDoctors()
    {
        Insert insert(m_db, u"LEKARZE"_s,
                      {u"ID"_s, u"LID"_s, u"NAZWALEKARZA"_s, u"TYTULLEKARZA"_s, u"IMIELEKARZA"_s,
                       u"NR_PRAWA_WYK_ZAW"_s, u"PESEL"_s, u"STAZPRACY"_s, u"POZIOM"_s,
                       u"PSTAMP"_s, u"STAMP"_s});
        const Registered registered(m_inserts, &insert);

        // A stream of its own, so the doctors stay the same when only the patient count changes.
        Random random(streamSeed(m_options.seed, 2));
        PeselPool pesels;
        QSet<QString> names;
        const int thisYear = m_options.today.year();

        for (int i = 1; i <= m_options.doctors; ++i) {
            Person person;
            QString name;
            // redrawn on a repeat so the doctors can be told apart, while the names last
            for (int attempt = 0; attempt < 20; ++attempt) {
                person = randomPerson(random);
                name = u"dr "_s + person.firstName + u' ' + person.surname;
                if (!names.contains(name))
                    break;
            }
            // After 20 repeats in a row the last drawn name is taken even if it repeats.
            names.insert(name);

            // Birth years run from 68 to 27 years ago. The length of service is the age minus 25,
            // kept within 1..45: a doctor aged 30 gets 5.
            const QDate birth =
                randomDate(random, QDate(thisYear - 68, 1, 1), QDate(thisYear - 27, 12, 31));
            const int years = qBound(1, age(birth, m_options.today) - 25, 45);
            const int id = m_doctorBase + i;
            // Only the first new doctor, and only when LEKARZE was empty, gets level 1.
            const int level = (i == 1 && m_doctorsWereEmpty) ? 1 : 2; // an administrator, then doctors
            const QString licence = QString::number(random.between(1000000, 9999999));
            const QString number = pesels.draw(random, birth, person.male);

            // ID and LID are written with the same value, which readBases made free in both
            // columns.
            if (!insert.exec(m_batch, {id, id, name, u"lek. dent."_s, person.firstName, licence,
                                       number, QString::number(years), level,
                                       store::DataStore::WriteTag, m_now}))
                return m_options.patients == 0 && i == 1 ? claimFailed(insert)
                                                         : fail(insert.error());
            m_doctors.append(id);
            ++m_pending.doctors;
            if (!rowWritten())
                return false;
        }
        return true;
    }

    bool insertAppointments()
    {
        Insert insert(m_db, u"TERMINY"_s,
                      {u"ID"_s, u"PACJENT"_s, u"LEKARZ"_s, u"DATA"_s, u"GODZINA"_s, u"OPIS"_s,
                       u"STAMP"_s});
        const Registered registered(m_inserts, &insert);

        Random random(streamSeed(m_options.seed, 3));
        // dayOfWeek is 1 for Monday, so a Thursday moves back 3 days to that week's Monday.
        const QDate monday = m_options.today.addDays(1 - m_options.today.dayOfWeek());
        // Half the weeks lie before the current one: with weeks = 4 the schedule starts two
        // Mondays back and covers four working weeks.
        const QDate firstMonday = monday.addDays(-7 * (m_options.weeks / 2));
        const QTime opening(8, 0);
        constexpr int slotMinutes = 30;
        // Sixteen 30-minute slots per day, from 08:00 to the last one at 15:30.
        constexpr int slotsPerDay = 8 * 60 / slotMinutes;
        int id = m_appointmentBase;

        for (int week = 0; week < m_options.weeks; ++week) {
            for (int weekday = 0; weekday < 5; ++weekday) {
                const QDate day = firstMonday.addDays(7 * week + weekday);
                // Only the new doctors get schedules; with none, no appointment is written.
                for (int doctor : std::as_const(m_doctors)) {
                    for (int slot = 0; slot < slotsPerDay; ++slot) {
                        const QTime time = opening.addSecs(slot * slotMinutes * 60);
                        int patient = 0;
                        QString text;
                        // 65 slots in 100 are booked for a random new patient, 15 in 100 of those
                        // with a note. Of the rest, 3 in 100 are blocked with a slot note and
                        // patient 0, and the others stay free.
                        if (random.percent(65)) {
                            // With no new patients a booked slot is left free, although its draw
                            // has already been used.
                            if (m_patients.isEmpty())
                                continue;
                            const int index = random.below(int(m_patients.size()));
                            patient = m_patientBase + 1 + index;
                            if (random.percent(15))
                                text = random.pick(all(bookingNotes));
                        } else if (random.percent(3)) {
                            text = random.pick(all(slotNotes));
                        } else {
                            continue;
                        }
                        if (!insert.exec(m_batch, {++id, patient, doctor, day, time, textOrNull(text), m_now}))
                            return fail(insert.error());
                        ++m_pending.appointments;
                        if (!rowWritten())
                            return false;
                    }
                }
            }
        }
        return true;
    }

    // One catalogue price: gross amount in Money and the VAT rate as text.
    struct PriceRow
    {
        QString code;
        QString description;
        Money gross;
        QString vat;
    };

    // The price list in the catalogue (codes it already holds keep the practice's entry) and the
    // VAT rates in an empty VAT table.
    bool insertCatalogue(QHash<QString, PriceRow> &prices)
    {
        // Catalogue IDs continue from KATALOG's maximum. The VAT table is only filled when it has
        // no rows at all.
        QVariant greatest, vatCount;
        if (!readGreatest(u"select max(ID) from KATALOG"_s, &greatest)
            || !readGreatest(u"select count(*) from VAT"_s, &vatCount))
            return false;
        int id = qMax(0, greatest.toInt());
        if (vatCount.toInt() == 0) {
            QVariant vatGreatest;
            if (!readGreatest(u"select max(ID) from VAT"_s, &vatGreatest))
                return false;
            int vatId = qMax(0, vatGreatest.toInt());
            Insert vat(m_db, u"VAT"_s, {u"ID"_s, u"STAWKAVAT"_s, u"OPIS"_s, u"STAMP"_s});
            const Registered registered(m_inserts, &vat);
            for (const auto &rate : demo::vatRates)
                if (!vat.exec(m_batch, {++vatId, QString::fromUtf16(rate[0]), QString::fromUtf16(rate[1]), m_now}))
                    return fail(vat.error());
        }
        // The existing codes, trimmed and uppercased, for the skip test below.
        QSet<QString> known;
        {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            if (!query.exec(u"select KOD from KATALOG"_s))
                return fail(query.lastError().text());
            while (query.next())
                known.insert(query.value(0).toString().trimmed().toUpper());
        }
        Insert insert(m_db, u"KATALOG"_s, {u"ID"_s, u"KOD"_s, u"OPIS"_s, u"NETTO"_s, u"CENA"_s, u"VAT"_s, u"STAMP"_s});
        const Registered registered(m_inserts, &insert);
        for (const demo::PriceItem &item : demo::priceList) {
            PriceRow row{QString::fromUtf16(item.code), QString::fromUtf16(item.description),
                         Money::fromRaw(qint64(item.grossZloty) * Money::UnitsPerZloty), QString::fromUtf16(item.vat)};
            // Every demo price goes into `prices`, even one whose code the catalogue already had,
            // so visit charges always use the demo amounts.
            prices.insert(row.code, row);
            if (known.contains(row.code))
                continue;
            // The net amount is derived from the gross and the rate; when no split is returned,
            // the gross is written as the net.
            const auto both = visits::Vat::fromGross(row.gross, row.vat);
            const Money net = both ? both->net : row.gross;
            if (!insert.exec(m_batch, {++id, row.code, row.description, net.toDouble(), row.gross.toDouble(), row.vat, m_now}))
                return fail(insert.error());
        }
        return true;
    }

    // The dictionary entries, added where WKATALOG has no entry of the same kind and description.
    bool insertDictionary()
    {
        QVariant greatest;
        if (!readGreatest(u"select max(ID) from WKATALOG"_s, &greatest))
            return false;
        // Dictionary IDs continue from WKATALOG's maximum.
        int id = qMax(0, greatest.toInt());
        QSet<QString> known;
        {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            if (!query.exec(u"select TYP, OPIS from WKATALOG"_s))
                return fail(query.lastError().text());
            while (query.next())
                known.insert(query.value(0).toString() + u'|' + query.value(1).toString().trimmed());
        }
        Insert insert(m_db, u"WKATALOG"_s, {u"ID"_s, u"KOD"_s, u"ICD_9_CM"_s, u"OPIS"_s, u"TYP"_s});
        const Registered registered(m_inserts, &insert);
        for (const demo::DictionaryItem &item : demo::dictionary) {
            // The kind is a single character stored as text.
            const QString kind(QChar(item.kind));
            const QString description = QString::fromUtf16(item.description);
            if (known.contains(kind + u'|' + description))
                continue;
            if (!insert.exec(m_batch, {++id, QString::fromUtf16(item.code), textOrNull(QString::fromUtf16(item.icd)),
                                       description, kind}))
                return fail(insert.error());
        }
        return true;
    }

    // One synthetic picture: a 320×240 gradient with six pale rounded shapes, saved as JPEG at
    // quality 85. It is built once and the same bytes are reused for every photograph.
    static QByteArray photographJpeg()
    {
        QImage image(320, 240, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 320, 240);
        gradient.setColorAt(0, QColor(250, 236, 222));
        gradient.setColorAt(1, QColor(190, 90, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(245, 245, 240));
        painter.setPen(Qt::NoPen);
        for (int tooth = 0; tooth < 6; ++tooth)
            painter.drawRoundedRect(30 + tooth * 45, 80, 38, 70, 12, 12);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        return bytes;
    }

    bool insertHistory()
    {
        // Needs a positive visit count and at least one new patient, because visits are only given
        // to new patients.
        if (m_options.visits <= 0 || m_patients.isEmpty())
            return true;
        // The new doctors are used first; otherwise the existing LIDs above 0 are read, and
        // otherwise LID 1 is used.
        QList<int> doctors = m_doctors;
        if (doctors.isEmpty()) {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            if (!query.exec(u"select LID from LEKARZE where LID > 0 order by LID"_s))
                return fail(query.lastError().text());
            while (query.next())
                doctors << query.value(0).toInt();
            if (doctors.isEmpty())
                doctors << 1;
        }
        QHash<QString, PriceRow> prices;
        // Catalogue and dictionary come first, because charges look up `prices` and the coded
        // lines use dictionary texts.
        if (!insertCatalogue(prices) || !insertDictionary())
            return false;

        QVariant visitBase, lineBase, photoBase;
        // Each coded table keeps its own ID counter, indexed like codedTables and codedInserts.
        int codedBase[3] = {0, 0, 0};
        const QString codedTables[3] = {u"ROZPOZNANIA"_s, u"LECZENIE"_s, u"MATERIALY"_s};
        if (!readGreatest(u"select max(ID) from WIZYTY"_s, &visitBase)
            || !readGreatest(u"select max(ID) from KOSZTY"_s, &lineBase)
            || !readGreatest(u"select max(ID) from ZDJECIA"_s, &photoBase))
            return false;
        for (int t = 0; t < 3; ++t) {
            QVariant greatest;
            if (!readGreatest(u"select max(ID) from "_s + codedTables[t], &greatest))
                return false;
            codedBase[t] = qMax(0, greatest.toInt());
        }
        int visitId = qMax(0, visitBase.toInt());
        int lineId = qMax(0, lineBase.toInt());
        int photoId = qMax(0, photoBase.toInt());

        Insert visitInsert(m_db, u"WIZYTY"_s,
                           {u"ID"_s, u"LP"_s, u"PACJENT"_s, u"LEKARZ"_s, u"PACJENTINFO"_s, u"DATA"_s, u"GODZINA"_s,
                            u"PRZEBIEG"_s, u"STAMP"_s, u"STATUS"_s, u"PSTAMP"_s, u"FAKTUROWANA"_s, u"WINIEN"_s,
                            u"WPLATA"_s, u"SALDO"_s});
        Insert lineInsert(m_db, u"KOSZTY"_s,
                          {u"ID"_s, u"KOD"_s, u"WIZYTA"_s, u"PACJENT"_s, u"LP"_s, u"OPIS"_s, u"WINIEN"_s, u"SALDO"_s,
                           u"STATUS"_s, u"VAT"_s, u"TMP"_s, u"STAMP"_s, u"ZAPISANO"_s});
        const QStringList codedColumns = {u"ID"_s, u"KOD"_s, u"ICD_9_CM"_s, u"OPIS"_s, u"STATUS"_s, u"PACJENT"_s, u"WIZYTA"_s};
        Insert diagnosisInsert(m_db, codedTables[0], codedColumns);
        Insert treatmentInsert(m_db, codedTables[1], codedColumns);
        Insert materialInsert(m_db, codedTables[2], codedColumns);
        Insert photoInsert(m_db, u"ZDJECIA"_s, {u"ID"_s, u"PACJENT"_s, u"WIZYTA"_s, u"ZDJECIE"_s, u"DATA"_s, u"NOTATKA"_s, u"STAMP"_s});
        Insert *codedInserts[3] = {&diagnosisInsert, &treatmentInsert, &materialInsert};
        // Six registrations in one scope; they are destroyed in reverse order, which is what
        // Registered's removeLast relies on.
        const Registered r1(m_inserts, &visitInsert), r2(m_inserts, &lineInsert), r3(m_inserts, &diagnosisInsert),
            r4(m_inserts, &treatmentInsert), r5(m_inserts, &materialInsert), r6(m_inserts, &photoInsert);

        // The sum of all kind weights; a draw below it selects a kind in proportion to its weight.
        int weightSum = 0;
        for (const demo::VisitKind &kind : demo::visitKinds)
            weightSum += kind.weight;
        static const int teeth[] = {11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28,
                                    31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48};
        const visits::CodedKind codedKinds[3] = {visits::CodedKind::Diagnosis, visits::CodedKind::Treatment,
                                                 visits::CodedKind::Material};

        QByteArray photoBytes;
        // Photographs are only written when a folder is given and can be created.
        const bool photographs = !m_options.imagesFolder.isEmpty() && QDir().mkpath(m_options.imagesFolder);
        constexpr int MaxPhotographs = 100;
        int photographsWritten = 0;

        Random random(streamSeed(m_options.seed, 5));
        // The running LP per new patient, indexed like m_patients.
        QList<int> numbers(m_patients.size(), 0); // LP so far, per new patient
        const QDate first = m_options.today.addYears(-10);
        // The span is at least one day, so the division below always has a positive numerator.
        const qint64 span = qMax<qint64>(1, first.daysTo(m_options.today));
        const QTime opening(8, 0);

        // Visit i is dated first + (i + 1) · span / visits. With 4 visits over 3652 days they fall
        // on days 913, 1826, 2739 and 3652, so the last visit is today and none is on the first
        // day.
        for (int i = 0; i < m_options.visits; ++i) {
            // Dates rise with the count, so each patient's numbers follow the calendar.
            const QDate date = first.addDays((qint64(i) + 1) * span / m_options.visits);
            // A start time on the half hour from 08:00 to 15:30.
            const QTime time = opening.addSecs(60 * 30 * random.below(16));
            const int index = random.below(int(m_patients.size()));
            const int patient = m_patientBase + 1 + index;
            const int doctor = doctors.at(random.below(int(doctors.size())));

            // With weights 5, 3 and 2 (sum 10), a draw of 6 is not below 5 and drops to 1, which
            // is below 3, so the second kind is chosen.
            int pick = random.below(weightSum);
            const demo::VisitKind *kind = &demo::visitKinds[0];
            for (const demo::VisitKind &candidate : demo::visitKinds) {
                if (pick < candidate.weight) {
                    kind = &candidate;
                    break;
                }
                pick -= candidate.weight;
            }
            // One of the 32 permanent teeth, drawn only for kinds tied to a tooth. Its number
            // replaces the placeholder in the complaint text.
            const QString tooth = kind->tooth ? QString::number(teeth[random.below(32)]) : QString();

            QString description = QString::fromUtf16(kind->complaint);
            if (kind->tooth)
                description = description.arg(tooth);
            // Each row lists the dictionary indexes for one coded table, and -1 means "none". Only
            // materials may have two entries.
            const int coded[3][2] = {{kind->diagnosis, -1}, {kind->treatment, -1}, {kind->material, kind->secondMaterial}};
            // Each coded entry also appears in the visit text as a tagged line, in the order
            // diagnoses, treatments, materials, and the advice ends the text.
            for (int t = 0; t < 3; ++t)
                for (int entry : coded[t])
                    if (entry >= 0)
                        description += u'\n' + visits::CodedText::taggedLine(codedKinds[t], tooth,
                                                                             QString::fromUtf16(demo::dictionary[entry].description));
            description += u'\n' + QString::fromUtf16(kind->advice);

            QList<PriceRow> charged;
            // A null code ends nothing; it is skipped. The charges are looked up in the prices
            // gathered from the catalogue step.
            for (const char16_t *code : kind->charges)
                if (code)
                    charged << prices.value(QString::fromUtf16(code));
            // Eight visits in 100 add one random extra item.
            if (random.percent(8))
                charged << prices.value(QString::fromUtf16(demo::extras[random.below(int(std::size(demo::extras)))]));
            Money owed;
            for (const PriceRow &price : std::as_const(charged))
                owed += price.gross;

            // Most pay at once; some leave part of it, a few everything, for later.
            Money paid = owed;
            // Rolls 0–5 (6%) pay nothing. Rolls 6–13 (8%) pay half, rounded down to whole tens of
            // złoty: 250 zł owed gives 125, then 120 paid. Anything under 20 zł gives 0. The rest
            // pay in full.
            const int roll = random.below(100);
            if (roll < 6)
                paid = Money();
            else if (roll < 14)
                paid = Money::fromRaw(owed.raw() / 2 / (10 * Money::UnitsPerZloty) * (10 * Money::UnitsPerZloty));
            // The balance is paid minus owed, so a debt is negative: -130 in the example above.
            const Money balance = paid - owed;

            // Because the dates rise with i, each patient's LP numbers follow the calendar.
            const int number = ++numbers[index];
            ++visitId;
            if (!visitInsert.exec(m_batch, {visitId, number, patient, doctor, m_patients.at(index), date, time,
                                            description, m_now, u"N"_s, store::DataStore::WriteTag, u"F"_s,
                                            owed.toDouble(), paid.toDouble(), balance.toDouble()}))
                return fail(visitInsert.error());
            ++m_pending.visits;

            // The cost lines are stamped 20 minutes after the visit starts.
            const QDateTime written(date, time.addSecs(20 * 60));
            // Cost lines are numbered from 1 within each visit.
            int lineNumber = 0;
            for (const PriceRow &price : std::as_const(charged)) {
                if (!lineInsert.exec(m_batch, {++lineId, price.code, visitId, patient, ++lineNumber, price.description,
                                               price.gross.toDouble(), price.gross.toDouble(), u"N"_s, price.vat,
                                               u"-"_s, m_now, written}))
                    return fail(lineInsert.error());
                ++m_pending.costLines;
            }
            for (int t = 0; t < 3; ++t)
                for (int entry : coded[t]) {
                    if (entry < 0)
                        continue;
                    const demo::DictionaryItem &item = demo::dictionary[entry];
                    // Each coded entry repeats the dictionary item's code, ICD code (NULL when
                    // empty) and description, linked to the patient and the visit.
                    if (!codedInserts[t]->exec(m_batch, {++codedBase[t], QString::fromUtf16(item.code),
                                                         textOrNull(QString::fromUtf16(item.icd)),
                                                         QString::fromUtf16(item.description), u"N"_s, patient, visitId}))
                        return fail(codedInserts[t]->error());
                    ++m_pending.codedEntries;
                }

            // At most 100 photographs, each visit about 1 in 200 (a 1% draw and then a 50% draw).
            // The draws are only made while photographs are possible, so the folder option changes
            // later draws.
            if (photographs && photographsWritten < MaxPhotographs && random.percent(1) && random.percent(50)) {
                if (photoBytes.isEmpty())
                    photoBytes = photographJpeg();
                // The file name is P, the patient ID, W, the visit ID and the write time: a visit
                // to patient 12, visit 340, gives "P12W340" followed by 14 timestamp digits and
                // ".jpg".
                const QString name = u"P%1W%2%3.jpg"_s.arg(patient).arg(visitId).arg(written.toString(u"yyyyMMddHHmmss"_s));
                const QString path = QDir(m_options.imagesFolder).filePath(name);
                // QSaveFile only replaces the target on commit, so a failed write leaves no
                // partial file under that name.
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(photoBytes) != photoBytes.size() || !file.commit())
                    return fail(u"Nie można zapisać pliku "_s + path);
                ++photographsWritten;
                if (!photoInsert.exec(m_batch, {++photoId, patient, visitId, path, date,
                                                kind->tooth ? u"Ząb "_s + tooth + u" przed leczeniem"_s : u"Zdjęcie wewnątrzustne"_s,
                                                m_now}))
                    return fail(photoInsert.error());
                ++m_pending.photos;
            }
            // A visit with all its lines, coded entries and photograph counts as one row, so a
            // batch holds batchRows visits and everything attached to them.
            if (!rowWritten())
                return false;
        }
        return true;
    }

    // Printouts carry the practice's letterhead: an empty one is filled with the demonstration
    // practice, a practice's own is kept.
    bool fillPractice()
    {
        // One query object is prepared again for each column, because the column name is part of
        // the SQL text.
        QSqlQuery query(m_db);
        for (const auto &[column, value] : practiceFields) {
            const QString name = QString::fromUtf16(column);
            // Only a value that is NULL or blank is set, in every Cfg row. A Cfg table with no
            // rows stays empty.
            if (!query.prepare(u"update Cfg set %1 = ? where %1 is null or trim(%1) = ''"_s.arg(name)))
                return fail(query.lastError().text());
            query.addBindValue(value);
            if (!query.exec())
                return fail(query.lastError().text());
        }
        return true;
    }

    QSqlDatabase m_db;
    // A reference: the options must outlive the Seeding object, as they do inside
    // DemoSeeder::seed.
    const SeedOptions &m_options;
    // Taken once, so every STAMP written through m_now in a run carries the same time.
    const QDateTime m_now;
    // Each base is the table's maximum ID before the run; new rows take base + 1 onward.
    int m_patientBase = 0;
    int m_doctorBase = 0;
    int m_appointmentBase = 0;
    bool m_doctorsWereEmpty = true;
    QStringList m_patients; // "Surname Firstname" of the new patients, by ID order
    QList<int> m_doctors;   // LID of the new doctors
    QList<bool> m_male;     // the sex of the new patients, by ID order
    // The questions read back from WYWTEMPL, in QID order.
    QList<chart::QuestionTemplate> m_questions;
    QString m_error;

    // The statements in use, to be ended before their batch's transaction ends.
    struct Registered
    {
        // Appends on construction and removes the last entry on destruction. Registrations must
        // therefore end in reverse order of creation, which scoped locals declared after their
        // Insert guarantee.
        Registered(QList<Insert *> &list, Insert *insert) : m_list(list) { m_list.append(insert); }
        ~Registered() { m_list.removeLast(); }
        QList<Insert *> &m_list;
    };
    // Statements currently in use; commitBatch and run end them before their transaction ends.
    QList<Insert *> m_inserts;
    // The open batch transaction; destroying it without a commit discards the batch.
    std::unique_ptr<store::WriteTransaction> m_transaction;
    SeedResult *m_result = nullptr;
    SeedResult m_pending; // rows of the batch not yet committed
    // Rows counted since the last commit; rowWritten commits when it reaches batchRows.
    int m_rowsInBatch = 0;
    // The current batch number, passed to every exec so an Insert knows when to prepare again.
    int m_batch = 0;
};

} // namespace

// Returns the counts of committed rows together with an error text on failure. Options that fail a
// check return at once, before any transaction.
SeedResult DemoSeeder::seed(const QSqlDatabase &db, const SeedOptions &options)
{
    SeedResult result;
    // A negative visit count is not refused here; the history step writes nothing for it.
    if (options.patients < 0 || options.doctors < 0 || options.weeks < 0) {
        result.error = u"Liczba pacjentów, lekarzy i tygodni nie może być ujemna."_s;
        return result;
    }
    if (!options.today.isValid()) {
        result.error = u"Nieprawidłowa data bieżąca."_s;
        return result;
    }
    if (!db.isOpen()) {
        result.error = u"Baza danych nie jest otwarta."_s;
        return result;
    }

    // batchRows must be at least 1, because rowWritten commits when the row counter reaches it.
    if (options.batchRows < 1) {
        result.error = u"Wielkość partii zapisu musi być dodatnia."_s;
        return result;
    }

    Seeding seeding(db, options);
    // A failed run keeps the counts of batches already committed; when the failure left no
    // message, a generic one is used.
    if (!seeding.run(result))
        result.error = seeding.error().isEmpty() ? u"Nieznany błąd bazy danych."_s : seeding.error();
    return result;
}

} // namespace vortan::admin
