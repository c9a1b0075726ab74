#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxSchema.h"

namespace vorn::sandbox::code {

namespace {

bool StartsTableName(const QList<CodeToken>& tokens, int i) {
    if (i == 0)
        return false;
    const CodeToken& before = tokens.at(i - 1);
    return before.isWord(QLatin1StringView("FROM")) || before.isWord(QLatin1StringView("JOIN")) ||
           before.isSymbol(u',');
}

} // namespace

void CreateDataView(SqliteDb& db, const QString& owner, const QString& name,
                    const QList<CodeToken>& tokens, int bodyToken) {
    if (bodyToken < 0 || bodyToken >= tokens.size())
        return;
    const QString dataName = DataTableName(owner, name);
    QString body;
    for (int i = bodyToken; i < tokens.size(); ++i) {
        const CodeToken& t = tokens.at(i);
        if (!body.isEmpty())
            body += QLatin1Char(' ');
        if (t.isIdentifier()) {
            int end = i;
            const QStringList parts = ReadNameParts(tokens, end);
            if (!parts.isEmpty() && (parts.size() >= 2 || StartsTableName(tokens, i))) {
                const QString refOwner = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
                if (parts.size() <= 3 && !(end < tokens.size() && tokens.at(end).isSymbol(u'('))) {
                    if (const auto object = FindObject(
                            db, refOwner, parts.last(),
                            {QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("V")},
                            owner)) {
                        body +=
                            SqliteDb::quoteIdentifier(DataTableName(object->owner, object->name));
                        i = end - 1;
                        continue;
                    }
                }
            }
            if (t.isWord(QLatin1StringView("GETDATE")) && i + 2 < tokens.size() &&
                tokens.at(i + 1).isSymbol(u'(') && tokens.at(i + 2).isSymbol(u')')) {
                body += QStringLiteral("datetime('now', 'localtime')");
                i += 2;
            } else if (t.isWord(QLatin1StringView("ISNULL"))) {
                body += QStringLiteral("IFNULL");
            } else if (t.isWord(QLatin1StringView("LEN"))) {
                body += QStringLiteral("LENGTH");
            } else {
                body += t.kind == CodeTokenKind::Name ? SqliteDb::quoteIdentifier(t.text) : t.text;
            }
        } else if (t.kind == CodeTokenKind::String) {
            body += QLatin1Char('\'') +
                    QString(t.text).replace(QLatin1String("'"), QLatin1String("''")) +
                    QLatin1Char('\'');
        } else if (t.isSymbol(u'+') &&
                   ((i > 0 && tokens.at(i - 1).kind == CodeTokenKind::String) ||
                    (i + 1 < tokens.size() && tokens.at(i + 1).kind == CodeTokenKind::String))) {
            body += QStringLiteral("||"); // string concatenation
        } else {
            body += t.text;
        }
    }
    DropDataView(db, owner, name);
    db.exec(QStringLiteral("SAVEPOINT data_view"));
    try {
        db.exec(
            QStringLiteral("CREATE VIEW %1 AS %2").arg(SqliteDb::quoteIdentifier(dataName), body));
        // SQLite resolves names only when a view is read: read it once to know it works.
        db.rows(
            QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(SqliteDb::quoteIdentifier(dataName)));
        db.exec(QStringLiteral("RELEASE data_view"));
    } catch (const std::exception&) {
        db.exec(QStringLiteral("ROLLBACK TO data_view; RELEASE data_view"));
    }
}

void DropDataView(SqliteDb& db, const QString& owner, const QString& name) {
    db.exec(QStringLiteral("DROP VIEW IF EXISTS %1")
                .arg(SqliteDb::quoteIdentifier(DataTableName(owner, name))));
}

} // namespace vorn::sandbox::code
