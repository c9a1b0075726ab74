/*
 * Fills the Script tab from a list of objects. One object's script goes to the read-only editor
 * and several go to the Name/Script grid; the other widget is hidden. ScriptOf makes one script,
 * through the pane's maker when there is one. ScriptsOf makes the grid's scripts, in one batch
 * when every object is of a kind whose scripter allows it.
 */
#include "browser/ScriptTab.h"

#include "browser/PaneGrid.h"
#include "core/Errors.h"
#include "core/RemoveBracketTokens.h"
#include "server/ObjectKinds.h"
#include "server/ServerObject.h"
#include "widgets/SyntaxEditor.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

// The script type every grid row is made with, whatever type the single-object view uses.
constexpr int GridScriptType = 4;
// The default grid row height in pixels, so wrapped script text shows beyond a single line.
constexpr int ScriptRowHeight = 68;

// One object's script; a fixed role, which has none, shows a placeholder instead of failing.
QString ScriptOf(ServerObject& object, int scriptType, const TScriptTab::ScriptMaker& maker) {
    try {
        // An empty maker means the object scripts itself.
        return maker ? maker(object, scriptType) : object.Script(scriptType);
    } catch (const EOleException& error) {
        // Only the not-applicable code becomes the placeholder; every other error reaches the
        // caller.
        if (error.errorCode() != OleCode::NotApplicable)
            throw;
        return TScriptTab::tr("<cannot script a fixed role>");
    }
}

// The scripts of several objects, in order: read together when they are all of one kind whose
// scripter can, else object by object.
QStringList ScriptsOf(const ServerObjectList& objects, const TScriptTab::ScriptMaker& maker) {
    if (!maker) {
        // Needs at least one object; Load calls this only with two or more.
        const ObjectKind kind = objects.first()->Kind();
        const bool oneKind = std::all_of(objects.begin(), objects.end(),
                                         [kind](const auto& o) { return o->Kind() == kind; });
        // A kind with no batch scripter falls back to one script per object, as does a mixed list
        // or a pane with its own maker.
        if (oneKind && KindInfo(kind).scriptTogether)
            return KindInfo(kind).scriptTogether(objects, GridScriptType);
    }
    QStringList scripts;
    for (const auto& object : objects)
        scripts << ScriptOf(*object, GridScriptType, maker);
    return scripts;
}

} // namespace

TScriptTab::TScriptTab(QWidget* parent)
    : QWidget(parent)
    , Parser(new TSyntaxEditor(this))
    , grdScripts(new TPaneGrid(this)) {
    setObjectName(QStringLiteral("tsScript"));
    Parser->setObjectName(QStringLiteral("Parser"));
    // A view of the server's DDL: nothing typed here goes back to the server.
    Parser->setReadOnly(true);
    grdScripts->setObjectName(QStringLiteral("grdScripts"));
    grdScripts->DefineFields(
        {{QStringLiteral("Name"), TMemTable::FieldType::String, tr("Name")},
         {QStringLiteral("Script"), TMemTable::FieldType::String, tr("Script")}});
    grdScripts->verticalHeader()->setDefaultSectionSize(ScriptRowHeight);
    grdScripts->setWordWrap(true);
    grdScripts->horizontalHeader()->setStretchLastSection(true);
    grdScripts->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Parser);
    layout->addWidget(grdScripts);
}

void TScriptTab::Load(const ServerObjectList& objects, int singleType, bool excludeBrackets,
                      const ScriptMaker& maker) {
    if (objects.isEmpty())
        return;
    if (objects.size() == 1) {
        ServerObject& object = *objects.first();
        QString script = ScriptOf(object, singleType, maker);
        if (excludeBrackets)
            script = RemoveBracketTokens(script);
        grdScripts->hide();
        Parser->show();
        Parser->setText(script);
        return;
    }
    const QStringList scripts = ScriptsOf(objects, maker);
    QList<QVariantList> rows;
    rows.reserve(objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i)
        rows.append({objects.at(i)->Name(), scripts.value(i)});
    // Clears the previous rows. This grid defines no several-objects fields, so the count changes
    // no columns.
    grdScripts->BeginLoad(int(objects.size()));
    grdScripts->EndLoad(rows);
    // Only the Name column is sized to its text; the Script column takes the remaining width as
    // the stretched last section.
    grdScripts->resizeColumnToContents(grdScripts->Table().fieldIndex(QStringLiteral("Name")));
    Parser->hide();
    grdScripts->show();
}

} // namespace vorn
