#include "app/OptionsPageDisplay.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"
#include "app/OptionsNumberField.h"
#include "core/SettingsKeys.h"
#include "widgets/Dialogs.h"
#include "widgets/EditorOptions.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

TOptionsPageDisplay::TOptionsPageDisplay(QWidget* parent)
    : QWidget(parent)
    , gbMarginGutter(new QGroupBox(tr("Margin And Gutter"), this))
    , cbRightMargin(new QCheckBox(tr("&Right margin"), gbMarginGutter))
    , cbGutter(new QCheckBox(tr("&Gutter"), gbMarginGutter))
    , seRightMargin(new TSuperEdit(QStringLiteral("80"), gbMarginGutter))
    , seGutterWidth(new TSuperEdit(QStringLiteral("32"), gbMarginGutter))
    , gbDisplay(new QGroupBox(tr("Display Options"), this))
    , pnlSample(new QLabel(QStringLiteral("AaBbYyZz"), gbDisplay))
    , lbFontName(new QLabel(gbDisplay))
    , btnFont(new QPushButton(tr("&Font..."), gbDisplay)) {
    setObjectName(QStringLiteral("tsEditorDisplay"));
    SetHelpContext(this, HelpContext::OptionsEditorDisplay);
    seRightMargin->setNumeric(true);
    seGutterWidth->setNumeric(true);
    FitNumberField(seRightMargin, 4);
    FitNumberField(seGutterWidth, 4);

    auto* margins = new QGridLayout(gbMarginGutter);
    auto* rightMarginLabel = new QLabel(tr("Right &margin:"), gbMarginGutter);
    rightMarginLabel->setBuddy(seRightMargin);
    auto* gutterWidthLabel = new QLabel(tr("Gutter &width:"), gbMarginGutter);
    gutterWidthLabel->setBuddy(seGutterWidth);
    margins->addWidget(cbRightMargin, 0, 0);
    margins->addWidget(cbGutter, 1, 0);
    margins->addWidget(rightMarginLabel, 0, 1);
    margins->addWidget(seRightMargin, 0, 2);
    margins->addWidget(gutterWidthLabel, 1, 1);
    margins->addWidget(seGutterWidth, 1, 2);

    pnlSample->setFrameShape(QFrame::Panel);
    pnlSample->setFrameShadow(QFrame::Sunken);
    pnlSample->setAlignment(Qt::AlignCenter);
    pnlSample->setFixedSize(220, 60);
    auto* sampleLabel = new QLabel(tr("Sample:"), gbDisplay);
    auto* display = new QGridLayout(gbDisplay);
    display->addWidget(sampleLabel, 0, 0, Qt::AlignTop);
    display->addWidget(pnlSample, 0, 1, 2, 1);
    display->addWidget(lbFontName, 0, 2);
    display->addWidget(btnFont, 1, 2, Qt::AlignBottom);
    display->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbMarginGutter);
    layout->addWidget(gbDisplay);
    layout->addStretch();

    connect(btnFont, &QPushButton::clicked, this, Guarded([this] { ChooseFont(); }));
}

QFont TOptionsPageDisplay::SampleFont() const {
    return pnlSample->font();
}

void TOptionsPageDisplay::SetSampleFont(const QFont& font) {
    pnlSample->setFont(font);
    lbFontName->setText(font.family());
}

QFont TOptionsPageDisplay::WithStyleName(QFont font) {
    // The font dialog finds a font's style by name and knows "Normal" and "Regular" only; for a
    // family whose upright style is called otherwise ("Book") it would preselect its first
    // style, often an oblique one, and OK without changes would make the editor italic.
    if (!font.styleName().isEmpty())
        return font;
    const QString family = font.family();
    for (const QString& style : QFontDatabase::styles(family)) {
        // Oblique styles count as slanted too (QFontDatabase::italic() says no to them).
        const bool slanted = QFontDatabase::font(family, style, 10).style() != QFont::StyleNormal;
        if (slanted == font.italic() && QFontDatabase::bold(family, style) == font.bold()) {
            font.setStyleName(style);
            break;
        }
    }
    return font;
}

void TOptionsPageDisplay::ChooseFont() {
    QFontDialog dialog(WithStyleName(SampleFont()), this);
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    // The current font is the one chosen when the dialog closes with OK.
    SetSampleFont(dialog.currentFont());
    emit fontChanged(SampleFont());
}

void TOptionsPageDisplay::Load(const TvnStorage& storage) {
    // A stored font that is not installed gives way to the editor's fallback, which the sample,
    // the name and the font dialog then show, so OK without changes keeps a monospace font.
    QFont font(EditorFontFamily(storage.Read(Settings::FontName)));
    font.setStyleHint(QFont::TypeWriter);
    if (const int size = storage.Read(Settings::FontSize); size > 0)
        font.setPointSize(size);
    font.setBold(storage.Read(Settings::FontBold));
    SetSampleFont(font);
    cbRightMargin->setChecked(storage.Read(Settings::RightMargin));
    cbGutter->setChecked(storage.Read(Settings::Gutter));
    seRightMargin->setInteger(storage.Read(Settings::RightMarginSize));
    seGutterWidth->setInteger(storage.Read(Settings::GutterWidth));
}

QString TOptionsPageDisplay::ValidationMessage() const {
    if (seRightMargin->isEmpty())
        return tr("Right margin value required");
    if (seGutterWidth->isEmpty())
        return tr("Gutter width value required");
    return {};
}

void TOptionsPageDisplay::Store(TvnStorage& storage) const {
    const QFont font = SampleFont();
    storage.Write(Settings::FontName, font.family());
    storage.Write(Settings::FontSize, font.pointSize());
    storage.Write(Settings::FontBold, font.bold());
    storage.Write(Settings::RightMargin, cbRightMargin->isChecked());
    storage.Write(Settings::Gutter, cbGutter->isChecked());
    storage.Write(Settings::RightMarginSize, seRightMargin->asInteger());
    storage.Write(Settings::GutterWidth, seGutterWidth->asInteger());
}

} // namespace vorn
