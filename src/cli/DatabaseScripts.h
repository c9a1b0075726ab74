#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {
class Database;
}

namespace vorn::cli {

// Which objects of a database `script` writes, and with which script-type flags.
struct ScriptSelection {
    QStringList kinds;                         // empty: every kind; else --kind values
    std::optional<QRegularExpression> pattern; // matched against name and owner.name
    int scriptType = 4;
};

// One object's script and the file it goes to with --dir.
struct ObjectScript {
    QString fileName;
    QString text;
};

// Whether a --kind value names a kind `script` writes.
bool IsScriptKind(const QString& kind);

// The scripts of a database's objects (system objects left out) in the order they run in: by kind
// in creation order (users, roles, defaults, rules, user datatypes, tables, views, procedures),
// within a kind each after those it needs (tables after the tables their foreign keys reference,
// code after the code the catalog says it uses), otherwise by owner and name. Tables in a cycle
// of foreign keys are created without their keys, which follow all tables in a file of their own
// (<order>-table-<owner>.<name>.foreign-keys.sql). File names are
// <order>-<kind>-<owner>.<name>.sql with every part made safe. Tables are scripted together, for
// a fixed number of server reads. Raises the model's errors.
QList<ObjectScript> ScriptDatabase(Database& database, const ScriptSelection& selection);

} // namespace vorn::cli
