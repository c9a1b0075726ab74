#include "server/View.h"

#include "server/Database.h"
#include "server/Scripter.h"
#include "server/sandbox/CodeText.h"

namespace vorn {

namespace {

// The server creates what the statement names: the name and owner in the text win over the ones
// set on the client-side object.
void TakeNameFromText(CodeObjectDef& def) {
    const auto header = sandbox::ParseCodeHeader(sandbox::CodeTokens(def.text));
    if (!header)
        return;
    def.name = header->name;
    if (!header->owner.isEmpty())
        def.owner = header->owner;
}

} // namespace

ObjectRef View::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<View>> View::List(const std::shared_ptr<Provider>& provider,
                                        const std::shared_ptr<Database>& parent,
                                        const NameFilter& filter) {
    QList<std::shared_ptr<View>> list;
    for (const CodeObjectDef& def : provider->views(parent->Name(), filter)) {
        auto item = std::make_shared<View>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void View::AddTo(const std::shared_ptr<Provider>& provider,
                 const std::shared_ptr<Database>& parent) {
    TakeNameFromText(m_def);
    provider->createCodeObject(ObjectKind::View, RefIn(*parent), m_def.text);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
    Reload();
}

// Reads back what the server keeps (id, owner, creation date, stored text).
void View::Reload() {
    const QList<CodeObjectDef> found =
        Server().views(Ref().database, NameFilter{m_def.owner, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        MutableRef().owner = m_def.owner;
    }
}

void View::Alter(const QString& text) {
    if (!IsLive()) {
        m_def.text = text;
        return;
    }
    Server().setProperty(ObjectKind::View, Ref(), Property::ObjectText, text);
    Reload();
}

QueryResults View::ListColumns() {
    return Server().enumerate(ObjectKind::View, Ref(), Enumeration::ViewColumns);
}

QueryResults View::ListPermissions(int privilegeMask) {
    return Server().enumerate(ObjectKind::View, Ref(), Enumeration::Permissions, {privilegeMask});
}

QueryResults View::EnumDependencies(int type) {
    return Server().enumerate(ObjectKind::View, Ref(), Enumeration::Dependencies, {type});
}

void View::Remove() {
    Server().drop(ObjectKind::View, Ref());
}

QString View::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::View, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn
