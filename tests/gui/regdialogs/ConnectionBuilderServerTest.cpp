/*
 * Runs TConnectionBuilderForm against test::TdsPeer, a scripted SQL Server on a local port. SetUp
 * skips the test when the peer is not running. Otherwise it points the form at the peer's port,
 * user and password with a five-second login timeout. The tests check the Test button's success
 * and refusal messages, and that the database list is fetched on the first drop-down only.
 * DatabaseQueries counts those fetches from the peer's log.
 */
#include "app/ConnectionBuilderForm.h"
#include "support/ScriptedDialogs.h"
#include "support/TdsPeer.h"
#include "widgets/SuperEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vorn;

// The builder against a scripted SQL Server on a local port, through the FreeTDS driver.
class ConnectionBuilderServer : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP() in SetUp skips the test body too, and reports the peer's error.
        if (!peer.isRunning())
            GTEST_SKIP() << "TDS peer not available: " << peer.error().toStdString();
        SessionOptions options;
        options.loginTimeout = 5;
        form.SetSessionOptions(options);
        form.cbServer->setEditText(QString("127.0.0.1,%1").arg(peer.port()));
        form.cbUser->setEditText(peer.user());
        form.edPassword->setText(peer.password());
    }

    // The server's database list, as the object model reads it for a 2019 server.
    int DatabaseQueries() {
        // Each logged statement that reads sys.databases, matched without regard to case, counts
        // as one fetch of the list.
        return int(peer.log().filter("FROM sys.databases AS d", Qt::CaseInsensitive).size());
    }

    // Members are built in declaration order and destroyed in reverse, so the form goes before the
    // dialog recorder and the peer.
    test::TdsPeer peer;
    test::ScriptedDialogs dialogs;
    TConnectionBuilderForm form;
};

TEST_F(ConnectionBuilderServer, TestConnectionLogsInOrShowsTheServersRefusal) {
    form.btnTest->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.lastText(), QString("Test connection succeeded."));

    // Only the password changes, so the second click shows the refusal for the same user.
    form.edPassword->setText("Wr0ngPass");
    form.btnTest->click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.lastText().contains("Login failed for user 'sa'."))
        << dialogs.lastText().toStdString();
    // The refusal must not echo the wrong password.
    EXPECT_FALSE(dialogs.lastText().contains("Wr0ngPass"));
}

TEST_F(ConnectionBuilderServer, DatabaseListIsFilledWhenItDropsDown) {
    // Text typed before the drop-down opens must survive the list being filled.
    form.cbDatabase->setEditText("Sales");
    form.cbDatabase->showPopup();
    form.cbDatabase->hidePopup();
    QStringList names;
    for (int i = 0; i < form.cbDatabase->count(); ++i)
        names << form.cbDatabase->itemText(i);
    // The exact order expected is alphabetical ignoring case, with Sales between msdb and tempdb.
    EXPECT_EQ(names, QStringList({"master", "model", "msdb", "Sales", "tempdb"}));
    EXPECT_EQ(form.cbDatabase->currentText(), QString("Sales"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    const int queries = DatabaseQueries();
    EXPECT_EQ(queries, 1);

    // Same server and login: the list is not fetched again.
    form.cbDatabase->showPopup();
    form.cbDatabase->hidePopup();
    EXPECT_EQ(DatabaseQueries(), queries);
}
