#pragma once

#include <QString>

#include <functional>
#include <vector>

class QSqlDatabase;

// The step loop of the update library: brings a database from its stored
// schema version to a target version, one version step after the other.

// One version step, called without arguments; it raises on failure.
using TVersionStep = std::function<void()>;
// Finds the step exported under a name ("UpdateVersion43", "UpdateVersion43_1");
// an empty function when there is none.
using TStepResolver = std::function<TVersionStep(const QString& exportName)>;
// A closing step: runs after the loop, outside any transaction, on every run;
// the closing refresh runs the same steps in one transaction (ClosingRefresh.h).
using TClosingStep = std::function<void()>;

// Runs body on the update context opened on the borrowed connection and
// closes the context however body ends. Should body raise, the error's text
// is shown in the error box and the result is false.
bool RunInUpdateContext(const QSqlDatabase& connection, const std::function<void()>& body);

// "UpdateVersion<major>", followed by "_<minor>" when minor is 1 or more.
QString StepExportName(int major, int minor);

// Runs the update on the borrowed connection: opens the update context, runs
// each step from the current version (exclusive) up to the target, each in its
// own transaction, sets the run range to current .. target, runs the closing
// steps in order and closes the context. On any error: the failing step's
// transaction is rolled back (earlier steps stay committed), the context is
// closed, the error's text is shown in the error box and the result is false.
// The steps' commits do not wait for the disk (SetLazyUpdateCommits): the run
// waits for all of them at once (FlushUpdateCommits) before the closing steps,
// or, after a failure, before the failure is shown. A missing step of minor 0, or of the target's major up to its minor, is the
// error "Некорректный состав обновления.".
bool RunUpdateVersion(const QString& targetVersion, const QString& currentVersion, const QSqlDatabase& connection,
                      const TStepResolver& resolveStep, const std::vector<TClosingStep>& closingSteps);

// Where the step loop is: a run first finds all its steps, then reports each
// one as it starts (elapsedNs -1) and once it has been committed (elapsedNs the
// time it took, in nanoseconds). index counts from 1 to count, the number of
// steps the run has found; version is the version the step stamps ("43.1").
struct TUpdateStepEvent
{
    int index;
    int count;
    QString version;
    qint64 elapsedNs;
};
using TUpdateStepSink = std::function<void(const TUpdateStepEvent&)>;
// Installs the sink (an empty function removes it) and returns the previous one.
TUpdateStepSink SetUpdateStepSink(TUpdateStepSink sink);

// Finds the steps among the exports of the loaded module (shared library) that
// holds this code, by name. Names that resolve to another module do not count.
// Raises when the module cannot be reopened by its file name (code linked into
// a program rather than a library).
TStepResolver ModuleStepResolver();

// The closing steps of the update library, in their order.
const std::vector<TClosingStep>& DefaultClosingSteps();
