/*
 * Checks the line-edit widget's numeric filter, its integer conversion and its activate and
 * deactivate behaviour through the Qt test harness. Numeric mode filters typed keys and pasted
 * text, but text put in by the program through setInteger or setText is kept as it is. Conversion
 * errors carry a fixed message that quotes the text. Deactivating disables the field, clears it
 * unless Keep is set, and repaints its base colour.
 */
#include "widgets/SuperEdit.h"
#include "core/Errors.h"
#include "widgets/Colors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Reads the Active group's Base role, the colour a line edit fills its background with, so the
// tests see the palette that activate and deactivate set.
QColor FieldColor(const QWidget& field) {
    return field.palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

TEST(SuperEdit, NumericFieldTakesOnlyDigitsFromKeysAndPaste) {
    TSuperEdit edit;
    edit.setNumeric(true);
    // Every non-digit is dropped key by key, including the minus sign, the space and the dot, so
    // "1a2-b 3." leaves "123".
    QTest::keyClicks(&edit, "1a2-b 3.");
    EXPECT_EQ(edit.text(), QString("123"));

    // A paste that holds any non-digit is refused whole rather than filtered, so "4x5" adds
    // nothing while "45" is appended at the cursor.
    QGuiApplication::clipboard()->setText("4x5");
    edit.paste();
    EXPECT_EQ(edit.text(), QString("123"));
    QGuiApplication::clipboard()->setText("45");
    edit.paste();
    EXPECT_EQ(edit.text(), QString("12345"));

    // Editing keys still work.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QString("1234"));

    // Without setNumeric the same keys all arrive, so the filter is off by default.
    TSuperEdit plain;
    QTest::keyClicks(&plain, "a1-");
    EXPECT_EQ(plain.text(), QString("a1-"));
}

TEST(SuperEdit, NumericFieldKeepsTextSetByTheProgram) {
    TSuperEdit edit;
    edit.setNumeric(true);
    // Text set by the program may hold a minus sign that typing could not enter, and later digits
    // append to it, giving -57.
    edit.setInteger(-5);
    EXPECT_EQ(edit.text(), QString("-5"));
    QTest::keyClicks(&edit, "7x");
    EXPECT_EQ(edit.text(), QString("-57"));
    EXPECT_EQ(edit.asInteger(), -57);

    // Turning numeric mode off lifts the filter at once for the keys that follow.
    edit.setNumeric(false);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), QString("-57x"));
}

TEST(SuperEdit, IntegerValueAndConversionError) {
    TSuperEdit edit;
    // "  5" shows that leading blanks are accepted, and "$1F" is read as hexadecimal, 0x1F = 31.
    const std::pair<const char*, int> valid[] = {
        {"42", 42}, {"-7", -7}, {"0", 0}, {"  5", 5}, {"$1F", 31}};
    for (const auto& [text, value] : valid) {
        edit.setText(text);
        EXPECT_EQ(edit.asInteger(), value) << text;
    }
    // Empty text, trailing or inner blanks, stray letters and a value beyond int range all raise
    // EConvertError with the text quoted as given.
    for (const char* text : {"", "12a", "1 2", "5 ", "99999999999"}) {
        edit.setText(text);
        try {
            edit.asInteger();
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), QString("'%1' is not a valid integer value").arg(text));
        }
    }
}

TEST(SuperEdit, EmptyMeansBlankAfterTrimming) {
    TSuperEdit edit;
    EXPECT_TRUE(edit.isEmpty());
    edit.setText(" \t ");
    EXPECT_TRUE(edit.isEmpty());
    edit.setText(" x ");
    EXPECT_FALSE(edit.isEmpty());
}

// The text is set again before activate, so the test does not depend on activate bringing back the
// text that deactivate cleared.
TEST(SuperEdit, DeactivateClearsUnlessKeptAndColoursTheField) {
    TSuperEdit edit("100");
    edit.deactivate();
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(FieldColor(edit), ToQColor(clBtnFace));

    edit.setText("100");
    edit.activate();
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.text(), QString("100"));
    EXPECT_EQ(FieldColor(edit), ToQColor(clWindow));

    // With Keep set, setActive(false) disables the field but leaves its text, and Keep is also
    // readable as a Qt property.
    TSuperEdit kept("50");
    kept.setKeep(true);
    kept.setActive(false);
    EXPECT_FALSE(kept.isEnabled());
    EXPECT_EQ(kept.text(), QString("50"));
    EXPECT_EQ(kept.property("Keep").toBool(), true);
}
