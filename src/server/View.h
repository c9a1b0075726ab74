#pragma once

#include "server/CodeObject.h"

namespace vorn {

class BulkCopy;

// A view of a database. Its text is the whole CREATE VIEW statement; a live view changes it
// with Alter.
class View : public CodeObject {
public:
    static constexpr ObjectKind ClassKind = ObjectKind::View;

    View()
        : CodeObject(ClassKind, {}) {}
    explicit View(CodeObjectDef def)
        : CodeObject(ClassKind, std::move(def)) {}

    // Replaces the definition on the server with an ALTER VIEW (or CREATE VIEW) statement.
    void Alter(const QString& text) { AlterText(text); }
    // Columns: 1 name, 2 datatype, 3 length, 4 precision, 5 scale, 6 allows nulls, 7 default.
    QueryResults ListColumns();
    // Writes the rows the view returns to the bulk copy's file; returns the rows written.
    qint64 ExportData(const BulkCopy& copy);

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<View>> List(const std::shared_ptr<Provider>& provider,
                                             const std::shared_ptr<Database>& parent,
                                             const NameFilter& filter = {}) {
        return ListOf<View>(provider, parent, filter);
    }
};

} // namespace vorn
