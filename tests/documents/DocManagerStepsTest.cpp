/*
 * Runs the document manager's steps against a test database and checks the status, the journal,
 * the locks and the error text each leaves. The first two tests walk a table of steps, while the
 * others set up one situation each: a lock held elsewhere, the four-eyes rules, a failing
 * processor, an archive database, a second thread. Documents are written straight into the tables,
 * a step is called on the manager, and the result is read back by SQL. LastError outlives the call
 * that set it, so some tests first put a known text there to see whether a step wrote to it.
 * Grants come before that marking, because the marking takes the signing right away again.
 */
#include "documents/manager/DocManager.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "documents/rights/PermissionKeys.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Expected for a step called on a status outside its sources or on a document whose keep_status is
// not WORK.
const QString kNotApplicable = QStringLiteral("Операция неприменима");
const QString kNoRight_DocManagerStepsTest = QStringLiteral("У Вас нет прав для совершения этой операции.");
const QString kAnotherCheck = QStringLiteral("При выбранном режиме обработки документов не допускается проверка "
                                             "документа тем же самым пользователем, который ввел документ.");
const QString kAnotherSign = QStringLiteral("При выбранном режиме обработки документов не допускается подписание "
                                            "документа тем же самым пользователем, который ввел документ.");

// One step of the manager with the statuses it accepts and the one it moves to. A new step that
// returns false on refusal can be covered by adding a row to kSteps.
struct StepCase
{
    const char* name;
    bool (TDocManager::*step)(int);
    // The first entry is also the status the missing-right test starts from, so it must be one the
    // database can store.
    QStringList sources;
    QString target;
    const char* key;
};

// Signing has no row: it reports a refusal by an exception, while the loops over this table expect
// a false result. Retrieve lists LSEND, but kStatuses leaves it out, so that source is not tried.
const StepCase kSteps[] = {
    {"DoneEdit", &TDocManager::DoneEdit, {"EDIT"}, "CHECK", PermissionKey::DoneEdit},
    {"DoneChecking", &TDocManager::DoneChecking, {"CHECK"}, "SIGN", PermissionKey::DoneChecking},
    {"Retrieve", &TDocManager::Retrieve, {"CHECK", "SIGN", "LSEND", "SEND"}, "EDIT", PermissionKey::Retrieve},
    {"ConfirmDelivery", &TDocManager::ConfirmDelivery, {"WCONF", "DELIVEREDKVB"}, "DELIVER", PermissionKey::PostSend},
    {"ConfirmAccept", &TDocManager::ConfirmAccept, {"WCONF", "DELIVER", "DELIVEREDKVB"}, "ACCEPT",
     PermissionKey::PostSend},
    {"ConfirmNotAccept", &TDocManager::ConfirmNotAccept, {"WCONF", "DELIVER", "DELIVEREDKVB"}, "NACCEPT",
     PermissionKey::PostSend},
    {"ConfirmExecution", &TDocManager::ConfirmExecution, {"WCONF", "DELIVER", "ACCEPT", "DELIVEREDKVB", "ACCTOPROC"},
     "EXECUTE", PermissionKey::PostSend},
    {"ConfirmNotExecution", &TDocManager::ConfirmNotExecution,
     {"WCONF", "DELIVER", "ACCEPT", "DELIVEREDKVB", "ACCTOPROC"}, "NEXECUTE", PermissionKey::PostSend},
};

// The statuses the steps know and a few they do not (LSEND has no row in doc_status).
const QStringList kStatuses{"EDIT",   "CHECK",        "SIGN",      "SEND",    "WCONF", "DELIVER",
                            "ACCEPT", "DELIVEREDKVB", "ACCTOPROC", "EXECUTE", "RCVD",  "TFINISHED"};

// Adds direct control of rights, status and LastError to the manager fixture.
class DocManagerSteps : public DocManagerTest
{
protected:
    void GrantAllSteps()
    {
        // PostSend alone covers the five Confirm steps. Signing is needed by the tests that call
        // Signing or ProcessingDone.
        Grant({PermissionKey::DoneEdit, PermissionKey::DoneChecking, PermissionKey::Signing, PermissionKey::Retrieve,
               PermissionKey::PostSend});
    }

    // Writes the row directly, past the manager's own rules, so a document can be put into a state
    // that no step would lead to. The first arg call fills %1 and %2 together, leaving %3 for the
    // id.
    void SetState(int docId, const QString& status, const QString& keep = QStringLiteral("WORK"))
    {
        Exec(QStringLiteral("update documents set doc_status = '%1', keep_status = '%2' where doc_id = %3")
                 .arg(status, keep)
                 .arg(docId));
    }

