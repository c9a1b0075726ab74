#include "server/StoredProcedure.h"

#include "server/Database.h"

namespace vorn {

namespace {

QString Bracketed(QString name) {
    return QLatin1Char('[') + name.replace(QLatin1String("]"), QLatin1String("]]")) +
           QLatin1Char(']');
}

} // namespace

void StoredProcedure::Create(Provider& provider, const Database& parent) {
    if (Type() != 2)
        return CodeObject::Create(provider, parent);
    // An extended procedure names the library that implements it.
    CodeObjectDef& def = MutableDef();
    const QString owner = def.owner.isEmpty() ? QStringLiteral("dbo") : def.owner;
    provider.execStoredProc(parent.Name(), QStringLiteral("dbo.sp_addextendedproc"),
                            {Bracketed(owner) + QLatin1Char('.') + Bracketed(def.name), def.text});
}

QueryResults StoredProcedure::EnumParameters() {
    return Server().enumerate(Kind, Ref(), Enumeration::ProcedureParameters);
}

} // namespace vorn
