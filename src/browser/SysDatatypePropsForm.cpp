/*
 * Fills the Properties grid of the system datatype pane with one row per selected system datatype.
 * Each row reads the type's name and its allow and maximum values in the same order as the fields
 * defined below.
 */
#include "browser/SysDatatypePropsForm.h"

#include "browser/PaneGrid.h"
#include "server/SystemDatatype.h"

namespace vorn {

using FT = TMemTable::FieldType;

TDMOSysDatatypePropsForm::TDMOSysDatatypePropsForm(QWidget* owner)
    : TPropertyPane(owner) {
    setObjectName(QStringLiteral("DMOSysDatatypePropsForm"));
    // The lambda is the tab's row source: each value's place in a row must match its field's place
    // in DefineFields.
    grdProperties = AddGridTab(tr("Properties"), [this] {
        QList<QVariantList> rows;
        for (const auto& type : SelectedAs<SystemDatatype>())
            rows.append({type->Name(), type->AllowNulls(), type->IsNumeric(),
                         type->IsVariableLength(), type->MaximumChar(), type->MaximumLength(),
                         type->AllowIdentity(), type->AllowLength()});
        return rows;
    });
    // Builds a Boolean field shown as a check box, used for the five yes/no columns.
    auto check = [](const char* name, const QString& caption) {
        return TMemTable::Field(QLatin1String(name), FT::Boolean, caption).asCheckBox();
    };
    // Datatype, the first field, is also given as the key field.
    grdProperties->DefineFields({{QStringLiteral("Datatype"), FT::String, tr("Datatype")},
                                 check("Nulls", tr("Nulls")),
                                 check("Numeric", tr("Numeric")),
                                 check("VariableLength", tr("Variable Length")),
                                 {QStringLiteral("MaxChar"), FT::Integer, tr("Max Chars")},
                                 {QStringLiteral("MaxLength"), FT::Integer, tr("Max Length")},
                                 check("Identity", tr("Identity")),
                                 check("Lengthable", tr("Lengthable"))},
                                {QStringLiteral("Datatype")});
}

} // namespace vorn
