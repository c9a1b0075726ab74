#include "editor/TextFile.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vorn {

namespace {

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

TTextFileContents DecodeTextFile(const QByteArray& bytes) {
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8Bom))
        return {Decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3)),
                TextEncoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE"))
        return {Decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2)),
                TextEncoding::Utf16LE};
    if (bytes.startsWith("\xFE\xFF"))
        return {Decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2)),
                TextEncoding::Utf16BE};
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {text, TextEncoding::Utf8};
    return {QString::fromLatin1(bytes), TextEncoding::Latin1};
}

QByteArray EncodeTextFile(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool le = encoding == TextEncoding::Utf16LE;
        QStringEncoder encoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Latin1:
        // A character Latin-1 cannot hold would be lost: such a text goes out as UTF-8.
        for (const QChar c : text)
            if (c.unicode() > 0xFF)
                return text.toUtf8();
        return text.toLatin1();
    }
    return text.toUtf8();
}

TTextFileContents ReadTextFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return DecodeTextFile(file.readAll());
}

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void WriteTextFile(const QString& fileName, const QString& text, TextEncoding encoding) {
    WriteFileAtomically(fileName, EncodeTextFile(text, encoding));
}

} // namespace vorn
