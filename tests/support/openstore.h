#pragma once

#include "fakestoreui.h"
#include "testfolder.h"

#include "store/datastore.h"

namespace vortan::test {

// The usual start of a test case: a program folder of its own with a fresh delivered database,
// and the data store opened on it (check isOpen() before relying on it). Things made from the
// store belong after it, so they go before it.
struct OpenStore
{
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore store{&ui};
    const store::DataStore::OpenResult opened = store.Open();

    bool isOpen() const { return opened == store::DataStore::OpenResult::Opened; }
    QSqlDatabase database() const { return store.database(); }

    // Another workstation on the same database: a store of its own over the same program folder.
    struct Second
    {
        explicit Second(const OpenStore &) {}
        FakeStoreUi ui;
        store::DataStore store{&ui};
        const store::DataStore::OpenResult opened = store.Open();

        bool isOpen() const { return opened == store::DataStore::OpenResult::Opened; }
    };
};

} // namespace vortan::test
