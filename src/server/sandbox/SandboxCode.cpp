#include "server/sandbox/SandboxProvider.h"

#include "core/CodeText.h"
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/sandbox/SandboxBindings.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"

namespace vorn::sandbox {

using namespace code;

namespace {

// sysobjects letters of each kind of code object.
QStringList TypesOf(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Table:
        return {QStringLiteral("U"), QStringLiteral("S")};
    case ObjectKind::View:
        return {QStringLiteral("V")};
    case ObjectKind::StoredProcedure:
        return {QStringLiteral("P"), QStringLiteral("X")};
    case ObjectKind::Default:
        return {QStringLiteral("D")};
    case ObjectKind::Rule:
        return {QStringLiteral("R")};
    case ObjectKind::Trigger:
        return {QStringLiteral("TR")};
    default:
        return {};
    }
}

QString KindWord(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::View:
        return QStringLiteral("VIEW");
    case ObjectKind::StoredProcedure:
        return QStringLiteral("PROCEDURE");
    case ObjectKind::Default:
        return QStringLiteral("DEFAULT");
    case ObjectKind::Rule:
        return QStringLiteral("RULE");
    default:
        return {};
    }
}

// "[owner].[name]" with ']' doubled inside the names.
QString QuotedName(const QString& owner, const QString& name) {
    return QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
}

[[noreturn]] void RaiseSyntaxError(const QList<CodeToken>& tokens) {
    const QString near = tokens.isEmpty() ? QString() : tokens.first().text;
    RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
}

[[noreturn]] void RaiseInvalidObject(const QString& name) {
    RaiseServerError(208, QStringLiteral("Invalid object name '%1'.").arg(name));
}

// Objects of the given types; their statement text only when `withText` is set.
QList<CodeObjectDef> ListCode(SqliteDb& db, const QStringList& types, const NameFilter& filter,
                              bool withText = true) {
    QStringList marks(types.size(), QStringLiteral("?"));
    QVariantList values{withText};
    for (const QString& type : types)
        values.append(type);
    values << filter.owner << filter.owner << filter.name << filter.name;
    const QString sql =
        QStringLiteral("SELECT id, name, owner, is_system, CASE WHEN ? THEN text END, created, "
                       "type FROM sb_objects WHERE type IN (%1) AND parent_id IS NULL AND (? = '' "
                       "OR owner = ?) AND (? = '' OR name = ?) ORDER BY name, owner")
            .arg(marks.join(QLatin1Char(',')));
    QList<CodeObjectDef> list;
    for (const QVariantList& row : db.rows(sql, values)) {
        CodeObjectDef def;
        def.id = row.at(0).toLongLong();
        def.name = row.at(1).toString();
        def.owner = row.at(2).toString();
        def.isSystem = row.at(3).toBool();
        def.text = row.at(4).toString();
        def.createDate = row.at(5).toString();
        def.procedureType = row.at(6).toString() == QLatin1String("X") ? 2 : 1;
        def.hasText = withText;
        list.append(def);
    }
    return list;
}

// A column as a view takes it over from a table or view.
struct SourceColumn {
    QString name;
    QString datatype;
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

struct SourceTable {
    QString name;
    QString alias;
    QList<SourceColumn> columns;
    bool known = false;
};

QList<SourceColumn> ColumnsOf(SqliteDb& db, qint64 objectId) {
    QList<SourceColumn> columns;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT name, datatype, length, precision, scale, nullable FROM "
                                "sb_columns WHERE object_id = ? ORDER BY position"),
                 {objectId}))
        columns.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(),
                        row.at(3).toInt(), row.at(4).toInt(), row.at(5).toBool()});
    return columns;
}

