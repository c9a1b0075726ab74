#pragma once

#include <QString>
#include <optional>

namespace vorn::cli {

// A file name part for any object name: letters, digits, '_' and '-' stay, every other
// character becomes %XX of its UTF-8 bytes, so no name can leave the folder ('/', "..") or
// clash with another; a part too long for a file system is cut and ends in a digest of the whole.
QString SafeFileNamePart(const QString& name);

// What the Script Options window holds: the script-type flags and whether brackets are left out
// of the scripts.
struct ScriptChoice {
    int flags = 4;
    bool excludeBrackets = false;

    friend bool operator==(const ScriptChoice&, const ScriptChoice&) = default;
};

// Parses --flags: numbers and named flags joined by ',' or '+' (see ScriptFlagNames), the name
// "no-brackets" leaving brackets out. Without a number the object's own creation script is
// implied. Nothing for a part that is neither.
std::optional<ScriptChoice> ParseScriptFlags(const QString& text);
// The flag names --flags accepts, for the help.
QString ScriptFlagNames();

} // namespace vorn::cli
