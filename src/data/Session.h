#pragma once

#include "core/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class TvnStorage;

// The kind of a result column. The HTML result page and the grids choose columns and formats by
// it, and the parameters dialog names parameter types after it.
enum class FieldKind {
    Unknown,
    String,     // varchar, char of variable use
    WideString, // nvarchar
    SmallInt,   // tinyint, smallint
    Integer,    // int
    LargeInt,   // bigint
    Float,      // real, float
    Decimal,    // decimal, numeric
    Currency,   // money, smallmoney
    Boolean,    // bit
    Date,
    Time,
    DateTime,  // datetime, smalldatetime, datetime2, datetimeoffset
    Binary,    // binary, varbinary, image, timestamp
    Text,      // text, ntext, varchar(max), nvarchar(max), xml
    FixedChar, // char, nchar
    Guid,      // uniqueidentifier
};

// The name used for a field kind in messages and tests ("WideString", "Integer", ...).
QString FieldKindName(FieldKind kind);

// One column of a result set as the driver describes it.
struct ColumnInfo {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    QString typeName; // the driver's own type name ("nvarchar", "INTEGER", ...), may be empty
    qint64 size = 0;  // characters for text kinds, bytes for binary, digits for numbers
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

// One row: the values in column order. A NULL is a null QVariant (isNull() is true). Values
// arrive as: strings and text as QString; SmallInt/Integer as int; LargeInt as qint64; Float as
// double; Decimal and Currency as QString (exact digits, '.' as separator); Boolean as bool;
// Date as QDate; Time as QTime; DateTime as QDateTime; Binary as QByteArray; Guid as QString.
using Row = QVariantList;

// A driver or server diagnostic record. Informational messages (PRINT, DBCC output) and the
// records of an error both take this form.
struct Diagnostic {
    QString sqlState;       // five characters, e.g. "01000", "42S02"
    qint32 nativeError = 0; // the server's error number
    QString message;        // the server's text, without driver prefixes
    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// Every failure of the data layer. className() stays "EOleException" so the error log and
// callers that test errorCode() (login failed, permission denied, cancelled) see what they
// expect. The message is the server's text of the record that explains the failure, fit to show
// a user; diagnostics() has every record, that one first.
class ESessionError : public EOleException {
public:
    ESessionError(QString message, quint32 code, QList<Diagnostic> diagnostics = {})
        : EOleException(std::move(message), code)
        , m_diagnostics(std::move(diagnostics)) {}

    const QList<Diagnostic>& diagnostics() const { return m_diagnostics; }
    // Informational messages the statement gave before it failed (PRINT, DBCC output), so a
    // failure does not swallow them.
    const QList<Diagnostic>& messages() const { return m_messages; }
    void setMessages(QList<Diagnostic> messages) { m_messages = std::move(messages); }
    // The first record's SQLSTATE and native error number (empty / 0 when there is none).
    QString sqlState() const;
    qint32 nativeError() const;

private:
    QList<Diagnostic> m_diagnostics;
    QList<Diagnostic> m_messages;
};

// How a statement ended, reported to the execute-complete listener. The numbers are the ones
// the windows show outcomes by.
enum class ExecuteStatus {
    Ok = 0,
    ErrorsOccurred = 1,
    Cancelled = 3,
};

// Called for every statement a session runs, whoever ran it, when its execution has finished
// (before its rows are fetched), with its outcome; a statement whose later rows or results fail
// or are cancelled while being fetched reports that outcome too. Runs on the thread that ran the
// statement.
using ExecuteCompleteListener = std::function<void(ExecuteStatus)>;

// Settings a session opens with. fromSettings reads the [Connection] section.
struct SessionOptions {
    QString odbcDriver = QStringLiteral("FreeTDS"); // driver name for SQL Server strings
    int loginTimeout = 15;                          // seconds; 0 = the driver's default
    int queryTimeout = 0;                           // seconds; 0 = no limit

