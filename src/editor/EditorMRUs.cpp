#include "editor/EditorMRUs.h"

#include "core/SettingsKeys.h"
#include "core/vnStorage.h"

#include <QFileInfo>

namespace vorn {

void TEditorMRUs::Load(const TvnStorage& storage) {
    m_files.clear();
    const QString section = QString::fromLatin1(Settings::SqlEditorMruSection);
    for (int i = 0; i < MaxFiles; ++i) {
        const QString name = storage.ReadString(section, QString::number(i), QString());
        if (!name.isEmpty() && QFileInfo::exists(name))
            m_files << name;
    }
}

void TEditorMRUs::Save(TvnStorage& storage) const {
    const QString section = QString::fromLatin1(Settings::SqlEditorMruSection);
    storage.EraseSection(section);
    for (int i = 0; i < m_files.size(); ++i)
        storage.WriteString(section, QString::number(i), m_files.at(i));
}

void TEditorMRUs::Opened(const QString& fileName) {
    const qsizetype at = m_files.indexOf(fileName);
    if (at > 0)
        m_files.swapItemsAt(0, at);
    else if (at < 0 && m_files.size() < MaxFiles)
        m_files.prepend(fileName);
}

} // namespace vorn
