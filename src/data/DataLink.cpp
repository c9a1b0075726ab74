/*
 * Finds, reads and writes .udl data link files kept in the "Data Links" folder under the settings
 * folder. Reading decodes the bytes by their byte order mark, or by a guess when there is none,
 * and takes the last line that is not blank, a comment or the [oledb] header as the connection
 * string. Writing always produces UTF-16LE with a mark, a header and a comment line, and saves
 * through QSaveFile. ResolveDataLink turns a "File Name=..." string into the file's connection
 * string, with the caller's other items laid over it.
 */
#include "data/DataLink.h"

#include "core/ConnectString.h"
#include "core/Errors.h"
#include "core/SettingsFolder.h"
#include "data/Session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace vorn {

namespace {

// Checks the marks in this order: FF FE (UTF-16LE), FE FF (UTF-16BE), then EF BB BF (UTF-8). The
// mark itself is dropped before decoding.
QString DecodeDataLink(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        return decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        auto decode = QStringDecoder(QStringDecoder::Utf16BE);
        return decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // UTF-16 without a mark still shows itself by its zero high bytes.
    if (bytes.size() >= 2 && bytes[1] == '\0' && bytes[0] != '\0') {
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        return decode(bytes);
    }
    // With no mark and no zero second byte, the bytes are decoded as UTF-8.
    return QString::fromUtf8(bytes);
}

} // namespace

QString DataLinkFolder() {
    return SettingsFilePath(QStringLiteral("Data Links"));
}

QStringList ListDataLinkFiles() {
    QDir dir(DataLinkFolder());
    if (!dir.exists())
        return {};
    // Returns bare file names, not full paths, sorted by name ignoring case; the result is empty
    // when the folder does not exist.
    return dir.entryList({QStringLiteral("*.udl"), QStringLiteral("*.UDL")},
                         QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

QString ReadDataLinkFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Cannot open data link file \"%1\": %2").arg(path, file.errorString()));
    const QString text = DecodeDataLink(file.readAll());
    QString last;
    // Accepts CRLF, LF or lone CR line endings, so files written on any platform split the same
    // way.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0)
            continue;
        // The last remaining line wins, so if a file holds two connection strings, the later one
        // is used.
        last = line;
    }
    if (last.isEmpty())
        throw ESessionError(
            QStringLiteral("The data link file \"%1\" holds no connection string").arg(path),
            OleCode::Generic);
    return last;
}

void WriteDataLinkFile(const QString& path, const QString& connectString) {
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB "
                                        "initstring\r\n") +
                         connectString + QStringLiteral("\r\n");
    auto encode = QStringEncoder(QStringEncoder::Utf16LE);
    // The byte order mark is written first so that DecodeDataLink picks UTF-16LE when the file is
    // read back.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += encode(text);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(
            QStringLiteral("Cannot write data link file \"%1\": %2").arg(path, file.errorString()));
}

QString DataLinkPath(const QString& connectString) {
    // Only a string that begins with "file name" (ignoring case and leading blanks) is treated as
    // a link; any other string returns empty without being parsed.
    if (!connectString.trimmed().startsWith(QLatin1String("file name"), Qt::CaseInsensitive))
        return {};
    const ConnectStringItems items = ParseConnectString(connectString);
    return items.value(QStringLiteral("File Name")).value_or(QString());
}

QString ResolveDataLink(const QString& connectString) {
    const QString path = DataLinkPath(connectString);
    if (path.isEmpty())
        return connectString;
    ConnectStringItems resolved = ParseConnectString(ReadDataLinkFile(path));
    const ConnectStringItems own = ParseConnectString(connectString);
    for (const ConnectStringItem& item : own.items()) {
        // Every item of the caller's own string except File Name is set over the file's items; for
        // example, "File Name=x.udl;User ID=bob" over a file holding "User ID=sa" ends up with
        // User ID bob.
        if (item.key.compare(QLatin1String("File Name"), Qt::CaseInsensitive) != 0)
            resolved.set(item.key, item.value);
    }
    return resolved.toString();
}

} // namespace vorn
