#include "data/OdbcConnectString.h"

#include "core/ConnectString.h"
#include "core/ProgramInfo.h"

namespace vorn {

namespace {

bool IsFreeTds(const QString& driver) {
    return driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive) ||
           driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
}

bool IsTrue(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1") ||
           v == QLatin1String("sspi") || v == QLatin1String("mandatory") ||
           v == QLatin1String("strict");
}

// The parts of a "Data Source": host, optional port, optional instance.
struct DataSource {
    QString host;
    QString port;
    QString instance;
};

DataSource SplitDataSource(QString text) {
    DataSource ds;
    text = text.trimmed();
    // "tcp:host" and "np:host" name the network library in the data source itself.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon > 0 && colon <= 4 && !text.left(colon).contains(QLatin1Char('\\')))
        text = text.mid(colon + 1);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        ds.port = text.mid(comma + 1).trimmed();
        text = text.left(comma).trimmed();
    }
    const qsizetype slash = text.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        ds.instance = text.mid(slash + 1).trimmed();
        text = text.left(slash).trimmed();
    }
    if (text.isEmpty() || text == QLatin1String(".") ||
        text.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("(localdb)"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("localhost");
    ds.host = text;
    return ds;
}

class OdbcBuilder {
public:
    explicit OdbcBuilder(BraceEscape escape)
        : m_escape(escape) {}
    void add(const QString& key, const QString& value) {
        append(key, QuoteOdbcValue(value, m_escape));
    }
    // A value already in ODBC form ({braced} stays as written).
    void addRaw(const QString& key, const QString& value) {
        if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
            append(key, value);
        else
            add(key, value);
    }
    void addDriver(const QString& driver) {
        // Driver names always go in braces: Microsoft's contain blanks.
        QString escaped = driver;
        escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
        if (!m_text.isEmpty())
            m_text += QLatin1Char(';');
        m_text += QLatin1String("Driver={") + escaped + QLatin1Char('}');
    }
    const QString& text() const { return m_text; }

private:
    void append(const QString& key, const QString& quotedValue) {
        if (!m_text.isEmpty())
            m_text += QLatin1Char(';');
        m_text += key + QLatin1Char('=') + quotedValue;
    }

    BraceEscape m_escape;
    QString m_text;
};

QString Value(const ConnectStringItems& items, const char* key) {
    return items.value(QLatin1String(key)).value_or(QString());
}

// Azure SQL Database's servers, which refuse unencrypted connections.
bool IsAzureSqlHost(const QString& host) {
    return host.trimmed().endsWith(QLatin1String(".database.windows.net"), Qt::CaseInsensitive);
}

// The value of "Authentication" as Microsoft's ODBC driver spells it; raises for a value that
// driver does not document and for Microsoft Entra methods under FreeTDS, which has no
// federated authentication. Empty for no value.
QString AuthenticationFor(const QString& value, bool freeTds, const QString& driver) {
    static const char* const methods[] = {
        "SqlPassword",
        "ActiveDirectoryPassword",
        "ActiveDirectoryIntegrated",
        "ActiveDirectoryInteractive",
        "ActiveDirectoryMsi",
        "ActiveDirectoryServicePrincipal",
    };
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const char* method : methods) {
        if (trimmed.compare(QLatin1String(method), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = QLatin1String(method);
        if (freeTds && name != QLatin1String("SqlPassword"))
            throw ESessionError(
                QStringLiteral("Microsoft Entra authentication (Authentication=%1) needs "
                               "Microsoft's \"ODBC Driver 18 for SQL Server\"; the configured "
                               "driver \"%2\" (FreeTDS) can only log in with SQL logins and "
                               "contained database users.")
                    .arg(name, driver),
                OleCode::Generic);
        return name;
    }
    QStringList known;
    for (const char* method : methods)
        known.append(QLatin1String(method));
    throw ESessionError(QStringLiteral("\"%1\" is not an authentication method of this "
                                       "connection; use one of %2.")
                            .arg(trimmed, known.join(QStringLiteral(", "))),
                        OleCode::Generic);
}

} // namespace

QString QuoteOdbcValue(const QString& value, BraceEscape escape) {
    if (escape == BraceEscape::None) {
        // This parser ends a braced value at "};" or at the end of the string and knows no
        // escape, so a lone '}' needs no braces and stays as it is; "};" cannot be written.
        if (value.contains(QLatin1String("};")))
            throw ESessionError(QStringLiteral("A connection value may not contain \"};\" with "
                                               "this ODBC driver."),
                                OleCode::Generic);
        const bool needs = value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('{')) ||
                           value != value.trimmed();
        return needs ? QLatin1Char('{') + value + QLatin1Char('}') : value;
    }
    const bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                       value.contains(QLatin1Char('}')) || value != value.trimmed();
    if (!needs)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

OdbcConnectString TranslateConnectString(const QString& connectString, const QString& odbcDriver,
                                         const std::optional<Credentials>& credentials) {
    SessionOptions options;
    options.odbcDriver = odbcDriver;
    ResolvedConnection connection;
    connection.text = connectString;
    connection.items = ParseConnectString(connectString);
    connection.target = ClassifyConnectString(connection.items);
    connection.credentials = credentials;
    connection.options = options;
    return TranslateConnectString(connection);
}

OdbcConnectString TranslateConnectString(const ResolvedConnection& connection) {
    const QString& connectString = connection.text;
    const ConnectStringItems& items = connection.items;
    const QString& odbcDriver = connection.options.odbcDriver;
    const std::optional<Credentials>& credentials = connection.credentials;
    OdbcConnectString result;
    result.target = connection.target;

    if (result.target == ConnectTarget::Sandbox) {
        result.text = connectString;
        result.server = Value(items, "Data Source");
        return result;
    }

    if (result.target == ConnectTarget::Odbc) {
        if (credentials) {
            // Rebuilt with ODBC's braces, not the quotes of the stored form.
            ConnectStringItems odbc = items;
            odbc.set(QStringLiteral("UID"), credentials->userName);
            odbc.set(QStringLiteral("PWD"), credentials->password);
            OdbcBuilder b(IsFreeTds(Value(odbc, "Driver")) ? BraceEscape::None
                                                           : BraceEscape::Doubled);
            for (const ConnectStringItem& item : odbc.items())
                b.addRaw(item.key, item.value);
            result.text = b.text();
        } else {
            result.text = connectString;
        }
        for (const char* key : {"DSN", "Server", "Data Source", "Database", "Driver"}) {
            result.server = Value(items, key);
            if (!result.server.isEmpty())
                break;
        }
        return result;
    }

    const QString dataSourceText = Value(items, "Data Source");
    const DataSource ds = SplitDataSource(dataSourceText);
    result.server = dataSourceText.trimmed().isEmpty() ? ds.host : dataSourceText.trimmed();

    bool ok = false;
    const int timeout = Value(items, "Connect Timeout").trimmed().toInt(&ok);
    if (ok && timeout >= 0)
        result.loginTimeout = timeout;

    const QString driver = odbcDriver.trimmed().isEmpty() ? QStringLiteral("FreeTDS") : odbcDriver;
    const bool freeTds = IsFreeTds(driver);
    const bool integrated =
        IsTrue(Value(items, "Integrated Security")) || IsTrue(Value(items, "Trusted_Connection"));
    const QString userName = credentials ? credentials->userName : Value(items, "User ID");
    const QString password = credentials ? credentials->password : Value(items, "Password");
    // "Database" is the OLE DB providers' other name for the catalog.
    QString database = Value(items, "Initial Catalog");
    if (database.isEmpty())
        database = Value(items, "Database");
    QString encrypt = Value(items, "Encrypt").trimmed();
    // Azure SQL Database accepts encrypted connections only: a string that does not say gets
    // encryption rather than a refusal from the server.
    if (encrypt.isEmpty() && IsAzureSqlHost(ds.host))
        encrypt = QStringLiteral("yes");
    const QString authentication =
        AuthenticationFor(Value(items, "Authentication"), freeTds, driver);
    const QString trust = Value(items, "TrustServerCertificate").trimmed();

    // FreeTDS 1.3 (Debian 12) does not read "}}" inside braces as one '}'.
    OdbcBuilder b(freeTds ? BraceEscape::None : BraceEscape::Doubled);
    b.addDriver(driver);
    if (freeTds) {
        // FreeTDS takes an instance as "host\instance" and ignores the port then.
        b.add(QStringLiteral("Server"),
              ds.instance.isEmpty() ? ds.host : ds.host + QLatin1Char('\\') + ds.instance);
        if (!ds.port.isEmpty() && ds.instance.isEmpty())
            b.add(QStringLiteral("Port"), ds.port);
        else if (ds.instance.isEmpty())
            b.add(QStringLiteral("Port"), QStringLiteral("1433"));
        b.add(QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
        b.add(QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
    } else {
        QString server = ds.host;
        if (!ds.instance.isEmpty())
            server += QLatin1Char('\\') + ds.instance;
        if (!ds.port.isEmpty())
            server += QLatin1Char(',') + ds.port;
        const QString library = Value(items, "Network Library").trimmed();
        if (library.compare(QLatin1String("DBMSSOCN"), Qt::CaseInsensitive) == 0)
            server = QLatin1String("tcp:") + server;
        b.add(QStringLiteral("Server"), server);
    }
    if (!database.isEmpty())
        b.add(QStringLiteral("Database"), database);
    if (integrated && !credentials) {
        b.add(QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
    } else {
        if (!userName.isEmpty())
            b.add(QStringLiteral("UID"), userName);
        if (!password.isEmpty() || !userName.isEmpty())
            b.add(QStringLiteral("PWD"), password);
    }
    b.add(QStringLiteral("APP"), ProgramName()); // the server's process list shows it
    if (freeTds) {
        if (!encrypt.isEmpty())
            b.add(QStringLiteral("Encryption"),
                  IsTrue(encrypt) ? QStringLiteral("require") : QStringLiteral("request"));
    } else {
        if (!encrypt.isEmpty())
            b.add(QStringLiteral("Encrypt"),
                  encrypt.compare(QLatin1String("strict"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("strict")
                      : (IsTrue(encrypt) ? QStringLiteral("yes") : QStringLiteral("no")));
        if (!trust.isEmpty())
            b.add(QStringLiteral("TrustServerCertificate"),
                  IsTrue(trust) ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!authentication.isEmpty())
            b.add(QStringLiteral("Authentication"), authentication);
    }
    result.text = b.text();
    return result;
}

} // namespace vorn
