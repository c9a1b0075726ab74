#pragma once

#include "core/CodeText.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>

namespace vorn::sandbox {

// A T-SQL batch taken apart with the tokenizer into statements, its control flow (IF ... ELSE,
// BEGIN ... END, WHILE, BREAK, CONTINUE, RETURN) laid out as jumps, so that the interpreter can
// stop after any statement that makes a result and go on from there when the next is asked for.
// Statements end at ';', at the next word that starts a statement, or at the end of the batch;
// CREATE PROCEDURE, TRIGGER and VIEW take the rest of the batch, as on a server.

enum class BatchOp {
    Statement, // tokens [first, last) are one statement
    JumpIfNot, // tokens [first, last) are a condition; when false, go on at `target`
    Jump,      // go on at `target`
    Return,    // leave the batch or procedure; tokens [first, last) the status, maybe none
};

struct BatchStep {
    BatchOp op = BatchOp::Statement;
    int first = 0;
    int last = 0;
    int target = -1;
    int markerBase = 0; // how many '?' markers come before this step's tokens
};

struct BatchProgram {
    QString text;
    QList<CodeToken> tokens;
    QList<BatchStep> steps;
    int markerCount = 0;
    QList<int> markersBefore; // per token: how many '?' markers come before it
    // The tokens that stand for a line holding only GO, in order: a module's body (CREATE
    // PROCEDURE, VIEW, ...) ends there rather than at the end of the text.
    QList<int> goLines;

    // The '?' markers before token `index` (all of them past the end).
    int markersAt(int index) const {
        return index < markersBefore.size() ? markersBefore.at(index) : markerCount;
    }

    // The text of tokens [first, last), as written.
    QString textOf(int first, int last) const;
};

// The tokens of T-SQL text as the sandbox reads them: the tokenizer's, with a binary constant
// (0x1000000, which the tokenizer gives as the number 0 and a word) as one Number token, so a
// condition such as "(@@MICROSOFTVERSION / 0x1000000) & 0xff >= 10" reads as one expression.
QList<CodeToken> StatementTokens(const QString& text);

// Reads a batch; raises error 102/156 ("Incorrect syntax near ...") when its blocks do not
// match. `from` skips leading tokens (a procedure's header).
std::shared_ptr<const BatchProgram> ParseBatch(const QString& text, int from = 0);

// The upper-cased first word of a statement (with BEGIN TRAN[SACTION] and the second word of
// CREATE/ALTER/DROP where it decides the kind: "CREATE TABLE", "DROP INDEX").
QString StatementHead(const QList<CodeToken>& tokens, int first, int last);

// Whether a word starts a T-SQL statement (SELECT, CREATE, EXEC, ...): a batch that starts with
// any other word has a syntax error.
bool IsStatementWord(const CodeToken& token);
// Whether the token is one of these words (any letter case).
bool IsAnyWord(const CodeToken& token, std::initializer_list<const char*> words);
// Where the list item that starts at `from` ends: the first ',' outside parentheses before
// `last`, else `last`.
int ItemEnd(const QList<CodeToken>& tokens, int from, int last);

} // namespace vorn::sandbox
