#pragma once

#include "core/IniValues.h"

#include <QColor>
#include <QPalette>
#include <optional>

class QWidget;

namespace vorn {

// Where a Windows system colour (0xFF0000nn) lives in a Qt palette.
struct PaletteColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette entry standing for a system colour; nothing for an RGB colour or an unknown index.
std::optional<PaletteColor> SystemPaletteColor(TColor color);

// A stored colour as Qt draws it: RGB colours by their bytes (0x00BBGGRR), system colours from
// the palette. Values that are neither (unknown system indexes, "none" or "default" markers with
// bits above the 24 colour bits) give an invalid QColor, so callers fall back to their default.
QColor ToQColor(TColor color, const QPalette& palette);
// The same against the application's palette.
QColor ToQColor(TColor color);

// An RGB colour in the settings' encoding; the alpha channel is dropped.
TColor FromQColor(const QColor& color);

// Paints an input field's background (the palette's Base role, in every colour group so a
// disabled field shows it too).
void SetFieldColor(QWidget* field, TColor color);

} // namespace vorn
