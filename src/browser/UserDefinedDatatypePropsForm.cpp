/*
 * Builds the user datatype pane with three tabs. Properties has one row per selected user
 * datatype, Columns has one row per table column bound to any selected type, and the last tab
 * holds the script. Each grid's row lambda must give its values in the order of the fields defined
 * after it.
 */
#include "browser/UserDefinedDatatypePropsForm.h"

#include "browser/PaneGrid.h"
#include "server/Datatypes.h"
#include "server/EnumerationColumns.h"
#include "server/QueryResults.h"
#include "server/UserDefinedDatatype.h"

namespace vorn {

using FT = TMemTable::FieldType;

TDMOUserDefinedDatatypePropsForm::TDMOUserDefinedDatatypePropsForm(QWidget* owner)
    : TPropertyPane(owner) {
    setObjectName(QStringLiteral("DMOUserDefinedDatatypePropsForm"));
    grdProperties = AddGridTab(tr("Properties"), [this] {
        QList<QVariantList> rows;
        for (const auto& type : SelectedAs<UserDefinedDatatype>()) {
            // Precision and scale share one text cell: precision 10 and scale 2 show as "10, 2".
            const QString precisionScale =
                QStringLiteral("%1, %2").arg(type->NumericPrecision()).arg(type->NumericScale());
            rows.append({type->Owner(), type->Name(), type->BaseType(), type->Length(),
                         precisionScale, type->AllowNulls(), type->Default(), type->Rule()});
        }
        return rows;
    });
    // Owner and Datatype are given together as the key fields.
    grdProperties->DefineFields(
        {{QStringLiteral("Owner"), FT::String, tr("Owner")},
         {QStringLiteral("Datatype"), FT::String, tr("Datatype")},
         {QStringLiteral("BaseType"), FT::String, tr("Base Type")},
         {QStringLiteral("Length"), FT::Integer, tr("Length")},
         {QStringLiteral("PrecisionScale"), FT::String, tr("Precision, Scale")},
         TMemTable::Field(QStringLiteral("Nulls"), FT::Boolean, tr("Nulls")).asCheckBox(),
         {QStringLiteral("Default"), FT::String, tr("Default")},
         {QStringLiteral("Rule"), FT::String, tr("Rule")}},
        {QStringLiteral("Owner"), QStringLiteral("Datatype")});

    grdColumns = AddGridTab(tr("Columns"), [this] {
        namespace C = BoundColumnsColumns;
        QList<QVariantList> rows;
        for (const auto& type : SelectedAs<UserDefinedDatatype>()) {
            // Each type's bound columns come from one query, whose rows count from 1.
            const QueryResults columns = type->ListBoundColumns();
            for (int row = 1; row <= columns.Rows(); ++row) {
                // Every row repeats the datatype's owner and name first, so rows of several
                // selected types stay apart in one grid; the column's type is shown as one text
                // built from its name, length, precision and scale.
                rows.append({type->Owner(), type->Name(),
                             columns.GetColumnString(row, C::TableOwner),
                             columns.GetColumnString(row, C::Table),
                             columns.GetColumnString(row, C::Column),
                             FormatDatatype(columns.GetColumnString(row, C::Datatype),
                                            int(columns.GetColumnLong(row, C::Length)),
                                            int(columns.GetColumnLong(row, C::Precision)),
                                            int(columns.GetColumnLong(row, C::Scale)))});
            }
        }
        return rows;
    });
    // The Owner field here is the table's owner; the datatype's owner is DTOwner.
    grdColumns->DefineFields({{QStringLiteral("DTOwner"), FT::String, tr("Datatype Owner")},
                              {QStringLiteral("DTName"), FT::String, tr("Datatype Name")},
                              {QStringLiteral("Owner"), FT::String, tr("Owner")},
                              {QStringLiteral("Table"), FT::String, tr("Table")},
                              {QStringLiteral("Column"), FT::String, tr("Column")},
                              {QStringLiteral("DataType"), FT::String, tr("DataType")}},
                             {QStringLiteral("DTOwner"), QStringLiteral("DTName")});
    // The script tab comes third, after both grids.
    AddScriptTab();
}

} // namespace vorn
