#pragma once

#include "core/TsqlStyles.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QListWidget;

namespace vorn {

class TOptionsPageColorBox;
class TSyntaxEditor;
class TsqlLexer;
class TvnStorage;

// The Options dialog's editor Colors page. It keeps its own copy of the highlighting styles
// (Styles) and a grammar of its own over that copy for the sample, so every change shows in the
// sample at once while the program's editors keep their colours until the dialog's OK.
class TOptionsPageColors : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPageColors(QWidget* parent = nullptr);

    // Styles := the global grammar's styles, overridden by the stored ones when the settings
    // say they are present; the sample takes the editor settings.
    void Load(const TvnStorage& storage);
    // Every style's section, then "Editor parser styles present".
    void Store(TvnStorage& storage) const;

    const TTsqlStyles& Styles() const { return m_styles; }
    // The style chosen in the element list, or -1 while none is chosen.
    int SelectedStyle() const { return m_selected; }
    // Chooses an element by its description, as a click in the list does; false when no
    // element has it.
    bool SelectElement(const QString& description);
    // The grammar the sample is coloured with.
    TsqlLexer& SampleLexer() const { return *m_lexer; }
    // The editor font chosen on the Display page, for the sample.
    void SetSampleFont(const QFont& font);

    // The sample script.
    static QString SampleText();

    // Children, owned by the page.
    QListWidget* lbElements;
    TOptionsPageColorBox* cbxForeground;
    TOptionsPageColorBox* cbxBackground;
    QCheckBox* cbBold;
    QCheckBox* cbItalic;
    QCheckBox* cbUnderline;
    TSyntaxEditor* edSample;

private:
    void ElementChosen();
    void ShowSelectedStyle();
    // Applies a change to the selected style and shows it in the sample; nothing without one.
    void ChangeSelected(const std::function<void(TTsqlStyle&)>& change);

    TTsqlStyles m_styles;
    int m_selected = -1;
    TsqlLexer* m_lexer; // owned by edSample, so it lives exactly as long as the sample
    bool m_showing = false;
};

} // namespace vorn
