/*
 * Shared mechanics of views, stored procedures, rules and defaults. ReadDefs picks the provider
 * listing for the kind. ListOf and Bind attach each definition to its database. AddTo creates the
 * object, binds it, then reloads it so it shows the server's form. Text is read lazily for a live
 * object whose listing left it out, then kept in m_loadedText.
 */
#include "server/CodeObject.h"

#include "core/CodeText.h"
#include "server/Database.h"

namespace vorn {

QList<CodeObjectDef> CodeObject::ReadDefs(ObjectKind kind, Provider& provider,
                                          const Database& parent, const NameFilter& filter) {
    switch (kind) {
    case ObjectKind::View:
        return provider.views(parent.Name(), filter);
    case ObjectKind::StoredProcedure:
        return provider.storedProcedures(parent.Name(), filter);
    case ObjectKind::Rule:
        return provider.rules(parent.Name(), filter);
    default:
        // Any other kind, including Default, reads the defaults listing.
        return provider.defaults(parent.Name(), filter);
    }
}

QString CodeObject::Text() const {
    if (m_def.hasText || !IsLive())
        return m_def.text;
    // The first read is cached even when nothing is found: an empty result caches an empty string
    // and is not read again.
    if (!m_loadedText) {
        const auto parent = Parent();
        // The database is held weakly, so a closed connection leaves no parent to read through.
        if (!parent)
            throw EOleException(QStringLiteral("The text of '%1' cannot be read: its database "
                                               "has been released (the connection was closed).")
                                    .arg(m_def.name),
                                OleCode::Generic);
        const QList<CodeObjectDef> found =
            ReadDefs(m_kind, Server(), *parent, NameFilter{m_def.owner, m_def.name});
        m_loadedText = found.isEmpty() ? QString() : found.first().text;
    }
    return *m_loadedText;
}

ObjectRef CodeObject::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

void CodeObject::Bind(const std::shared_ptr<Provider>& provider,
                      const std::shared_ptr<Database>& parent) {
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void CodeObject::Create(Provider& provider, const Database& parent) {
    if (const auto header = ParseCodeHeader(CodeTokens(m_def.text))) {
        m_def.name = header->name;
        // The owner from the statement replaces the object's owner only when the statement gives
        // one; otherwise the owner set on the object is kept.
        if (!header->owner.isEmpty())
            m_def.owner = header->owner;
    }
    provider.createCodeObject(m_kind, RefIn(parent), m_def.text);
}

void CodeObject::AddTo(const std::shared_ptr<Provider>& provider,
                       const std::shared_ptr<Database>& parent) {
    // Create needs no binding, but Reload needs the Ref and Server that Bind provides, so the
    // order is fixed.
    Create(*provider, *parent);
    Bind(provider, parent);
    Reload();
}

void CodeObject::Reload() {
    const auto parent = RequireParent(m_parent);
    const QList<CodeObjectDef> found =
        ReadDefs(m_kind, Server(), *parent, NameFilter{m_def.owner, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        // The reference keeps the owner read back, so later server calls address the object the
        // server actually holds.
        MutableRef().owner = m_def.owner;
    }
}

void CodeObject::AlterText(const QString& text) {
    if (!IsLive()) {
        m_def.text = text;
        return;
    }
    Server().setProperty(m_kind, Ref(), Property::ObjectText, text);
    // After an alter, the definition is read again so the object shows the server's form of the
    // statement.
    Reload();
}

QueryResults CodeObject::EnumDependencies(int type) {
    return Server().enumerate(m_kind, Ref(), Enumeration::Dependencies, {type});
}

QueryResults CodeObject::ListPermissions(int privilegeMask) {
    return Server().enumerate(m_kind, Ref(), Enumeration::Permissions, {privilegeMask});
}

void CodeObject::SetName(const QString& name) {
    if (IsLive()) {
        // The rename runs on the server first, so a failure leaves the local name unchanged. The
        // collection is notified only after m_def.name holds the new name.
        RenameOnServer(name);
        m_def.name = name;
        NotifyRenamed();
        return;
    }
    m_def.name = name;
}

void CodeObject::SetOwner(const QString& owner) {
    RequireClientSide("Owner");
    m_def.owner = owner;
}

void CodeObject::SetText(const QString& text) {
    RequireClientSide("Text");
    m_def.text = text;
}

} // namespace vorn
