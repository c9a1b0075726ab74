// AFTER triggers in the sandbox's interpreter. Before an INSERT, UPDATE or DELETE on a table with
// enabled triggers for that action, each trigger's body is checked against what the sandbox runs
// (a body it cannot run refuses the statement before it changes anything); the changed rows are
// captured into the temporary tables inserted and deleted by SQLite temporary triggers; after the
// statement the bodies run as frames of the interpreter. Statement and triggers share a savepoint,
// so a trigger that fails or rolls back takes the statement's changes back, as on a server.
#include "server/sandbox/SandboxSqlStatement.h"

#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SqliteDb.h"

#include <QScopeGuard>
#include <sqlite3.h>
#include <utility>

namespace vorn::sandbox {

namespace {

const char* const kSavepoint = "vorn_triggers";

void Exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw SqliteFailure(message);
    }
}

// The table an INSERT, UPDATE or DELETE changes: [owner, name] as written, or the table an alias
// stands for in its FROM list (UPDATE s SET ... FROM dbo.Stock s).
QStringList DmlTarget(const QString& statement) {
    const QList<CodeToken> tokens = CodeTokens(statement);
    int i = 1;
    if (i < tokens.size() && IsAnyWord(tokens.at(i), {"INTO", "FROM"}))
        ++i;
    if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("TOP")))
        return {}; // TOP (n): left to the statement itself
    QStringList parts = ReadNameParts(tokens, i);
    if (parts.size() == 1) {
        for (const TableReference& reference : BodyReferences(tokens, i))
            if (reference.alias.compare(parts.first(), Qt::CaseInsensitive) == 0)
                return reference.parts;
    }
    return parts;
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

} // namespace

