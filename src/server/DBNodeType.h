#pragma once

#include <cstdint>

namespace vorn {

// The kinds of objects the data browser lists, one byte; the values index tables and are handed
// to the bulk routines, so their order is fixed. Kinds ending in Cap, dnColumn and dnIndex carry
// no behaviour.
enum TDBNodeType : std::uint8_t {
    dnUnknown,
    dnDatabaseCap,
    dnDatabase,
    dnTableCap,
    dnTable,
    dnColumnCap,
    dnColumn,
    dnIndexCap,
    dnIndex,
    dnStoredProcCap,
    dnStoredProc,
    dnViewCap,
    dnView,
    dnUserCap,
    dnUser,
    dnRoleCap,
    dnRole,
    dnDefaultCap,
    dnDefault,
    dnFileGroupCap,
    dnFileGroup,
    dnRuleCap,
    dnRule,
    dnUserDatatypeCap,
    dnUserDatatype,
    dnSystemDatatypeCap,
    dnSystemDatatype,
    dnLoginCap,
    dnLogin,
    dnLogFileCap,
    dnLogFile,
    dnFullTextCap,
    dnFullText,
};

static_assert(dnDatabase == 2 && dnTable == 4 && dnStoredProc == 10 && dnView == 12 &&
              dnUser == 14 && dnRole == 16 && dnDefault == 18 && dnFileGroup == 20 &&
              dnRule == 22 && dnUserDatatype == 24 && dnSystemDatatype == 26 && dnLogin == 28 &&
              dnLogFile == 30 && dnFullText == 32);

} // namespace vorn
