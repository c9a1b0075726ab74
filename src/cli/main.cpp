// vorn-cli: the program's registrations, scripter and exporter from a shell, without a window.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/Errors.h"
#include "core/ProgramInfo.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: vorn-cli <command> [options]\n"
    "\n"
    "Commands:\n"
    "  run                 run a T-SQL script batch by batch\n"
    "  script              write the DDL of a database's objects\n"
    "  export              export a table's or view's rows to a data file\n"
    "  list-registrations  list the saved server registrations\n"
    "\n"
    "vorn-cli <command> --help describes a command. Connections: -r <registration> or\n"
    "-S <connection string>; the password comes from the secret store, VORN_PASSWORD or a\n"
    "prompt, never from the command line.\n"
    "Exit status: 0 done, 1 SQL or file error, 2 usage or connection error.\n";

} // namespace

int main(int argc, char* argv[]) {
    using namespace vorn;
    using namespace vorn::cli;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorn-cli"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramVersionText));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return ExitUsage;
    }
    const QString command = args.constFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return ExitOk;
    }
    if (command == QLatin1String("--version")) {
        std::printf("vorn-cli %s\n", ProgramVersionText);
        return ExitOk;
    }
    try {
        if (command == QLatin1String("run"))
            return RunCommand(args);
        if (command == QLatin1String("script"))
            return ScriptCommand(args);
        if (command == QLatin1String("export"))
            return ExportCommand(args);
        if (command == QLatin1String("list-registrations"))
            return ListRegistrationsCommand(args);
        PrintError(QStringLiteral("vorn-cli: unknown command \"%1\" (vorn-cli --help lists them)")
                       .arg(command));
        return ExitUsage;
    } catch (const CliError& error) {
        PrintError(QStringLiteral("vorn-cli %1: %2").arg(command, error.message()));
        return error.code();
    } catch (const Exception& error) {
        PrintError(QStringLiteral("vorn-cli %1: %2").arg(command, error.message()));
        return ExitFailed;
    }
}
