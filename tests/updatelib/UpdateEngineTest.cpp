/*
 * Runs the update engine over made-up version steps and checks which steps run, what stays
 * committed and what the user is shown. A resolver turns an export name into a step, and an empty
 * function means that no such step exists. The steps stamp their version and add a row to
 * fake_steps, so after a run the table and the stored version together tell which of them were
 * committed. Error boxes go to a replaced message service, and a recorder notes the order of
 * progress events and protocol lines. Most tests set the stored version first and pass the same
 * value to RunUpdateVersion as the current one.
 */
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/UpdateEngine.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <map>
#include <set>

namespace {

// "UpdateVersion43_1" -> "43.1".
QString versionOfExport(const QString& exportName)
{
    // Cuts off the prefix by its length without checking that it is there, so the function is
    // meant for names the engine asks for.
    QString v = exportName.mid(QStringLiteral("UpdateVersion").size());
    v.replace(QLatin1Char('_'), QLatin1Char('.'));
    return v;
}

// Records the error boxes, and whether the update context was still open when
// each was shown.
class ErrorBoxes_UpdateEngineTest : public IMessageService
{
public:
    int ShowMessage(TMessageKind kind, const QString&, const QString& text, int, QObject*) override
    {
        EXPECT_EQ(kind, TMessageKind::Error);
        texts << text;
        // Once true it stays true, so a single check after many runs covers the boxes of them all.
        contextOpenWhenShown = contextOpenWhenShown || UpdateContextActive();
        return IDOK;
    }
    QStringList texts;
    bool contextOpenWhenShown = false;
};

// A database at version 1 with a table where the fake steps record themselves.
class UpdateEngineTest : public VersionStepsFixture
{
protected:
    void SetUp() override
    {
        VersionStepsFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so this
        // one has to stop by itself before it replaces the message service.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previous = SetMessageService(&boxes);
    }
    void TearDown() override
    {
        // The service in place is a member of this fixture, so it must be taken out before the
        // fixture is destroyed.
        SetMessageService(m_previous);
        VersionStepsFixture::TearDown();
    }

    // Steps of the given versions: each stamps its version and records itself;
    // the one named failing records itself and then fails.
    TStepResolver steps(const QStringList& versions, const QString& failing = QString())
    {
        // The versions and the failing one are copied into the resolver, since the arguments are
        // often temporaries that are gone by the time it is asked.
        return [this, versions, failing](const QString& exportName) -> TVersionStep {
            // Noted before the version is checked, so names without a step are listed as well and
            // the order of the search can be compared.
            lookups << exportName;
            const QString version = versionOfExport(exportName);
            if (!versions.contains(version))
                return {};
            // The failure comes last, after the stamp and the row, so a correct run has to undo
            // both of them.
            return [version, failing] {
                SetSchemaVersion(version, true);
                ExecuteStatementFmt(QStringLiteral("insert into fake_steps (version) values ('%s')"), {version});
                if (version == failing)
                    ExecuteStatement(QStringLiteral("insert into no_such_table values (1)"));
            };
        };
    }