const SourceTable* TableNamed(const QList<SourceTable>& tables, const QString& qualifier) {
    for (const SourceTable& table : tables)
        if (table.alias.compare(qualifier, Qt::CaseInsensitive) == 0)
            return &table;
    for (const SourceTable& table : tables)
        if (table.alias.isEmpty() && table.name.compare(qualifier, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

std::optional<SourceColumn> FindColumn(const QList<SourceTable>& tables, const QStringList& parts) {
    const QString& name = parts.last();
    auto inTable = [&name](const SourceTable& table) -> std::optional<SourceColumn> {
        for (const SourceColumn& column : table.columns)
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return column;
        return std::nullopt;
    };
    if (parts.size() >= 2) {
        const SourceTable* table = TableNamed(tables, parts.at(parts.size() - 2));
        return table ? inTable(*table) : std::nullopt;
    }
    for (const SourceTable& table : tables)
        if (auto column = inTable(table))
            return column;
    return std::nullopt;
}

// The column an expression of a select list gives, as far as its type can be told.
SourceColumn ExpressionColumn(SqliteDb& db, const QList<CodeToken>& tokens, int first, int last,
                              const QList<SourceTable>& tables) {
    const CodeToken& head = tokens.at(first);
    if (head.isWord(QLatin1StringView("COUNT")))
        return {{}, QStringLiteral("int"), 4, 10, 0, true};
    if (head.isWord(QLatin1StringView("CAST")) || head.isWord(QLatin1StringView("CONVERT"))) {
        int at = first + 2;
        if (head.isWord(QLatin1StringView("CAST"))) {
            int depth = 0;
            for (at = first + 1; at < last; ++at) {
                if (tokens.at(at).isSymbol(u'('))
                    ++depth;
                else if (tokens.at(at).isSymbol(u')'))
                    --depth;
                else if (depth == 1 && tokens.at(at).isWord(QLatin1StringView("AS")))
                    break;
            }
            ++at;
        }
        if (const auto type = ReadTypeDecl(tokens, at))
            if (const auto resolved = ResolveType(db, *type))
                return {{},  resolved->name, resolved->length, resolved->precision, resolved->scale,
                        true};
    }
    if (last - first == 1 && head.kind == CodeTokenKind::String)
        return {{}, QStringLiteral("varchar"), static_cast<int>(head.text.size()), 0, 0, false};
    if (last - first == 1 && head.kind == CodeTokenKind::Number)
        return head.text.contains(QLatin1Char('.'))
                   ? SourceColumn{{}, QStringLiteral("numeric"), 5, 9, 2, false}
                   : SourceColumn{{}, QStringLiteral("int"), 4, 10, 0, false};
    for (int at = first; at < last; ++at) {
        if (!tokens.at(at).isIdentifier() || IsClauseWord(tokens.at(at)))
            continue;
        int end = at;
        const QStringList parts = ReadNameParts(tokens, end);
        if (parts.isEmpty() || (end < last && tokens.at(end).isSymbol(u'(')))
            continue;
        if (auto column = FindColumn(tables, parts))
            return *column;
        at = end - 1;
    }
    return {{}, QStringLiteral("sql_variant"), 8016, 0, 0, true};
}

void RecordReferences(SqliteDb& db, const QString& database, qint64 id, const QString& owner,
                      const QList<TableReference>& references, bool requireTables,
                      QList<SourceTable>* topLevel) {
    for (const TableReference& reference : references) {
        const QStringList& parts = reference.parts;
        if (parts.size() >= 3 && !parts.at(parts.size() - 3).isEmpty() &&
            parts.at(parts.size() - 3).compare(database, Qt::CaseInsensitive) != 0) {
            if (reference.topLevel && topLevel)
                topLevel->append({parts.last(), reference.alias, {}, false});
            continue; // another database's object: not this catalog's business
        }
        const QString refOwner = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
        const QStringList types =
            reference.executed
                ? QStringList{QStringLiteral("P"), QStringLiteral("X")}
                : QStringList{QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("V")};
        const auto object = FindObject(db, refOwner, parts.last(), types, owner);
        if (!object) {
            if (requireTables && !reference.executed)
                RaiseInvalidObject(parts.join(QLatin1Char('.')));
            continue;
        }
        if (object->id != id)
            db.run(QStringLiteral("INSERT OR IGNORE INTO sb_depends (object_id, referenced_id) "
                                  "VALUES (?, ?)"),
                   {id, object->id});
        if (reference.topLevel && topLevel)
            topLevel->append({object->name, reference.alias, ColumnsOf(db, object->id), true});
    }
}

// The catalog of a view: what it uses and the columns it shows.
void RecordView(SqliteDb& db, const QString& database, qint64 id, const QString& owner,
                const QString& name, const CodeHeader& header, const QList<CodeToken>& tokens) {
    QList<SourceTable> tables;
    RecordReferences(db, database, id, owner, BodyReferences(tokens, header.bodyToken), true,
                     &tables);
    bool allKnown = true;
    for (const SourceTable& table : tables)
        allKnown = allKnown && table.known;

    QList<SourceColumn> columns;
    for (const SelectItem& item : OuterSelectItems(tokens, header.bodyToken)) {
        const int count = item.last - item.first;
        if (count == 1 && tokens.at(item.first).isSymbol(u'*')) {
            for (const SourceTable& table : tables)
                columns.append(table.columns);
            continue;
        }
        if (count == 3 && tokens.at(item.first + 2).isSymbol(u'*')) {
            if (const SourceTable* table = TableNamed(tables, tokens.at(item.first).text))
                columns.append(table->columns);
            else if (allKnown)
                RaiseServerError(107, QStringLiteral("The column prefix '%1' does not match with "
                                                     "a table name or alias name used in the "
                                                     "query.")
                                          .arg(tokens.at(item.first).text));
            continue;
        }
        int end = item.first;
        const QStringList parts =
            tokens.at(item.first).isIdentifier() ? ReadNameParts(tokens, end) : QStringList();
        SourceColumn column;
        if (!parts.isEmpty() && end == item.last) {
            if (auto found = FindColumn(tables, parts)) {
                column = *found;
            } else if (allKnown && !tables.isEmpty()) {
                RaiseServerError(207,
                                 QStringLiteral("Invalid column name '%1'.").arg(parts.last()));
            } else {
                column = {parts.last(), QStringLiteral("sql_variant"), 8016, 0, 0, true};
            }
        } else {
            column = ExpressionColumn(db, tokens, item.first, item.last, tables);
            column.name.clear(); // an expression has no name of its own
        }
        if (!item.alias.isEmpty())
            column.name = item.alias;
        columns.append(column);
    }
    if (!header.columnNames.isEmpty()) {
        if (header.columnNames.size() < columns.size())
            RaiseServerError(8158, QStringLiteral("'%1' has more columns than were specified in "
                                                  "the column list.")
                                       .arg(name));
        if (header.columnNames.size() > columns.size())
            RaiseServerError(8159, QStringLiteral("'%1' has fewer columns than were specified in "
                                                  "the column list.")
                                       .arg(name));
        for (qsizetype i = 0; i < columns.size(); ++i)
            columns[i].name = header.columnNames.at(i);
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.isEmpty())
            RaiseServerError(4511, QStringLiteral("Create View or Function failed because no "
                                                  "column name was specified for column %1.")
                                       .arg(i + 1));
        for (qsizetype j = 0; j < i; ++j)
            if (columns.at(j).name.compare(columns.at(i).name, Qt::CaseInsensitive) == 0)
                RaiseServerError(4506,
                                 QStringLiteral("Column names in each view or function must be "
                                                "unique. Column name '%1' in view or function "
                                                "'%2' is specified more than once.")
                                     .arg(columns.at(i).name, name));
        const SourceColumn& c = columns.at(i);
        db.run(
            QStringLiteral("INSERT INTO sb_columns (object_id, name, position, datatype, "
                           "length, precision, scale, nullable) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, c.name, i + 1, c.datatype, c.length, c.precision, c.scale, c.nullable});
    }
}

// The catalog of a procedure: its parameters and the objects it names (names that do not
// exist yet are resolved when the procedure runs, as the server does).
void RecordProcedure(SqliteDb& db, const QString& database, qint64 id, const QString& owner,
                     const CodeHeader& header, const QList<CodeToken>& tokens) {
    int position = 0;
    for (const ParameterDecl& parameter : header.parameters) {
        ++position;
        const auto type = ResolveType(
            db, TypeDecl{parameter.type, parameter.length, parameter.precision, parameter.scale});
        if (!type)
            RaiseServerError(2715, QStringLiteral("Column, parameter, or variable #%1: Cannot "
                                                  "find data type %2.")
                                       .arg(position)
                                       .arg(parameter.type));
        db.run(QStringLiteral("INSERT INTO sb_parameters (object_id, position, name, datatype, "
                              "length, precision, scale, is_output) VALUES (?, ?, ?, ?, ?, ?, ?, "
                              "?)"),
               {id, position, parameter.name, type->name, type->length, type->precision,
                type->scale, parameter.output});
    }
    RecordReferences(db, database, id, owner, BodyReferences(tokens, header.bodyToken), false,
                     nullptr);
}

void RecordCatalog(SqliteDb& db, const QString& database, ObjectKind kind, qint64 id,
                   const QString& owner, const QString& name, const CodeHeader& header,
                   const QList<CodeToken>& tokens) {
    if (kind == ObjectKind::View) {
        RecordView(db, database, id, owner, name, header, tokens);
        CreateDataView(db, owner, name, tokens, header.bodyToken);
    } else if (kind == ObjectKind::StoredProcedure)
        RecordProcedure(db, database, id, owner, header, tokens);
}

ObjectRow RequireObject(SqliteDb& db, const QString& database, ObjectKind kind,
                        const ObjectRef& ref) {
    const auto object = FindObject(db, ref.owner, ref.name, TypesOf(kind));
    if (!object)
        RaiseServerError(15009, QStringLiteral("The object '%1' does not exist in database '%2' "
                                               "or is invalid for this operation.")
                                    .arg(ref.name, database));
    return *object;
}

ObjectRow RequireBindable(SqliteDb& db, ObjectKind kind, const ObjectRef& ref) {
    const bool isDefault = kind == ObjectKind::Default;
    const auto object = FindObject(db, ref.owner, ref.name,
                                   {isDefault ? QStringLiteral("D") : QStringLiteral("R")});
    if (!object)
        RaiseServerError(
            isDefault ? 15016 : 15017,
            QStringLiteral("The %1 '%2' does not exist.")
                .arg(isDefault ? QStringLiteral("default") : QStringLiteral("rule"), ref.name));
    return *object;
}

[[noreturn]] void RaiseNoSuchTarget(const QString& name) {
    RaiseServerError(15148, QStringLiteral("The data type or table column '%1' does not exist or "
                                           "you do not have permission.")
                                .arg(name));
}

QString BindingColumn(ObjectKind kind) {
    return kind == ObjectKind::Default ? QStringLiteral("default_id") : QStringLiteral("rule_id");
}

} // namespace

QList<CodeObjectDef> SandboxProvider::views(const QString& database, const NameFilter& filter) {
    requireConnected();
    // A list leaves the (possibly long) definitions out; refreshing one view reads its text.
    return ListCode(databaseDb(database), TypesOf(ObjectKind::View), filter,
                    !filter.name.isEmpty());
}

QList<CodeObjectDef> SandboxProvider::storedProcedures(const QString& database,
                                                       const NameFilter& filter) {
    requireConnected();
    return ListCode(databaseDb(database), TypesOf(ObjectKind::StoredProcedure), filter,
                    !filter.name.isEmpty());
}

QList<CodeObjectDef> SandboxProvider::defaults(const QString& database, const NameFilter& filter) {
    requireConnected();
    return ListCode(databaseDb(database), TypesOf(ObjectKind::Default), filter);
}

QList<CodeObjectDef> SandboxProvider::rules(const QString& database, const NameFilter& filter) {
    requireConnected();
    return ListCode(databaseDb(database), TypesOf(ObjectKind::Rule), filter);
}

QList<UserDatatypeDef> SandboxProvider::userDatatypes(const QString& database,
                                                      const NameFilter& filter) {
    requireConnected();
    QList<UserDatatypeDef> list;
    const QList<QVariantList> rows = databaseDb(database).rows(
        QStringLiteral("SELECT t.name, t.owner, t.base_type, t.length, t.precision, t.scale, "
                       "t.nullable, d.name, d.owner, r.name, r.owner FROM sb_types t "
                       "LEFT JOIN sb_objects d ON d.id = t.default_id "
                       "LEFT JOIN sb_objects r ON r.id = t.rule_id "
                       "WHERE (? = '' OR t.owner = ?) AND (? = '' OR t.name = ?) ORDER BY t.name"),
        {filter.owner, filter.owner, filter.name, filter.name});
    for (const QVariantList& row : rows) {
        UserDatatypeDef def;
        def.name = row.at(0).toString();
        def.owner = row.at(1).toString();
        def.baseType = row.at(2).toString();
        def.length = row.at(3).toInt();
        def.precision = row.at(4).toInt();
        def.scale = row.at(5).toInt();
        def.allowNulls = row.at(6).toBool();
        def.defaultName = row.at(7).toString();
        def.defaultOwner = row.at(8).toString();
        def.ruleName = row.at(9).toString();
        def.ruleOwner = row.at(10).toString();
        list.append(def);
    }
    return list;
}

QList<SystemDatatypeDef> SandboxProvider::systemDatatypes(const QString& database) {
    requireConnected();
    databaseDb(database); // the database must exist
    QList<SystemDatatypeDef> list;
    for (const SystemTypeInfo& type : SystemTypes())
        list.append({QString::fromLatin1(type.name), type.allowNulls, type.isNumeric,
                     type.isVariableLength, type.maximumChar, type.maximumLength,
                     type.allowIdentity, type.takesLength});
    return list;
}

void SandboxProvider::createCodeObject(ObjectKind kind, const ObjectRef& ref, const QString& text) {
    requireConnected();
    if (kind == ObjectKind::Trigger)
        return createTrigger(ref, text);
    const QString word = KindWord(kind);
    if (word.isEmpty())
        throw EOleException(QStringLiteral("Objects of this kind are not created from a text."),
                            OleCode::WrongKind);
    SqliteDb& db = databaseDb(ref.database);
    const QList<CodeToken> tokens = CodeTokens(text);
    std::optional<CodeHeader> header = ParseCodeHeader(tokens);
    QString owner = ref.owner;
    QString name = ref.name;
    QString storedText = text;
    if (!header && (kind == ObjectKind::Default || kind == ObjectKind::Rule)) {
        // The model gives a default's value or a rule's condition; the server keeps the
        // statement that creates it.
        if (text.trimmed().isEmpty() || name.isEmpty())
            RaiseSyntaxError(tokens);
        if (owner.isEmpty())
            owner = QStringLiteral("dbo");
        storedText = QStringLiteral("CREATE %1 %2 AS %3").arg(word, QuotedName(owner, name), text);
    } else {
        if (!header || header->isAlter || header->kind != word)
            RaiseSyntaxError(tokens);
        if (!header->database.isEmpty())
            RaiseServerError(166, QStringLiteral("'CREATE %1' does not allow specifying the "
                                                 "database name as a prefix to the object name.")
                                      .arg(word));
        name = header->name;
        if (!header->owner.isEmpty())
            owner = header->owner;
        if (owner.isEmpty())
            owner = QStringLiteral("dbo");
    }

    requirePermission(ref.database, QStringLiteral("CREATE ") + word);
    Transaction transaction(db);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? AND name = ?"),
                   {owner, name})
             .isNull())
        RaiseAlreadyExists(name);
    db.run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, created, text) VALUES (?, ?, "
                          "?, ?, ?)"),
           {name, owner, TypesOf(kind).first(), NowText(), storedText});
    const qint64 id = db.lastInsertId();
    if (header)
        RecordCatalog(db, ref.database, kind, id, owner, name, *header, tokens);
    transaction.commit();
}

