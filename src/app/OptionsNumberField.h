#pragma once

#include <QLineEdit>
#include <QString>

namespace vorn {

// A single-line number field of the options pages is as wide as the numbers it takes, not as
// wide as the page: a field stretched across the page reads as a place for text.
inline void FitNumberField(QLineEdit* field, int digits) {
    const int text = field->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0')));
    field->setMaximumWidth(text + 24); // the frame and the text margins
}

} // namespace vorn
