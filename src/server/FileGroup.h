#pragma once

#include "server/Collection.h"
#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;
class DBFile;

// A file group of a database with its data files. Default and read-only change on the server at
// once on a live file group (one default file group at a time; PRIMARY is never read-only).
class FileGroup : public ServerObject, public std::enable_shared_from_this<FileGroup> {
public:
    FileGroup() = default;
    explicit FileGroup(FileGroupDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::FileGroup; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    const FileGroupDef& Def() const { return m_def; }

    bool IsDefault() const { return m_def.isDefault; }
    void SetIsDefault(bool isDefault);
    bool ReadOnly() const { return m_def.readOnly; }
    void SetReadOnly(bool readOnly);
    // Megabytes, all its files together.
    double Size() const { return m_def.sizeMB; }

    Collection<DBFile>& DBFiles() { return m_dbFiles; }
    // Its files: 1 logical file name. The objects placed in it: 1 object name.
    QueryResults EnumFiles();
    QueryResults EnumObjects();
    // The server's consistency check of every table in it (data only: without the indexes).
    QString CheckFileGroup(bool dataOnly = false);
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<FileGroup>> List(const std::shared_ptr<Provider>& provider,
                                                  const std::shared_ptr<Database>& parent,
                                                  const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;
    void Wire(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

    FileGroupDef m_def;
    std::weak_ptr<Database> m_parent;
    Collection<DBFile> m_dbFiles;
};

} // namespace vorn
