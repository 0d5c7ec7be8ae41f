#include "updatelib/UpdateEngine.h"

#include "core/Exceptions.h"
#include "core/text/VersionUtils.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/DocumentListAccess.h"
#include "updatelib/DepositoryUpdateTables.h"
#include "updatelib/LockSessionKeys.h"
#include "updatelib/ProgramRelations.h"
#include "updatelib/ReceivedPackageKeys.h"
#include "updatelib/SendHandOvers.h"
#include "updatelib/UnstartedFormats.h"
#include "updatelib/UpdateContext.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <dlfcn.h>

#include <exception>
#include <functional>
#include <memory>

namespace {

// Runs one step in a transaction of its own, with the statements that nobody
// waits for kept back and sent together (SetDeferredStatements). A step may
// commit and begin again part-way; whatever transaction is open when it
// returns is committed, the statements still kept travelling with the COMMIT.
// With beginNext the next step's transaction is opened in the same round
// trip, and the run goes on to the next step without waiting for the answer:
// committed runs once the commit has succeeded, before anything of the next
// step is sent or shown. A commit that fails fails the step it belongs to, and
// the next step, begun meanwhile, leaves nothing. The step begins its own
// transaction unless one is open or being opened.
void runStep(const TVersionStep& step, bool beginNext, const std::function<void()>& committed)
{
    if (!UpdateCommitTravelling() && !InUpdateTransaction())
        BeginUpdateTransaction();
    SetDeferredStatements(true);
    try {
        step();
        SettleUpdateCommit();
        if (InUpdateTransaction()) {
            if (beginNext) {
                CommitAndBeginUpdateTransactionAhead(committed);
            } else {
                CommitUpdateTransaction();
                committed();
            }
        } else {
            committed();
        }
        SetDeferredStatements(false);
    } catch (...) {
        // The step before may have failed to commit: that failure is the run's.
        try {
            SettleUpdateCommit();
        } catch (...) {
        }
        if (const std::exception_ptr failedCommit = TakeFailedUpdateCommit()) {
            RollbackUpdateTransaction();
            std::rethrow_exception(failedCommit);
        }
        // What the step kept would have run before its failure, and may fail itself.
        try {
            SetDeferredStatements(false);
        } catch (...) {
            RollbackUpdateTransaction();
            throw;
        }
        RollbackUpdateTransaction();
        throw;
    }
}

// What a run will do: the steps found between the two versions, in order, and
// whether the run must stop after them because a step it needs is missing.
struct TStepPlan
{
    struct Item
    {
        QString version;
        TVersionStep step;
    };
    std::vector<Item> items;
    bool incomplete = false;
};

QString stepVersion(int major, int minor)
{
    return minor >= 1 ? QStringLiteral("%1.%2").arg(major).arg(minor) : QString::number(major);
}

// Finds the steps in the order they run, so that the run knows how many there are.
TStepPlan planSteps(const QString& targetVersion, const QString& currentVersion, const TStepResolver& resolveStep)
{
    TStepPlan plan;
    const int first = VersionMajor(currentVersion);
    const int last = VersionMajor(targetVersion);
    for (int major = first; major <= last; ++major) {
        // Every major but the target's runs its minors for as long as they exist.
        const int lastMinor = major == last ? VersionMinor(targetVersion) : -1;
        for (int minor = major == first ? VersionMinor(currentVersion) + 1 : 0; lastMinor < 0 || minor <= lastMinor;
             ++minor) {
            TVersionStep step = resolveStep(StepExportName(major, minor));
            if (!step) {
                if (major != last && minor != 0)
                    break;
                plan.incomplete = true;
                return plan;
            }
            plan.items.push_back({stepVersion(major, minor), std::move(step)});
        }
    }
    return plan;
}

TUpdateStepSink& stepSink()
{
    static TUpdateStepSink sink;
    return sink;
}

void reportStep(int index, int count, const QString& version, qint64 elapsedNs)
{
    if (stepSink())
        stepSink()({index, count, version, elapsedNs});
}

void runSteps(const QString& targetVersion, const QString& currentVersion, const TStepResolver& resolveStep)
{
    const TStepPlan plan = planSteps(targetVersion, currentVersion, resolveStep);
    const int count = int(plan.items.size());
    QElapsedTimer timer;
    if (count > 0) {
        reportStep(1, count, plan.items.front().version, -1);
        timer.start();
    }
    for (int i = 0; i < count; ++i) {
        // A step is over once its commit has succeeded; the next one is
        // reported as begun from then on.
        const auto committed = [&plan, &timer, i, count] {
            reportStep(i + 1, count, plan.items[size_t(i)].version, timer.nsecsElapsed());
            if (i + 1 < count) {
                reportStep(i + 2, count, plan.items[size_t(i + 1)].version, -1);
                timer.start();
            }
        };
        runStep(plan.items[size_t(i)].step, i + 1 < count, committed);
    }
    if (plan.incomplete)
        throw Exception(QStringLiteral("Некорректный состав обновления."));
}

} // namespace

