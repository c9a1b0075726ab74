#pragma once

#include <QString>

namespace vorn {

// The text without its "[" and "]" tokens: brackets inside strings and comments stay. The whole
// text, line breaks included, is tokenized as one line, so a "--" comment runs to the end of the
// text and no bracket after it is removed.
QString RemoveBracketTokens(const QString& text);

} // namespace vorn
