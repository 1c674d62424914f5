#include "firebirdtransaction.h"

#include "firebirdstatus.h"

#include "core/applog.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <vector>

// Qt's Firebird driver begins every transaction with the engine's default parameters (snapshot
// isolation, read-write, waiting for locks without limit) and offers no way to pass others. It
// keeps the handle of the connection's transaction beside the attachment handle in its private
// data, and every statement of the connection runs in whatever transaction that handle names.
// So a transaction is begun through the driver, and the handle it keeps is then swapped for one
// begun here, on the same attachment, with the parameters the program needs; the driver commits
// or rolls back the swapped one as its own. The place of the handle is found by watching it
// change across the driver's own begin, never assumed; when it cannot be found for sure, the
// driver's transaction is kept as it is and the log says so once.

namespace vortan::store::FirebirdTransaction {

namespace {

// Reaches the private data every QObject keeps behind its d-pointer.
struct PrivateDataOf : QObject
{
    static const void *of(const QObject *object)
    {
        return static_cast<const PrivateDataOf *>(object)->d_ptr.get();
    }
};

constexpr std::size_t ScanFrom = 16;  // past the vtable and the owner pointer
constexpr std::size_t ScanTo = 512;   // the driver's data is larger than this
static_assert(sizeof(isc_db_handle) == 4 && sizeof(isc_tr_handle) == 4);

std::size_t g_slot = 0; // offset of the transaction handle; 0 while unknown
bool g_lastHadParameters = false;
bool g_warned = false;

isc_tr_handle readHandle(const void *data, std::size_t offset)
{
    isc_tr_handle value;
    std::memcpy(&value, static_cast<const char *>(data) + offset, sizeof value);
    return value;
}

void writeHandle(void *data, std::size_t offset, isc_tr_handle value)
{
    std::memcpy(static_cast<char *>(data) + offset, &value, sizeof value);
}

// Offsets just after a copy of the attachment handle, where the transaction handle may live.
std::vector<std::size_t> slotsAfter(const void *data, isc_db_handle attachment, bool wantEmpty)
{
    std::vector<std::size_t> found;
    for (std::size_t offset = ScanFrom; offset + 8 <= ScanTo; offset += 4) {
        if (readHandle(data, offset) != attachment)
            continue;
        const bool empty = readHandle(data, offset + 4) == 0;
        if (empty == wantEmpty)
            found.push_back(offset + 4);
    }
    return found;
}

QByteArray parameterBlock(Mode mode, int lockTimeoutSeconds)
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(mode == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write));
    tpb.append(char(isc_tpb_read_committed));
    tpb.append(char(isc_tpb_rec_version));
    if (mode == Mode::ReadOnly) {
        tpb.append(char(isc_tpb_nowait));
    } else {
        tpb.append(char(isc_tpb_wait));
        tpb.append(char(isc_tpb_lock_timeout));
        tpb.append(char(1));
        tpb.append(char(std::clamp(lockTimeoutSeconds, 1, 127)));
    }
    return tpb;
}

void warnOnce(const QString &why)
{
    if (g_warned)
        return;
    g_warned = true;
    AppLog::write(QStringLiteral("Transakcje z domyślnymi parametrami serwera: ") + why);
}

} // namespace

bool lastBeginHadParameters()
{
    return g_lastHadParameters;
}

bool begin(QSqlDatabase &db, Mode mode, int lockTimeoutSeconds, QString *error)
{
    g_lastHadParameters = false;
    QSqlDriver *driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle))) {
        if (!db.transaction()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        warnOnce(QStringLiteral("sterownik nie podaje połączenia"));
        return true;
    }
    isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());
    auto *data = const_cast<void *>(PrivateDataOf::of(driver));

    const std::vector<std::size_t> before =
        g_slot ? std::vector<std::size_t>{g_slot} : slotsAfter(data, attachment, true);
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    std::vector<std::size_t> changed;
    for (std::size_t slot : before)
        if (readHandle(data, slot - 4) == attachment && readHandle(data, slot) != 0)
            changed.push_back(slot);
    if (changed.size() != 1) {
        g_slot = 0;
        warnOnce(QStringLiteral("nie znaleziono transakcji sterownika"));
        return true;
    }
    const std::size_t slot = changed.front();
    isc_tr_handle drivers = readHandle(data, slot);

    ISC_STATUS_ARRAY status = {};
    isc_tr_handle ours = 0;
    const QByteArray tpb = parameterBlock(mode, lockTimeoutSeconds);
    if (isc_start_transaction(status, &ours, 1, &attachment, short(tpb.size()), tpb.constData())) {
        warnOnce(firebirdStatusText(status));
        return true; // the driver's own transaction serves
    }
    g_slot = slot;
    writeHandle(data, slot, ours);
    isc_rollback_transaction(status, &drivers); // nothing ran in it
    g_lastHadParameters = true;
    return true;
}

} // namespace vortan::store::FirebirdTransaction
