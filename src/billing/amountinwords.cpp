#include "amountinwords.h"

#include <QStringList>

namespace vortan::billing {

namespace {

const char *const Units[] = {"zero", "jeden", "dwa", "trzy", "cztery", "pięć", "sześć", "siedem", "osiem", "dziewięć"};
const char *const Teens[] = {"", "jedenaście", "dwanaście", "trzynaście", "czternaście", "piętnaście",
                             "szesnaście", "siedemnaście", "osiemnaście", "dziewiętnaście"};
const char *const Tens[] = {"", "dziesięć", "dwadzieścia", "trzydzieści", "czterdzieści", "pięćdziesiąt",
                            "sześćdziesiąt", "siedemdziesiąt", "osiemdziesiąt", "dziewięćdziesiąt"};
const char *const Hundreds[] = {"", "sto", "dwieście", "trzysta", "czterysta", "pięćset",
                                "sześćset", "siedemset", "osiemset", "dziewięćset"};

struct GroupWord
{
    const char *one, *few, *many;
};
const GroupWord Thousands{"tysiąc", "tysiące", "tysięcy"};
const GroupWord Millions{"milion", "miliony", "milionów"};

// The words of 1-999.
void addGroup(QStringList &words, int value)
{
    if (value / 100)
        words << QString::fromUtf8(Hundreds[value / 100]);
    const int lastTwo = value % 100;
    if (lastTwo >= 11 && lastTwo <= 19) {
        words << QString::fromUtf8(Teens[lastTwo - 10]);
        return;
    }
    if (lastTwo / 10)
        words << QString::fromUtf8(Tens[lastTwo / 10]);
    if (lastTwo % 10)
        words << QString::fromUtf8(Units[lastTwo % 10]);
}

void addCountedGroup(QStringList &words, int value, const GroupWord &word)
{
    if (value == 0)
        return;
    addGroup(words, value);
    const int units = value % 10, tens = value / 10 % 10;
    if (value == 1)
        words << QString::fromUtf8(word.one);
    else if (units >= 2 && units <= 4 && tens != 1)
        words << QString::fromUtf8(word.few);
    else
        words << QString::fromUtf8(word.many);
}

// The amount in whole grosze, halves going to the even grosz.
qint64 grosze(qint64 raw)
{
    constexpr qint64 perGrosz = Money::UnitsPerZloty / 100;
    qint64 whole = raw / perGrosz;
    const qint64 rest = raw % perGrosz;
    if (rest * 2 > perGrosz || (rest * 2 == perGrosz && whole % 2 != 0))
        ++whole;
    return whole;
}

} // namespace

QString amountInWords(Money amount)
{
    const bool negative = amount.raw() < 0;
    const qint64 total = grosze(negative ? -amount.raw() : amount.raw());
    const qint64 zloty = total / 100;
    const int grosz = int(total % 100);
    if (zloty >= 1000000000)
        return QString();

    QStringList words;
    if (negative && total > 0)
        words << QStringLiteral("minus");
    if (zloty == 0) {
        words << QString::fromUtf8(Units[0]);
    } else {
        addCountedGroup(words, int(zloty / 1000000), Millions);
        addCountedGroup(words, int(zloty / 1000 % 1000), Thousands);
        if (zloty % 1000)
            addGroup(words, int(zloty % 1000));
    }
    words << QStringLiteral("zł");
    if (grosz == 0)
        words << QString::fromUtf8(Units[0]);
    else
        addGroup(words, grosz);
    words << QStringLiteral("gr.");
    return words.join(QLatin1Char(' '));
}

} // namespace vortan::billing
