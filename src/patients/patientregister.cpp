#include "patientregister.h"

#include "polishupper.h"

#include "config/settingssnapshot.h"
#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "core/windowspath.h"
#include "store/transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::patients {

const QString PatientRegister::BasicDataMissing =
    QStringLiteral("Nie zostały wprowadzone podstawowe dane: Nazwisko, Imię, Data urodzin.\n"
                   "Nie mogę zapisać niekompletnych danych.");
const QString PatientRegister::QuickAddMissingData =
    QStringLiteral("Nie zostały podane wszystkie wymagane dane.\nKarta Pacjenta nie będzie założona.");
const QString PatientRegister::QuickAddDuplicate = QStringLiteral("Taki Pacjent już jest zapisany.");

namespace {

const QDate EarliestBirth(1900, 1, 1);
// The quick-add window wants a date after this one.
const QDate QuickAddBirthLimit(1901, 1, 1);

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// KARTY.Z<tooth>ZDJECIE for the 32 permanent teeth.
QStringList toothPhotoColumns()
{
    QStringList columns;
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int tooth = 1; tooth <= 8; ++tooth)
            columns << QStringLiteral("Z%1%2ZDJECIE").arg(quadrant).arg(tooth);
    return columns;
}

// The file name a stored photograph value names. The card stores the full path of the file it
// wrote into the images folder, as the workstation saw it then (often a Windows path), so only its
// last component (after the last '/', '\' or drive colon) is used, and it is looked for in the
// images folder of this workstation; the stored folder is never followed. A value
// with a ".." component or a NUL is data nobody should follow: nothing is taken from it.
QString storedFileName(const QString &value)
{
    if (value.contains(QChar(u'\0')))
        return {};
    static const QRegularExpression separators(QStringLiteral("[/\\\\:]"));
    const QStringList parts = value.trimmed().split(separators);
    for (const QString &part : parts)
        if (part.trimmed() == QLatin1String(".."))
            return {};
    const QString name = parts.isEmpty() ? QString() : parts.last().trimmed();
    if (name.isEmpty() || name == QLatin1String("."))
        return {};
    return name;
}

// The entry of the folder with this name, matched without regard to case when no entry has the
// exact name (names written on Windows); empty when there is none.
QString findInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Runs the statements of one transaction and keeps the first failure.
class Work
{
public:
    explicit Work(const QSqlDatabase &db) : m_db(db) {}

    QString error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

    QSqlQuery run(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (failed())
            return query;
        if (!query.prepare(sql)) {
            fail(query.lastError());
            return query;
        }
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            fail(query.lastError());
        return query;
    }

    QList<int> ids(const QString &sql, const QVariantList &values)
    {
        QList<int> found;
        QSqlQuery query = run(sql, values);
        while (!failed() && query.next())
            found << query.value(0).toInt();
        return found;
    }

    void exec(const QString &sql, const QVariantList &values) { run(sql, values); }

private:
    void fail(const QSqlError &error)
    {
        m_error = error.text();
        if (m_error.trimmed().isEmpty())
            m_error = QStringLiteral("Błąd bazy danych.");
    }

    QSqlDatabase m_db;
    QString m_error;
};

} // namespace

PatientRegister::PatientRegister(store::RecordStore *store, const QString &imagesFolder)
    : m_store(store), m_imagesFolder(imagesFolder)
{
}

QString PatientRegister::validateBasicData(const QString &surname, const QString &firstName, const QDate &born)
{
    if (isBlank(surname) || isBlank(firstName) || !born.isValid() || born < EarliestBirth
        || born > QDate::currentDate())
        return BasicDataMissing;
    return {};
}

PatientRegister::QuickAddResult PatientRegister::quickAdd(const QString &surname, const QString &firstName,
                                                          const QDate &born, int *newId, QString *error)
{
    if (newId)
        *newId = 0;
    if (isBlank(surname) || isBlank(firstName) || !born.isValid() || born <= QuickAddBirthLimit
        || born > QDate::currentDate()) {
        if (error)
            *error = QuickAddMissingData;
        return QuickAddResult::MissingData;
    }

    // The window's fields are entered in capitals; the names are stored that way.
    const QString upperSurname = polishUpper(surname.trimmed());
    const QString upperFirstName = polishUpper(firstName.trimmed());
    QVariantMap row{{QStringLiteral("NAZWISKO"), upperSurname},
                    {QStringLiteral("IMIE"), upperFirstName},
                    {QStringLiteral("URODZONY"), born},
                    {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")}};
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("PACJENCI"), row); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return QuickAddResult::Failed;
    }

    store::ReadTransaction read(m_store->database());
    QSqlQuery same(m_store->database());
    same.setForwardOnly(true);
    same.prepare(QStringLiteral("SELECT FIRST 1 ID FROM PACJENCI\n"
                                "WHERE UPPER(NAZWISKO) = ? AND UPPER(IMIE) = ? AND URODZONY = ?"));
    same.addBindValue(upperSurname);
    same.addBindValue(upperFirstName);
    same.addBindValue(born);
    if (!same.exec()) {
        if (error)
            *error = same.lastError().text();
        return QuickAddResult::Failed;
    }
    if (same.next()) {
        if (error)
            *error = QuickAddDuplicate;
        return QuickAddResult::Duplicate;
    }
    same.finish();
    read.commit();

    const store::WriteResult written = m_store->insert(QStringLiteral("PACJENCI"), row);
    if (!written.ok()) {
        if (error)
            *error = written.message;
        return QuickAddResult::Failed;
    }
    if (newId)
        *newId = written.id;
    return QuickAddResult::Added;
}

