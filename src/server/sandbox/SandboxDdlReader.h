#pragma once

#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"

namespace vorn::sandbox {

// Reads one DDL statement token by token (RunSandboxDdl's worker: its statements are carried
// out in SandboxDdl*.cpp, one file a family); every name comes from the tokenizer, so brackets,
// quotes and strings are taken as the server takes them.
class DdlReader {
public:
    DdlReader(SandboxProvider& provider, const QString& database, const QString& login,
              const BatchProgram& program, int first, int last)
        : m_provider(provider)
        , m_database(database)
        , m_login(login)
        , m_program(program)
        , m_t(program.tokens)
        , m_i(first)
        , m_first(first)
        , m_last(last) {}

    bool run();

private:
    bool atEnd() const { return m_i >= m_last; }
    const CodeToken& cur() const { return m_t.at(m_i); }
    bool is(const char* word) const { return !atEnd() && cur().isWord(QLatin1StringView(word)); }
    bool isSymbol(char16_t c) const { return !atEnd() && cur().isSymbol(c); }
    bool accept(const char* word) {
        if (!is(word))
            return false;
        ++m_i;
        return true;
    }
    bool acceptSymbol(char16_t c) {
        if (!isSymbol(c))
            return false;
        ++m_i;
        return true;
    }
    [[noreturn]] void syntaxError() const {
        if (atEnd())
            RaiseServerError(
                102, QStringLiteral("Incorrect syntax near '%1'.").arg(m_t.at(m_last - 1).text));
        RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(cur().text));
    }
    void expect(const char* word) {
        if (!accept(word))
            syntaxError();
    }
    void expectSymbol(char16_t c) {
        if (!acceptSymbol(c))
            syntaxError();
    }
    [[noreturn]] void unsupported(const QString& what) const {
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support %1.").arg(what));
    }
    QString name() {
        if (atEnd() || !cur().isIdentifier())
            syntaxError();
        return m_t.at(m_i++).text;
    }
    // [[database.]owner.]name: the owner (may be empty) and name; another database is refused.
    std::pair<QString, QString> objectName() {
        const int start = m_i;
        QStringList parts = ReadNameParts(m_t, m_i);
        if (parts.isEmpty() || m_i > m_last) {
            m_i = start;
            syntaxError();
        }
        if (parts.size() > 3)
            syntaxError();
        if (parts.size() == 3 && !parts.first().isEmpty() &&
            parts.first().compare(m_database, Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("DDL on another database than the current one"));
        return {parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(), parts.last()};
    }
    // Tokens up to the matching ')' of the '(' at the cursor, as written; moves past the ')'.
    QString parenthesized() {
        if (!isSymbol(u'('))
            syntaxError();
        const int open = m_i;
        for (int depth = 0; m_i < m_last; ++m_i) {
            if (cur().isSymbol(u'('))
                ++depth;
            else if (cur().isSymbol(u')') && --depth == 0) {
                ++m_i;
                return m_program.textOf(open, m_i);
            }
        }
        syntaxError();
    }
    // A DEFAULT's value after the word DEFAULT: a parenthesized expression, or a constant (a
    // signed number, a string, NULL) or a function call (GETDATE(), SUSER_SNAME()) written bare,
    // which the server keeps in parentheses as it keeps every default's text; moves past it.
    QString defaultValue() {
        if (isSymbol(u'('))
            return parenthesized();
        if (atEnd())
            syntaxError();
        const int start = m_i;
        if (acceptSymbol(u'-') || acceptSymbol(u'+')) {
            if (atEnd())
                syntaxError();
        }
        ++m_i;
        if (!atEnd() && isSymbol(u'('))
            parenthesized();
        return QLatin1Char('(') + m_program.textOf(start, m_i) + QLatin1Char(')');
    }
    // (col [ASC|DESC], ...)
    void columnList(QStringList& columns, QList<bool>* descending = nullptr) {
        expectSymbol(u'(');
        do {
            columns << name();
            bool desc = false;
            if (accept("DESC"))
                desc = true;
            else
                accept("ASC");
            if (descending)
                descending->append(desc);
        } while (acceptSymbol(u','));
        expectSymbol(u')');
    }
    // ALL (the names `all` gives) or name, name, ... to the statement's end.
    template <typename AllNames> QStringList allOrNames(AllNames all) {
        QStringList names;
        if (accept("ALL")) {
            names = all();
        } else {
            do
                names << name();
            while (acceptSymbol(u','));
        }
        if (!atEnd())
            syntaxError();
        return names;
    }
    qint64 integer() {
        const bool negative = acceptSymbol(u'-');
        bool ok = false;
        const qint64 value = atEnd() ? 0 : cur().text.toLongLong(&ok);
        if (!ok)
            syntaxError();
        ++m_i;
        return negative ? -value : value;
    }
    QString restText() const { return m_program.textOf(m_first, m_last); }
    ObjectRef ref(const QString& owner, const QString& name) const {
        return ObjectRef{m_database, owner, name, {}, {}};
    }
    QString userName() { return m_provider.userNameOf(m_database, m_login); }
    // A typed DROP or ALTER acts only for the object's owner, dbo and db_owner / db_ddladmin
    // members, as on a server.
    void requireOwner(const QString& owner, const QString& kind, const QString& shownName);
    code::ObjectRow requireObject(const QString& owner, const QString& name,
                                  const QStringList& types, const QString& kind);

    bool createTable();
    // Reads a column's definition; true when it says NULL or NOT NULL itself.
    bool columnDefinition(ColumnDef& column, QList<IndexDef>& keys, QList<CheckDef>& checks,
                          QList<ForeignKeyDef>& foreignKeys);
    void tableConstraint(const QString& constraintName, QList<IndexDef>& keys,
                         QList<CheckDef>& checks, QList<ForeignKeyDef>& foreignKeys,
                         const QString& column = {});
    void indexOptions(IndexDef& index);
    void referentialActions(ForeignKeyDef& key);
    bool createIndex();
    bool alterTable();
    bool drop();
    bool createCode(bool isAlter);
    bool createType();
    bool createPrincipal();
    bool applicationRole();
    bool permission();
    // SandboxDdlDatabase.cpp: CREATE, ALTER and DROP DATABASE.
    bool createDatabase();
    bool alterDatabase();
    bool dropDatabase();
    // ( NAME = ..., FILENAME = ..., SIZE = ..., MAXSIZE = ..., FILEGROWTH = ... ) of a file in
    // `fileGroup`; fileSpecs reads such files separated by ',' (stopping before a ',' that
    // starts something else).
    DBFileDef fileSpec(const QString& fileGroup);
    QList<DBFileDef> fileSpecs(const QString& fileGroup);
    // A size in megabytes from 10, 10MB, 512KB, 1GB; with `percent`, 10% too (sets it).
    double fileSize(bool* percent);

    SandboxProvider& m_provider;
    QString m_database;
    QString m_login;
    const BatchProgram& m_program;
    const QList<CodeToken>& m_t;
    int m_i;
    int m_first;
    int m_last;
};

} // namespace vorn::sandbox
