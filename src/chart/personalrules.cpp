/*
 * Stateless rules for the patient card. They derive a sex from a first name, capitalise names,
 * check dates of birth and postal codes, name the photo file, build the default chart row and
 * compose the referral and note texts. Each function works only on its arguments. birthDateProblem
 * is given today rather than reading the clock.
 */
#include "personalrules.h"

#include "core/dates.h"

#include "patients/polishupper.h"

namespace vortan::chart {

namespace {

// FDI numbers of the 32 permanent teeth the chart row has columns for.
QList<int> permanentTeeth()
{
    // Quadrants 1-4 times positions 1-8: 11-18, 21-28, 31-38 and 41-48.
    QList<int> teeth;
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        for (int position = 1; position <= 8; ++position)
            teeth << quadrant * 10 + position;
    }
    return teeth;
}

} // namespace

std::optional<QChar> sexFromFirstName(const QString &firstName)
{
    const QString name = firstName.trimmed();
    // Example: "Ewa" gives no answer, "Anna" gives 'K' and "Marek" gives 'M'.
    if (name.size() <= 3)
        return std::nullopt;
    return patients::polishUpper(name.right(1)) == QLatin1String("A") ? QLatin1Char('K') : QLatin1Char('M');
}

QString capitaliseFirst(const QString &text)
{
    qsizetype start = 0;
    // Only plain spaces are skipped here; a leading tab would stay as the first character.
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    // An empty or all-space text gives an empty string.
    if (start == text.size())
        return QString();
    // The first character may be a surrogate pair: capitalise the whole code point.
    const qsizetype firstLength = text.at(start).isHighSurrogate() && start + 1 < text.size() ? 2 : 1;
    return patients::polishUpper(text.mid(start, firstLength)) + text.mid(start + firstLength);
}

QString birthDateProblem(const QString &typed, const QDate &today)
{
    const QString text = typed.trimmed();
    // A mask of dots and spaces only, such as "  .  .    ", counts as nothing typed.
    if (QString(text).remove(QLatin1Char('.')).trimmed().isEmpty())
        return {}; // an empty mask
    const QDate date = DateText::parse(text);
    if (!date.isValid())
        return QStringLiteral("'") + text + QStringLiteral("' nie jest poprawną datą.");
    // Both bounds are inclusive: 01.01.1900 and today itself pass.
    if (date < QDate(1900, 1, 1) || date > today)
        return QStringLiteral("Data urodzenia musi mieścić się między 01.01.1900 a dniem dzisiejszym.");
    return {};
}

bool postalCodeComplete(const QString &text)
{
    // Example: "00-95" has five characters and fails; "00-950" passes because its sixth character,
    // index 5, is '0'.
    if (text.size() < 6)
        return false;
    const QChar sixth = text.at(5);
    return sixth >= QLatin1Char('0') && sixth <= QLatin1Char('9');
}

QString patientPhotoFileName(int id)
{
    return QStringLiteral("P") + QString::number(id) + QStringLiteral(".dat");
}

QString healthyToothState()
{
    // Position 3 carries the healthy-tooth marker; every other position is unset.
    return QStringLiteral("--Z---------------------------");
}

QVariantMap newChartRow(int patientId)
{
    QVariantMap row;
    row.insert(QStringLiteral("PACJENT"), patientId);
    // Each interview finding is set to "F".
    for (const char *finding : {"TRZASKI", "TRZESZCZENIA", "BOLE", "ZGRZYTANIE", "ZACISKANIE", "UCZULENIA",
                                "OBRZEKI", "POKRZYWKA", "SWEDZENIE", "DUSZNOSCI"})
        row.insert(QString::fromLatin1(finding), QStringLiteral("F"));
    row.insert(QStringLiteral("BLONASLUZOWA"), QStringLiteral("B"));
    const QString healthy = healthyToothState();
    // For each of the 32 teeth, for example Z11STAN gets the healthy state and Z11TYP gets "S".
    for (int tooth : permanentTeeth()) {
        const QString prefix = QStringLiteral("Z") + QString::number(tooth);
        row.insert(prefix + QStringLiteral("STAN"), healthy);
        row.insert(prefix + QStringLiteral("TYP"), QStringLiteral("S"));
    }
    return row;
}

QString referralHint(const QString &surname, const QString &firstName)
{
    QString name = surname.trimmed();
    const QString first = firstName.trimmed();
    if (!first.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + first;
    if (name.isEmpty())
        return QStringLiteral("Wybierz Pacjenta, który polecił nasze usługi");
    return QStringLiteral("Pacjent z polecenia: ") + name;
}

bool isValidReferrer(int extId, int patientId)
{
    // 0 (no referrer) and the patient's own ID are both refused.
    return extId != 0 && extId != patientId;
}

QString importantNoteWarning(const QString &note)
{
    if (note.trimmed().isEmpty())
        return QString();
    // The heading, a rule of 37 dashes, then the note as given, without trimming.
    return QStringLiteral("Ważna informacja o Pacjencie:\n") + QString(37, QLatin1Char('-')) + QLatin1Char('\n')
           + note;
}

} // namespace vortan::chart
