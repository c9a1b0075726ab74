#pragma once

#include "server/DatabaseFile.h"

#include <QString>
#include <memory>

namespace vorn {

class FileGroup;

// A data file of a file group. Its sizes and growth are set before Add.
class DBFile : public DatabaseFile, public std::enable_shared_from_this<DBFile> {
public:
    DBFile() = default;
    explicit DBFile(DBFileDef def)
        : DatabaseFile(std::move(def)) {}

    ObjectKind Kind() const override { return ObjectKind::DBFile; }
    bool PrimaryFile() const { return m_def.isPrimary; }
    std::shared_ptr<FileGroup> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<DBFile>> List(const std::shared_ptr<Provider>& provider,
                                               const std::shared_ptr<FileGroup>& parent,
                                               const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<FileGroup>& parent);

private:
    ObjectRef RefIn(const FileGroup& parent) const;

    std::weak_ptr<FileGroup> m_parent;
};

} // namespace vorn
