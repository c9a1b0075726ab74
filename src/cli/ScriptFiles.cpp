#include "cli/ScriptFiles.h"

#include "server/script/ScriptFlags.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace vorn::cli {

namespace {

struct NamedFlag {
    const char* name;
    int value;
};

// The Script Options window's boxes by name.
constexpr NamedFlag kFlags[] = {
    {"create", ScriptFlag::PrimaryObject},
    {"drops", ScriptFlag::Drops},
    {"existence-check", ScriptFlag::ExistenceCheck},
    {"headers", ScriptFlag::Headers},
    {"owner-qualify", ScriptFlag::OwnerQualify},
    {"indexes", ScriptFlag::Indexes},
    {"triggers", ScriptFlag::Triggers},
    {"constraints", ScriptFlag::Constraints},
    {"check-constraints", ScriptFlag::CheckConstraints},
    {"column-defaults", ScriptFlag::ColumnDefaults},
    {"foreign-keys", ScriptFlag::ForeignKeys},
    {"primary-keys", ScriptFlag::PrimaryKeys},
    {"unique-keys", ScriptFlag::UniqueKeys},
    {"bindings", ScriptFlag::Bindings},
    {"no-identity", ScriptFlag::NoIdentity},
    {"no-go", ScriptFlag::NoCommandTerminator},
};

constexpr qsizetype kMaxPartBytes = 120;

} // namespace

QString SafeFileNamePart(const QString& name) {
    QString safe;
    for (const QChar c : name) {
        if ((c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('_') ||
            c == QLatin1Char('-')) {
            safe += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8())
            safe += QStringLiteral("%%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (safe.isEmpty())
        safe = QStringLiteral("%00");
    if (safe.size() > kMaxPartBytes) {
        const QByteArray digest =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        safe = safe.left(kMaxPartBytes - 13) + QLatin1Char('~') + QString::fromLatin1(digest);
    }
    return safe;
}

std::optional<int> ParseScriptFlags(const QString& text) {
    bool number = false;
    const int value = text.trimmed().toInt(&number, 0);
    if (number)
        return value >= 0 ? std::optional<int>(value) : std::nullopt;
    int flags = 0;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,+]")))) {
        const QString name = part.trimmed().toLower();
        bool known = false;
        for (const NamedFlag& flag : kFlags)
            if (name == QLatin1String(flag.name)) {
                flags |= flag.value;
                known = true;
            }
        if (!known)
            return std::nullopt;
    }
    // Named flags always mean the object's own creation script too.
    return flags | ScriptFlag::PrimaryObject;
}

QString ScriptFlagNames() {
    QStringList names;
    for (const NamedFlag& flag : kFlags)
        names.append(QLatin1String(flag.name));
    return names.join(QStringLiteral(", "));
}

} // namespace vorn::cli