    ErrorBoxes_UpdateEngineTest boxes;
    // The export names that resolvers made by steps() were asked for, in order. Nothing empties
    // the list between runs.
    QStringList lookups;

private:
    IMessageService* m_previous = nullptr;
};

TEST_F(UpdateEngineTest, RunsTheStepsBetweenTheTwoVersions)
{
    const QString badComposition = QStringLiteral("Некорректный состав обновления.");
    struct Case
    {
        const char* name;
        // Serves both as the version stored before the run and as the one passed to the engine.
        QString current;
        QString target;
        QStringList available;
        QString failing;
        QStringList run;
        bool result;
        QString error; // the start of the error box's text
        QString stored;
    };
    // The gaps are deliberate: there is no 47, and 44 ends at 44.1. The two cases with an
    // incorrect composition rely on them.
    const QStringList all = {"42", "43", "43.1", "43.2", "44", "44.1", "45", "46", "48", "49", "50", "51", "181", "181.1", "181.2"};
    // From 42 to 44 the run takes 43, 43.1, 43.2 and 44 and stops before 44.1. From 44 to 48 it
    // gets as far as 46, finds no 47 and reports it, keeping what was done. When 50 fails, 49
    // stays, the stamp of 50 is undone and 51 is not run. Equal or lower targets succeed without a
    // step.
    const Case cases[] = {
        {"a minor step of the stored major", "181", "181.1", all, {}, {"181.1"}, true, {}, "181.1"},
        {"minors while they exist, up to the target's minor 0", "42", "44", all, {}, {"43", "43.1", "43.2", "44"}, true, {}, "44"},
        {"from a minor version", "43.1", "44.1", all, {}, {"43.2", "44", "44.1"}, true, {}, "44.1"},
        {"equal versions", "44", "44", all, {}, {}, true, {}, "44"},
        {"lower target major", "46", "44", all, {}, {}, true, {}, "46"},
        {"lower target minor", "44.2", "44.1", all, {}, {}, true, {}, "44.2"},
        {"a missing major", "44", "48", all, {}, {"44.1", "45", "46"}, false, badComposition, "46"},
        {"a missing minor of the target's major", "44", "44.2", all, {}, {"44.1"}, false, badComposition, "44.1"},
        {"a failing step", "48", "51", all, "50", {"49"}, false,
         QStringLiteral("SQL statement: \rinsert into no_such_table values (1)\rError info: \rERROR:  relation"), "49"},
        {"empty current version", "", "44", all, {}, {}, false, QStringLiteral("\"\" is not a valid integer value"), ""},
        {"non-numeric target", "42", "4x", all, {}, {}, false, QStringLiteral("\"4x\" is not a valid integer value"), "42"},
    };
    for (const Case& c : cases) {
        // The cases share one database, so the stored version, the recorded steps and the boxes
        // are reset before each run.
        setStoredVersion(c.current);
        clearStepsRun();
        boxes.texts.clear();

        EXPECT_EQ(RunUpdateVersion(c.target, c.current, db(), steps(c.available, c.failing), {}), c.result) << c.name;
        EXPECT_EQ(stepsRun(), c.run) << c.name;
        EXPECT_EQ(storedVersion(), c.stored) << c.name;
        if (c.error.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << c.name << ": " << boxes.texts.join(QLatin1Char('|')).toStdString();
        } else {
            // An assertion that ends the test, because the next line reads the first element and
            // there may be none.
            ASSERT_EQ(boxes.texts.size(), 1) << c.name;
            EXPECT_TRUE(boxes.texts.at(0).startsWith(c.error)) << c.name << ": " << boxes.texts.at(0).toStdString();
        }
        EXPECT_FALSE(UpdateContextActive()) << c.name;
    }
    // The box waits for the user, so the context has to be closed before it appears. The flag was
    // gathered over the whole loop.
    EXPECT_FALSE(boxes.contextOpenWhenShown);
}

TEST_F(UpdateEngineTest, LooksUpTheNextMinorOfTheStoredMajorFirst)
{
    setStoredVersion(QStringLiteral("42"));
    ASSERT_TRUE(RunUpdateVersion(QStringLiteral("44"), QStringLiteral("42"), db(),
                                 steps({"42", "43", "43.1", "43.2", "44", "44.1"}), {}));
    // After each step the next minor is tried, and the next major only when that is missing: 43_3
    // is not found, so 44 follows. 44_1 is not asked for, though it exists, because the target is
    // reached.
    EXPECT_EQ(lookups, (QStringList{"UpdateVersion42_1", "UpdateVersion43", "UpdateVersion43_1", "UpdateVersion43_2",
                                    "UpdateVersion43_3", "UpdateVersion44"}));
}

TEST_F(UpdateEngineTest, ClosingStepsRunAfterTheStepsOutsideATransactionOverTheWholeRange)
{
    struct Case
    {
        const char* name;
        QString current;
        QString target;
        QStringList run;
    };
    // Closing steps run even when no version step does, so two of the three cases expect just the
    // closing row.
    const Case cases[] = {
        {"steps ran", "42", "44", {"43", "44"}},
        {"equal versions: no step, closing steps all the same", "44", "44", {}},
        {"lower target", "46", "44", {}},
    };
    for (const Case& c : cases) {
        setStoredVersion(c.current);
        clearStepsRun();
        QStringList seen;
        const std::vector<TClosingStep> closing = {
            [&] {
                // The context is still open here, but no transaction is: tx must read 0. The range
                // runs from the starting version to the target, even when the target is lower, as
                // in 46..44.
                seen << QStringLiteral("first %1..%2 tx=%3 crossed44=%4")
                            .arg(StartVersion(), ReachedVersion())
                            .arg(InUpdateTransaction())
                            .arg(IsVersionCrossed(44));
                // Outside a transaction this insert commits by itself, so it must be in the table
                // after the run.
                ExecuteStatement(QStringLiteral("insert into fake_steps (version) values ('closing')"));
            },
            [&] { seen << QStringLiteral("second"); },
        };
        EXPECT_TRUE(RunUpdateVersion(c.target, c.current, db(), steps({"43", "44"}), closing)) << c.name;
        // The crossing worked out independently: 42 to 44 crosses 44, while 44 to 44 and 46 to 44
        // do not.
        const bool crossed = c.current.toInt() < 44 && 44 <= c.target.toInt();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("first %1..%2 tx=0 crossed44=%3").arg(c.current, c.target).arg(crossed),
                                     QStringLiteral("second")}))
            << c.name;
        EXPECT_EQ(stepsRun(), c.run + QStringList{QStringLiteral("closing")}) << c.name;
    }
}

