#pragma once

#include "browser/PropertyPane.h"

namespace vorn {

class TPaneGrid;

// The pane beside the system datatypes: what each base type allows.
class TDMOSysDatatypePropsForm : public TPropertyPane {
    Q_OBJECT
public:
    explicit TDMOSysDatatypePropsForm(QWidget* owner);

    TPaneGrid* grdProperties;
};

} // namespace vorn
