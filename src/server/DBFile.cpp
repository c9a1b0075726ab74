/*
 * Data files of a file group. List reads the database's files for the group and keeps those whose
 * name matches the filter, ignoring case. AddTo writes the group's name into the definition, has
 * the provider add the file, then binds it to the group. The definition is not read back
 * afterwards.
 */
#include "server/DBFile.h"

#include "server/FileGroup.h"

namespace vorn {

ObjectRef DBFile::RefIn(const FileGroup& parent) const {
    // The reference holds the group's database and name and the file's name; a file has no owner.
    return ObjectRef{parent.Ref().database, {}, m_def.name, {}, parent.Name()};
}

QList<std::shared_ptr<DBFile>> DBFile::List(const std::shared_ptr<Provider>& provider,
                                            const std::shared_ptr<FileGroup>& parent,
                                            const NameFilter& filter) {
    QList<std::shared_ptr<DBFile>> list;
    for (const DBFileDef& def : provider->dataFiles(parent->Ref().database, parent->Name())) {
        if (!filter.name.isEmpty() && def.name.compare(filter.name, Qt::CaseInsensitive) != 0)
            continue;
        auto item = std::make_shared<DBFile>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void DBFile::AddTo(const std::shared_ptr<Provider>& provider,
                   const std::shared_ptr<FileGroup>& parent) {
    // The parent's name replaces any file group set on the object, so the file always goes into
    // the group it is added to.
    m_def.fileGroup = parent->Name();
    provider->addDataFile(parent->Ref().database, m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

} // namespace vorn
