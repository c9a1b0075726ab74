#pragma once

#include "core/Errors.h"
#include "server/ServerObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace vorn {

// A collection of server objects as the windows use it: Count, Item by 1-based position, by
// name, or by name and owner, Add (creates the object on the server), Refresh. Members are read
// from the server in one call the first time they are needed and kept until Refresh; a member
// that is removed leaves the cached list at once, and one that is added joins it, so the list
// never shows what the server no longer has. Names compare case-insensitively, as the server's
// default collation does; a look-up by name goes through a hash index, so picking a thousand
// members of a list of twenty thousand stays instant.
//
// Iterating (range for) walks a snapshot of the members: removing or adding members inside the
// loop changes the collection, not the walk.
template <typename T> class Collection {
public:
    using Ptr = std::shared_ptr<T>;
    using Loader = std::function<QList<Ptr>()>;
    using Adder = std::function<void(const Ptr&)>;

    Collection() = default;
    Collection(Loader loader, Adder adder)
        : m_loader(std::move(loader))
        , m_adder(std::move(adder)) {}

    int Count() { return static_cast<int>(state().items.size()); }

    // 1-based position; raises EOleException for a position out of range.
    Ptr Item(int index) {
        const QList<Ptr>& list = state().items;
        if (index < 1 || index > list.size())
            throw EOleException(QStringLiteral("The index %1 is out of range (1 to %2).")
                                    .arg(index)
                                    .arg(list.size()),
                                OleCode::NotFound);
        return list.at(index - 1);
    }

    // By name (and owner, for kinds that have one); raises EOleException when there is none.
    Ptr Item(const QString& name) { return require(Find(name), name); }
    Ptr Item(const QString& name, const QString& owner) {
        return require(Find(name, owner), owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
    }

    // As Item, but null when there is no such member. By name alone the first member of that
    // name in list order.
    Ptr Find(const QString& name) {
        const QList<Ptr> bucket = index().value(Key(name));
        return bucket.isEmpty() ? nullptr : bucket.first();
    }
    Ptr Find(const QString& name, const QString& owner) {
        for (const Ptr& item : index().value(Key(name)))
            if (item->Owner().compare(owner, Qt::CaseInsensitive) == 0)
                return item;
        return nullptr;
    }

    // Creates a client-side object on the server and makes it a member (in place of a member
    // of the same name and owner, which the server has just replaced).
    void Add(const Ptr& object) {
        if (!m_adder)
            throw EOleException(QStringLiteral("Objects cannot be added to this collection."),
                                OleCode::NotImplemented);
        m_adder(object);
        const auto shared = m_state;
        if (!shared->loaded)
            return; // read with the others when the members are first asked for
        if (const Ptr same = Find(object->Name(), object->Owner()); same && same != object)
            forget(*shared, same.get());
        if (!shared->items.contains(object)) {
            shared->items.append(object);
            join(object);
            if (shared->indexed)
                shared->byName[Key(object->Name())].append(object);
        }
    }

    // Forgets the members; the next access reads them again.
    void Refresh(bool releaseMemberObjects = true) {
        Q_UNUSED(releaseMemberObjects);
        // Members still held elsewhere must not reach the new list through their hooks.
        m_state = std::make_shared<State>();
    }

    // Takes members a caller has read already (the members of several parents from one call)
    // as if the collection had loaded them itself: they join it as loaded members do.
    void Prime(QList<Ptr> members) {
        Refresh();
        m_state->items = std::move(members);
        m_state->loaded = true;
        for (const Ptr& item : m_state->items)
            join(item);
    }

    // The members as they are now: a snapshot that later changes do not touch.
    QList<Ptr> items() { return state().items; }

    struct End {};
    class Iterator {
    public:
        explicit Iterator(QList<Ptr> items)
            : m_items(std::move(items)) {}
        const Ptr& operator*() const { return m_items.at(m_pos); }
        const Ptr* operator->() const { return &m_items.at(m_pos); }
        Iterator& operator++() {
            ++m_pos;
            return *this;
        }
        bool operator==(End) const { return m_pos >= m_items.size(); }
        bool operator!=(End end) const { return !(*this == end); }

    private:
        QList<Ptr> m_items;
        qsizetype m_pos = 0;
    };
    Iterator begin() { return Iterator(items()); }
    End end() { return {}; }

private:
    struct State {
        QList<Ptr> items;
        bool loaded = false;
        QHash<QString, QList<Ptr>> byName;
        bool indexed = false;
    };

    static QString Key(const QString& name) { return name.toCaseFolded(); }

    static Ptr require(Ptr item, const QString& what) {
        if (!item)
            throw EOleException(QStringLiteral("'%1' was not found in the collection.").arg(what),
                                OleCode::NotFound);
        return item;
    }

    State& state() {
        if (!m_state->loaded) {
            m_state->items = m_loader ? m_loader() : QList<Ptr>{};
            m_state->loaded = true;
            for (const Ptr& item : m_state->items)
                join(item);
        }
        return *m_state;
    }

    const QHash<QString, QList<Ptr>>& index() {
        State& s = state();
        if (!s.indexed) {
            s.byName.clear();
            s.byName.reserve(s.items.size());
            for (const Ptr& item : s.items)
                s.byName[Key(item->Name())].append(item);
            s.indexed = true;
        }
        return s.byName;
    }

    // Lets the member tell this collection when it is dropped or renamed. The hook holds the
    // state weakly: a refreshed or destroyed collection is simply not told.
    void join(const Ptr& item) {
        const std::weak_ptr<State> weak = m_state;
        static_cast<ServerObject&>(*item).m_membership = [weak](const ServerObject* member,
                                                                ServerObject::Change change) {
            const auto shared = weak.lock();
            if (!shared)
                return;
            if (change == ServerObject::Change::Removed)
                forget(*shared, member);
            else
                shared->indexed = false; // its name changed: rebuilt when next looked up
        };
    }

    static void forget(State& s, const ServerObject* member) {
        const auto same = [member](const Ptr& item) { return item.get() == member; };
        s.items.removeIf(same);
        // A renamed member has cleared `indexed`, so an index still in use files the member
        // under its present name.
        if (s.indexed)
            if (const auto it = s.byName.find(Key(member->Name())); it != s.byName.end()) {
                it->removeIf(same);
                if (it->isEmpty())
                    s.byName.erase(it);
            }
    }

    Loader m_loader;
    Adder m_adder;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace vorn
