#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>
#include <functional>

namespace vorn {

// The in-memory table behind every grid of the dialogs and panes: named, typed fields and rows of
// values, NULL being an invalid QVariant. Each field is one model column, in field order; a grid
// hides the hidden fields and may show the others in an order of its own. The grids are views
// only unless a field is made editable.
class TMemTable : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class FieldType {
        String,
        Integer,
        Float,
        Boolean,
        DateTime,
        Date,
        Time,
        Reference, // any value the program keeps with a row (an object pointer, an index)
    };

    struct Field {
        Field(QString name, FieldType type = FieldType::String, QString caption = {})
            : name(std::move(name))
            , type(type)
            , caption(std::move(caption)) {}
        Field& asCheckBox() { return checkBox = true, *this; }
        Field& asHidden() { return visible = false, *this; }
        Field& asEditable() { return editable = true, *this; }
        Field& withSize(int characters) { return size = characters, *this; }

        QString name;
        FieldType type;
        QString caption;       // the column header; the name when empty
        int size = 0;          // string fields: the most characters a user may type; 0 = any
        bool visible = true;   // hidden fields are never shown as columns
        bool checkBox = false; // boolean fields drawn as a check box
        bool editable = false; // the user may change the value in the grid
    };

    explicit TMemTable(QObject* parent = nullptr);

    // Fields: defined before rows are added (redefining them empties the table).
    int addField(const Field& field);
    int addField(const QString& name, FieldType type, const QString& caption = {});
    int fieldCount() const { return int(m_fields.size()); }
    const Field& field(int index) const { return m_fields.at(index); }
    // The field's position; the name is compared without regard to case. -1 when there is none.
    int fieldIndex(const QString& name) const;
    void setFieldVisible(const QString& name, bool visible);
    void setFieldCaption(const QString& name, const QString& caption);

    // Rows. Values are given in field order (missing trailing values are NULL) or by field name,
    // and are converted to the field's type; a value that does not convert raises EConvertError.
    int appendRow(const QVariantList& values = {});
    int appendRow(const QVariantMap& values);
    // Appends many rows with one notification, so a view repaints once.
    void appendRows(const QList<QVariantList>& rows);
    void insertRow(int row, const QVariantList& values = {});
    void deleteRow(int row);
    // Removes every row; the fields stay.
    void clear();

    QVariant value(int row, const QString& fieldName) const;
    QVariant value(int row, int field) const;
    void setValue(int row, const QString& fieldName, const QVariant& value);
    void setValue(int row, int field, const QVariant& value);
    QVariantList rowValues(int row) const { return m_rows.at(row); }

    // The first row at or after `from` whose field equals the value (texts compared without
    // regard to case); -1 when none does.
    int findRow(const QString& fieldName, const QVariant& value, int from = 0) const;
    // Every row for which the test holds, in row order.
    QList<int> findRows(const std::function<bool(int row)>& test) const;

    // Stable sort on one field: NULLs first in ascending order, numbers and dates by value, text
    // without regard to case.
    void sortBy(const QString& fieldName, Qt::SortOrder order = Qt::AscendingOrder);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A field was shown or hidden; grids follow.
    void fieldVisibilityChanged(int field, bool visible);

private:
    int requireField(const QString& name) const;
    QVariant converted(int field, const QVariant& value) const;
    QVariantList convertedRow(const QVariantList& values) const;

    QList<Field> m_fields;
    QList<QVariantList> m_rows;
};

} // namespace vorn