void SandboxProvider::createUserDatatype(const QString& database, const UserDatatypeDef& type) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    const SystemTypeInfo* base = FindSystemType(type.baseType);
    if (!base || QLatin1String(base->name) == QLatin1String("timestamp") ||
        QLatin1String(base->name) == QLatin1String("sysname"))
        RaiseServerError(15036,
                         QStringLiteral("The data type '%1' does not exist.").arg(type.baseType));
    Transaction transaction(db);
    if (FindSystemType(type.name) ||
        !db.scalar(QStringLiteral("SELECT 1 FROM sb_types WHERE name = ?"), {type.name}).isNull())
        RaiseServerError(
            15029, QStringLiteral("The type '%1' already exists in the database.").arg(type.name));
    int length = base->takesLength ? (type.length > 0 ? type.length : 1) : base->storageLength;
    int precision = base->precision;
    int scale = base->scale;
    if (base->isNumeric) {
        precision = type.precision > 0 ? type.precision : 18;
        scale = type.scale > 0 ? type.scale : 0;
        if (precision > 38 || scale > precision)
            RaiseServerError(2750, QStringLiteral("Column or parameter #1: Specified column "
                                                  "precision %1 is greater than the maximum "
                                                  "precision of 38.")
                                       .arg(precision));
        length = base->storageLength;
    }
    if (base->takesLength && length > base->maximumLength / base->storageLength)
        RaiseServerError(131, QStringLiteral("The size (%1) given to the type '%2' exceeds the "
                                             "maximum allowed for any data type (%3).")
                                  .arg(length)
                                  .arg(type.name)
                                  .arg(base->maximumLength));
    db.run(QStringLiteral("INSERT INTO sb_types (name, owner, base_type, length, precision, scale, "
                          "nullable) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {type.name, type.owner.isEmpty() ? QStringLiteral("dbo") : type.owner,
            QString::fromLatin1(base->name), length, precision, scale, type.allowNulls});
    transaction.commit();
}