TEST_F(UpdateEngineTest, ClosingStepsDoNotRunAfterAFailureAndTheirOwnFailureIsShown)
{
    int closingRuns = 0;
    setStoredVersion(QStringLiteral("42"));
    EXPECT_FALSE(RunUpdateVersion(QStringLiteral("44"), QStringLiteral("42"), db(), steps({"43", "44"}, "44"),
                                  {[&] { ++closingRuns; }}));
    // Step 44 failed, so the run ended before its closing steps, and the stored version shows that
    // 43 was kept.
    EXPECT_EQ(closingRuns, 0);
    EXPECT_EQ(storedVersion(), QStringLiteral("43"));

    boxes.texts.clear();
    // This run starts from 43 with a working step 44 and a closing step that throws. The result is
    // false even though the version step succeeded.
    EXPECT_FALSE(RunUpdateVersion(QStringLiteral("44"), QStringLiteral("43"), db(), steps({"44"}),
                                  {[] { throw Exception(QStringLiteral("Закрывающий шаг не выполнен.")); }}));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Закрывающий шаг не выполнен.")});
    // The failure of a closing step does not take back step 44, which was committed before the
    // closing steps began.
    EXPECT_EQ(storedVersion(), QStringLiteral("44"));
}

TEST_F(UpdateEngineTest, AStepMayCommitPartWay)
{
    setStoredVersion(QStringLiteral("42"));
    const TStepResolver resolver = [](const QString& name) -> TVersionStep {
        if (name == QLatin1String("UpdateVersion43"))
            return [] {
                SetSchemaVersion(QStringLiteral("43"), true);
                ExecuteStatement(QStringLiteral("insert into fake_steps (version) values ('43 committed part')"));
                CommitUpdateTransaction(); // and ends without a transaction of its own
            };
        // Step 43 ended without a transaction, yet the commit here needs one, so the engine has to
        // open a new one for each step.
        if (name == QLatin1String("UpdateVersion44"))
            return [] {
                ExecuteStatement(QStringLiteral("insert into fake_steps (version) values ('44 committed part')"));
                CommitUpdateTransaction();
                // Divides the step in two: what came before is committed for good, and what
                // follows is lost when the step throws.
                BeginUpdateTransaction();
                ExecuteStatement(QStringLiteral("insert into fake_steps (version) values ('44 rolled back part')"));
                throw Exception(QStringLiteral("Шаг 44 не выполнен."));
            };
        return {};
    };
    EXPECT_FALSE(RunUpdateVersion(QStringLiteral("44"), QStringLiteral("42"), db(), resolver, {}));
    EXPECT_EQ(stepsRun(), (QStringList{"43 committed part", "44 committed part"}));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Шаг 44 не выполнен.")});
    // Step 44 left a committed row but never stamped its version, so the stored one is still 43
    // and a later run would start with 44 again.
    EXPECT_EQ(storedVersion(), QStringLiteral("43"));
}

