#pragma once

#include "core/Errors.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace vorn {

// A collection of server objects as the windows use it: Count, Item by 1-based position, by
// name, or by name and owner, Add (creates the object on the server), Refresh. Members are read
// from the server in one call the first time they are needed and kept until Refresh.
// Names compare case-insensitively, as the server's default collation does.
template <typename T> class Collection {
public:
    using Ptr = std::shared_ptr<T>;
    using Loader = std::function<QList<Ptr>()>;
    using Adder = std::function<void(const Ptr&)>;

    Collection() = default;
    Collection(Loader loader, Adder adder)
        : m_loader(std::move(loader))
        , m_adder(std::move(adder)) {}

    int Count() { return static_cast<int>(items().size()); }

    // 1-based position; raises EOleException for a position out of range.
    Ptr Item(int index) {
        const QList<Ptr>& list = items();
        if (index < 1 || index > list.size())
            throw EOleException(QStringLiteral("The index %1 is out of range (1 to %2).")
                                    .arg(index)
                                    .arg(list.size()),
                                OleCode::Generic);
        return list.at(index - 1);
    }

    // By name (and owner, for kinds that have one); raises EOleException when there is none.
    Ptr Item(const QString& name) { return require(Find(name), name); }
    Ptr Item(const QString& name, const QString& owner) {
        return require(Find(name, owner), owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
    }

    // As Item, but null when there is no such member.
    Ptr Find(const QString& name) {
        for (const Ptr& item : items())
            if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
                return item;
        return nullptr;
    }
    Ptr Find(const QString& name, const QString& owner) {
        for (const Ptr& item : items())
            if (item->Name().compare(name, Qt::CaseInsensitive) == 0 &&
                item->Owner().compare(owner, Qt::CaseInsensitive) == 0)
                return item;
        return nullptr;
    }

    // Creates a client-side object on the server and makes it a member.
    void Add(const Ptr& object) {
        if (!m_adder)
            throw EOleException(QStringLiteral("Objects cannot be added to this collection."),
                                OleCode::Generic);
        m_adder(object);
        m_loaded = false;
    }

    // Forgets the members; the next access reads them again.
    void Refresh(bool releaseMemberObjects = true) {
        Q_UNUSED(releaseMemberObjects);
        m_loaded = false;
        m_items.clear();
    }

    // Takes members a caller has read already (the members of several parents from one call)
    // as if the collection had loaded them itself: they go through the same loading step, so
    // whatever a load sets up holds for them too.
    void Prime(QList<Ptr> members) {
        Loader own = std::move(m_loader);
        m_loader = [&members] { return std::move(members); };
        Refresh();
        items();
        m_loader = std::move(own);
    }

    const QList<Ptr>& items() {
        if (!m_loaded) {
            m_items = m_loader ? m_loader() : QList<Ptr>{};
            m_loaded = true;
        }
        return m_items;
    }
    auto begin() { return items().begin(); }
    auto end() { return items().end(); }

private:
    static Ptr require(Ptr item, const QString& what) {
        if (!item)
            throw EOleException(QStringLiteral("'%1' was not found in the collection.").arg(what),
                                OleCode::Generic);
        return item;
    }

    Loader m_loader;
    Adder m_adder;
    QList<Ptr> m_items;
    bool m_loaded = false;
};

} // namespace vorn
