#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// An in-memory INI document with the loading, matching and writing rules the settings file has
// always had:
// - every line is trimmed; empty lines and lines starting with ';' are dropped;
// - "[name]" starts a section (name trimmed); lines before the first section are dropped;
// - "key = value" loses the blanks around key and value; a line without '=' is a key with an
//   empty value;
// - section and key names match case-insensitively; new sections go after the existing ones,
//   new keys at the end of their section, an existing key is replaced in place;
// - written back as "[Section]", one "Key=Value" line per key, then an empty line.
// Dropped lines do not come back when the document is written.
class IniDocument {
public:
    void parse(const QString& text);
    QString toText() const;

    // Loads the file; a missing file gives an empty document. Returns false when it was missing.
    bool loadFile(const QString& path);
    // Writes the whole document to a temporary file and renames it into place, so a crash never
    // leaves half a file. Raises EInOutError when the file cannot be written.
    void saveFile(const QString& path) const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    bool hasSection(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool isEmpty() const { return m_sections.isEmpty(); }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Entry* findEntry(const Section& section, const QString& key);

    QList<Section> m_sections;
};

} // namespace vorn
