#pragma once

#include "server/tsql/TsqlProvider.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

namespace vorn::tsql::test {

using vorn::test::SessionScript;

// A provider over a scripted session, connected to a 2000 or a 2019 server.
class TsqlFixture : public ::testing::Test {
protected:
    std::shared_ptr<SessionScript> script = SessionScript::create();
    TsqlProvider provider{
        ResolveConnection(QStringLiteral("Provider=SQLOLEDB.1;Data Source=dbhost"), {}),
        script->opener()};

    void connect(int major) {
        script->answerServer(major == 8 ? QStringLiteral("8.00.2039")
                                        : QStringLiteral("%1.0.2000.5").arg(major),
                             QStringLiteral("BOX"), QStringLiteral("sa"));
        provider.connect(QStringLiteral("sa"), QStringLiteral("pw"), false);
    }

    // One result of named columns and rows.
    static SessionScript::Result Result(const QStringList& columns, const QList<Row>& rows) {
        SessionScript::Result result;
        for (const QString& name : columns) {
            ColumnInfo column;
            column.name = name;
            result.columns.append(column);
        }
        result.rows = rows;
        return result;
    }

    // The calls after connecting.
    QList<SessionScript::Call> sent() const { return script->calls.mid(1); }
};

} // namespace vorn::tsql::test

namespace vorn::tsql::test {

// The statement a call ran inside its database: the sp_executesql literal, quotes undoubled.
inline QString InnerStatement(const QString& text) {
    const QString opening = QStringLiteral("sp_executesql N'");
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return {};
    QString inner;
    for (qsizetype i = start + opening.size(); i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                inner += QLatin1Char('\'');
                ++i;
                continue;
            }
            return inner;
        }
        inner += text.at(i);
    }
    return {}; // never closed
}

// The columns of a table's column list as the provider reads them (several tables' lists put
// "table_id" in front).
inline const QStringList kColumnColumns = {"position",
                                           "name",
                                           "datatype",
                                           "length",
                                           "precision",
                                           "scale",
                                           "allow_nulls",
                                           "in_primary_key",
                                           "is_identity",
                                           "seed",
                                           "increment",
                                           "default_name",
                                           "default_owner",
                                           "rule_name",
                                           "rule_owner",
                                           "declared_default_name",
                                           "declared_default_text"};

} // namespace vorn::tsql::test
