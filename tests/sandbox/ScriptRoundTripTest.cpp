// Scripts round-trip through a sandbox session: every object of the sample is scripted, dropped
// by typed T-SQL, created again by running its script split at GO, and scripted again; the two
// scripts and what the object model reads of the object are the same.
#include "SandboxTablesFixture.h"

#include "core/SqlBatch.h"
#include "server/Scripter.h"
#include "server/sandbox/SandboxSession.h"
#include "server/script/ScriptFlags.h"

namespace vorn::test {
namespace {

class ScriptRoundTripTest : public SandboxTablesTest {
protected:
    QString script(ObjectKind kind, const ObjectRef& ref, int flags) {
        return ScriptObject(*m_sandbox, kind, ref, flags, {}, {}, 4);
    }

    static void runScript(Session& session, const QString& text) {
        for (const SqlScriptBatch& batch : SplitSqlScript(text))
            for (int i = 0; i < batch.count; ++i)
                session.execute(batch.text);
    }

    // What the object model reads of a table: its columns, keys, indexes, checks, triggers and
    // foreign keys with their properties.
    QStringList tableProperties(const ObjectRef& ref) {
        QStringList out;
        QStringList userTypes;
        for (const UserDatatypeDef& type : m_sandbox->userDatatypes(ref.database))
            userTypes << type.name;
        for (ColumnDef c : m_sandbox->columns(ref)) {
            // A column of a user datatype takes the type's bound default when it is created,
            // as on a server: a binding made "futureonly" cannot come back the same.
            if (userTypes.contains(c.datatype))
                c.defaultName.clear();
            out << QStringLiteral("column %1 %2(%3,%4,%5) nulls=%6 identity=%7(%8,%9) "
                                  "default=%10:%11 bound=%12/%13 collation=%14 computed=%15")
                       .arg(c.name, c.datatype)
                       .arg(c.length)
                       .arg(c.precision)
                       .arg(c.scale)
                       .arg(c.allowNulls)
                       .arg(c.identity)
                       .arg(c.seed)
                       .arg(c.increment)
                       .arg(c.declaredDefaultName, c.declaredDefaultText, c.defaultName, c.ruleName,
                            c.collation, c.computedText);
        }
        for (const IndexDef& i : m_sandbox->indexes(ref))
            out << QStringLiteral("index %1 type=%2 %3 fg=%4 fill=%5 norecompute=%6")
                       .arg(i.name)
                       .arg(i.type)
                       .arg(i.columns.join(QLatin1Char(',')), i.fileGroup)
                       .arg(i.fillFactor)
                       .arg(i.noRecompute);
        for (const CheckDef& c : m_sandbox->checks(ref))
            out << QStringLiteral("check %1 %2 checked=%3 norepl=%4")
                       .arg(c.name, c.text)
                       .arg(c.checked)
                       .arg(c.excludeReplication);
        for (const TriggerDef& t : m_sandbox->triggers(ref))
            out << QStringLiteral("trigger %1 enabled=%2 type=%3 %4")
                       .arg(t.name)
                       .arg(t.enabled)
                       .arg(t.type)
                       .arg(QString(t.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        for (const ForeignKeyDef& k : m_sandbox->foreignKeys(ref))
            out << QStringLiteral("key %1 -> %2.%3 (%4) enabled=%5 delete=%6")
                       .arg(k.name, k.referencedOwner, k.referencedTable,
                            k.columns.join(QLatin1Char(',')))
                       .arg(k.enabled)
                       .arg(int(k.onDelete));
        out.sort();
        return out;
    }
};

TEST_F(ScriptRoundTripTest, TablesOfTheSampleRoundTripForEachFlagSet) {
    using namespace ScriptFlag;
    // Everything a table can carry, scripted in the same run; then each flag on its own.
    const int everything =
        PrimaryObject | Constraints | Indexes | Triggers | Bindings | OwnerQualify;
    const int flagSets[] = {
        everything,
        everything | Headers | Drops,
        everything | NoCommandTerminator,
        PrimaryObject | PrimaryKeys | UniqueKeys | ForeignKeys | CheckConstraints | ColumnDefaults |
            Indexes | Triggers | Bindings,
    };
    sandbox::SandboxSession session(
        sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, Bookshop()});
    int roundTrips = 0;
    for (const TableDef& table : m_sandbox->tables(Bookshop())) {
        if (table.isSystem)
            continue;
        const ObjectRef ref{Bookshop(), table.owner, table.name, {}, {}};
        // A table other tables refer to cannot be dropped while they do (error 3726).
        bool referenced = false;
        for (const TableDef& other : m_sandbox->tables(Bookshop()))
            for (const ForeignKeyDef& key :
                 m_sandbox->foreignKeys(ObjectRef{Bookshop(), other.owner, other.name, {}, {}}))
                referenced =
                    referenced || (key.referencedTable == table.name && other.name != table.name);
        if (referenced)
            continue;
        for (const int flags : flagSets) {
            // Unqualified names create the object in the user's default schema (dbo for sa),
            // so another owner's table round-trips only with its owner in the script.
            if (!(flags & OwnerQualify) && table.owner != QLatin1String("dbo"))
                continue;
            SCOPED_TRACE(QStringLiteral("%1.%2 flags %3")
                             .arg(table.owner, table.name)
                             .arg(flags)
                             .toStdString());
            const QString before = script(ObjectKind::Table, ref, flags);
            const QStringList properties = tableProperties(ref);
            if (!(flags & Drops))
                session.execute(
                    QStringLiteral("DROP TABLE [%1].[%2]").arg(table.owner, table.name));
            try {
                runScript(session, before);
            } catch (const ESessionError& e) {
                ADD_FAILURE() << e.message().toStdString() << "\n" << before.toStdString();
                return;
            }
            EXPECT_EQ(script(ObjectKind::Table, ref, flags).toStdString(), before.toStdString());
            EXPECT_EQ(tableProperties(ref).join(QLatin1Char('\n')).toStdString(),
                      properties.join(QLatin1Char('\n')).toStdString());
            ++roundTrips;
        }
    }
    EXPECT_GE(roundTrips, 8);
}

TEST_F(ScriptRoundTripTest, CodeObjectsAndTypesOfTheSampleRoundTrip) {
    using namespace ScriptFlag;
    sandbox::SandboxSession session(
        sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, Bookshop()});
    struct Object {
        ObjectKind kind;
        QString owner;
        QString name;
        const char* drop;
    };
    QList<Object> objects;
    for (const auto& view : m_sandbox->views(Bookshop()))
        if (!view.isSystem)
            objects.append({ObjectKind::View, view.owner, view.name, "VIEW"});
    for (const auto& procedure : m_sandbox->storedProcedures(Bookshop()))
        if (!procedure.isSystem)
            objects.append(
                {ObjectKind::StoredProcedure, procedure.owner, procedure.name, "PROCEDURE"});
    ASSERT_GE(objects.size(), 6);
    for (const int flags : {PrimaryObject, PrimaryObject | OwnerQualify | Drops | Headers}) {
        for (const Object& object : objects) {
            SCOPED_TRACE(QStringLiteral("%1.%2 flags %3")
                             .arg(object.owner, object.name)
                             .arg(flags)
                             .toStdString());
            const ObjectRef ref{Bookshop(), object.owner, object.name, {}, {}};
            const QString before = script(object.kind, ref, flags);
            if (!(flags & Drops))
                session.execute(QStringLiteral("DROP %1 [%2].[%3]")
                                    .arg(QLatin1String(object.drop), object.owner, object.name));
            try {
                runScript(session, before);
            } catch (const ESessionError& e) {
                ADD_FAILURE() << e.message().toStdString() << "\n" << before.toStdString();
                continue;
            }
            EXPECT_EQ(script(object.kind, ref, flags).toStdString(), before.toStdString());
        }
    }
}

} // namespace
} // namespace vorn::test
