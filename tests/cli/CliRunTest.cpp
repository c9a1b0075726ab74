#include "CliFixture.h"

#include "cli/ResultWriter.h"
#include "cli/ScriptVariables.h"
#include "core/SqlBatch.h"

#include <QFile>

namespace vorn::test {
namespace {

TEST_F(CliTest, RunGoesBatchByBatchAndStopsAtTheFirstErrorWithTheServersMessage) {
    const QString script = file(QStringLiteral("three.sql"));
    WriteTextFile(script, QStringLiteral("PRINT 'first batch';\n"
                                         "SELECT 1 AS One\n"
                                         "go\n"
                                         "SELECT Title FROM dbo.NoSuchTable\n"
                                         "  GO  \n"
                                         "SELECT 3 AS Three\n"));
    const CliRun run =
        Cli(QStringList{QStringLiteral("run")} + Sample({QStringLiteral("-i"), script}));
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.out, "One\n---\n1\n");
    EXPECT_TRUE(run.err.contains(QStringLiteral("first batch"))) << run.err.toStdString();
    // The error names the server's number, the batch and the line it starts on.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Msg 208, batch 2 (line 4): Invalid object name")))
        << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("Three"));
}

TEST_F(CliTest, RunWritesCsvOfCommasQuotesNullsAndUnicodeWithVariablesAsValues) {
    const QString out = file(QStringLiteral("out.csv"));
    const CliRun run =
        Cli(QStringList{QStringLiteral("run")} +
            Sample({QStringLiteral("-Q"),
                    QStringLiteral("SELECT 'a,b' AS [Comma, col], 'say \"hi\"' AS Quoted, NULL AS "
                                   "NoValue, '' AS Empty, 'Zoë ✓' AS Uni, :who AS Who"),
                    QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("-v"),
                    QStringLiteral("who=O'Brien; DROP TABLE x --"), QStringLiteral("-o"), out}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("\"Comma, col\",Quoted,NoValue,Empty,Uni,Who\n"
                             "\"a,b\",\"say \"\"hi\"\"\",,\"\",Zoë ✓,O'Brien; DROP TABLE x --\n"));
}

// A table's widths come from its first block of rows; a later longer value overflows its column.
// Every format gives, in pieces, what the whole result gives.
TEST(CliResultWriter, StreamsRowsAndTakesTableWidthsFromTheFirstBlock) {
    QList<ColumnInfo> columns(2);
    columns[0].name = QStringLiteral("N");
    columns[1].name = QStringLiteral("V");
    const QList<Row> rows = {{QStringLiteral("a"), 1},
                             {QStringLiteral("bb"), QVariant()},
                             {QStringLiteral("cccccc"), 3}};
    QByteArray text;
    cli::ResultSetWriter table(
        columns, cli::ResultFormat::Table, [&](const QByteArray& part) { text += part; }, 2);
    for (const Row& row : rows)
        table.add(row);
    table.finish();
    EXPECT_EQ(text, "N  V\n-- ----\na  1\nbb NULL\ncccccc 3\n");
    EXPECT_EQ(cli::FormatResultSet(columns, rows, cli::ResultFormat::Table),
              "N      V\n------ ----\na      1\nbb     NULL\ncccccc 3\n");
    EXPECT_EQ(cli::FormatResultSet(columns, {}, cli::ResultFormat::Json), "[]\n");
    EXPECT_EQ(cli::FormatResultSet(columns, rows, cli::ResultFormat::Json),
              "[{\"N\":\"a\",\"V\":1},{\"N\":\"bb\",\"V\":null},{\"N\":\"cccccc\",\"V\":3}]\n");
    EXPECT_EQ(cli::FormatResultSet(columns, rows, cli::ResultFormat::Tsv),
              "N\tV\na\t1\nbb\t\\N\ncccccc\t3\n");
}

TEST(CliScriptText, BatchesAndVariables) {
    // GO alone on its line ends a batch, not inside a comment or a string.
    const QList<SqlScriptBatch> batches = SplitSqlScript(
        QStringLiteral("SELECT 1; SELECT 2\nGO\n/*\nGO\n*/ SELECT 'x\nGO\n'\n\ngo\n-- only\nGO\n"));
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches.at(0), (SqlScriptBatch{QStringLiteral("SELECT 1; SELECT 2"), 1, 1}));
    EXPECT_EQ(batches.at(1).firstLine, 5);
    EXPECT_EQ(batches.at(1).text.trimmed(), QStringLiteral("/*\nGO\n*/ SELECT 'x\nGO\n'"));

    const cli::BoundBatch bound = cli::BindScriptVariables(
        QStringLiteral("SELECT :a, ':a', [:a], x::y, :B -- :a"),
        {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    EXPECT_EQ(bound.text, QStringLiteral("SELECT ?, ':a', [:a], x::y, ? -- :a"));
    EXPECT_EQ(bound.parameters, (QVariantList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(CliTest, BadArgumentsAreOneClearLineAndStatusTwo) {
    struct Case {
        QStringList args;
        const char* says;
    };
    const QList<Case> cases = {
        {{QStringLiteral("frobnicate")}, "unknown command \"frobnicate\""},
        {{QStringLiteral("run"), QStringLiteral("-Q"), QStringLiteral("SELECT 1")},
         "Give either -r <registration> or -S <connection string>"},
        {{QStringLiteral("run"), QStringLiteral("-r"), QStringLiteral("Nowhere"),
          QStringLiteral("-Q"), QStringLiteral("SELECT 1")},
         "No registration is named \"Nowhere\""},
        {{QStringLiteral("run"), QStringLiteral("--bogus")}, "Unknown option 'bogus'"},
        {QStringList{QStringLiteral("run")} +
             Sample({QStringLiteral("-Q"), QStringLiteral("SELECT 1"), QStringLiteral("--format"),
                     QStringLiteral("xml")}),
         "Unknown --format \"xml\""},
        {QStringList{QStringLiteral("run")} +
             Sample({QStringLiteral("-Q"), QStringLiteral("SELECT :x")}),
         "The script uses :x but no -v x=value gives it"},
        {{QStringLiteral("run"), QStringLiteral("-S"),
          QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;User ID=sa;Password=secret"),
          QStringLiteral("-Q"), QStringLiteral("SELECT 1")},
         "A password is never taken on the command line"},
        {QStringList{QStringLiteral("run")} +
             Sample({QStringLiteral("-d"), QStringLiteral("NoSuchDb"), QStringLiteral("-Q"),
                     QStringLiteral("SELECT 1")}),
         "Cannot use the database \"NoSuchDb\""},
        {QStringList{QStringLiteral("export")} +
             Sample({QStringLiteral("--table"), QStringLiteral("dbo.Books")}),
         "Missing option --output"},
        {QStringList{QStringLiteral("export")} +
             Sample({QStringLiteral("--table"), QStringLiteral("dbo.Nope"), QStringLiteral("-o"),
                     QStringLiteral("/tmp/x")}),
         "has no table or view \"dbo.Nope\""},
        {QStringList{QStringLiteral("export")} +
             Sample({QStringLiteral("--table"), QStringLiteral("Books"), QStringLiteral("-o"),
                     QStringLiteral("x"), QStringLiteral("--first-row"), QStringLiteral("0")}),
         "--first-row needs a whole number of at least 1"},
        {QStringList{QStringLiteral("script")} +
             Sample({QStringLiteral("--kind"), QStringLiteral("gizmo")}),
         "Unknown --kind \"gizmo\""},
        {QStringList{QStringLiteral("script")} +
             Sample({QStringLiteral("--flags"), QStringLiteral("sparkles")}),
         "Unknown --flags \"sparkles\""},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.says << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_EQ(run.err.trimmed().count(QLatin1Char('\n')), 0) << run.err.toStdString();
    }
    // Help for every subcommand, on stdout, status 0.
    for (const char* command : {"run", "script", "export", "list-registrations"}) {
        const CliRun help = Cli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(help.out.startsWith("Usage: vorn-cli " + QByteArray(command)))
            << help.out.constData();
    }
    const CliRun list = Cli({QStringLiteral("list-registrations")});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.startsWith("Sandbox (embedded)\tSQL Server\t")) << list.out.constData();
}

} // namespace
} // namespace vorn::test
