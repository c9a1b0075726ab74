#pragma once

#include "server/Collection.h"
#include "server/QueryResults.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vorn::test {

// A sandbox made once per build (master and the sample database) and copied into the current
// settings folder's "sandbox" folder for each test that asks, so every test starts from a fresh
// sandbox without paying for its creation again. Returns the folder.
QString CopyPreparedSandbox();

// Makes a fresh sandbox in `folder` (emptied first) and marks it ready to be copied.
void PrepareSandbox(const QString& folder);

// The texts of one column (1-based) of every row of an enumeration.
QStringList ColumnValues(const QueryResults& results, int column);

// The names of a collection's members, in collection order.
template <typename T> QStringList Names(Collection<T>& collection) {
    QStringList names;
    for (const auto& item : collection)
        names << item->Name();
    return names;
}

// The server's error number of what `action` raises: 0 when it succeeds, -1 (and a test
// failure) for an error that is not a server error.
int ServerErrorNumber(const std::function<void()>& action);

} // namespace vorn::test
