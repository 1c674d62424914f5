#include "singleinstance.h"

#include "core/programfolder.h"

namespace vortan::app {

SingleInstance::SingleInstance() : m_lock(ProgramFolder::filePath(QStringLiteral("VORTAN.lock")))
{
    m_lock.setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
}

bool SingleInstance::acquire()
{
    ProgramFolder::ensureExists();
    return m_lock.tryLock(0);
}

} // namespace vortan::app
