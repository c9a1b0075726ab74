#include "editor/EditorTab.h"

#include "widgets/SyntaxEditor.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vorn {

namespace {
// The panel widths of the status bar template; the outcome takes what is left.
constexpr int kPanelWidths[TEditorTab::PanelCount] = {75, 250, 65, 60, 50};
} // namespace

TEditorTab::TEditorTab(int serial, QWidget* parent)
    : QWidget(parent)
    , m_serial(serial)
    , m_editor(new TSyntaxEditor(this))
    , m_statusBar(new QStatusBar) {
    setObjectName(QStringLiteral("TabSheet%1").arg(serial));
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(m_statusBar);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The panels share the width in the template's proportions (the outcome as much as the
        // connection), so a narrow window is not held wide by its status bar.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setFrameShape(QFrame::StyledPanel);
        m_statusBar->addWidget(label,
                               i == pnOutcome ? kPanelWidths[pnConnection] : kPanelWidths[i]);
        m_panels[size_t(i)] = label;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
}

TEditorTab::~TEditorTab() = default;

QString TEditorTab::PanelText(int panel) const {
    return m_panels.at(size_t(panel))->text();
}

void TEditorTab::SetPanelText(int panel, const QString& text) {
    m_panels.at(size_t(panel))->setText(text);
}

void TEditorTab::SetTextUnmodified(const QString& text) {
    const QSignalBlocker block(m_editor);
    m_editor->setText(text);
    m_editor->setModified(false);
    SetPanelText(pnModified, QString());
}

bool TEditorTab::IsModified() const {
    return m_editor->isModified() && PanelText(pnModified) == tr("Modified");
}

void TEditorTab::MarkModified() {
    SetPanelText(pnModified, tr("Modified"));
    SetPanelText(pnOutcome, QString());
}

void TEditorTab::MarkSaved() {
    m_editor->setModified(false);
    SetPanelText(pnModified, QString());
}

} // namespace vorn
