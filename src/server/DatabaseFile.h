#pragma once

#include "server/ServerObject.h"

#include <QString>

namespace vorn {

// What data files and log files share: a logical name, a physical file, sizes and growth, set
// before the file is added.
class DatabaseFile : public ServerObject {
public:
    QString Name() const override { return m_def.name; }
    // On a live file the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    const DBFileDef& Def() const { return m_def; }
    // The file and its sizes are chosen before the file is added; on a live file these raise.
    QString PhysicalName() const { return m_def.physicalName; }
    void SetPhysicalName(const QString& path) {
        SetClientSide("PhysicalName", m_def.physicalName, path);
    }
    // Megabytes; a maximum size of -1 is unlimited.
    double Size() const { return m_def.sizeMB; }
    void SetSize(double megabytes) { SetClientSide("Size", m_def.sizeMB, megabytes); }
    double MaximumSize() const { return m_def.maximumSizeMB; }
    void SetMaximumSize(double megabytes) {
        SetClientSide("MaximumSize", m_def.maximumSizeMB, megabytes);
    }
    // Growth in percent (growth type 1) or megabytes (0).
    double FileGrowth() const { return m_def.growth; }
    void SetFileGrowth(double growth) { SetClientSide("FileGrowth", m_def.growth, growth); }
    int FileGrowthType() const { return m_def.growthType; }
    void SetFileGrowthType(int type) { SetClientSide("FileGrowthType", m_def.growthType, type); }

protected:
    DatabaseFile() = default;
    explicit DatabaseFile(DBFileDef def)
        : m_def(std::move(def)) {}

    DBFileDef m_def;
};

} // namespace vorn
