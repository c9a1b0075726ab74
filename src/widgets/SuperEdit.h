#pragma once

#include <QLineEdit>

namespace vorn {

// The single-line edit field of the dialogs. A numeric field takes no printable character other
// than the digits 0 to 9, whether typed, pasted or dropped; text set by the program is not
// filtered. Deactivating a field disables it in the button-face colour and clears it unless it
// keeps its text.
class TSuperEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool Numeric READ numeric WRITE setNumeric)
    Q_PROPERTY(bool Keep READ keep WRITE setKeep)

public:
    explicit TSuperEdit(QWidget* parent = nullptr);
    explicit TSuperEdit(const QString& text, QWidget* parent = nullptr);

    bool numeric() const { return m_numeric; }
    void setNumeric(bool numeric);
    bool keep() const { return m_keep; }
    void setKeep(bool keep) { m_keep = keep; }

    // True when the text is empty after trimming.
    bool isEmpty() const;
    // The text as an integer (decimal, or hexadecimal after "$" or "0x"; leading blanks
    // skipped); raises EConvertError "'<text>' is not a valid integer value".
    int asInteger() const;
    void setInteger(int value);

    // Enabled in the window colour.
    void activate();
    // Disabled in the button-face colour; the text is cleared unless the field keeps it.
    void deactivate();
    void setActive(bool active);

private:
    bool m_numeric = false;
    bool m_keep = false;
};

} // namespace vorn
