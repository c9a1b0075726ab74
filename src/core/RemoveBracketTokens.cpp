/*
 * Copies the text token by token and leaves out each one-character bracket token of class tnone,
 * so brackets inside strings and comments survive.
 */
#include "core/RemoveBracketTokens.h"

#include "core/TsqlTokenizer.h"

namespace vorn {

QString RemoveBracketTokens(const QString& text) {
    QString result;
    result.reserve(text.size());
    const QChar* chars = text.constData();
    TokenizeTsqlLine(text, snormal, [&](const TTsqlToken& token) {
        if (token.Length == 1 && token.Class == tnone &&
            (chars[token.Start] == u'[' || chars[token.Start] == u']'))
            return;
        result.append(chars + token.Start, token.Length);
    });
    return result;
}

} // namespace vorn
