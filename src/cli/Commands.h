#pragma once

#include <QStringList>

namespace vorn::cli {

// The subcommands; args[0] is the subcommand's name. Each returns its exit status or raises
// CliError.
int RunCommand(const QStringList& args);
int ScriptCommand(const QStringList& args);
int ExportCommand(const QStringList& args);
int ListRegistrationsCommand(const QStringList& args);

} // namespace vorn::cli
