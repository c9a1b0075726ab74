#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorn {

// Value encodings of the settings file, shared by every key.

// Decimal text, or hexadecimal after "0x"/"0X"/"$" (read as 32 bits, so "$FF000005" is the
// negative system colour it was written as). Nothing else, not even blanks, is accepted.
std::optional<qint32> ParseIniInteger(const QString& text);

// Floats are written with a '.' decimal point and up to 15 significant digits; reading accepts
// '.' and the user's locale decimal separator, so a file moved between machines keeps its values.
QString FormatIniFloat(double value);
std::optional<double> ParseIniFloat(const QString& text);

// Date-times are stored as days since 30 December 1899, the fraction being the time of day
// (local time, as the clock showed it).
double DateTimeToDays(const QDateTime& moment);
QDateTime DaysToDateTime(double days);

// Colours keep the Windows encoding: 0x00BBGGRR for an RGB colour, 0xFF000000 plus an index
// for a system colour. The GUI layers turn them into QColor.
using TColor = qint32;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005); // -16777211
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor RgbColor(int red, int green, int blue) {
    return static_cast<TColor>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}
inline constexpr bool IsSystemColor(TColor color) {
    return (static_cast<quint32>(color) & 0xFF000000u) == 0xFF000000u;
}

} // namespace vorn
