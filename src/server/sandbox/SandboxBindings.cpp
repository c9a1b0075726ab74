#include "server/sandbox/SandboxBindings.h"

#include "core/CodeText.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxTableData.h"

#include <QHash>
#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

QString Quote(const QString& name) {
    return SqliteDb::quoteIdentifier(name);
}

// The rule's condition over the new row's column: its variable (any name, as the server takes
// it) stands for the value written. Empty when SQLite cannot evaluate it as written.
QString RuleCondition(SqliteDb& db, const QString& condition, const QString& column) {
    const QList<CodeToken> tokens = CodeTokens(condition);
    if (tokens.isEmpty())
        return {};
    // The text as written, token by token: what lies between tokens (blanks, comments) is kept.
    QString text;
    QString probeText;
    qsizetype at = 0;
    for (const CodeToken& token : tokens) {
        const QString between = condition.mid(at, token.start - at);
        at = token.end;
        QString written = condition.mid(token.start, token.end - token.start);
        QString probe;
        if (written.startsWith(QLatin1Char('@'))) {
            if (written.startsWith(QLatin1String("@@")))
                return {}; // the server's functions are the session's, not the data table's
            written = QStringLiteral("NEW.") + Quote(column);
            probe = QStringLiteral("v");
        } else if (token.kind == CodeTokenKind::Name) {
            written = Quote(token.text);
        } else if (token.kind == CodeTokenKind::String &&
                   (written.startsWith(QLatin1Char('N')) || written.startsWith(QLatin1Char('n')))) {
            written = written.mid(1);
        } else if (token.isSymbol(u'+')) {
            // '+' joins strings on a server and adds in SQLite: the two would disagree.
            return {};
        }
        text += between + written;
        probeText += between + (probe.isEmpty() ? written : probe);
    }
    // A condition SQLite cannot prepare is left to the refusing trigger.
    const QString probe =
        QStringLiteral("SELECT CASE WHEN (%1) THEN 1 END FROM (SELECT NULL AS v)").arg(probeText);
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16_v2(db.handle(), probe.utf16(),
                                        static_cast<int>(probe.size() * 2), &statement, nullptr);
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        return {};
    return text;
}

} // namespace

QString BoundObjectExpression(const QString& storedText) {
    const QList<CodeToken> tokens = CodeTokens(storedText);
    if (tokens.size() < 4 || !tokens.at(0).isWord(QLatin1StringView("CREATE")) ||
        !(tokens.at(1).isWord(QLatin1StringView("DEFAULT")) ||
          tokens.at(1).isWord(QLatin1StringView("RULE"))))
        return storedText.trimmed();
    for (int i = 2; i < tokens.size(); ++i)
        if (tokens.at(i).isWord(QLatin1StringView("AS")))
            return i + 1 < tokens.size() ? storedText.mid(tokens.at(i + 1).start).trimmed()
                                         : QString();
    return storedText.trimmed();
}

void SyncRuleTriggers(SqliteDb& db) {
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name "
                                "LIKE 'rule#%'")))
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(Quote(row.at(0).toString())));
    const auto rows = db.rows(
        QStringLiteral("SELECT t.id, t.owner, t.name, c.name, r.owner, r.name, r.text FROM "
                       "sb_columns c JOIN sb_objects t ON t.id = c.object_id AND t.type = 'U' "
                       "JOIN sb_objects r ON r.id = c.rule_id ORDER BY t.id, c.position"));
    if (rows.isEmpty())
        return;
    const QString database =
        db.scalar(QStringLiteral("SELECT value FROM sb_database WHERE key = 'name'")).toString();
    for (const QVariantList& row : rows) {
        const CatalogTable table{
            row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), {}};
        if (!HasDataTable(db, table))
            continue;
        const QString column = row.at(3).toString();
        const QString condition =
            RuleCondition(db, BoundObjectExpression(row.at(6).toString()), column);
        const QString owned = table.owner + QLatin1Char('.') + table.name;
        // A rule SQLite cannot evaluate refuses every write to its column rather than let a
        // value through that the server would stop.
        const QString when =
            condition.isEmpty()
                ? QStringLiteral("1")
                : QStringLiteral("NEW.%1 IS NOT NULL AND NOT (%2)").arg(Quote(column), condition);
        const QString message =
            condition.isEmpty()
                ? QStringLiteral("The sandbox server does not support the rule '%1.%2' bound to "
                                 "'%3.%4'.")
                      .arg(row.at(4).toString(), row.at(5).toString(), owned, column)
                : QStringLiteral("A column insert or update conflicts with a rule imposed by a "
                                 "previous CREATE RULE statement. The statement was terminated. "
                                 "The conflict occurred in database '%1', table '%2', column "
                                 "'%3'.")
                      .arg(database, owned, column);
        const QString data = Quote(DataTableName(table.owner, table.name));
        const QString name = QStringLiteral("rule#%1#%2#").arg(table.id).arg(column.toLower());
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW WHEN %3 BEGIN "
                               "SELECT RAISE(ABORT, %4); END")
                    .arg(Quote(name + QStringLiteral("insert")), data, when,
                         SqliteDb::quoteLiteral(message)));
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 "
                               "BEGIN SELECT RAISE(ABORT, %5); END")
                    .arg(Quote(name + QStringLiteral("update")), Quote(column), data, when,
                         SqliteDb::quoteLiteral(message)));
    }
}

void SyncBindings(SqliteDb& db) {
    // The default each column's data should carry: its declared default, else its bound one.
    const auto rows = db.rows(QStringLiteral(
        "SELECT t.id, t.owner, t.name, c.name, d.text, b.text FROM sb_columns c JOIN sb_objects "
        "t ON t.id = c.object_id AND t.type = 'U' LEFT JOIN sb_objects d ON d.parent_id = "
        "c.object_id AND d.type = 'DF' AND d.column_name = c.name LEFT JOIN sb_objects b ON "
        "b.id = c.default_id ORDER BY t.id"));
    QHash<qint64, CatalogTable> stale;
    QHash<qint64, QHash<QString, QString>> current;
    for (const QVariantList& row : rows) {
        const CatalogTable table{
            row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), {}};
        if (stale.contains(table.id))
            continue;
        if (!current.contains(table.id)) {
            if (!HasDataTable(db, table)) {
                current.insert(table.id, {});
                continue;
            }
            QHash<QString, QString>& defaults = current[table.id];
            for (const QVariantList& info :
                 db.rows(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?)"),
                         {DataTableName(table.owner, table.name)}))
                defaults.insert(info.at(0).toString().toLower(), info.at(1).toString());
        }
        const QHash<QString, QString>& defaults = current.value(table.id);
        const QString column = row.at(3).toString().toLower();
        if (!defaults.contains(column))
            continue;
        const QString text = !row.at(4).isNull()   ? row.at(4).toString()
                             : !row.at(5).isNull() ? BoundObjectExpression(row.at(5).toString())
                                                   : QString();
        if (SqliteDefaultExpression(db, table, row.at(3).toString(), text) !=
            defaults.value(column))
            stale.insert(table.id, table);
    }
    for (const CatalogTable& table : std::as_const(stale))
        RebuildDataTable(db, table, {}, false);
    SyncRuleTriggers(db);
}

} // namespace vorn::sandbox
