/*
 * Implements the operations every model object shares: Remove, Script and renaming go through the
 * provider of a live object, and a drop or a new name is reported to the listing collection
 * through its membership hook. Server() raises EOleException for a client-side object, so these
 * calls need the object to be live first.
 */
#include "server/ServerObject.h"

#include "server/Scripter.h"

namespace vorn {

void ServerObject::Remove() {
    Server().drop(Kind(), Ref());
    NotifyRemoved();
}

QString ServerObject::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), Kind(), Ref(), scriptType, filePath, {}, scriptType2);
}

void ServerObject::RequireClientSide(const char* property) const {
    if (IsLive())
        throw EOleException(QStringLiteral("The property %1 of '%2' cannot be changed once the "
                                           "object is on the server.")
                                .arg(QLatin1String(property), Name()),
                            OleCode::PropertyReadOnly);
}

void ServerObject::NotifyRemoved() {
    // The hook may release the last collection reference to this object: keep it until done.
    const MembershipHook hook = std::move(m_membership);
    m_membership = nullptr;
    if (hook)
        hook(this, Change::Removed);
}

void ServerObject::NotifyRenamed() {
    if (m_membership)
        m_membership(this, Change::Renamed);
}

void ServerObject::ApplyName(QString& field, const QString& name) {
    if (!IsLive()) {
        field = name;
        return;
    }
    // The server rename runs before the field changes, so a rename that throws leaves the local
    // name as it was.
    RenameOnServer(name);
    field = name;
    NotifyRenamed();
}

void ServerObject::RenameOnServer(const QString& newName) {
    Server().rename(Kind(), Ref(), newName);
    m_ref.name = newName;
}

} // namespace vorn
