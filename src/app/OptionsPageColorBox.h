#pragma once

#include "core/IniValues.h"

#include <QPushButton>

namespace vorn {

// A colour box of the options pages: a button that shows a colour (a swatch and its name) and,
// when pressed, lets the user choose another one in the colour dialog. Colours keep the
// settings' encoding, so a system colour (the window colour of a style's background) shows as
// such until the user picks another.
class TOptionsPageColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit TOptionsPageColorBox(QWidget* parent = nullptr);

    TColor color() const { return m_color; }
    // Shows a colour; emits nothing.
    void setColor(TColor color);
    // Shows no colour at all (nothing chosen yet); emits nothing.
    void clear();

    // Runs the colour dialog on the current colour; on OK the box takes the colour chosen and
    // emits colorChosen.
    void choose();

    // The name the box shows for a colour: the sixteen basic colours by name, the window colour
    // as "Window", any other colour as #RRGGBB.
    static QString ColorText(TColor color);

signals:
    void colorChosen(qint32 color);

private:
    TColor m_color = 0;
};

} // namespace vorn
