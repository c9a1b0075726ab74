#pragma once

#include <QDateTime>
#include <QString>

namespace vorn {

class Exception;

// Appends an error to ErrorLog.txt in the settings folder as three lines:
//   Error Time Stamp: 03:07 pm on 12/05/04
//   Error Class: EOleException
//   Error Message: Login failed
// The file is read whole, extended and written back through a temporary file. Never throws: a
// folder that cannot be written is reported on standard error, so the error being handled can
// still be shown. Anything that looks like a password ("Password=...", "PWD=...") is masked.
void WriteErrorLog(const Exception& error);
void WriteErrorLog(const QString& className, const QString& message,
                   const QDateTime& when = QDateTime::currentDateTime());

// The "03:07 pm on 12/05/04" stamp, with the user's time and date separators.
QString ErrorTimeStamp(const QDateTime& when);

// Masks password values in connection strings and similar text.
QString MaskPasswords(const QString& text);

} // namespace vorn
