#include "browser/FileGroupPropsForm.h"

#include "browser/PaneGrid.h"
#include "server/FileGroup.h"
#include "server/QueryResults.h"

#include <cmath>

namespace vorn {

using FT = TMemTable::FieldType;

namespace {

// One row per row of each filegroup's enumeration: the filegroup, then the first column.
QList<QVariantList> EnumerationRows(const QList<std::shared_ptr<FileGroup>>& groups,
                                    QueryResults (FileGroup::*enumerate)()) {
    QList<QVariantList> rows;
    for (const auto& group : groups) {
        const QueryResults results = (*group.*enumerate)();
        for (int row = 1; row <= results.Rows(); ++row)
            rows.append({group->Name(), results.GetColumnString(row, 1)});
    }
    return rows;
}

} // namespace

TDMOFileGroupPropsForm::TDMOFileGroupPropsForm(QWidget* owner)
    : TPropertyPane(owner) {
    setObjectName(QStringLiteral("DMOFileGroupPropsForm"));
    grdProperties = AddGridTab(tr("Properties"), [this] {
        QList<QVariantList> rows;
        for (const auto& group : SelectedAs<FileGroup>())
            rows.append({group->Name(), group->IsDefault(), group->ReadOnly(),
                         qint64(std::llround(group->Size()))});
        return rows;
    });
    grdProperties->DefineFields(
        {{QStringLiteral("FileGroup"), FT::String, tr("File Group")},
         TMemTable::Field(QStringLiteral("Default"), FT::Boolean, tr("Default")).asCheckBox(),
         TMemTable::Field(QStringLiteral("ReadOnly"), FT::Boolean, tr("Read Only")).asCheckBox(),
         {QStringLiteral("Size"), FT::Integer, tr("Size")}},
        {QStringLiteral("FileGroup")});

    grdFiles = AddGridTab(tr("Files"), [this] {
        return EnumerationRows(SelectedAs<FileGroup>(), &FileGroup::EnumFiles);
    });
    grdFiles->DefineFields({{QStringLiteral("FileGroup"), FT::String, tr("File Group")},
                            {QStringLiteral("File"), FT::String, tr("File")}},
                           {QStringLiteral("FileGroup")});

    grdObjects = AddGridTab(tr("Objects"), [this] {
        return EnumerationRows(SelectedAs<FileGroup>(), &FileGroup::EnumObjects);
    });
    grdObjects->DefineFields({{QStringLiteral("FileGroup"), FT::String, tr("File Group")},
                              {QStringLiteral("Object"), FT::String, tr("Object")}},
                             {QStringLiteral("FileGroup")});
}

} // namespace vorn
