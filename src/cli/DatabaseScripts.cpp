#include "cli/DatabaseScripts.h"

#include "cli/ScriptFiles.h"
#include "core/Errors.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"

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

QString FileNameOf(int order, const ObjectKindInfo& info, const ServerObject& object) {
    const QString kind =
        QString::fromLatin1(info.caption).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString name =
        object.Owner().isEmpty()
            ? SafeFileNamePart(object.Name())
            : SafeFileNamePart(object.Owner()) + QLatin1Char('.') + SafeFileNamePart(object.Name());
    return QStringLiteral("%1-%2-%3.sql").arg(order, 2, 10, QLatin1Char('0')).arg(kind, name);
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
        if (info.scriptTogether && objects.size() > 1) {
            const QStringList texts = info.scriptTogether(objects, selection.scriptType);
            for (qsizetype i = 0; i < objects.size(); ++i)
                scripts.append({FileNameOf(order, info, *objects.at(i)), texts.value(i)});
            continue;
        }
        for (const auto& object : objects) {
            try {
                scripts.append({FileNameOf(order, info, *object),
                                object->Script(selection.scriptType, QString(), 4)});
            } catch (const EOleException& error) {
                // An object that has no script of its own (a fixed role) is left out, as the
                // panes show a placeholder for it.
                if (error.errorCode() != OleCode::NotApplicable)
                    throw;
            }
        }
    }
    return scripts;
}

} // namespace vorn::cli
