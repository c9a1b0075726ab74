/*
 * Appends error records to a log file in the settings folder, with a time stamp that uses the
 * user's locale separators and with password values masked before anything is written.
 * WriteErrorLog reads the existing log whole, adds one three-line record and replaces the file
 * through QSaveFile. Failures go to standard error and are never rethrown.
 */
#include "core/ErrorLog.h"

#include "core/Errors.h"
#include "core/SettingsFolder.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <cstdio>

namespace vorn {

namespace {

// The first character of a locale format that separates two fields ("HH:mm" -> ':').
QChar separatorIn(const QString& format, QChar fallback) {
    // Letters mark a field, and the first later character that is not a space or quote is the
    // separator: "dd.MM.yyyy" gives '.' and "h:mm AP" gives ':'.
    bool inField = false;
    for (const QChar c : format) {
        if (c.isLetter()) {
            inField = true;
        } else if (inField && c != QLatin1Char(' ') && c != QLatin1Char('\'')) {
            return c;
        }
    }
    return fallback;
}

QString twoDigits(int value) {
    // Taking the value modulo 100 keeps the last two digits, so 2004 gives "04" and 7 gives "07".
    return QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
}

void reportOnStandardError(const QString& what, const QString& path) {
    std::fprintf(stderr, "vorn: %s %s\n", qUtf8Printable(what), qUtf8Printable(path));
}

} // namespace

QString ErrorTimeStamp(const QDateTime& when) {
    const QLocale locale;
    const QChar timeSep = separatorIn(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    const QChar dateSep = separatorIn(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QTime time = when.time();
    const QDate date = when.date();
    // Midnight reads as 12 am and 13:00 as 01 pm.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // Month always comes before day; only the separator characters follow the locale.
    return twoDigits(hour12) + timeSep + twoDigits(time.minute()) +
           (time.hour() < 12 ? QStringLiteral(" am") : QStringLiteral(" pm")) +
           QStringLiteral(" on ") + twoDigits(date.month()) + dateSep + twoDigits(date.day()) +
           dateSep + twoDigits(date.year());
}

QString MaskPasswords(const QString& text) {
    // The value forms mirror the parser: quoted with doubled quotes, braced, or plain up to ';' or
    // a blank. The key and its spacing are kept through \1\2, so "Pwd = 'x'" becomes "Pwd = ***".
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(\b(password|pwd)(\s*=\s*)("(?:[^"]|"")*"|'(?:[^']|'')*'|\{[^}]*\}|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(pattern, QStringLiteral("\\1\\2***"));
    return masked;
}

void WriteErrorLog(const Exception& error) {
    WriteErrorLog(error.className(), error.message());
}

void WriteErrorLog(const QString& className, const QString& message, const QDateTime& when) {
    try {
        const QString path = SettingsFilePath(QStringLiteral("ErrorLog.txt"));
        QByteArray contents;
        QFile existing(path);
        if (existing.exists()) {
            // An existing log that cannot be read is left alone rather than replaced with only the
            // new record.
            if (!existing.open(QIODevice::ReadOnly)) {
                reportOnStandardError(QStringLiteral("cannot read the error log"), path);
                return;
            }
            contents = existing.readAll();
            existing.close();
            // The new record starts on its own line even when the old file lacks a final newline.
            if (!contents.isEmpty() && !contents.endsWith('\n'))
                contents += '\n';
        }
        const QString record = QStringLiteral("Error Time Stamp: ") + ErrorTimeStamp(when) +
                               QStringLiteral("\nError Class: ") + className +
                               QStringLiteral("\nError Message: ") + MaskPasswords(message) +
                               QLatin1Char('\n');
        contents += record.toUtf8();
        // QSaveFile replaces the log only on a successful commit, so a failed write leaves the
        // previous log in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
            !file.commit())
            reportOnStandardError(QStringLiteral("cannot write the error log"), path);
    } catch (...) {
        // Logging must never take the error being handled down with it.
        std::fprintf(stderr, "vorn: the error log could not be written\n");
    }
}

} // namespace vorn
