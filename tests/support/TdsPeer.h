#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vorn::test {

// A scripted SQL Server on 127.0.0.1 for one test: the TDS peer script, started on a free port
// and stopped with the object. The real ODBC driver logs in to it and runs its scripted
// statements (see tests/tds_peer/tds_peer.py for what it answers). Every request the peer
// receives is logged, one line each, so a test can check what the driver sent and wait for a
// request to arrive before it acts.
class TdsPeer {
public:
    explicit TdsPeer(QString user = QStringLiteral("sa"),
                     QString password = QStringLiteral("Secret;1="));
    ~TdsPeer();
    TdsPeer(const TdsPeer&) = delete;
    TdsPeer& operator=(const TdsPeer&) = delete;

    // Whether the peer is listening; otherwise error() says why.
    bool isRunning() const { return m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    // A registration's connection string for the peer, with the given password.
    QString oleDbConnectString(const QString& password,
                               const QString& database = QStringLiteral("master")) const;
    // A plain ODBC connection string for the FreeTDS driver, with the given password.
    QString odbcConnectString(const QString& password) const;

    // The lines the peer has logged so far.
    QStringList log();
    // Waits until a logged line contains text; false after timeoutMs.
    bool waitForLog(const QString& text, int timeoutMs = 10000);

private:
    void readLog();

    QString m_user;
    QString m_password;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QByteArray m_pending;
    QStringList m_lines;
};

} // namespace vorn::test
