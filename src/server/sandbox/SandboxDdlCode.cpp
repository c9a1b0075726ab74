#include "server/sandbox/SandboxDdlReader.h"

namespace vorn::sandbox {

bool DdlReader::createCode(bool isAlter) {
    const QString text = restText();
    const QList<CodeToken> tokens = CodeTokens(text);
    const QString kindWord = StatementHead(m_t, m_first, m_last).section(QLatin1Char(' '), 1);
    if (kindWord == QLatin1String("TRIGGER")) {
        // CREATE TRIGGER [owner.]name ON [owner.]table ...
        m_i += 2;
        const auto [owner, name] = objectName();
        expect("ON");
        const auto [tableOwner, table] = objectName();
        const ObjectRef triggerRef{m_database, owner, name, tableOwner, table};
        if (!isAlter) {
            const auto found = code::FindObject(m_provider.databaseDb(m_database), tableOwner,
                                                table, {QStringLiteral("U")});
            if (found)
                requireOwner(found->owner, QStringLiteral("table"), table);
            m_provider.requirePermission(m_database, QStringLiteral("CREATE TABLE"));
            m_provider.createTrigger(ObjectRef{m_database, owner, name,
                                               found ? found->owner : tableOwner,
                                               found ? found->name : table},
                                     text);
            return true;
        }
        const code::ObjectRow trigger =
            requireObject(owner, name, {QStringLiteral("TR")}, QStringLiteral("trigger"));
        QString created = text;
        created.replace(tokens.first().start, tokens.first().end - tokens.first().start,
                        QStringLiteral("CREATE"));
        const ObjectRef existing{m_database, trigger.owner, trigger.name, triggerRef.parentOwner,
                                 triggerRef.parentName};
        // ALTER TRIGGER: the old one goes, the new text takes its place, in one statement.
        const auto triggers = m_provider.triggers(ref(tableOwner, table));
        const auto old = std::find_if(triggers.begin(), triggers.end(), [&](const auto& t) {
            return t.name.compare(trigger.name, Qt::CaseInsensitive) == 0;
        });
        const QString oldText = old != triggers.end() ? old->text : QString();
        const auto found = code::FindObject(m_provider.databaseDb(m_database), tableOwner, table,
                                            {QStringLiteral("U")});
        const ObjectRef parent{m_database, trigger.owner, trigger.name,
                               found ? found->owner : tableOwner, found ? found->name : table};
        m_provider.drop(ObjectKind::Trigger, parent);
        try {
            m_provider.createTrigger(parent, created);
        } catch (...) {
            if (!oldText.isEmpty())
                m_provider.createTrigger(parent, oldText);
            throw;
        }
        Q_UNUSED(existing);
        return true;
    }
    const auto header = ParseCodeHeader(tokens);
    if (!header)
        syntaxError();
    if (!header->database.isEmpty() &&
        header->database.compare(m_database, Qt::CaseInsensitive) != 0)
        unsupported(QStringLiteral("DDL on another database than the current one"));
    ObjectKind kind = ObjectKind::View;
    QString type = QStringLiteral("V");
    if (header->kind == QLatin1String("PROCEDURE")) {
        kind = ObjectKind::StoredProcedure;
        type = QStringLiteral("P");
    } else if (header->kind == QLatin1String("DEFAULT")) {
        kind = ObjectKind::Default;
        type = QStringLiteral("D");
    } else if (header->kind == QLatin1String("RULE")) {
        kind = ObjectKind::Rule;
        type = QStringLiteral("R");
    }
    if (!isAlter) {
        m_provider.createCodeObject(kind, ref(header->owner, header->name), text);
        return true;
    }
    if (kind != ObjectKind::View && kind != ObjectKind::StoredProcedure)
        syntaxError();
    const code::ObjectRow object = requireObject(
        header->owner, header->name, {type},
        kind == ObjectKind::View ? QStringLiteral("view") : QStringLiteral("procedure"));
    m_provider.setProperty(kind, ref(object.owner, object.name), Property::ObjectText, text);
    return true;
}

bool DdlReader::createType() {
    // CREATE TYPE [owner.]name FROM base [NULL | NOT NULL]
    m_i += 2;
    const auto [owner, name] = objectName();
    expect("FROM");
    const int typeStart = m_i;
    const auto type = ReadTypeDecl(m_t, m_i);
    if (!type || m_i > m_last) {
        m_i = typeStart;
        syntaxError();
    }
    UserDatatypeDef def;
    def.name = name;
    def.owner = owner;
    def.baseType = type->name;
    const bool exact = type->name.compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0 ||
                       type->name.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0;
    def.length = exact ? 0 : (type->length == -2 ? -1 : qMax(type->length, 0));
    def.precision = exact ? qMax(type->precision, 0) : 0;
    def.scale = exact ? qMax(type->scale, 0) : 0;
    if (accept("NOT")) {
        expect("NULL");
        def.allowNulls = false;
    } else {
        accept("NULL");
    }
    if (!atEnd())
        syntaxError();
    m_provider.createUserDatatype(m_database, def);
    return true;
}

} // namespace vorn::sandbox
