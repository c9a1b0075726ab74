#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// T-SQL text read the way a server reads it: tokens without blanks and comments, multi-part
// names, the header of the statement that creates a view, procedure, default or rule (kind,
// owner, name, a view's column list, a procedure's parameters) and the objects a body refers
// to. The object model takes a code object's name from its text with these; the sandbox builds
// its catalog of code objects with them.

enum class CodeTokenKind { Word, Name, String, Number, Variable, Symbol };

// One token of a statement, blanks and comments left out. Bracketed ([a]]b]) and quoted ("a")
// names come as kind Name with their quoting taken off.
struct CodeToken {
    CodeTokenKind kind = CodeTokenKind::Symbol;
    QString text;
    qsizetype start = 0;
    qsizetype end = 0; // one past the last character

    bool isWord(QLatin1StringView word) const {
        return kind == CodeTokenKind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(char16_t c) const {
        return kind == CodeTokenKind::Symbol && text.size() == 1 && text.at(0) == QChar(c);
    }
    bool isIdentifier() const { return kind == CodeTokenKind::Word || kind == CodeTokenKind::Name; }
};

QList<CodeToken> CodeTokens(const QString& text);

// True for the reserved words that end a name or an alias in a statement (FROM, WHERE, ON, ...).
bool IsClauseWord(const CodeToken& token);

// The parts of a multi-part name as the server parses a name passed as a value
// ("[dbo].[t.1].c" -> dbo, t.1, c); empty when the text is not a valid name.
QStringList SplitObjectName(const QString& text);

// Reads a multi-part name starting at tokens[i]; on success moves i past it. Empty parts
// (db..name) stay empty strings.
QStringList ReadNameParts(const QList<CodeToken>& tokens, int& i);

struct ParameterDecl {
    QString name; // with its '@'
    QString type; // as written: base type or user datatype name
    int length = -1;
    int precision = -1;
    int scale = -1;
    bool output = false;
};

// A type as declared: "varchar(17)", "decimal(9, 2)", "int"; nullopt when malformed. A length
// or precision not given is -1; "max" is -2.
struct TypeDecl {
    QString name;
    int length = -1;
    int precision = -1;
    int scale = -1;
};
std::optional<TypeDecl> ReadTypeDecl(const QList<CodeToken>& tokens, int& i);
std::optional<TypeDecl> ParseTypeText(const QString& text);

struct CodeHeader {
    bool isAlter = false;
    QString kind; // "VIEW", "PROCEDURE", "DEFAULT", "RULE" (PROC reads as PROCEDURE)
    QString database;
    QString owner;
    QString name;
    QStringList columnNames;         // views: the declared column list
    QList<ParameterDecl> parameters; // procedures
    int bodyToken = -1;              // first token after AS
};

// Reads "CREATE|ALTER VIEW|PROC[EDURE]|DEFAULT|RULE [[db.]owner.]name ... AS"; nullopt when the
// text does not start that way.
std::optional<CodeHeader> ParseCodeHeader(const QList<CodeToken>& tokens);

// A table or view named in a body (after FROM, JOIN, INTO, UPDATE, DELETE, EXEC, or a comma
// of a FROM list), with the alias it is given there.
struct TableReference {
    QStringList parts; // [[db.]owner.]name
    QString alias;
    bool topLevel = false; // in the FROM list of the outermost SELECT
    bool executed = false; // named by EXEC
};
QList<TableReference> BodyReferences(const QList<CodeToken>& tokens, int from);

// One item of the outermost SELECT list: its tokens [first, last) and its alias when given.
struct SelectItem {
    int first = 0;
    int last = 0;
    QString alias;
};
QList<SelectItem> OuterSelectItems(const QList<CodeToken>& tokens, int from);

} // namespace vorn
