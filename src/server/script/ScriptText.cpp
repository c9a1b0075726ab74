/*
 * Turns raw values into script text: literals, optionally owner-qualified names, stored code with
 * uniform line breaks, and file sizes.
 */
#include "server/script/ScriptText.h"

#include "core/QuoteName.h"

#include <cmath>

namespace vorn::script {

QString Literal(const QString& text) {
    QString doubled = text;
    // Doubling turns "O'Brien" into N'O''Brien'.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("N'") + doubled + QLatin1Char('\'');
}

QString ObjectName(const QString& owner, const QString& name, bool qualified) {
    if (qualified && !owner.isEmpty())
        return QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
    return QuoteName(name);
}

QString NormalizeCode(const QString& text) {
    QString code = text;
    // Pairs go first: replacing lone "\r" first would turn each "\r\n" into two breaks. Trailing
    // spaces and tabs are chopped too, and empty text stays empty.
    code.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    code.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (!code.isEmpty() && code.back().isSpace())
        code.chop(1);
    return code;
}

QString FileSize(double megabytes) {
    // Rounding to whole kilobytes comes first: 10 gives 10240, a multiple of 1024, so "10MB"; 2.5
    // gives 2560, so "2560KB".
    const double kilobytes = std::round(megabytes * 1024.0);
    const auto whole = static_cast<qint64>(kilobytes);
    if (whole % 1024 == 0)
        return QStringLiteral("%1MB").arg(whole / 1024);
    return QStringLiteral("%1KB").arg(whole);
}

} // namespace vorn::script
