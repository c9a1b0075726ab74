#pragma once

#include <QStringList>

namespace vorn {

class TvnStorage;

// The SQL editor's recently used files: at most ten full file names, the newest first, kept in
// the "SQLEditorMRUs" section as keys "0", "1", ...
class TEditorMRUs {
public:
    static constexpr int MaxFiles = 10;

    // Reads the section; files that no longer exist are dropped.
    void Load(const TvnStorage& storage);
    // Erases the section and writes the list.
    void Save(TvnStorage& storage) const;

    // A file that was opened: one not in the list goes first unless the list is full (then the
    // list stays as it is); one in the list changes places with the first entry.
    void Opened(const QString& fileName);

    const QStringList& Files() const { return m_files; }

private:
    QStringList m_files;
};

} // namespace vorn
