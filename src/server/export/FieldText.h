#pragma once

#include <QByteArray>
#include <QVariant>

namespace vorn {

// A value as a character-mode bulk copy writes it: bit as 0/1, numbers in invariant form
// (floats with 15 significant digits), binary as upper-case hex digits, dates with milliseconds,
// anything else as its text, in UTF-8.
QByteArray FieldText(const QVariant& value);

// The same text written at `out` (room for FastFieldTextRoom bytes) without a string between, for
// the kinds a result row mostly holds: bit, integers, floats of at most fifteen digits, dates,
// times and date-times of years 1000 to 9999. Sets `size` and returns true; false for any other
// value, which then takes FieldText.
constexpr qsizetype FastFieldTextRoom = 40;
bool FastFieldText(const QVariant& value, char* out, qsizetype& size);

} // namespace vorn
