#pragma once

#include "server/DatabaseFile.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A file of a database's transaction log. Its sizes and growth are set before Add.
class LogFile : public DatabaseFile, public std::enable_shared_from_this<LogFile> {
public:
    LogFile() = default;
    explicit LogFile(DBFileDef def)
        : DatabaseFile(std::move(def)) {}

    // Shrinks the file to newSizeMB (-1: as small as possible) with truncate method 0 truncate,
    // 1 no truncate, 2 truncate only, 3 empty file; returns the server's report.
    ObjectKind Kind() const override { return ObjectKind::LogFile; }
    QString Shrink(double newSizeMB = -1, int truncateMethod = 0);
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<LogFile>> List(const std::shared_ptr<Provider>& provider,
                                                const std::shared_ptr<Database>& parent,
                                                const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;

    std::weak_ptr<Database> m_parent;
};

} // namespace vorn
