// The T-SQL provider against a real SQL Server, switched on by VORN_TEST_SERVER (an ODBC
// connection string, e.g. "Driver={FreeTDS};Server=db1;Port=1433;UID=sa;PWD=...;TDS_Version=7.4").
// It creates a scratch database whose name holds ] and ', runs every kind of operation in it
// and drops it again, also when a step fails. Without the variable every test is skipped.
// An Azure SQL Database string names a database its login can use (the server admin in
// master: "...;Server=tcp:<name>.database.windows.net,1433;Database=master;Encrypt=yes;...");
// what that engine lacks (file groups) is checked to be refused instead.
#include "core/Errors.h"
#include "data/ResolvedConnection.h"
#include "server/tsql/TsqlProvider.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace vorn::tsql::test {
namespace {

class TsqlLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString server = qEnvironmentVariable("VORN_TEST_SERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "VORN_TEST_SERVER is not set: no real SQL Server to test against "
                            "(see the README, \"Running the live tests\").";
        provider = std::make_unique<TsqlProvider>(ResolveConnection(server, {}));
        info = provider->connect({}, {}, true); // the string's own credentials
        database = QStringLiteral("vorn live ]'%1").arg(QDateTime::currentMSecsSinceEpoch());
        DatabaseDef def;
        def.name = database;
        provider->createDatabase(def, {}, {});
        created = true;
    }

    void TearDown() override {
        if (created) {
            try {
                provider->drop(ObjectKind::Database, {{}, {}, database, {}, {}});
            } catch (const Exception& e) {
                ADD_FAILURE() << "the scratch database " << database.toStdString()
                              << " was not dropped: " << e.message().toStdString();
            }
        }
        if (provider)
            provider->disconnect();
    }

    ObjectRef ref(const QString& name, const QString& owner = QStringLiteral("dbo")) const {
        return {database, owner, name, {}, {}};
    }
    ObjectRef child(const QString& name, const QString& table) const {
        return {database, {}, name, QStringLiteral("dbo"), table};
    }

    std::unique_ptr<TsqlProvider> provider;
    ServerInfo info;
    QString database;
    bool created = false;
};

ColumnDef Column(const char* name, const char* type, int length = 0) {
    ColumnDef column;
    column.name = QLatin1String(name);
    column.datatype = QLatin1String(type);
    column.length = length;
    return column;
}

TEST_F(TsqlLiveTest, TablesAndTheirChildrenRoundTrip) {
    ColumnDef id = Column("id", "int", 4);
    id.identity = true;
    id.inPrimaryKey = true;
    ColumnDef name = Column("na]me", "nvarchar", 50);
    // 2000 has no max types.
    ColumnDef blob = Column("blob", "varbinary", info.majorVersion >= 9 ? -1 : 100);
    ColumnDef code = Column("code", "nchar", 10);
    TableDef orders;
    orders.owner = QStringLiteral("dbo");
    orders.name = QStringLiteral("Orders");
    provider->createTable(database, orders, {id, name, blob, code});
    TableDef lines = orders;
    lines.name = QStringLiteral("Lines");
    provider->createTable(database, lines, {Column("order_id", "int", 4), Column("qty", "int", 4)});

    IndexDef index;
    index.name = QStringLiteral("IX_qty");
    index.columns = {QStringLiteral("qty")};
    provider->createIndex(ref(QStringLiteral("Lines")), index);
    CheckDef check;
    check.name = QStringLiteral("CK_qty");
    check.text = QStringLiteral("([qty] > 0)");
    provider->addCheck(ref(QStringLiteral("Lines")), check);
    ForeignKeyDef key;
    key.name = QStringLiteral("FK_Lines_Orders");
    key.referencedTable = QStringLiteral("Orders");
    key.columns = {QStringLiteral("order_id")};
    key.referencedColumns = {QStringLiteral("id")};
    key.onDelete = ReferentialAction::Cascade;
    provider->addForeignKey(ref(QStringLiteral("Lines")), key);
    provider->createCodeObject(ObjectKind::Trigger, ref(QStringLiteral("trLines")),
                               QStringLiteral("CREATE TRIGGER dbo.trLines ON dbo.Lines FOR INSERT "
                                              "AS SET NOCOUNT ON"));

    EXPECT_EQ(provider->tables(database).size(), 2);
    const QList<ColumnDef> columns = provider->columns(ref(QStringLiteral("Orders")));
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[1].length, 50); // declared length, not bytes
    EXPECT_EQ(columns[2].length, blob.length);
    EXPECT_EQ(columns[3].length, 10);
    EXPECT_TRUE(columns[0].identity);

    const QList<TableChildrenDef> both = provider->tableChildren(
        database, {ref(QStringLiteral("Lines")), ref(QStringLiteral("Orders"))});
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].columns.size(), 2);
    EXPECT_EQ(both[0].indexes.size(), 1);
    EXPECT_EQ(both[0].checks.size(), 1);
    EXPECT_EQ(both[0].triggers.size(), 1);
    ASSERT_EQ(both[0].foreignKeys.size(), 1);
    EXPECT_EQ(both[0].foreignKeys[0].onDelete, ReferentialAction::Cascade);
    EXPECT_EQ(both[1].columns.size(), 4);
    EXPECT_EQ(both[1].indexes.size(), 1); // the primary key

    provider->maintain(ObjectKind::Table, ref(QStringLiteral("Lines")), Maintenance::CheckTable);
    provider->maintain(ObjectKind::Index, child(QStringLiteral("IX_qty"), QStringLiteral("Lines")),
                       Maintenance::UpdateStatistics);
    provider->maintain(ObjectKind::Table, ref(QStringLiteral("Lines")), Maintenance::Truncate);
    provider->setProperty(ObjectKind::Check,
                          child(QStringLiteral("CK_qty"), QStringLiteral("Lines")),
                          Property::CheckEnforced, false);

    provider->rename(ObjectKind::Column, child(QStringLiteral("qty"), QStringLiteral("Lines")),
                     QStringLiteral("quantity"));
    provider->rename(ObjectKind::Table, ref(QStringLiteral("Lines")),
                     QStringLiteral("Order Lines"));
    EXPECT_EQ(
        provider->tables(database, {QStringLiteral("dbo"), QStringLiteral("Order Lines")}).size(),
        1);
    EXPECT_EQ(provider->columns(ref(QStringLiteral("Order Lines")))[1].name, "quantity");

    // A table that is not there fails the several-tables read with the server's number.
    try {
        provider->tableChildren(database, {ref(QStringLiteral("Gone"))});
        ADD_FAILURE() << "read a missing table";
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.nativeError(), 208);
    }
    provider->drop(ObjectKind::ForeignKey,
                   child(QStringLiteral("FK_Lines_Orders"), QStringLiteral("Order Lines")));
    provider->drop(ObjectKind::Table, ref(QStringLiteral("Order Lines")));
}