    // LastError made a text no step of these tests gives.
    void MarkLastError()
    {
        // Without a signing grant of the user's own, the call below is refused for lack of the
        // right, and that refusal is what fills LastError. A test that calls this can no longer
        // sign afterwards.
        Exec(QStringLiteral("delete from s_perm_items where user_id = %1 and permission_id = "
                            "(select rec_id from s_permissions where code = 'SIGNING')")
                 .arg(userId));
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_FALSE(manager.SignAllReadyOrders());
        ASSERT_EQ(manager.LastError(), kNoRight_DocManagerStepsTest);
    }
};

// Tries 8 steps on 12 statuses in 3 keep statuses, 288 calls in all, of which 23 should move the
// document. With the rights all granted, a refusal can come from the status or keep status alone.
TEST_F(DocManagerSteps, EveryStepAgainstEveryStatusAndKeepStatus)
{
    GrantAllSteps();
    // A file document: no format of its own to check, no signing files to withdraw.
    const int docId = AddDocument(QStringLiteral("FILES"));
    // The same document serves all the calls. SetState puts it back before each one, while its
    // journal keeps growing.
    for (const StepCase& step : kSteps) {
        for (const QString& keep : {QStringLiteral("WORK"), QStringLiteral("ARCHIVE"), QStringLiteral("DEL")}) {
            for (const QString& status : kStatuses) {
                SCOPED_TRACE(std::string(step.name) + " on " + status.toStdString() + "/" + keep.toStdString());
                SetState(docId, status, keep);
                // Retrieve on SIGN/WORK applies, for example, but on SIGN/ARCHIVE it does not,
                // although SIGN is among its sources.
                const bool applies = keep == QLatin1String("WORK") && step.sources.contains(status);
                EXPECT_EQ((manager.*step.step)(docId), applies);
                if (applies) {
                    EXPECT_EQ(Status(docId), step.target);
                    // Events joins the journal with commas, and earlier rounds have left their
                    // entries there, so the last one is compared. DoneEdit on EDIT gives
                    // "CHANGESTATUS EDIT>CHECK".
                    EXPECT_EQ(Events(docId).split(QLatin1Char(',')).last(),
                              QStringLiteral("CHANGESTATUS %1>%2").arg(status, step.target));
                } else {
                    EXPECT_EQ(Status(docId), status);
                    EXPECT_EQ(manager.LastError(), kNotApplicable);
                }
            }
        }
    }
    // A step that does not apply is reported through the result and LastError, with no message
    // box.
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(DocManagerSteps, AUserWithoutTheStepsKeyIsRefusedAndNothingChanges)
{
    // No step key is granted in this test. Each document starts in a status its step accepts, so
    // the missing right is the reason left for refusing.
    const int docId = AddDocument(QStringLiteral("FILES"));
    for (const StepCase& step : kSteps) {
        SCOPED_TRACE(step.name);
        const QString source = step.sources.first();
        SetState(docId, source);
        // Counted after SetState and before the step, so the comparison below covers just what the
        // refused step might have written.
        const int events = Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1").arg(docId)).toInt();
        EXPECT_FALSE((manager.*step.step)(docId));
        EXPECT_EQ(manager.LastError(), kNoRight_DocManagerStepsTest);
        EXPECT_EQ(Status(docId), source);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1").arg(docId)).toInt(), events);
    }
}

// Steps take the document's edit lock before moving it. Retrieve starts from CHECK here, which
// shows that the lock is wanted even when the document is not in EDIT.
TEST_F(DocManagerSteps, ADocumentEditedOnAnotherWorkstationIsNotMovedAndLastErrorStays)
{
    GrantAllSteps();
    const int editing = AddDocument(QStringLiteral("FILES"), QStringLiteral("EDIT"));
    const int checking = AddDocument(QStringLiteral("FILES"), QStringLiteral("CHECK"));
    // Must follow GrantAllSteps, which would otherwise give the signing right back and let the
    // marking call through.
    MarkLastError();
    const int other = AddUser(QStringLiteral("operator2"));
    // Both pairs need the same type for the list to be deduced, which holds because the two
    // methods share one signature.
    for (const auto& [docId, step] : {std::pair{editing, &TDocManager::DoneEdit}, std::pair{checking, &TDocManager::Retrieve}}) {
        // Lives for one round of the loop, so the first document is free again when DoneEdit is
        // repeated below.
        OtherWorkstationLock lock(Other(), other, ltDocEdit, QString::number(docId));
        ASSERT_TRUE(lock.Taken());
        const QString before = Status(docId);
        EXPECT_FALSE((manager.*step)(docId));
        EXPECT_EQ(Status(docId), before);
        // Still the marked text: a lock refusal is told in a message box and does not touch
        // LastError.
        EXPECT_EQ(manager.LastError(), kNoRight_DocManagerStepsTest);
    }
    // The lock service told the user who holds each document.
    EXPECT_EQ(messages.Messages().size(), 2u);
    // Once the other workstation lets go, the step runs and leaves no lock behind.
    EXPECT_TRUE(manager.DoneEdit(editing));
    // The step must give up its own lock as well as the other workstation's being gone, or the
    // document would stay blocked for others.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks where lock_type = 'DOC_EDIT'")).toInt(), 0);
}

// The rule refuses when three things meet: the setting is on, the current user is the creator, and
// user_created is 'Y'. Each of the other rows breaks one of these and must pass.
TEST_F(DocManagerSteps, FourEyesRulesOfCheckingAndSigning)
{
    GrantAllSteps();
    const int other = AddUser(QStringLiteral("operator2"));
    struct Case
    {
        const char* name;
        const char* setting;
        int creator;
        // An SQL literal with its own quotes, because it is pasted into the statement as it
        // stands. That lets one field carry both 'Y' and a bare null.
        const char* userCreated;
        bool refused;
    };
    const Case cases[] = {
        {"rule on, the tester made it", "yes", userId, "'Y'", true},
        {"rule on, another user made it", "yes", other, "'Y'", false},
        {"rule on, received (user_created NULL)", "yes", userId, "null", false},
        {"rule on, generated (user_created 'N')", "YES", userId, "'N'", false},
        {"rule off, the tester made it", "no", userId, "'Y'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings get the same value, so one row describes the outcome of checking and of
        // signing.
        ParamStore()->SetPBNS(QStringLiteral("ANOTHER_CHECK"), QLatin1String(c.setting));
        ParamStore()->SetPBNS(QStringLiteral("ANOTHER_SIGN"), QLatin1String(c.setting));

        // A new document for each row, since an allowed step moves it out of CHECK.
        const int checked = AddUserDocument(QStringLiteral("FILES"), QStringLiteral("CHECK"), c.creator,
                                            QLatin1String(c.userCreated));
        EXPECT_EQ(manager.DoneChecking(checked), !c.refused);
        EXPECT_EQ(Status(checked), c.refused ? QStringLiteral("CHECK") : QStringLiteral("SIGN"));
        if (c.refused) {
            EXPECT_EQ(manager.LastError(), kAnotherCheck);
        }

        // A repository document signs through its processor: the rule is all that differs.
        const int signing = AddUserDocument(QStringLiteral("REPOZIT"), QStringLiteral("SIGN"), c.creator,
                                            QLatin1String(c.userCreated));
        if (c.refused) {
            // Signing raises ENoPermission where DoneChecking returned false, yet both leave the
            // same text in LastError as they report.
            EXPECT_EQ(ErrorOf<ENoPermission>([&] { manager.Signing(signing); }), kAnotherSign);
            EXPECT_EQ(manager.LastError(), kAnotherSign);
            EXPECT_EQ(Status(signing), QStringLiteral("SIGN"));
        } else {
            EXPECT_TRUE(manager.Signing(signing));
            EXPECT_EQ(Status(signing), QStringLiteral("SEND"));
        }
    }
}

// A CREATEDOC event by the user is not enough: the received document has one too, but its
// user_created is null, so it does not count as made by the user.
TEST_F(DocManagerSteps, WhoMadeADocument)
{
    const int made = AddUserDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), userId);
    const int received = AddUserDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), userId, QStringLiteral("null"));
    // AddDocument writes no CREATEDOC event. A document without one raises the same error as an id
    // that does not exist.
    const int noEvent = AddDocument(QStringLiteral("ORDER"));
    EXPECT_TRUE(manager.IsDocCreatedByUser(made));
    EXPECT_FALSE(manager.IsDocCreatedByUser(received));
    EXPECT_EQ(manager.GetDocCreatorCode(made), QStringLiteral("tester"));
    EXPECT_EQ(ErrorOf([&] { manager.IsDocCreatedByUser(999999); }),
              QStringLiteral("Нет записи о создании документа (DocID=999999)"));
    EXPECT_EQ(ErrorOf([&] { manager.GetDocCreatorCode(noEvent); }),
              QStringLiteral("Нет записи о создании документа (DocID=%1)").arg(noEvent));
}