void SandboxProvider::dropCodeObject(ObjectKind kind, const ObjectRef& ref) {
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    if (kind == ObjectKind::SystemDatatype)
        throw EOleException(QStringLiteral("System datatypes cannot be dropped."),
                            OleCode::NotImplemented);
    if (kind == ObjectKind::UserDatatype) {
        if (db.scalar(QStringLiteral("SELECT 1 FROM sb_types WHERE name = ?"), {ref.name}).isNull())
            RaiseServerError(15036,
                             QStringLiteral("The data type '%1' does not exist.").arg(ref.name));
        const QList<QVariantList> users = db.rows(
            QStringLiteral("SELECT o.owner, o.name FROM sb_columns c JOIN sb_objects o ON o.id = "
                           "c.object_id WHERE c.datatype = ? UNION SELECT o.owner, o.name FROM "
                           "sb_parameters p JOIN sb_objects o ON o.id = p.object_id WHERE "
                           "p.datatype = ? LIMIT 1"),
            {ref.name, ref.name});
        if (!users.isEmpty())
            RaiseServerError(3732, QStringLiteral("Cannot drop type '%1' because it is being "
                                                  "referenced by object '%2'. There may be other "
                                                  "objects that reference this type.")
                                       .arg(ref.name, users.first().at(1).toString()));
        db.run(QStringLiteral("DELETE FROM sb_types WHERE name = ?"), {ref.name});
        transaction.commit();
        return;
    }
    const auto object = FindObject(db, ref.owner, ref.name, TypesOf(kind));
    if (!object) {
        const QString kindText = kind == ObjectKind::StoredProcedure ? QStringLiteral("procedure")
                                                                     : KindWord(kind).toLower();
        RaiseCannotDrop(kindText, ref.name);
    }
    if (kind == ObjectKind::Default || kind == ObjectKind::Rule) {
        const QString column = BindingColumn(kind);
        const bool bound =
            !db.scalar(QStringLiteral("SELECT 1 FROM sb_columns WHERE %1 = ? UNION ALL SELECT 1 "
                                      "FROM sb_types WHERE %1 = ?")
                           .arg(column),
                       {object->id, object->id})
                 .isNull();
        if (bound)
            RaiseServerError(3716, QStringLiteral("The %1 '%2' cannot be dropped because it is "
                                                  "bound to one or more columns or user data "
                                                  "types.")
                                       .arg(KindWord(kind).toLower(), ref.name));
    }
    if (kind == ObjectKind::View)
        DropDataView(db, object->owner, object->name);
    db.run(QStringLiteral("DELETE FROM sb_objects WHERE id = ?"), {object->id});
    transaction.commit();
}

