#include "editor/EditorJournal.h"

#include "core/SettingsFolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QUuid>
#include <algorithm>
#include <memory>

namespace vorn {

namespace {

const QString kLockName = QStringLiteral("lock");

// This program's folder and the lock that tells other programs it is alive. The settings
// folder may change between tests of one process, so the folder is per settings folder.
struct OwnJournal {
    QString folder;
    std::unique_ptr<QLockFile> lock;

    ~OwnJournal() { let(); }
    // Lets go of the lock. When someone removed the folder (a test's settings folder), there is
    // no lock file left to remove: the object is dropped without unlocking, which would only
    // complain about the missing file.
    void let() {
        if (lock && !QFileInfo::exists(folder))
            static_cast<void>(lock.release());
        lock.reset();
    }
};

OwnJournal& Own() {
    static OwnJournal own;
    const QString base = TEditorJournal::Folder();
    if (own.folder.isEmpty() || QFileInfo(own.folder).absolutePath() != QDir(base).absolutePath() ||
        !QFileInfo::exists(own.folder)) {
        own.let();
        own.folder = base + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(own.folder);
        own.lock = std::make_unique<QLockFile>(own.folder + QLatin1Char('/') + kLockName);
        own.lock->setStaleLockTime(0);
        own.lock->tryLock(0);
    }
    return own;
}

QString EntryPath(const QString& key) {
    return TEditorJournal::OwnFolder() + QLatin1Char('/') + key + QStringLiteral(".json");
}

QStringList OrphanFolders() {
    QStringList folders;
    const QDir base(TEditorJournal::Folder());
    const QString own = QFileInfo(Own().folder).fileName();
    const QFileInfoList subfolders =
        base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : subfolders) {
        if (info.fileName() == own)
            continue;
        // A folder whose lock can be taken belongs to no running program.
        QLockFile lock(info.absoluteFilePath() + QLatin1Char('/') + kLockName);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        folders << info.absoluteFilePath();
    }
    return folders;
}

} // namespace

QString TEditorJournal::Folder() {
    return SettingsFilePath(QStringLiteral("Editor journal"));
}

QString TEditorJournal::OwnFolder() {
    return Own().folder;
}

void TEditorJournal::Write(const QString& key, const TJournalEntry& entry) {
    QJsonObject object;
    object.insert(QStringLiteral("file"), entry.FileName);
    object.insert(QStringLiteral("encoding"), int(entry.Encoding));
    object.insert(QStringLiteral("text"), entry.Text);
    WriteFileAtomically(EntryPath(key), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void TEditorJournal::Remove(const QString& key) {
    QFile::remove(EntryPath(key));
}

QList<TJournalEntry> TEditorJournal::Orphans() {
    QList<TJournalEntry> entries;
    for (const QString& folder : OrphanFolders()) {
        // Entries are named "<window>-<tab>" from one counter: in that order the tabs come
        // back as they were opened (the files' times tie when tabs were journalled together).
        QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted);
        QCollator numeric;
        numeric.setNumericMode(true);
        std::sort(files.begin(), files.end(), [&numeric](const QFileInfo& a, const QFileInfo& b) {
            return numeric.compare(a.completeBaseName(), b.completeBaseName()) < 0;
        });
        for (const QFileInfo& info : files) {
            QFile file(info.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            if (!object.contains(QStringLiteral("text")))
                continue;
            TJournalEntry entry;
            entry.FileName = object.value(QStringLiteral("file")).toString();
            entry.Encoding =
                static_cast<TextEncoding>(object.value(QStringLiteral("encoding")).toInt());
            entry.Text = object.value(QStringLiteral("text")).toString();
            entry.Path = info.absoluteFilePath();
            entries << entry;
        }
    }
    return entries;
}

void TEditorJournal::DiscardOrphans() {
    for (const QString& folder : OrphanFolders())
        QDir(folder).removeRecursively();
}

} // namespace vorn
