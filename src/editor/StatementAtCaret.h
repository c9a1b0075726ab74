#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// The statement the editor runs: the paragraph around the caret with its comments dropped.
struct TStatementAtCaret {
    QString Text;
    bool IsQuery = false; // the first reserved word is SELECT
};

// The paragraph of `lines` around `caretLine` (bounded by lines that are empty after trimming;
// on an empty line the paragraph below it), taken apart with the shared T-SQL tokenizer: comment
// tokens dropped, the other tokens kept as they are, one blank between the lines.
TStatementAtCaret GetStatementAtCaret(const QStringList& lines, int caretLine);

// The words of a statement: separated by blanks, control characters, commas and semicolons; a
// word that starts with a single quote runs to its closing quote (doubled quotes stay inside)
// and keeps its quotes.
QStringList SplitStatementWords(const QString& statement);

// The database a typed "USE <name>" switches to, with a bracketed or double-quoted name
// unquoted ("USE [My Db]" gives "My Db"); empty when the statement is no USE or names nothing.
QString TypedUseDatabase(const QString& statement);

// The database of a statement that is nothing but "USE <name>" (a trailing semicolon allowed);
// empty for any other statement, also for a USE followed by more statements.
QString LoneUseDatabase(const QString& statement);

// Whether the statement's first word is USE.
bool StartsWithUse(const QString& statement);

// The batches of a script as SplitSqlScript finds them (at lines holding nothing but GO), a
// batch followed by "GO n" given n times.
QStringList SplitScriptAtGo(const QString& script);

} // namespace vorn
