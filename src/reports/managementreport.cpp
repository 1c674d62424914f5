#include "managementreport.h"

#include "config/cfgstore.h"
#include "core/dates.h"

namespace vortan::reports {

QString periodText(const QDate &from, const QDate &to, const QString &joiner)
{
    return DateText::of(from) + joiner + DateText::of(to);
}

Money moneyValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return Money::parse(value.toString()).value_or(Money());
    return Money::fromDouble(value.toDouble());
}

PracticeDetails PracticeDetails::fromCfg(const QVariantMap &cfg)
{
    return {Practice::fromCfg(cfg), cfg.value(QStringLiteral("OWNERREGON")).toString().trimmed(),
            cfg.value(QStringLiteral("OWNERNIP")).toString().trimmed()};
}

PracticeDetails PracticeDetails::read(store::RecordStore *store)
{
    const std::optional<QVariantMap> cfg = config::CfgStore(store).read();
    return fromCfg(cfg.value_or(QVariantMap()));
}

Band letterheadWithNumbersBand(const PracticeDetails &practice, const FontSpec &font)
{
    return [practice, font](BandCanvas &c) {
        c.band(letterheadBand(practice.practice, font));
        c.band([&](BandCanvas &numbers) {
            const double line = BandCanvas::textHeight(QStringLiteral("REGON"), font, numbers.width()) + 4;
            numbers.text(QRectF(0, 0, numbers.width(), line), QStringLiteral("REGON: ") + practice.regon, font);
            numbers.text(QRectF(0, line, numbers.width(), line), QStringLiteral("NIP: ") + practice.nip, font);
        });
    };
}

Band titleBand(const QStringList &lines, const FontSpec &font)
{
    return [lines, font](BandCanvas &c) {
        double y = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const FontSpec lineFont = i == 0 ? font.withSize(font.pointSize + 4).withBold() : font.withSize(font.pointSize + 1);
            y += c.growingText(QRectF(0, y, c.width(), 10), lines.at(i), lineFont, Qt::AlignHCenter) + 8;
        }
        c.setHeight(y + 30);
    };
}

} // namespace vortan::reports
