#include "data/DatabaseList.h"

#include "data/Session.h"

namespace vorn {

QStringList ListDatabases(Session& session) {
    QStringList names;
    auto statement = session.open(QString::fromLatin1(DatabaseListQuery));
    if (!statement->hasRows())
        return names;
    while (auto row = statement->next()) {
        if (!row->isEmpty())
            names.append(row->first().toString());
    }
    return names;
}

} // namespace vorn
