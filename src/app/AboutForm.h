#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vorn {

class TvnStorage;

// Help > About: the program's name and version and a link to its web site.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(const QString& webAddress, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* linkLabel() const { return m_link; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLink();

    QLabel* m_name;
    QLabel* m_version;
    QLabel* m_link;
    QPushButton* m_close;
};

// Shows the About box modally, with the web address of the settings (Help/Web address).
void ShowAboutBox(const TvnStorage& storage, QWidget* parent = nullptr);

} // namespace vorn
