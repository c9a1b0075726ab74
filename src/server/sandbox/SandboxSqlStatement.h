#pragma once

#include "data/Session.h"
#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxSqlRewrite.h"

#include <QHash>
#include <atomic>
#include <memory>

struct sqlite3_stmt;

namespace vorn::sandbox {

class SandboxSession;

// One statement of a SandboxSession: a T-SQL batch run by a small interpreter. The batch is
// taken apart with the tokenizer (SandboxBatch.h); queries and DML go to SQLite through the
// rewrite just before they run (a USE in the batch changes what the later ones name), with the
// batch's variables bound as SQLite's @name parameters; DDL, EXEC and the system procedures act
// on the sandbox's catalog through its provider, as the object model does. Every statement that
// returns rows or changes rows makes one result; the rows are read from SQLite as they are
// fetched, and the interpreter stops after each result and goes on when the next is asked for.
// What the sandbox cannot run it refuses: "The sandbox server does not support <construct>."
//
// The implementation is split by area:
//   SandboxSqlStatement.cpp  results, fetching, the interpreter's loop, queries and DML
//   SandboxSqlVariables.cpp  DECLARE, SET, SELECT @v =, PRINT, RAISERROR, @@ functions
//   SandboxSqlExec.cpp       EXEC of procedures and system procedures, {call ...}
class SandboxSqlStatement final : public Statement {
public:
    SandboxSqlStatement(SandboxSession& session, const QString& text);
    ~SandboxSqlStatement() override;

    void execute(const QVariantList& parameters = {}) override;
    bool hasRows() const override { return !m_columns.isEmpty(); }
    const QList<ColumnInfo>& columns() const override { return m_columns; }
    QList<Row> fetch(int maxRows) override;
    std::optional<Row> next() override;
    bool atEnd() const override { return m_atEnd; }
    bool nextResult() override;
    qint64 rowsAffected() const override { return m_rowsAffected; }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override;
    void close() override;

private:
    friend class SandboxSession;

    // A declared variable: its type as written (base type, length) and its value.
    struct Variable {
        QString type; // lower-cased base type name
        int length = -1;
        QVariant value;
    };
    // A batch or procedure body being run: where it stands and its variables.
    struct Frame {
        Frame(std::shared_ptr<const BatchProgram> body, QString procedureName = {})
            : program(std::move(body))
            , procedure(std::move(procedureName)) {}
        std::shared_ptr<const BatchProgram> program;
        int pc = 0;
        QHash<QString, Variable> variables;         // by lower-cased name with its '@'
        QVariantList markers;                       // values of the '?' markers (the outer batch)
        QList<std::pair<QString, QString>> outputs; // callee variable -> caller variable
        QString statusVariable;                     // the caller's EXEC @status = ...
        QString procedure;                          // empty for a batch
        QString triggerTable;   // a trigger's body: the "owner.table" it fired on
        int triggerLevel = 0;   // a trigger's body: its nesting level (its inserted/deleted)
        bool insteadOf = false; // a trigger's body: an INSTEAD OF trigger
        // The owner of the procedure or trigger whose body this is: what it names of the same
        // owner is used without a permission check (an unbroken ownership chain).
        QString moduleOwner;
        qint64 pendingRows = -1; // a statement's count, reported when its triggers are done
    };

    // Runs the batch from where it stands until a statement makes a result; false at the end.
    bool advance();
    // One statement; true when it made a result.
    bool runStatement(Frame& frame, const BatchStep& step);
    bool runQuery(Frame& frame, const BatchStep& step);
    // Runs an INSERT, UPDATE or DELETE that makes no result; @@ROWCOUNT takes its count.
    void runChange(Frame& frame, const BatchStep& step);
    // Leaves the innermost frame; true when that makes a result (a statement's count after its
    // triggers).
    bool finishFrame(const QVariant& status);

