#pragma once

#include "server/ProviderTypes.h"
#include "server/script/ScriptOptions.h"

#include <QString>

namespace vorn {

class ScriptWriter;

// The pieces a table script is made of, shared by the whole-table script and the scripts of a
// table's children on their own. Each `add...` appends its statements (with their existence
// guards when the options ask for them) to the writer.
class TableParts {
public:
    // `name` is the table's name in the script (a new name when the script renames it).
    TableParts(const TableDef& table, const QString& name, const QString& databaseCollation,
               const ScriptOptions& options);

    // "[dbo].[Books]" or "[Books]", as the owner qualification says.
    const QString& tableName() const { return m_tableName; }
    // A schema-scoped object of the table's owner (constraints, triggers).
    QString ownedName(const QString& owner, const QString& name) const;

    // "[Price] [dbo].[money_amount] NOT NULL CONSTRAINT [DF_Books_Price] DEFAULT ((0))"
    QString columnText(const ColumnDef& column, bool withDefault) const;
    // "CONSTRAINT [PK_Books] PRIMARY KEY CLUSTERED ([BookId] ASC) WITH (...) ON [PRIMARY]"
    QString keyConstraintText(const IndexDef& index) const;

    void addIndex(ScriptWriter& writer, const IndexDef& index) const;
    void addKeyConstraint(ScriptWriter& writer, const IndexDef& index) const;
    void addCheck(ScriptWriter& writer, const CheckDef& check) const;
    void addForeignKey(ScriptWriter& writer, const ForeignKeyDef& foreignKey) const;
    void addTrigger(ScriptWriter& writer, const TriggerDef& trigger) const;
    // The column's bound default and rule, leaving out those it has from `type` (may be null).
    void addBindings(ScriptWriter& writer, const ColumnDef& column,
                     const UserDatatypeDef* type = nullptr) const;

    void dropConstraint(ScriptWriter& writer, const QString& constraint) const;
    void dropIndex(ScriptWriter& writer, const IndexDef& index) const;

private:
    QString guard(const QString& condition) const;
    QString indexColumns(const IndexDef& index) const;
    QString indexOptions(const IndexDef& index, bool constraint) const;
    QString onFileGroup(const QString& fileGroup) const;
    // ALTER TABLE ... ADD CONSTRAINT, then NOCHECK CONSTRAINT when it is not enforced.
    void addConstraint(ScriptWriter& writer, const QString& name, const QString& definition,
                       bool enabled) const;

    TableDef m_table;
    QString m_tableName;
    QString m_databaseCollation;
    ScriptOptions m_options;
};

// The type as a column declares it: base types in lower case with their length ("varchar(80)",
// "nvarchar(max)", "decimal(4, 2)"), user datatypes bracketed ("[isbn_code]").
QString ColumnTypeText(const QString& datatype, int length, int precision, int scale);

} // namespace vorn
