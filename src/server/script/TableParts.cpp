#include "server/script/TableParts.h"

#include "core/QuoteName.h"
#include "server/Datatypes.h"
#include "server/script/ExistenceChecks.h"
#include "server/script/ScriptText.h"
#include "server/script/ScriptWriter.h"

#include <QStringList>

namespace vorn {

namespace {

// An expression as the catalog keeps it is already parenthesised; one typed without gets them.
QString Parenthesised(const QString& expression) {
    const QString trimmed = expression.trimmed();
    if (trimmed.startsWith(QLatin1Char('(')) && trimmed.endsWith(QLatin1Char(')')))
        return trimmed;
    return QStringLiteral("(%1)").arg(trimmed);
}

QString ActionText(ReferentialAction action) {
    switch (action) {
    case ReferentialAction::NoAction:
        return QStringLiteral("NO ACTION");
    case ReferentialAction::Cascade:
        return QStringLiteral("CASCADE");
    case ReferentialAction::SetNull:
        return QStringLiteral("SET NULL");
    case ReferentialAction::SetDefault:
        return QStringLiteral("SET DEFAULT");
    }
    return {};
}

QString QuotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QuoteName(name));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString ColumnTypeText(const QString& datatype, int length, int precision, int scale) {
    const int index = DatatypeIndex(datatype);
    if (index == 0)
        return QuoteName(datatype);
    const QString name = datatype.trimmed().toLower();
    switch (index) {
    case 2:  // binary
    case 4:  // char
    case 11: // nchar
    case 14: // nvarchar
    case 25: // varbinary
    case 26: // varchar
        return length < 0 ? name + QStringLiteral("(max)")
                          : QStringLiteral("%1(%2)").arg(name).arg(length);
    case 6:  // decimal
    case 13: // numeric
        return QStringLiteral("%1(%2, %3)").arg(name).arg(precision).arg(scale);
    default:
        return name;
    }
}

TableParts::TableParts(const TableDef& table, const QString& name, const QString& databaseCollation,
                       const ScriptOptions& options)
    : m_table(table)
    , m_tableName(script::ObjectName(table.owner, name, options.has(ScriptFlag::OwnerQualify)))
    , m_databaseCollation(databaseCollation)
    , m_options(options) {}

QString TableParts::ownedName(const QString& owner, const QString& name) const {
    return script::ObjectName(owner.isEmpty() ? m_table.owner : owner, name,
                              m_options.has(ScriptFlag::OwnerQualify));
}

QString TableParts::guard(const QString& condition) const {
    return m_options.checks() ? condition : QString();
}

QString TableParts::columnText(const ColumnDef& column, bool withDefault) const {
    QString text = QuoteName(column.name);
    if (!column.computedText.trimmed().isEmpty())
        return text + QStringLiteral(" AS ") + Parenthesised(column.computedText);
    text += QLatin1Char(' ') +
            ColumnTypeText(column.datatype, column.length, column.precision, column.scale);
    if (!column.collation.isEmpty() &&
        column.collation.compare(m_databaseCollation, Qt::CaseInsensitive) != 0)
        text += QStringLiteral(" COLLATE ") + column.collation;
    if (column.identity && !m_options.has(ScriptFlag::NoIdentity))
        text += QStringLiteral(" IDENTITY(%1, %2)").arg(column.seed).arg(column.increment);
    text += column.allowNulls ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (withDefault && !column.declaredDefaultText.trimmed().isEmpty()) {
        if (!column.declaredDefaultName.isEmpty())
            text += QStringLiteral(" CONSTRAINT ") + QuoteName(column.declaredDefaultName);
        text += QStringLiteral(" DEFAULT ") + Parenthesised(column.declaredDefaultText);
    }
    return text;
}

QString TableParts::indexColumns(const IndexDef& index) const {
    QStringList columns;
    for (int i = 0; i < index.columns.size(); ++i)
        columns.append(QuoteName(index.columns.at(i)) + (index.descending.value(i)
                                                             ? QStringLiteral(" DESC")
                                                             : QStringLiteral(" ASC")));
    return QStringLiteral("(%1)").arg(columns.join(QStringLiteral(", ")));
}

QString TableParts::indexOptions(const IndexDef& index, bool constraint) const {
    const bool pad = index.type & IndexType::PadIndex;
    const bool ignoreDuplicates = index.type & IndexType::IgnoreDuplicateKeys;
    QStringList options;
    if (m_options.legacy()) {
        // SQL Server 2000 takes only the fill factor on a constraint, and bare option words on
        // CREATE INDEX.
        if (!constraint && pad)
            options.append(QStringLiteral("PAD_INDEX"));
        if (index.fillFactor > 0)
            options.append(QStringLiteral("FILLFACTOR = %1").arg(index.fillFactor));
        if (!constraint && ignoreDuplicates)
            options.append(QStringLiteral("IGNORE_DUP_KEY"));
        if (!constraint && index.noRecompute)
            options.append(QStringLiteral("STATISTICS_NORECOMPUTE"));
        return options.isEmpty() ? QString()
                                 : QStringLiteral(" WITH ") + options.join(QStringLiteral(", "));
    }
    if (pad)
        options.append(QStringLiteral("PAD_INDEX = ON"));
    if (index.fillFactor > 0)
        options.append(QStringLiteral("FILLFACTOR = %1").arg(index.fillFactor));
    if (ignoreDuplicates)
        options.append(QStringLiteral("IGNORE_DUP_KEY = ON"));
    if (index.noRecompute)
        options.append(QStringLiteral("STATISTICS_NORECOMPUTE = ON"));
    return options.isEmpty() ? QString()
                             : QStringLiteral(" WITH (%1)").arg(options.join(QStringLiteral(", ")));
}

QString TableParts::onFileGroup(const QString& fileGroup) const {
    return fileGroup.isEmpty() ? QString() : QStringLiteral(" ON ") + QuoteName(fileGroup);
}

QString TableParts::keyConstraintText(const IndexDef& index) const {
    const bool primary = index.type & IndexType::PrimaryKey;
    return QStringLiteral("CONSTRAINT %1 %2 %3 %4%5%6")
        .arg(QuoteName(index.name),
             primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"),
             (index.type & IndexType::Clustered) ? QStringLiteral("CLUSTERED")
                                                 : QStringLiteral("NONCLUSTERED"),
             indexColumns(index), indexOptions(index, true), onFileGroup(index.fileGroup));
}

void TableParts::addKeyConstraint(ScriptWriter& writer, const IndexDef& index) const {
    writer.add(
        QStringLiteral("ALTER TABLE %1 ADD %2").arg(m_tableName, keyConstraintText(index)),
        guard(script::Not(script::ObjectExists(m_options.dialect, script::CatalogObject::Constraint,
                                               ownedName({}, index.name)))));
}

void TableParts::addIndex(ScriptWriter& writer, const IndexDef& index) const {
    // The index of a key scripted without its constraint keeps the key's uniqueness.
    const bool unique =
        index.type & (IndexType::Unique | IndexType::PrimaryKey | IndexType::UniqueKey);
    const QString statement =
        QStringLiteral("CREATE %1%2 INDEX %3 ON %4 %5%6%7")
            .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                 (index.type & IndexType::Clustered) ? QStringLiteral("CLUSTERED")
                                                     : QStringLiteral("NONCLUSTERED"),
                 QuoteName(index.name), m_tableName, indexColumns(index),
                 indexOptions(index, false), onFileGroup(index.fileGroup));
    writer.add(statement,
               guard(script::Not(script::IndexExists(m_options.dialect, m_tableName, index.name))));
}

