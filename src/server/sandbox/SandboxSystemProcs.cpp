/*
 * Carries out the system stored procedures the server supports, called by name with positional
 * string values, against the catalog tables of the named database's SQLite store. `execStoredProc`
 * matches the last part of the procedure name case-insensitively, checks the values with the
 * helpers in the anonymous namespace and hands the work to the provider's create, drop, bind,
 * unbind and property methods, or writes the sb_ tables itself. The helpers split the names found
 * inside the values (brackets, owner qualification) into `ObjectRef`s and bind targets. sp_rename
 * and sp_addextendedproc do their work inside a `Transaction` that commits only after every step
 * has run; an unmatched name raises error 2812.
 */
#include "server/sandbox/SandboxProvider.h"

#include "core/CodeText.h"
#include "server/sandbox/SandboxBindings.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxForeignKeys.h"
#include "server/sandbox/SandboxTableData.h"

namespace vorn::sandbox {

using namespace code;

// The system stored procedures the program runs, with positional string values, carried out
// as the server would: names inside the values are parsed as the server parses them
// (brackets, owner qualification).
namespace {

// The last part of the qualified name (for example "master.dbo.sp_rename" gives "sp_rename"). When
// the name does not split, the trimmed text is used.
QString ProcedureName(const QString& procedure) {
    const QStringList parts = SplitObjectName(procedure);
    return parts.isEmpty() ? procedure.trimmed() : parts.last();
}

// Raises error 201 when fewer than `count` values came or the first value is blank. The reported
// parameter number is one past the values given, so sp_rename with one value reports parameter 2.
void RequireValues(const QString& procedure, const QStringList& values, int count) {
    if (values.size() < count || values.first().trimmed().isEmpty())
        RaiseServerError(201, QStringLiteral("Procedure or function '%1' expects parameter "
                                             "number %2, which was not supplied.")
                                  .arg(procedure)
                                  .arg(values.size() + 1));
}

// A missing value reads as empty and gives false; the comparison ignores case and surrounding
// spaces.
bool IsFutureOnly(const QStringList& values, int index) {
    return values.value(index).trimmed().compare(QLatin1String("futureonly"),
                                                 Qt::CaseInsensitive) == 0;
}

// A default's or rule's name as sp_bindefault takes it: name, owner.name or db.owner.name.
ObjectRef BoundObjectRef(const QString& database, const QString& text, const QString& kind) {
    // Only the last two parts are used: the owner, when present, is the second-to-last part, and a
    // database part is ignored in favour of `database`. An empty name or one with more than three
    // parts raises 15016 for a default and 15017 for a rule.
    const QStringList parts = SplitObjectName(text);
    if (parts.isEmpty() || parts.size() > 3)
        RaiseServerError(kind == QLatin1String("default") ? 15016 : 15017,
                         QStringLiteral("The %1 '%2' does not exist.").arg(kind, text));
    return ObjectRef{
        database, parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(), parts.last(), {}, {}};
}

// The target of a bind: a column ("table.column", "owner.table.column") or a user datatype
// (one part; or two, "owner.type", when no table of the first part's name exists, as the server
// tries a two-part name as a column first and then as a datatype).
struct BindTarget {
    bool isColumn = false;
    ObjectRef table;
    QString column;
    QString datatype;
};

// Splits a bind target of up to four parts. Three parts give owner.table.column; with four, the
// first (database) part is dropped. Example: "t.c" where no table t exists and c is a user
// datatype yields datatype c, otherwise table t, column c.
BindTarget ParseTarget(SqliteDb& db, const QString& database, const QString& text) {
    const QStringList parts = SplitObjectName(text);
    if (parts.isEmpty() || parts.size() > 4)
        RaiseServerError(15148, QStringLiteral("The data type or table column '%1' does not exist "
                                               "or you do not have permission.")
                                    .arg(text));
    BindTarget target;
    // A name counts as a user datatype only when it has a base type that differs from its own
    // lowercased name. A system type such as "int" whose base is itself does not count.
    const auto isUserDatatype = [&db](const QString& name) {
        const QString base = BaseTypeOf(db, name);
        return !base.isEmpty() && base != name.trimmed().toLower();
    };
    const bool ownedDatatype = parts.size() == 2 && !FindCatalogTable(db, {}, parts.first()) &&
                               isUserDatatype(parts.last());
    if (parts.size() == 1 || ownedDatatype) {
        target.datatype = parts.last();
        return target;
    }
    target.isColumn = true;
    target.column = parts.last();
    target.table = ObjectRef{database,
                             parts.size() >= 3 ? parts.at(parts.size() - 3) : QString(),
                             parts.at(parts.size() - 2),
                             {},
                             {}};
    return target;
}

} // namespace

// Every call first requires a connection and opens the named database's store, before the
// procedure name is matched.
void SandboxProvider::execStoredProc(const QString& database, const QString& procedure,
                                     const QStringList& values) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    const QString name = ProcedureName(procedure);
    auto is = [&name](const char* wanted) {
        return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };

