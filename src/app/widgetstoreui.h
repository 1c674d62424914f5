#pragma once

#include "store/storeui.h"

namespace vortan::app {

// The data store's questions and errors as the program's own boxes.
class WidgetStoreUi : public store::StoreUi
{
public:
    std::optional<QString> askDatabaseFolder() override;
    void showError(const QString &text) override;
    void processEvents() override;
};

} // namespace vortan::app
