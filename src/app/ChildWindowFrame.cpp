/*
 * Gives a connection-bound child form its standard look: a fixed toolbar whose button carries the
 * connection icon, the form's contents, and a status bar without a size grip. All three are
 * stacked in a margin-free vertical layout set on the form. The returned struct hands the created
 * widgets back so the form can keep using them.
 */
#include "app/ChildWindowFrame.h"

#include "app/GlobalsDM.h"
#include "app/ImagesDataModule.h"
#include "app/MDIParentForm.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

ChildWindowFrame BuildChildWindowFrame(TMDIParentForm& form, QWidget* contents) {
    // The toolbar and status bar are parented to the form, which owns them; the selector is filled
    // in just below.
    ChildWindowFrame frame{new QToolBar(&form), nullptr, new QStatusBar(&form)};
    frame.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    frame.toolBar->setIconSize(TImagesDataModule::Size16);
    frame.toolBar->setMovable(false);

    frame.selector = new QToolButton(frame.toolBar);
    frame.selector->setObjectName(QStringLiteral("ToolButton2"));
    frame.selector->setIcon(Image16(Img16::Connection));
    frame.selector->setAutoRaise(true);
    // Without the globals object the button keeps its icon but gets no connection choices.
    if (GlobalsDM())
        GlobalsDM()->AttachConnectionSelector(frame.selector);
    frame.toolBar->addWidget(frame.selector);

    frame.statusBar->setObjectName(QStringLiteral("StatusBar1"));
    frame.statusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame.toolBar);
    // Stretch factor 1 gives the contents all spare height, so the toolbar and status bar keep
    // their natural size.
    layout->addWidget(contents, 1);
    layout->addWidget(frame.statusBar);
    return frame;
}

QLabel* NewPlaceholderLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblContents"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    return label;
}

} // namespace vorn
