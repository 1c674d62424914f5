/*
 * Holds one process-wide doctor and permission level, and emits changed only when set alters
 * either value.
 */
#include "currentdoctor.h"

namespace vortan::schedule {

CurrentDoctor &CurrentDoctor::instance()
{
    static CurrentDoctor doctor;
    return doctor;
}

void CurrentDoctor::set(int lid, int level)
{
    if (lid == m_lid && level == m_level)
        return;
    m_lid = lid;
    m_level = level;
    emit changed();
}

} // namespace vortan::schedule
