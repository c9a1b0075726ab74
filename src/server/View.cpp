#include "server/View.h"

namespace vorn {

QueryResults View::ListColumns() {
    return Server().enumerate(Kind, Ref(), Enumeration::ViewColumns);
}

} // namespace vorn
