#include "server/StoredProcedure.h"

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

QString Bracketed(QString name) {
    return QLatin1Char('[') + name.replace(QLatin1String("]"), QLatin1String("]]")) +
           QLatin1Char(']');
}

} // namespace

ObjectRef StoredProcedure::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<StoredProcedure>>
StoredProcedure::List(const std::shared_ptr<Provider>& provider,
                      const std::shared_ptr<Database>& parent, const NameFilter& filter) {
    QList<std::shared_ptr<StoredProcedure>> list;
    for (const CodeObjectDef& def : provider->storedProcedures(parent->Name(), filter)) {
        auto item = std::make_shared<StoredProcedure>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void StoredProcedure::AddTo(const std::shared_ptr<Provider>& provider,
                            const std::shared_ptr<Database>& parent) {
    if (m_def.procedureType == 2) {
        // An extended procedure names the library that implements it.
        const QString owner = m_def.owner.isEmpty() ? QStringLiteral("dbo") : m_def.owner;
        provider->execStoredProc(
            parent->Name(), QStringLiteral("dbo.sp_addextendedproc"),
            {Bracketed(owner) + QLatin1Char('.') + Bracketed(m_def.name), m_def.text});
    } else {
        TakeNameFromText(m_def);
        provider->createCodeObject(ObjectKind::StoredProcedure, RefIn(*parent), m_def.text);
    }
    m_parent = parent;
    Attach(provider, RefIn(*parent));
    Reload();
}

void StoredProcedure::Reload() {
    const QList<CodeObjectDef> found =
        Server().storedProcedures(Ref().database, NameFilter{m_def.owner, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        MutableRef().owner = m_def.owner;
    }
}

void StoredProcedure::Alter(const QString& text) {
    if (!IsLive()) {
        m_def.text = text;
        return;
    }
    Server().setProperty(ObjectKind::StoredProcedure, Ref(), Property::ObjectText, text);
    Reload();
}

QueryResults StoredProcedure::EnumParameters() {
    return Server().enumerate(ObjectKind::StoredProcedure, Ref(), Enumeration::ProcedureParameters);
}

QueryResults StoredProcedure::EnumDependencies(int type) {
    return Server().enumerate(ObjectKind::StoredProcedure, Ref(), Enumeration::Dependencies,
                              {type});
}

QueryResults StoredProcedure::ListPermissions(int privilegeMask) {
    return Server().enumerate(ObjectKind::StoredProcedure, Ref(), Enumeration::Permissions,
                              {privilegeMask});
}

void StoredProcedure::Remove() {
    Server().drop(ObjectKind::StoredProcedure, Ref());
}

QString StoredProcedure::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::StoredProcedure, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn
