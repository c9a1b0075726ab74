#pragma once

#include "app/OptionsForm.h"
#include "app/OptionsPageColors.h"
#include "app/OptionsPageDataBrowser.h"
#include "app/OptionsPageDisplay.h"
#include "app/OptionsPageEditor.h"
#include "app/OptionsPageGeneral.h"
#include "core/vnStorage.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace vorn::test {

// The Options dialog on a settings file of the test's own (empty until the test writes to it),
// with scripted message boxes and dialogs.
class OptionsFormTest : public ::testing::Test {
protected:
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    TvnStorage storage{home.file(QStringLiteral("VORN_SS.INI"))};

    // Creates the dialog, which loads the settings as they are now.
    TOptionsForm& open() {
        form = std::make_unique<TOptionsForm>(storage);
        return *form;
    }
    // The tree node with a caption, under a parent node when one is named.
    QTreeWidgetItem* node(const QString& caption, const QString& parent = {}) const {
        for (QTreeWidgetItem* item :
             form->tvSections->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive))
            if ((item->parent() ? item->parent()->text(0) : QString()) == parent)
                return item;
        return nullptr;
    }
    QString errorLog() const { return ReadTextFile(home.file(QStringLiteral("ErrorLog.txt"))); }

    std::unique_ptr<TOptionsForm> form;
};

} // namespace vorn::test
