#pragma once

#include <QMainWindow>
#include <QUrl>

class QAction;
class QTextBrowser;

namespace vorn {

// The help viewer: the program's help pages in a browser with Back, Forward and Contents. One
// window serves every request; asking for a topic brings it to the front at that page. Links to
// other help pages stay in the window; web and mail links go to the desktop.
class THelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Shows the help window at a page, creating it when none is open. While a modal dialog runs,
    // the window is put in the dialog's care so that it can still be used.
    static THelpWindow* Open(const QUrl& page);
    // The open help window, or nullptr.
    static THelpWindow* Current();

    void showPage(const QUrl& page);
    // Centres the window on anchor (the screen when there is none) at its designed size or the
    // screen's, whichever is smaller, and keeps it wholly on the screen.
    void PlaceOver(const QWidget* anchor);
    QUrl currentPage() const;
    QTextBrowser* browser() const { return m_browser; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* contentsAction() const { return m_contents; }

private:
    void followLink(const QUrl& link);
    void updateTitle();

    QTextBrowser* m_browser; // owned by the window
    QAction* m_back;
    QAction* m_forward;
    QAction* m_contents;
};

} // namespace vorn
