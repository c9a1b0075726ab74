/*
 * Reads and writes typed values in an INI document that is loaded into memory when the object is
 * built. Each ReadX looks up the key and returns the caller's default when the key is missing or
 * its text does not parse. Each WriteX only changes the in-memory document until UpdateFile saves
 * it to m_fileName. Colors are stored as integers and date-times as floats. Window positions are
 * stored as a four-item list, written by WriteWindowPosition and split back apart by
 * SplitStoredItems.
 */
#include "core/vnStorage.h"

#include "core/Errors.h"
#include "core/SettingsFolder.h"

namespace vorn {

// Delegates to the path constructor, so the default storage is loaded from the settings folder as
// well.
TvnStorage::TvnStorage()
    : TvnStorage(SettingsFilePath(QStringLiteral("VORN_SS.INI"))) {}

TvnStorage::TvnStorage(QString fileName)
    : m_fileName(std::move(fileName)) {
    // Every later read comes from this snapshot; changes to the file on disk after this point are
    // not seen.
    m_ini.loadFile(m_fileName);
}

qint32 TvnStorage::ReadInteger(const QString& section, const QString& key, qint32 def) const {
    const auto text = m_ini.value(section, key);
    if (!text)
        return def;
    // A value that is present but not an integer gives def, just as a missing key does.
    return ParseIniInteger(*text).value_or(def);
}

QString TvnStorage::ReadString(const QString& section, const QString& key,
                               const QString& def) const {
    return m_ini.value(section, key).value_or(def);
}

bool TvnStorage::ReadBool(const QString& section, const QString& key, bool def) const {
    const auto text = m_ini.value(section, key);
    if (!text)
        return def;
    const auto number = ParseIniInteger(*text);
    // Any integer other than zero counts as true, so "2" reads as true, while text such as "yes"
    // gives def.
    return number ? *number != 0 : def;
}

double TvnStorage::ReadFloat(const QString& section, const QString& key, double def) const {
    const auto text = m_ini.value(section, key);
    if (!text)
        return def;
    return ParseIniFloat(*text).value_or(def);
}

TColor TvnStorage::ReadColor(const QString& section, const QString& key, TColor def) const {
    return ReadInteger(section, key, def);
}

QDateTime TvnStorage::ReadDateTime(const QString& section, const QString& key,
                                   const QDateTime& def) const {
    const auto text = m_ini.value(section, key);
    if (!text)
        return def;
    const auto days = ParseIniFloat(*text);
    // The stored float is a count of days, turned into a date-time by DaysToDateTime; text that
    // does not parse gives def.
    return days ? DaysToDateTime(*days) : def;
}

void TvnStorage::WriteInteger(const QString& section, const QString& key, qint32 value) {
    m_ini.setValue(section, key, QString::number(value));
}

void TvnStorage::WriteString(const QString& section, const QString& key, const QString& value) {
    m_ini.setValue(section, key, value);
}

void TvnStorage::WriteBool(const QString& section, const QString& key, bool value) {
    // Writes "1" or "0", which ReadBool parses back through ParseIniInteger.
    m_ini.setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TvnStorage::WriteFloat(const QString& section, const QString& key, double value) {
    m_ini.setValue(section, key, FormatIniFloat(value));
}

void TvnStorage::WriteColor(const QString& section, const QString& key, TColor value) {
    WriteInteger(section, key, value);
}

void TvnStorage::WriteDateTime(const QString& section, const QString& key, const QDateTime& value) {
    WriteFloat(section, key, DateTimeToDays(value));
}

bool TvnStorage::ValueExists(const QString& section, const QString& key) const {
    return m_ini.value(section, key).has_value();
}

QString TvnStorage::Read(const Setting<const char*>& s) const {
    // The default of a string setting is a const char*, converted here as UTF-8.
    return ReadString(s.section, s.key, QString::fromUtf8(s.defaultValue));
}

void TvnStorage::EraseSections(const QString& prefix, int lastIndex) {
    // The bound is inclusive, so lastIndex + 1 sections are erased; for example, lastIndex 2
    // removes Prefix0, Prefix1 and Prefix2.
    for (int i = 0; i <= lastIndex; ++i)
        m_ini.eraseSection(prefix + QString::number(i));
}

void TvnStorage::UpdateFile() {
    m_ini.saveFile(m_fileName);
}

// Worked example: for "'a,b'x, c", the quoted part gives "a,b", the text up to the comma adds "x",
// and the result is the two items "a,bx" and "c".
QStringList SplitStoredItems(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    auto isSeparator = [](QChar c) {
        // Characters below 0x20 also act as separators, so a tab or a line break ends an item.
        return c == QLatin1Char(',') || c == QLatin1Char(';') || c.unicode() < 0x20;
    };
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one literal quote, so 'it''s' gives it's.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        item += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            // Anything between the closing quote and the separator still belongs to the item.
            while (i < n && !isSeparator(text.at(i)))
                item += text.at(i++);
        } else {
            while (i < n && !isSeparator(text.at(i)))
                item += text.at(i++);
        }
        // Empty items are dropped, so ",,5" yields the single item "5".
        if (!item.isEmpty())
            items << item;
        if (i < n)
            ++i; // the separator
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
    }
    return items;
}

TWindowPosition TvnStorage::ReadWindowPosition(const QString& className) const {
    TWindowPosition position;
    const QStringList items =
        SplitStoredItems(ReadString(QString::fromLatin1(kWindowStatesSection), className, {}));
    // A missing entry, or any item count other than four, returns the all -1 position without
    // raising.
    if (items.size() != 4)
        return position;
    qint32 values[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = ParseIniInteger(items.at(i));
        if (!value)
            throw Exception(
                QStringLiteral("Invalid format for window position storage in INI file"));
        values[i] = *value;
    }
    position.Top = values[0];
    position.Left = values[1];
    position.Width = values[2];
    position.Height = values[3];
    return position;
}

void TvnStorage::WriteWindowPosition(const QString& className, const QRect& bounds) {
    // Written in the same order that ReadWindowPosition reads; for example, QRect(10, 20, 300,
    // 200) is stored as "20,10,300,200".
    WriteString(QString::fromLatin1(kWindowStatesSection), className,
                QStringLiteral("%1,%2,%3,%4")
                    .arg(bounds.top())
                    .arg(bounds.left())
                    .arg(bounds.width())
                    .arg(bounds.height()));
}

} // namespace vorn
