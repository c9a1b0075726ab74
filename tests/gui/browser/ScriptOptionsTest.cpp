// The Script Options window: its boxes and the flags they give, the combined constraint box,
// the boxes shown from the stored flags, the bracket option applied at once to the pane it
// notifies, and the flags stored when it closes.
#include "support/BrowserPaneFixture.h"

#include "app/vnApplication.h"
#include "browser/PropertyPane.h"
#include "browser/ScriptOptionsForm.h"
#include "browser/ScriptTab.h"
#include "core/SettingsKeys.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"
#include "server/ServerObject.h"
#include "widgets/SyntaxEditor.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

class ScriptOptionsTest : public BrowserPaneTest {
protected:
    ScriptOptionsTest()
        : form(new TScriptOptionsForm(&window)) {}
    ~ScriptOptionsTest() override { delete form; }

    int Stored() const { return AppObject().Storage().Read(Settings::ScriptOptionSetting); }
    bool BracketsExcluded() const {
        return AppObject().Storage().Read(Settings::ExcludeBracketsInDdl);
    }
    QList<QCheckBox*> FlagBoxes() const {
        return {form->chkHeaders,        form->chkExistence,    form->chkDrops,
                form->chkIndexes,        form->chkTriggers,     form->chkConstraints,
                form->chkAppendToFile,   form->chkOwnerQualify, form->chkNoIdentity,
                form->chkNoTerminator,   form->chkBindings,     form->chkCheckConstraints,
                form->chkColumnDefaults, form->chkForeignKeys,  form->chkPrimaryKeys,
                form->chkUniqueKeys};
    }

    QPointer<TScriptOptionsForm> form;
};

TEST_F(ScriptOptionsTest, EachBoxAddsItsFlagToTheAlwaysSetFour) {
    form->show();
    for (QCheckBox* box : FlagBoxes())
        box->setChecked(false);
    EXPECT_EQ(form->CurrentFlags(), 4);

    const QList<std::pair<QCheckBox*, int>> cases = {
        {form->chkHeaders, 131072},
        {form->chkExistence, 4096},
        {form->chkDrops, 1},
        {form->chkOwnerQualify, 262144},
        {form->chkIndexes, 73736},
        {form->chkTriggers, 16},
        {form->chkConstraints, 520093696},
        {form->chkCheckConstraints, 16777216},
        {form->chkColumnDefaults, 33554432},
        {form->chkForeignKeys, 134217728},
        {form->chkPrimaryKeys, 268435456},
        {form->chkUniqueKeys, 67108864},
        {form->chkBindings, 128},
        {form->chkNoIdentity, 1073741824},
        {form->chkNoTerminator, 32768},
        {form->chkAppendToFile, 256},
        {form->chkPermissions, 0}, // on the window, but it adds no flag
    };
    for (const auto& [box, value] : cases) {
        SCOPED_TRACE(box->text().toStdString());
        box->click();
        EXPECT_EQ(form->CurrentFlags(), 4 | value);
        box->click();
        if (box == form->chkConstraints) // unchecking it leaves the five it checked
            for (QCheckBox* sub : {form->chkCheckConstraints, form->chkColumnDefaults,
                                   form->chkForeignKeys, form->chkPrimaryKeys, form->chkUniqueKeys})
                sub->setChecked(false);
        EXPECT_EQ(form->CurrentFlags(), 4);
    }
}

// The combined box checks and disables the five; the flags then hold all five whatever the
// sub-boxes show; cleared, the sub-boxes count one by one again.
TEST_F(ScriptOptionsTest, CombinedConstraintBoxCoversTheFiveKinds) {
    form->show();
    form->chkPrimaryKeys->setChecked(true);
    form->chkConstraints->click();
    for (QCheckBox* sub : {form->chkCheckConstraints, form->chkColumnDefaults, form->chkForeignKeys,
                           form->chkPrimaryKeys, form->chkUniqueKeys}) {
        EXPECT_TRUE(sub->isChecked()) << sub->text().toStdString();
        EXPECT_FALSE(sub->isEnabled()) << sub->text().toStdString();
    }
    form->chkForeignKeys->setChecked(false); // what a stale sub-box shows does not count
    EXPECT_EQ(form->CurrentFlags() & 0x1F000000, 520093696);

    form->chkConstraints->click();
    EXPECT_TRUE(form->chkForeignKeys->isEnabled());
    EXPECT_EQ(form->CurrentFlags(), 4 | 16777216 | 33554432 | 268435456 | 67108864);
}

