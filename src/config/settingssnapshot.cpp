#include "settingssnapshot.h"

#include "core/flags.h"

namespace vortan::config {

namespace {

SettingsSnapshot &held()
{
    static SettingsSnapshot snapshot = SettingsSnapshot::whenCfgUnavailable();
    return snapshot;
}

} // namespace

SettingsSnapshot SettingsSnapshot::fromRow(const QVariantMap &cfg)
{
    SettingsSnapshot snapshot;
    snapshot.day = DaySettings::from(cfg.value(QStringLiteral("TIMESLICE")), cfg.value(QStringLiteral("STARTHOUR")),
                                     cfg.value(QStringLiteral("ENDHOUR")));
    // Exact values, as every workstation has always read them: only "T" is yes, only "F" is no.
    snapshot.vatPayer = cfg.value(QStringLiteral("OWNERVATPAYER")).toString() == Flag::Yes;
    snapshot.deleteWithoutAsking = cfg.value(QStringLiteral("CONFIRMDELETE")).toString() != Flag::No;
    snapshot.patientDelete = cfg.value(QStringLiteral("PACJENTDELETE")).toString() == Flag::Yes;
    snapshot.remindOnStart = cfg.value(QStringLiteral("REMINDONSTART")).toString() == Flag::Yes;
    snapshot.fromCfg = true;
    return snapshot;
}

SettingsSnapshot SettingsSnapshot::whenCfgUnavailable()
{
    return SettingsSnapshot();
}

SettingsSnapshot SettingsSnapshot::afterConfiguration(const SettingsSnapshot &fresh, bool daySaved) const
{
    SettingsSnapshot next = fresh;
    if (!daySaved)
        next.day = day;
    return next;
}

const SettingsSnapshot &SettingsSnapshot::current()
{
    return held();
}

void SettingsSnapshot::setCurrent(const SettingsSnapshot &snapshot)
{
    held() = snapshot;
}

} // namespace vortan::config
