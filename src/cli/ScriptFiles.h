#pragma once

#include <QString>
#include <optional>

namespace vorn::cli {

// A file name part for any object name: letters, digits, '_' and '-' stay, every other
// character becomes %XX of its UTF-8 bytes, so no name can leave the folder ('/', "..") or
// clash with another; a part too long for a file system is cut and ends in a digest of the whole.
QString SafeFileNamePart(const QString& name);

// Parses --flags: a number, or named flags joined by ',' or '+' (see ScriptFlagNames). Nothing
// for text that is neither.
std::optional<int> ParseScriptFlags(const QString& text);
// The flag names --flags accepts, for the help.
QString ScriptFlagNames();

} // namespace vorn::cli
