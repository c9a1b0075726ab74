#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// Names going into T-SQL text are bracket-quoted: "[" + the name with every "]" doubled + "]",
// the form the server's QUOTENAME gives. Every statement the program builds quotes names here.
QString QuoteName(const QString& name);

// "[a]]b]" -> "a]b" and "\"a\"\"b\"" -> "a\"b": one bracketed or double-quoted name with its
// quoting taken off. Any other text (a plain name, a name with text after its closing quote, an
// unclosed quote) comes back unchanged.
QString UnquoteName(const QString& text);

// Reads the bracketed or double-quoted name whose opening character is at text[pos]; on success
// `end` is one past its closing character. The closing character doubled stands for itself.
// Nullopt when text[pos] opens no quote or the quote is never closed.
std::optional<QString> ReadQuotedName(const QString& text, qsizetype pos, qsizetype& end);

// The names of a comma-separated list ("[a,b], [c]]d], plain"), unquoted and trimmed; commas
// inside quoted names do not separate. Empty items are left out.
QStringList SplitNameList(const QString& text);

} // namespace vorn
