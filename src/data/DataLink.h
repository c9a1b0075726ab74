#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// Data link files: a connection string kept in a file of its own and named by a registration's
// "FILE NAME=<path>" string. The file is text (UTF-16 LE with a byte-order mark, or UTF-8) with
// an "[oledb]" header, comment lines starting with ';', and the connection string on its last
// other line.

// <settings folder>/Data Links (not created here).
QString DataLinkFolder();

// The data link files (*.udl) in the data link folder, file names only, sorted ignoring case.
QStringList ListDataLinkFiles();

// The connection string in a data link file. Raises EInOutError when the file cannot be read
// and ESessionError when it holds no connection string.
QString ReadDataLinkFile(const QString& path);

// Writes a data link file whole (UTF-16 LE with a byte-order mark), replacing any file of that
// name. Raises EInOutError.
void WriteDataLinkFile(const QString& path, const QString& connectString);

// The path named by a "FILE NAME=" string (key compared ignoring case), or an empty string.
QString DataLinkPath(const QString& connectString);

// A "FILE NAME=" string replaced by the connection string in its file; other keys of the
// string are laid over it. Any other string is returned unchanged.
QString ResolveDataLink(const QString& connectString);

} // namespace vorn
