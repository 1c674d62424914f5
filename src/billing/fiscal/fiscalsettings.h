#pragma once

#include <QString>
#include <QStringList>

namespace vortan::billing {

// The printer's VAT-rate letters: the rate text programmed under each of A ... G (empty when the
// letter has none). A line's rate goes out under the letter of the first entry equal to it.
class RateLetters
{
public:
    static constexpr int Count = 7;
    static const QString Exempt; // "Z", for a rate found under no letter

    // "22", "7", "0" under A, B, C: what a new practice's printer is usually programmed with.
    static RateLetters defaults();
    // The entries by position from A; blanks around each are dropped, missing ones are empty.
    explicit RateLetters(const QStringList &rates = {});

    QStringList rates() const { return m_rates; } // always Count entries
    static QString letterAt(int index);           // "A" for 0

    // The letter of the first entry equal to the rate (blanks and letter case aside); an empty
    // entry never matches, so a rate found nowhere, an empty one included, gets Exempt.
    QString letterFor(const QString &rate) const;

    // Puts the rate under the first letter without one; false when every letter has a rate or the
    // text is empty.
    bool add(const QString &rate);
    // Empties the letter's entry; the other rates keep their letters, as the printer keeps them.
    void clear(int index);

private:
    QStringList m_rates;
};

// posnet.ini in the program folder: [Thermal] Port (the port as shown: "COM1" or a device path),
// Speed (index into speeds()); [VAT] TaxA ... TaxG.
struct FiscalSettings
{
    static const QString FileName;

    bool fileExists = false;
    QString port;        // empty: none chosen
    int speedIndex = -1; // -1: none chosen
    RateLetters rates = RateLetters::defaults();

    static QStringList speeds();      // "2400", "4800", "9600", "19200"
    static int baudOf(int speedIndex); // 9600, the printer's factory speed, when none is chosen
    static constexpr int DefaultSpeedIndex = 2;

    // The settings of the file in the folder. The rates are the defaults when the file has no
    // TaxA ... TaxG at all (a file written only for the port), else the file's, empty ones included.
    static FiscalSettings read(const QString &folder);
    // Port and Speed written; a speed of -1 is not written. Each write is atomic; false with the reason.
    static bool writePort(const QString &folder, const QString &port, int speedIndex, QString *error);
    // TaxA ... TaxG written by position.
    static bool writeRates(const QString &folder, const RateLetters &rates, QString *error);
};

} // namespace vortan::billing
