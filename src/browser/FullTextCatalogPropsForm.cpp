#include "browser/FullTextCatalogPropsForm.h"

#include "browser/PaneGrid.h"
#include "server/FullTextCatalog.h"

namespace vorn {

using FT = TMemTable::FieldType;

TDMOFullTextCatalogPropsForm::TDMOFullTextCatalogPropsForm(QWidget* owner)
    : TPropertyPane(owner) {
    setObjectName(QStringLiteral("DMOFullTextCatalogPropsForm"));
    // What the model knows of a catalog: its name and the folder that holds it.
    grdProperties = AddGridTab(tr("Properties"), [this] {
        QList<QVariantList> rows;
        for (const auto& catalog : SelectedAs<FullTextCatalog>())
            rows.append({catalog->Name(), catalog->RootPath()});
        return rows;
    });
    grdProperties->DefineFields({{QStringLiteral("Catalog"), FT::String, tr("Catalog")},
                                 {QStringLiteral("RootPath"), FT::String, tr("Root Path")}},
                                {QStringLiteral("Catalog")});
}

} // namespace vorn
