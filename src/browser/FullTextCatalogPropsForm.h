#pragma once

#include "browser/PropertyPane.h"

namespace vorn {

class TPaneGrid;

// The pane beside the full-text catalogs: each catalog's name and the folder that holds it.
class TDMOFullTextCatalogPropsForm : public TPropertyPane {
    Q_OBJECT
public:
    explicit TDMOFullTextCatalogPropsForm(QWidget* owner);

    TPaneGrid* grdProperties;
};

} // namespace vorn
