#include "cli/CliConnection.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/DatabaseScripts.h"
#include "cli/ScriptFiles.h"
#include "core/Errors.h"
#include "core/RemoveBracketTokens.h"
#include "core/SettingsKeys.h"
#include "server/Database.h"
#include "server/script/ScriptFlags.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace vorn::cli {

namespace {
// The file a folder scripted whole lists its scripts in, in the order they run in.
constexpr const char* kRunOrderFile = "run-order.txt";
} // namespace

int ScriptCommand(const QStringList& args) {
    QCommandLineParser parser;
    AddConnectionOptions(parser);
    parser.addOption({QStringLiteral("kind"),
                      QStringLiteral("Only objects of this kind (table, view, procedure, user, "
                                     "role, default, rule, datatype; repeatable or "
                                     "comma-separated)."),
                      QStringLiteral("kind")});
    parser.addOption({QStringLiteral("name"),
                      QStringLiteral("Only objects whose name or owner.name matches this "
                                     "wildcard pattern (* and ?, any letter case)."),
                      QStringLiteral("pattern")});
    parser.addOption({QStringLiteral("flags"),
                      QStringLiteral("Script options: numbers and names joined by ',' from: ") +
                          ScriptFlagNames() +
                          QStringLiteral(". Default: the program's Script Options and "
                                         "its brackets setting."),
                      QStringLiteral("flags")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("Write every script into this one file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("Write one file per object into this folder (created when "
                                     "missing), named <order>-<kind>-<owner>.<name>.sql; without "
                                     "--kind and --name, such files of objects that are gone "
                                     "are removed and run-order.txt lists the files in the "
                                     "order they run in."),
                      QStringLiteral("folder")});
    if (!ParseSubcommand(parser, args,
                         QStringLiteral("vorn-cli script (-r <registration> | -S <string>) -d "
                                        "<database> [--kind <kind>] [--name <pattern>] [--flags "
                                        "<flags>] [-o <file> | --dir <folder>]"),
                         QStringLiteral("Writes the DDL of the objects of a database in a stable "
                                        "order: to stdout, one file, or one file per object.")))
        return ExitOk;
    if (parser.isSet(QStringLiteral("output")) && parser.isSet(QStringLiteral("dir")))
        UsageError(QStringLiteral("Give -o <file> or --dir <folder>, not both"));
    QStringList kinds;
    for (const QString& value : parser.values(QStringLiteral("kind")))
        for (const QString& kind : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            kinds.append(kind.trimmed());
    for (const QString& kind : kinds)
        if (!IsScriptKind(kind))
            UsageError(QStringLiteral("Unknown --kind \"%1\": use table, view, procedure, user, "
                                      "role, default, rule or datatype")
                           .arg(kind));
    std::optional<QRegularExpression> pattern;
    if (parser.isSet(QStringLiteral("name")))
        pattern = QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(parser.value(QStringLiteral("name"))),
            QRegularExpression::CaseInsensitiveOption);
    std::optional<ScriptChoice> flags;
    if (parser.isSet(QStringLiteral("flags"))) {
        flags = ParseScriptFlags(parser.value(QStringLiteral("flags")));
        if (!flags)
            UsageError(QStringLiteral("Unknown --flags \"%1\": give numbers or names from: %2")
                           .arg(parser.value(QStringLiteral("flags")), ScriptFlagNames()));
    }
    const QString folder = parser.value(QStringLiteral("dir"));

    if (!parser.isSet(QStringLiteral("database")))
        UsageError(QStringLiteral("Missing option --database"));
    CliConnection connection(parser);
    Database& database = connection.serverDatabase();
    // Without --flags the scripts are the windows' own: the stored Script Options and
    // brackets box. --flags stands for all of them, so a folder scripted in a pipeline does not
    // change with whoever last used the window.
    if (!flags) {
        TvnStorage storage;
        flags = ScriptChoice{storage.Read(Settings::ScriptOptionSetting),
                             storage.Read(Settings::ExcludeBracketsInDdl)};
    }
    // The scripts are written here, whole; appending to a file of the scripter's own is not ours.
    const int scriptType = flags->flags & ~ScriptFlag::AppendToFile;

    ScriptSelection selection{kinds, pattern, scriptType};
    QList<ObjectScript> scripts;
    try {
        scripts = ScriptDatabase(database, selection);
        if (flags->excludeBrackets)
            for (ObjectScript& script : scripts)
                script.text = RemoveBracketTokens(script.text);
    } catch (const Exception& error) {
        throw CliError(ExitFailed, error.message());
    }

    const auto ended = [](QString text) {
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        return text.toUtf8();
    };
    if (!folder.isEmpty()) {
        if (!QDir().mkpath(folder))
            throw CliError(ExitFailed,
                           QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
        QSet<QString> written;
        QByteArray runOrder;
        for (const ObjectScript& script : scripts) {
            WriteFileAtomically(QDir(folder).filePath(script.fileName), ended(script.text));
            written.insert(script.fileName);
            runOrder += script.fileName.toUtf8() + '\n';
        }
        // File names stay the objects' own, so a new object adds one file and one line here
        // instead of renumbering the folder; this list says the order the files run in.
        if (kinds.isEmpty() && !pattern)
            WriteFileAtomically(QDir(folder).filePath(QLatin1String(kRunOrderFile)), runOrder);
        // A folder scripted whole mirrors the database: the script of an object that is gone
        // goes too. Only files named the way this command names them are touched.
        if (kinds.isEmpty() && !pattern) {
            static const QRegularExpression ours(QStringLiteral("^[0-9]{2}-[a-z-]+-.+\\.sql$"));
            for (const QString& name :
                 QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files))
                if (!written.contains(name) && ours.match(name).hasMatch() &&
                    !QFile::remove(QDir(folder).filePath(name)))
                    throw CliError(ExitFailed, QStringLiteral("Cannot remove the file \"%1\"")
                                                   .arg(QDir(folder).filePath(name)));
        }
    } else {
        Output output(parser.value(QStringLiteral("output")));
        for (const auto& script : scripts)
            output.write(ended(script.text));
        output.commit();
    }
    PrintError(QStringLiteral("%1 object%2 scripted")
                   .arg(scripts.size())
                   .arg(scripts.size() == 1 ? QString() : QStringLiteral("s")));
    return ExitOk;
}

} // namespace vorn::cli
