/*
 * Gives each token class its default highlighting style and stores or restores those styles in
 * settings, one section per class. The constructor fills each style from a default table indexed
 * by token class. LoadStyles reads only when the presence flag is set, and SaveStyles sets that
 * flag after writing every section.
 */
#include "core/TsqlStyles.h"

#include "core/SettingsKeys.h"
#include "core/vnStorage.h"

namespace vorn {

namespace {

// One row per token class: its dialog description, text colour and italic flag. Background, bold
// and underline keep the TTsqlStyle member defaults.
struct StyleDefault {
    const char* description;
    TColor foreground;
    bool italic;
};

constexpr TColor clBlack = RgbColor(0, 0, 0);

// Indexed by the TTokenClass number, so the rows must follow the enum's order. A row beyond
// TokenClassCount fails to compile.
constexpr StyleDefault kDefaults[TokenClassCount] = {
    {"None", clBlack, false},
    {"Whitespace", clBlack, false},
    {"Comment", RgbColor(0x00, 0x80, 0x00), true},
    {"String", RgbColor(0x80, 0x80, 0x00), false},
    {"Integer", RgbColor(0x80, 0x00, 0x80), false},
    {"Float", RgbColor(0x00, 0x80, 0x80), false},
    {"Identifier", clBlack, false},
    {"Local variable", RgbColor(0xFF, 0x00, 0xFF), false},
    {"Global variable", RgbColor(0xFF, 0x00, 0x00), false},
    {"Local temp object", RgbColor(0x00, 0xFF, 0xFF), false},
    {"Global temp object", RgbColor(0xFF, 0x00, 0x00), false},
    {"SQL reserved word", RgbColor(0x00, 0x00, 0x80), false},
    {"Aggregate function", RgbColor(0xFF, 0xFF, 0x00), false},
    {"Math function", RgbColor(0x80, 0x80, 0x80), false},
    {"String function", RgbColor(0x80, 0x80, 0x00), false},
    {"DateTime function", RgbColor(0x80, 0x00, 0x00), false},
    {"System function", RgbColor(0x80, 0x00, 0x80), false},
};

} // namespace

// Name comes from TokenClassName, so it is spelled as in the grammar text, such as "tcomment".
TTsqlStyles::TTsqlStyles() {
    for (int i = 0; i < TokenClassCount; ++i) {
        TTsqlStyle& style = m_styles[i];
        const std::string_view name = TokenClassName(i);
        style.Name = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        style.Description = QString::fromLatin1(kDefaults[i].description);
        style.Foreground = kDefaults[i].foreground;
        style.Italic = kDefaults[i].italic;
    }
}

// The number follows the prefix directly, so class 2 gets the prefix plus "2", with no separator.
QString TsqlStyleSection(int tokenClass) {
    return QLatin1String(Settings::StyleSectionPrefix) + QString::number(tokenClass);
}

// Without the flag, `styles` keeps what it already held, such as the constructor defaults. Each
// missing key falls back on its own.
void LoadStyles(const TvnStorage& storage, TTsqlStyles& styles) {
    if (!storage.Read(Settings::ParserStylesPresent))
        return;
    for (int i = 0; i < TTsqlStyles::Count; ++i) {
        const QString section = TsqlStyleSection(i);
        TTsqlStyle& style = styles[i];
        style.Background = storage.ReadColor(section, Settings::StyleBackground, clWindow);
        style.Foreground = storage.ReadColor(section, Settings::StyleForeground, clBlack);
        style.Bold = storage.ReadBool(section, Settings::StyleBold, false);
        style.Italic = storage.ReadBool(section, Settings::StyleItalic, false);
        style.Underline = storage.ReadBool(section, Settings::StyleUnderline, false);
    }
}

void SaveStyles(TvnStorage& storage, const TTsqlStyles& styles) {
    for (int i = 0; i < TTsqlStyles::Count; ++i) {
        const QString section = TsqlStyleSection(i);
        const TTsqlStyle& style = styles[i];
        storage.WriteColor(section, Settings::StyleBackground, style.Background);
        storage.WriteColor(section, Settings::StyleForeground, style.Foreground);
        storage.WriteBool(section, Settings::StyleBold, style.Bold);
        storage.WriteBool(section, Settings::StyleItalic, style.Italic);
        storage.WriteBool(section, Settings::StyleUnderline, style.Underline);
    }
    // Written only after all sections, so the flag never claims sections that were not saved.
    storage.Write(Settings::ParserStylesPresent, true);
}

} // namespace vorn
