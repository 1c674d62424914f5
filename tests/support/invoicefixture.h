#pragma once

#include "sqltest.h"

namespace vortan::test {

// A VAT invoice (ID 1) of the patient Żaneta Kowalska with lines at 23, 8, 5 and "zw" and a
// correction line below zero; stored totals equal to the lines. A second patient exists, so a
// lookup that falls on the wrong row shows.
inline void fillInvoice(const QSqlDatabase &db, const QString &printed = QStringLiteral("N"))
{
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, ADRES, KOD, MIASTO, NIP, UBEZPIECZONY) values "
                            "(1, 'Nowak', 'Adam', 'Polna 1', '00-001', 'Warszawa', '111-111-11-11', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, ADRES, KOD, MIASTO, NIP, UBEZPIECZONY) values "
                            "(2, 'Kowalska', 'Żaneta', 'ul. Długa 5', '80-001', 'Gdańsk', '584-000-00-01', 'F')"));
    exec(db, QStringLiteral("insert into FAKTURY (ID, PACJENT, NRFAKTURY, CODENUMBER, TYPFAKTURY, TYPNUMERU, "
                            "DATAWYSTAWIENIA, DATASPRZEDAZY, SUMANETTO, SUMAVAT, SUMABRUTTO, FORMAPLATNOSCI, "
                            "TERMINPLATNOSCI, ZAPLACONO, DRUKOWANA, STATUS) values (1, 2, '7/2026', '         7', 'F', "
                            "'R', '2026-03-02', '2026-03-01', 350, 37.2, 387.2, 'Gotówka', '2026-03-02', 'T', '")
                 + printed + QStringLiteral("', 'F')"));
    const char *const lines[] = {
        "(1, '1', 1, 'Usługi stomatologiczne', 'ex 85', 'szt.', '1', 100, 123, 100, 123, '23', 23)",
        "(2, '1', 2, 'Proteza dentystyczna', '86.23.19.0', 'kpl.', '2', 100, 108, 200, 216, '8', 16)",
        "(3, '1', 3, 'Szczoteczka', '', 'szt.', '1', 10, 10.5, 10, 10.5, '5', 0.5)",
        "(4, '1', 4, 'Konsultacja', '', 'szt.', '1', 50, 50, 50, 50, 'ZW', 0)",
        "(5, '1', 5, 'Korekta ceny', '', 'szt.', '1', -10, -12.3, -10, -12.3, '23', -2.3)",
    };
    for (const char *line : lines)
        exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, SWW, JM, ILOSC, CENANETTO, CENABRUTTO, "
                                "WARTOSCNETTO, WARTOSCBRUTTO, STAWKAVAT, KWOTAVAT) values ")
                     + QString::fromUtf8(line));
    exec(db, QStringLiteral("update Cfg set OWNER = 'Gabinet Stomatologiczny Uśmiech', OWNERL2 = 'ul. Zdrowa 3', "
                            "OWNERL3 = '00-950 Warszawa', OWNERNIP = '525-000-00-00', OWNERBANK = 'Bank Polski', "
                            "OWNERACCOUNT = '11 2222 3333 4444 5555 6666 7777', OWNERVATPAYER = 'T', "
                            "OSOBAWYSTAWIAJACA = 'Anna Wystawna', PROGINFO = 'VORTAN - program dla gabinetu', "
                            "FAKTURAEXTRICH = '{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial CE;}}\\pard\\qc\\b "
                            "Dzi\\''eakujemy za wizyt\\''ea\\b0\\par\\pard Konto w \\i PKO\\i0 .\\par}'"));
}

} // namespace vortan::test