TEST_F(UpdateEngineTest, StepsCommitWithoutWaitingForTheDiskAndTheRunWaitsOnceForAll)
{
    setStoredVersion(QStringLiteral("42"));
    // Remembered to check at the end that the run put the connection's own setting back.
    const QString before = valueDirect(db(), QStringLiteral("select current_setting('synchronous_commit')")).toString();
    QStringList settings;
    QString writtenBy43;
    const TStepResolver resolver = [&](const QString& name) -> TVersionStep {
        if (name == QLatin1String("UpdateVersion43"))
            return [&] {
                SetSchemaVersion(QStringLiteral("43"), true);
                // With synchronous_commit off, COMMIT returns before its log records are on disk.
                // The log position taken here, after the stamp was written, gives a point that
                // must have been flushed by the end of the run.
                QSqlQuery& q = OpenQuery(QStringLiteral(
                    "select current_setting('synchronous_commit'), pg_current_wal_insert_lsn()::text"));
                q.next();
                settings << q.value(0).toString();
                writtenBy43 = q.value(1).toString();
                CloseQuery();
                // A step that commits part-way goes on without waiting too.
                CommitUpdateTransaction();
                // The setting is read again in a second transaction, so one that lasted only for
                // the first would be noticed.
                BeginUpdateTransaction();
                QSqlQuery& again = OpenQuery(QStringLiteral("select current_setting('synchronous_commit')"));
                again.next();
                settings << again.value(0).toString();
                CloseQuery();
            };
        // Step 44 fails on purpose, so that the final wait for the disk is tested on the failing
        // path and not just after success.
        if (name == QLatin1String("UpdateVersion44"))
            return [] { throw Exception(QStringLiteral("Шаг 44 не выполнен.")); };
        return {};
    };
    EXPECT_FALSE(RunUpdateVersion(QStringLiteral("44"), QStringLiteral("42"), db(), resolver, {}));
    EXPECT_EQ(settings, (QStringList{QStringLiteral("off"), QStringLiteral("off")}));
    EXPECT_EQ(storedVersion(), QStringLiteral("43"));
    // Even after a failure, what the run committed is on disk before it ends.
    EXPECT_TRUE(valueDirect(db(), QStringLiteral("select pg_current_wal_flush_lsn() >= '%1'::pg_lsn").arg(writtenBy43)).toBool());
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select current_setting('synchronous_commit')")).toString(), before)
        << "the connection keeps its own setting";
}

// The commit of a step travels with the statements it kept and opens the next
// step's transaction behind it. A commit that the server refuses stops the
// run there: its failure is shown, the step is not stamped, no later step
// runs, and the connection is left without a transaction.
TEST_F(UpdateEngineTest, ACommitThatFailsStopsTheRunWithItsOwnError)
{
    execDirect(db(), QStringLiteral("create table parent_rows (id int primary key)"));
    // The foreign key is checked at commit and not at the insert. That gives a transaction whose
    // statements all succeed and whose COMMIT alone fails.
    execDirect(db(), QStringLiteral("create table child_rows (id int references parent_rows (id) "
                                    "deferrable initially deferred)"));
    setStoredVersion(QStringLiteral("42"));
    QStringList started;
    const TStepResolver resolver = [&](const QString& name) -> TVersionStep {
        const QString version = versionOfExport(name);
        if (version != QLatin1String("43") && version != QLatin1String("44") && version != QLatin1String("45"))
            return {};
        return [&started, version] {
            // A step that starts without a transaction gets " outside" added to its entry, so the
            // comparison below checks this too.
            started << version + (InUpdateTransaction() ? QString() : QStringLiteral(" outside"));
            SetSchemaVersion(version, true);
            ExecuteStatementFmt(QStringLiteral("insert into fake_steps (version) values ('%s')"), {version});
            // There is no parent row 7. The insert is accepted, and the refusal comes with the
            // commit of step 44.
            if (version == QLatin1String("44"))
                ExecuteStatement(QStringLiteral("insert into child_rows values (7)"));
        };
    };
    EXPECT_FALSE(RunUpdateVersion(QStringLiteral("45"), QStringLiteral("42"), db(), resolver, {}));
    // Step 45 exists and lies within the target, but its body must not start here, because the
    // commit of 44 failed.
    EXPECT_EQ(started, (QStringList{"43", "44"}));
    EXPECT_EQ(stepsRun(), QStringList{"43"});
    EXPECT_EQ(storedVersion(), QStringLiteral("43"));
    ASSERT_EQ(boxes.texts.size(), 1);
    // The box names COMMIT as the failing statement, not the insert that caused the refusal. The
    // server's text after it still mentions child_rows.
    EXPECT_TRUE(boxes.texts.front().startsWith(QStringLiteral("SQL statement: \rCOMMIT\rError info: \r")))
        << boxes.texts.front().toStdString();
    EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("child_rows"))) << boxes.texts.front().toStdString();
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from child_rows")).toInt(), 0);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select 1")).toInt(), 1) << "the connection is usable";
}

