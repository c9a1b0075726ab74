/*
 * Creates extended stored procedures through sp_addextendedproc and reads procedure parameters
 * through the provider; CodeObject creates standard procedures.
 */
#include "server/StoredProcedure.h"

#include "core/QuoteName.h"
#include "server/Database.h"

namespace vorn {

void StoredProcedure::Create(Provider& provider, const Database& parent) {
    if (Type() != 2)
        return CodeObject::Create(provider, parent);
    // An extended procedure names the library that implements it.
    CodeObjectDef& def = MutableDef();
    // An empty owner becomes dbo, so a procedure "xp_a" is registered as "[dbo].[xp_a]", with
    // def.text naming its library.
    const QString owner = def.owner.isEmpty() ? QStringLiteral("dbo") : def.owner;
    provider.execStoredProc(parent.Name(), QStringLiteral("dbo.sp_addextendedproc"),
                            {QuoteName(owner) + QLatin1Char('.') + QuoteName(def.name), def.text});
}

QueryResults StoredProcedure::EnumParameters() {
    return Server().enumerate(ClassKind, Ref(), Enumeration::ProcedureParameters);
}

} // namespace vorn
