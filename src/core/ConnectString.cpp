/*
 * Parses OLE DB and ODBC connection strings into key/value items kept in the order written, and
 * writes items back with the values quoted where needed. ParseConnectString scans the text once.
 * For each item it reads a key up to '=' and then one of three value forms: quoted with doubled
 * quotes inside, braced and kept with its braces, or plain and trimmed up to ';'. Any malformed
 * item throws through malformed(). ConnectStringItems matches keys case-insensitively, and
 * toString rejoins the items with ';' using QuoteConnectStringValue.
 */
#include "core/ConnectString.h"

#include "core/Errors.h"

namespace vorn {

namespace {

// Every parse failure throws this same generic error, and noreturn lets the parser call it in a
// plain if without an else branch.
[[noreturn]] void malformed() {
    throw EOleException(QStringLiteral("The connection string is not well formed: each item must "
                                       "read key=value, and a quoted value must be closed."),
                        OleCode::Generic);
}

// Only these four characters count as blanks for the quoting test and for skipping around quoted
// values, while keys and plain values are trimmed with trimmed(), which strips any whitespace.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

} // namespace

// Searching from the end makes a repeated key yield its last value, so "a=1;A=2" gives "2" for
// "a".
std::optional<QString> ConnectStringItems::value(const QString& key) const {
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it)
        if (it->key.compare(key, Qt::CaseInsensitive) == 0)
            return it->value;
    return std::nullopt;
}

// Overwriting every matching occurrence keeps value() consistent whichever copy it finds last, and
// the original key spelling and position are kept.
void ConnectStringItems::set(const QString& key, const QString& value) {
    bool found = false;
    for (ConnectStringItem& item : m_items) {
        if (item.key.compare(key, Qt::CaseInsensitive) == 0) {
            item.value = value;
            found = true;
        }
    }
    if (!found)
        m_items.append({key, value});
}

// removeIf returns how many items it dropped, so the result is true only when at least one key
// matched.
bool ConnectStringItems::remove(const QString& key) {
    return m_items.removeIf([&](const ConnectStringItem& item) {
        return item.key.compare(key, Qt::CaseInsensitive) == 0;
    }) > 0;
}

// Keys are written as they are and no trailing ';' is added, so an empty list gives an empty
// string.
QString ConnectStringItems::toString() const {
    QStringList parts;
    for (const ConnectStringItem& item : m_items)
        parts << item.key + QLatin1Char('=') + QuoteConnectStringValue(item.value);
    return parts.join(QLatin1Char(';'));
}

QString QuoteConnectStringValue(const QString& value) {
    // A braced value is returned untouched even when it contains ';', which assumes the braces
    // already delimit it.
    if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        return value; // ODBC braces already protect it
    // An empty value needs no quoting and is written as "key=".
    const bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
                       value.contains(QLatin1Char('\'')) || value.contains(QLatin1Char('=')) ||
                       (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!needs)
        return value;
    // Prefer the quote the value does not contain; double it otherwise.
    const QChar quote = value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\''))
                            ? QLatin1Char('\'')
                            : QLatin1Char('"');
    QString escaped = value;
    escaped.replace(quote, QString(2, quote));
    return quote + escaped + quote;
}

ConnectStringItems ParseConnectString(const QString& text) {
    QList<ConnectStringItem> items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Key: up to '=' or ';'.
        const qsizetype keyStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && text.at(i) != QLatin1Char(';'))
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).trimmed();
        // Reaching ';' or the end without '=' is fine for an empty item, so ";;" and a trailing
        // ';' are skipped, but "a=1;flag" throws.
        if (i >= n || text.at(i) == QLatin1Char(';')) {
            if (!key.isEmpty())
                malformed(); // "key" without '='
            ++i;
            continue;
        }
        // An item like "=x" has an empty key and is rejected.
        if (key.isEmpty())
            malformed();
        ++i; // '='
        // Skipping blanks first lets the quote or brace test look at the first visible character
        // of the value.
        while (i < n && isBlank(text.at(i)))
            ++i;
        QString value;
        // Blanks inside the quotes are kept, and a doubled quote stands for one, so 'it''s' reads
        // as it's.
        if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed)
                malformed();
            // After the closing quote only blanks may come before ';', so "'a' b" throws.
            while (i < n && isBlank(text.at(i)))
                ++i;
            if (i < n && text.at(i) != QLatin1Char(';'))
                malformed(); // text after the closing quote
        } else if (i < n && text.at(i) == QLatin1Char('{')) {
            // ODBC braces: everything up to the matching '}' ("}}" stands for one).
            const qsizetype start = i++;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == QLatin1Char('}')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                malformed();
            value = text.mid(start, i - start);
            // Any text between the closing brace and ';' is dropped without an error.
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
            // A plain value runs to the next ';', so "a=b=c" gives the value "b=c".
            value = text.mid(start, i - start).trimmed();
        }
        items.append({key, value});
        // At the end of the text this moves i to n + 1, which ends the loop.
        ++i; // ';'
    }
    return ConnectStringItems(std::move(items));
}

} // namespace vorn
