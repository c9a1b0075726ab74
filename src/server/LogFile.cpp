/*
 * Builds a database's log files as client-side objects, adds new ones through the provider and
 * shrinks live ones. List filters the database's log files by name ignoring case and attaches each
 * under the database and file names. AddTo keeps the definition it was given rather than reading
 * it back. Shrink refreshes the definition afterwards so the sizes reflect the server.
 */
#include "server/LogFile.h"

#include "server/Database.h"

namespace vorn {

ObjectRef LogFile::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<LogFile>> LogFile::List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Database>& parent,
                                              const NameFilter& filter) {
    QList<std::shared_ptr<LogFile>> list;
    for (const DBFileDef& def : provider->logFiles(parent->Name())) {
        if (!filter.name.isEmpty() && def.name.compare(filter.name, Qt::CaseInsensitive) != 0)
            continue;
        auto item = std::make_shared<LogFile>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void LogFile::AddTo(const std::shared_ptr<Provider>& provider,
                    const std::shared_ptr<Database>& parent) {
    // Nothing is reread, so sizes stay as set client-side until Shrink or a new List.
    provider->addLogFile(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

QString LogFile::Shrink(double newSizeMB, int truncateMethod) {
    const QString report = Server().maintain(ObjectKind::LogFile, Ref(), Maintenance::ShrinkLogFile,
                                             {newSizeMB, truncateMethod});
    // If the parent database is gone, the report is still returned but the definition keeps its
    // old sizes; with the defaults, Shrink() sends -1 and method 0.
    if (const auto parent = m_parent.lock())
        for (const DBFileDef& def : Server().logFiles(parent->Name()))
            if (def.name.compare(m_def.name, Qt::CaseInsensitive) == 0)
                m_def = def;
    return report;
}

} // namespace vorn
