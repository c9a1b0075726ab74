/*
 * Column objects of a table. A client-side column collects its definition through setters, and
 * each setter refuses once the column is live. List and FromDefs build live columns from the
 * provider's definitions, attached under the table's database, owner and name. AddTo adds a
 * client-side column to the table on the server and reads its definition back. DeclaredDefault is
 * the exception to the client-side-only rule: it changes the DEFAULT constraint on a live column
 * through the server.
 */
#include "server/Column.h"

#include "server/Table.h"

namespace vorn {

ObjectRef Column::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

void Column::RequireClientSide() const {
    // Every column setter goes through this check, so a live column's definition changes only when
    // it is read back from the server.
    if (IsLive())
        throw EOleException(QStringLiteral("The property of column '%1' cannot be changed after "
                                           "the column has been created.")
                                .arg(m_def.name),
                            OleCode::PropertyReadOnly);
}

void Column::SetName(const QString& name) {
    RequireClientSide();
    m_def.name = name;
}

void Column::SetDatatype(const QString& datatype) {
    RequireClientSide();
    m_def.datatype = datatype;
}

void Column::SetLength(int length) {
    RequireClientSide();
    m_def.length = length;
}

void Column::SetNumericPrecision(int precision) {
    RequireClientSide();
    m_def.precision = precision;
}

void Column::SetNumericScale(int scale) {
    RequireClientSide();
    m_def.scale = scale;
}

void Column::SetAllowNulls(bool allow) {
    RequireClientSide();
    m_def.allowNulls = allow;
}

void Column::SetInPrimaryKey(bool inKey) {
    RequireClientSide();
    m_def.inPrimaryKey = inKey;
}

void Column::SetIdentity(bool identity) {
    RequireClientSide();
    m_def.identity = identity;
}

void Column::SetIdentitySeed(qint64 seed) {
    RequireClientSide();
    m_def.seed = seed;
}

void Column::SetIdentityIncrement(qint64 increment) {
    RequireClientSide();
    m_def.increment = increment;
}

void Column::DeclaredDefault::SetName(const QString& name) {
    // The constraint name can be set only before the column exists; on a live column it is sent
    // along with a new text.
    m_column.RequireClientSide();
    m_column.m_def.declaredDefaultName = name;
}

void Column::DeclaredDefault::SetText(const QString& text) {
    if (m_column.IsLive()) {
        // The name and the text are sent as a pair, and the name may be empty.
        m_column.Server().setProperty(ObjectKind::Column, m_column.Ref(), Property::DeclaredDefault,
                                      QStringList{m_column.m_def.declaredDefaultName, text});
        const auto parent = m_column.Parent();
        // The server names the constraint when no name was given; read it back.
        if (parent)
            for (const ColumnDef& def : m_column.Server().columns(parent->Ref()))
                if (def.name.compare(m_column.m_def.name, Qt::CaseInsensitive) == 0)
                    m_column.m_def.declaredDefaultName = def.declaredDefaultName;
    }
    // Both branches store the text, so a client-side column carries it into AddTo.
    m_column.m_def.declaredDefaultText = text;
}

void Column::DeclaredDefault::Remove() {
    // An empty string removes the constraint on the server. The local name and text are cleared
    // whether or not the column is live.
    if (m_column.IsLive())
        m_column.Server().setProperty(ObjectKind::Column, m_column.Ref(), Property::DeclaredDefault,
                                      QString());
    m_column.m_def.declaredDefaultName.clear();
    m_column.m_def.declaredDefaultText.clear();
}

QList<std::shared_ptr<Column>> Column::List(const std::shared_ptr<Provider>& provider,
                                            const std::shared_ptr<Table>& parent,
                                            const NameFilter& filter) {
    // The filter is applied after reading every column of the table, so even a lookup by one name
    // costs a full read.
    QList<ColumnDef> defs = provider->columns(parent->Ref());
    if (!filter.name.isEmpty())
        defs.removeIf([&](const ColumnDef& def) {
            return def.name.compare(filter.name, Qt::CaseInsensitive) != 0;
        });
    return FromDefs(provider, parent, defs);
}

QList<std::shared_ptr<Column>> Column::FromDefs(const std::shared_ptr<Provider>& provider,
                                                const std::shared_ptr<Table>& parent,
                                                const QList<ColumnDef>& defs) {
    QList<std::shared_ptr<Column>> list;
    list.reserve(defs.size());
    for (const ColumnDef& def : defs) {
        auto item = std::make_shared<Column>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Column::AddTo(const std::shared_ptr<Provider>& provider,
                   const std::shared_ptr<Table>& parent) {
    provider->addColumn(parent->Ref(), m_def);
    // The definition is read back to take the server's values, such as the position. Names are
    // matched trimmed; when nothing matches, the client-side definition is kept.
    for (const ColumnDef& def : provider->columns(parent->Ref()))
        if (def.name.compare(m_def.name.trimmed(), Qt::CaseInsensitive) == 0)
            m_def = def;
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

} // namespace vorn
