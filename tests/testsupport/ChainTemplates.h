#pragma once

#include "TestDatabase.h"

#include <QString>
#include <QStringList>

// Databases at a given schema version, made the way a workstation's database
// is made: the initial database, then the real version steps of the update
// library, loaded with dlopen and run through its entry. Each version is kept
// as a template database for the test run, named after the build of the
// library, so a rebuilt library never meets a stale template.
//
// The template of the highest version is the workstation's own way: one run of
// the library from the initial database to the current version. Every lower
// version is the chain run one version at a time up to it.

// The highest major version whose step the library carries; its template is at
// the current version (the highest major with its minor steps, "181.1").
int HighestChainVersion();
// The current version as text, with the highest minor step of the highest major.
QString CurrentChainVersion();

// Name of the template at the version, made when missing (from the highest
// template below it that exists). Versions 1 .. HighestChainVersion(); 1 is
// the initial database.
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

// Fixture for tests on the database the real chain makes at a version: each
// test gets a fresh copy of that version's template (the current version
// unless the fixture names another).
class ChainDatabaseTest : public DatabaseTest
{
protected:
    // The schema version of the test's database.
    virtual int chainVersion() const { return HighestChainVersion(); }
    QString templateName() const override { return ChainTemplate(server(), chainVersion()); }
};
