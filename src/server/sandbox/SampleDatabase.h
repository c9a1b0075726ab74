#pragma once

#include <QString>

namespace vorn::sandbox {

class SandboxProvider;

// The sample database is built through the provider's own methods, one part per area, in this
// order: the database with its files (SampleDatabase.cpp), the user datatypes the tables use,
// the tables with their data, the code objects, the users, roles and permissions.
void AddSampleDatatypes(SandboxProvider& sandbox, const QString& database); // SampleCode.cpp
void AddSampleTables(SandboxProvider& sandbox, const QString& database);    // SampleTables.cpp
void AddSampleCode(SandboxProvider& sandbox, const QString& database);      // SampleCode.cpp
void AddSampleSecurity(SandboxProvider& sandbox, const QString& database);  // SampleSecurity.cpp

} // namespace vorn::sandbox