TEST_F(DocManagerSteps, ProcessingDoneRunsTheRemainingSteps)
{
    GrantAllSteps();
    // Descriptor 150 is the active format of order type 35.
    const int fromEdit = AddOrder(QStringLiteral("EDIT"), 150);
    // One call takes the order from EDIT through CHECK and SIGN to SEND, writing a status change
    // for each move and a SIGN event after the last.
    EXPECT_TRUE(manager.ProcessingDone(fromEdit));
    EXPECT_EQ(Status(fromEdit), QStringLiteral("SEND"));
    EXPECT_EQ(Events(fromEdit),
              QStringLiteral("CHANGESTATUS EDIT>CHECK,CHANGESTATUS CHECK>SIGN,CHANGESTATUS SIGN>SEND,SIGN"));

    const int sent = AddOrder(QStringLiteral("SEND"), 150);
    // Already at the end of the path, so there is nothing to run: the call succeeds and the
    // journal stays empty.
    EXPECT_TRUE(manager.ProcessingDone(sent));
    EXPECT_EQ(Events(sent), QString());

    const int archived = AddOrder(QStringLiteral("EDIT"), 150);
    Exec(QStringLiteral("update documents set keep_status = 'ARCHIVE' where doc_id = %1").arg(archived));
    // ProcessingDone raises the refusal as an exception, unlike the single steps, which return
    // false for an archived document.
    EXPECT_EQ(ErrorOf([&] { manager.ProcessingDone(archived); }), kNotApplicable);

    // The four-eyes rule stops it after the first step, which stays done.
    ParamStore()->SetPBNB(QStringLiteral("ANOTHER_CHECK"), true);
    const int own = AddOrder(QStringLiteral("EDIT"), 150);
    // AddOrder writes no creation event, and the rule needs one to know that the tester made this
    // order.
    Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) values (%1, %2, 'CREATEDOC')").arg(own).arg(userId));
    EXPECT_EQ(ErrorOf([&] { manager.ProcessingDone(own); }), kAnotherCheck);
    EXPECT_EQ(manager.LastError(), kAnotherCheck);
    // DoneEdit was already committed when DoneChecking refused, so the order rests in CHECK and
    // not in EDIT.
    EXPECT_EQ(Status(own), QStringLiteral("CHECK"));

    // A signed document of a kind that is never signed is refused, not passed over.
    const int report = AddDocument(QStringLiteral("REPORT"), QStringLiteral("SIGN"));
    EXPECT_EQ(ErrorOf([&] { manager.ProcessingDone(report); }), kNotApplicable);
    EXPECT_EQ(Status(report), QStringLiteral("SIGN"));
}

