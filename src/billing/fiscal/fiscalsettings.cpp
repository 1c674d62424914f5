#include "fiscalsettings.h"

#include "core/inifile.h"

namespace vortan::billing {

const QString RateLetters::Exempt = QStringLiteral("Z");
const QString FiscalSettings::FileName = QStringLiteral("posnet.ini");

namespace {

const QString Thermal = QStringLiteral("Thermal");
const QString Vat = QStringLiteral("VAT");

QString taxKey(int index)
{
    return QStringLiteral("Tax") + RateLetters::letterAt(index);
}

} // namespace

RateLetters RateLetters::defaults()
{
    return RateLetters({QStringLiteral("22"), QStringLiteral("7"), QStringLiteral("0")});
}

RateLetters::RateLetters(const QStringList &rates)
{
    for (int i = 0; i < Count; ++i)
        m_rates << rates.value(i).trimmed();
}

QString RateLetters::letterAt(int index)
{
    return QString(QChar(u'A' + index));
}

QString RateLetters::letterFor(const QString &rate) const
{
    const QString wanted = rate.trimmed();
    if (wanted.isEmpty())
        return Exempt;
    for (int i = 0; i < Count; ++i)
        if (!m_rates[i].isEmpty() && m_rates[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return letterAt(i);
    return Exempt;
}

bool RateLetters::add(const QString &rate)
{
    const QString text = rate.trimmed();
    if (text.isEmpty())
        return false;
    for (QString &entry : m_rates)
        if (entry.isEmpty()) {
            entry = text;
            return true;
        }
    return false;
}

void RateLetters::clear(int index)
{
    if (index >= 0 && index < Count)
        m_rates[index].clear();
}

QStringList FiscalSettings::speeds()
{
    return {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200")};
}

int FiscalSettings::baudOf(int speedIndex)
{
    const QStringList all = speeds();
    return all.value(speedIndex >= 0 && speedIndex < all.size() ? speedIndex : DefaultSpeedIndex).toInt();
}

FiscalSettings FiscalSettings::read(const QString &folder)
{
    const IniFile ini = IniFile::inFolder(folder, FileName);
    FiscalSettings settings;
    settings.fileExists = ini.exists();
    if (!settings.fileExists)
        return settings;
    settings.port = ini.value(Thermal, QStringLiteral("Port")).trimmed();
    const int speed = ini.intValue(Thermal, QStringLiteral("Speed"), -1);
    settings.speedIndex = speed >= 0 && speed < speeds().size() ? speed : -1;
    bool anyRate = false;
    QStringList rates;
    for (int i = 0; i < RateLetters::Count; ++i) {
        anyRate = anyRate || ini.contains(Vat, taxKey(i));
        rates << ini.value(Vat, taxKey(i));
    }
    if (anyRate)
        settings.rates = RateLetters(rates);
    return settings;
}

bool FiscalSettings::writePort(const QString &folder, const QString &port, int speedIndex, QString *error)
{
    IniFile ini = IniFile::inFolder(folder, FileName);
    bool ok = ini.setValue(Thermal, QStringLiteral("Port"), port.trimmed());
    if (ok && speedIndex >= 0)
        ok = ini.setValue(Thermal, QStringLiteral("Speed"), QString::number(speedIndex));
    if (!ok && error)
        *error = ini.errorString();
    return ok;
}

bool FiscalSettings::writeRates(const QString &folder, const RateLetters &rates, QString *error)
{
    IniFile ini = IniFile::inFolder(folder, FileName);
    for (int i = 0; i < RateLetters::Count; ++i)
        if (!ini.setValue(Vat, taxKey(i), rates.rates().at(i))) {
            if (error)
                *error = ini.errorString();
            return false;
        }
    return true;
}

} // namespace vortan::billing
