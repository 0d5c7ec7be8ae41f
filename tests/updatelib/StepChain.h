#pragma once

#include "UpdateTestSupport.h"

#include <QStringList>

// Databases at a given schema version, made the way a workstation's database
// is made: the initial database, then the real version steps of the update
// library, loaded with dlopen and run through its entry one version at a time.
// Each version is cached as a template database for the test run, named after
// the build of the library, so a rebuilt library never meets a stale template.

// Name of the template at the version (built when missing). Versions 1 ..
// the highest step of the library; 1 is the initial database.
QString ChainTemplate(const TestServer& server, int version);

// Brings the database of the named connection from version `from` to `to`,
// one step at a time through the library's entry. A version whose step the
// library does not have yet is stamped without running anything and listed by
// ChainGaps. A failing step throws std::runtime_error with the error box text
// and the protocol.
void RunChain(const QString& connectionName, int from, int to);

// Runs the library's entry once, from `from` to `to`, as the workstation
// does; a failure throws like RunChain.
void RunUpdate(const QString& connectionName, const QString& from, const QString& to);

// The protocol lines of the last RunUpdate or RunChain step.
QStringList LastRunProtocol();

// Versions that RunChain stamped because their step was missing.
QStringList ChainGaps();

// True when the library exports the step of that version ("UpdateVersion17").
bool LibraryHasStep(const QString& exportName);

// A fresh database at chainVersion() with the update context open on it (the
// protocol recorded in `protocol`), for running a step directly.
class StepChainTest : public UpdateContextFixture
{
protected:
    virtual int chainVersion() const = 0;
    QString templateName() const override;

    // Runs a step as the step loop does: in a transaction of its own, committed
    // when it returns, rolled back (and the error passed on) when it raises.
    static void RunStep(void (*step)());
    // The stored schema version.
    QString storedVersion() const;
};
