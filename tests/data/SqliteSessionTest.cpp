#include "data/ExecStoredProc.h"
#include "data/OdbcSession.h"
#include "data/ParameterMarkers.h"
#include "data/SqliteOdbcFixture.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace vorn;

TEST(SqliteSession, Smoke) {
    test::SqliteOdbcDatabase db;
    auto session = db.open();
    session->execute(QStringLiteral("create table t (id integer, name varchar(20))"));
    ExecuteResult r = session->execute(QStringLiteral("insert into t values (?, ?)"),
                                       {1, QStringLiteral("Zoë 漢字")});
    EXPECT_EQ(r.rowsAffected, 1);
    r = session->execute(QStringLiteral("select id, name from t"));
    ASSERT_EQ(r.resultSets.size(), 1);
    ASSERT_EQ(r.resultSets[0].rows.size(), 1);
    EXPECT_EQ(r.resultSets[0].rows[0][1].toString(), QStringLiteral("Zoë 漢字"));
}