void SandboxProvider::setCodeProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                                      const QVariant& value) {
    if (property != Property::ObjectText ||
        (kind != ObjectKind::View && kind != ObjectKind::StoredProcedure))
        throw EOleException(QStringLiteral("This property cannot be changed on the server."),
                            OleCode::PropertyReadOnly);
    SqliteDb& db = databaseDb(ref.database);
    QString text = value.toString();
    const QList<CodeToken> tokens = CodeTokens(text);
    const std::optional<CodeHeader> header = ParseCodeHeader(tokens);
    if (!header || header->kind != KindWord(kind))
        RaiseSyntaxError(tokens);
    Transaction transaction(db);
    const auto object = FindObject(db, ref.owner, ref.name, TypesOf(kind));
    if (!object || header->name.compare(object->name, Qt::CaseInsensitive) != 0 ||
        (!header->owner.isEmpty() && header->owner.compare(object->owner, Qt::CaseInsensitive)))
        RaiseInvalidObject(header->owner.isEmpty()
                               ? header->name
                               : header->owner + QLatin1Char('.') + header->name);
    // The server keeps the definition as a CREATE statement, also after an ALTER.
    if (header->isAlter)
        text.replace(tokens.first().start, tokens.first().end - tokens.first().start,
                     QStringLiteral("CREATE"));
    for (const char* table : {"sb_columns", "sb_parameters", "sb_depends"})
        db.run(QStringLiteral("DELETE FROM %1 WHERE object_id = ?").arg(QLatin1String(table)),
               {object->id});
    db.run(QStringLiteral("UPDATE sb_objects SET text = ? WHERE id = ?"), {text, object->id});
    RecordCatalog(db, ref.database, kind, object->id, object->owner, object->name, *header,
                  CodeTokens(text));
    transaction.commit();
}

