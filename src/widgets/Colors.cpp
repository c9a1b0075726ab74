#include "widgets/Colors.h"

#include <QGuiApplication>
#include <QWidget>

namespace vorn {

std::optional<PaletteColor> SystemPaletteColor(TColor color) {
    if (!IsSystemColor(color))
        return std::nullopt;
    const auto index = static_cast<quint32>(color) & 0x00FFFFFFu;
    const auto active = [](QPalette::ColorRole role) {
        return PaletteColor{QPalette::Active, role};
    };
    // Indexes as the Windows colour table numbers them; the closest palette role for each.
    switch (index) {
    case 0:  // scroll bar
    case 10: // active border
    case 11: // inactive border
    case 15: // button face
        return active(QPalette::Button);
    case 1:  // desktop
    case 4:  // menu
    case 30: // menu bar
        return active(QPalette::Window);
    case 2:  // active caption
    case 13: // highlight
    case 27: // active caption gradient
    case 29: // menu highlight
        return active(QPalette::Highlight);
    case 3:  // inactive caption
    case 28: // inactive caption gradient
        return PaletteColor{QPalette::Inactive, QPalette::Highlight};
    case 5: // window
        return active(QPalette::Base);
    case 6:  // window frame
    case 21: // 3D dark shadow
        return active(QPalette::Shadow);
    case 7: // menu text
        return active(QPalette::WindowText);
    case 8: // window text
        return active(QPalette::Text);
    case 9:  // caption text
    case 14: // highlight text
        return active(QPalette::HighlightedText);
    case 12: // application workspace
    case 16: // button shadow
        return active(QPalette::Dark);
    case 17: // grey text
        return PaletteColor{QPalette::Disabled, QPalette::Text};
    case 18: // button text
        return active(QPalette::ButtonText);
    case 19: // inactive caption text
        return PaletteColor{QPalette::Inactive, QPalette::HighlightedText};
    case 20: // button highlight
        return active(QPalette::Light);
    case 22: // 3D light
        return active(QPalette::Midlight);
    case 23: // info text
        return active(QPalette::ToolTipText);
    case 24: // info background
        return active(QPalette::ToolTipBase);
    case 26: // hot-tracked item
        return active(QPalette::Link);
    default:
        return std::nullopt;
    }
}

QColor ToQColor(TColor color, const QPalette& palette) {
    if (IsSystemColor(color)) {
        const auto entry = SystemPaletteColor(color);
        return entry ? palette.color(entry->group, entry->role) : QColor();
    }
    const auto bits = static_cast<quint32>(color);
    if (bits & 0xFF000000u)
        return QColor();
    return QColor(int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF));
}

QColor ToQColor(TColor color) {
    return ToQColor(color, QGuiApplication::palette());
}

TColor FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return RgbColor(rgb.red(), rgb.green(), rgb.blue());
}

void SetFieldColor(QWidget* field, TColor color) {
    const QColor base = ToQColor(color, QGuiApplication::palette());
    if (!field || !base.isValid())
        return;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, base);
    field->setPalette(palette);
}

} // namespace vorn
