#pragma once

#include "browser/PropertyPane.h"

namespace vorn {

class TPaneGrid;

// The pane beside the user datatypes: each type's base type, size, nullability and bindings, the
// table columns made of it, and its script.
class TDMOUserDefinedDatatypePropsForm : public TPropertyPane {
    Q_OBJECT
public:
    explicit TDMOUserDefinedDatatypePropsForm(QWidget* owner);

    TPaneGrid* grdProperties;
    TPaneGrid* grdColumns;
};

} // namespace vorn
