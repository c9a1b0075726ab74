#include "app/ErrorHandler.h"
#include "app/GlobalsDM.h"
#include "app/ImagesDataModule.h"
#include "app/MainForm.h"
#include "app/vnApplication.h"
#include "app/vnQtApplication.h"
#include "browser/DataBrowserForm.h"
#include "editor/EditorForm.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int argc, char* argv[]) {
    using namespace vorn;
    TvnQtApplication app(argc, argv); // errors of any event reach the error handler
    // The application object (settings, registrations, connections) outlives every window.
    AppObjectScope appObject;

    int result = 0;
    {
        auto globals = std::make_unique<TGlobalsDM>();
        auto images = std::make_unique<TImagesDataModule>();
        RegisterDataBrowserWindow();
        RegisterEditorWindow();

        auto mainForm = std::make_unique<TMainForm>();
        mainForm->show(); // maximised by its creation
        // Unsaved editor tabs a crash left behind are offered once the main window stands.
        QTimer::singleShot(0, mainForm.get(), [] { RunGuarded([] { OfferJournalledTabs(); }); });
        result = QApplication::exec();

        // Every window goes first (child windows store their positions), then the registrations
        // are saved into the settings and the settings reach the file, once; a file that cannot
        // be written is reported.
        RunGuarded([&mainForm] { ShutDownWindows(std::move(mainForm)); });
    }
    return result;
}
