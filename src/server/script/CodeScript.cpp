#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/Datatypes.h"
#include "server/script/DdlScripter.h"
#include "server/script/ExistenceChecks.h"
#include "server/script/ScriptText.h"
#include "server/script/ScriptWriter.h"
#include "server/script/TableParts.h"

// Objects whose creation is their stored text (views, procedures, defaults, rules), and user
// datatypes with their bindings.
namespace vorn {

namespace {

struct CodeKind {
    QString header;
    QString dropWord;
    script::CatalogObject catalog;
};

CodeKind CodeKindOf(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::View:
        return {QStringLiteral("View"), QStringLiteral("VIEW"), script::CatalogObject::View};
    case ObjectKind::StoredProcedure:
        return {QStringLiteral("StoredProcedure"), QStringLiteral("PROCEDURE"),
                script::CatalogObject::Procedure};
    case ObjectKind::Default:
        return {QStringLiteral("Default"), QStringLiteral("DEFAULT"),
                script::CatalogObject::Default};
    case ObjectKind::Rule:
        return {QStringLiteral("Rule"), QStringLiteral("RULE"), script::CatalogObject::Rule};
    default:
        throw EOleException(QStringLiteral("Only views, stored procedures, defaults and rules "
                                           "are scripted from their text."),
                            OleCode::WrongKind);
    }
}

} // namespace

QString ScriptCodeObject(ObjectKind kind, const CodeObjectDef& object,
                         const ScriptOptions& options) {
    const CodeKind code = CodeKindOf(kind);
    const QString name =
        script::ObjectName(object.owner, object.name, options.has(ScriptFlag::OwnerQualify));
    const QString exists = script::ObjectExists(options.dialect, code.catalog, name);
    ScriptWriter writer(options);
    writer.header(code.header, script::ObjectName(object.owner, object.name, true));
    if (options.drops())
        writer.add(QStringLiteral("DROP %1 %2").arg(code.dropWord, name),
                   options.checks() ? exists : QString());
    if (options.creates()) {
        const QString text = script::NormalizeCode(object.text);
        // An object created WITH ENCRYPTION keeps no readable text: a script without its
        // creation would look complete and is not.
        if (text.isEmpty())
            throw EOleException(
                QStringLiteral("The text of %1 is not available, so it cannot be scripted.")
                    .arg(name),
                OleCode::NotApplicable);
        writer.add(text, options.checks() ? script::Not(exists) : QString(), true);
    }
    return writer.text();
}

QString ScriptUserDatatype(const UserDatatypeDef& type, const ScriptOptions& options) {
    const bool qualified = options.has(ScriptFlag::OwnerQualify);
    const QString name = script::ObjectName(type.owner, type.name, qualified);
    const QString exists =
        script::TypeExists(options.dialect, qualified ? type.owner : QString(), type.name);
    const QString baseType = ColumnTypeText(type.baseType, type.length, type.precision, type.scale);
    const QString nulls = type.allowNulls ? QStringLiteral("NULL") : QStringLiteral("NOT NULL");
    ScriptWriter writer(options);
    writer.header(QStringLiteral("UserDefinedDataType"),
                  script::ObjectName(type.owner, type.name, true));
    if (options.drops()) {
        const QString drop = options.legacy()
                                 ? QStringLiteral("EXEC dbo.sp_droptype @typename = %1")
                                       .arg(script::Literal(type.name))
                                 : QStringLiteral("DROP TYPE ") + name;
        writer.add(drop, options.checks() ? exists : QString());
    }
    if (!options.creates())
        return writer.text();
    if (options.legacy()) {
        QString add =
            QStringLiteral("EXEC dbo.sp_addtype @typename = %1, @phystype = %2, "
                           "@nulltype = %3")
                .arg(script::Literal(type.name), script::Literal(baseType), script::Literal(nulls));
        if (qualified && !type.owner.isEmpty())
            add += QStringLiteral(", @owner = ") + script::Literal(type.owner);
        writer.add(add, options.checks() ? script::Not(exists) : QString());
    } else {
        writer.add(QStringLiteral("CREATE TYPE %1 FROM %2 %3").arg(name, baseType, nulls),
                   options.checks() ? script::Not(exists) : QString());
    }
    // The type's default and rule are part of it: a type without them behaves differently.
    const QString target = script::Literal(name);
    if (!type.defaultName.isEmpty())
        writer.add(QStringLiteral("EXEC dbo.sp_bindefault @defname = %1, @objname = %2")
                       .arg(script::Literal(
                                script::ObjectName(type.defaultOwner, type.defaultName, qualified)),
                            target));
    if (!type.ruleName.isEmpty())
        writer.add(
            QStringLiteral("EXEC dbo.sp_bindrule @rulename = %1, @objname = %2")
                .arg(script::Literal(script::ObjectName(type.ruleOwner, type.ruleName, qualified)),
                     target));
    return writer.text();
}

} // namespace vorn
