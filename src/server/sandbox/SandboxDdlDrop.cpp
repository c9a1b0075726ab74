#include "server/sandbox/SandboxDdlReader.h"

namespace vorn::sandbox {

bool DdlReader::drop() {
    ++m_i; // DROP
    const QString kindWord = name().toUpper();
    struct Kind {
        const char* word;
        ObjectKind kind;
        const char* type;
        const char* shown;
    };
    static const Kind kinds[] = {
        {"TABLE", ObjectKind::Table, "U", "table"},
        {"VIEW", ObjectKind::View, "V", "view"},
        {"PROC", ObjectKind::StoredProcedure, "P", "procedure"},
        {"PROCEDURE", ObjectKind::StoredProcedure, "P", "procedure"},
        {"DEFAULT", ObjectKind::Default, "D", "default"},
        {"RULE", ObjectKind::Rule, "R", "rule"},
        {"TRIGGER", ObjectKind::Trigger, "TR", "trigger"},
    };
    for (const Kind& k : kinds) {
        if (kindWord != QLatin1String(k.word))
            continue;
        bool ifExists = false;
        if (is("IF") && m_i + 1 < m_last && m_t.at(m_i + 1).isWord(QLatin1StringView("EXISTS"))) {
            m_i += 2;
            ifExists = true;
        }
        do {
            const auto [owner, name] = objectName();
            const QString user = userName();
            if (ifExists && !code::FindObject(m_provider.databaseDb(m_database), owner, name,
                                              {QLatin1String(k.type)},
                                              user.isEmpty() ? QStringLiteral("dbo") : user))
                continue;
            const code::ObjectRow object =
                requireObject(owner, name, {QLatin1String(k.type)}, QLatin1String(k.shown));
            if (k.kind == ObjectKind::Trigger) {
                const QVariantList parent =
                    m_provider.databaseDb(m_database)
                        .rows(QStringLiteral("SELECT p.owner, p.name FROM sb_objects t JOIN "
                                             "sb_objects p ON p.id = t.parent_id WHERE t.id = ?"),
                              {object.id})
                        .value(0);
                m_provider.drop(ObjectKind::Trigger,
                                ObjectRef{m_database, object.owner, object.name,
                                          parent.value(0).toString(), parent.value(1).toString()});
            } else {
                m_provider.drop(k.kind, ref(object.owner, object.name));
            }
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        return true;
    }
    if (kindWord == QLatin1String("INDEX")) {
        do {
            // DROP INDEX table.index or DROP INDEX index ON table.
            const int start = m_i;
            QStringList parts = ReadNameParts(m_t, m_i);
            if (parts.isEmpty())
                syntaxError();
            QString owner;
            QString table;
            QString index = parts.last();
            if (accept("ON")) {
                std::tie(owner, table) = objectName();
            } else if (parts.size() >= 2) {
                table = parts.at(parts.size() - 2);
                owner = parts.size() >= 3 ? parts.at(parts.size() - 3) : QString();
            } else {
                m_i = start;
                syntaxError();
            }
            const code::ObjectRow found =
                requireObject(owner, table, {QStringLiteral("U")}, QStringLiteral("index"));
            m_provider.drop(ObjectKind::Index,
                            ObjectRef{m_database, {}, index, found.owner, found.name});
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        return true;
    }
    QString principal;
    ObjectKind kind = ObjectKind::Server;
    if (kindWord == QLatin1String("TYPE"))
        kind = ObjectKind::UserDatatype;
    else if (kindWord == QLatin1String("USER"))
        kind = ObjectKind::User;
    else if (kindWord == QLatin1String("ROLE"))
        kind = ObjectKind::DatabaseRole;
    else if (kindWord == QLatin1String("LOGIN"))
        kind = ObjectKind::Login;
    else
        unsupported(QStringLiteral("DROP %1").arg(kindWord));
    const auto [owner, name] = objectName();
    if (!atEnd())
        syntaxError();
    m_provider.drop(kind, ObjectRef{kind == ObjectKind::Login ? QString() : m_database,
                                    kind == ObjectKind::UserDatatype ? owner : QString(),
                                    name,
                                    {},
                                    {}});
    return true;
}

} // namespace vorn::sandbox
