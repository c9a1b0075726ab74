#include "cli/CliConnection.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/ResultWriter.h"
#include "cli/ScriptVariables.h"
#include "core/SqlBatch.h"
#include "data/Session.h"

#include <QFile>

namespace vorn::cli {

namespace {

void PrintMessages(const QList<Diagnostic>& messages, qsizetype& shown) {
    for (; shown < messages.size(); ++shown)
        PrintError(messages.at(shown).message);
}

QString ErrorLine(const Exception& error, int batch, int line) {
    const auto* session = dynamic_cast<const ESessionError*>(&error);
    const qint32 number = session ? session->nativeError() : 0;
    return QStringLiteral("Msg %1, batch %2 (line %3): %4")
        .arg(number)
        .arg(batch)
        .arg(line)
        .arg(error.message());
}

} // namespace

int RunCommand(const QStringList& args) {
    QCommandLineParser parser;
    AddConnectionOptions(parser);
    parser.addOption({{QStringLiteral("i"), QStringLiteral("input")},
                      QStringLiteral("The script file to run (UTF-8)."),
                      QStringLiteral("file")});
    parser.addOption({{QStringLiteral("Q"), QStringLiteral("query")},
                      QStringLiteral("The script text to run."),
                      QStringLiteral("text")});
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("How result sets are printed: table, csv, tsv or json."),
                      QStringLiteral("format"), QStringLiteral("table")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("Write the result sets to this file instead of stdout."),
                      QStringLiteral("file")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("variable")},
                      QStringLiteral("A value for :name in the script (repeatable)."),
                      QStringLiteral("name=value")});
    if (!ParseSubcommand(parser, args,
                         QStringLiteral("vorn-cli run (-r <registration> | -S <string>) [-d "
                                        "<database>] (-i <file> | -Q <text>) [--format "
                                        "table|csv|tsv|json] [-o <file>] [-v name=value]..."),
                         QStringLiteral("Runs a T-SQL script batch by batch (batches end at GO "
                                        "lines), printing result sets to stdout and rows "
                                        "affected and messages to stderr. Stops at the first "
                                        "error. Exit status: 0 done, 1 SQL error, 2 usage or "
                                        "connection error.")))
        return ExitOk;

    const auto format = ResultFormatFromName(parser.value(QStringLiteral("format")));
    if (!format)
        UsageError(QStringLiteral("Unknown --format \"%1\": use table, csv, tsv or json")
                       .arg(parser.value(QStringLiteral("format"))));
    const bool hasFile = parser.isSet(QStringLiteral("input"));
    if (hasFile == parser.isSet(QStringLiteral("query")))
        UsageError(QStringLiteral("Give either -i <file> or -Q <text>"));
    QString script;
    if (hasFile) {
        QFile file(parser.value(QStringLiteral("input")));
        if (!file.open(QIODevice::ReadOnly))
            UsageError(QStringLiteral("Cannot read the file \"%1\": %2")
                           .arg(file.fileName(), file.errorString()));
        script = QString::fromUtf8(file.readAll());
    } else {
        script = parser.value(QStringLiteral("query"));
    }
    const QHash<QString, QString> variables =
        ReadScriptVariables(parser.values(QStringLiteral("variable")));
    // Every batch is bound before anything runs, so a missing value runs nothing.
    QList<BoundBatch> batches;
    QList<int> lines;
    for (const SqlScriptBatch& batch : SplitSqlScript(script)) {
        // "GO 3" runs the batch before it three times.
        for (int run = 0; run < batch.count; ++run) {
            batches.append(BindScriptVariables(batch.text, variables));
            lines.append(batch.firstLine);
        }
    }

    CliConnection connection(parser);
    Output output(parser.value(QStringLiteral("output")));
    int status = ExitOk;
    for (qsizetype b = 0; b < batches.size() && status == ExitOk; ++b) {
        qsizetype shown = 0;
        try {
            const std::unique_ptr<Statement> statement =
                connection.session().open(batches.at(b).text, batches.at(b).parameters);
            do {
                PrintMessages(statement->messages(), shown);
                if (statement->hasRows()) {
                    // Rows go out as they arrive: a result of any size prints in little memory.
                    ResultSetWriter writer(
                        statement->columns(), *format,
                        [&output](const QByteArray& text) { output.write(text); });
                    while (const std::optional<Row> row = statement->next())
                        writer.add(*row);
                    writer.finish();
                    PrintMessages(statement->messages(), shown);
                    PrintError(QStringLiteral("(%1 row%2)")
                                   .arg(writer.rows())
                                   .arg(writer.rows() == 1 ? QString() : QStringLiteral("s")));
                } else if (statement->rowsAffected() >= 0) {
                    PrintError(
                        QStringLiteral("(%1 row%2 affected)")
                            .arg(statement->rowsAffected())
                            .arg(statement->rowsAffected() == 1 ? QString() : QStringLiteral("s")));
                }
            } while (statement->nextResult());
            PrintMessages(statement->messages(), shown);
        } catch (const ESessionError& error) {
            PrintMessages(error.messages(), shown);
            PrintError(ErrorLine(error, int(b) + 1, lines.at(b)));
            status = ExitFailed;
        } catch (const Exception& error) {
            PrintError(ErrorLine(error, int(b) + 1, lines.at(b)));
            status = ExitFailed;
        }
    }
    // What the batches before an error printed is complete in itself: it is kept.
    output.commit();
    return status;
}

} // namespace vorn::cli
