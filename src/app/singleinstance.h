#pragma once

#include <QLockFile>

namespace vortan::app {

// One running program per program folder. A lock left behind by a crashed process is taken over.
// The lock lives in the program folder rather than system-wide, so separate practices (and tests,
// each with its own folder) never block each other.
class SingleInstance
{
public:
    SingleInstance();
    bool acquire();

private:
    QLockFile m_lock;
};

} // namespace vortan::app
