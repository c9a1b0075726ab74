#pragma once

#include "browser/BrowserPanes.h"

#include <QWidget>
#include <functional>

namespace vorn {

class TPaneGrid;
class TSyntaxEditor;

// The Script tab every property pane shares: one selected object's DDL in a T-SQL editor, or,
// with several selected, a Name/Script grid with one row per object.
class TScriptTab : public QWidget {
    Q_OBJECT
public:
    explicit TScriptTab(QWidget* parent = nullptr);

    // How one object's script is made (a pane may show something of its own instead).
    using ScriptMaker = std::function<QString(ServerObject& object, int scriptType)>;

    // Shows the scripts of `objects`: nothing changes for none; one object's script (with
    // `singleType`, its brackets removed when `excludeBrackets`) in the editor; several in the
    // grid with script type 4, brackets kept. Objects of one kind that the scripter reads
    // together cost a fixed number of server reads.
    void Load(const ServerObjectList& objects, int singleType, bool excludeBrackets,
              const ScriptMaker& maker = {});

    TSyntaxEditor* Parser;
    TPaneGrid* grdScripts; // hidden until several objects are selected
};

} // namespace vorn
