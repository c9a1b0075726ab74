#include "cli/CliConnection.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"

namespace vorn::cli {

int ListRegistrationsCommand(const QStringList& args) {
    QCommandLineParser parser;
    if (!ParseSubcommand(parser, args, QStringLiteral("vorn-cli list-registrations"),
                         QStringLiteral("Lists the saved registrations, one a line: name, kind "
                                        "and connection string (never a password), separated "
                                        "by tabs.")))
        return ExitOk;
    Output output({});
    output.write(ListRegistrations());
    output.commit();
    return ExitOk;
}

} // namespace vorn::cli
