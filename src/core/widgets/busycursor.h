#pragma once

namespace vortan {

// The hourglass for the life of a scope; nests, and is restored even when the scope is left by an
// early return.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace vortan
