/*
 * Builds a database's file groups as client-side objects bound to a provider and forwards their
 * settings, enumerations and checks to the server. List and AddTo both end in Wire. AddTo creates
 * the group first and then rereads the database's groups, so the object holds the server's
 * definition. Each setter changes the server first, and only on a live object, then updates the
 * local definition.
 */
#include "server/FileGroup.h"

#include "server/DBFile.h"
#include "server/Database.h"
#include "server/MemberCollection.h"

namespace vorn {

ObjectRef FileGroup::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

// weak_from_this is empty unless the object is already owned by a shared_ptr, so List and AddTo
// must only be used on objects held by one, or the file collection gets no owner.
void FileGroup::Wire(const std::shared_ptr<Provider>& provider,
                     const std::shared_ptr<Database>& parent) {
    m_parent = parent;
    Attach(provider, RefIn(*parent));
    m_dbFiles = MemberCollection<DBFile>(provider, weak_from_this());
}

QList<std::shared_ptr<FileGroup>> FileGroup::List(const std::shared_ptr<Provider>& provider,
                                                  const std::shared_ptr<Database>& parent,
                                                  const NameFilter& filter) {
    QList<std::shared_ptr<FileGroup>> list;
    for (const FileGroupDef& def : provider->fileGroups(parent->Name())) {
        // An empty filter keeps every group; otherwise only an exact name match ignoring case is
        // kept, so "primary" keeps "PRIMARY".
        if (!filter.name.isEmpty() && def.name.compare(filter.name, Qt::CaseInsensitive) != 0)
            continue;
        auto item = std::make_shared<FileGroup>(def);
        item->Wire(provider, parent);
        list.append(item);
    }
    return list;
}

void FileGroup::AddTo(const std::shared_ptr<Provider>& provider,
                      const std::shared_ptr<Database>& parent) {
    provider->createFileGroup(parent->Name(), m_def);
    // If no returned group matches, m_def stays as sent; if several match ignoring case, the last
    // one wins.
    for (const FileGroupDef& def : provider->fileGroups(parent->Name()))
        if (def.name.compare(m_def.name, Qt::CaseInsensitive) == 0)
            m_def = def;
    Wire(provider, parent);
}

void FileGroup::SetIsDefault(bool isDefault) {
    if (IsLive())
        Server().setProperty(ObjectKind::FileGroup, Ref(), Property::FileGroupDefault, isDefault);
    m_def.isDefault = isDefault;
}

void FileGroup::SetReadOnly(bool readOnly) {
    if (IsLive())
        Server().setProperty(ObjectKind::FileGroup, Ref(), Property::FileGroupReadOnly, readOnly);
    m_def.readOnly = readOnly;
}

QueryResults FileGroup::EnumFiles() {
    return Server().enumerate(ObjectKind::FileGroup, Ref(), Enumeration::FileGroupFiles);
}

QueryResults FileGroup::EnumObjects() {
    return Server().enumerate(ObjectKind::FileGroup, Ref(), Enumeration::FileGroupObjects);
}

QString FileGroup::CheckFileGroup(bool dataOnly) {
    return Server().maintain(ObjectKind::FileGroup, Ref(), Maintenance::CheckFileGroup, {dataOnly});
}

} // namespace vorn
