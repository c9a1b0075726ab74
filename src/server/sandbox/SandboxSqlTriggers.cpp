// Triggers in the sandbox's interpreter, fired as a server fires them with its defaults (nested
// triggers on, recursive triggers off). Before an INSERT, UPDATE or DELETE on a table with
// enabled triggers for that action, each trigger's body is checked against what the sandbox runs
// (a body it cannot run refuses the statement before it changes anything). The rows reach the
// trigger's inserted and deleted through a SQLite temporary trigger on the data table, into
// temporary tables of the trigger's nesting level (the rewrite maps the two names to the running
// trigger's level). An AFTER trigger runs once the statement has changed the table; an INSTEAD
// OF trigger runs in the statement's place: its capture skips every row (RAISE(IGNORE) before
// any of the table's own SQLite triggers or constraints run), so the table stays as it was.
// The bodies run as frames of the interpreter; the outermost statement and every trigger it sets
// off share one savepoint, so a trigger that fails or rolls back takes all of it back.
#include "server/sandbox/SandboxSqlStatement.h"

#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SqliteDb.h"

#include <QScopeGuard>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace vorn::sandbox {

namespace {

const char* const kSavepoint = "vorn_triggers";
const char* const kInsertedRowids = "vorn_inserted_rowids";
constexpr int kMaxNesting = 32;

void Exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw SqliteFailure(message);
    }
}

// Moves i past TOP (n) [PERCENT] or TOP n [PERCENT].
void SkipTop(const QList<CodeToken>& tokens, int& i) {
    if (i >= tokens.size() || !tokens.at(i).isWord(QLatin1StringView("TOP")))
        return;
    ++i;
    if (i < tokens.size() && tokens.at(i).isSymbol(u'(')) {
        for (int depth = 0; i < tokens.size(); ++i) {
            if (tokens.at(i).isSymbol(u'('))
                ++depth;
            else if (tokens.at(i).isSymbol(u')') && --depth == 0)
                break;
        }
    }
    ++i;
    if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("PERCENT")))
        ++i;
}

// The table an INSERT, UPDATE or DELETE changes: [owner, name] as written, or the table an alias
// stands for in its FROM list (UPDATE s SET ... FROM dbo.Stock s).
QStringList DmlTarget(const QString& statement) {
    const QList<CodeToken> tokens = CodeTokens(statement);
    int i = 1;
    SkipTop(tokens, i);
    if (i < tokens.size() && IsAnyWord(tokens.at(i), {"INTO", "FROM"}))
        ++i;
    QStringList parts = ReadNameParts(tokens, i);
    if (parts.size() == 1) {
        for (const TableReference& reference : BodyReferences(tokens, i))
            if (reference.alias.compare(parts.first(), Qt::CaseInsensitive) == 0)
                return reference.parts;
    }
    return parts;
}

// The columns an INSERT gives values for, lower-cased: its column list, none for DEFAULT VALUES;
// nothing when it has no list (every column but identity).
std::optional<QStringList> InsertColumns(const QString& statement) {
    const QList<CodeToken> tokens = CodeTokens(statement);
    int i = 1;
    SkipTop(tokens, i);
    if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("INTO")))
        ++i;
    ReadNameParts(tokens, i);
    if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("DEFAULT")))
        return QStringList();
    if (i + 1 >= tokens.size() || !tokens.at(i).isSymbol(u'(') ||
        IsAnyWord(tokens.at(i + 1), {"SELECT", "WITH"}))
        return std::nullopt;
    QStringList names;
    for (int j = i + 1; j < tokens.size();) {
        const QStringList parts = ReadNameParts(tokens, j);
        if (parts.isEmpty())
            break;
        names << parts.last().toLower();
        if (j >= tokens.size() || !tokens.at(j).isSymbol(u','))
            break;
        ++j;
    }
    return names;
}

int TriggerBodyStart(const QList<CodeToken>& tokens) {
    // CREATE TRIGGER name ON table [WITH ...] FOR|AFTER|INSTEAD OF events ... AS body
    bool events = false;
    for (int i = 0; i < tokens.size(); ++i) {
        if (IsAnyWord(tokens.at(i), {"FOR", "AFTER", "INSTEAD"}))
            events = true;
        else if (events && tokens.at(i).isWord(QLatin1StringView("AS")))
            return i + 1;
    }
    return -1;
}