TEST_F(UpdateEngineTest, StepExportNames)
{
    // A minor of 0 is left out of the name: 43 and 0 give UpdateVersion43 and not
    // UpdateVersion43_0.
    EXPECT_EQ(StepExportName(43, 0), QStringLiteral("UpdateVersion43"));
    EXPECT_EQ(StepExportName(103, 1), QStringLiteral("UpdateVersion103_1"));
    EXPECT_EQ(StepExportName(133, 12), QStringLiteral("UpdateVersion133_12"));
}

} // namespace

namespace {

// The progress of the steps and the protocol lines of a run, in the order shown.
class RunRecorder
{
public:
    RunRecorder()
    {
        // Setting a sink returns the one before it. Both old sinks are kept so that the destructor
        // can put them back.
        m_protocol = SetUpdateProtocolSink([this](const QString& line) { seen << QStringLiteral("line ") + line; });
        m_steps = SetUpdateStepSink([this](const TUpdateStepEvent& e) {
            // A negative elapsed time marks the beginning of a step; zero or more marks its end.
            seen << (e.elapsedNs < 0 ? QStringLiteral("begun ") : QStringLiteral("done ")) + e.version;
        });
    }
    // The sinks hold a pointer to this object, so they must be replaced before it goes out of
    // scope.
    ~RunRecorder()
    {
        SetUpdateProtocolSink(m_protocol);
        SetUpdateStepSink(m_steps);
    }
    QStringList seen;

private:
    TUpdateTextSink m_protocol;
    TUpdateStepSink m_steps;
};

// The line SetSchemaVersion logs for a version, with the "line " that RunRecorder puts before
// protocol lines.
QString stampLine(const char* version)
{
    return QStringLiteral("line Обновление базы данных до %1 версии ...").arg(QLatin1String(version));
}

} // namespace

