#include "server/sandbox/SandboxSqlRewrite.h"

#include "server/sandbox/SandboxSqlRewriter.h"

namespace vorn::sandbox {

SandboxSql RewriteSqlStatement(const QString& statement, SqlNameResolver& resolver) {
    Rewriter rewriter(statement, resolver);
    const QList<CodeToken>& tokens = rewriter.tokens();
    if (tokens.isEmpty())
        return {};
    const CodeToken& head = tokens.first();
    if (head.isWord(QLatin1StringView("USE")) && tokens.size() == 2 && tokens.at(1).isIdentifier())
        return {SqlAction::Use, tokens.at(1).text, false, {}};
    if (head.isWord(QLatin1StringView("PRINT")) && tokens.size() > 1)
        return {SqlAction::Print, rewriter.run(1), false, {}};
    const QString text = rewriter.run(0);
    return {SqlAction::Run, text, rewriter.countsRows(), rewriter.columnTypes()};
}

} // namespace vorn::sandbox
