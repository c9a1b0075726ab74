#include "editor/ResultSource.h"

#include "core/TsqlTokenizer.h"
#include "server/Database.h"
#include "server/Index.h"
#include "server/SQLServer.h"
#include "server/ServerRoutines.h"
#include "server/Table.h"
#include "widgets/ResultGrid.h"

#include <QList>
#include <algorithm>

namespace vorn {

namespace {

// A token of the query as the analysis sees it: a bracketed or double-quoted name is one name.
struct Item {
    QString text; // as written
    QString name; // a name's value (brackets and quotes taken off); empty for other tokens
    TTokenClass kind = tnone;
    bool isName() const { return !name.isEmpty(); }
    bool is(const char* word) const {
        return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};

// The end of a quoted name starting at `start` with `open`, past its closing character (a
// doubled one stays inside); -1 when it is not closed.
qsizetype QuotedEnd(const QString& text, qsizetype start, QChar close, QString& value) {
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        if (text.at(i) != close) {
            value += text.at(i);
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == close) {
            value += close;
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

std::optional<QList<Item>> Items(const QString& statement) {
    QList<Item> items;
    qsizetype skipTo = 0;
    for (const TTsqlToken& token : TokenizeTsqlText(statement)) {
        if (token.Start < skipTo || token.Class == twhitespace || token.Class == tcomment)
            continue;
        const QString text = statement.mid(token.Start, token.Length);
        Item item;
        item.kind = token.Class;
        const QChar first = text.at(0);
        if (first == QLatin1Char('[') || (first == QLatin1Char('"') && token.Class == tstring)) {
            const qsizetype end =
                QuotedEnd(statement, token.Start,
                          first == QLatin1Char('[') ? QLatin1Char(']') : first, item.name);
            if (end < 0 || item.name.isEmpty())
                return std::nullopt;
            item.text = statement.mid(token.Start, end - token.Start);
            item.kind = tidentifier;
            skipTo = end;
        } else {
            item.text = text;
            if (token.Class == tidentifier)
                item.name = text;
        }
        items.append(item);
    }
    return items;
}

// Words that make a result anything but rows of one table (or a statement more than a query).
bool Disqualifies(const Item& item) {
    if (item.kind == taggregatefunction || item.kind == tlocaltempobject ||
        item.kind == tglobaltempobject)
        return true;
    static const char* const kWords[] = {"JOIN",   "UNION",    "INTERSECT", "EXCEPT",  "GROUP",
                                         "HAVING", "DISTINCT", "INTO",      "FOR",     "COMPUTE",
                                         "OVER",   "APPLY",    "PIVOT",     "UNPIVOT", "COUNT",
                                         "SUM",    "AVG",      "MIN",       "MAX"};
    for (const char* word : kWords)
        if (item.is(word))
            return true;
    return false;
}

// Reads a name of one to `maxParts` parts at `at` (a part may be left empty between dots, as in
// "db..table"); a dot not followed by a name or a dot ("alias.*") is left unread. False when
// there is no name there.
bool ReadName(const QList<Item>& items, qsizetype& at, int maxParts, QStringList& parts) {
    parts.clear();
    if (at >= items.size() || !items.at(at).isName())
        return false;
    parts.append(items.at(at++).name);
    while (at + 1 < items.size() && items.at(at).text == QLatin1String(".")) {
        const Item& next = items.at(at + 1);
        if (next.text == QLatin1String(".")) {
            parts.append(QString());
            ++at;
            continue;
        }
        if (!next.isName())
            break;
        parts.append(next.name);
        at += 2;
    }
    return parts.size() <= maxParts && !parts.last().isEmpty();
}

} // namespace

std::optional<TSingleTableQuery> SingleTableOf(const QString& statement) {
    const std::optional<QList<Item>> read = Items(statement);
    if (!read)
        return std::nullopt;
    QList<Item> items = *read;
    // One trailing semicolon ends the statement; anything after it is a second one.
    while (!items.isEmpty() && items.last().text == QLatin1String(";"))
        items.removeLast();
    if (items.isEmpty() || !items.first().is("SELECT"))
        return std::nullopt;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items.at(i);
        if (Disqualifies(item) || item.text == QLatin1String(";") || (i > 0 && item.is("SELECT")))
            return std::nullopt;
    }
    qsizetype at = 1;
    // TOP n [PERCENT] [WITH TIES] picks rows, it does not change them.
    if (at < items.size() && items.at(at).is("TOP")) {
        ++at;
        if (at < items.size() && items.at(at).kind == tinteger)
            ++at;
        else if (at + 2 < items.size() && items.at(at).text == QLatin1String("(") &&
                 items.at(at + 1).kind == tinteger && items.at(at + 2).text == QLatin1String(")"))
            at += 3;
        else
            return std::nullopt;
        if (at < items.size() && items.at(at).is("PERCENT"))
            ++at;
        if (at + 1 < items.size() && items.at(at).is("WITH") && items.at(at + 1).is("TIES"))
            at += 2;
    }
    // The select list: "*" or plain column names (qualified or not), "alias.*", separated by
    // commas.
    for (;;) {
        QStringList parts;
        if (at < items.size() && items.at(at).text == QLatin1String("*"))
            ++at;
        else if (!ReadName(items, at, 4, parts))
            return std::nullopt;
        else if (at + 1 < items.size() && items.at(at).text == QLatin1String(".") &&
                 items.at(at + 1).text == QLatin1String("*"))
            at += 2;
        if (at < items.size() && items.at(at).text == QLatin1String(",")) {
            ++at;
            continue;
        }
        break;
    }
    if (at >= items.size() || !items.at(at).is("FROM"))
        return std::nullopt;
    ++at;
    QStringList table;
    if (!ReadName(items, at, 3, table))
        return std::nullopt;
    // An alias may follow; then nothing, or the clauses that only choose and order rows.
    if (at + 1 < items.size() && items.at(at).is("AS") && items.at(at + 1).isName())
        ++at;
    if (at < items.size() && items.at(at).isName())
        ++at;
    if (at < items.size() && !items.at(at).is("WHERE") && !items.at(at).is("ORDER") &&
        !items.at(at).is("OPTION"))
        return std::nullopt;
    TSingleTableQuery query;
    query.Table = table.last();
    if (table.size() >= 2)
        query.Owner = table.at(table.size() - 2);
    if (table.size() == 3)
        query.Database = table.first();
    return query;
}

ResultSourceTable FindKeyedSource(const std::shared_ptr<SQLServer>& server,
                                  const TSingleTableQuery& query, const QString& currentDatabase) {
    const QString databaseName = query.Database.isEmpty() ? currentDatabase : query.Database;
    const std::shared_ptr<Database> database = FindDatabase(server, databaseName);
    if (!database)
        return {};
    std::shared_ptr<Table> table;
    if (!query.Owner.isEmpty()) {
        table = database->Tables().Find(query.Table, query.Owner);
    } else {
        // The server would pick the login's default schema: only a name no other owner uses is
        // certain to be the table the query read.
        for (const std::shared_ptr<Table>& candidate : database->Tables().items()) {
            if (candidate->Name().compare(query.Table, Qt::CaseInsensitive) != 0)
                continue;
            if (table)
                return {};
            table = candidate;
        }
    }
    if (!table)
        return {};
    QStringList key;
    for (const std::shared_ptr<Index>& index : table->Indexes().items()) {
        const int type = index->Type();
        if (type & IndexType::PrimaryKey) {
            key = index->IndexedColumns();
            break;
        }
        if (key.isEmpty() && (type & (IndexType::UniqueKey | IndexType::Unique)))
            key = index->IndexedColumns();
    }
    if (key.isEmpty())
        return {};
    return {database->Name(), table->Owner(), table->Name(), key};
}

} // namespace vorn
