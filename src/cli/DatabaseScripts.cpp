#include "cli/DatabaseScripts.h"

#include "cli/CreationOrder.h"
#include "cli/ScriptFiles.h"
#include "core/Errors.h"
#include "server/CodeObject.h"
#include "server/Database.h"
#include "server/EnumerationColumns.h"
#include "server/ForeignKey.h"
#include "server/ObjectKinds.h"
#include "server/QueryResults.h"
#include "server/Table.h"
#include "server/script/ScriptFlags.h"

#include <QHash>
#include <optional>

#include <algorithm>
#include <tuple>

namespace vorn::cli {

namespace {

// The order objects are scripted in, so that a folder run in file name order creates each
// object after those it needs: principals, then the bound objects and types columns use, then
// tables, then the code that reads them.
constexpr ObjectKind kScriptOrder[] = {
    ObjectKind::User, ObjectKind::DatabaseRole,    ObjectKind::Default,
    ObjectKind::Rule, ObjectKind::UserDatatype,    ObjectKind::Table,
    ObjectKind::View, ObjectKind::StoredProcedure,
};

QString Normalized(const QString& text) {
    return text.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
}

bool KindMatches(const ObjectKindInfo& info, const QStringList& wanted) {
    if (wanted.isEmpty())
        return true;
    const QString caption = Normalized(QLatin1String(info.caption));
    const QString tab = Normalized(QLatin1String(info.tabCaption));
    return std::any_of(wanted.begin(), wanted.end(), [&](const QString& kind) {
        const QString k = Normalized(kind);
        return caption == k || tab == k || caption.endsWith(k) ||
               (caption + QLatin1Char('s')).endsWith(k);
    });
}

QString FileNameOf(int order, const ObjectKindInfo& info, const ServerObject& object,
                   const QString& part = {}) {
    const QString kind =
        QString::fromLatin1(info.caption).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString name =
        object.Owner().isEmpty()
            ? SafeFileNamePart(object.Name())
            : SafeFileNamePart(object.Owner()) + QLatin1Char('.') + SafeFileNamePart(object.Name());
    return QStringLiteral("%1-%2-%3%4.sql")
        .arg(order, 2, 10, QLatin1Char('0'))
        .arg(kind, name, part);
}

QString KeyOf(const QString& owner, const QString& name) {
    return owner.toLower() + QLatin1Char('.') + name.toLower();
}

// What each object needs created before it, as positions among `objects` (all of one kind):
// for tables the tables their foreign keys reference, when the script creates the keys with
// the table (their children read in one call); for code objects what the catalog says they
// use. Other kinds need nothing of their own kind.
QList<QSet<int>> ReferencesOf(const QList<std::shared_ptr<ServerObject>>& objects, int scriptType) {
    QHash<QString, int> position;
    for (qsizetype i = 0; i < objects.size(); ++i)
        position.insert(KeyOf(objects.at(i)->Owner(), objects.at(i)->Name()), int(i));
    QList<QSet<int>> references(objects.size());
    if (objects.first()->Kind() == ObjectKind::Table) {
        if ((scriptType & ScriptFlag::ForeignKeys) == 0)
            return references;
        QList<std::shared_ptr<Table>> tables;
        for (const auto& object : objects)
            tables.append(std::static_pointer_cast<Table>(object));
        Table::LoadChildren(tables);
        for (qsizetype i = 0; i < tables.size(); ++i)
            for (const auto& key : tables.at(i)->ForeignKeys().items()) {
                const QString owner = key->ReferencedTableOwner().isEmpty()
                                          ? tables.at(i)->Owner()
                                          : key->ReferencedTableOwner();
                if (const auto found = position.find(KeyOf(owner, key->ReferencedTable()));
                    found != position.end())
                    references[i].insert(*found);
            }
        return references;
    }
    for (qsizetype i = 0; i < objects.size(); ++i) {
        auto* code = dynamic_cast<CodeObject*>(objects.at(i).get());
        if (!code)
            return references;
        const QueryResults uses = code->EnumDependencies(0);
        for (int row = 1; row <= uses.Rows(); ++row) {
            const QString name = uses.GetColumnString(row, DependenciesColumns::Name);
            const QString owner = uses.GetColumnString(row, DependenciesColumns::Owner);
            if (const auto found = position.find(KeyOf(owner, name)); found != position.end())
                references[i].insert(*found);
        }
    }
    return references;
}

// The scripts of objects of one kind in the order given; nothing for an object that has no
// script of its own (a fixed role), as the panes show a placeholder for it.
QList<std::optional<QString>> ScriptAll(const ObjectKindInfo& info,
                                        const QList<std::shared_ptr<ServerObject>>& objects,
                                        int scriptType) {
    QList<std::optional<QString>> texts;
    if (info.scriptTogether && objects.size() > 1) {
        const QStringList together = info.scriptTogether(objects, scriptType);
        for (qsizetype i = 0; i < objects.size(); ++i)
            texts.append(together.value(i));
        return texts;
    }
    for (const auto& object : objects) {
        try {
            texts.append(object->Script(scriptType, QString(), 4));
        } catch (const EOleException& error) {
            if (error.errorCode() != OleCode::NotApplicable)
                throw;
            texts.append(std::nullopt);
        }
    }
    return texts;
}

} // namespace

bool IsScriptKind(const QString& kind) {
    return std::any_of(std::begin(kScriptOrder), std::end(kScriptOrder),
                       [&](ObjectKind k) { return KindMatches(KindInfo(k), {kind}); });
}

QList<ObjectScript> ScriptDatabase(Database& database, const ScriptSelection& selection) {
    QList<ObjectScript> scripts;
    int order = 0;
    for (const ObjectKind kind : kScriptOrder) {
        ++order;
        const ObjectKindInfo& info = KindInfo(kind);
        if (!info.canScript || !info.members || !KindMatches(info, selection.kinds))
            continue;
        QList<std::shared_ptr<ServerObject>> objects;
        for (const auto& object : info.members(database, false)) {
            // A collection may hand over another kind too (rules beside defaults).
            if (object->Kind() != kind || object->SystemObject())
                continue;
            const QString full = object->Owner().isEmpty()
                                     ? object->Name()
                                     : object->Owner() + QLatin1Char('.') + object->Name();
            if (selection.pattern && !selection.pattern->match(object->Name()).hasMatch() &&
                !selection.pattern->match(full).hasMatch())
                continue;
            objects.append(object);
        }
        std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
            const auto key = [](const ServerObject& o) {
                return std::make_tuple(o.Owner().toLower(), o.Name().toLower(), o.Owner(),
                                       o.Name());
            };
            return key(*a) < key(*b);
        });
        if (objects.isEmpty())
            continue;
        const CreationOrder creation =
            OrderByReferences(int(objects.size()), ReferencesOf(objects, selection.scriptType));
        QList<std::shared_ptr<ServerObject>> whole;
        QList<std::shared_ptr<ServerObject>> withoutKeys;
        for (const int i : creation.order)
            (creation.deferred.contains(i) ? withoutKeys : whole).append(objects.at(i));
        const QList<std::optional<QString>> wholeTexts =
            ScriptAll(info, whole, selection.scriptType);
        const QList<std::optional<QString>> laterTexts =
            ScriptAll(info, withoutKeys, selection.scriptType & ~ScriptFlag::ForeignKeys);
        qsizetype nextWhole = 0;
        qsizetype nextLater = 0;
        for (const int i : creation.order) {
            const std::optional<QString> text = creation.deferred.contains(i)
                                                    ? laterTexts.at(nextLater++)
                                                    : wholeTexts.at(nextWhole++);
            if (text)
                scripts.append({FileNameOf(order, info, *objects.at(i)), *text});
        }
        // The foreign keys of the tables created without them, once every table is there.
        for (const auto& object : withoutKeys) {
            QStringList keys;
            for (const auto& key : std::static_pointer_cast<Table>(object)->ForeignKeys().items())
                keys.append(key->Script(selection.scriptType & ~ScriptFlag::Drops, QString(), 4));
            if (!keys.isEmpty())
                scripts.append({FileNameOf(order, info, *object, QStringLiteral(".foreign-keys")),
                                keys.join(QString())});
        }
    }
    return scripts;
}

} // namespace vorn::cli
