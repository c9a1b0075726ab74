#pragma once

#include <QStyledItemDelegate>

namespace vorn {

// Draws a column of check boxes (the check state of the cells) centred in their cells, as a
// yes/no column reads best. A cell the model does not let the user check stays as it is when
// clicked; a checkable one toggles on a click on its box or on the space bar.
class TCheckCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // Where the box is drawn in a cell.
    static QRect BoxRect(const QStyleOptionViewItem& option);
};

} // namespace vorn
