#include "data/OdbcDrivers.h"

#include <sql.h>
#include <sqlext.h>

namespace vorn {

QStringList OdbcDriverNames() {
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR description[512];
    SQLCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // A truncated attribute list still gives the whole driver name, which is all we need.
    for (;;) {
        const SQLRETURN rc =
            SQLDrivers(env, direction, description, sizeof description, &descriptionLength,
                       attributes, sizeof attributes, &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(description));
        if (!name.isEmpty() && !names.contains(name))
            names << name;
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

} // namespace vorn