QList<PatientRegister::DeleteQuestion> PatientRegister::deleteQuestions(bool deleteWithoutAsking,
                                                                        bool patientDelete)
{
    // Deleting without asking does not reach patients: the confirmation is always asked.
    Q_UNUSED(deleteWithoutAsking);
    QList<DeleteQuestion> questions{DeleteQuestion::Confirm};
    if (!patientDelete)
        questions << DeleteQuestion::Abandon;
    return questions;
}

QList<PatientRegister::DeleteQuestion> PatientRegister::deleteQuestions()
{
    const config::SettingsSnapshot &settings = config::SettingsSnapshot::current();
    return deleteQuestions(settings.deleteWithoutAsking, settings.patientDelete);
}

QString PatientRegister::questionText(DeleteQuestion question)
{
    switch (question) {
    case DeleteQuestion::Confirm:
        return QStringLiteral("Czy mam usunąć wybraną kartę wraz ze wszystkimi danymi ?");
    case DeleteQuestion::Abandon:
        return QStringLiteral("Czy zaniechać usuwania tego Pacjenta ?");
    }
    return {};
}

bool PatientRegister::goesOn(DeleteQuestion question, bool answeredYes)
{
    return question == DeleteQuestion::Confirm ? answeredYes : !answeredYes;
}

bool PatientRegister::deletePatient(int id, QString *error, QStringList *notRenamed)
{
    if (notRenamed)
        notRenamed->clear();
    QSqlDatabase db = m_store->database();
    store::WriteTransaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }

    Work work(db);
    const QVariantList patient{id};

    // The photographs' names first: the rows naming them go below.
    QStringList photos;
    {
        QSqlQuery row = work.run(QStringLiteral("SELECT ZDJECIE FROM PACJENCI WHERE ID = ?"), patient);
        while (!work.failed() && row.next())
            photos << row.value(0).toString();
    }
    {
        QSqlQuery charts = work.run(QStringLiteral("SELECT ") + toothPhotoColumns().join(QStringLiteral(", "))
                                        + QStringLiteral(" FROM KARTY WHERE PACJENT = ?"),
                                    patient);
        while (!work.failed() && charts.next())
            for (int column = 0; column < charts.record().count(); ++column)
                photos << charts.value(column).toString();
    }

    // The rows of the patient's visits: those that name the patient and those that name one of
    // his visits only.
    const QList<int> visits = work.ids(QStringLiteral("SELECT ID FROM WIZYTY WHERE PACJENT = ?"), patient);
    for (const char *table : {"KOSZTY", "ZDJECIA", "ROZPOZNANIA", "LECZENIE", "MATERIALY"}) {
        const QString name = QString::fromLatin1(table);
        work.exec(QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE PACJENT = ?"), patient);
        for (int visit : visits)
            work.exec(QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE WIZYTA = ?"), {visit});
    }

    // Invoices with their lines; a line names its invoice by the invoice's ID in decimal text.
    const QList<int> invoices = work.ids(QStringLiteral("SELECT ID FROM FAKTURY WHERE PACJENT = ?"), patient);
    for (int invoice : invoices)
        work.exec(QStringLiteral("DELETE FROM FPOZYCJE WHERE FAKTURA = ?"), {QString::number(invoice)});
    work.exec(QStringLiteral("DELETE FROM FAKTURY WHERE PACJENT = ?"), patient);

    for (const char *table : {"KARTY", "WYWIAD", "ENDO", "PERIO", "TERMINY", "WIZYTY"})
        work.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table) + QStringLiteral(" WHERE PACJENT = ?"),
                  patient);
    work.exec(QStringLiteral("DELETE FROM PACJENCI WHERE ID = ?"), patient);

    if (work.failed()) {
        transaction.rollback();
        if (error)
            *error = work.error();
        return false;
    }
    if (!transaction.commit(error))
        return false;

    // The rows are gone; now the files, so a later patient with this number starts without them.
    const QDate today = QDate::currentDate();
    QStringList failed;
    const auto putAside = [&](const QString &path) {
        if (!QDir().rename(path, asideName(path, today)))
            failed << path;
    };
    // An old Windows root is mapped as the attachments page maps it.
    if (const QString root = WindowsPath::toLocal(m_attachmentsFolder); !root.isEmpty()) {
        const QString folder = QDir(root).filePath(QString::number(id));
        if (QFileInfo(folder).isDir())
            putAside(folder);
    }
    const QString images = m_imagesFolder;
    if (!images.isEmpty()) {
        QStringList done;
        for (const QString &value : std::as_const(photos)) {
            const QString name = storedFileName(value);
            if (name.isEmpty())
                continue;
            const QString path = findInFolder(images, name);
            if (path.isEmpty() || done.contains(path))
                continue;
            done << path;
            putAside(path);
        }
    }
    if (notRenamed)
        *notRenamed = failed;
    return true;
}

QString PatientRegister::asideName(const QString &path, const QDate &date)
{
    QString base = path;
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    base += QStringLiteral(".usuniety-") + date.toString(QStringLiteral("yyyy-MM-dd"));
    QString candidate = base;
    for (int counter = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++counter)
        candidate = base + QLatin1Char('.') + QString::number(counter);
    return candidate;
}

} // namespace vortan::patients