// Retrieve picks the processor by the document's kind. TRANZIT goes to one and REPOZIT to the
// other, while REPOZIT2 and ORDER change status without calling either.
TEST_F(DocManagerSteps, RetrieveWithdrawsTransitAndRepositorySigningWithTheStatus)
{
    GrantAllSteps();
    for (const auto& [kind, byTranzit, byRepozit] :
         {std::tuple{"TRANZIT", true, false}, std::tuple{"REPOZIT", false, true}, std::tuple{"REPOZIT2", false, false},
          std::tuple{"ORDER", false, false}}) {
        SCOPED_TRACE(kind);
        // The fakes belong to the fixture and would still hold the calls of the previous kind.
        tranzit.calls.clear();
        repozit.calls.clear();
        const int docId = AddDocument(QLatin1String(kind), QStringLiteral("SEND"));
        EXPECT_TRUE(manager.Retrieve(docId));
        EXPECT_EQ(Status(docId), QStringLiteral("EDIT"));
        const QStringList expected{QStringLiteral("Retrieve %1").arg(docId)};
        EXPECT_EQ(tranzit.calls, byTranzit ? expected : QStringList());
        EXPECT_EQ(repozit.calls, byRepozit ? expected : QStringList());
    }
}

// The withdrawal and the status change form one transaction. If the processor fails part way, its
// own deletions have to be undone too.
TEST_F(DocManagerSteps, AFailedWithdrawalLeavesStatusAndFilesAsTheyWere)
{
    GrantAllSteps();
    const int docId = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("SEND"));
    // The version, the file and the row joining them are what a signed transit document consists
    // of here. Their ids are kept to look at the same rows afterwards.
    const int version = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                                   .arg(docId))
                            .toInt();
    const int fileId = Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed) "
                                             "values ('a.xml', 'TRZT', 'body', 'sign', 'N') returning file_id"))
                           .toInt();
    Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (%1, %2, 'N')")
             .arg(version)
             .arg(fileId));
    // The processor deletes the signing rows, then fails.
    tranzit.onRetrieve = [&](int) {
        // Real changes are made before the throw, so the checks below prove a rollback and not
        // merely that nothing had been done yet.
        ExecuteSQL(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = %1").arg(version));
        ExecuteSQL(QStringLiteral("update files set file_sign = null where file_id = %1").arg(fileId));
        throw Exception(QStringLiteral("Не удалось снять подпись"));
    };
    // The processor's exception reaches the caller with its text unchanged, and LastError holds
    // the same text.
    EXPECT_EQ(ErrorOf([&] { manager.Retrieve(docId); }), QStringLiteral("Не удалось снять подпись"));
    EXPECT_EQ(manager.LastError(), QStringLiteral("Не удалось снять подпись"));
    EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_files_dtl where tranzit_doc_id = %1").arg(version)).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select file_sign from files where file_id = %1").arg(fileId)).toByteArray(),
              QByteArray("sign"));
    EXPECT_EQ(Events(docId), QString());
    // A level above 0 would mean the failed step left its transaction open, and later work on this
    // thread would run inside it.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

