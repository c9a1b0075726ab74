#pragma once

#include "server/ServerObject.h"

#include <QString>

namespace vorn {

// What data files and log files share: a logical name, a physical file, sizes and growth, set
// before the file is added.
class DatabaseFile : public ServerObject {
public:
    QString Name() const { return m_def.name; }
    void SetName(const QString& name) { m_def.name = name; }
    const DBFileDef& Def() const { return m_def; }
    QString PhysicalName() const { return m_def.physicalName; }
    void SetPhysicalName(const QString& path) { m_def.physicalName = path; }
    // Megabytes; a maximum size of -1 is unlimited.
    double Size() const { return m_def.sizeMB; }
    void SetSize(double megabytes) { m_def.sizeMB = megabytes; }
    double MaximumSize() const { return m_def.maximumSizeMB; }
    void SetMaximumSize(double megabytes) { m_def.maximumSizeMB = megabytes; }
    // Growth in percent (growth type 1) or megabytes (0).
    double FileGrowth() const { return m_def.growth; }
    void SetFileGrowth(double growth) { m_def.growth = growth; }
    int FileGrowthType() const { return m_def.growthType; }
    void SetFileGrowthType(int type) { m_def.growthType = type; }

protected:
    DatabaseFile() = default;
    explicit DatabaseFile(DBFileDef def)
        : m_def(std::move(def)) {}

    DBFileDef m_def;
};

} // namespace vorn
