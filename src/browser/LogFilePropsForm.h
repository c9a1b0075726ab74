#pragma once

#include "browser/PropertyPane.h"

namespace vorn {

class TPaneGrid;

// The pane beside the log files: each file's physical name and sizes.
class TDMOLogFilePropsForm : public TPropertyPane {
    Q_OBJECT
public:
    explicit TDMOLogFilePropsForm(QWidget* owner);

    TPaneGrid* grdProperties;
};

} // namespace vorn
