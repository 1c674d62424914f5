#include "configfields.h"

#include "daysettings.h"

#include "core/flags.h"
#include "store/fieldcheck.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>

namespace vortan::config {

namespace {

using Kind = ConfigField::Kind;

QString text(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? store::textOf(value) : value.toString();
}

QTime timeOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(value.toString().trimmed(), QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return {};
}

QStringList slotChoices()
{
    QStringList choices;
    for (int minutes : DaySettings::SupportedLengths)
        choices << QString::number(minutes);
    return choices;
}

} // namespace

const QList<ConfigField> &ConfigFields::all()
{
    static const QList<ConfigField> fields = {
        {QStringLiteral("PACJENTDELETE"), Kind::Flag, {}},
        {QStringLiteral("BACKUPAFTERCLOSE"), Kind::Flag, {}},
        {QStringLiteral("CONFIRMDELETE"), Kind::Flag, {}},
        {QStringLiteral("TIMESLICE"), Kind::Choice, slotChoices()},
        {QStringLiteral("STARTHOUR"), Kind::Time, {}},
        {QStringLiteral("ENDHOUR"), Kind::Time, {}},
        {QStringLiteral("OWNER"), Kind::Text, {}},
        {QStringLiteral("OWNERL2"), Kind::Text, {}},
        {QStringLiteral("OWNERL3"), Kind::Text, {}},
        {QStringLiteral("OWNERMIASTO"), Kind::Text, {}},
        {QStringLiteral("OWNERNIP"), Kind::Text, {}},
        {QStringLiteral("OWNERREGON"), Kind::Text, {}},
        {QStringLiteral("OWNERVATPAYER"), Kind::Flag, {}},
        {QStringLiteral("OWNERACCOUNT"), Kind::Text, {}},
        {QStringLiteral("OWNERBANK"), Kind::Text, {}},
        {QStringLiteral("FAKTURAPOSITION"), Kind::Text, {}},
        {QStringLiteral("FAKTURAVATPREFERENCE"), Kind::Rate, {}},
        {QStringLiteral("FAKTURANUMBERMODE"), Kind::Choice, {QStringLiteral("R"), QStringLiteral("M")}},
        {QStringLiteral("FAKTURAASKFORPREFS"), Kind::Flag, {}},
        {QStringLiteral("FAKTURAPREFEREDPOS"), Kind::Choice, {QStringLiteral("W"), QStringLiteral("S")}},
        {QStringLiteral("FAKTURALOGOPRINT"), Kind::Flag, {}},
        {QStringLiteral("FAKTURAEXTRICH"), Kind::RichText, {}},
        {QStringLiteral("OSOBAWYSTAWIAJACA"), Kind::Text, {}},
        {QStringLiteral("OWNERLOGO"), Kind::Picture, {}},
        // The numbering pattern and its affixes are set with the admin tool only.
        {QStringLiteral("FAKTURAPREFIX"), Kind::Text, {}},
        {QStringLiteral("FAKTURASUFFIX"), Kind::Text, {}},
        {QStringLiteral("FAKTURANUMBERMASK"), Kind::Mask, {}},
        {QStringLiteral("PROGINFO"), Kind::Text, {}},
    };
    return fields;
}

const ConfigField *ConfigFields::find(const QString &column)
{
    for (const ConfigField &field : all())
        if (field.column.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

QString ConfigFields::problem(const ConfigField &field, const QVariant &value, const QStringList &vatRates)
{
    const QString v = text(value);
    switch (field.kind) {
    case Kind::Flag:
        if (v != Flag::Yes && v != Flag::No)
            return field.column + QStringLiteral(": dozwolone wartości to T albo F.");
        break;
    case Kind::Choice:
        if (!field.choices.contains(v))
            return field.column + QStringLiteral(": dozwolone wartości to ") + field.choices.join(QStringLiteral(", "))
                   + QLatin1Char('.');
        break;
    case Kind::Time:
        if (!timeOf(value).isValid())
            return field.column + QStringLiteral(": niepoprawna godzina (GG:MM).");
        break;
    case Kind::Rate:
        if (!v.isEmpty() && !vatRates.contains(v))
            return field.column + (vatRates.isEmpty() ? QStringLiteral(": tabela stawek VAT jest pusta.")
                                                      : QStringLiteral(": stawki VAT nie ma w tabeli stawek (")
                                                            + vatRates.join(QStringLiteral(", ")) + QStringLiteral(")."));
        break;
    case Kind::Mask:
        if (!v.trimmed().isEmpty() && !v.contains(QLatin1Char('N'), Qt::CaseInsensitive))
            return field.column + QStringLiteral(": wzorzec numeru musi zawierać numer kolejny N.");
        break;
    case Kind::Picture:
        if (!value.isNull() && !value.toByteArray().isEmpty() && QImage::fromData(value.toByteArray()).isNull())
            return field.column + QStringLiteral(": to nie jest obraz.");
        break;
    case Kind::Text:
    case Kind::RichText:
        break;
    }
    return {};
}

QString ConfigFields::rowProblem(const QVariantMap &row, const QVariantMap &changes, const QStringList &vatRates)
{
    QVariantMap textual;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const ConfigField *field = find(it.key());
        if (!field)
            return it.key() + QStringLiteral(": tej wartości nie można zmienić.");
        if (const QString why = problem(*field, it.value(), vatRates); !why.isEmpty())
            return why;
        if (field->kind != Kind::Picture && field->kind != Kind::Time)
            textual.insert(field->column, text(it.value()));
    }
    if (const QString why = store::FieldCheck::problem(QStringLiteral("Cfg"), textual); !why.isEmpty())
        return why;
    if (changes.contains(QStringLiteral("STARTHOUR")) || changes.contains(QStringLiteral("ENDHOUR"))) {
        const auto hour = [&](const char *column, QTime fallback) {
            const QString name = QString::fromLatin1(column);
            const QTime time = timeOf(changes.contains(name) ? changes.value(name) : row.value(name));
            return time.isValid() ? time : fallback;
        };
        if (hour("ENDHOUR", QTime(22, 0)) <= hour("STARTHOUR", QTime(8, 0)))
            return EndBeforeStartMessage;
    }
    return {};
}

std::optional<QVariant> ConfigFields::fromText(const ConfigField &field, const QString &typed, const QStringList &vatRates,
                                               QString *why)
{
    QVariant value = typed;
    switch (field.kind) {
    case Kind::Flag: {
        const QString t = typed.trimmed().toUpper();
        if (t == QLatin1String("TAK") || t == QLatin1String("T"))
            value = Flag::Yes;
        else if (t == QLatin1String("NIE") || t == QLatin1String("F"))
            value = Flag::No;
        break;
    }
    case Kind::Choice:
        value = typed.trimmed().toUpper();
        break;
    case Kind::Time: {
        const QTime time = timeOf(typed);
        value = time.isValid() ? QVariant(QTime(time.hour(), time.minute())) : QVariant(typed);
        break;
    }
    case Kind::Rate:
        value = typed.trimmed();
        break;
    case Kind::Picture: {
        if (typed.isEmpty()) {
            value = QVariant(QMetaType(QMetaType::QByteArray));
            break;
        }
        const QImage picture(typed);
        if (picture.isNull()) {
            *why = field.column + QStringLiteral(": nie można odczytać obrazu z pliku ") + typed;
            return std::nullopt;
        }
        value = pictureBytes(picture);
        break;
    }
    case Kind::Text:
    case Kind::Mask:
    case Kind::RichText:
        break;
    }
    if (const QString p = problem(field, value, vatRates); !p.isEmpty()) {
        *why = p;
        return std::nullopt;
    }
    if (field.kind != Kind::Picture && field.kind != Kind::Time)
        if (const QString p = store::FieldCheck::problem(QStringLiteral("Cfg"), {{field.column, value}}); !p.isEmpty()) {
            *why = p;
            return std::nullopt;
        }
    return value;
}

QString ConfigFields::toText(const ConfigField &field, const QVariant &value)
{
    switch (field.kind) {
    case Kind::Time: {
        const QTime time = timeOf(value);
        return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
    }
    case Kind::Picture: {
        const QImage picture = QImage::fromData(value.toByteArray());
        return picture.isNull() ? QString()
                                : QStringLiteral("obraz %1 x %2").arg(picture.width()).arg(picture.height());
    }
    default:
        return text(value);
    }
}

bool ConfigFields::sameValue(const ConfigField &field, const QVariant &a, const QVariant &b)
{
    switch (field.kind) {
    case Kind::Time: {
        const QTime x = timeOf(a), y = timeOf(b);
        if (!x.isValid() || !y.isValid())
            return x.isValid() == y.isValid();
        return x.hour() == y.hour() && x.minute() == y.minute();
    }
    case Kind::Picture:
        return a.toByteArray() == b.toByteArray();
    default:
        return text(a) == text(b);
    }
}

QByteArray ConfigFields::pictureBytes(const QImage &picture)
{
    // A bitmap, as the printouts have always read the logo.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

std::optional<QStringList> ConfigFields::vatRates(const QSqlDatabase &db, QString *error)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select STAWKAVAT from VAT order by ID"))) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QStringList rates;
    while (query.next())
        rates << query.value(0).toString().trimmed();
    return rates;
}

} // namespace vortan::config