TEST_F(DocManagerSteps, SyntaxCheckOfADocumentBeingEditedNeedsItsLock)
{
    const int editing = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"));
    const int checking = AddDocument(QStringLiteral("ORDER"), QStringLiteral("CHECK"));
    // The fake window answers false for the ids listed here and records each call as the id
    // followed by the flag, 1 or 0.
    editWindow.failingChecks = {checking};
    EXPECT_TRUE(manager.SyntaxCheck(editing, true));
    EXPECT_FALSE(manager.SyntaxCheck(checking, false));
    EXPECT_EQ(editWindow.calls, (QStringList{QStringLiteral("SyntaxCheck %1 1").arg(editing),
                                             QStringLiteral("SyntaxCheck %1 0").arg(checking)}));

    // Held to the end of the test, so the remaining calls run while the other workstation is
    // editing.
    OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("operator2")), ltDocEdit, QString::number(editing));
    ASSERT_TRUE(lock.Taken());
    editWindow.calls.clear();
    EXPECT_FALSE(manager.SyntaxCheck(editing, true));
    // The lock is tried before the window is asked, so a refused lock leaves no call recorded.
    EXPECT_TRUE(editWindow.calls.isEmpty());
    // A document not in EDIT is checked without its lock.
    EXPECT_FALSE(manager.SyntaxCheck(checking, false));
}

TEST_F(DocManagerSteps, SendingFromAnArchiveDatabaseIsRefused)
{
    // Compared as a whole with the text shown, line breaks (\r) included.
    const QString warning = QStringLiteral("Отправка документов из архивной базы данных невозможна.\rДля создания и "
                                           "отправки документов Вы должны \rперенастроиться на «рабочую» базу");
    ParamStore()->SetPBNB(QStringLiteral("IS_ARCHIVE"), true);
    EXPECT_FALSE(manager.SendDocuments());
    EXPECT_FALSE(manager.RepeatedSendingDocuments());
    EXPECT_EQ(MessageTexts(), (QStringList{warning, warning}));
    // The archive flag is checked before any form is opened.
    EXPECT_TRUE(mainWindow.calls.isEmpty());

    ParamStore()->SetPBNB(QStringLiteral("IS_ARCHIVE"), false);
    // The result is false here as well, so the recorded call to the form is what tells this
    // outcome from the refusal above.
    EXPECT_FALSE(manager.SendDocuments());
    EXPECT_EQ(mainWindow.calls, QStringList{QStringLiteral("ShowSendDocsForm")});
}

// LastError is kept per thread: the worker sees the error of its own step, and the marked text on
// the main thread survives it.
TEST_F(DocManagerSteps, AStepOnAWorkerThreadKeepsItsOwnLastError)
{
    GrantAllSteps();
    const int sent = AddDocument(QStringLiteral("FILES"), QStringLiteral("SEND"));
    MarkLastError();

    QString workerError;
    // Starts as true so that a worker that never reached the step fails the test.
    bool workerResult = true;
    std::thread worker([&] {
        // Qt allows a database connection to be used only in the thread that created it, so the
        // worker opens one for itself.
        WithOwnConnection(QStringLiteral("worker"), [&] {
            workerResult = manager.DoneEdit(sent);
            workerError = manager.LastError();
        });
        // Has to run on the worker itself, since it frees the transaction object belonging to the
        // calling thread.
        FreeThreadTransaction();
    });
    // The lambda writes to locals of this test by reference. They may be read only after the join.
    worker.join();

    EXPECT_FALSE(workerResult);
    EXPECT_EQ(workerError, kNotApplicable);
    EXPECT_EQ(manager.LastError(), kNoRight_DocManagerStepsTest);
}

} // namespace
