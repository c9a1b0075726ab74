#pragma once

#include <QString>

namespace vorn {

// The program's name and version as every window shows them.
inline QString ProgramName() {
    return QStringLiteral("VORN for SQL Server");
}
inline QString ProgramVersion() {
    return QStringLiteral("1.0");
}
// Names a build that is not a plain release ("Debug"); empty for a release build.
inline QString ProgramSpecialBuild() {
#ifdef NDEBUG
    return QString();
#else
    return QStringLiteral("Debug");
#endif
}

} // namespace vorn
