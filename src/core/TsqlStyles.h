#pragma once

#include "core/IniValues.h"
#include "core/TsqlTokenizer.h"

#include <QString>

#include <array>

namespace vorn {

class TvnStorage;

// How the highlighter shows one token class. Colours keep the settings file's encoding; the GUI
// turns them into QColor.
struct TTsqlStyle {
    QString Name;        // the class name, "tcomment"
    QString Description; // shown in the options dialog, "Comment"
    TColor Foreground = 0;
    TColor Background = clWindow;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    friend bool operator==(const TTsqlStyle&, const TTsqlStyle&) = default;
};

// The seventeen styles, indexed by token class. Constructed with the defaults of the program.
class TTsqlStyles {
public:
    TTsqlStyles();

    static constexpr int Count = TokenClassCount;

    TTsqlStyle& operator[](int tokenClass) { return m_styles.at(tokenClass); }
    const TTsqlStyle& operator[](int tokenClass) const { return m_styles.at(tokenClass); }
    auto begin() const { return m_styles.begin(); }
    auto end() const { return m_styles.end(); }

    friend bool operator==(const TTsqlStyles&, const TTsqlStyles&) = default;

private:
    std::array<TTsqlStyle, TokenClassCount> m_styles;
};

// "Syntax highlighting style" + N, the number directly after the text.
QString TsqlStyleSection(int tokenClass);

// Reads the stored styles when "Editor parser styles present" is set, and leaves `styles` alone
// otherwise. A style whose section is missing becomes black on the window colour, normal font.
void LoadStyles(const TvnStorage& storage, TTsqlStyles& styles);
// Writes all seventeen sections and sets "Editor parser styles present".
void SaveStyles(TvnStorage& storage, const TTsqlStyles& styles);

} // namespace vorn