void TableParts::addConstraint(ScriptWriter& writer, const QString& name, const QString& definition,
                               bool enabled) const {
    const QString constraint = ownedName({}, name);
    const QString condition = guard(script::Not(
        script::ObjectExists(m_options.dialect, script::CatalogObject::Constraint, constraint)));
    writer.add(QStringLiteral("ALTER TABLE %1 WITH %2 ADD CONSTRAINT %3 %4")
                   .arg(m_tableName, enabled ? QStringLiteral("CHECK") : QStringLiteral("NOCHECK"),
                        QuoteName(name), definition),
               condition);
    if (!enabled)
        writer.add(QStringLiteral("ALTER TABLE %1 NOCHECK CONSTRAINT %2")
                       .arg(m_tableName, QuoteName(name)));
}

void TableParts::addCheck(ScriptWriter& writer, const CheckDef& check) const {
    addConstraint(
        writer, check.name,
        QStringLiteral("CHECK %1%2")
            .arg(check.excludeReplication ? QStringLiteral("NOT FOR REPLICATION ") : QString(),
                 Parenthesised(check.text)),
        check.checked);
}

void TableParts::addForeignKey(ScriptWriter& writer, const ForeignKeyDef& foreignKey) const {
    const QString referenced = script::ObjectName(
        foreignKey.referencedOwner.isEmpty() ? m_table.owner : foreignKey.referencedOwner,
        foreignKey.referencedTable, m_options.has(ScriptFlag::OwnerQualify));
    QString definition = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                             .arg(QuotedList(foreignKey.columns), referenced,
                                  QuotedList(foreignKey.referencedColumns));
    if (foreignKey.onDelete != ReferentialAction::NoAction)
        definition += QStringLiteral(" ON DELETE ") + ActionText(foreignKey.onDelete);
    if (foreignKey.onUpdate != ReferentialAction::NoAction)
        definition += QStringLiteral(" ON UPDATE ") + ActionText(foreignKey.onUpdate);
    if (foreignKey.notForReplication)
        definition += QStringLiteral(" NOT FOR REPLICATION");
    addConstraint(writer, foreignKey.name, definition, foreignKey.enabled);
}

