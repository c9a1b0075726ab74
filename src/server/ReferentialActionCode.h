#pragma once

#include "server/ProviderTypes.h"

namespace vorn {

// A foreign key's action as the catalogs store it (sys.foreign_keys' delete/update referential
// action, and the sandbox's catalog): 0 no action, 1 cascade, 2 set null, 3 set default.
inline ReferentialAction ReferentialActionOfCode(int code) {
    switch (code) {
    case 1:
        return ReferentialAction::Cascade;
    case 2:
        return ReferentialAction::SetNull;
    case 3:
        return ReferentialAction::SetDefault;
    default:
        return ReferentialAction::NoAction;
    }
}

} // namespace vorn
