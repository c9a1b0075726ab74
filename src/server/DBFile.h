#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class FileGroup;

// A data file of a file group. Its sizes and growth are set before Add.
class DBFile : public ServerObject, public std::enable_shared_from_this<DBFile> {
public:
    DBFile() = default;
    explicit DBFile(DBFileDef def)
        : m_def(std::move(def)) {}

    QString Name() const { return m_def.name; }
    void SetName(const QString& name) { m_def.name = name; }
    const DBFileDef& Def() const { return m_def; }
    QString PhysicalName() const { return m_def.physicalName; }
    void SetPhysicalName(const QString& path) { m_def.physicalName = path; }
    // Megabytes; a maximum size of -1 is unlimited.
    double Size() const { return m_def.sizeMB; }
    void SetSize(double megabytes) { m_def.sizeMB = megabytes; }
    double MaximumSize() const { return m_def.maximumSizeMB; }
    void SetMaximumSize(double megabytes) { m_def.maximumSizeMB = megabytes; }
    // Growth in percent (growth type 1) or megabytes (0).
    double FileGrowth() const { return m_def.growth; }
    void SetFileGrowth(double growth) { m_def.growth = growth; }
    int FileGrowthType() const { return m_def.growthType; }
    void SetFileGrowthType(int type) { m_def.growthType = type; }
    bool PrimaryFile() const { return m_def.isPrimary; }
    std::shared_ptr<FileGroup> Parent() const { return m_parent.lock(); }

    // Drops the object on the server.
    void Remove();
    // Its DDL (script type 4 = the creation script); written to filePath when one is given.
    QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4);

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<DBFile>> List(const std::shared_ptr<Provider>& provider,
                                               const std::shared_ptr<FileGroup>& parent,
                                               const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<FileGroup>& parent);

private:
    ObjectRef RefIn(const FileGroup& parent) const;

    DBFileDef m_def;
    std::weak_ptr<FileGroup> m_parent;
};

} // namespace vorn
