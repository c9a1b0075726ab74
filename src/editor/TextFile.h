#pragma once

#include <QString>

namespace vorn {

// How a text file was stored, so it is saved the way it was read.
enum class TextEncoding {
    Utf8,    // no byte order mark (also every new file)
    Utf8Bom, // UTF-8 with its byte order mark
    Utf16LE, // with a byte order mark
    Utf16BE, // with a byte order mark
    Latin1,  // bytes that are not valid UTF-8
};

struct TTextFileContents {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes file bytes: a byte order mark decides; without one, UTF-8 when the bytes are valid
// UTF-8, else Latin-1.
TTextFileContents DecodeTextFile(const QByteArray& bytes);
QByteArray EncodeTextFile(const QString& text, TextEncoding encoding);

// Reads a file; raises EInOutError naming the file when it cannot be read.
TTextFileContents ReadTextFile(const QString& fileName);
// Writes the whole text to a temporary file beside the target and renames it into place, so a
// crash or a full disk never leaves half a file; raises EInOutError naming the file (the target
// is then unchanged).
void WriteTextFile(const QString& fileName, const QString& text, TextEncoding encoding);
// The same for bytes already encoded.
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes);

} // namespace vorn
