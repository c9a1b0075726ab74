#include "browser/DMOVirtualStringTree.h"

namespace vorn {

TDMOVirtualStringTree::TDMOVirtualStringTree(TDBNodeType displayType, QWidget* parent)
    : QTreeView(parent)
    , m_displayType(displayType) {}

TDMOVirtualStringTree::~TDMOVirtualStringTree() = default;

} // namespace vorn