    static SessionOptions fromSettings(const TvnStorage& settings);
};

// A user name and password typed at a prompt; they replace the connection string's own.
struct Credentials {
    QString userName;
    QString password;
};

// One statement and its results, streamed. Obtained from Session::prepare (run it with execute,
// as often as needed, each time with a fresh list of positional values) or Session::open
// (already run). After execute the statement stands on its first result; fetch rows from it,
// then nextResult() to move on. Only one statement of a session may have unfetched results at a
// time (SQL Server connections do not interleave result streams); executing another statement
// discards them. A statement must not outlive its session.
class Statement {
public:
    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the statement with positional values for its '?' markers (QVariant types: QString,
    // int, qint64, double, bool, QByteArray, QDate, QTime, QDateTime; a null QVariant is NULL).
    // Reports to the execute-complete listener. Raises ESessionError.
    virtual void execute(const QVariantList& parameters = {}) = 0;

    // Whether the current result returns rows; its columns (empty when it does not).
    virtual bool hasRows() const = 0;
    virtual const QList<ColumnInfo>& columns() const = 0;

    // Up to maxRows further rows of the current result; fewer (possibly none) at its end. Only
    // the rows returned are kept in memory. Base: next() until maxRows or the end.
    virtual QList<Row> fetch(int maxRows);
    // The next row, or nothing at the end of the current result.
    virtual std::optional<Row> next() = 0;
    // Whether every row of the current result has been fetched.
    virtual bool atEnd() const = 0;

    // Skips what is left of the current result and moves to the next one; false when there is
    // none (the statement is then finished).
    virtual bool nextResult() = 0;

    // Rows affected by the current result's statement (INSERT, UPDATE, DELETE); -1 when not
    // known or not applicable.
    virtual qint64 rowsAffected() const = 0;

    // Informational messages received so far while running and fetching (PRINT, DBCC output),
    // in arrival order. Nothing is dropped.
    virtual const QList<Diagnostic>& messages() const = 0;

    // Stops the statement. May be called from any thread while another thread runs or fetches;
    // that thread then gets ESessionError with OleCode::Cancelled.
    virtual void cancel() = 0;

    // Discards any unfetched results; the statement can be executed again.
    virtual void close() = 0;

protected:
    Statement() = default;
};

// One result set collected whole.
struct ResultSet {
    QList<ColumnInfo> columns;
    QList<Row> rows;
};

// Everything one execute() brought back.
struct ExecuteResult {
    QList<ResultSet> resultSets;
    // Sum of the rows affected by the statements that report a count; -1 when none did.
    qint64 rowsAffected = -1;
    // Informational messages in arrival order.
    QList<Diagnostic> messages;
};

// An open link to a data source: runs statements and returns what came back. Implemented over
// ODBC (SQL Server and any ODBC data source) and, later, by the sandbox. Calls other than
// cancel() come from one thread at a time.
class Session {
public:
    virtual ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs text (one or several statements) with positional values for its '?' markers and
    // collects every result set, the rows affected and the informational messages.
    ExecuteResult execute(const QString& text, const QVariantList& parameters = {});

    // Runs text and returns it positioned on its first result, rows streamed on demand.
    std::unique_ptr<Statement> open(const QString& text, const QVariantList& parameters = {});

    // Prepares text with '?' markers to run several times.
    virtual std::unique_ptr<Statement> prepare(const QString& text) = 0;

    // The database the session works in ("" when the data source has no such notion).
    virtual QString currentDatabase() = 0;
    // Switches database: runs "USE [name]" with the name bracket-quoted.
    virtual void useDatabase(const QString& name);

    // Stops whatever statement of this session is running. Safe from any thread; does nothing
    // when nothing runs.
    virtual void cancel() = 0;

    // Closes the link; later calls raise ESessionError. Also done by the destructor.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The listener that hears of every finished statement (see ExecuteCompleteListener).
    void setExecuteCompleteListener(ExecuteCompleteListener listener) {
        m_listener = std::move(listener);
    }

protected:
    Session() = default;
    void reportExecuteComplete(ExecuteStatus status) const {
        if (m_listener)
            m_listener(status);
    }

private:
    ExecuteCompleteListener m_listener;
};

// Opens a session for a registration's connection string: an OLE DB string for SQL Server is
// translated for the configured ODBC driver; a "FILE NAME=" string is read from its data link
// file first; any other string goes to ODBC as it is. Credentials, when given, replace the
// string's user name and password. Raises ESessionError (login failed: OleCode::LoginFailed; a
// server that cannot be reached: a message naming the server).
std::unique_ptr<Session> OpenSession(const QString& connectString, const SessionOptions& options,
                                     const std::optional<Credentials>& credentials = {});

} // namespace vorn
