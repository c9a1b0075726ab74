// Creating databases, tables, columns, indexes, checks, user datatypes, file groups and files
// from the model's definitions.
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/tsql/TsqlOperationNames.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlStatements.h"

#include <cmath>

namespace vorn::tsql {

namespace {

const QString kMaster = QStringLiteral("master");

QString TwoPart(const QString& owner, const QString& name) {
    return owner.isEmpty() ? QuoteName(name)
                           : QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
}

// A Unicode string literal with its quotes doubled.
QString Literal(const QString& text) {
    return QStringLiteral("N'%1'").arg(
        QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
}

// A datatype as a declaration takes it: the name quoted (a bracketed type name is valid), the
// declared length for the character and binary types (-1 is max), precision and scale for
// decimal and numeric.
QString TypeDeclaration(const QString& datatype, int length, int precision, int scale) {
    const QString base = datatype.trimmed().toLower();
    QString text = QuoteName(datatype.trimmed());
    static const QStringList sized = {"char",      "varchar", "binary",
                                      "varbinary", "nchar",   "nvarchar"};
    if (sized.contains(base)) {
        text += length < 0 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(qMax(length, 1));
    } else if (base == QLatin1String("decimal") || base == QLatin1String("numeric")) {
        text += QStringLiteral("(%1,%2)").arg(precision > 0 ? precision : 18).arg(qMax(scale, 0));
    }
    return text;
}

QString ColumnDeclaration(const ColumnDef& column) {
    QString text = QuoteName(column.name) + QLatin1Char(' ') +
                   TypeDeclaration(column.datatype, column.length, column.precision, column.scale);
    if (column.identity)
        text += QStringLiteral(" IDENTITY(%1,%2)").arg(column.seed).arg(column.increment);
    text += column.allowNulls && !column.inPrimaryKey ? QStringLiteral(" NULL")
                                                      : QStringLiteral(" NOT NULL");
    if (!column.declaredDefaultText.trimmed().isEmpty()) {
        if (!column.declaredDefaultName.isEmpty())
            text += QStringLiteral(" CONSTRAINT ") + QuoteName(column.declaredDefaultName);
        text += QStringLiteral(" DEFAULT ") + column.declaredDefaultText.trimmed();
    }
    return text;
}

// Sizes go in kilobytes, so fractions of a megabyte survive.
QString Kilobytes(double megabytes) {
    return QStringLiteral("%1KB").arg(std::llround(megabytes * 1024));
}

QString FileClause(const DBFileDef& file) {
    QString text = QStringLiteral("(NAME = %1, FILENAME = %2")
                       .arg(Literal(file.name), Literal(file.physicalName));
    if (file.sizeMB > 0)
        text += QStringLiteral(", SIZE = ") + Kilobytes(file.sizeMB);
    text += QStringLiteral(", MAXSIZE = ") +
            (file.maximumSizeMB < 0 ? QStringLiteral("UNLIMITED") : Kilobytes(file.maximumSizeMB));
    text += QStringLiteral(", FILEGROWTH = ") +
            (file.growthType == 1 ? QStringLiteral("%1%").arg(std::llround(file.growth))
                                  : Kilobytes(file.growth));
    return text + QLatin1Char(')');
}

bool IsPrimaryGroup(const QString& group) {
    return group.isEmpty() || group.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TsqlProvider::createTable(const QString& database, const TableDef& table,
                               const QList<ColumnDef>& columns) {
    if (columns.isEmpty())
        throw EOleException(QStringLiteral("A table needs at least one column."), OleCode::Generic);
    QStringList declarations;
    QStringList key;
    for (const ColumnDef& column : columns) {
        declarations.append(ColumnDeclaration(column));
        if (column.inPrimaryKey)
            key.append(QuoteName(column.name));
    }
    if (!key.isEmpty())
        declarations.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
    QString placement;
    if (!table.fileGroup.isEmpty())
        placement += QStringLiteral(" ON ") + QuoteName(table.fileGroup);
    if (!table.textFileGroup.isEmpty())
        placement += QStringLiteral(" TEXTIMAGE_ON ") + QuoteName(table.textFileGroup);
    changeIn(
        database, Stmt::CreateTable,
        {TwoPart(table.owner, table.name), declarations.join(QStringLiteral(", ")), placement});
}

void TsqlProvider::addColumn(const ObjectRef& table, const ColumnDef& column) {
    changeIn(table.database, Stmt::AddColumn,
             {TwoPart(table.owner, table.name), ColumnDeclaration(column)});
}

void TsqlProvider::createIndex(const ObjectRef& table, const IndexDef& index) {
    if (index.columns.isEmpty())
        throw EOleException(QStringLiteral("An index needs at least one column."),
                            OleCode::Generic);
    if (index.fillFactor < 0 || index.fillFactor > 100)
        throw EOleException(
            QStringLiteral("The fill factor %1 is out of range; it must be between 0 and 100.")
                .arg(index.fillFactor),
            OleCode::Generic);
    QStringList keys;
    for (qsizetype i = 0; i < index.columns.size(); ++i)
        keys.append(QuoteName(index.columns.at(i)) +
                    (index.descending.value(i) ? QStringLiteral(" DESC") : QString()));
    const QString clustered = (index.type & IndexType::Clustered) != 0
                                  ? QStringLiteral("CLUSTERED")
                                  : QStringLiteral("NONCLUSTERED");
    const bool modern = dialectVersion() >= 9;
    QStringList options;
    const auto option = [&](const char* name, bool on) {
        if (on)
            options.append(modern ? QStringLiteral("%1 = ON").arg(QLatin1String(name))
                                  : QLatin1String(name));
    };
    option("PAD_INDEX", (index.type & IndexType::PadIndex) != 0);
    if (index.fillFactor > 0)
        options.append(QStringLiteral("FILLFACTOR = %1").arg(index.fillFactor));
    const bool constraint = (index.type & (IndexType::PrimaryKey | IndexType::UniqueKey)) != 0;
    // 2000's key constraints take WITH FILLFACTOR and nothing else: PAD_INDEX there is a
    // syntax error, so it is refused before anything is sent.
    if (constraint && !modern && (index.type & IndexType::PadIndex) != 0)
        throw EOleException(
            QStringLiteral("Padding the index of a primary key or unique constraint is not "
                           "available on %1.")
                .arg(ServerVersionText(m_info.majorVersion)),
            OleCode::NotImplemented);
    if (!constraint) {
        option("IGNORE_DUP_KEY", (index.type & IndexType::IgnoreDuplicateKeys) != 0);
        option("DROP_EXISTING", (index.type & IndexType::DropExisting) != 0);
        option("STATISTICS_NORECOMPUTE", index.noRecompute);
    }
    QString tail;
    if (!options.isEmpty())
        tail += modern ? QStringLiteral(" WITH (%1)").arg(options.join(QStringLiteral(", ")))
                       : QStringLiteral(" WITH ") + options.join(QStringLiteral(", "));
    if (!index.fileGroup.isEmpty())
        tail += QStringLiteral(" ON ") + QuoteName(index.fileGroup);
    const QString tableName = TwoPart(table.owner, table.name);
    if (constraint) {
        const QString kind = (index.type & IndexType::PrimaryKey) != 0
                                 ? QStringLiteral("PRIMARY KEY")
                                 : QStringLiteral("UNIQUE");
        changeIn(table.database, Stmt::AddKeyConstraint,
                 {tableName, QuoteName(index.name), kind + QLatin1Char(' ') + clustered,
                  keys.join(QStringLiteral(", ")), tail});
        return;
    }
    const QString unique =
        (index.type & IndexType::Unique) != 0 ? QStringLiteral("UNIQUE ") : QString();
    changeIn(table.database, Stmt::CreateIndex,
             {tableName, unique + clustered + QLatin1Char(' '), QuoteName(index.name),
              keys.join(QStringLiteral(", ")), tail});
}

void TsqlProvider::addCheck(const ObjectRef& table, const CheckDef& check) {
    const QString tableName = TwoPart(table.owner, table.name);
    changeIn(table.database, Stmt::AddCheck,
             {tableName, QuoteName(check.name),
              check.checkExistingRows ? QStringLiteral("CHECK") : QStringLiteral("NOCHECK"),
              check.excludeReplication ? QStringLiteral("NOT FOR REPLICATION ") : QString(),
              check.text.trimmed(),
              check.checked ? QString()
                            : QStringLiteral(" ALTER TABLE %1 NOCHECK CONSTRAINT %2;")
                                  .arg(tableName, QuoteName(check.name))});
}

void TsqlProvider::addForeignKey(const ObjectRef& table, const ForeignKeyDef& foreignKey) {
    // Named as the sandbox names it when no name is given, so the model can address the key.
    QString name = foreignKey.name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("FK_%1_%2").arg(table.name, foreignKey.referencedTable);
    const QString tableName = TwoPart(table.owner, table.name);
    const QString referenced =
        TwoPart(foreignKey.referencedOwner.isEmpty() ? table.owner : foreignKey.referencedOwner,
                foreignKey.referencedTable);
    QStringList columns;
    for (const QString& column : foreignKey.columns)
        columns.append(QuoteName(column));
    QStringList referencedColumns;
    for (const QString& column : foreignKey.referencedColumns)
        referencedColumns.append(QuoteName(column));
    // No referenced columns: the referenced table's primary key, as REFERENCES alone means.
    const QString referencedList =
        referencedColumns.isEmpty()
            ? QString()
            : QStringLiteral(" (%1)").arg(referencedColumns.join(QStringLiteral(", ")));
    // The actions' keywords come from the registry: 2000 knows NO ACTION and CASCADE only.
    const auto action = [this](ReferentialAction what) {
        switch (what) {
        case ReferentialAction::Cascade:
            return statement(Stmt::ActionCascade);
        case ReferentialAction::SetNull:
            return statement(Stmt::ActionSetNull);
        case ReferentialAction::SetDefault:
            return statement(Stmt::ActionSetDefault);
        case ReferentialAction::NoAction:
            break;
        }
        return statement(Stmt::ActionNoAction);
    };
    QString actions;
    if (foreignKey.onDelete != ReferentialAction::NoAction)
        actions += QStringLiteral(" ON DELETE ") + action(foreignKey.onDelete);
    if (foreignKey.onUpdate != ReferentialAction::NoAction)
        actions += QStringLiteral(" ON UPDATE ") + action(foreignKey.onUpdate);
    changeIn(table.database, Stmt::AddForeignKey,
             {tableName, QuoteName(name),
              foreignKey.checkExistingRows ? QStringLiteral("CHECK") : QStringLiteral("NOCHECK"),
              columns.join(QStringLiteral(", ")), referenced + referencedList, actions,
              foreignKey.notForReplication ? QStringLiteral(" NOT FOR REPLICATION") : QString(),
              foreignKey.enabled ? QString()
                                 : QStringLiteral(" ALTER TABLE %1 NOCHECK CONSTRAINT %2;")
                                       .arg(tableName, QuoteName(name))});
}

void TsqlProvider::createUserDatatype(const QString& database, const UserDatatypeDef& type) {
    const QString base = TypeDeclaration(type.baseType, type.length, type.precision, type.scale);
    changeIn(database, Stmt::CreateUserDatatype,
             {TwoPart(type.owner, type.name), base,
              type.allowNulls ? QStringLiteral("NULL") : QStringLiteral("NOT NULL")},
             {{"@name", type.name},
              {"@type", QString(base).remove(QLatin1Char('[')).remove(QLatin1Char(']'))},
              {"@nulls", type.allowNulls ? QStringLiteral("NULL") : QStringLiteral("NOT NULL")}});
}

void TsqlProvider::createFileGroup(const QString& database, const FileGroupDef& fileGroup) {
    require(Feature::FileGroupChanges, QStringLiteral("Creating file groups"));
    changeIn(kMaster, Stmt::CreateFileGroup, {QuoteName(database), QuoteName(fileGroup.name)});
}

void TsqlProvider::addDataFile(const QString& database, const DBFileDef& file) {
    require(Feature::DataFileChanges, QStringLiteral("Adding data files"));
    changeIn(kMaster, Stmt::AddDataFile,
             {QuoteName(database), FileClause(file),
              IsPrimaryGroup(file.fileGroup)
                  ? QString()
                  : QStringLiteral(" TO FILEGROUP ") + QuoteName(file.fileGroup)});
}

void TsqlProvider::addLogFile(const QString& database, const DBFileDef& file) {
    require(Feature::LogFileChanges, QStringLiteral("Adding log files"));
    changeIn(kMaster, Stmt::AddLogFile, {QuoteName(database), FileClause(file)});
}

void TsqlProvider::createDatabase(const DatabaseDef& database, const QList<DBFileDef>& dataFiles,
                                  const QList<DBFileDef>& logFiles) {
    // Where the server places the files itself, a database is created without naming any.
    if (!dataFiles.isEmpty())
        require(Feature::DataFileChanges,
                QStringLiteral("Naming the data files of a new database"));
    if (!logFiles.isEmpty())
        require(Feature::LogFileChanges, QStringLiteral("Naming the log files of a new database"));
    // The primary group's files first, then each further group with its own.
    QString on;
    QStringList primary;
    QStringList groups;
    QMap<QString, QStringList> others;
    for (const DBFileDef& file : dataFiles) {
        if (IsPrimaryGroup(file.fileGroup)) {
            primary.append(FileClause(file));
        } else {
            if (!others.contains(file.fileGroup))
                groups.append(file.fileGroup);
            others[file.fileGroup].append(FileClause(file));
        }
    }
    if (!primary.isEmpty()) {
        on = QStringLiteral(" ON PRIMARY ") + primary.join(QStringLiteral(", "));
        for (const QString& group : groups)
            on += QStringLiteral(", FILEGROUP ") + QuoteName(group) + QLatin1Char(' ') +
                  others.value(group).join(QStringLiteral(", "));
    }
    QStringList logs;
    for (const DBFileDef& file : logFiles)
        logs.append(FileClause(file));
    const QString logOn = logs.isEmpty() || on.isEmpty()
                              ? QString()
                              : QStringLiteral(" LOG ON ") + logs.join(QStringLiteral(", "));
    changeIn(kMaster, Stmt::CreateDatabase, {QuoteName(database.name), on, logOn});
}

} // namespace vorn::tsql
