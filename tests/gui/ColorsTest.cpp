#include "widgets/Colors.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(Colors, StoredColoursBecomeQtColours) {
    // Every role its own colour, so a wrong mapping cannot pass by accident.
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 1, 1));
    palette.setColor(QPalette::Button, QColor(2, 2, 2));
    palette.setColor(QPalette::Text, QColor(3, 3, 3));
    palette.setColor(QPalette::Highlight, QColor(4, 4, 4));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(5, 5, 5));

    const std::pair<TColor, QColor> cases[] = {
        {RgbColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)},
        {static_cast<TColor>(0x000000FF), QColor(255, 0, 0)}, // 0x00BBGGRR: red is the low byte
        {clWindow, QColor(1, 1, 1)},
        {clBtnFace, QColor(2, 2, 2)},
        {static_cast<TColor>(0xFF000008), QColor(3, 3, 3)}, // window text
        {static_cast<TColor>(0xFF00000D), QColor(4, 4, 4)}, // highlight
        {static_cast<TColor>(0xFF000011), QColor(5, 5, 5)}, // grey text
        {static_cast<TColor>(0xFF0000FF), QColor()},        // no such system colour
        {static_cast<TColor>(0x1FFFFFFF), QColor()},        // "none"
        {static_cast<TColor>(0x20000000), QColor()},        // "default"
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(ToQColor(stored, palette), expected) << std::hex << stored;

    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), RgbColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(SystemPaletteColor(RgbColor(1, 2, 3)));
}