TEST_F(TsqlLiveTest, SecurityTypesAndFilesRoundTrip) {
    UserDatatypeDef phone;
    phone.owner = QStringLiteral("dbo");
    phone.name = QStringLiteral("Phone");
    phone.baseType = QStringLiteral("nvarchar");
    phone.length = 20;
    provider->createUserDatatype(database, phone);
    const QList<UserDatatypeDef> types = provider->userDatatypes(database);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0].length, 20);
    provider->rename(ObjectKind::UserDatatype, ref(QStringLiteral("Phone")),
                     QStringLiteral("Telephone"));

    DatabaseRoleDef role;
    role.name = QStringLiteral("clerks ]'");
    provider->createDatabaseRole(database, role);
    provider->addRoleMember(ObjectKind::DatabaseRole, {database, {}, role.name, {}, {}},
                            QStringLiteral("dbo"));
    const QueryResults members = provider->enumerate(
        ObjectKind::DatabaseRole, {database, {}, role.name, {}, {}}, Enumeration::RoleMembers);
    EXPECT_EQ(members.Rows(), 1);
    const QueryResults roles =
        provider->enumerate(ObjectKind::Server, {}, Enumeration::LoginDatabaseRoles);
    bool found = false;
    for (const QVariantList& row : roles.rows())
        found = found || (row.value(1).toString() == database && row.value(3) == role.name);
    EXPECT_TRUE(found) << "the scratch database's role membership is missing";
    provider->dropRoleMember(ObjectKind::DatabaseRole, {database, {}, role.name, {}, {}},
                             QStringLiteral("dbo"));
    if (info.majorVersion >= 9)
        provider->rename(ObjectKind::DatabaseRole, {database, {}, role.name, {}, {}},
                         QStringLiteral("auditors"));

    if (!provider->unavailable(Feature::FileGroupChanges).isEmpty()) {
        try {
            provider->createFileGroup(database, {QStringLiteral("ARCHIVE ]'")});
            ADD_FAILURE() << "a file group was created on "
                          << EngineDisplayName(info.engine).toStdString();
        } catch (const EOleException& e) {
            EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
        }
        return;
    }
    provider->createFileGroup(database, {QStringLiteral("ARCHIVE ]'")});
    EXPECT_EQ(provider->fileGroups(database).size(), 2);
    provider->rename(ObjectKind::FileGroup, {database, {}, QStringLiteral("ARCHIVE ]'"), {}, {}},
                     QStringLiteral("ARCHIVE2"));
    provider->drop(ObjectKind::FileGroup, {database, {}, QStringLiteral("ARCHIVE2"), {}, {}});
    EXPECT_FALSE(provider->logFiles(database).isEmpty());
}

} // namespace
} // namespace vorn::tsql::test
