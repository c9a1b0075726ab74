#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

namespace vorn::cli {

// A batch whose :name variables have become '?' markers, with their values in marker order.
struct BoundBatch {
    QString text;
    QVariantList parameters;
};

// Replaces each :name of a batch (outside strings, comments and quoted names; not the "::" of
// T-SQL's scope syntax) with a '?' marker whose value is the variable's, so that a value never
// becomes part of the statement's text. A variable without a value raises a usage error.
BoundBatch BindScriptVariables(const QString& batch, const QHash<QString, QString>& values);

// Reads the -v name=value arguments; a usage error for one without '=' or a name.
QHash<QString, QString> ReadScriptVariables(const QStringList& assignments);

} // namespace vorn::cli
