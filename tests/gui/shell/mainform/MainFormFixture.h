#pragma once

#include "app/ImagesDataModule.h"
#include "app/MainForm.h"
#include "support/ShellFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

namespace vorn::test {

// The shell with the main window standing, as after start-up: the image lists, then the main
// window (which loads the registrations and becomes the frame of every child window).
class MainFormTest : public ShellTest {
protected:
    MainFormTest()
        : images(std::make_unique<TImagesDataModule>())
        , form(std::make_unique<TMainForm>()) {
        form->show();
    }

    // Windows closed by the user are deleted once control is back in the event loop.
    static void DeleteClosedWindows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TImagesDataModule> images;
    std::unique_ptr<TMainForm> form;
};

} // namespace vorn::test
