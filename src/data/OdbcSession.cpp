/*
 * Opens and owns one ODBC connection and keeps track of the statements made on it. Each connection
 * handle comes from a single process-wide environment set to ODBC 3 behaviour. The constructor
 * either stores a connected handle or throws, so a session that exists starts open. Statements
 * join m_statements through prepare() and leave through forget(). While a statement is inside a
 * driver call it is recorded as m_running, so cancel() can reach it from another thread under
 * m_mutex.
 */
#include "data/OdbcSession.h"

#include "data/OdbcError.h"
#include "data/OdbcStatement.h"

#include <sqlucode.h>

namespace vorn {

namespace {

// One ODBC environment for the process, made on first use and kept to the end.
SQLHENV Environment() {
    // A function-local static is initialised once, even with concurrent first callers. If the
    // lambda throws, the static stays uninitialised and the next call tries again.
    static SQLHENV env = [] {
        SQLHENV h = nullptr;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw ESessionError(QStringLiteral("The ODBC driver manager could not be loaded"),
                                OleCode::Generic);
        // The version must be set before any connection handle is allocated from this environment,
        // so it is done inside the one-time initialiser.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

// Qt keeps QString as UTF-16, so the pointer serves where the driver expects 16-bit SQLWCHAR text.
// It stays valid only while text is alive and unchanged.
const SQLWCHAR* Wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

// True when any record has a connection-class SQLSTATE (08xxx) or HYT00, timeout expired. These
// are the cases reported as a server that cannot be reached.
bool IsUnreachable(const QList<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.sqlState.startsWith(QLatin1String("08")) || d.sqlState == QLatin1String("HYT00"))
            return true;
    }
    return false;
}

} // namespace

OdbcSession::OdbcSession(const QString& odbcConnectString, const QString& server, int loginTimeout,
                         int queryTimeout)
    : m_queryTimeout(queryTimeout) {
    SQLHDBC dbc = nullptr;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc), SQL_HANDLE_ENV, Environment(),
              "SQLAllocHandle");
    // Zero or a negative value leaves the driver's defaults. A positive value limits both the
    // login and the later requests on the connection.
    if (loginTimeout > 0) {
        SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);
        SQLSetConnectAttrW(dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);
    }
    QString text = odbcConnectString;
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT makes the driver fail rather than show a dialog when the string lacks
    // something. The completed connection string is not asked for (null buffer, size 0).
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(Wide(text)), SQL_NTS,
                                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    // The string may hold a password; drop our copy at once.
    text.fill(QLatin1Char(' '));
    if (!SQL_SUCCEEDED(rc)) {
        // The records live on the connection handle, so they are read before SQLFreeHandle
        // destroys them.
        QList<Diagnostic> diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        const quint32 code = MapOleCode(diagnostics);
        // Only errors that MapOleCode leaves Generic get the unreachable-server wording. The first
        // non-empty driver message is appended, for example: Cannot connect to the server "db1":
        // <driver text>.
        if (code == OleCode::Generic && IsUnreachable(diagnostics)) {
            QString detail;
            for (const Diagnostic& d : diagnostics) {
                if (!d.message.isEmpty()) {
                    detail = d.message;
                    break;
                }
            }
            QString message = QStringLiteral("Cannot connect to the server \"%1\"").arg(server);
            if (!detail.isEmpty())
                message += QStringLiteral(": ") + detail;
            throw ESessionError(message, code, std::move(diagnostics));
        }
        ThrowDiagnostics(std::move(diagnostics),
                         QStringLiteral("Cannot connect to \"%1\"").arg(server));
    }
    // The handle is stored only after success, so isOpen() and handle() see only a made
    // connection.
    m_dbc = dbc;
}

OdbcSession::~OdbcSession() {
    close();
}

// Every session call goes through here, so use after close() raises ESessionError instead of
// handing a null handle to the driver.
SQLHDBC OdbcSession::handle() const {
    if (!m_dbc)
        throw ESessionError(QStringLiteral("The connection is closed"), OleCode::Generic);
    return m_dbc;
}

// handle() is called only for its check: preparing on a closed session throws before any statement
// exists. Registration is under the mutex, so close() and closeOtherResults() can reach the
// statement until its destructor calls forget().
std::unique_ptr<Statement> OdbcSession::prepare(const QString& text) {
    handle();
    auto statement = std::make_unique<OdbcStatement>(*this, text);
    std::lock_guard lock(m_mutex);
    m_statements.insert(statement.get());
    return statement;
}

QString OdbcSession::currentDatabase() {
    SQLWCHAR buffer[512] = {};
    SQLINTEGER length = 0;
    const SQLRETURN rc =
        SQLGetConnectAttrW(handle(), SQL_ATTR_CURRENT_CATALOG, buffer, sizeof(buffer), &length);
    if (!SQL_SUCCEEDED(rc))
        return {};
    // The attribute length is in bytes. It is turned into characters and capped at 511, so a name
    // the driver cut still ends inside the buffer. A failed call gives an empty string rather than
    // an error.
    const qsizetype chars = qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
}

QString OdbcSession::dbmsName() {
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(handle(), SQL_DBMS_NAME, buffer, sizeof(buffer), &length)))
        return {};
    // Same byte-to-character conversion as currentDatabase(), capped at 255 characters.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer),
                              qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255));
}

void OdbcSession::cancel() {
    // Holding the mutex keeps the running statement from being forgotten, or its handle freed,
    // between the check and SQLCancel.
    std::lock_guard lock(m_mutex);
    if (m_running) {
        m_running->m_cancelRequested = true;
        if (m_running->m_stmt)
            SQLCancel(m_running->m_stmt);
    }
}

void OdbcSession::setRunning(OdbcStatement* statement) {
    std::lock_guard lock(m_mutex);
    m_running = statement;
}

void OdbcSession::forget(OdbcStatement* statement) {
    std::lock_guard lock(m_mutex);
    m_statements.erase(statement);
    // Clearing m_running here keeps cancel() from touching a statement that is being destroyed.
    if (m_running == statement)
        m_running = nullptr;
}

void OdbcSession::closeOtherResults(OdbcStatement* keep) {
    // Only statements other than keep that hold an open result are closed. They are collected
    // under the lock and closed after it is released, so no close() runs while m_mutex is held.
    std::vector<OdbcStatement*> pending;
    {
        std::lock_guard lock(m_mutex);
        for (OdbcStatement* statement : m_statements) {
            if (statement != keep && statement->m_open)
                pending.push_back(statement);
        }
    }
    for (OdbcStatement* statement : pending)
        statement->close();
}

void OdbcSession::close() {
    // A second call returns at once.
    if (!m_dbc)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Statement handles are freed under the lock, so cancel() cannot call SQLCancel on a
        // handle that is being freed. detach() is then called on every registered statement.
        for (OdbcStatement* statement : m_statements) {
            if (statement->m_stmt)
                SQLFreeHandle(SQL_HANDLE_STMT, statement->m_stmt);
            statement->detach();
        }
        m_running = nullptr;
    }
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
}

} // namespace vorn
