#pragma once

#include "browser/PropertyPane.h"

namespace vorn {

// The pane of the kinds whose own property pane comes later: the shared Script tab alone, so
// every kind shows its DDL from the start. Tables script one selected table with the browser's
// script options, as the table pane will.
class TScriptOnlyPane : public TPropertyPane {
    Q_OBJECT
public:
    enum class SingleScript { Plain, BrowserOptions };
    TScriptOnlyPane(QWidget* owner, SingleScript single);

protected:
    int SingleScriptType() const override;

private:
    SingleScript m_single;
};

} // namespace vorn
