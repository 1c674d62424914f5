#pragma once

#include <QString>

#include <optional>

namespace vortan::store {

// What the data store needs from whoever runs it: the program shows windows, the admin tool
// prints to the console, tests answer for the user.
class StoreUi
{
public:
    virtual ~StoreUi() = default;
    // The input box "Dostęp do serwera SQL"; nullopt when cancelled.
    virtual std::optional<QString> askDatabaseFolder() = 0;
    virtual void showError(const QString &text) = 0;
    // Lets the windows breathe between the steps of a long operation.
    virtual void processEvents() {}
};

} // namespace vortan::store
