#pragma once

#include <QString>

// Small text pieces every script is made of.
namespace vorn::script {

// A Unicode string literal: N'...' with every ' doubled.
QString Literal(const QString& text);

// "[owner].[name]" when qualified and the owner is known, "[name]" otherwise; both quoted with
// the one QuoteName.
QString ObjectName(const QString& owner, const QString& name, bool qualified);

// Stored code (views, procedures, triggers, defaults, rules) as the script carries it: line
// breaks as "\n", no trailing blank lines, so the batch terminator lands on a line of its own.
QString NormalizeCode(const QString& text);

// A size in a file clause (NAME, FILENAME, SIZE ...): whole megabytes as "10MB", anything else in
// kilobytes.
QString FileSize(double megabytes);

} // namespace vorn::script
