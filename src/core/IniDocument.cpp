/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of key/value
 * entries, with names matched case-insensitively through sameName. loadFile decodes and parses a
 * whole file, replacing everything held. Lookups and edits work on the lists, and saveFile writes
 * toText() back through QSaveFile, throwing EInOutError on failure. Parsing drops comments and
 * blank lines, so a saved file no longer has them.
 */
#include "core/IniDocument.h"

#include "core/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace vorn {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Settings files are UTF-8; a file written by an older Windows build may be in the ANSI code
// page, which Latin-1 reads without losing a byte.
QString decodeFile(const QByteArray& bytes) {
    // The whole file is decoded as UTF-8; if any sequence is invalid, it is decoded again entirely
    // as Latin-1. A leading byte order mark is then removed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

void IniDocument::parse(const QString& text) {
    m_sections.clear();
    Section* current = nullptr;
    // Splitting on '\n' alone works for CRLF files because trimmed() removes the trailing '\r'.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Only ';' starts a comment here; a line starting with '#' is read as a key.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section named twice in the file is merged into its first occurrence.
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        // Lines before the first section header are dropped.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Entry entry;
        // A line without '=' becomes a key with an empty value, which toText writes back as
        // "key=". Otherwise the split is at the first '=', so the value may contain '='.
        if (eq < 0) {
            entry.key = line;
        } else {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        // Duplicate keys are all kept, and findEntry returns the first one, so value() reads the
        // first occurrence.
        current->entries.append(entry);
    }
}

QString IniDocument::toText() const {
    QString text;
    for (const Section& section : m_sections) {
        // Every section is followed by a blank line; a document with no sections gives empty text.
        text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        for (const Entry& entry : section.entries)
            text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

bool IniDocument::loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Clearing on failure makes a missing file behave as an empty document, which loadFile
        // reports by returning false.
        m_sections.clear();
        return false;
    }
    parse(decodeFile(file.readAll()));
    return true;
}

void IniDocument::saveFile(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    file.write(toText().toUtf8());
    // The target file is replaced only when the commit succeeds; otherwise the previous file stays
    // and EInOutError is raised.
    if (!file.commit())
        throw EInOutError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

// The pointer returned points into m_sections and is valid only until that list is next changed.
const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    for (const Section& section : m_sections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    // This delegates to the const search; casting the result back is sound because *this is not
    // const here.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniDocument::Entry* IniDocument::findEntry(const Section& section, const QString& key) {
    for (const Entry& entry : section.entries)
        if (sameName(entry.key, key))
            return &entry;
    return nullptr;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    const Entry* e = findEntry(*s, key);
    if (!e)
        return std::nullopt;
    return e->value;
}

// A missing section is appended under the spelling given; only the first matching entry is
// updated, and any later duplicates keep their old values.
void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    if (auto* e = const_cast<Entry*>(findEntry(*s, key))) {
        e->value = value;
        return;
    }
    s->entries.append(Entry{key, value});
}

bool IniDocument::hasSection(const QString& section) const {
    return findSection(section) != nullptr;
}

void IniDocument::eraseSection(const QString& section) {
    // Removes every section whose name matches, in any letter case.
    m_sections.removeIf([&](const Section& s) { return sameName(s.name, section); });
}

void IniDocument::deleteKey(const QString& section, const QString& key) {
    // Every entry with the key is removed; a missing section is a no-op.
    if (Section* s = findSection(section))
        s->entries.removeIf([&](const Entry& e) { return sameName(e.key, key); });
}

// Names come in file order, spelled as they were first seen.
QStringList IniDocument::sections() const {
    QStringList names;
    for (const Section& section : m_sections)
        names << section.name;
    return names;
}

// An unknown section gives an empty list, and a duplicated key is listed once per occurrence.
QStringList IniDocument::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->entries)
            names << entry.key;
    return names;
}

} // namespace vorn
