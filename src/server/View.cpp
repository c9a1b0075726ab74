#include "server/View.h"

#include "server/BulkCopy.h"

namespace vorn {

QueryResults View::ListColumns() {
    return Server().enumerate(ClassKind, Ref(), Enumeration::ViewColumns);
}

qint64 View::ExportData(const BulkCopy& copy) {
    return Server().exportData(ClassKind, Ref(), copy.Def());
}

} // namespace vorn
