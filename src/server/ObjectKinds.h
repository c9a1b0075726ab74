#pragma once

#include "server/DBNodeType.h"
#include "server/ProviderTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace vorn {

class Database;
class ServerObject;

// How the browser picks a member again from its collection for a selected row.
enum class SelectBy { Name, NameAndOwner, Position };

// What the program knows about one kind of object, in one place: the browser's node type, the
// captions, the collection that lists it and how a row finds its member again, and which bulk
// operations apply. Lists, the Script tab and the bulk routines read this table instead of
// switching over kinds.
struct ObjectKindInfo {
    ObjectKind kind;
    TDBNodeType node;       // dnUnknown for kinds the browser does not list
    const char* caption;    // one object: "Table"
    const char* tabCaption; // the browser tab listing the kind ("Tables"); empty when none
    int helpContext;        // help topic while the kind's tab is active; 0 when not listed
    int imageIndex;         // -1: lists and tabs show no image for any kind
    bool hasOwner;          // rows show an owner column
    bool hasSystemFlag;     // the list skips and colours system objects
    bool refreshedFirst;    // the list re-reads the collection before it fills
    SelectBy selectBy;      // how a selected row is fetched again
    bool canDrop;           // DropObjects drops it
    bool canScript;         // ScriptObjects scripts it
    TDBNodeType alsoUnder;  // another list kind that hands this kind over (rules as defaults)
    // The members of the collection that lists the kind for a database's browser (the server's
    // collection for databases and logins); refreshed first when `refresh`. Null for kinds no
    // database lists.
    QList<std::shared_ptr<ServerObject>> (*members)(Database& database, bool refresh);
    // The member of that collection with the name (and the owner, when one is given), or at the
    // 1-based position when it is above 0; null when there is none.
    std::shared_ptr<ServerObject> (*member)(Database& database, const QString& name,
                                            const QString* owner, int position);
    // Scripts several members (all of this kind) for a constant number of server reads; null:
    // each member's own Script.
    QStringList (*scriptTogether)(const QList<std::shared_ptr<ServerObject>>& objects,
                                  int scriptType) = nullptr;
};

// The entry of a kind; every ObjectKind has one.
const ObjectKindInfo& KindInfo(ObjectKind kind);
// The entry of a browser node type; null for dnUnknown, the caption nodes, columns and indexes.
const ObjectKindInfo* KindInfoOfNode(TDBNodeType node);
// The browser's list kinds in tab order.
QList<TDBNodeType> BrowserKinds();
// The member a browser row of kind `node` stands for, fetched again from the kind's collection
// the way the kind is selected (name and owner, name, or the row's 0-based position); null when
// the collection has no such member or the node is no list kind.
std::shared_ptr<ServerObject> SelectedMember(TDBNodeType node, Database& database,
                                             const QString& name, const QString& owner,
                                             int rowPosition);
// Whether an object of `kind` may be handed to the bulk routines as `node`.
bool ListedAs(ObjectKind kind, TDBNodeType node);

} // namespace vorn
