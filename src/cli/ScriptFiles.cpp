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

// The Script Options window's "brackets in DDL" box, cleared.
constexpr const char* kNoBrackets = "no-brackets";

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

std::optional<ScriptChoice> ParseScriptFlags(const QString& text) {
    ScriptChoice choice{0, false};
    bool numbered = false;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,+]")))) {
        const QString name = part.trimmed().toLower();
        bool isNumber = false;
        const int value = name.toInt(&isNumber, 0);
        if (isNumber) {
            if (value < 0)
                return std::nullopt;
            choice.flags |= value;
            numbered = true;
            continue;
        }
        if (name == QLatin1String(kNoBrackets)) {
            choice.excludeBrackets = true;
            continue;
        }
        bool known = false;
        for (const NamedFlag& flag : kFlags)
            if (name == QLatin1String(flag.name)) {
                choice.flags |= flag.value;
                known = true;
            }
        if (!known)
            return std::nullopt;
    }
    // Named flags alone always mean the object's own creation script too.
    if (!numbered)
        choice.flags |= ScriptFlag::PrimaryObject;
    return choice;
}

QString ScriptFlagNames() {
    QStringList names;
    for (const NamedFlag& flag : kFlags)
        names.append(QLatin1String(flag.name));
    names.append(QLatin1String(kNoBrackets));
    return names.join(QStringLiteral(", "));
}

} // namespace vorn::cli