    // SandboxSqlTriggers.cpp: runs the statement with its triggers (`event` a TriggerType
    // flag): the table's INSTEAD OF trigger in its place, or the statement and its AFTER
    // triggers; false when it fires none and is left to the caller.
    bool fireTriggers(Frame& frame, const BatchStep& step, int event);
    // Ends what firing triggers began: the savepoint (kept or rolled back) and every level's
    // inserted/deleted.
    void endTriggers(bool commit);
    // Procedures, triggers and EXEC'd strings running now, as @@NESTLEVEL counts them.
    int nestLevel() const;

    // SandboxSqlVariables.cpp
    void runDeclare(Frame& frame, const BatchStep& step);
    void runSet(Frame& frame, const BatchStep& step);
    bool isAssigningSelect(const Frame& frame, const BatchStep& step) const;
    void runAssigningSelect(Frame& frame, const BatchStep& step);
    void runPrint(Frame& frame, const BatchStep& step);
    void runRaiserror(Frame& frame, const BatchStep& step);
    void assign(Frame& frame, const QString& name, const QVariant& value);
    // The value of a T-SQL expression (tokens [first, last) of the frame's batch).
    QVariant evaluate(Frame& frame, int first, int last);
    bool condition(Frame& frame, const BatchStep& step);
    // The tokens [first, last) as text for the rewrite: @@functions as bound parameters.
    QString sqlText(const Frame& frame, int first, int last) const;
    QVariant globalValue(const QString& name) const;

    // SandboxSqlExec.cpp
    bool runExec(Frame& frame, const BatchStep& step);
    bool runCall(Frame& frame, const BatchStep& step);
    struct Argument {
        QString name; // "@p" when passed by name
        QVariant value;
        QString variable; // the caller's variable for OUTPUT
        bool isDefault = false;
    };
    bool callProcedure(Frame& frame, const QStringList& nameParts, const QList<Argument>& args,
                       const QString& statusVariable);
    bool runSystemProcedure(const QString& name, const QList<Argument>& args);
    void pushBatch(const QString& text, QHash<QString, Variable> variables);

    // Prepares a statement on the session's connection, binding '?' markers from `markerBase`
    // on and the frame's variables by name.
    sqlite3_stmt* prepareSqlite(const QString& text, const Frame* frame, int markerBase);
    // One step of the current SQLite statement, stoppable by cancel() and the query timeout.
    int step(sqlite3_stmt* statement);
    QVariantList rawRow() const;
    Row convert(const QVariantList& raw) const;
    // The next row of the current result, or nothing at its end (next() without the guard).
    std::optional<Row> nextRow();
    // The current SQLite row as the columns' values.
    Row readRow() const;
    void finalizeCurrent();
    void throwIfCancelled();
    [[noreturn]] void fail(sqlite3_stmt* statement);
    void reportFailure(const ESessionError& error);
    // Runs body as the session's running statement (with the query timeout's clock when
    // `clock`); a failure closes the statement, is reported and raised as ESessionError.
    template <typename Body> auto guarded(bool clock, Body&& body);

    SandboxSession* m_session;
    QString m_text;
    std::shared_ptr<const BatchProgram> m_program;
    std::optional<ESessionError> m_parseError; // raised when the batch is executed
    QList<Frame> m_frames;
    bool m_open = false; // further results may follow
    sqlite3_stmt* m_current = nullptr;
    std::optional<Row> m_firstRow; // read while describing the result, not yet fetched
    bool m_atEnd = true;
    qint64 m_fetched = 0;        // rows of the current result fetched so far
    bool m_countFetched = false; // @@ROWCOUNT takes m_fetched when the result is left
    std::atomic<bool> m_cancelRequested = false;
    QList<ColumnInfo> m_columns;
    qint64 m_rowsAffected = -1;
    QList<Diagnostic> m_messages;
    bool m_savepoint = false;    // triggers are running inside the statement's savepoint
    QStringList m_triggerTables; // the temporary tables firing triggers made
};

} // namespace vorn::sandbox
