// Maintenance (index rebuilds, statistics, checks, shrinking), a database's space, bindings of
// defaults and rules, system procedures and exporting rows.
#include "core/CodeText.h"
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/export/DataExporter.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlRows.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

QString TwoPart(const QString& owner, const QString& name) {
    return owner.isEmpty() ? QuoteName(name)
                           : QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
}

// The server's informational messages (DBCC output, "marked for recompilation") and any rows
// it returned, as one text.
QString Report(const ExecuteResult& result) {
    QStringList lines;
    for (const Diagnostic& message : result.messages)
        lines.append(message.message);
    for (const ResultSet& set : rows::Sets(result)) {
        QStringList names;
        for (const ColumnInfo& column : set.columns)
            names.append(column.name);
        lines.append(names.join(QLatin1Char('\t')));
        for (const Row& row : set.rows) {
            QStringList values;
            for (const QVariant& value : row)
                values.append(value.toString());
            lines.append(values.join(QLatin1Char('\t')));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

int Argument(const QVariantList& args, int index, int fallback) {
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toInt() : fallback;
}

} // namespace

QString TsqlProvider::maintain(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                               const QVariantList& args) {
    const bool isIndex = kind == ObjectKind::Index;
    const QString table =
        isIndex ? TwoPart(ref.parentOwner, ref.parentName) : TwoPart(ref.owner, ref.name);
    switch (what) {
    case Maintenance::RebuildIndexes: {
        // The sorted-data option of older servers has no counterpart today: every rebuild sorts.
        const int fill = Argument(args, 1, 0);
        if (fill < 0 || fill > 100)
            throw EOleException(
                QStringLiteral("The fill factor %1 is out of range; it must be between 0 and 100.")
                    .arg(fill),
                OleCode::Generic);
        return Report(changeIn(
            ref.database, Stmt::RebuildIndexes,
            {table, fill > 0 ? QStringLiteral(" WITH (FILLFACTOR = %1)").arg(fill) : QString()},
            {{"@table", table}, {"@fill", fill}}));
    }
    case Maintenance::RebuildIndex:
        return Report(changeIn(ref.database, Stmt::RebuildIndex, {table, QuoteName(ref.name)},
                               {{"@table", table}, {"@name", ref.name}}));
    case Maintenance::UpdateStatistics:
        return Report(
            changeIn(ref.database, Stmt::UpdateStatistics,
                     {table, isIndex ? QLatin1Char(' ') + QuoteName(ref.name) : QString()}));
    case Maintenance::CheckTable:
        return Report(executeIn(ref.database, Stmt::CheckTable, {{"@table", table}}));
    case Maintenance::CheckIndex:
        return Report(
            executeIn(ref.database, Stmt::CheckIndex, {{"@table", table}, {"@name", ref.name}}));
    case Maintenance::CheckFileGroup:
        require(Feature::CheckFileGroup);
        return Report(
            executeIn(ref.database, Stmt::CheckFileGroup,
                      {{"@name", ref.name}, {"@dataonly", args.value(0).toBool() ? 1 : 0}}));
    case Maintenance::Recompile:
        return Report(executeIn(ref.database, Stmt::Recompile, {{"@table", table}}));
    case Maintenance::Truncate:
        return Report(changeIn(ref.database, Stmt::Truncate, {table}));
    case Maintenance::ShrinkLogFile: {
        const int method = Argument(args, 1, 0);
        if (method < 0 || method > 3)
            throw EOleException(QStringLiteral("Parameter 3 is incorrect for this DBCC statement."),
                                OleCode::Generic);
        return Report(executeIn(
            ref.database, Stmt::ShrinkFile,
            {{"@name", ref.name}, {"@size", Argument(args, 0, -1)}, {"@method", method}}));
    }
    }
    throw EOleException(QStringLiteral("This maintenance does not apply to this object."),
                        OleCode::Generic);
}

DatabaseSpace TsqlProvider::databaseSpace(const QString& database) {
    const QList<Row> found = rowsIn(database, Stmt::DatabaseSpace);
    DatabaseSpace space;
    if (found.isEmpty())
        return space;
    const Row& row = found.first();
    const double dataFiles = rows::Number(row, 0);
    const double logFiles = rows::Number(row, 1);
    const double reserved = rows::Number(row, 2);
    const double data = rows::Number(row, 3);
    const double used = rows::Number(row, 4);
    // Pages are 8 KB: 128 to the megabyte.
    space.sizeMB = (dataFiles + logFiles) / 128.0;
    space.dataSpaceUsedKB = data * 8;
    space.indexSpaceUsedKB = (used > data ? used - data : 0) * 8;
    space.spaceAvailableMB = dataFiles > reserved ? (dataFiles - reserved) / 128.0 : 0;
    return space;
}

void TsqlProvider::bindToColumn(ObjectKind kind, const ObjectRef& object, const ObjectRef& table,
                                const QString& column) {
    changeIn(object.database, kind == ObjectKind::Rule ? Stmt::BindRule : Stmt::BindDefault, {},
             {{"@object", TwoPart(object.owner, object.name)},
              {"@target", TwoPart(table.owner, table.name) + QLatin1Char('.') + QuoteName(column)},
              {"@futureonly", QVariant()}});
}

void TsqlProvider::unbindFromColumn(ObjectKind kind, const ObjectRef& table,
                                    const QString& column) {
    changeIn(table.database, kind == ObjectKind::Rule ? Stmt::UnbindRule : Stmt::UnbindDefault, {},
             {{"@target", TwoPart(table.owner, table.name) + QLatin1Char('.') + QuoteName(column)},
              {"@futureonly", QVariant()}});
}

void TsqlProvider::bindToDatatype(ObjectKind kind, const ObjectRef& object, const QString& datatype,
                                  bool futureOnly) {
    changeIn(object.database, kind == ObjectKind::Rule ? Stmt::BindRule : Stmt::BindDefault, {},
             {{"@object", TwoPart(object.owner, object.name)},
              {"@target", QuoteName(datatype)},
              {"@futureonly", futureOnly ? QVariant(QStringLiteral("futureonly")) : QVariant()}});
}

void TsqlProvider::unbindFromDatatype(ObjectKind kind, const QString& database,
                                      const QString& datatype, bool futureOnly) {
    changeIn(database, kind == ObjectKind::Rule ? Stmt::UnbindRule : Stmt::UnbindDefault, {},
             {{"@target", QuoteName(datatype)},
              {"@futureonly", futureOnly ? QVariant(QStringLiteral("futureonly")) : QVariant()}});
}

void TsqlProvider::execStoredProc(const QString& database, const QString& procedure,
                                  const QStringList& values) {
    // The procedure's name part by part quoted; its values as parameters @p1, @p2, ...
    static const char* const names[] = {"@p1",  "@p2",  "@p3",  "@p4",  "@p5",  "@p6",
                                        "@p7",  "@p8",  "@p9",  "@p10", "@p11", "@p12",
                                        "@p13", "@p14", "@p15", "@p16"};
    if (values.size() > static_cast<qsizetype>(std::size(names)))
        throw EOleException(QStringLiteral("A system procedure takes at most %1 values here.")
                                .arg(std::size(names)),
                            OleCode::Generic);
    QStringList parts;
    for (const QString& part : SplitObjectName(procedure))
        parts.append(QuoteName(part));
    if (parts.isEmpty())
        throw EOleException(QStringLiteral("No procedure was named."), OleCode::Generic);
    Values named;
    QStringList markers;
    for (qsizetype i = 0; i < values.size(); ++i) {
        named.append({names[i], values.at(i).isNull() ? QStringLiteral("") : values.at(i)});
        markers.append(QLatin1String(names[i]));
    }
    QString text = QStringLiteral("EXEC ") + parts.join(QLatin1Char('.'));
    if (!markers.isEmpty())
        text += QLatin1Char(' ') + markers.join(QStringLiteral(", "));
    executeTextIn(database, text + QLatin1Char(';'), named);
}

qint64 TsqlProvider::exportData(ObjectKind kind, const ObjectRef& ref, const BulkCopyDef& copy) {
    if (kind != ObjectKind::Table && kind != ObjectKind::View)
        throw EOleException(QStringLiteral("Only the data of tables and views can be exported."),
                            OleCode::Generic);
    // The rows stream through the session into the one exporter: no password on a command
    // line, no second tool. The file is checked before the server is asked for anything.
    DataExporter exporter(copy);
    QVariantList parameters;
    const QString text =
        callIn(ref.database, FillNames(statement(Stmt::ExportRows), {TwoPart(ref.owner, ref.name)}),
               {}, parameters);
    const std::unique_ptr<Statement> rowsOf = sessionIn(ref.database).open(text, parameters);
    return ExportStatementRows(*rowsOf, exporter);
}

} // namespace vorn::tsql