QueryResults SandboxProvider::enumerateCode(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                            const QVariantList& args) {
    SqliteDb& db = databaseDb(ref.database);
    switch (what) {
    case Enumeration::Dependencies: {
        const ObjectRow object = RequireObject(db, ref.database, kind, ref);
        const bool usedBy = (args.value(0).toInt() & 0x40000) != 0;
        QList<QVariantList> found;
        if (usedBy) {
            found = db.rows(
                QStringLiteral("SELECT o.type, o.name, o.owner FROM sb_depends d JOIN sb_objects o "
                               "ON o.id = d.object_id WHERE d.referenced_id = ? UNION SELECT type, "
                               "name, owner FROM sb_objects WHERE parent_id = ? AND type = 'TR' "
                               "UNION SELECT DISTINCT t.type, t.name, t.owner FROM sb_columns c "
                               "JOIN sb_objects t ON t.id = c.object_id WHERE c.default_id = ? OR "
                               "c.rule_id = ? UNION SELECT 'T', name, owner FROM sb_types WHERE "
                               "default_id = ? OR rule_id = ?"),
                {object.id, object.id, object.id, object.id, object.id, object.id});
        } else {
            found = db.rows(
                QStringLiteral("SELECT o.type, o.name, o.owner FROM sb_depends d JOIN sb_objects o "
                               "ON o.id = d.referenced_id WHERE d.object_id = ? UNION SELECT 'T', "
                               "t.name, t.owner FROM sb_columns c JOIN sb_types t ON t.name = "
                               "c.datatype WHERE c.object_id = ? UNION SELECT 'T', t.name, t.owner "
                               "FROM sb_parameters p JOIN sb_types t ON t.name = p.datatype WHERE "
                               "p.object_id = ? UNION SELECT o.type, o.name, o.owner FROM "
                               "sb_columns c JOIN sb_objects o ON o.id = c.default_id OR o.id = "
                               "c.rule_id WHERE c.object_id = ?"),
                {object.id, object.id, object.id, object.id});
        }
        QueryResults results(
            {QStringLiteral("oType"), QStringLiteral("oObjName"), QStringLiteral("oOwner")}, {});
        for (const QVariantList& row : found) {
            const QString type = row.at(0).toString();
            const int code = type == QLatin1String("T") ? 0x1 : ObjectTypeCode(type);
            if (code != 0)
                results.appendRow({code, row.at(1), row.at(2)});
        }
        return results;
    }
    case Enumeration::ViewColumns: {
        const ObjectRow object = RequireObject(db, ref.database, kind, ref);
        QueryResults results({QStringLiteral("name"), QStringLiteral("datatype"),
                              QStringLiteral("length"), QStringLiteral("precision"),
                              QStringLiteral("scale"), QStringLiteral("allownulls"),
                              QStringLiteral("default")},
                             {});
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT name, datatype, length, precision, scale, nullable "
                                    "FROM sb_columns WHERE object_id = ? ORDER BY position"),
                     {object.id}))
            results.appendRow(QVariantList(row) << QString());
        return results;
    }
    case Enumeration::ProcedureParameters: {
        const ObjectRow object = RequireObject(db, ref.database, kind, ref);
        QueryResults results({QStringLiteral("name"), QStringLiteral("type"),
                              QStringLiteral("length"), QStringLiteral("position"),
                              QStringLiteral("output")},
                             {});
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT name, datatype, length, position, is_output FROM "
                                    "sb_parameters WHERE object_id = ? ORDER BY position"),
                     {object.id}))
            results.appendRow({row.at(0), row.at(1), row.at(2), row.at(3),
                               row.at(4).toBool() ? QStringLiteral("1") : QStringLiteral("0")});
        return results;
    }
    case Enumeration::BoundColumns: {
        QString condition;
        QVariant key;
        if (kind == ObjectKind::UserDatatype) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM sb_types WHERE name = ?"), {ref.name})
                    .isNull())
                RaiseServerError(
                    15036, QStringLiteral("The data type '%1' does not exist.").arg(ref.name));
            condition = QStringLiteral("c.datatype = ?");
            key = ref.name;
        } else {
            condition = BindingColumn(kind) + QStringLiteral(" = ?");
            key = RequireBindable(db, kind, ref).id;
        }
        QueryResults results({QStringLiteral("table"), QStringLiteral("column"),
                              QStringLiteral("owner"), QStringLiteral("datatype"),
                              QStringLiteral("length"), QStringLiteral("precision"),
                              QStringLiteral("scale")},
                             {});
        for (const QVariantList& row : db.rows(
                 QStringLiteral("SELECT t.name, c.name, t.owner, c.datatype, c.length, "
                                "c.precision, c.scale FROM sb_columns c JOIN sb_objects t ON t.id "
                                "= c.object_id WHERE t.type IN ('U', 'S') AND %1 ORDER BY "
                                "t.owner, t.name, c.position")
                     .arg(condition),
                 {key}))
            results.appendRow(row);
        return results;
    }
    case Enumeration::BoundDatatypes: {
        const ObjectRow object = RequireBindable(db, kind, ref);
        return QueryResults({QStringLiteral("name"), QStringLiteral("owner")},
                            db.rows(QStringLiteral("SELECT name, owner FROM sb_types WHERE %1 = ? "
                                                   "ORDER BY name")
                                        .arg(BindingColumn(kind)),
                                    {object.id}));
    }
    default:
        throw EOleException(QStringLiteral("This list is not available for this object."),
                            OleCode::NotImplemented);
    }
}

