#pragma once

#include "updatelib/UpdateEngine.h"

#include <QString>

#include <vector>

// The digest of the program's resources: of everything the closing steps
// write (the statement and template catalogs, the print forms, style sheets,
// DBF templates, schemas, help pages and control templates with the rows and
// gates they load by, the earlier builds' digests of those texts) and of the
// revision of the step that makes the relations the program needs. A
// database that keeps another one (or none) has not taken this build's
// resources yet.

// The hex SHA-256 of it all. A resource that is missing counts as missing.
QString ProgramResourceDigest();

// Keeps the digest in control as SYS/RESOURCES_DIGEST (KestrinApi.h), through
// the update context.
void StoreProgramResourceDigest();

// The closing steps of the library's update run: DefaultClosingSteps, then
// StoreProgramResourceDigest.
const std::vector<TClosingStep>& ClosingStepsStoringDigest();