void TableParts::addTrigger(ScriptWriter& writer, const TriggerDef& trigger) const {
    writer.add(
        script::NormalizeCode(trigger.text),
        guard(script::Not(script::ObjectExists(m_options.dialect, script::CatalogObject::Trigger,
                                               ownedName(trigger.owner, trigger.name)))),
        true);
    if (!trigger.enabled)
        writer.add(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER %2")
                       .arg(m_tableName, QuoteName(trigger.name)));
}

void TableParts::addBindings(ScriptWriter& writer, const ColumnDef& column,
                             const UserDatatypeDef* type) const {
    const bool qualified = m_options.has(ScriptFlag::OwnerQualify);
    const QString target = script::Literal(m_tableName + QLatin1Char('.') + QuoteName(column.name));
    const auto same = [](const QString& name, const QString& owner, const QString& typeName,
                         const QString& typeOwner) {
        return name.compare(typeName, Qt::CaseInsensitive) == 0 &&
               owner.compare(typeOwner, Qt::CaseInsensitive) == 0;
    };
    const bool defaultOfType = type && same(column.defaultName, column.defaultOwner,
                                            type->defaultName, type->defaultOwner);
    const bool ruleOfType =
        type && same(column.ruleName, column.ruleOwner, type->ruleName, type->ruleOwner);
    if (!column.defaultName.isEmpty() && !defaultOfType)
        writer.add(QStringLiteral("EXEC dbo.sp_bindefault @defname = %1, @objname = %2")
                       .arg(script::Literal(script::ObjectName(column.defaultOwner,
                                                               column.defaultName, qualified)),
                            target));
    if (!column.ruleName.isEmpty() && !ruleOfType)
        writer.add(QStringLiteral("EXEC dbo.sp_bindrule @rulename = %1, @objname = %2")
                       .arg(script::Literal(
                                script::ObjectName(column.ruleOwner, column.ruleName, qualified)),
                            target));
}

void TableParts::dropConstraint(ScriptWriter& writer, const QString& constraint) const {
    writer.add(
        QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(m_tableName, QuoteName(constraint)),
        guard(script::ObjectExists(m_options.dialect, script::CatalogObject::Constraint,
                                   ownedName({}, constraint))));
}

void TableParts::dropIndex(ScriptWriter& writer, const IndexDef& index) const {
    if (index.type & (IndexType::PrimaryKey | IndexType::UniqueKey))
        return dropConstraint(writer, index.name);
    const QString statement =
        m_options.legacy()
            ? QStringLiteral("DROP INDEX %1.%2").arg(m_tableName, QuoteName(index.name))
            : QStringLiteral("DROP INDEX %1 ON %2").arg(QuoteName(index.name), m_tableName);
    writer.add(statement, guard(script::IndexExists(m_options.dialect, m_tableName, index.name)));
}

} // namespace vorn
