#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Table;

// A column of a table. Built client-side, its properties are set before it is added to a
// table's Columns (or to a client-side table that is then created); a live column reads them
// from the server.
class Column : public ServerObject, public std::enable_shared_from_this<Column> {
public:
    // The column's declared (DEFAULT constraint) default: a name and an expression. Removing it
    // drops the constraint on the server.
    class DeclaredDefault {
    public:
        explicit DeclaredDefault(Column& column)
            : m_column(column) {}
        QString Name() const { return m_column.m_def.declaredDefaultName; }
        void SetName(const QString& name);
        QString Text() const { return m_column.m_def.declaredDefaultText; }
        // On a live column a new text adds the constraint on the server.
        void SetText(const QString& text);
        void Remove();

    private:
        Column& m_column;
    };

    Column()
        : m_declaredDefault(*this) {}
    explicit Column(ColumnDef def)
        : m_def(std::move(def))
        , m_declaredDefault(*this) {}
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::Column; }
    void SetName(const QString& name);
    QString Datatype() const { return m_def.datatype; }
    void SetDatatype(const QString& datatype);
    int Length() const { return m_def.length; }
    void SetLength(int length);
    int NumericPrecision() const { return m_def.precision; }
    void SetNumericPrecision(int precision);
    int NumericScale() const { return m_def.scale; }
    void SetNumericScale(int scale);
    bool AllowNulls() const { return m_def.allowNulls; }
    void SetAllowNulls(bool allow);
    bool InPrimaryKey() const { return m_def.inPrimaryKey; }
    // Only for a column of a table that is being created: it joins the table's primary key.
    void SetInPrimaryKey(bool inKey);
    bool Identity() const { return m_def.identity; }
    void SetIdentity(bool identity);
    qint64 IdentitySeed() const { return m_def.seed; }
    void SetIdentitySeed(qint64 seed);
    qint64 IdentityIncrement() const { return m_def.increment; }
    void SetIdentityIncrement(qint64 increment);
    // The default and rule objects bound to the column (empty when none).
    QString Default() const { return m_def.defaultName; }
    QString DefaultOwner() const { return m_def.defaultOwner; }
    QString Rule() const { return m_def.ruleName; }
    QString RuleOwner() const { return m_def.ruleOwner; }
    DeclaredDefault& DRIDefault() { return m_declaredDefault; }
    // 1-based position in the table.
    int Position() const { return m_def.position; }
    const ColumnDef& Def() const { return m_def; }
    std::shared_ptr<Table> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Column>> List(const std::shared_ptr<Provider>& provider,
                                               const std::shared_ptr<Table>& parent,
                                               const NameFilter& filter = {});
    // The members built from definitions already read (a table pane's one call for many tables).
    static QList<std::shared_ptr<Column>> FromDefs(const std::shared_ptr<Provider>& provider,
                                                   const std::shared_ptr<Table>& parent,
                                                   const QList<ColumnDef>& defs);
    // Adds this client-side column to the table on the server (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent);

private:
    ObjectRef RefIn(const Table& parent) const;
    // The definition of a live column is the server's; it changes only through operations.
    void RequireClientSide() const;

    ColumnDef m_def;
    std::weak_ptr<Table> m_parent;
    DeclaredDefault m_declaredDefault;
};

} // namespace vorn
