#pragma once

#include "daysettings.h"

#include <QVariantMap>

namespace vortan::config {

// The settings the whole program reads instead of the configuration row: taken at start-up and
// again when the configuration window closes.
struct SettingsSnapshot
{
    DaySettings day;
    bool vatPayer = false;           // OWNERVATPAYER exactly "T"
    bool deleteWithoutAsking = true; // CONFIRMDELETE anything but exactly "F"
    bool patientDelete = false;      // PACJENTDELETE exactly "T"
    bool remindOnStart = false;      // REMINDONSTART exactly "T": the reminders open after start-up
    bool fromCfg = false;            // false: the configuration row could not be read

    static SettingsSnapshot fromRow(const QVariantMap &cfg);
    // What the program works with when the configuration row cannot be opened.
    static SettingsSnapshot whenCfgUnavailable();

    // After the configuration window: the flags always follow the row, the day only when the
    // window saved a change to the hours or the slot length.
    SettingsSnapshot afterConfiguration(const SettingsSnapshot &fresh, bool daySaved) const;

    static const SettingsSnapshot &current();
    static void setCurrent(const SettingsSnapshot &snapshot);

    bool operator==(const SettingsSnapshot &) const = default;
};

} // namespace vortan::config