bool SandboxSqlStatement::fireTriggers(Frame& frame, const BatchStep& step, int event) {
    const QString statement = frame.program->textOf(step.first, step.last);
    const QStringList target = DmlTarget(statement);
    if (target.isEmpty() || target.size() > 3)
        return false;
    if (target.size() == 3 && !target.first().isEmpty() &&
        target.first().compare(m_session->m_current, Qt::CaseInsensitive) != 0)
        return false; // another database's table: its triggers are not looked for
    SandboxProvider& provider = *m_session->m_provider;
    const QString database = m_session->m_current;
    const QString user = provider.userNameOf(database, m_session->m_login);
    const auto table = code::FindObject(
        provider.databaseDb(database),
        target.size() >= 2 ? target.at(target.size() - 2) : QString(), target.last(),
        {QStringLiteral("U")}, user.isEmpty() ? QStringLiteral("dbo") : user);
    if (!table)
        return false;
    QList<TriggerDef> fired;
    for (const TriggerDef& trigger :
         provider.triggers(ObjectRef{database, table->owner, table->name, {}, {}}))
        if (trigger.enabled && (trigger.type & event))
            fired.append(trigger);
    if (fired.isEmpty())
        return false;
    const QString tableName = table->owner + QLatin1Char('.') + table->name;
    auto refuse = [&](const TriggerDef& trigger, const QString& why) {
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support the trigger "
                                        "'%1' on '%2': %3")
                             .arg(trigger.name, tableName, why));
    };
    // A trigger's own changes to its table fire nothing again (recursive triggers are off, as
    // on a server by default); changes to other tables from a trigger would need triggers
    // inside triggers.
    for (const Frame& running : m_frames)
        if (!running.triggerTable.isEmpty()) {
            if (running.triggerTable == tableName)
                return false;
            refuse(fired.first(), QStringLiteral("triggers that fire further triggers."));
        }

    sqlite3* db = m_session->handle();
    const QString data = SqliteDb::quoteIdentifier(DataTableName(table->owner, table->name));
    QStringList columns;
    {
        Frame names(nullptr);
        names.markers = {DataTableName(table->owner, table->name)};
        sqlite3_stmt* info =
            prepareSqlite(QStringLiteral("SELECT name FROM pragma_table_info(?)"), &names, 0);
        while (this->step(info) == SQLITE_ROW)
            columns << SqliteDb::quoteIdentifier(ReadSqliteValue(info, 0).toString());
        sqlite3_finalize(info);
    }
    Exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.inserted; DROP TABLE IF EXISTS "
                            "temp.deleted; CREATE TEMP TABLE inserted AS SELECT * FROM main.%1 "
                            "WHERE 0; CREATE TEMP TABLE deleted AS SELECT * FROM main.%1 WHERE 0")
                 .arg(data));
    m_triggerTables = true;

    // Each body is read and every query in it prepared before the statement runs.
    QList<std::shared_ptr<const BatchProgram>> bodies;
    for (const TriggerDef& trigger : fired) {
        const QList<CodeToken> tokens = CodeTokens(trigger.text);
        if (std::any_of(tokens.begin(), tokens.end(),
                        [](const CodeToken& t) { return t.isWord(QLatin1StringView("INSTEAD")); }))
            refuse(trigger, QStringLiteral("INSTEAD OF triggers."));
        const int bodyStart = TriggerBodyStart(tokens);
        if (bodyStart < 0)
            refuse(trigger, QStringLiteral("its text has no body."));
        std::shared_ptr<const BatchProgram> body;
        try {
            body = ParseBatch(trigger.text, bodyStart);
        } catch (const ESessionError& e) {
            refuse(trigger, e.message());
        }
        Frame probe(body, trigger.name);
        // The body is checked as it will run: inside the table owner's ownership chain.
        const QString callerChain = std::exchange(m_session->m_chainOwner, table->owner);
        const auto restoreChain = qScopeGuard([&] { m_session->m_chainOwner = callerChain; });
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

    // The changed rows land in inserted / deleted while the statement runs.
    QStringList newValues;
    QStringList oldValues;
    for (const QString& column : columns) {
        newValues << QStringLiteral("NEW.") + column;
        oldValues << QStringLiteral("OLD.") + column;
    }
    const QString when = event == TriggerType::Insert   ? QStringLiteral("INSERT")
                         : event == TriggerType::Update ? QStringLiteral("UPDATE")
                                                        : QStringLiteral("DELETE");
    QString body;
    if (event != TriggerType::Delete)
        body += QStringLiteral("INSERT INTO inserted SELECT %1; ")
                    .arg(newValues.join(QStringLiteral(", ")));
    if (event != TriggerType::Insert)
        body += QStringLiteral("INSERT INTO deleted SELECT %1; ")
                    .arg(oldValues.join(QStringLiteral(", ")));
    if (sqlite3_get_autocommit(db)) {
        Exec(db, QStringLiteral("SAVEPOINT %1").arg(QLatin1String(kSavepoint)));
        m_savepoint = true;
    }
    Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.vorn_capture; CREATE TEMP TRIGGER "
                            "vorn_capture AFTER %1 ON main.%2 BEGIN %3 END")
                 .arg(when, data, body));
    try {
        runChange(frame, step);
    } catch (...) {
        Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.vorn_capture"));
        throw;
    }
    Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.vorn_capture"));

    // A frame that reports the statement's count once the triggers are done, then the triggers
    // (the first fired on top).
    const qint64 rows = m_session->m_rowCount;
    auto empty = std::make_shared<BatchProgram>();
    Frame done(empty);
    done.pendingRows = rows;
    m_frames.append(std::move(done));
    for (qsizetype t = bodies.size() - 1; t >= 0; --t) {
        Frame trigger(bodies.at(t), fired.at(t).name);
        trigger.triggerTable = tableName;
        trigger.moduleOwner = table->owner; // a trigger belongs to its table's owner
        m_frames.append(std::move(trigger));
    }
    return true;
}

void SandboxSqlStatement::endTriggers(bool commit) {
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
    if (m_triggerTables) {
        m_triggerTables = false;
        sqlite3_exec(db, "DROP TABLE IF EXISTS temp.inserted; DROP TABLE IF EXISTS temp.deleted",
                     nullptr, nullptr, nullptr);
    }
}

} // namespace vorn::sandbox
