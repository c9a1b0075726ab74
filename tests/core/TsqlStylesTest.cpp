#include "core/TsqlStyles.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ScopedVornHome;
using vorn::test::WriteTextFile;

TEST(TsqlStyles, DefaultsWhenNoStylesAreStored) {
    ScopedVornHome home;
    // Sections without the "present" flag are ignored.
    WriteTextFile(home.file("VORN_SS.INI"), "[Syntax highlighting style2]\nForeground color=255\n");
    TvnStorage storage;
    TTsqlStyles styles;
    LoadStyles(storage, styles);
    EXPECT_EQ(styles, TTsqlStyles());

    const TTsqlStyle& comment = styles[tcomment];
    EXPECT_EQ(comment.Name, QString("tcomment"));
    EXPECT_EQ(comment.Description, QString("Comment"));
    EXPECT_EQ(comment.Foreground, 0x008000);
    EXPECT_TRUE(comment.Italic);
    EXPECT_FALSE(comment.Bold || comment.Underline);
    EXPECT_EQ(comment.Background, clWindow);

    const TTsqlStyle& reserved = styles[ttsqlresword];
    EXPECT_EQ(reserved.Description, QString("SQL reserved word"));
    EXPECT_EQ(reserved.Foreground, 0x800000); // navy, stored blue-green-red
    EXPECT_FALSE(reserved.Italic);
    // Colours stored as 0x00BBGGRR: teal, fuchsia, aqua, yellow, maroon.
    EXPECT_EQ(styles[tfloat].Foreground, 0x808000);
    EXPECT_EQ(styles[tlocalvariable].Foreground, 0xFF00FF);
    EXPECT_EQ(styles[tlocaltempobject].Foreground, 0xFFFF00);
    EXPECT_EQ(styles[taggregatefunction].Foreground, 0x00FFFF);
    EXPECT_EQ(styles[tdatetimefunction].Foreground, 0x000080);
    EXPECT_EQ(styles[tsystemfunction].Description, QString("System function"));
}

TEST(TsqlStyles, PresentFlagWithoutSectionsGivesBlackOnWindow) {
    ScopedVornHome home;
    WriteTextFile(home.file("VORN_SS.INI"), "[Editor]\nEditor parser styles present=1\n"
                                            "[Syntax highlighting style 3]\nBold=1\n");
    TvnStorage storage;
    TTsqlStyles styles;
    LoadStyles(storage, styles);
    for (const TTsqlStyle& style : styles) {
        EXPECT_EQ(style.Foreground, 0) << style.Name.toStdString();
        EXPECT_EQ(style.Background, clWindow) << style.Name.toStdString();
        EXPECT_FALSE(style.Bold || style.Italic || style.Underline) << style.Name.toStdString();
    }
    // Name and description are not stored and stay.
    EXPECT_EQ(styles[tstring].Description, QString("String"));
}

TEST(TsqlStyles, SaveAndLoadRoundTripThroughTheFile) {
    ScopedVornHome home;
    TTsqlStyles changed;
    changed[tnone].Background = RgbColor(1, 2, 3);
    changed[tcomment].Italic = false;
    changed[tcomment].Underline = true;
    changed[tsystemfunction].Bold = true;
    changed[tsystemfunction].Foreground = clBtnFace;
    {
        TvnStorage storage;
        SaveStyles(storage, changed);
        storage.UpdateFile();
    }
    TvnStorage storage;
    EXPECT_TRUE(storage.Read(Settings::ParserStylesPresent));
    EXPECT_EQ(storage.ReadString("Syntax highlighting style0", "Background color", ""),
              QString::number(RgbColor(1, 2, 3)));
    EXPECT_EQ(storage.ReadString("Syntax highlighting style16", "Background color", ""),
              QString("-16777211"));
    EXPECT_FALSE(storage.SectionExists("Syntax highlighting style17"));
    TTsqlStyles loaded;
    LoadStyles(storage, loaded);
    EXPECT_EQ(loaded, changed);
}
