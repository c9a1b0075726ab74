// What creating the main window does with the saved registrations, and the shut-down order.
#include "MainFormFixture.h"

#include "app/ChildWindows.h"
#include "app/Help.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "core/FirstStartRegistration.h"
#include "core/SettingsKeys.h"

#include <QMdiSubWindow>

namespace vorn::test {
namespace {

// The fixture's start left exactly one registration, the embedded sandbox, with its provider,
// sample database and sa user, and the settings file records a count of 1.
TEST_F(MainFormTest, FirstStartAddsTheSandboxRegistrationAndLaterStartsDoNot) {
    TvnRegistrations& registrations = AppObject().Registrations();
    ASSERT_EQ(registrations.Count(), 1);
    const TvnRegistration* sandbox = registrations.Items(0);
    EXPECT_EQ(sandbox->Name, "Sandbox (embedded)");
    EXPECT_EQ(sandbox->Kind, dkSQLServer);
    EXPECT_EQ(sandbox->ConnectString, "Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=" +
                                          SampleDatabaseName() + ";User ID=sa");
    EXPECT_EQ(AppObject().Storage().Read(Settings::RegistrationCount), 1);

    // A second start finds the section and only loads what it holds.
    form.reset();
    // The list is cleared before the new form is built, so the count afterwards comes only from
    // what the constructor loads. The stored section holds one registration, so no second sandbox
    // may be added.
    registrations.Clear();
    form = std::make_unique<TMainForm>();
    ASSERT_EQ(registrations.Count(), 1);
    EXPECT_EQ(registrations.Items(0)->Name, "Sandbox (embedded)");

    // Nor does a start after every registration was deleted.
    form.reset();
    registrations.Clear();
    // Saving the empty list writes a count of 0. The section still exists, so the next constructor
    // must not treat this as a first start.
    SaveRegistrations(AppObject().Storage(), registrations);
    form = std::make_unique<TMainForm>();
    EXPECT_EQ(registrations.Count(), 0);
}

TEST_F(MainFormTest, TheSandboxRegistrationConnects) {
    // Connecting the sandbox registration also enables the DataBrowser action on the main form.
    TvnConnection* connection = AppObject().Connect(AppObject().Registrations().Items(0));
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->DisplayText(), "sandbox (sa)");
    EXPECT_TRUE(form->actDataBrowser->isEnabled());
}

// Registration1's connect string ends at "Data Source" with no value, so loading it fails as not
// well formed. One critical box is shown and only "Good" is kept.
TEST_F(ShellTest, RegistrationThatCannotLoadIsReportedAndTheWindowStillOpens) {
    TvnStorage& storage = AppObject().Storage();
    storage.Write(Settings::RegistrationCount, 2);
    storage.WriteString("Registration0", "Name", "Good");
    storage.WriteString("Registration0", "ConnectString",
                        "Provider=VORN.Sandbox;Data Source=sandbox;User ID=sa");
    storage.WriteString("Registration1", "Name", "Broken");
    storage.WriteString("Registration1", "ConnectString", "Provider=SQLOLEDB.1;Data Source");

    TImagesDataModule images;
    TMainForm form;
    ASSERT_EQ(env.dialogs().shown().size(), 1);
    EXPECT_EQ(env.dialogs().shown().first().icon, QMessageBox::Critical);
    EXPECT_TRUE(env.dialogs().lastText().contains("not well formed"));
    ASSERT_EQ(AppObject().Registrations().Count(), 1);
    EXPECT_EQ(AppObject().Registrations().Items(0)->Name, "Good");
    // The rest of the creation is skipped; the window works all the same.
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    // A help context of 0 and a window that is not maximized show that the creation steps after
    // the failed load did not run.
    EXPECT_EQ(HelpContextOf(&form), 0);
    EXPECT_TRUE(form.actOptions->isEnabled());
}

TEST_F(MainFormTest, ShutDownWritesThePositionsOfWindowsStillOpen) {
    // Opens an editor window while the main form is still alive.
    TMDIParentForm* editor = OpenChildWindow(ChildWindowKind::Editor);
    editor->SubWindow()->setGeometry(40, 30, 420, 280);
    const QString fileName = AppObject().Storage().FileName();

    // ShutDownWindows takes the form by move. Once it is done, no child windows remain and the
    // file on disk holds the editor's position.
    ShutDownWindows(std::move(form));

    EXPECT_TRUE(TMDIParentForm::ChildWindows().isEmpty());
    const TvnStorage onDisk(fileName);
    // setGeometry(40, 30, 420, 280) puts x at 40 and y at 30. The stored record is compared as
    // {30, 40, 420, 280}, with the y before the x.
    EXPECT_EQ(onDisk.ReadWindowPosition("TEditorForm"), (TWindowPosition{30, 40, 420, 280}));
}

} // namespace
} // namespace vorn::test
