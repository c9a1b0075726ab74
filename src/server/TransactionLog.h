#pragma once

#include "server/Collection.h"

namespace vorn {

class LogFile;

// A database's transaction log: its log files.
class TransactionLog {
public:
    Collection<LogFile>& LogFiles() { return m_logFiles; }
    void SetLogFiles(Collection<LogFile> files) { m_logFiles = std::move(files); }

private:
    Collection<LogFile> m_logFiles;
};

} // namespace vorn
