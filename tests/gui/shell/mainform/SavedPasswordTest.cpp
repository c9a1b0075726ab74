// A settings file from an older installation keeps a password in a registration's connection
// string: the program starts, auto-connects, shuts down and starts again, as a user would.
#include "app/GlobalsDM.h"
#include "app/ImagesDataModule.h"
#include "app/MainForm.h"
#include "app/PwdForm.h"
#include "app/vnApplication.h"
#include "core/PasswordVault.h"
#include "support/PreparedSandbox.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "widgets/SuperEdit.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

const QString kOlderFile =
    "[Options]\nAuto open connect window=0\n\n"
    "[Registrations]\nCount=1\n\n"
    "[Registration0]\nAutoConnect=1\n"
    "ConnectString=Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop;"
    "User ID=bookkeeper;Password=ledger\n"
    "LastConnect=0\nName=Books\nDBType=0\n\n";

// A secret store that keeps what it is given from one run to the next.
class KeepingVault : public MemoryPasswordVault {
public:
    bool store(const QString& key, const QString& password) override {
        MemoryPasswordVault::store(key, password);
        return true;
    }
    bool isPersistent() const override { return true; }
};

// One run of the program in the order main() keeps: the application object (which reads the
// settings file), the globals, the image lists and the main window (which loads the
// registrations); the first activation; then the shut-down, which writes the settings file.
class ProgramRun {
public:
    explicit ProgramRun(PasswordVault& vault)
        : m_app(std::make_unique<AppObjectScope>()) {
        AppObject().SetVault(&vault);
        m_globals = std::make_unique<TGlobalsDM>();
        m_images = std::make_unique<TImagesDataModule>();
        m_form = std::make_unique<TMainForm>();
        m_form->show();
        GlobalsDM()->ApplicationActivated();
    }
    ~ProgramRun() {
        if (m_form)
            ShutDown();
    }
    void ShutDown() {
        ShutDownWindows(std::move(m_form));
        m_images.reset();
        m_globals.reset();
        m_app.reset();
    }
    TvnRegistration* Books() const { return AppObject().Registrations().Items(0); }

private:
    std::unique_ptr<AppObjectScope> m_app;
    std::unique_ptr<TGlobalsDM> m_globals;
    std::unique_ptr<TImagesDataModule> m_images;
    std::unique_ptr<TMainForm> m_form;
};

class SavedPasswordTest : public ::testing::Test {
protected:
    SavedPasswordTest() {
        CopyPreparedSandbox();
        WriteTextFile(home.file("VORN_SS.INI"), kOlderFile);
    }
    QString file() const { return ReadTextFile(home.file("VORN_SS.INI")); }
    // The first run: the password leaves the settings at load, the auto-connect works with it,
    // and the file written at shut-down holds the connect's LastConnect and no password.
    void FirstRun(PasswordVault& vault) {
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        ProgramRun run(vault);
        EXPECT_FALSE(AppObject().Storage().IniFile().toText().contains("ledger"));
        ASSERT_NE(AppObject().CurrentConnection(), nullptr);
        EXPECT_EQ(AppObject().CurrentConnection()->Registration(), run.Books());
        run.ShutDown();

        const QString text = file();
        EXPECT_FALSE(text.contains("ledger")) << text.toStdString();
        EXPECT_FALSE(text.contains("Password", Qt::CaseInsensitive)) << text.toStdString();
        const TvnStorage onDisk(home.file("VORN_SS.INI"));
        EXPECT_GE(onDisk.ReadDateTime("Registration0", "LastConnect", {}).toSecsSinceEpoch(),
                  started.toSecsSinceEpoch());
        EXPECT_TRUE(dialogs.dialogs().isEmpty());
    }

    ScopedVornHome home;
    ScriptedDialogs dialogs;
};

TEST_F(SavedPasswordTest, WithASecretStoreTheNextStartConnectsWithoutAsking) {
    KeepingVault store;
    FirstRun(store);
    EXPECT_EQ(store.contents(), (QHash<QString, QString>{{"bookkeeper@sandbox", "ledger"}}));

    ProgramRun next(store);
    EXPECT_NE(AppObject().CurrentConnection(), nullptr);
    EXPECT_TRUE(dialogs.dialogs().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    next.ShutDown();
    EXPECT_FALSE(file().contains("ledger"));
}

TEST_F(SavedPasswordTest, WithoutASecretStoreTheNextStartAsksOnceForThePassword) {
    {
        MemoryPasswordVault thisRunOnly;
        FirstRun(thisRunOnly);
    }
    MemoryPasswordVault nextRunOnly;
    QString caption, user;
    bool userFixed = false;
    dialogs.onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TPwdForm&>(dialog);
        caption = form.windowTitle();
        user = form.User();
        userFixed = !form.SuperEdit1->isEnabled();
        form.SuperEdit2->setText("ledger");
        return int(QDialog::Accepted);
    });
    ProgramRun next(nextRunOnly);
    ASSERT_NE(AppObject().CurrentConnection(), nullptr);
    EXPECT_EQ(dialogs.dialogs(), QStringList{"vorn::TPwdForm"});
    EXPECT_EQ(caption, "Books");
    EXPECT_EQ(user, "bookkeeper");
    EXPECT_TRUE(userFixed);
    EXPECT_TRUE(dialogs.shown().isEmpty()); // the refused first try says nothing

    // Asked once: the rest of the run connects with what was typed.
    EXPECT_NE(AppObject().Connect(next.Books()), nullptr);
    EXPECT_EQ(dialogs.dialogs().size(), 1);
    next.ShutDown();
    EXPECT_FALSE(file().contains("ledger"));
    EXPECT_EQ(nextRunOnly.contents().value("bookkeeper@sandbox"), "ledger");
}

} // namespace
} // namespace vorn::test
