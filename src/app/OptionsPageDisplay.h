#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vorn {

class TSuperEdit;
class TvnStorage;

// The Options dialog's editor Display page: the right margin line and the gutter, and the
// editor font with a sample.
class TOptionsPageDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPageDisplay(QWidget* parent = nullptr);

    void Load(const TvnStorage& storage);
    // The first of "Right margin", "Gutter width" that is empty names the message; else empty.
    QString ValidationMessage() const;
    // Stores the font (of its style only the bold part), the two visibility boxes and the two
    // sizes.
    void Store(TvnStorage& storage) const;

    // Runs the font dialog on the sample's font; on OK the label shows the new font's name and
    // the sample takes the whole font.
    void ChooseFont();
    // The font with the name of its style in its family set, so the font dialog preselects it.
    static QFont WithStyleName(QFont font);
    QFont SampleFont() const;
    void SetSampleFont(const QFont& font);

    // Children, owned by the page.
    QGroupBox* gbMarginGutter;
    QCheckBox* cbRightMargin;
    QCheckBox* cbGutter;
    TSuperEdit* seRightMargin;
    TSuperEdit* seGutterWidth;
    QGroupBox* gbDisplay;
    QLabel* pnlSample;  // "AaBbYyZz" in the editor font
    QLabel* lbFontName; // the editor font's name
    QPushButton* btnFont;

signals:
    // The user chose another editor font.
    void fontChanged(const QFont& font);
};

} // namespace vorn