// The next step begins while the commit of the one before travels. Whatever
// the next step does, its progress and its lines come only after that commit
// has succeeded; should the commit fail, the run stops with the commit's own
// failure, as if the next step had never begun.
TEST_F(UpdateEngineTest, TheNextStepShowsNothingBeforeTheCommitBeforeItSucceeded)
{
    execDirect(db(), QStringLiteral("create table parent_rows (id int primary key)"));
    execDirect(db(), QStringLiteral("create table child_rows (id int references parent_rows (id) "
                                    "deferrable initially deferred)"));
    // Both failures happen in step 44. The kept statement is an insert into a table that does not
    // exist; the failing commit comes from a child row without a parent, checked only at COMMIT.
    enum Failure { none, keptStatement, commit };
    // A step that swallows failures asks at once too, and then goes on.
    enum NextStep { keepsOnly, asksAtOnce, swallowsFailures };
    struct Case
    {
        const char* name;
        Failure failure; // of step 44
        NextStep next;   // what step 45 does
        QString error;   // the start of the error box's text
    };
    const QString commitError = QStringLiteral("SQL statement: \rCOMMIT\rError info: \r");
    const QString statementError = QStringLiteral("SQL statement: \rinsert into no_such_table values (1)\rError info: \r");
    // The three commit failures must look the same from outside, whatever step 45 does, so they
    // share one expected error.
    const Case cases[] = {
        {"all succeed, the next step keeping only", none, keepsOnly, {}},
        {"all succeed, the next step asking at once", none, asksAtOnce, {}},
        {"a kept statement fails with the commit", keptStatement, keepsOnly, statementError},
        {"the commit fails, the next step keeping only", commit, keepsOnly, commitError},
        {"the commit fails, the next step asking at once", commit, asksAtOnce, commitError},
        {"the commit fails, the next step going on after failures", commit, swallowsFailures, commitError},
    };
    for (const Case& c : cases) {
        setStoredVersion(QStringLiteral("42"));
        clearStepsRun();
        boxes.texts.clear();
        const TStepResolver resolver = [&c](const QString& name) -> TVersionStep {
            const QString version = versionOfExport(name);
            if (version != QLatin1String("43") && version != QLatin1String("44") && version != QLatin1String("45"))
                return {};
            return [&c, version] {
                const auto work = [&c, version] {
                    // A query needs its answer at once, so step 45 meets the outcome of the commit
                    // of 44 before it has logged or stamped anything.
                    if (version == QLatin1String("45") && c.next != keepsOnly)
                        OpenQuery(QStringLiteral("select 1"));
                    SetSchemaVersion(version, true);
                    ExecuteStatementFmt(QStringLiteral("insert into fake_steps (version) values ('%s')"), {version});
                    if (version == QLatin1String("44") && c.failure == keptStatement)
                        ExecuteStatement(QStringLiteral("insert into no_such_table values (1)"));
                    if (version == QLatin1String("44") && c.failure == commit)
                        ExecuteStatement(QStringLiteral("insert into child_rows values (7)"));
                    LogLine(QStringLiteral("шаг ") + version);
                };
                // Just step 45 in the swallowing case goes on to the two try blocks below;
                // otherwise errors leave the step as usual.
                if (version != QLatin1String("45") || c.next != swallowsFailures) {
                    work();
                    return;
                }
                try {
                    work();
                } catch (...) {
                }
                // After the swallowed failure the step logs and writes again. Neither the line nor
                // the row 'after' may appear in the expected results.
                try {
                    LogLine(QStringLiteral("после сбоя"));
                    ExecuteStatement(QStringLiteral("insert into fake_steps (version) values ('after')"));
                } catch (...) {
                }
            };
        };
        // Declared inside the loop, so each case starts with an empty record and the former sinks
        // are back before the next one.
        RunRecorder run;
        const bool succeeded = RunUpdateVersion(QStringLiteral("45"), QStringLiteral("42"), db(), resolver, {});
        EXPECT_EQ(succeeded, c.error.isEmpty()) << c.name;
        // This much is seen in every case: 43 is finished before 44 is begun, and 44 has announced
        // its version before anything fails.
        QStringList expected = {"begun 43", stampLine("43"), "line шаг 43", "done 43", "begun 44", stampLine("44")};
        if (c.failure == none)
            expected << "line шаг 44" << "done 44" << "begun 45" << stampLine("45") << "line шаг 45" << "done 45";
        // With a failing commit, step 44 logs its last line but is never reported as done. With a
        // failing statement even that line is absent. In neither case is there a trace of 45.
        if (c.failure == commit)
            expected << "line шаг 44";
        EXPECT_EQ(run.seen, expected) << c.name;
        // A failure in 44 costs its own row and stamp, whichever way it fails, while 43 was
        // already committed.
        const QStringList stepsThatStayed = c.failure == none ? QStringList{"43", "44", "45"} : QStringList{"43"};
        EXPECT_EQ(stepsRun(), stepsThatStayed) << c.name;
        EXPECT_EQ(storedVersion(), c.failure == none ? QStringLiteral("45") : QStringLiteral("43")) << c.name;
        if (c.error.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << c.name << ": " << boxes.texts.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(boxes.texts.size(), 1) << c.name;
            EXPECT_TRUE(boxes.texts.front().startsWith(c.error)) << c.name << ": " << boxes.texts.front().toStdString();
        }
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from child_rows")).toInt(), 0) << c.name;
        // A simple query proves that no aborted transaction is left on the connection, which the
        // next case uses again.
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select 1")).toInt(), 1) << c.name << ": the connection is usable";
    }
}
