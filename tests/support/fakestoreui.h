#pragma once

#include "store/storeui.h"

#include <QStringList>

namespace vortan::test {

// Answers the data store's questions instead of a person and remembers what it was told.
class FakeStoreUi : public store::StoreUi
{
public:
    std::optional<QString> folderAnswer; // nullopt: the input box is cancelled
    int questions = 0;
    QStringList errors;

    std::optional<QString> askDatabaseFolder() override
    {
        ++questions;
        return folderAnswer;
    }
    void showError(const QString &text) override { errors << text; }
};

} // namespace vortan::test
