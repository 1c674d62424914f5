#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace vortan::admin {

struct SeedOptions
{
    int patients = 1000;
    int doctors = 3;
    // Weeks of the appointment book, centred on `today`: the week of `today` and the ones before
    // and after it (one more before than after when the number is even).
    int weeks = 4;
    quint32 seed = 1;
    QDate today = QDate::currentDate();
    // Rows written between two commits: a failure or a kill loses at most this many.
    int batchRows = 1000;
    // Visits of the new patients spread over the ten years up to `today`, each with its cost
    // lines, coded entries and payment.
    int visits = 0;
    // Where a few visits' photographs are written; none without it.
    QString imagesFolder;
};

// Made-up patients go only into a database without patients, so that a demonstration never mixes
// with a practice's own register, and two runs at the same time cannot interleave.
inline const QString PatientsPresentMessage =
        QStringLiteral("Baza danych zawiera już pacjentów - przykładowe dane można dopisać tylko "
                       "do bazy bez pacjentów.");
inline const QString BusyMessage =
        QStringLiteral("Do bazy danych właśnie dopisuje dane inny program - spróbuj ponownie później.");

struct SeedResult
{
    int patients = 0;
    int doctors = 0;
    int appointments = 0; // every TERMINY row written, notes without a patient included
    int visits = 0;
    int costLines = 0;
    int codedEntries = 0; // ROZPOZNANIA, LECZENIE and MATERIALY rows
    int photos = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Fills a practice database with made-up but plausible patients, doctors and an appointment book,
// for demonstrations and for measuring the program on a large register.
//
// The same seed and `today` give the same rows (apart from STAMP, which is the time of writing).
// A database that already holds patients is refused with PatientsPresentMessage and nothing is
// written; doctors and appointment notes already there are kept, the new ones appended after the
// greatest existing IDs. Rows are committed in batches of `batchRows`: on failure `error` holds the
// database's message, the rows of the failed batch are gone and the counts in the result say what
// stayed. A second run started at the same time is refused before it writes anything.
//
// Patients: Polish names by sex, a valid PESEL matching the birth date (1930 up to two years ago)
// and the sex, an address in one of the larger towns with its postal code, a mobile phone,
// sometimes a second phone, an occupation or an e-mail address.
// Doctors: ID = LID, "dr Imię Nazwisko"; the first one is the administrator (POZIOM 0) when the
// table held no doctors, everyone else POZIOM 1; no password.
// Appointments: Monday to Friday, 08:00-16:00 in 30-minute slots, each doctor's slot booked for a
// random new patient about two times in three, a few of them with a short note of the visit's
// purpose; a few of the free slots carry a note instead (PACJENT 0). Without new patients only the
// notes are written.
// History: visits of random new patients with doctors of the practice (the new ones, else the
// ones already there), dated over the ten years up to `today`, numbered per patient in date order,
// described in Polish with tagged lines of the coded entries; the cost lines come from the price
// list (added to the catalogue under codes it does not hold yet, with the VAT rates when the VAT
// table is empty) and the dictionary entries are added to WKATALOG the same way. Most visits are
// paid in full, some in part and some not at all: WINIEN is the sum of the lines, SALDO is
// WPLATA - WINIEN. About one visit in 200 (at most 100) gets a photograph when an images folder
// is given.
// The practice: an empty letterhead and footer in Cfg (OWNER, OWNERL2, OWNERL3, OWNERMIASTO,
// OWNERNIP, PROGINFO) get a demonstration practice's; filled ones stay.
class DemoSeeder
{
public:
    static SeedResult seed(const QSqlDatabase &db, const SeedOptions &options);
};

} // namespace vortan::admin
