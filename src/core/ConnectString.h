#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// One "key=value" item of a connection string, as written (key spelling kept, blanks trimmed,
// quotes removed from the value).
struct ConnectStringItem {
    QString key;
    QString value;
    friend bool operator==(const ConnectStringItem&, const ConnectStringItem&) = default;
};

// The items of a connection string in the order written. Keys compare case-insensitively; when
// a key is given twice the last value counts, as the drivers read it.
class ConnectStringItems {
public:
    ConnectStringItems() = default;
    explicit ConnectStringItems(QList<ConnectStringItem> items)
        : m_items(std::move(items)) {}

    const QList<ConnectStringItem>& items() const { return m_items; }
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    // Replaces the value of an existing key in place (every occurrence) or appends the key.
    void set(const QString& key, const QString& value);
    // Removes every occurrence of the key; returns whether there was one.
    bool remove(const QString& key);

    // Writes the items back as "key=value;key=value", quoting values that need it.
    QString toString() const;

private:
    QList<ConnectStringItem> m_items;
};

// Splits an OLE DB / ODBC style connection string: items separated by ';', "key=value" with the
// blanks around key and value trimmed; a value that contains ';' (or starts with a quote) is
// enclosed in '"' or '\'' with the quote doubled inside; ODBC's {braced} values are kept as they
// are. Empty items are skipped. A malformed string (an item without '=', an empty key, an
// unterminated quote) raises EOleException saying so.
ConnectStringItems ParseConnectString(const QString& text);

// Quotes a value for a connection string when it needs it (contains ';', '=', a quote, or
// leading/trailing blanks); otherwise returns it unchanged.
QString QuoteConnectStringValue(const QString& value);

} // namespace vorn