void SandboxProvider::bindToColumn(ObjectKind kind, const ObjectRef& object, const ObjectRef& table,
                                   const QString& column) {
    requireConnected();
    SqliteDb& db = databaseDb(object.database);
    Transaction transaction(db);
    const ObjectRow bound = RequireBindable(db, kind, object);
    const QString target = table.owner + QLatin1Char('.') + table.name + QLatin1Char('.') + column;
    const auto owningTable = FindObject(db, table.owner, table.name, {QStringLiteral("U")});
    if (!owningTable)
        RaiseNoSuchTarget(target);
    const QList<QVariantList> rows = db.rows(
        QStringLiteral("SELECT c.datatype, c.is_identity, t.base_type FROM sb_columns c LEFT JOIN "
                       "sb_types t ON t.name = c.datatype WHERE c.object_id = ? AND c.name = ?"),
        {owningTable->id, column});
    if (rows.isEmpty())
        RaiseNoSuchTarget(target);
    const QString baseType = (rows.first().at(2).isNull() ? rows.first().at(0) : rows.first().at(2))
                                 .toString()
                                 .toLower();
    if (kind == ObjectKind::Default) {
        if (rows.first().at(1).toBool())
            RaiseServerError(15102, QStringLiteral("Cannot bind a default to an identity column."));
        if (baseType == QLatin1String("timestamp"))
            RaiseServerError(15101, QStringLiteral("Cannot bind a default to a column of data "
                                                   "type timestamp."));
        if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE type = 'DF' AND parent_id = "
                                      "? AND column_name = ?"),
                       {owningTable->id, column})
                 .isNull())
            RaiseServerError(15103, QStringLiteral("Cannot bind a default to a column created "
                                                   "with or altered to have a default value."));
    } else if (baseType == QLatin1String("text") || baseType == QLatin1String("ntext") ||
               baseType == QLatin1String("image") || baseType == QLatin1String("timestamp")) {
        RaiseServerError(15107, QStringLiteral("Cannot bind a rule to a column of data type "
                                               "text, ntext, image, or timestamp."));
    }
    db.run(QStringLiteral("UPDATE sb_columns SET %1 = ? WHERE object_id = ? AND name = ?")
               .arg(BindingColumn(kind)),
           {bound.id, owningTable->id, column});
    SyncBindings(db); // the data tables follow: defaults rebuilt, rules re-checked
    transaction.commit();
}

