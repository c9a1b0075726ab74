#include "browser/DMOVirtualStringTree.h"

#include "browser/ObjectListModel.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"
#include "server/ServerObject.h"
#include "widgets/WaitCursor.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <set>

namespace vorn {

namespace {

bool HasOwner(TDBNodeType kind) {
    const ObjectKindInfo* info = KindInfoOfNode(kind);
    return info && info->hasOwner;
}

} // namespace

TDMOVirtualStringTree::TDMOVirtualStringTree(TDBNodeType displayType, QWidget* parent)
    : QTreeView(parent)
    , m_displayType(displayType)
    , m_model(new ObjectListModel(this)) {
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(50);
    header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(true);
    header()->resizeSection(0, 200);
    header()->resizeSection(1, 200);
    // Sorting follows our own rule (a new column ascending, the same column reversed) rather
    // than the view's, which would sort as soon as it is switched on.
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { HeaderClicked(column); });
    // A change without a selected row (the whole selection cleared) is not passed on, so the
    // property pane keeps showing what it showed.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (selectionModel()->hasSelection())
            emit Changed();
    });
    if (!HasOwner(m_displayType))
        m_headerVisible = false;
    ApplyHeader();
}

TDMOVirtualStringTree::~TDMOVirtualStringTree() = default;

void TDMOVirtualStringTree::SetHeaderVisible(bool visible) {
    m_headerVisible = visible;
    ApplyHeader();
}

void TDMOVirtualStringTree::ApplyHeader() {
    const bool shown = m_headerVisible && HasOwner(m_displayType);
    setHeaderHidden(!shown);
    setColumnHidden(1, !shown);
    m_model->ShowOwners = shown;
    viewport()->update();
}

void TDMOVirtualStringTree::HeaderClicked(int column) {
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    m_sortColumn = column;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, m_sortOrder);
    m_model->sort(column, m_sortOrder);
}

void TDMOVirtualStringTree::RefreshNodes() {
    if (!m_database)
        return;
    WaitCursor wait;
    const ObjectKindInfo* info = KindInfoOfNode(m_displayType);
    m_model->ColorSystem = ColorSysObjects;
    m_model->SystemColor = SystemObjectColor;
    if (!info) {
        m_model->SetRows({});
        return;
    }
    const auto members = info->members(*m_database, info->refreshedFirst);
    QList<ObjectListModel::Row> rows;
    rows.reserve(members.size());
    for (int i = 0; i < members.size(); ++i) {
        const ServerObject& object = *members[i];
        const bool system = info->hasSystemFlag && object.SystemObject();
        if (system && !IncludeSysObjects)
            continue;
        rows.append(
            {object.Name(), info->hasOwner ? object.Owner() : QString(), m_displayType, system, i});
    }
    // A refill shows the server's order again.
    m_sortColumn = -1;
    header()->setSortIndicatorShown(false);
    m_model->SetRows(std::move(rows));
    for (int column = 0; column < 2; ++column)
        if (!isColumnHidden(column))
            resizeColumnToContents(column);
}

void TDMOVirtualStringTree::GetSelectedObjects(QList<std::shared_ptr<ServerObject>>& list) const {
    list.clear();
    if (!m_database)
        return;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const ObjectListModel::Row& row = m_model->VisibleRow(index.row());
        if (auto member = SelectedMember(row.kind, *m_database, row.name, row.owner, row.position))
            list.append(std::move(member));
    }
}

QStringList TDMOVirtualStringTree::GetOwners() const {
    std::set<QString> owners;
    for (const ObjectListModel::Row& row : m_model->AllRows())
        owners.insert(row.owner);
    if (!HasOwner(m_displayType) && owners.empty())
        owners.insert(QString(""));
    return {owners.begin(), owners.end()};
}

void TDMOVirtualStringTree::FilterByOwner(const QString& owner) {
    // An empty name is a filter too (rows without an owner); only ClearOwnerFilter lifts it.
    m_ownerFilter = owner.isNull() ? QStringLiteral("") : owner;
    m_ownerFiltered = true;
    m_model->SetOwnerFilter(m_ownerFilter);
}

void TDMOVirtualStringTree::ClearOwnerFilter() {
    m_ownerFilter.clear();
    m_ownerFiltered = false;
    m_model->SetOwnerFilter(QString());
}

} // namespace vorn
