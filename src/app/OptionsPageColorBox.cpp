#include "app/OptionsPageColorBox.h"

#include "app/ErrorHandler.h"
#include "widgets/Colors.h"
#include "widgets/Dialogs.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace vorn {

namespace {

struct NamedColor {
    TColor color;
    const char* name;
};

constexpr NamedColor kBasicColors[] = {
    {RgbColor(0x00, 0x00, 0x00), "Black"},  {RgbColor(0x80, 0x00, 0x00), "Maroon"},
    {RgbColor(0x00, 0x80, 0x00), "Green"},  {RgbColor(0x80, 0x80, 0x00), "Olive"},
    {RgbColor(0x00, 0x00, 0x80), "Navy"},   {RgbColor(0x80, 0x00, 0x80), "Purple"},
    {RgbColor(0x00, 0x80, 0x80), "Teal"},   {RgbColor(0x80, 0x80, 0x80), "Gray"},
    {RgbColor(0xC0, 0xC0, 0xC0), "Silver"}, {RgbColor(0xFF, 0x00, 0x00), "Red"},
    {RgbColor(0x00, 0xFF, 0x00), "Lime"},   {RgbColor(0xFF, 0xFF, 0x00), "Yellow"},
    {RgbColor(0x00, 0x00, 0xFF), "Blue"},   {RgbColor(0xFF, 0x00, 0xFF), "Fuchsia"},
    {RgbColor(0x00, 0xFF, 0xFF), "Aqua"},   {RgbColor(0xFF, 0xFF, 0xFF), "White"},
};

constexpr QSize kSwatchSize(28, 14);

} // namespace

TOptionsPageColorBox::TOptionsPageColorBox(QWidget* parent)
    : QPushButton(parent) {
    setIconSize(kSwatchSize);
    // As wide as its widest name, so that showing another colour never changes its width (nor
    // the dialog's).
    int widest = 0;
    for (const QString& text : {ColorText(clWindow), ColorText(RgbColor(0xFF, 0xFF, 0xFE))}) {
        setColor(0);
        setText(text);
        widest = qMax(widest, sizeHint().width());
    }
    for (const NamedColor& named : kBasicColors) {
        setColor(named.color);
        widest = qMax(widest, sizeHint().width());
    }
    setMinimumWidth(widest);
    setColor(0);
    connect(this, &QPushButton::clicked, this, Guarded([this] { choose(); }));
}

QString TOptionsPageColorBox::ColorText(TColor color) {
    if (color == clWindow)
        return tr("Window");
    for (const NamedColor& named : kBasicColors)
        if (named.color == color)
            return tr(named.name);
    const QColor shown = ToQColor(color);
    return shown.isValid() ? shown.name().toUpper() : tr("Default");
}

void TOptionsPageColorBox::setColor(TColor color) {
    m_color = color;
    QPixmap swatch(kSwatchSize);
    const QColor shown = ToQColor(color);
    swatch.fill(shown.isValid() ? shown : palette().color(QPalette::Base));
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
    setText(ColorText(color));
}

void TOptionsPageColorBox::clear() {
    m_color = 0;
    setIcon(QIcon());
    setText(QString());
}

void TOptionsPageColorBox::choose() {
    const QColor current = ToQColor(m_color);
    QColorDialog dialog(current.isValid() ? current : QColor(Qt::black), this);
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    // The current colour is the one chosen when the dialog closes with OK.
    setColor(FromQColor(dialog.currentColor()));
    emit colorChosen(m_color);
}

} // namespace vorn
