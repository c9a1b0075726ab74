/*
 * Implements an in-memory table model as a list of field definitions plus a list of rows, each row
 * a QVariantList holding one value per field. Every value that enters through appendRow,
 * insertRow, setValue or setData passes through converted, which coerces it to the field's type or
 * throws EConvertError. findRow converts the searched value the same way, so both sides of a
 * comparison have like types. Row changes are wrapped in QAbstractTableModel's begin/end
 * notifications, adding a field resets the model and drops all rows, and sort moves persistent
 * indexes along with the rows.
 */
#include "widgets/MemTable.h"
#include "core/Errors.h"
#include "widgets/CellValues.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

namespace vorn {

namespace {

// Throws EConvertError with the value's text and the wanted kind, e.g. "'abc' is not a valid
// integer value". Because it is [[noreturn]], the cases in converted may call it without a return
// after it.
[[noreturn]] void NotConvertible(const QVariant& value, const char* what) {
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2").arg(value.toString(), QLatin1String(what)));
}

// Only QString variants count as text, so a number or a QByteArray takes the non-text branch of
// each case in converted.
bool IsTextual(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}

} // namespace

TMemTable::TMemTable(QObject* parent)
    : QAbstractTableModel(parent) {}

// Changing the fields breaks the layout of every existing row, so the rows are dropped inside a
// model reset. The result is the new field's index, e.g. 2 when two fields already existed.
int TMemTable::addField(const Field& field) {
    beginResetModel();
    m_rows.clear();
    m_fields.append(field);
    endResetModel();
    return int(m_fields.size()) - 1;
}

int TMemTable::addField(const QString& name, FieldType type, const QString& caption) {
    return addField(Field(name, type, caption));
}

// Linear search. When two fields differ only in case, the first one wins.
int TMemTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Every by-name member goes through here, so an unknown name throws Exception instead of yielding
// -1.
int TMemTable::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        throw Exception(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

void TMemTable::setFieldVisible(const QString& name, bool visible) {
    const int index = requireField(name);
    // No signal is emitted when the visibility is unchanged, so grids are not told twice.
    if (m_fields[index].visible == visible)
        return;
    m_fields[index].visible = visible;
    emit fieldVisibilityChanged(index, visible);
}

void TMemTable::setFieldCaption(const QString& name, const QString& caption) {
    const int index = requireField(name);
    m_fields[index].caption = caption;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

// A NULL, as IsNullValue judges it, stays NULL for every type. Reference values pass through
// unchanged at the end.
QVariant TMemTable::converted(int field, const QVariant& value) const {
    if (IsNullValue(value))
        return {};
    bool ok = true;
    switch (m_fields.at(field).type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Integer: {
        // Text is trimmed before parsing, so " 42 " becomes 42. "4.2" fails toLongLong and throws.
        const qlonglong number =
            IsTextual(value) ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            NotConvertible(value, "integer value");
        return number;
    }
    case FieldType::Float: {
        const double number =
            IsTextual(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            NotConvertible(value, "floating point value");
        return number;
    }
    case FieldType::Boolean:
        // Text must read true or false in any case, so "1" or "yes" throws. Values that are not
        // text use QVariant's bool conversion, so the number 0 gives false.
        if (IsTextual(value)) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            NotConvertible(value, "boolean value");
        }
        if (!value.canConvert<bool>())
            NotConvertible(value, "boolean value");
        return value.toBool();
    case FieldType::DateTime: {
        // A QDate becomes the start of that day, so a date can fill a DateTime field. Other types
        // rely on toDateTime, and an unparseable string gives an invalid moment and throws.
        const QDateTime moment = value.metaType().id() == QMetaType::QDate
                                     ? value.toDate().startOfDay()
                                     : value.toDateTime();
        if (!moment.isValid())
            NotConvertible(value, "date and time");
        return moment;
    }
    case FieldType::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            NotConvertible(value, "date");
        return date;
    }
    case FieldType::Time: {
        const QTime time = value.toTime();
        if (!time.isValid())
            NotConvertible(value, "time");
        return time;
    }
    case FieldType::Reference:
        break;
    }
    return value;
}

// Values beyond the field count are ignored and missing trailing ones become NULL. The whole row
// is converted before callers store it, so a failing value leaves the table untouched.
QVariantList TMemTable::convertedRow(const QVariantList& values) const {
    QVariantList row;
    row.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(i < values.size() ? converted(i, values.at(i)) : QVariant());
    return row;
}

int TMemTable::appendRow(const QVariantList& values) {
    const int row = int(m_rows.size());
    insertRow(row, values);
    return row;
}

// Each key must name a field in any case, or requireField throws. Fields absent from the map stay
// NULL.
int TMemTable::appendRow(const QVariantMap& values) {
    QVariantList ordered(m_fields.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ordered[requireField(it.key())] = it.value();
    return appendRow(ordered);
}

void TMemTable::appendRows(const QList<QVariantList>& rows) {
    if (rows.isEmpty())
        return;
    // All rows are converted first, so one bad value throws before anything is inserted. A view
    // then gets a single rowsInserted for the whole batch.
    QList<QVariantList> converted;
    converted.reserve(rows.size());
    for (const QVariantList& values : rows)
        converted.append(convertedRow(values));
    const int first = int(m_rows.size());
    // The range ends at the last new row: appending 5 rows to 3 inserts rows 3 to 7.
    beginInsertRows({}, first, first + int(converted.size()) - 1);
    m_rows.append(std::move(converted));
    endInsertRows();
}

void TMemTable::insertRow(int row, const QVariantList& values) {
    // row may equal the row count, which appends.
    Q_ASSERT(row >= 0 && row <= m_rows.size());
    QVariantList converted = convertedRow(values);
    beginInsertRows({}, row, row);
    m_rows.insert(row, std::move(converted));
    endInsertRows();
}

void TMemTable::deleteRow(int row) {
    Q_ASSERT(row >= 0 && row < m_rows.size());
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

// Nothing is emitted for an empty table, since a removal range whose last row is below its first
// is not valid.
void TMemTable::clear() {
    if (m_rows.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}

QVariant TMemTable::value(int row, const QString& fieldName) const {
    return value(row, requireField(fieldName));
}

QVariant TMemTable::value(int row, int field) const {
    return m_rows.at(row).at(field);
}

void TMemTable::setValue(int row, const QString& fieldName, const QVariant& value) {
    setValue(row, requireField(fieldName), value);
}

void TMemTable::setValue(int row, int field, const QVariant& value) {
    // A failing conversion throws before the cell changes. Otherwise the view repaints just this
    // cell.
    m_rows[row][field] = converted(field, value);
    const QModelIndex cell = index(row, field);
    emit dataChanged(cell, cell);
}

int TMemTable::findRow(const QString& fieldName, const QVariant& value, int from) const {
    const int field = requireField(fieldName);
    // The wanted value is converted to the field's type, so the text "42" finds the integer 42 in
    // an Integer field. A negative from starts at row 0.
    const QVariant wanted = converted(field, value);
    for (int row = std::max(from, 0); row < m_rows.size(); ++row) {
        const QVariant& held = m_rows.at(row).at(field);
        // A NULL matches only a NULL: when exactly one side is NULL the row is skipped, and when
        // both are, the row matches.
        if (IsNullValue(held) != IsNullValue(wanted))
            continue;
        // Text cells also match without regard to case, so "Main" finds "MAIN".
        if (IsNullValue(held) || CompareCellValues(held, wanted) == 0 ||
            (IsTextual(held) &&
             held.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0))
            return row;
    }
    return -1;
}

QList<int> TMemTable::findRows(const std::function<bool(int row)>& test) const {
    QList<int> rows;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (test(row))
            rows.append(row);
    }
    return rows;
}

void TMemTable::sortBy(const QString& fieldName, Qt::SortOrder order) {
    sort(requireField(fieldName), order);
}

void TMemTable::sort(int column, Qt::SortOrder order) {
    // A column outside the fields is ignored and no layout signals are sent.
    if (column < 0 || column >= m_fields.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // permutation[i] becomes the old row that ends up at position i.
    QList<int> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    // The comparison is reversed rather than the result, so equal values keep their order in
    // both directions.
    std::stable_sort(permutation.begin(), permutation.end(), [&](int left, int right) {
        const int c = CompareCellValues(m_rows.at(left).at(column), m_rows.at(right).at(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    // newPosition is the inverse map, from old row to new row. Values 30, 10, 20 sorted ascending
    // give permutation 1, 2, 0 and newPosition 2, 0, 1.
    QList<int> newPosition(m_rows.size());
    for (int i = 0; i < permutation.size(); ++i) {
        sorted.append(std::move(m_rows[permutation.at(i)]));
        newPosition[permutation.at(i)] = i;
    }
    m_rows = std::move(sorted);
    // Persistent indexes (selection, current cell, open editors) are remapped between
    // layoutAboutToBeChanged and layoutChanged, so views keep pointing at the same data.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TMemTable::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TMemTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TMemTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return {};
    const Field& field = m_fields.at(index.column());
    const QVariant& value = m_rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Check box fields are drawn from CheckStateRole and Reference values are not shown, so
        // both have no display text. EditRole gives editors the raw typed value.
        if (field.checkBox || field.type == FieldType::Reference)
            return {};
        return FormatCellValue(value);
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (!field.checkBox)
            return {};
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (field.type == FieldType::Integer || field.type == FieldType::Float)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool TMemTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Non-editable fields refuse every role.
    if (!index.isValid() || !m_fields.at(index.column()).editable)
        return false;
    const Field& field = m_fields.at(index.column());
    QVariant stored;
    // A check box field accepts only CheckStateRole and any other field only EditRole. Every other
    // combination is refused.
    if (role == Qt::CheckStateRole && field.checkBox) {
        // Only Qt::Checked stores true; PartiallyChecked stores false.
        stored = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole && !field.checkBox) {
        QVariant typed = value;
        // The length limit applies before conversion: with size 3, "abcdef" is stored as "abc".
        if (field.type == FieldType::String && field.size > 0)
            typed = value.toString().left(field.size);
        try {
            stored = converted(index.column(), typed);
        } catch (const EConvertError&) {
            return false; // the editor keeps the old value
        }
    } else {
        return false;
    }
    // The value is already converted here, so it is written directly rather than through setValue.
    m_rows[index.row()][index.column()] = stored;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TMemTable::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is selectable and enabled; editability comes only from the field.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field& field = m_fields.at(index.column());
    // A read-only check box is still drawn (from its check state) but cannot be toggled.
    if (field.editable)
        flags |= field.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

QVariant TMemTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_fields.size())
        return {};
    const Field& field = m_fields.at(section);
    return field.caption.isEmpty() ? field.name : field.caption;
}

} // namespace vorn
