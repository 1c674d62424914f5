#pragma once

#include <QString>

namespace vortan::app {

// Values the main window reads when it is shown and every page reads afterwards. The settings
// out of the configuration row are in config::SettingsSnapshot, the current doctor and level in
// schedule::CurrentDoctor.
struct RunTimeValues
{
    QString imagingMode;       // one character: 1 Trophy, 2 VixWin, 3 RSV, 4 Dr.Suni, 5 Kodak
    QString attachmentsFolder;
    bool mediadent = false;
    int vixWinDbMode = 1;
    QString vixWinDataFolder;
    QString pkwiu1, pkwiu2;    // the two product classification lines of pkwiu.txt
};

} // namespace vortan::app
