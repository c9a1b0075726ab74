#pragma once

#include <QString>

namespace vorn {

class TvnStorage;
class TvnRegistrations;
class PasswordVault;

// The sample database a new embedded sandbox server holds, and the initial catalog of the
// registration a first start adds.
QString SampleDatabaseName();

// The name of the registration the very first start adds: the embedded sandbox server, signed
// in as sa.
QString SandboxRegistrationName();

// The registrations as the program starts: the stored ones are appended to list; when the
// settings have no Registrations section at all (they have never been through the connect
// dialog, so this is the very first start) the sandbox registration is added and the list
// saved, so later starts, even after every registration was deleted, add nothing. Returns
// whether it was the very first start. A registration that cannot be loaded raises as
// LoadRegistrations does, the others loaded.
bool LoadRegistrationsAtStart(TvnStorage& storage, TvnRegistrations& list);
bool LoadRegistrationsAtStart(TvnStorage& storage, TvnRegistrations& list, PasswordVault& vault);

} // namespace vorn
