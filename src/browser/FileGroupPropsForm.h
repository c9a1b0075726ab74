#pragma once

#include "browser/PropertyPane.h"

namespace vorn {

class TPaneGrid;

// The pane beside the filegroups: each filegroup's flags and size, its files and the objects
// placed in it.
class TDMOFileGroupPropsForm : public TPropertyPane {
    Q_OBJECT
public:
    explicit TDMOFileGroupPropsForm(QWidget* owner);

    TPaneGrid* grdProperties;
    TPaneGrid* grdFiles;
    TPaneGrid* grdObjects;
};

} // namespace vorn
