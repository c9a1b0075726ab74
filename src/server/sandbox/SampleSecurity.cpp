// The sample database's principals: users for the sample logins, two roles with members, an
// application role, and grants and denies on its tables, views and procedures.
#include "server/sandbox/SampleDatabase.h"
#include "server/sandbox/SandboxProvider.h"

#include <QRandomGenerator>

namespace vorn::sandbox {

namespace {

struct SampleGrant {
    constexpr SampleGrant(const char* grantee, const char* privilege, const char* object,
                          bool deny = false, const char* columns = "")
        : grantee(grantee)
        , privilege(privilege)
        , object(object)
        , deny(deny)
        , columns(columns) {}
    const char* grantee;
    const char* privilege;
    const char* object; // owner-less names are dbo's
    bool deny;
    const char* columns;
};

// Object grants of the sample; grants on an object the sample does not hold are left out.
constexpr SampleGrant kGrants[] = {
    // Everybody may read the catalogue.
    {"public", "SELECT", "Categories"},
    {"public", "SELECT", "Publishers"},
    {"public", "SELECT", "Authors"},
    {"public", "SELECT", "BookList"},
    {"public", "EXECUTE", "SearchBooks"},
    // The shop floor sells.
    {"Sales", "SELECT", "Books"},
    {"Sales", "SELECT", "Customers"},
    {"Sales", "SELECT", "Stores"},
    {"Sales", "SELECT", "Orders"},
    {"Sales", "INSERT", "Orders"},
    {"Sales", "UPDATE", "Orders"},
    {"Sales", "SELECT", "OrderItems"},
    {"Sales", "INSERT", "OrderItems"},
    {"Sales", "SELECT", "SalesByStore"},
    {"Sales", "SELECT", "AuthorTitles"},
    {"Sales", "EXECUTE", "GetBooksByAuthor"},
    {"Sales", "EXECUTE", "AddOrder"},
    // The warehouse keeps the stock figures.
    {"Warehouse", "SELECT", "Stock"},
    {"Warehouse", "UPDATE", "Stock", false, "Quantity,LastUpdated"},
    {"Warehouse", "SELECT", "Books"},
    {"Warehouse", "SELECT", "Stores"},
    {"Warehouse", "REFERENCES", "Books"},
    {"Warehouse", "SELECT", "LowStock"},
    {"Warehouse", "EXECUTE", "RestockBook"},
    // The web shop reads the shop window and places orders through the procedure.
    {"webshop", "SELECT", "BookList"},
    {"webshop", "SELECT", "AuthorTitles"},
    {"webshop", "EXECUTE", "AddOrder"},
    {"webshop", "SELECT", "Employees", true},
    // Clerks sell but never delete an order.
    {"clerk", "DELETE", "Orders", true},
    // The shop application, once activated.
    {"ShopApp", "SELECT", "Orders"},
    {"ShopApp", "INSERT", "Orders"},
    {"ShopApp", "SELECT", "OrderItems"},
    {"ShopApp", "INSERT", "OrderItems"},
    {"ShopApp", "EXECUTE", "AddOrder"},
    {"ShopApp", "EXECUTE", "AddOrderItem"},
    {"ShopApp", "SELECT", "sales.Promotions"},
};

bool HasObject(SandboxProvider& sandbox, const QString& database, const QString& owner,
               const QString& name) {
    return !sandbox.databaseDb(database)
                .scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? AND name = ? "
                                       "AND parent_id IS NULL"),
                        {owner, name})
                .isNull();
}

bool HasPrincipal(SandboxProvider& sandbox, const QString& database, const QString& name) {
    return !sandbox.databaseDb(database)
                .scalar(QStringLiteral("SELECT 1 FROM sb_principals WHERE name = ?"), {name})
                .isNull();
}

bool HasLogin(SandboxProvider& sandbox, const QString& login) {
    return !sandbox.serverDb()
                .scalar(QStringLiteral("SELECT 1 FROM sb_logins WHERE name = ?"), {login})
                .isNull();
}

// Nobody activates the sample's application role with a known password: it gets a random one,
// kept only as a salted hash.
QString RandomPassword() {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789#%+=";
    QString password;
    for (int i = 0; i < 24; ++i)
        password.append(QLatin1Char(
            alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof alphabet - 1))]));
    return password;
}

} // namespace

void AddSampleSecurity(SandboxProvider& sandbox, const QString& database) {
    auto addRole = [&](const QString& name, bool appRole) {
        if (HasPrincipal(sandbox, database, name))
            return;
        DatabaseRoleDef role;
        role.name = name;
        role.isAppRole = appRole;
        if (appRole)
            role.password = RandomPassword();
        sandbox.createDatabaseRole(database, role);
    };
    addRole(QStringLiteral("Sales"), false);
    addRole(QStringLiteral("Warehouse"), false);
    addRole(QStringLiteral("ShopApp"), true);

    const struct {
        const char* name;
        const char* initialRole;
    } users[] = {
        {"bookkeeper", "db_datareader"},
        {"clerk", "Sales"},
        {"webshop", ""},
        {"READER", "db_datareader"},
    };
    for (const auto& each : users) {
        const QString name = QLatin1String(each.name);
        if (HasPrincipal(sandbox, database, name) || !HasLogin(sandbox, name))
            continue;
        UserDef user;
        user.name = name;
        user.login = name;
        user.initialRole = QLatin1String(each.initialRole);
        sandbox.createUser(database, user);
    }

    const ObjectRef sales{database, {}, QStringLiteral("Sales"), {}, {}};
    const ObjectRef warehouse{database, {}, QStringLiteral("Warehouse"), {}, {}};
    auto addMember = [&](const ObjectRef& role, const QString& member) {
        if (HasPrincipal(sandbox, database, member))
            sandbox.addRoleMember(ObjectKind::DatabaseRole, role, member);
    };
    addMember(sales, QStringLiteral("webshop"));
    addMember(warehouse, QStringLiteral("clerk"));
    addMember(warehouse, QStringLiteral("bookkeeper"));
    addMember(ObjectRef{database, {}, QStringLiteral("db_backupoperator"), {}, {}},
              QStringLiteral("bookkeeper"));

    for (const SampleGrant& grant : kGrants) {
        const QString grantee = QLatin1String(grant.grantee);
        const QString object = QLatin1String(grant.object);
        const qsizetype dot = object.indexOf(QLatin1Char('.'));
        const QString owner = dot < 0 ? QStringLiteral("dbo") : object.left(dot);
        const QString name = dot < 0 ? object : object.mid(dot + 1);
        if (!HasPrincipal(sandbox, database, grantee) || !HasObject(sandbox, database, owner, name))
            continue;
        const QString columns = QLatin1String(grant.columns);
        sandbox.grantPermission(
            database, grantee, QLatin1String(grant.privilege), owner, name, grant.deny,
            columns.isEmpty() ? QStringList{} : columns.split(QLatin1Char(',')));
    }
    // The sales team designs its own reports.
    sandbox.grantPermission(database, QStringLiteral("Sales"), QStringLiteral("CREATE VIEW"));
}

} // namespace vorn::sandbox
