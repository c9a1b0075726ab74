/*
 * Tests TMemTable, an in-memory table model with typed fields. Values are converted to each
 * field's type when written. Fields are looked up by name without regard to case. Rows can be
 * found, sorted, deleted and cleared. The model side is also checked: header captions, display
 * text and check-box roles.
 */
#include "widgets/MemTable.h"
#include "core/Errors.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vorn;
using FieldType = TMemTable::FieldType;

namespace {

// Reads one field of every row as text, so tests can compare row order after a sort.
QStringList Column(const TMemTable& table, const QString& field) {
    QStringList values;
    for (int row = 0; row < table.rowCount(); ++row)
        values.append(table.value(row, field).toString());
    return values;
}

} // namespace

TEST(MemTable, ValuesAreConvertedToTheFieldTypeAndReadByName) {
    TMemTable table;
    table.addField("Name", FieldType::String);
    table.addField("Size", FieldType::Integer, "Size (KB)");
    table.addField("Created", FieldType::DateTime);
    table.appendRow({"orders", "42", QDate(2004, 12, 5)});
    // The map key "size" is lowercase yet fills Size, and fields absent from the map stay NULL.
    table.appendRow(QVariantMap{{"size", 7}});

    // The string "42" written to an Integer field reads back as a qlonglong, and the name is
    // matched regardless of case.
    EXPECT_EQ(table.value(0, "SIZE"), QVariant(qlonglong(42)));
    EXPECT_EQ(table.value(0, "Created").toDateTime(), QDate(2004, 12, 5).startOfDay());
    EXPECT_FALSE(table.value(1, "Name").isValid()); // not given: NULL
    // A NULL cell is displayed as an empty string, while value() reports it as invalid.
    EXPECT_EQ(table.data(table.index(1, 0)), QVariant(QString()));
    EXPECT_EQ(table.headerData(1, Qt::Horizontal), QVariant("Size (KB)"));
    EXPECT_EQ(table.headerData(0, Qt::Horizontal), QVariant("Name"));

    try {
        table.setValue(0, "Size", "12a");
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.message(), QString("'12a' is not a valid integer value"));
    }
    // The failed write of "12a" throws and leaves the earlier 42 in place.
    EXPECT_EQ(table.value(0, "Size").toInt(), 42);
    EXPECT_THROW(table.value(0, "Missing"), Exception);

    EXPECT_EQ(table.findRow("name", "ORDERS"), 0);
    EXPECT_EQ(table.findRow("Size", 7), 1);
    // The third argument starts the search at row 2, which is past the last row, so there is no
    // match.
    EXPECT_EQ(table.findRow("Size", 7, 2), -1);
    EXPECT_EQ(table.findRows([&](int row) { return table.value(row, "Size").toInt() > 10; }),
              QList<int>{0});

    table.deleteRow(0);
    EXPECT_EQ(table.rowCount(), 1);
    table.clear();
    EXPECT_EQ(table.rowCount(), 0);
    // clear() removes the rows but keeps the three fields.
    EXPECT_EQ(table.columnCount(), 3);
}

TEST(MemTable, SortIsStableTypeAwareAndPutsNullsFirst) {
    TMemTable table;
    table.addField("Name", FieldType::String);
    table.addField("Rows", FieldType::Integer);
    table.addField("Created", FieldType::DateTime);
    table.addField("Seq", FieldType::Integer);
    const QVariant null;
    table.appendRows({
        {"beta", 10, QDateTime(QDate(2004, 1, 2), QTime(9, 0)), 1},
        {"Alpha", 2, null, 2},
        {"gamma", null, QDateTime(QDate(2003, 12, 31), QTime(23, 0)), 3},
        {"alpha", 10, QDateTime(QDate(2004, 1, 2), QTime(8, 0)), 4},
    });

    table.sortBy("Rows");
    // NULL sorts first (Seq 3), then 2 (Seq 2), then the two 10s in their inserted order, Seq 1
    // before Seq 4.
    EXPECT_EQ(Column(table, "Seq"), QStringList({"3", "2", "1", "4"})); // 2 < 10, not "10" < "2"
    table.sortBy("Rows", Qt::DescendingOrder);
    EXPECT_EQ(Column(table, "Seq"), QStringList({"1", "4", "2", "3"})); // ties keep their order
    table.sortBy("Created");
    // NULL Created (Seq 2) comes first, then 2003 (Seq 3), then the two 2004-01-02 times, 08:00
    // (Seq 4) before 09:00 (Seq 1).
    EXPECT_EQ(Column(table, "Seq"), QStringList({"2", "3", "4", "1"}));
    table.sortBy("Name");
    // The comparison ignores case, so "Alpha" and "alpha" tie and keep their input order.
    EXPECT_EQ(Column(table, "Name"), QStringList({"Alpha", "alpha", "beta", "gamma"}));
}

TEST(MemTable, CheckBoxFieldsEditableOrReadOnly) {
    TMemTable table;
    table.addField(
        TMemTable::Field("AutoConnect", FieldType::Boolean, "Auto connect").asCheckBox());
    table.addField(TMemTable::Field("Select", FieldType::Boolean).asCheckBox().asEditable());
    // A field built with only a name is still given editability and a size through chained calls.
    table.addField(TMemTable::Field("Value").asEditable().withSize(500));
    table.appendRow({true, false, "x"});

    const QModelIndex readOnly = table.index(0, 0);
    EXPECT_EQ(table.data(readOnly, Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_FALSE(table.data(readOnly).isValid()); // no "True" text beside the box
    // A check box that is not marked editable shows its state but cannot be toggled, and setData
    // on it fails without changing the value.
    EXPECT_FALSE(table.flags(readOnly) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(table.setData(readOnly, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(table.value(0, "AutoConnect").toBool());

    const QModelIndex editable = table.index(0, 1);
    EXPECT_TRUE(table.flags(editable) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(table.setData(editable, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(table.value(0, "Select"), QVariant(true));

    EXPECT_TRUE(table.flags(table.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table.setData(table.index(0, 2), "typed"));
    EXPECT_EQ(table.value(0, "Value"), QVariant("typed"));
}
