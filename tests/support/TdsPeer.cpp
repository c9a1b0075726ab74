#include "support/TdsPeer.h"

#include "core/ConnectString.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#ifndef VORN_TDS_PEER_SCRIPT
#error "VORN_TDS_PEER_SCRIPT must name the TDS peer script"
#endif

namespace vorn::test {

namespace {

// Braces keep ';' and '=' inside an ODBC value from splitting the string.
QString OdbcValue(const QString& value) {
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
           QLatin1Char('}');
}

} // namespace

TdsPeer::TdsPeer(QString user, QString password)
    : m_user(std::move(user))
    , m_password(std::move(password)) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        m_error = QStringLiteral("python3 is not on the PATH");
        return;
    }
    m_process.start(python, {QStringLiteral(VORN_TDS_PEER_SCRIPT), QStringLiteral("--user"), m_user,
                             QStringLiteral("--password"), m_password});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    QDeadlineTimer deadline(15000);
    while (!m_process.canReadLine() && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray line = m_process.readLine().trimmed();
    bool ok = false;
    const uint port = line.toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        m_error = QStringLiteral("the TDS peer did not report a port: ") +
                  QString::fromUtf8(line + m_process.readAllStandardError());
        return;
    }
    m_port = quint16(port);
    m_process.setReadChannel(QProcess::StandardError);
}

TdsPeer::~TdsPeer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its stdin is the peer's signal to end; kill it if it does not.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString TdsPeer::oleDbConnectString(const QString& password, const QString& database) const {
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=127.0.0.1,"
                          "%1;User ID=%2;Password=%3;Initial Catalog=%4")
        .arg(m_port)
        .arg(QuoteConnectStringValue(m_user), QuoteConnectStringValue(password),
             QuoteConnectStringValue(database));
}

QString TdsPeer::odbcConnectString(const QString& password) const {
    return QStringLiteral("Driver=FreeTDS;Server=127.0.0.1;Port=%1;UID=%2;PWD=%3;TDS_Version=7.4;"
                          "ClientCharset=UTF-8;APP=VORN for SQL Server")
        .arg(m_port)
        .arg(OdbcValue(m_user), OdbcValue(password));
}

void TdsPeer::readLog() {
    m_pending += m_process.readAllStandardError();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

QStringList TdsPeer::log() {
    m_process.waitForReadyRead(0);
    readLog();
    return m_lines;
}

bool TdsPeer::waitForLog(const QString& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readLog();
        for (const QString& line : std::as_const(m_lines))
            if (line.contains(text))
                return true;
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace vorn::test
