/*
 * Tests of how the Options dialog moves between its pages and of its Colors page.
 * OptionsNavigationTest shows the form and drives the section tree with real mouse clicks and key
 * presses. After each one it flushes queued events, so that a move off the Editor node, which has
 * no page of its own, has finished before anything is checked. OptionsColorsTest maps style
 * descriptions to style indices through a default TTsqlStyles. It checks what the page shows, what
 * its own sample lexer draws, and what OK or Cancel writes to the fixture's settings file.
 */
#include "OptionsFixture.h"

#include "app/Help.h"
#include "app/OptionsPageColorBox.h"
#include "app/OptionsPageColors.h"
#include "core/SettingsKeys.h"
#include "core/TsqlStyles.h"
#include "widgets/Colors.h"
#include "widgets/SyntaxEditor.h"
#include "widgets/TsqlLexer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

namespace vorn::test {
namespace {

// Compares the stack's current widget by pointer, so a test passes only if the exact page object
// is on top.
bool IsShown(const QStackedWidget& pages, const QWidget* page) {
    return pages.currentWidget() == page;
}

// Shown, so the tree has its layout and mouse clicks land on items.
class OptionsNavigationTest : public OptionsFormTest {
protected:
    // The assertion sits in SetUp, so a window that never gets exposed stops the test before any
    // click is sent to coordinates that have no meaning.
    void SetUp() override {
        open().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void clickNode(QTreeWidgetItem* item) {
        // visualItemRect gives the item's rectangle in viewport coordinates, so the click goes to
        // the viewport and lands on the item's centre.
        const QRect rect = form->tvSections->visualItemRect(item);
        QTest::mouseClick(form->tvSections->viewport(), Qt::LeftButton, {}, rect.center());
        // Runs the queued events before the test goes on.
        QCoreApplication::processEvents(); // the move past a node without a page is queued
    }
    // The key goes to the tree widget itself. The same event flush as in clickNode lets a queued
    // step past Editor finish before the checks.
    void pressKey(Qt::Key key) {
        QTest::keyClick(form->tvSections, key);
        QCoreApplication::processEvents();
    }
};

// cases and pages are parallel arrays in the same order, and the loop runs over pages, so both
// must keep the same length. Two nodes are captioned "General"; node() tells them apart by the
// parent caption, which is empty for a top-level node. Each step checks the help context on the
// form and also the one found by walking up from the page.
TEST_F(OptionsNavigationTest, EachNodeShowsItsPageAndHelpContext) {
    const struct {
        const char* caption;
        const char* parent;
        int help;
    } cases[] = {
        {"DataBrowser", "", HelpContext::OptionsDataBrowser},
        {"Display", "Editor", HelpContext::OptionsEditorDisplay},
        {"Colors", "Editor", HelpContext::OptionsEditorColors},
        {"General", "Editor", HelpContext::OptionsEditorGeneral},
        {"General", "", HelpContext::OptionsGeneral},
    };
    const QList<QWidget*> pages = {form->tsDataBrowser, form->tsEditorDisplay, form->tsEditorColors,
                                   form->tsEditorGeneral, form->tsGeneral};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The caption alone does not tell the two "General" rows apart, but the loop order does.
        SCOPED_TRACE(cases[i].caption);
        clickNode(node(cases[i].caption, cases[i].parent));
        EXPECT_TRUE(IsShown(*form->pcPages, pages[i]));
        EXPECT_EQ(HelpContextOf(form.get()), cases[i].help);
        EXPECT_EQ(NearestHelpContext(pages[i]), cases[i].help);
    }
}

// Editor has no page. A click on it moves both the current item and the selection to its first
// child, and that child's page and help context follow.
TEST_F(OptionsNavigationTest, ChoosingEditorWithTheMouseShowsTheEditorGeneralPage) {
    clickNode(node("Editor"));
    EXPECT_EQ(form->tvSections->currentItem(), node("General", "Editor"));
    EXPECT_EQ(form->tvSections->selectedItems(),
              QList<QTreeWidgetItem*>{node("General", "Editor")});
    EXPECT_TRUE(IsShown(*form->pcPages, form->tsEditorGeneral));
    EXPECT_EQ(HelpContextOf(form.get()), HelpContext::OptionsEditorGeneral);
}

// The top-level order is General, DataBrowser, Editor, and then Editor's children. Up from
// Editor's General reaches Editor first, skips it because it has no page, and ends on DataBrowser.
// Down from there skips it again.
TEST_F(OptionsNavigationTest, UpFromTheEditorsGeneralStepsOverEditorOntoDataBrowser) {
    clickNode(node("General", "Editor"));
    pressKey(Qt::Key_Up);
    EXPECT_EQ(form->tvSections->currentItem(), node("DataBrowser"));
    EXPECT_TRUE(IsShown(*form->pcPages, form->tsDataBrowser));
    EXPECT_EQ(HelpContextOf(form.get()), HelpContext::OptionsDataBrowser);

    // Down from DataBrowser reaches Editor and goes on to its first child.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(form->tvSections->currentItem(), node("General", "Editor"));
    EXPECT_TRUE(IsShown(*form->pcPages, form->tsEditorGeneral));
}

// After Colors and then Up, the current item is Display. A click on Editor must still open
// General, its first child, and not the child that was visited last.
TEST_F(OptionsNavigationTest, AClickOnEditorAfterAnUpKeyStillOpensItsFirstChild) {
    clickNode(node("Colors", "Editor"));
    pressKey(Qt::Key_Up); // onto Display
    clickNode(node("Editor"));
    EXPECT_EQ(form->tvSections->currentItem(), node("General", "Editor"));
}

// The Colors page works on its own copy of the styles and its own grammar.
class OptionsColorsTest : public OptionsFormTest {
protected:
    // The page object owned by the form, which only exists once open() has run.
    TOptionsPageColors& colors() { return *form->tsEditorColors; }
    // Linear search over a fresh default style set by exact description. It returns -1 when
    // nothing matches, and the tests index styles and the lexer with the result.
    static int ClassOf(const char* description) {
        const TTsqlStyles defaults;
        for (int i = 0; i < TTsqlStyles::Count; ++i)
            if (defaults[i].Description == QLatin1String(description))
                return i;
        return -1;
    }
};

// The list holds the default styles in their own order with "None" left out. That leaves 16 rows.
TEST_F(OptionsColorsTest, ElementsAreTheStyleDescriptionsWithoutNone) {
    open();
    QStringList expected;
    for (const TTsqlStyle& style : TTsqlStyles())
        if (style.Description != "None")
            expected << style.Description;
    QStringList shown;
    for (int row = 0; row < colors().lbElements->count(); ++row)
        shown << colors().lbElements->item(row)->text();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.size(), 16);
}

// The fixture's file starts empty, so the page shows the designed defaults: Comment is 0x008000
// and italic on the window colour, and the reserved word is Navy. A single OK then writes a full
// section, Underline included, for every one of the TTsqlStyles::Count styles.
TEST_F(OptionsColorsTest, WithoutStoredStylesTheDesignedColoursShowAndOneOkStoresThemAll) {
    open();
    ASSERT_TRUE(colors().SelectElement("Comment"));
    EXPECT_EQ(colors().SelectedStyle(), ClassOf("Comment"));
    EXPECT_EQ(colors().cbxForeground->color(), RgbColor(0, 0x80, 0));
    EXPECT_EQ(colors().cbxBackground->color(), clWindow);
    EXPECT_TRUE(colors().cbItalic->isChecked());
    EXPECT_FALSE(colors().cbBold->isChecked());
    ASSERT_TRUE(colors().SelectElement("SQL reserved word"));
    EXPECT_EQ(colors().cbxForeground->text(), "Navy");
    EXPECT_FALSE(colors().cbItalic->isChecked());
    EXPECT_EQ(colors().SampleLexer().color(ClassOf("SQL reserved word")), QColor(0, 0, 0x80));

    form->btnOK->click();
    EXPECT_TRUE(storage.Read(Settings::ParserStylesPresent));
    for (int i = 0; i < TTsqlStyles::Count; ++i)
        EXPECT_TRUE(storage.ValueExists(TsqlStyleSection(i), "Underline")) << i;
    // Every field except the names is set to junk first. Equality with fresh defaults after
    // LoadStyles then proves that each value came back from the file.
    TTsqlStyles stored;
    for (int i = 0; i < TTsqlStyles::Count; ++i)
        stored[i] = TTsqlStyle{stored[i].Name, stored[i].Description, 1, 1, true, true, true};
    LoadStyles(storage, stored);
    EXPECT_EQ(stored, TTsqlStyles());
    // The background is stored as a signed integer string, not as a colour name.
    EXPECT_EQ(storage.ReadString("Syntax highlighting style2", "Background color", {}),
              "-16777211");
}

// The flag alone tells the page to use stored sections. Here only the reserved word has a section,
// so every other style, Comment included, takes the plain fallback instead of its designed
// colours.
TEST_F(OptionsColorsTest, StoredStylesOverrideTheGrammarsAndMissingSectionsFallBackToPlain) {
    // Without this flag the sections written below would be ignored and the defaults shown.
    storage.Write(Settings::ParserStylesPresent, true);
    const QString reserved = TsqlStyleSection(ClassOf("SQL reserved word"));
    storage.WriteColor(reserved, "Foreground color", RgbColor(0xFF, 0, 0));
    storage.WriteColor(reserved, "Background color", RgbColor(0xFF, 0xFF, 0));
    storage.WriteBool(reserved, "Bold", true);
    storage.WriteBool(reserved, "Underline", true);
    open();
    ASSERT_TRUE(colors().SelectElement("SQL reserved word"));
    EXPECT_EQ(colors().cbxForeground->text(), "Red");
    EXPECT_EQ(colors().cbxBackground->text(), "Yellow");
    EXPECT_TRUE(colors().cbBold->isChecked());
    EXPECT_FALSE(colors().cbItalic->isChecked());
    EXPECT_TRUE(colors().cbUnderline->isChecked());
    // No section of its own: black on the window colour, no longer italic.
    ASSERT_TRUE(colors().SelectElement("Comment"));
    EXPECT_EQ(colors().cbxForeground->color(), 0);
    EXPECT_EQ(colors().cbxBackground->text(), "Window");
    EXPECT_FALSE(colors().cbItalic->isChecked());
}

// The sample editor draws with a lexer owned by the page, not the program-wide shared one. A Bold
// click changes that lexer and the page's style copy at once and leaves the shared lexer alone.
// Cancel then writes neither the style value nor the presence flag.
TEST_F(OptionsColorsTest, BoldShowsInTheSampleAtOnceAndCancelKeepsTheStoredStyle) {
    const int reserved = ClassOf("SQL reserved word");
    open();
    TsqlLexer& lexer = colors().SampleLexer();
    EXPECT_EQ(colors().edSample->lexer(), &lexer);
    EXPECT_NE(&lexer, &SharedTsqlLexer());
    EXPECT_TRUE(colors().edSample->text().contains("select", Qt::CaseInsensitive));
    ASSERT_FALSE(lexer.font(reserved).bold());

    ASSERT_TRUE(colors().SelectElement("SQL reserved word"));
    colors().cbBold->click();
    EXPECT_TRUE(lexer.font(reserved).bold());
    EXPECT_TRUE(colors().Styles()[reserved].Bold);
    EXPECT_FALSE(SharedTsqlLexer().styles()[reserved].Bold); // the program's editors unchanged

    form->btnCancel->click();
    EXPECT_FALSE(storage.ValueExists(TsqlStyleSection(reserved), "Bold"));
    EXPECT_FALSE(storage.Read(Settings::ParserStylesPresent));
}

// Each colour dialog gets its script just before the click that opens it, so the foreground gets
// 0x112233 and the background 0xEEEEEE. Moving to Comment must not copy String's Underline onto
// it. After OK, the file holds the colours as RgbColor integers and Bold as false.
TEST_F(OptionsColorsTest, ColourAndFontStyleChangesReachOnlyTheSelectedStyleAndAreStored) {
    const int comment = ClassOf("Comment");
    const int string = ClassOf("String");
    open();
    ASSERT_TRUE(colors().SelectElement("String"));
    dialogs.onDialog([](QDialog& d) {
        dynamic_cast<QColorDialog&>(d).setCurrentColor(QColor(0x11, 0x22, 0x33));
        return int(QDialog::Accepted);
    });
    colors().cbxForeground->click();
    dialogs.onDialog([](QDialog& d) {
        dynamic_cast<QColorDialog&>(d).setCurrentColor(QColor(0xEE, 0xEE, 0xEE));
        return int(QDialog::Accepted);
    });
    colors().cbxBackground->click();
    colors().cbUnderline->click();
    EXPECT_EQ(colors().SampleLexer().color(string), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(colors().SampleLexer().paper(string), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(colors().SampleLexer().font(string).underline());

    // Showing another style is no change to it.
    ASSERT_TRUE(colors().SelectElement("Comment"));
    EXPECT_FALSE(colors().cbUnderline->isChecked());
    EXPECT_EQ(colors().Styles()[comment], TTsqlStyles()[comment]);

    form->btnOK->click();
    const QString section = TsqlStyleSection(string);
    EXPECT_EQ(storage.ReadInteger(section, "Foreground color", -1), RgbColor(0x11, 0x22, 0x33));
    EXPECT_EQ(storage.ReadInteger(section, "Background color", -1), RgbColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(storage.ReadBool(section, "Underline", false));
    EXPECT_FALSE(storage.ReadBool(section, "Bold", true));
}

// Before any element is chosen, all five boxes are disabled and the colour boxes show no text.
// Choosing three elements with colour names of different lengths must not resize the dialog.
// Afterwards the row is cleared and clicks on Bold and the foreground box follow. The page's
// styles must still equal the shared lexer's, so a click with no element chosen has no target.
TEST_F(OptionsColorsTest, WithoutAChosenElementTheBoxesChangeNothing) {
    TOptionsForm& f = open();
    // Blank and disabled until an element is chosen; choosing one keeps the dialog's width.
    QWidget* boxes[] = {colors().cbxForeground, colors().cbxBackground, colors().cbBold,
                        colors().cbItalic, colors().cbUnderline};
    for (QWidget* box : boxes)
        EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(colors().cbxForeground->text(), QString());
    EXPECT_EQ(colors().cbxBackground->text(), QString());
    f.show();
    f.tvSections->setCurrentItem(node("Colors", "Editor"));
    const int width = f.width();
    for (const char* element : {"Comment", "SQL reserved word", "Local temp object"}) {
        ASSERT_TRUE(colors().SelectElement(element));
        EXPECT_EQ(f.width(), width) << element;
    }
    for (QWidget* box : boxes)
        EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(colors().cbxForeground->text(), "Aqua");
    f.hide();
    // Row -1 returns the list to having no element chosen, the state the page opened in.
    colors().lbElements->setCurrentRow(-1);

    colors().cbBold->click();
    dialogs.onDialog([](QDialog& d) {
        dynamic_cast<QColorDialog&>(d).setCurrentColor(Qt::red);
        return int(QDialog::Accepted);
    });
    colors().cbxForeground->click();
    EXPECT_EQ(colors().Styles(), SharedTsqlLexer().styles());
}

} // namespace
} // namespace vorn::test