// Showing the window sets the boxes from the stored flags each time it is shown.
TEST_F(ScriptOptionsTest, ShowingTheWindowReadsTheStoredFlags) {
    AppObject().Storage().Write(Settings::ScriptOptionSetting, 4 | 268435456);
    form->show();
    EXPECT_FALSE(form->chkConstraints->isChecked());
    EXPECT_TRUE(form->chkPrimaryKeys->isChecked());
    EXPECT_TRUE(form->chkPrimaryKeys->isEnabled());
    EXPECT_FALSE(form->chkUniqueKeys->isChecked());

    form->hide();
    AppObject().Storage().Write(Settings::ScriptOptionSetting, 4 | 0x8 | 520093696 | 1);
    form->show();
    EXPECT_TRUE(form->chkIndexes->isChecked()) << "any one index bit checks Indexes";
    EXPECT_TRUE(form->chkConstraints->isChecked());
    EXPECT_FALSE(form->chkUniqueKeys->isEnabled());
    EXPECT_TRUE(form->chkDrops->isChecked());
    EXPECT_FALSE(form->chkPrimaryKeys->isEnabled());
    EXPECT_EQ(form->CurrentFlags(), 4 | 73736 | 520093696 | 1);
}

// The flags are stored when the window closes, not before; the browser hears that it closed.
TEST_F(ScriptOptionsTest, ClosingStoresTheFlagsAndSaysSo) {
    form->show();
    QSignalSpy closed(form.data(), &TScriptOptionsForm::Closed);
    form->chkDrops->click();
    form->chkTriggers->click();
    EXPECT_EQ(Stored(), 4);
    form->btnClose->click();
    EXPECT_EQ(Stored(), 4 | 1 | 16);
    EXPECT_EQ(closed.count(), 1);
    ProcessPosted();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "a closed window is gone; the next use makes a new one";
    EXPECT_EQ(closed.count(), 1);
}

// Clearing "Brackets" is stored at once and the notified pane reloads its Script tab without
// them; checking it again brings them back.
TEST_F(ScriptOptionsTest, BracketBoxReloadsTheNotifiedPaneAtOnce) {
    auto* frame = qobject_cast<TPropertyPane*>(Open(dnTable));
    ASSERT_NE(frame, nullptr);
    const auto table = KindInfoOfNode(dnTable)->members(*database, false).first();
    Select({table->Name()});
    ASSERT_TRUE(frame->ScriptTab()->Parser->text().contains('['));
    form->SetNotifyTarget(frame);
    form->show();
    EXPECT_TRUE(form->chkBrackets->isChecked());

    form->chkBrackets->click();
    EXPECT_TRUE(BracketsExcluded());
    ProcessPosted();
    EXPECT_FALSE(frame->ScriptTab()->Parser->text().contains('['));
    EXPECT_TRUE(frame->ScriptTab()->Parser->text().contains(table->Name()));

    form->chkBrackets->click();
    EXPECT_FALSE(BracketsExcluded());
    ProcessPosted();
    EXPECT_EQ(frame->ScriptTab()->Parser->text(), table->Script(4));
}

// A pane that counts the notifications it receives.
class TCountingPane : public TPropertyPane {
public:
    using TPropertyPane::TPropertyPane;
    void ScriptOptionsChanged() override { ++notified; }
    int notified = 0;
};

// Every change is told to the pane; one click that changes several boxes is told once.
TEST_F(ScriptOptionsTest, EachClickNotifiesThePaneOnce) {
    TCountingPane counter(&window);
    form->SetNotifyTarget(&counter);
    form->show();
    ProcessPosted();
    counter.notified = 0;

    form->chkHeaders->click();
    ProcessPosted();
    EXPECT_EQ(counter.notified, 1);
    form->chkConstraints->click(); // checks the five sub-boxes too
    ProcessPosted();
    EXPECT_EQ(counter.notified, 2);
    form->chkPermissions->click();
    ProcessPosted();
    EXPECT_EQ(counter.notified, 3);
}

} // namespace
} // namespace vorn::test
