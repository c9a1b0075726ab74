#pragma once

#include "core/IniDocument.h"
#include "core/IniValues.h"

#include <QDateTime>
#include <QRect>
#include <QString>

namespace vorn {

// A stored window placement; -1 in a field means no value is stored.
struct TWindowPosition {
    qint32 Top = -1;
    qint32 Left = -1;
    qint32 Width = -1;
    qint32 Height = -1;

    bool isStored() const { return Top != -1 || Left != -1 || Width != -1 || Height != -1; }
    friend bool operator==(const TWindowPosition&, const TWindowPosition&) = default;
};

// One typed declaration per setting: its section, key and default live here once, and code reads
// storage.Read(Settings::GridLimit) instead of repeating a string pair and a literal default.
template <typename T> struct Setting {
    const char* section;
    const char* key;
    T defaultValue;
};

// The settings file VORN_SS.INI held in memory. Everything acts on the in-memory document; only
// UpdateFile touches the disk, once, at shut-down.
class TvnStorage {
public:
    // The settings file in the settings folder.
    TvnStorage();
    // A settings file at an explicit path (tests, tools).
    explicit TvnStorage(QString fileName);

    const QString& FileName() const { return m_fileName; }
    IniDocument& IniFile() { return m_ini; }
    const IniDocument& IniFile() const { return m_ini; }

    qint32 ReadInteger(const QString& section, const QString& key, qint32 def) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;
    TColor ReadColor(const QString& section, const QString& key, TColor def) const;
    QDateTime ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const;

    void WriteInteger(const QString& section, const QString& key, qint32 value);
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteColor(const QString& section, const QString& key, TColor value);
    void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);

    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const { return m_ini.hasSection(section); }

    // Typed settings.
    qint32 Read(const Setting<qint32>& s) const {
        return ReadInteger(s.section, s.key, s.defaultValue);
    }
    bool Read(const Setting<bool>& s) const { return ReadBool(s.section, s.key, s.defaultValue); }
    QString Read(const Setting<const char*>& s) const;
    void Write(const Setting<qint32>& s, qint32 v) { WriteInteger(s.section, s.key, v); }
    void Write(const Setting<bool>& s, bool v) { WriteBool(s.section, s.key, v); }
    void Write(const Setting<const char*>& s, const QString& v) {
        WriteString(s.section, s.key, v);
    }

    // Removes one section with its keys (nothing when it is missing).
    void EraseSection(const QString& section) { m_ini.eraseSection(section); }
    // Removes Prefix0 .. Prefix<lastIndex> (lastIndex + 1 sections; missing ones are skipped).
    void EraseSections(const QString& prefix, int lastIndex);

    // Writes the whole document to the settings file. Raises EInOutError when that fails.
    void UpdateFile();

    // Window placement under "Window States (top, left, width, height)", keyed by class name.
    // Raises Exception("Invalid format for window position storage in INI file") for an entry
    // of four items that are not all integers; any other number of items is ignored.
    TWindowPosition ReadWindowPosition(const QString& className) const;
    void WriteWindowPosition(const QString& className, const QRect& bounds);

private:
    QString m_fileName;
    IniDocument m_ini;
};

// Splits a stored list into items: leading blanks skipped; an item ends at ',', ';' or a control
// character; blanks after a separator skipped; an item starting with a single quote runs to the
// closing quote (a doubled quote stands for one); empty items are not counted.
QStringList SplitStoredItems(const QString& text);

inline constexpr const char* kWindowStatesSection = "Window States (top, left, width, height)";

} // namespace vorn