QString StepExportName(int major, int minor)
{
    QString name = QStringLiteral("UpdateVersion") + QString::number(major);
    if (minor >= 1)
        name += QLatin1Char('_') + QString::number(minor);
    return name;
}

bool RunInUpdateContext(const QSqlDatabase& connection, const std::function<void()>& body)
{
    bool failed = false;
    QString error;
    try {
        InitUpdateContext(connection);
        body();
    } catch (const Exception& e) {
        failed = true;
        error = e.message();
    } catch (const std::exception& e) {
        failed = true;
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failed = true;
        error = QStringLiteral("Неизвестная ошибка при обновлении базы данных.");
    }
    DoneUpdateContext();
    if (failed)
        ShowUpdateError(error);
    return !failed;
}

bool RunUpdateVersion(const QString& targetVersion, const QString& currentVersion, const QSqlDatabase& connection,
                      const TStepResolver& resolveStep, const std::vector<TClosingStep>& closingSteps)
{
    return RunInUpdateContext(connection, [&] {
        // The steps commit without waiting for the disk; before the run ends,
        // whatever it ends in, it waits once for all of them.
        SetLazyUpdateCommits(true);
        try {
            runSteps(targetVersion, currentVersion, resolveStep);
        } catch (...) {
            try {
                // A failure between two steps may find the next one's transaction open.
                if (InUpdateTransaction())
                    RollbackUpdateTransaction();
                FlushUpdateCommits();
            } catch (...) {
                // The step's own failure is the one to show.
            }
            throw;
        }
        SetLazyUpdateCommits(false);
        FlushUpdateCommits();
        SetRunRange(currentVersion, targetVersion);
        for (const TClosingStep& closing : closingSteps)
            closing();
    });
}

TUpdateStepSink SetUpdateStepSink(TUpdateStepSink sink)
{
    TUpdateStepSink previous = std::move(stepSink());
    stepSink() = std::move(sink);
    return previous;
}

TStepResolver ModuleStepResolver()
{
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleStepResolver), &self) || !self.dli_fname || !self.dli_fbase)
        throw Exception(QStringLiteral("Не удалось определить модуль библиотеки обновления."));
    void* handle = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        throw Exception(QStringLiteral("Не удалось определить модуль библиотеки обновления: %1")
                            .arg(QString::fromLocal8Bit(self.dli_fname)));
    const std::shared_ptr<void> module(handle, [](void* h) { dlclose(h); });
    void* const base = self.dli_fbase;
    return [module, base](const QString& exportName) -> TVersionStep {
        void* symbol = dlsym(module.get(), exportName.toLatin1().constData());
        if (!symbol)
            return {};
        // dlsym also searches the module's dependencies: only the module's own export counts.
        Dl_info where{};
        if (!dladdr(symbol, &where) || where.dli_fbase != base)
            return {};
        const auto proc = reinterpret_cast<void (*)()>(symbol);
        return [module, proc] { proc(); };
    };
}

const std::vector<TClosingStep>& DefaultClosingSteps()
{
    static const std::vector<TClosingStep> steps = {&FixJetZeroLength, &RefreshDocCategories, &RefreshCatalogTexts,
                                                    &ReloadPrintForms, &CreateProgramRelations, &AddLockSessionKeys,
                                                    &CreateSendHandOvers, &CreateReceivedPackageKeys,
                                                    &CreateDocumentListAccess, &GrantDepositoryUpdateTables,
                                                    &ActivateUnstartedFormats};
    return steps;
}