// A trigger of the table for the statement's action, with its head read.
struct Candidate {
    TriggerDef def;
    int bodyStart = -1;
    bool insteadOf = false;
};

// The body of an INSTEAD OF trigger's capture (`columns` as SQLite names them, `definitions`
// the table's columns as the catalog has them).
QString InsteadOfCapture(const QString& statement, const QList<ColumnDef>& definitions,
                         const QStringList& columns, int event, const QString& inserted,
                         const QString& deleted) {
    // The rows the statement would change, as they stand before the table's defaults, identity
    // and constraints are applied: an INSERT's columns it names no value for are NULL (an
    // identity column 0, as on a server); then the row is skipped.
    QStringList newValues;
    QStringList oldValues;
    std::optional<QStringList> given;
    QString identity;
    if (event == TriggerType::Insert) {
        given = InsertColumns(statement);
        for (const ColumnDef& column : definitions)
            if (column.identity)
                identity = column.name.toLower();
    }
    for (const QString& column : columns) {
        const QString quoted = SqliteDb::quoteIdentifier(column);
        oldValues << QStringLiteral("OLD.") + quoted;
        const QString lower = column.toLower();
        if (event != TriggerType::Insert)
            newValues << QStringLiteral("NEW.") + quoted;
        else if (given ? given->contains(lower) : lower != identity)
            newValues << QStringLiteral("NEW.") + quoted;
        else
            newValues << (lower == identity ? QStringLiteral("0") : QStringLiteral("NULL"));
    }
    QString capture;
    if (event != TriggerType::Delete)
        capture += QStringLiteral("INSERT INTO %1 SELECT %2; ")
                       .arg(inserted, newValues.join(QStringLiteral(", ")));
    if (event != TriggerType::Insert)
        capture += QStringLiteral("INSERT INTO %1 SELECT %2; ")
                       .arg(deleted, oldValues.join(QStringLiteral(", ")));
    return capture + QStringLiteral("SELECT RAISE(IGNORE); ");
}

} // namespace

namespace {

// A foreign key's cascading action (CASCADE, SET NULL, SET DEFAULT) changes the referencing
// table's rows inside SQLite, where that table's triggers cannot fire; a server fires them. A
// DELETE or UPDATE whose keys would carry such an action into a table with an enabled trigger
// for it is refused rather than run without the trigger.
void RefuseCascadesIntoTriggers(SqliteDb& db, qint64 tableId, int event) {
    const QString action = event == TriggerType::Delete ? QStringLiteral("f.on_delete")
                                                        : QStringLiteral("f.on_update");
    // A cascading delete deletes the referencing rows; every other action updates them.
    const auto rows = db.rows(
        QStringLiteral("SELECT k.name, t.owner, t.name FROM sb_foreign_keys f JOIN sb_objects k "
                       "ON k.id = f.object_id JOIN sb_objects t ON t.id = k.parent_id WHERE "
                       "f.referenced_id = ? AND k.enabled = 1 AND %1 <> 0 AND EXISTS (SELECT 1 "
                       "FROM sb_objects r WHERE r.type = 'TR' AND r.parent_id = t.id AND "
                       "r.enabled = 1 AND (r.flags & (CASE WHEN %1 = 1 AND ? THEN %2 ELSE %3 "
                       "END)) <> 0) ORDER BY k.id LIMIT 1")
            .arg(action)
            .arg(TriggerType::Delete)
            .arg(TriggerType::Update),
        {tableId, event == TriggerType::Delete});
    if (rows.isEmpty())
        return;
    const QVariantList& key = rows.first();
    RaiseNotSupported(QStringLiteral("the cascading action of the foreign key '%1' into '%2.%3', "
                                     "which has a trigger for it")
                          .arg(key.at(0).toString(), key.at(1).toString(), key.at(2).toString()));
}

} // namespace

int SandboxSqlStatement::nestLevel() const {
    int level = 0;
    for (const Frame& running : m_frames)
        if (running.pendingRows < 0) // a statement's count waiting for its triggers: no level
            ++level;
    return std::max(0, level - 1); // the batch itself is level 0
}

