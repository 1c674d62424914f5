#pragma once

namespace vortan {

// A piece of a window that holds an edit not yet written, so the window around it can ask one
// question about everything when it closes, whichever subsystem the piece belongs to.
class PendingEdits
{
public:
    virtual ~PendingEdits() = default;
    virtual bool hasPendingEdits() const = 0;
    // Writes (keep) or drops the pending edit without asking; false when the write failed (the
    // piece has told the user why and still holds the edit).
    virtual bool settlePendingEdits(bool keep) = 0;
};

} // namespace vortan