void SandboxProvider::unbindFromColumn(ObjectKind kind, const ObjectRef& table,
                                       const QString& column) {
    requireConnected();
    SqliteDb& db = databaseDb(table.database);
    Transaction transaction(db);
    const QString target = table.owner + QLatin1Char('.') + table.name + QLatin1Char('.') + column;
    const auto owningTable = FindObject(db, table.owner, table.name, {QStringLiteral("U")});
    if (!owningTable)
        RaiseNoSuchTarget(target);
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT %1 FROM sb_columns WHERE object_id = ? AND name = ?")
                    .arg(BindingColumn(kind)),
                {owningTable->id, column});
    if (rows.isEmpty())
        RaiseNoSuchTarget(target);
    if (kind == ObjectKind::Default && rows.first().at(0).isNull() &&
        !db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE type = 'DF' AND parent_id = ? "
                                  "AND column_name = ?"),
                   {owningTable->id, column})
             .isNull())
        RaiseServerError(15049, QStringLiteral("Cannot unbind from '%1'. Use ALTER TABLE DROP "
                                               "CONSTRAINT.")
                                    .arg(target));
    db.run(QStringLiteral("UPDATE sb_columns SET %1 = NULL WHERE object_id = ? AND name = ?")
               .arg(BindingColumn(kind)),
           {owningTable->id, column});
    SyncBindings(db); // the data tables follow: defaults rebuilt, rules re-checked
    transaction.commit();
}

void SandboxProvider::bindToDatatype(ObjectKind kind, const ObjectRef& object,
                                     const QString& datatype, bool futureOnly) {
    requireConnected();
    SqliteDb& db = databaseDb(object.database);
    Transaction transaction(db);
    const ObjectRow bound = RequireBindable(db, kind, object);
    const QString column = BindingColumn(kind);
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT %1, base_type FROM sb_types WHERE name = ?").arg(column),
                {datatype});
    if (rows.isEmpty())
        RaiseNoSuchTarget(datatype);
    const QVariant previous = rows.first().at(0);
    db.run(QStringLiteral("UPDATE sb_types SET %1 = ? WHERE name = ?").arg(column),
           {bound.id, datatype});
    if (!futureOnly) {
        // Columns of the type follow unless they have a binding of their own (or, for
        // defaults, a declared default).
        db.run(QStringLiteral("UPDATE sb_columns SET %1 = ? WHERE datatype = ? AND (%1 IS NULL OR "
                              "%1 = ?) AND (? = 'rule_id' OR NOT EXISTS (SELECT 1 FROM sb_objects "
                              "d WHERE d.type = 'DF' AND d.parent_id = sb_columns.object_id AND "
                              "d.column_name = sb_columns.name))")
                   .arg(column),
               {bound.id, datatype, previous.isNull() ? QVariant(-1) : previous, column});
    }
    SyncBindings(db); // the data tables follow: defaults rebuilt, rules re-checked
    transaction.commit();
}

void SandboxProvider::unbindFromDatatype(ObjectKind kind, const QString& database,
                                         const QString& datatype, bool futureOnly) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    Transaction transaction(db);
    const QString column = BindingColumn(kind);
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT %1 FROM sb_types WHERE name = ?").arg(column), {datatype});
    if (rows.isEmpty())
        RaiseNoSuchTarget(datatype);
    const QVariant previous = rows.first().at(0);
    db.run(QStringLiteral("UPDATE sb_types SET %1 = NULL WHERE name = ?").arg(column), {datatype});
    if (!futureOnly && !previous.isNull())
        db.run(QStringLiteral("UPDATE sb_columns SET %1 = NULL WHERE datatype = ? AND %1 = ?")
                   .arg(column),
               {datatype, previous});
    SyncBindings(db); // the data tables follow: defaults rebuilt, rules re-checked
    transaction.commit();
}

} // namespace vorn::sandbox
