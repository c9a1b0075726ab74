#pragma once

#include "editor/TextFile.h"

#include <QList>
#include <QString>

namespace vorn {

// The text of one modified editor tab as journalled.
struct TJournalEntry {
    QString FileName; // the tab's file, empty for a "<new>" tab
    TextEncoding Encoding = TextEncoding::Utf8;
    QString Text;
    QString Path; // where the entry is stored (set when read)
};

// Keeps the text of every modified editor tab in the settings folder ("Editor journal"), so a
// crash or a kill loses no work: each running program writes into a folder of its own that it
// holds locked; a folder nobody holds is left over from a program that ended without closing
// its tabs, and its entries are offered back at the next start.
class TEditorJournal {
public:
    // Writes an entry whole (temporary file and rename) under a key unique in this program
    // ("<window>-<tab>"). Raises EInOutError.
    static void Write(const QString& key, const TJournalEntry& entry);
    // Removes the entry of a key (its tab was saved, closed or unmodified).
    static void Remove(const QString& key);
    // The entries left over by programs that have ended, oldest folder first, each folder's
    // tabs in the order they were opened.
    static QList<TJournalEntry> Orphans();
    // Removes what Orphans returned (restored or declined).
    static void DiscardOrphans();
    // The folder that holds every program's journal.
    static QString Folder();
    // This program's own folder (created and locked on first use).
    static QString OwnFolder();
};

} // namespace vorn
