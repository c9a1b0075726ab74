#include "server/View.h"

namespace vorn {

QueryResults View::ListColumns() {
    return Server().enumerate(ClassKind, Ref(), Enumeration::ViewColumns);
}

} // namespace vorn
