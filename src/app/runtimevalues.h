#pragma once

#include <QString>

namespace vortan::app {

// Values the main window reads when it is shown and every page reads afterwards. The settings
// out of the configuration row are in config::SettingsSnapshot.
struct RunTimeValues
{
    QString imagingMode;       // one character: 1 Trophy, 2 VixWin, 3 RSV, 4 Dr.Suni, 5 Kodak
    QString attachmentsFolder;
    bool mediadent = false;
    int vixWinDbMode = 1;
    QString vixWinDataFolder;
    QString pkwiu1, pkwiu2;    // the two product classification lines of pkwiu.txt
    int currentDoctor = 0;     // LID; 0 = none
    int currentLevel = 0;
    bool hasCurrentDoctor = false;
};

} // namespace vortan::app