    if (is("sp_addtype")) {
        RequireValues(procedure, values, 2);
        const auto type = ParseTypeText(values.at(1));
        if (!type)
            RaiseServerError(
                15036, QStringLiteral("The data type '%1' does not exist.").arg(values.at(1)));
        // The third value may be NULL, NOT NULL or NONULL in any case, or be left out. Only NULL
        // or no value allows nulls.
        const QString nulls = values.value(2).trimmed().toUpper();
        if (!nulls.isEmpty() && nulls != QLatin1String("NULL") &&
            nulls != QLatin1String("NOT NULL") && nulls != QLatin1String("NONULL"))
            RaiseServerError(15040, QStringLiteral("User-defined data types nullability must be "
                                                   "'NULL' or 'NOT NULL'."));
        UserDatatypeDef def;
        def.name = values.at(0).trimmed();
        def.baseType = type->name;
        def.length = type->length;
        def.precision = type->precision;
        def.scale = type->scale;
        def.allowNulls = nulls.isEmpty() || nulls == QLatin1String("NULL");
        // A missing fourth value leaves the owner empty.
        def.owner = values.value(3).trimmed();
        return createUserDatatype(database, def);
    }
    if (is("sp_droptype")) {
        RequireValues(procedure, values, 1);
        return drop(ObjectKind::UserDatatype, ObjectRef{database, {}, values.at(0), {}, {}});
    }
    if (is("sp_bindefault") || is("sp_bindrule")) {
        RequireValues(procedure, values, 2);
        const ObjectKind kind = is("sp_bindefault") ? ObjectKind::Default : ObjectKind::Rule;
        const ObjectRef object = BoundObjectRef(
            database, values.at(0),
            kind == ObjectKind::Default ? QStringLiteral("default") : QStringLiteral("rule"));
        const BindTarget target = ParseTarget(db, database, values.at(1));
        if (target.isColumn)
            return bindToColumn(kind, object, target.table, target.column);
        // The optional futureonly value (third) matters only for datatype binds; a column bind
        // ignores it.
        return bindToDatatype(kind, object, target.datatype, IsFutureOnly(values, 2));
    }
    if (is("sp_unbindefault") || is("sp_unbindrule")) {
        RequireValues(procedure, values, 1);
        const ObjectKind kind = is("sp_unbindefault") ? ObjectKind::Default : ObjectKind::Rule;
        const BindTarget target = ParseTarget(db, database, values.at(0));
        if (target.isColumn)
            return unbindFromColumn(kind, target.table, target.column);
        // For unbinds the futureonly flag is the second value.
        return unbindFromDatatype(kind, database, target.datatype, IsFutureOnly(values, 1));
    }
    if (is("sp_rename")) {
        RequireValues(procedure, values, 2);
        const QStringList parts = SplitObjectName(values.at(0));
        const QString newName = values.at(1).trimmed();
        // The type, lowercased, selects the branch: empty or "object" renames an object,
        // "userdatatype" a type. Any other type raises 15249 inside the transaction, so nothing is
        // committed.
        const QString type = values.value(2).trimmed().toLower();
        if (newName.isEmpty())
            RaiseServerError(15223, QStringLiteral("Error: The new name cannot be empty."));
        auto ambiguous = [&] {
            RaiseServerError(15248, QStringLiteral("Either the parameter @objname is ambiguous or "
                                                   "the claimed @objtype (%1) is wrong.")
                                        .arg(values.value(2)));
        };
        if (parts.isEmpty())
            ambiguous();
        Transaction transaction(db);
        if (type == QLatin1String("userdatatype")) {
            const QString old = parts.last();
            if (db.scalar(QStringLiteral("SELECT 1 FROM sb_types WHERE name = ?"), {old}).isNull())
                ambiguous();
            // The new name may not be a system type or another user type. Only a case change of
            // the type's own name (for example "mytype" to "MyType") passes the second test.
            if (FindSystemType(newName) ||
                (!db.scalar(QStringLiteral("SELECT 1 FROM sb_types WHERE name = ?"), {newName})
                      .isNull() &&
                 newName.compare(old, Qt::CaseInsensitive) != 0))
                RaiseServerError(15335, QStringLiteral("Error: The new name '%1' is already in "
                                                       "use as a userdatatype name and would "
                                                       "cause a duplicate that is not permitted.")
                                            .arg(newName));
            // Every column and parameter that names the type is updated in the same transaction,
            // so none is left pointing at the old name.
            db.run(QStringLiteral("UPDATE sb_types SET name = ? WHERE name = ?"), {newName, old});
            db.run(QStringLiteral("UPDATE sb_columns SET datatype = ? WHERE datatype = ?"),
                   {newName, old});
            db.run(QStringLiteral("UPDATE sb_parameters SET datatype = ? WHERE datatype = ?"),
                   {newName, old});
        } else if (type.isEmpty() || type == QLatin1String("object")) {
            // The owner comes from the second-to-last part when given. Only tables, views,
            // procedures, defaults, rules and triggers are looked up.
            const auto object = FindObject(
                db, parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(), parts.last(),
                {QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("P"), QStringLiteral("D"),
                 QStringLiteral("R"), QStringLiteral("TR")});
            if (!object)
                ambiguous();
            // The new name must be free among the same owner's objects, not counting the object
            // itself.
            if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? AND name = ? "
                                          "AND id <> ?"),
                           {object->owner, newName, object->id})
                     .isNull())
                RaiseServerError(15335, QStringLiteral("Error: The new name '%1' is already in "
                                                       "use as a object name and would cause a "
                                                       "duplicate that is not permitted.")
                                            .arg(newName));
            db.run(QStringLiteral("UPDATE sb_objects SET name = ? WHERE id = ?"),
                   {newName, object->id});
            // A view's rows are read through a data view named after it; its stored text keeps
            // the old name, as the server's does.
            if (object->type == QLatin1String("V")) {
                // The old data view is dropped before the new one is built from the stored text. A
                // text whose header does not parse leaves no data view.
                DropDataView(db, object->owner, object->name);
                const QList<CodeToken> tokens =
                    CodeTokens(db.scalar(QStringLiteral("SELECT text FROM sb_objects WHERE id = ?"),
                                         {object->id})
                                   .toString());
                if (const auto header = ParseCodeHeader(tokens))
                    CreateDataView(db, object->owner, newName, tokens, header->bodyToken);
            }
            // A table's rows live in a data table named after it.
            if (object->type == QLatin1String("U"))
                db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                            .arg(SqliteDb::quoteIdentifier(object->owner + QLatin1Char('.') +
                                                           object->name),
                                 SqliteDb::quoteIdentifier(object->owner + QLatin1Char('.') +
                                                           newName)));
            // The foreign keys' enforcement names the tables it watches: rebuild it for the new
            // name.
            if (object->type == QLatin1String("U")) {
                // Runs after the data table has been renamed, so the rebuilt triggers name the new
                // table.
                SyncForeignKeyTriggers(db);
                SyncRuleTriggers(db);
            }
        } else {
            RaiseServerError(15249, QStringLiteral("Error: Explicit @objtype '%1' is "
                                                   "unrecognized.")
                                        .arg(values.value(2)));
        }
        transaction.commit();
        return;
    }
    if (is("sp_recompile")) {
        RequireValues(procedure, values, 1);
        const QStringList parts = SplitObjectName(values.at(0));
        // Only checks that a table, view, procedure or trigger of that name exists.
        const bool found =
            !parts.isEmpty() &&
            FindObject(db, parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(), parts.last(),
                       {QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("P"),
                        QStringLiteral("TR")})
                .has_value();
        if (!found)
            RaiseServerError(15009, QStringLiteral("The object '%1' does not exist in database "
                                                   "'%2' or is invalid for this operation.")
                                        .arg(values.at(0), database));
        return; // the sandbox keeps no compiled plans
    }
    if (is("sp_grantdbaccess")) {
        RequireValues(procedure, values, 1);
        UserDef user;
        user.login = values.at(0).trimmed();
        // A blank or missing second value makes the user's name the same as the login.
        user.name = values.value(1).trimmed().isEmpty() ? user.login : values.at(1).trimmed();
        return createUser(database, user);
    }
    if (is("sp_dbcmptlevel")) {
        // Setting a level goes through the database's property, as the object model sets it;
        // the forms that only report a level are not answered here.
        if (values.size() < 2 || values.at(0).trimmed().isEmpty() ||
            values.at(1).trimmed().isEmpty())
            RaiseServerError(kNotSupportedError,
                             QStringLiteral("The sandbox server does not support sp_dbcmptlevel "
                                            "without a database and a level."));
        bool ok = false;
        // The level only has to parse as an integer here: "80" is passed to `setProperty` as 80.
        // The database comes from the first value, not from `database`.
        const int level = values.at(1).trimmed().toInt(&ok);
        if (!ok)
            RaiseServerError(15048, QStringLiteral("Valid values of the database compatibility "
                                                   "level are 60, 65, 70, 80, 90, 100, 110, 120, "
                                                   "130, 140, 150 or 160."));
        return setProperty(ObjectKind::Database, ObjectRef{{}, {}, values.at(0).trimmed(), {}, {}},
                           Property::CompatibilityLevel, level);
    }
    if (is("sp_addextendedproc")) {
        RequireValues(procedure, values, 2);
        const QStringList parts = SplitObjectName(values.at(0));
        if (parts.isEmpty())
            RaiseServerError(15009, QStringLiteral("The object '%1' does not exist in database "
                                                   "'%2' or is invalid for this operation.")
                                        .arg(values.at(0), database));
        Transaction transaction(db);
        // With no owner part the procedure is owned by dbo.
        const QString owner =
            parts.size() >= 2 ? parts.at(parts.size() - 2) : QStringLiteral("dbo");
        // Any object of the same owner and name, of any type, counts as already existing.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? AND name = ?"),
                       {owner, parts.last()})
                 .isNull())
            RaiseAlreadyExists(parts.last());
        // Stored as an object of type 'X', with the second value kept as its text.
        db.run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, created, text) VALUES "
                              "(?, ?, 'X', ?, ?)"),
               {parts.last(), owner, NowText(), values.at(1)});
        transaction.commit();
        return;
    }
    // Reports the procedure text as it was given, not the parsed name.
    RaiseServerError(2812, QStringLiteral("Could not find stored procedure '%1'.").arg(procedure));
}

} // namespace vorn::sandbox
