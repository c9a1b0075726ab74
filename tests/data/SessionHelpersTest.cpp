/*
 * Checks the stored-procedure helpers and Session's execute and useDatabase against a scripted
 * session. The tests read back the statement texts and parameters the session recorded, and the
 * results it gathered. Call text, parameter binding, error propagation, result collection and name
 * quoting are each checked.
 */
#include "data/ExecStoredProc.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(ExecStoredProc, EachCallBindsExactlyItsOwnValuesInOrder) {
    test::ScriptedSession session;
    // The script returns no results, so only the recorded calls matter here.
    session.script().answer(QString(), QList<test::SessionScript::Result>{});
    ExecStoredProc(
        session, QStringLiteral("dbo.sp_rename"),
        {QStringLiteral("[dbo].[old]"), QStringLiteral("new"), QStringLiteral("userdatatype")});
    ExecStoredProc(session, QStringLiteral("dbo.sp_grantdbaccess"), {QStringLiteral("joe")});
    ASSERT_EQ(session.script().calls.size(), 2);
    // The call uses the ODBC call escape with one marker for each value: three values give "(?, ?,
    // ?)".
    EXPECT_EQ(session.script().calls[0].text, QStringLiteral("{call dbo.sp_rename(?, ?, ?)}"));
    EXPECT_EQ(session.script().calls[0].parameters,
              (QVariantList{QStringLiteral("[dbo].[old]"), QStringLiteral("new"),
                            QStringLiteral("userdatatype")}));
    EXPECT_EQ(session.script().calls[1].text, QStringLiteral("{call dbo.sp_grantdbaccess(?)}"));
    EXPECT_EQ(session.script().calls[1].parameters, QVariantList{QStringLiteral("joe")});
    // With zero parameters the parentheses are left out.
    EXPECT_EQ(StoredProcCallText(QStringLiteral("dbo.sp_who"), 0),
              QStringLiteral("{call dbo.sp_who}"));
}

TEST(ExecStoredProc, ErrorsPropagate) {
    test::ScriptedSession session;
    // The scripted failure must reach the caller as an ESessionError.
    session.script().fail(
        QString(), ESessionError(QStringLiteral("Could not find stored procedure 'dbo.nope'."),
                                 OleCode::Generic));
    EXPECT_THROW(ExecStoredProc(session, QStringLiteral("dbo.nope"), {QStringLiteral("x")}),
                 ESessionError);
}

TEST(SessionExecute, CollectsEveryResultCountAndMessage) {
    test::ScriptedSession session;
    ColumnInfo a;
    a.name = QStringLiteral("a");
    a.kind = FieldKind::Integer;
    const QList<Diagnostic> messages{
        {QStringLiteral("01000"), 0, QStringLiteral("DBCC execution completed.")}};
    // Five results: a count of 2, a rowset, a count of 3, a rowset with columns but no rows, and
    // -1. Only the two with columns become result sets, and only the real counts are added, so 2 +
    // 3 = 5.
    session.script().answer(
        QStringLiteral("batch"),
        {{{}, {}, 2}, {{a}, {{1}, {2}}, -1}, {{}, {}, 3}, {{a}, {}, -1}, {{}, {}, -1}}, messages);
    const ExecuteResult r = session.execute(QStringLiteral("batch"));
    ASSERT_EQ(r.resultSets.size(), 2);
    EXPECT_EQ(r.resultSets[0].rows, (QList<Row>{{1}, {2}}));
    EXPECT_TRUE(r.resultSets[1].rows.isEmpty());
    EXPECT_EQ(r.resultSets[1].columns.first().name, QStringLiteral("a"));
    EXPECT_EQ(r.rowsAffected, 5);
    EXPECT_EQ(r.messages, messages);

    session.script().answer(QStringLiteral("select"), {{{a}, {{7}}, -1}});
    // A batch that reports no count gives -1, not 0.
    EXPECT_EQ(session.execute(QStringLiteral("select")).rowsAffected, -1);
}

TEST(SessionExecute, UseDatabaseQuotesTheName) {
    test::ScriptedSession session;
    session.script().answer(QString(), QList<test::SessionScript::Result>{});
    session.useDatabase(QStringLiteral("odd]name"));
    ASSERT_EQ(session.script().calls.size(), 1);
    // A closing bracket inside the name is doubled before the name is wrapped in brackets:
    // odd]name becomes [odd]]name].
    EXPECT_EQ(session.script().calls[0].text, QStringLiteral("USE [odd]]name]"));
}