bool SandboxSqlStatement::fireTriggers(Frame& frame, const BatchStep& step, int event) {
    const QString statement = frame.program->textOf(step.first, step.last);
    const QStringList target = DmlTarget(statement);
    if (target.isEmpty() || target.size() > 3)
        return false;
    SandboxProvider& provider = *m_session->m_provider;
    const bool elsewhere = target.size() == 3 && !target.first().isEmpty() &&
                           target.first().compare(m_session->m_current, Qt::CaseInsensitive) != 0;
    if (elsewhere && !m_session->isDatabase(target.first()))
        return false; // the statement reports the name
    const QString database = elsewhere ? target.first() : m_session->m_current;
    const QString user = provider.userNameOf(database, m_session->m_login);
    const auto table = code::FindObject(
        provider.databaseDb(database),
        target.size() >= 2 ? target.at(target.size() - 2) : QString(), target.last(),
        {QStringLiteral("U")}, user.isEmpty() ? QStringLiteral("dbo") : user);
    if (!table)
        return false;
    if (event != TriggerType::Insert)
        RefuseCascadesIntoTriggers(provider.databaseDb(database), table->id, event);
    const ObjectRef tableRef{database, table->owner, table->name, {}, {}};
    QList<Candidate> candidates;
    for (const TriggerDef& trigger : provider.triggers(tableRef)) {
        if (!trigger.enabled || !(trigger.type & event))
            continue;
        Candidate candidate{trigger, -1, false};
        const QList<CodeToken> tokens = CodeTokens(trigger.text);
        candidate.bodyStart = TriggerBodyStart(tokens);
        for (int i = 0; i < candidate.bodyStart; ++i)
            if (tokens.at(i).isWord(QLatin1StringView("INSTEAD")))
                candidate.insteadOf = true;
        candidates.append(std::move(candidate));
    }
    if (candidates.isEmpty())
        return false;
    // A trigger runs in its own database; the interpreter runs bodies in the session's.
    if (elsewhere)
        RaiseNotSupported(QStringLiteral("triggers on a table of another database"));
    const QString tableName = table->owner + QLatin1Char('.') + table->name;

    // The table's INSTEAD OF trigger runs in the statement's place, unless it is running already:
    // then the statement goes to the table itself and fires its AFTER triggers.
    QList<Candidate> fired;
    const auto instead = std::find_if(candidates.begin(), candidates.end(),
                                      [](const Candidate& c) { return c.insteadOf; });
    const bool insteadOf =
        instead != candidates.end() &&
        std::none_of(m_frames.begin(), m_frames.end(), [&](const Frame& running) {
            return running.insteadOf && running.triggerTable == tableName &&
                   running.procedure.compare(instead->def.name, Qt::CaseInsensitive) == 0;
        });
    if (insteadOf) {
        fired.append(*instead);
    } else {
        // Recursive triggers are off: a change an AFTER trigger makes to its own table (from its
        // body or a procedure it runs, INSTEAD OF triggers in between or not) fires nothing again.
        for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
            if (it->triggerTable.isEmpty() || it->insteadOf)
                continue;
            if (it->triggerTable == tableName)
                return false;
            break;
        }
        for (const Candidate& candidate : candidates)
            if (!candidate.insteadOf)
                fired.append(candidate);
        if (fired.isEmpty())
            return false;
    }
    const int level = nestLevel() + 1;
    if (level > kMaxNesting)
        RaiseServerError(217, QStringLiteral("Maximum stored procedure, function, trigger, or "
                                             "view nesting level exceeded (limit 32)."));
    auto refuse = [&](const TriggerDef& trigger, const QString& why) {
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support the trigger "
                                        "'%1' on '%2': %3")
                             .arg(trigger.name, tableName, why));
    };

    sqlite3* db = m_session->handle();
    const QString dataTable = DataTableName(table->owner, table->name);
    const QString data = SqliteDb::quoteIdentifier(dataTable);
    QStringList columns; // as SQLite names them
    {
        Frame names(nullptr);
        names.markers = {dataTable};
        sqlite3_stmt* info =
            prepareSqlite(QStringLiteral("SELECT name FROM pragma_table_info(?)"), &names, 0);
        while (this->step(info) == SQLITE_ROW)
            columns << ReadSqliteValue(info, 0).toString();
        sqlite3_finalize(info);
    }
    const QString inserted = TriggerRowsTable("inserted", level);
    const QString deleted = TriggerRowsTable("deleted", level);
    // This level's rows replace those of an earlier statement at the same level, whose
    // triggers are done.
    Exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.%1; DROP TABLE IF EXISTS temp.%2; "
                            "CREATE TEMP TABLE %1 AS SELECT * FROM main.%3 WHERE 0; "
                            "CREATE TEMP TABLE %2 AS SELECT * FROM main.%3 WHERE 0")
                 .arg(inserted, deleted, data));
    for (const QString& made : {inserted, deleted})
        if (!m_triggerTables.contains(made))
            m_triggerTables.append(made);

    // Each body is read and every query in it prepared before the statement runs.
    QList<std::shared_ptr<const BatchProgram>> bodies;
    const int callerLevel = std::exchange(m_session->m_triggerLevel, level);
    const QString callerChain = m_session->m_chainOwner;
    const auto restore = qScopeGuard([&] {
        m_session->m_triggerLevel = callerLevel;
        m_session->m_chainOwner = callerChain;
    });
    // The bodies are checked as they will run: inside the table owner's ownership chain.
    m_session->m_chainOwner = table->owner;
    for (const Candidate& candidate : fired) {
        const TriggerDef& trigger = candidate.def;
        if (candidate.bodyStart < 0)
            refuse(trigger, QStringLiteral("its text has no body."));
        std::shared_ptr<const BatchProgram> body;
        try {
            body = ParseBatch(trigger.text, candidate.bodyStart);
        } catch (const ESessionError& e) {
            refuse(trigger, e.message());
        }
        Frame probe(body, trigger.name);
        for (const BatchStep& part : body->steps) {
            if (part.op == BatchOp::Jump || part.op == BatchOp::Return)
                continue;
            const QString head = StatementHead(body->tokens, part.first, part.last);
            QString sql;
            try {
                if (part.op == BatchOp::JumpIfNot)
                    sql = QStringLiteral("SELECT CASE WHEN ") +
                          sqlText(probe, part.first, part.last) + QStringLiteral(" THEN 1 END");
                else if (IsAnyWord(body->tokens.at(part.first),
                                   {"SELECT", "INSERT", "UPDATE", "DELETE"}) &&
                         !isAssigningSelect(probe, part))
                    sql = sqlText(probe, part.first, part.last);
                else if (!IsAnyWord(body->tokens.at(part.first),
                                    {"SET", "DECLARE", "PRINT", "RAISERROR", "IF", "ROLLBACK",
                                     "SELECT", "EXEC", "EXECUTE"}))
                    refuse(trigger, QStringLiteral("%1 in a trigger.").arg(head));
                if (sql.isEmpty())
                    continue;
                const SandboxSql rewritten = RewriteSqlStatement(sql, *m_session);
                sqlite3_stmt* prepared = nullptr;
                const int rc = sqlite3_prepare16_v2(
                    db, rewritten.text.utf16(), int(rewritten.text.size() * 2), &prepared, nullptr);
                const QString message = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_finalize(prepared);
                if (rc != SQLITE_OK)
                    refuse(trigger, SqliteFailure(message).message());
            } catch (const ESessionError& e) {
                if (e.nativeError() == kNotSupportedError &&
                    e.message().startsWith(QLatin1String("The sandbox server does not support the "
                                                         "trigger")))
                    throw;
                refuse(trigger, e.message());
            }
        }
        bodies.append(body);
    }
    m_session->m_triggerLevel = callerLevel;
    m_session->m_chainOwner = callerChain;

    // The rows land in inserted / deleted while the statement runs. An AFTER INSERT keeps the
    // new rows' rowids and reads the rows once the statement is done, when the table's own
    // SQLite triggers (identity, bound defaults) have given them their values.
    QString capture;
    if (insteadOf) {
        capture = InsteadOfCapture(statement,
                                   event == TriggerType::Insert ? provider.columns(tableRef)
                                                                : QList<ColumnDef>(),
                                   columns, event, inserted, deleted);
    } else {
        QStringList newValues;
        QStringList oldValues;
        for (const QString& column : columns) {
            newValues << QStringLiteral("NEW.") + SqliteDb::quoteIdentifier(column);
            oldValues << QStringLiteral("OLD.") + SqliteDb::quoteIdentifier(column);
        }
        if (event == TriggerType::Insert) {
            Exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (r INTEGER); DELETE FROM "
                                    "temp.%1")
                         .arg(QLatin1String(kInsertedRowids)));
            if (!m_triggerTables.contains(QLatin1String(kInsertedRowids)))
                m_triggerTables.append(QLatin1String(kInsertedRowids));
            capture = QStringLiteral("INSERT INTO %1 VALUES (NEW.rowid); ")
                          .arg(QLatin1String(kInsertedRowids));
        }
        if (event == TriggerType::Update)
            capture += QStringLiteral("INSERT INTO %1 SELECT %2; ")
                           .arg(inserted, newValues.join(QStringLiteral(", ")));
        if (event != TriggerType::Insert)
            capture += QStringLiteral("INSERT INTO %1 SELECT %2; ")
                           .arg(deleted, oldValues.join(QStringLiteral(", ")));
    }
    const QString when = event == TriggerType::Insert   ? QStringLiteral("INSERT")
                         : event == TriggerType::Update ? QStringLiteral("UPDATE")
                                                        : QStringLiteral("DELETE");
    if (!m_savepoint) { // the outermost statement: it and all its triggers are one
        Exec(db, QStringLiteral("SAVEPOINT %1").arg(QLatin1String(kSavepoint)));
        m_savepoint = true;
    }
    Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.vorn_capture; CREATE TEMP TRIGGER "
                            "vorn_capture %1 %2 ON main.%3 BEGIN %4 END")
                 .arg(insteadOf ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"), when, data,
                      capture));
    try {
        runChange(frame, step);
    } catch (...) {
        Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.vorn_capture"));
        throw;
    }
    Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.vorn_capture"));
    if (!insteadOf && event == TriggerType::Insert)
        Exec(db, QStringLiteral("INSERT INTO temp.%1 SELECT * FROM main.%2 WHERE rowid IN "
                                "(SELECT r FROM temp.%3) ORDER BY rowid")
                     .arg(inserted, data, QLatin1String(kInsertedRowids)));
    qint64 rows = m_session->m_rowCount;
    if (insteadOf) { // the statement reports the rows its trigger was given
        Frame none(nullptr);
        sqlite3_stmt* count =
            prepareSqlite(QStringLiteral("SELECT count(*) FROM temp.%1")
                              .arg(event == TriggerType::Delete ? deleted : inserted),
                          &none, 0);
        rows = this->step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
        sqlite3_finalize(count);
        m_session->m_rowCount = rows;
    }

    // A frame that reports the statement's count once the triggers are done, then the triggers
    // (the first fired on top).
    auto empty = std::make_shared<BatchProgram>();
    Frame done(empty);
    done.pendingRows = rows;
    m_frames.append(std::move(done));
    for (qsizetype t = bodies.size() - 1; t >= 0; --t) {
        Frame trigger(bodies.at(t), fired.at(t).def.name);
        trigger.triggerTable = tableName;
        trigger.triggerLevel = level;
        trigger.insteadOf = insteadOf;
        trigger.moduleOwner = table->owner; // a trigger belongs to its table's owner
        m_frames.append(std::move(trigger));
    }
    return true;
}

void SandboxSqlStatement::endTriggers(bool commit) {
    m_session->m_triggerLevel = 0;
    if (!m_session->m_db)
        return;
    sqlite3* db = m_session->m_db;
    if (m_savepoint) {
        m_savepoint = false;
        const QString name = QLatin1String(kSavepoint);
        if (!commit)
            sqlite3_exec(db, QStringLiteral("ROLLBACK TO %1").arg(name).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_exec(db, QStringLiteral("RELEASE %1").arg(name).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
    }
    for (const QString& made : std::exchange(m_triggerTables, {}))
        sqlite3_exec(db,
                     QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(made).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
}

} // namespace vorn::sandbox
