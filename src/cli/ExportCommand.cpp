#include "cli/CliConnection.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/CodeText.h"
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/Database.h"
#include "server/Table.h"
#include "server/View.h"
#include "server/export/DataExporter.h"

#include <QElapsedTimer>
#include <cstdio>

namespace vorn::cli {

namespace {

// Delimiter words for what a shell makes awkward to type; anything else is taken as typed,
// with \t, \n and \r standing for tab, line feed and carriage return.
QString DelimiterText(const QString& value) {
    const QString word = value.toLower();
    if (word == QLatin1String("tab"))
        return QStringLiteral("\t");
    if (word == QLatin1String("comma"))
        return QStringLiteral(",");
    if (word == QLatin1String("pipe"))
        return QStringLiteral("|");
    if (word == QLatin1String("semicolon"))
        return QStringLiteral(";");
    if (word == QLatin1String("crlf"))
        return QStringLiteral("\r\n");
    if (word == QLatin1String("lf"))
        return QStringLiteral("\n");
    QString text = value;
    text.replace(QStringLiteral("\\t"), QStringLiteral("\t"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    return text;
}

ExportFormat FormatOf(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("char"))
        return ExportFormat::Char;
    if (n == QLatin1String("native"))
        return ExportFormat::Native;
    if (n == QLatin1String("unicode"))
        return ExportFormat::Unicode;
    UsageError(QStringLiteral("Unknown --format \"%1\": use char, native or unicode").arg(name));
}

} // namespace

int ExportCommand(const QStringList& args) {
    QCommandLineParser parser;
    AddConnectionOptions(parser);
    parser.addOption({QStringLiteral("table"),
                      QStringLiteral("The table or view to export, as owner.name or name."),
                      QStringLiteral("owner.name")});
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("char (UTF-8 text), unicode (UTF-16LE text) or native "
                                     "(binary values with lengths)."),
                      QStringLiteral("format"), QStringLiteral("char")});
    parser.addOption({QStringLiteral("delimiter"),
                      QStringLiteral("Column delimiter: comma (values with commas or quotes "
                                     "are quoted), tab, pipe, semicolon, or any text."),
                      QStringLiteral("delimiter"), QStringLiteral("comma")});
    parser.addOption({QStringLiteral("row-delimiter"),
                      QStringLiteral("Row delimiter: crlf, lf or any text."),
                      QStringLiteral("delimiter"), QStringLiteral("crlf")});
    parser.addOption({QStringLiteral("first-row"),
                      QStringLiteral("The first row to export (1-based)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("last-row"), QStringLiteral("The last row to export."),
                      QStringLiteral("M")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("The data file to write."),
                      QStringLiteral("file")});
    if (!ParseSubcommand(parser, args,
                         QStringLiteral("vorn-cli export (-r <registration> | -S <string>) -d "
                                        "<database> --table <owner.name> [--format "
                                        "char|native|unicode] [--delimiter <d>] [--row-delimiter "
                                        "<d>] [--first-row N] [--last-row M] -o <file>"),
                         QStringLiteral("Exports the rows of a table or view to a delimited data "
                                        "file, streaming, with a progress line on a terminal.")))
        return ExitOk;

    BulkCopyDef copy;
    ExportOptions options;
    copy.dataFilePath = RequiredValue(parser, QStringLiteral("output"));
    copy.format = FormatOf(parser.value(QStringLiteral("format")));
    const QString column = DelimiterText(parser.value(QStringLiteral("delimiter")));
    const QString row = DelimiterText(parser.value(QStringLiteral("row-delimiter")));
    if (column.isEmpty() || row.isEmpty())
        UsageError(QStringLiteral("A delimiter cannot be empty"));
    // Commas with CR LF are the comma file type, which quotes values that need it.
    if (column == QLatin1String(",") && row == QLatin1String("\r\n"))
        copy.dataFileType = DataFileType::CommaDelimited;
    else if (column == QLatin1String("\t") && row == QLatin1String("\r\n"))
        copy.dataFileType = DataFileType::TabDelimited;
    else
        copy.dataFileType = DataFileType::SpecialDelimited;
    copy.columnDelimiter = column;
    copy.rowDelimiter = row;
    if (parser.isSet(QStringLiteral("first-row")))
        copy.firstRow = NumberValue(parser, QStringLiteral("first-row"), 1);
    if (parser.isSet(QStringLiteral("last-row")))
        copy.lastRow = NumberValue(parser, QStringLiteral("last-row"), 1);
    if (copy.lastRow > 0 && copy.firstRow > copy.lastRow)
        UsageError(QStringLiteral("--last-row %1 comes before --first-row %2")
                       .arg(copy.lastRow)
                       .arg(copy.firstRow));
    const QStringList parts = SplitObjectName(RequiredValue(parser, QStringLiteral("table")));
    if (parts.isEmpty() || parts.size() > 2 || parts.constLast().isEmpty())
        UsageError(QStringLiteral("--table needs owner.name or name, not \"%1\"")
                       .arg(parser.value(QStringLiteral("table"))));
    const QString owner = parts.size() == 2 ? parts.at(0) : QString();
    const QString name = parts.constLast();

    if (!parser.isSet(QStringLiteral("database")))
        UsageError(QStringLiteral("Missing option --database"));
    CliConnection connection(parser);
    Database& database = connection.serverDatabase();

    // A progress line on a terminal, at most every tenth of a second.
    const bool terminal = StderrIsTerminal();
    QElapsedTimer shown;
    shown.start();
    if (terminal)
        options.progress = [&shown](qint64 rows) {
            if (shown.elapsed() < 100)
                return;
            shown.restart();
            std::fprintf(stderr, "\r%lld rows", static_cast<long long>(rows));
            std::fflush(stderr);
        };
    qint64 written = 0;
    try {
        // The object is found through the model, so a name that is neither a table nor a view
        // is refused before anything runs; its rows then stream from the session through the
        // same exporter the export dialog uses, named with its database.
        std::shared_ptr<ServerObject> found =
            owner.isEmpty() ? database.Tables().Find(name) : database.Tables().Find(name, owner);
        if (!found)
            found =
                owner.isEmpty() ? database.Views().Find(name) : database.Views().Find(name, owner);
        if (!found)
            UsageError(QStringLiteral("The database \"%1\" has no table or view \"%2\"")
                           .arg(database.Name(), parser.value(QStringLiteral("table"))));
        DataExporter exporter(copy, options);
        const QString select = QStringLiteral("SELECT * FROM %1.%2.%3")
                                   .arg(QuoteName(database.Name()), QuoteName(found->Owner()),
                                        QuoteName(found->Name()));
        const std::unique_ptr<Statement> rows = connection.session().open(select);
        written = ExportStatementRows(*rows, exporter);
    } catch (const Exception& error) {
        if (terminal)
            std::fputs("\n", stderr);
        throw CliError(ExitFailed, error.message());
    }
    if (terminal)
        std::fputs("\r", stderr);
    PrintError(QStringLiteral("%1 rows exported to %2").arg(written).arg(copy.dataFilePath));
    return ExitOk;
}

} // namespace vorn::cli
