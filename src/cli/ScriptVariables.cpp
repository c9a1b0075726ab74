#include "cli/ScriptVariables.h"

#include "cli/CliSupport.h"
#include "core/CodeText.h"

namespace vorn::cli {

BoundBatch BindScriptVariables(const QString& batch, const QHash<QString, QString>& values) {
    BoundBatch bound;
    const QList<CodeToken> tokens = CodeTokens(batch);
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const CodeToken& colon = tokens.at(i);
        const CodeToken& name = tokens.at(i + 1);
        if (!colon.isSymbol(u':') || name.kind != CodeTokenKind::Word || name.start != colon.end)
            continue;
        if (i > 0 && tokens.at(i - 1).isSymbol(u':') && tokens.at(i - 1).end == colon.start)
            continue; // "::"
        const auto found = values.constFind(name.text.toLower());
        if (found == values.constEnd())
            UsageError(
                QStringLiteral("The script uses :%1 but no -v %1=value gives it").arg(name.text));
        bound.text += QStringView(batch).mid(copied, colon.start - copied);
        bound.text += QLatin1Char('?');
        bound.parameters.append(*found);
        copied = name.end;
        ++i;
    }
    bound.text += QStringView(batch).mid(copied);
    return bound;
}

QHash<QString, QString> ReadScriptVariables(const QStringList& assignments) {
    QHash<QString, QString> values;
    for (const QString& assignment : assignments) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        const QString name = assignment.left(equals).trimmed();
        if (equals < 0 || name.isEmpty())
            UsageError(QStringLiteral("-v needs name=value, not \"%1\"").arg(assignment));
        values.insert(name.toLower(), assignment.mid(equals + 1));
    }
    return values;
}

} // namespace vorn::cli
