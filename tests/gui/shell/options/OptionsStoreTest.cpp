/*
 * Tests of what the Options dialog loads from the settings file and writes back to it. Each test
 * opens a fresh TOptionsForm on the fixture's file and sets its controls, either directly or
 * through scripted colour and font dialogs. It then presses OK or Cancel and reads the file back
 * through the same TvnStorage. On OK, validation of empty fields runs before anything is written.
 * A conversion failure while storing leaves the earlier values written and the later ones missing,
 * and Cancel writes nothing. The last test opens the dialog through ShowOptionsDialog on the
 * application's own settings.
 */
#include "OptionsFixture.h"

#include "app/Help.h"
#include "app/OptionsPageColorBox.h"
#include "app/OptionsPageColors.h"
#include "app/OptionsPageDataBrowser.h"
#include "app/OptionsPageDisplay.h"
#include "app/OptionsPageEditor.h"
#include "app/OptionsPageGeneral.h"
#include "app/vnApplication.h"
#include "core/SettingsKeys.h"
#include "support/ShellFixture.h"
#include "widgets/SuperEdit.h"
#include "widgets/TsqlLexer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace vorn::test {
namespace {

// Pointer comparison with the stack's current page, as in the navigation tests.
bool IsShown(const QStackedWidget& pages, const QWidget* page) {
    return pages.currentWidget() == page;
}

// Keeps the boxes' order, so a comparison with an expected list checks both which boxes are ticked
// and in what order.
QStringList CheckedCaptions(const QList<QCheckBox*>& boxes) {
    QStringList captions;
    for (const QCheckBox* box : boxes)
        if (box->isChecked())
            captions << box->text();
    return captions;
}

// Every control here shows the value used when the file has no key at all. The tree has three
// top-level nodes, and Editor starts expanded with its three children.
TEST_F(OptionsFormTest, OpensOnTheGeneralPageWithEveryDefaultOfAnEmptySettingsFile) {
    TOptionsForm& f = open();
    EXPECT_EQ(f.windowTitle(), "Options");
    EXPECT_TRUE(IsShown(*f.pcPages, f.tsGeneral));
    EXPECT_EQ(HelpContextOf(&f), HelpContext::OptionsGeneral);
    EXPECT_EQ(f.tvSections->currentItem(), node("General"));
    ASSERT_EQ(f.tvSections->topLevelItemCount(), 3);
    EXPECT_EQ(f.tvSections->topLevelItem(1)->text(0), "DataBrowser");
    QTreeWidgetItem* editor = f.tvSections->topLevelItem(2);
    EXPECT_TRUE(editor->isExpanded());
    ASSERT_EQ(editor->childCount(), 3);
    EXPECT_EQ(editor->child(0)->text(0), "General");
    EXPECT_EQ(editor->child(1)->text(0), "Display");
    EXPECT_EQ(editor->child(2)->text(0), "Colors");

    EXPECT_TRUE(f.tsGeneral->cbConnectWindow->isChecked());
    EXPECT_FALSE(f.tsGeneral->cbDataBrowser->isChecked());
    EXPECT_FALSE(f.tsGeneral->cbSqlEditor->isChecked());
    EXPECT_EQ(f.tsGeneral->cbFocus->currentText(), "DataBrowser");

    const TOptionsPageDataBrowser& db = *f.tsDataBrowser;
    EXPECT_TRUE(db.cbGridLimit->isChecked());
    EXPECT_EQ(db.seRows->text(), "100");
    EXPECT_TRUE(db.seRows->isEnabled());
    EXPECT_FALSE(db.cbIncludeSysObjects->isChecked());
    EXPECT_FALSE(db.cbColorSysObjects->isEnabled());
    EXPECT_FALSE(db.cbxSysObjectColor->isEnabled());
    EXPECT_EQ(db.cbxSysObjectColor->color(), 0); // black, not the browser's red
    EXPECT_EQ(db.cbxSysObjectColor->text(), "Black");

    const TOptionsPageEditor& ed = *f.tsEditorGeneral;
    EXPECT_TRUE(ed.cbSeparateTab->isChecked());
    // 451 is 1+2+64+128+256. Those are the bits of option boxes 0, 1, 6, 7 and 8, as the first
    // case of the bit test lists.
    EXPECT_EQ(ed.EditOptions(), 451);
    EXPECT_EQ(ed.cbKeyMapping->currentText(), "Default");
    EXPECT_EQ(ed.seBlockIndent->text(), "2");
    EXPECT_EQ(ed.seTabStops->text(), "8");

    const TOptionsPageDisplay& display = *f.tsEditorDisplay;
    EXPECT_EQ(display.lbFontName->text(), "DejaVu Sans Mono"); // for the missing "Courier New"
    EXPECT_EQ(display.SampleFont().family(), "DejaVu Sans Mono");
    EXPECT_EQ(display.SampleFont().pointSize(), 10);
    EXPECT_FALSE(display.SampleFont().bold());
    EXPECT_EQ(display.pnlSample->text(), "AaBbYyZz");
    EXPECT_TRUE(display.cbRightMargin->isChecked());
    EXPECT_TRUE(display.cbGutter->isChecked());
    EXPECT_EQ(display.seRightMargin->text(), "80");
    EXPECT_EQ(display.seGutterWidth->text(), "32");

    // -1 means no element is chosen on the Colors page.
    EXPECT_EQ(f.tsEditorColors->SelectedStyle(), -1);
}

// Every value differs from its default, so each control proves it read the file.
TEST_F(OptionsFormTest, LoadsStoredValuesIntoTheControls) {
    storage.Write(Settings::AutoOpenConnectWindow, false);
    storage.Write(Settings::AutoOpenDatabaseBrowser, true);
    storage.Write(Settings::AutoOpenSqlEditor, true);
    // The stored index 1 shows as the second focus entry, "SQL Editor".
    storage.Write(Settings::InitialWindow, 1);
    storage.Write(Settings::GridLimit, false);
    storage.Write(Settings::GridLimitValue, 250);
    storage.Write(Settings::IncludeSysObjects, true);
    storage.Write(Settings::ColorSysObjects, true);
    storage.WriteColor("Options", "System object color in DataBrowser", RgbColor(0, 0, 0x80));
    storage.Write(Settings::SeparateTabPerFile, false);
    // The stored key-mapping index 4 shows as "Visual Studio".
    storage.Write(Settings::KeyMapping, 4);
    storage.Write(Settings::BlockIndent, 4);
    storage.Write(Settings::TabStops, "4 8 12");
    storage.Write(Settings::FontName, "DejaVu Sans Mono");
    storage.Write(Settings::FontSize, 13);
    storage.Write(Settings::FontBold, true);
    storage.Write(Settings::RightMargin, false);
    storage.Write(Settings::Gutter, false);
    storage.Write(Settings::RightMarginSize, 120);
    storage.Write(Settings::GutterWidth, 40);

    TOptionsForm& f = open();
    EXPECT_FALSE(f.tsGeneral->cbConnectWindow->isChecked());
    EXPECT_TRUE(f.tsGeneral->cbDataBrowser->isChecked());
    EXPECT_TRUE(f.tsGeneral->cbSqlEditor->isChecked());
    EXPECT_EQ(f.tsGeneral->cbFocus->currentText(), "SQL Editor");
    const TOptionsPageDataBrowser& db = *f.tsDataBrowser;
    EXPECT_FALSE(db.cbGridLimit->isChecked());
    EXPECT_FALSE(db.seRows->isEnabled());
    EXPECT_EQ(db.seRows->text(), "250"); // kept while disabled
    EXPECT_TRUE(db.cbColorSysObjects->isEnabled());
    EXPECT_TRUE(db.cbColorSysObjects->isChecked());
    EXPECT_TRUE(db.cbxSysObjectColor->isEnabled());
    EXPECT_EQ(db.cbxSysObjectColor->text(), "Navy");
    EXPECT_FALSE(f.tsEditorGeneral->cbSeparateTab->isChecked());
    EXPECT_EQ(f.tsEditorGeneral->cbKeyMapping->currentText(), "Visual Studio");
    EXPECT_EQ(f.tsEditorGeneral->seBlockIndent->text(), "4");
    EXPECT_EQ(f.tsEditorGeneral->seTabStops->text(), "4 8 12");
    const TOptionsPageDisplay& display = *f.tsEditorDisplay;
    EXPECT_EQ(display.lbFontName->text(), "DejaVu Sans Mono");
    EXPECT_EQ(display.SampleFont().pointSize(), 13);
    EXPECT_TRUE(display.SampleFont().bold());
    EXPECT_FALSE(display.cbRightMargin->isChecked());
    EXPECT_FALSE(display.cbGutter->isChecked());
    EXPECT_EQ(display.seRightMargin->text(), "120");
    EXPECT_EQ(display.seGutterWidth->text(), "40");
}

// The default right margin is left ticked, so it is stored as true. The font is never touched, so
// it is stored as the default family at size 10 and not bold.
TEST_F(OptionsFormTest, OkStoresTheEditedValues) {
    TOptionsForm& f = open();
    f.tsGeneral->cbConnectWindow->setChecked(false);
    f.tsGeneral->cbSqlEditor->setChecked(true);
    // Index 1 is stored as Initial window = 1.
    f.tsGeneral->cbFocus->setCurrentIndex(1);
    f.tsDataBrowser->cbGridLimit->setChecked(false);
    f.tsDataBrowser->seRows->setText("75");
    f.tsDataBrowser->cbIncludeSysObjects->setChecked(true);
    f.tsDataBrowser->cbColorSysObjects->setChecked(true);
    f.tsEditorGeneral->cbSeparateTab->setChecked(false);
    f.tsEditorGeneral->cbKeyMapping->setCurrentIndex(2);
    f.tsEditorGeneral->seBlockIndent->setText("3");
    f.tsEditorGeneral->seTabStops->setText("4,8");
    f.tsEditorDisplay->cbGutter->setChecked(false);
    f.tsEditorDisplay->seRightMargin->setText("100");
    f.tsEditorDisplay->seGutterWidth->setText("20");
    // static_cast relies on the next dialog being the colour dialog that the click below opens.
    dialogs.onDialog([](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
    });
    f.tsDataBrowser->cbxSysObjectColor->click();

    f.btnOK->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // An empty list of texts means OK showed no message box.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(storage.Read(Settings::AutoOpenConnectWindow));
    EXPECT_FALSE(storage.Read(Settings::AutoOpenDatabaseBrowser));
    EXPECT_TRUE(storage.Read(Settings::AutoOpenSqlEditor));
    EXPECT_EQ(storage.Read(Settings::InitialWindow), 1);
    EXPECT_FALSE(storage.Read(Settings::GridLimit));
    EXPECT_EQ(storage.Read(Settings::GridLimitValue), 75);
    EXPECT_TRUE(storage.Read(Settings::IncludeSysObjects));
    EXPECT_TRUE(storage.Read(Settings::ColorSysObjects));
    EXPECT_EQ(storage.ReadInteger("Options", "System object color in DataBrowser", -1),
              RgbColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(storage.Read(Settings::SeparateTabPerFile));
    EXPECT_EQ(storage.Read(Settings::KeyMapping), 2);
    EXPECT_EQ(storage.Read(Settings::BlockIndent), 3);
    EXPECT_EQ(storage.Read(Settings::TabStops), "4,8");
    EXPECT_TRUE(storage.Read(Settings::RightMargin));
    EXPECT_FALSE(storage.Read(Settings::Gutter));
    EXPECT_EQ(storage.Read(Settings::RightMarginSize), 100);
    EXPECT_EQ(storage.Read(Settings::GutterWidth), 20);
    EXPECT_EQ(storage.ReadString("Editor", "Font name", {}), "DejaVu Sans Mono");
    // The font size and bold flag are read back as raw strings, showing how they sit in the file.
    EXPECT_EQ(storage.ReadString("Editor", "Font size", {}), "10");
    EXPECT_EQ(storage.ReadString("Editor", "Font bold", {}), "0");
}

// Box i stands for bit 1<<i. The third case is 4+8+16+32+512 = 572, so boxes 2, 3, 4, 5 and 9 are
// ticked, and 1023 ticks all ten.
TEST_F(OptionsFormTest, EditorOptionBitsLoadIntoTheirBoxesAndStoreAsTheirSum) {
    const QStringList all = {
        "&Auto indent mode",    "Backspace &unindents", "Use tab cha&racter",
        "&Cursor through tabs", "&Optimal fill",        "S&mart tab",
        "&Group undo",          "Cursor beyond &EOF",   "Cursor beyond EOL (&1)",
        "&Keep trailing blanks"};
    const struct {
        qint32 stored;
        QStringList checked;
    } cases[] = {
        {451, {all[0], all[1], all[6], all[7], all[8]}},
        {0, {}},
        {4 + 8 + 16 + 32 + 512, {all[2], all[3], all[4], all[5], all[9]}},
        {1023, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storage.Write(Settings::EasyEditSourceOpts, c.stored);
        // Each pass opens a new form, so it loads the value just written and not the one left by
        // the previous pass.
        TOptionsForm& f = open();
        ASSERT_EQ(f.tsEditorGeneral->OptionBoxes.size(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(f.tsEditorGeneral->OptionBoxes[i]->text(), all[i]);
        EXPECT_EQ(CheckedCaptions(f.tsEditorGeneral->OptionBoxes), c.checked);
        // Flipping the "Use tab character" box adds or removes exactly its bit.
        f.tsEditorGeneral->OptionBoxes[2]->toggle();
        f.btnOK->click();
        // Box 2 is bit 4, so the stored value is the case's value XOR 4: 451 becomes 455, 0
        // becomes 4, 572 becomes 568, and 1023 becomes 1019.
        EXPECT_EQ(storage.Read(Settings::EasyEditSourceOpts), c.stored ^ 4);
    }
}

// The fixed boxes show seven ticked options and hide the last one. All of them are disabled. Even
// after each one is toggled by the program, OK stores the unchanged default 451, so their state is
// never part of the sum.
TEST_F(OptionsFormTest, DesignedBoxesOfTheEditorOptionsAreShownButNeverStored) {
    TOptionsForm& f = open();
    const QList<QCheckBox*>& fixed = f.tsEditorGeneral->FixedBoxes;
    ASSERT_EQ(fixed.size(), 10);
    EXPECT_EQ(
        CheckedCaptions(fixed),
        QStringList({"&Insert mode", "Over&write blocks", "Ena&ble Selection", "Enab&le Dragging",
                     "Enable Search &Highlight", "Find te&xt at cursor", "Use &syntax highlight"}));
    EXPECT_TRUE(fixed.last()->isHidden());
    for (QCheckBox* box : fixed) {
        EXPECT_FALSE(box->isEnabled()) << qPrintable(box->text()); // nothing to tick
        box->toggle();
    }
    f.btnOK->click();
    EXPECT_EQ(storage.Read(Settings::EasyEditSourceOpts), 451);
}

// Each case empties some fields; at most one message is shown, the dialog stays open and nothing
// is stored.
TEST_F(OptionsFormTest, ValidationShowsTheOneMessageThatWins) {
    // Bit flags for the fields a case blanks. The cases show the order in which messages win:
    // block indent, tab stops, right margin, gutter width, and the row limit last. A blank row
    // field is not reported at all while limiting is off.
    enum Field { Rows = 1, BlockIndent = 2, TabStops = 4, RightMargin = 8, GutterWidth = 16 };
    const struct {
        int empty;
        bool limitRows;
        const char* message;
    } cases[] = {
        {Rows, true, "Data grid row limit not specified"},
        {Rows | BlockIndent, true, "Block indent value required"},
        {TabStops, true, "Tab stop value required"},
        {RightMargin, true, "Right margin value required"},
        {GutterWidth, true, "Gutter width value required"},
        {BlockIndent | TabStops | RightMargin | GutterWidth, true, "Block indent value required"},
        {TabStops | GutterWidth, true, "Tab stop value required"},
        {Rows | RightMargin | GutterWidth, true, "Right margin value required"},
        {Rows | GutterWidth, false, "Gutter width value required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Clears the messages recorded by the previous case, so each case sees only its own.
        dialogs.clear();
        // A fresh form on a file that is still empty, because every case before it was refused
        // before writing.
        TOptionsForm& f = open();
        f.tsDataBrowser->cbGridLimit->setChecked(c.limitRows);
        // Blanks count as empty.
        const QString empty = QStringLiteral("  ");
        if (c.empty & Rows)
            f.tsDataBrowser->seRows->setText(empty);
        if (c.empty & BlockIndent)
            f.tsEditorGeneral->seBlockIndent->clear();
        if (c.empty & TabStops)
            f.tsEditorGeneral->seTabStops->setText(empty);
        if (c.empty & RightMargin)
            f.tsEditorDisplay->seRightMargin->clear();
        if (c.empty & GutterWidth)
            f.tsEditorDisplay->seGutterWidth->setText(empty);
        f.btnOK->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(dialogs.shown().value(0).icon, QMessageBox::Warning);
        EXPECT_EQ(f.result(), QDialog::Rejected); // still open
        // Neither section exists, which proves the check ran before any value was stored.
        EXPECT_FALSE(storage.SectionExists("Options"));
        EXPECT_FALSE(storage.SectionExists("Editor"));
    }
}

// Storing runs in order. AutoOpenDatabaseBrowser, Initial window and Grid limit are written.
// Converting "12a" then raises EConvertError, which goes to the error log and shows as a critical
// box, and the later values are never written. The form stays open and accepts a second OK once
// the text is mended.
TEST_F(OptionsFormTest, NonNumericRowsWhileLimitingIsOffRaisesAfterTheValuesBeforeItAreStored) {
    TOptionsForm& f = open();
    f.tsGeneral->cbDataBrowser->setChecked(true);
    f.tsDataBrowser->cbGridLimit->setChecked(false);
    f.tsDataBrowser->seRows->setText("12a"); // text set by the program passes the digit filter
    f.tsDataBrowser->cbIncludeSysObjects->setChecked(true);

    f.btnOK->click();
    // The message quotes the offending text as it was entered.
    ASSERT_EQ(dialogs.texts(), QStringList{"'12a' is not a valid integer value."});
    EXPECT_EQ(dialogs.shown().first().icon, QMessageBox::Critical);
    EXPECT_TRUE(errorLog().contains("EConvertError")) << errorLog().toStdString();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // Stored before the row limit value ...
    EXPECT_TRUE(storage.Read(Settings::AutoOpenDatabaseBrowser));
    EXPECT_TRUE(storage.ValueExists("Options", "Initial window"));
    EXPECT_FALSE(storage.Read(Settings::GridLimit));
    // ... and nothing from it on.
    EXPECT_FALSE(storage.ValueExists("Options", "Grid limit value"));
    EXPECT_FALSE(storage.ValueExists("Options", "Include sys objects in DataBrower"));
    EXPECT_FALSE(storage.SectionExists("Editor"));

    // Mended, the same dialog closes with OK.
    dialogs.clear();
    f.tsDataBrowser->seRows->setText("50");
    f.btnOK->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(storage.Read(Settings::GridLimitValue), 50);
}

// Unticking "include" disables both colouring controls but keeps their tick and colour. OK stores
// them as they were.
TEST_F(OptionsFormTest, ExcludingSystemObjectsDisablesTheirColouringButKeepsItsValues) {
    storage.Write(Settings::IncludeSysObjects, true);
    storage.Write(Settings::ColorSysObjects, true);
    storage.WriteColor("Options", "System object color in DataBrowser", RgbColor(0, 0x80, 0));
    TOptionsForm& f = open();
    TOptionsPageDataBrowser& db = *f.tsDataBrowser;
    ASSERT_TRUE(db.cbColorSysObjects->isEnabled());
    ASSERT_TRUE(db.cbxSysObjectColor->isEnabled());

    db.cbIncludeSysObjects->click();
    EXPECT_FALSE(db.cbColorSysObjects->isEnabled());
    EXPECT_FALSE(db.cbxSysObjectColor->isEnabled());
    EXPECT_TRUE(db.cbColorSysObjects->isChecked());

    f.btnOK->click();
    EXPECT_FALSE(storage.Read(Settings::IncludeSysObjects));
    EXPECT_TRUE(storage.Read(Settings::ColorSysObjects));
    EXPECT_EQ(storage.ReadInteger("Options", "System object color in DataBrowser", -1),
              RgbColor(0, 0x80, 0));

    // The form still exists after OK, and ticking "include" again enables both controls again.
    db.cbIncludeSysObjects->click();
    EXPECT_TRUE(db.cbColorSysObjects->isEnabled());
    EXPECT_TRUE(db.cbxSysObjectColor->isEnabled());
}

// Limiting starts on, so the first click turns it off. The text 100 stays while the field is
// disabled.
TEST_F(OptionsFormTest, LimitRowsEnablesTheRowsFieldWhichKeepsItsText) {
    TOptionsForm& f = open();
    TOptionsPageDataBrowser& db = *f.tsDataBrowser;
    db.cbGridLimit->click();
    EXPECT_FALSE(db.seRows->isEnabled());
    EXPECT_EQ(db.seRows->text(), "100");
    db.cbGridLimit->click();
    EXPECT_TRUE(db.seRows->isEnabled());
}

// The chosen font is bold and italic at size 14. The label, the sample and the Colors page's lexer
// all take it at once. The file only gets the family, the size and the bold flag.
TEST_F(OptionsFormTest, ChosenFontShowsInTheLabelTheSampleAndIsStoredWithItsBoldPartOnly) {
    TOptionsForm& f = open();
    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    dialogs.onDialog([&](QDialog& d) {
        auto& fontDialog = dynamic_cast<QFontDialog&>(d);
        EXPECT_EQ(fontDialog.currentFont().pointSize(), 10); // starts at the sample's font
        fontDialog.setCurrentFont(chosen);
        return int(QDialog::Accepted);
    });
    f.tsEditorDisplay->btnFont->click();
    const QFont shown = f.tsEditorDisplay->SampleFont();
    EXPECT_EQ(f.tsEditorDisplay->lbFontName->text(), shown.family());
    EXPECT_EQ(shown.pointSize(), 14);
    EXPECT_TRUE(shown.bold());
    EXPECT_TRUE(shown.italic());
    // The colour sample follows the font at once.
    EXPECT_EQ(f.tsEditorColors->SampleLexer().baseFont().pointSize(), 14);

    f.btnOK->click();
    EXPECT_EQ(storage.Read(Settings::FontName), shown.family());
    EXPECT_EQ(storage.Read(Settings::FontSize), 14);
    EXPECT_TRUE(storage.Read(Settings::FontBold));
}

// dialogs() records the class name of each dialog that was opened, so this shows the font dialog
// was opened and refused.
TEST_F(OptionsFormTest, CancelledFontDialogChangesNothing) {
    TOptionsForm& f = open();
    f.tsEditorDisplay->btnFont->click(); // the scripted seam rejects it
    EXPECT_EQ(dialogs.dialogs(), QStringList{"QFontDialog"});
    EXPECT_EQ(f.tsEditorDisplay->lbFontName->text(), "DejaVu Sans Mono");
    EXPECT_EQ(f.tsEditorDisplay->SampleFont().pointSize(), 10);
}

// A stored font that is installed stays; one that is not gives way to the packaged monospace
// font, which the font dialog opens on, so OK there without changes keeps the editor monospace.
TEST_F(OptionsFormTest, MissingEditorFontFallsBackToTheInstalledMonospaceFont) {
    // "Courier New" and an unknown name both show as the packaged DejaVu Sans Mono, while the
    // installed DejaVu Serif stays. The font dialog opens upright and not bold on the shown
    // family. Accepting it unchanged stores the shown family, not the one first read.
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{"Courier New", "DejaVu Sans Mono"},
                          {"No Such Font 1", "DejaVu Sans Mono"},
                          {"DejaVu Serif", "DejaVu Serif"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The same file serves every case, and this write replaces the previous case's font name
        // before the form opens.
        storage.Write(Settings::FontName, QString::fromLatin1(c.stored));
        TOptionsForm& f = open();
        EXPECT_EQ(f.tsEditorDisplay->lbFontName->text(), c.shown);
        QFont opened;
        dialogs.onDialog([&](QDialog& d) {
            opened = dynamic_cast<QFontDialog&>(d).currentFont();
            return int(QDialog::Accepted);
        });
        f.tsEditorDisplay->btnFont->click();
        EXPECT_EQ(opened.family(), c.shown);
        EXPECT_FALSE(opened.italic()); // the upright style, whatever the family calls it
        EXPECT_FALSE(opened.bold());
        f.btnOK->click();
        EXPECT_EQ(storage.Read(Settings::FontName), c.shown);
        EXPECT_FALSE(f.tsEditorDisplay->SampleFont().italic());
    }
}

// Changes on two pages followed by Cancel leave the Options, Editor and style sections all missing
// from the file.
TEST_F(OptionsFormTest, CancelStoresNothing) {
    TOptionsForm& f = open();
    f.tsGeneral->cbConnectWindow->setChecked(false);
    f.tsEditorColors->SelectElement("Comment");
    f.tsEditorColors->cbBold->click();
    f.btnCancel->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(storage.SectionExists("Options"));
    EXPECT_FALSE(storage.SectionExists("Editor"));
    EXPECT_FALSE(storage.SectionExists("Syntax highlighting style2"));
}

// The program's own entry: the dialog runs through the dialog seam on the application's
// settings.
class ShowOptionsDialogTest : public ShellTest {};

// Each script clicks a button inside the dialog and returns the form's result as the dialog's exit
// code. ShowOptionsDialog returns true on OK and false on Cancel. OK also sets ParserStylesPresent
// even though no colour was edited. After Cancel, the value written by the earlier OK is still
// there.
TEST_F(ShowOptionsDialogTest, OkWritesTheProgramsSettingsAndCancelDoesNot) {
    env.dialogs().onDialog([](QDialog& d) {
        auto& form = dynamic_cast<TOptionsForm&>(d);
        form.tsGeneral->cbSqlEditor->setChecked(true);
        form.btnOK->click();
        return form.result();
    });
    EXPECT_TRUE(ShowOptionsDialog());
    EXPECT_TRUE(AppObject().Storage().Read(Settings::AutoOpenSqlEditor));
    EXPECT_TRUE(AppObject().Storage().Read(Settings::ParserStylesPresent));

    env.dialogs().onDialog([](QDialog& d) {
        auto& form = dynamic_cast<TOptionsForm&>(d);
        form.tsGeneral->cbSqlEditor->setChecked(false);
        form.btnCancel->click();
        return form.result();
    });
    EXPECT_FALSE(ShowOptionsDialog());
    EXPECT_TRUE(AppObject().Storage().Read(Settings::AutoOpenSqlEditor));
}

} // namespace
} // namespace vorn::test
