/*
 * Runs the document manager over whole selections and checks what the user is asked, what progress
 * is shown and where the documents end up. The fixture inserts documents into a test database and
 * grants the rights; message, progress, flasher and edit window doubles record what the manager
 * does to them. Answers to questions are given before the call that asks, and are used in that
 * order. Recorded calls pile up within a test, so a check either clears them first or remembers
 * the message count before the call. Outcomes are read back from the database as comma-joined
 * statuses in selection order.
 */
#include "documents/manager/DocManager.h"

#include "documents/rights/PermissionKeys.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// Refusals for a missing right end in this text, both when a selected document is refused and when
// a whole batch is refused at once.
const QString kNoRight_DocSelectionsTest = QStringLiteral("У Вас нет прав для совершения этой операции.");

// Fixture whose user holds the rights for the moves and for signing, so a test of a refusal has to
// take them away itself.
class DocSelections : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves just that function, so without this
        // return Grant would run on a fixture that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        Grant({PermissionKey::Delete, PermissionKey::Undelete, PermissionKey::Archive, PermissionKey::Unarchive,
               PermissionKey::Signing});
    }

    // Ids come back in insertion order, and the tests rely on it: "the second document" is
    // docs.at(1) and also the second item of KeepStatuses. By default the documents are received
    // reports in WORK.
    TIntArray AddDocuments(int count, const QString& kind = QStringLiteral("REPORT"),
                           const QString& status = QStringLiteral("RCVD"), const QString& keep = QStringLiteral("WORK"))
    {
        TIntArray ids;
        for (int i = 0; i < count; ++i)
            ids << AddDocument(kind, status, keep);
        return ids;
    }

    // Joins the statuses in the order of ids, so one comparison shows which positions moved:
    // "DEL,WORK,DEL" means the middle document stayed.
    QString KeepStatuses(const TIntArray& ids)
    {
        QStringList keeps;
        for (const int id : ids)
            keeps << KeepStatus(id);
        return keeps.join(QLatin1Char(','));
    }
};

// One keep status move with the texts it must show, so that the same scenarios run over the
// delete, undelete, archive and unarchive methods.
struct MoveCase
{
    const char* name;
    // The parameter type also picks the overload: DeleteDoc can take a single id with a flag as
    // well, and this pointer binds to the one for a selection.
    bool (TDocManager::*move)(const TIntArray&);
    const char* start;
    const char* target;
    QString question;
    // %1 is the position counted from 1; the total of 3 is fixed in the text, so the template fits
    // only a selection of three.
    QString progress;
    // Comes before the exception's own text; the trailing \r keeps the two on separate lines.
    QString errorHead;
    QString continuation;
    // Whether an empty selection still brings up the question. DeleteDoc returns without asking,
    // the other rows ask.
    bool asksForEmpty;
};

// Texts are compared in full, so a change of wording in the manager has to be repeated here.
// UnDeleteDoc and UnArchiveDoc share their question and differ in start status, progress and error
// texts.
const MoveCase kMoves[] = {
    {"DeleteDoc", &TDocManager::DeleteDoc, "WORK", "DEL", "Удалить выделенные документы?", "Удаление документа %1 из 3",
     "Ошибка при удалении документа\r", "Продолжить удаление остальных документов?", false},
    {"UnDeleteDoc", &TDocManager::UnDeleteDoc, "DEL", "WORK", "Восстановить выделенные документы?",
     "Восстановление документа %1 из 3", "Ошибка при восстановлении документа\r",
     "Продолжить восстановление остальных документов?", true},
    {"ArchiveDoc", &TDocManager::ArchiveDoc, "WORK", "ARCHIVE", "Архивировать выделенные документы?",
     "Архивирование документа %1 из 3", "Ошибка при переносе документа в архив\r",
     "Продолжить архивирование остальных документов?", true},
    {"UnArchiveDoc", &TDocManager::UnArchiveDoc, "ARCHIVE", "WORK", "Восстановить выделенные документы?",
     "Восстановдение документа %1 из 3", "Ошибка при восстановление документа из архива\r",
     "Продолжить восстановление остальных документов?", true},
};

// Follows each move through selections of three, one, none and a declined two, as the number of
// documents decides whether a question and progress appear.
TEST_F(DocSelections, KeepStatusMovesAskOnceAndShowProgressForMoreThanOne)
{
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.name);
        messages.Answer(IDYES);
        progress.calls.clear();
        const TIntArray three = AddDocuments(3, QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start));
        // The index the next message will get. Reading at(before) afterwards finds the question of
        // this call, whatever earlier passes have left in the list.
        const std::size_t before = messages.Messages().size();
        EXPECT_TRUE((manager.*c.move)(three));
        EXPECT_EQ(messages.Messages().at(before).text, c.question);
        EXPECT_EQ(KeepStatuses(three), QStringLiteral("%1,%1,%1").arg(QLatin1String(c.target)));
        // The percentage is the share finished before the document starts, rounded up: 0 of 3
        // gives 0%, 1 of 3 is 33.3 and gives 34%, 2 of 3 is 66.7 and gives 67%. So 100% does not
        // appear, and the window is hidden after the last document.
        EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("0% ") + c.progress.arg(1),
                                               QStringLiteral("34% ") + c.progress.arg(2),
                                               QStringLiteral("67% ") + c.progress.arg(3), QStringLiteral("hide")}));

        // One document: no question, no progress window.
        progress.calls.clear();
        const TIntArray one = AddDocuments(1, QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start));
        const std::size_t asked = messages.Messages().size();
        EXPECT_TRUE((manager.*c.move)(one));
        EXPECT_EQ(messages.Messages().size(), asked);
        EXPECT_TRUE(progress.calls.isEmpty());
        EXPECT_EQ(KeepStatus(one.first()), QLatin1String(c.target));

        // None: the question all the same, except for deleting.
        EXPECT_TRUE((manager.*c.move)(TIntArray()));
        EXPECT_EQ(messages.Messages().size(), asked + (c.asksForEmpty ? 1 : 0));

        // Declined: nothing moves.
        const TIntArray declined = AddDocuments(2, QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start));
        messages.Answer(IDNO);
        // Declining counts as success, not as a failure, so a caller cannot tell it from a
        // finished run by the result; the unchanged statuses show it.
        EXPECT_TRUE((manager.*c.move)(declined));
        EXPECT_EQ(KeepStatuses(declined), QStringLiteral("%1,%1").arg(QLatin1String(c.start)));
    }
}

// A failure with documents still to come becomes a question, while a failure on the last one is
// raised, since nothing is left to continue with.
TEST_F(DocSelections, AFailedDocumentAsksWhetherToGoOnAndTheLastOneRaises)
{
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.name);
        flasher.calls.clear();
        // 999999 is an id without a document. In the middle it has a neighbour on both sides, so
        // the run must get past it to reach the last one.
        const TIntArray docs{AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start)), 999999,
                             AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start))};
        // The first yes starts the run, the second answers the question about going on after the
        // failure.
        messages.Answer(IDYES);
        messages.Answer(IDYES);
        const std::size_t before = messages.Messages().size();
        EXPECT_TRUE((manager.*c.move)(docs));
        // Fatal on purpose: with another count, back() below would be some other message and the
        // text checks would mislead.
        ASSERT_EQ(messages.Messages().size(), before + 2);
        const RecordingMessageService::Message& asked = messages.Messages().back();
        // The question is built from three parts: the heading of the move, the exception's text
        // followed by \r, and the offer to continue with the rest.
        EXPECT_EQ(asked.text, c.errorHead + QStringLiteral("Недействительный DocID (999999)\r") + c.continuation);
        EXPECT_EQ(asked.flags, MB_YESNO | MB_ICONWARNING);
        // One failure put to the user gives one start and one stop, so the flashing does not
        // outlast the answered question.
        EXPECT_EQ(flasher.calls, (QStringList{QStringLiteral("start"), QStringLiteral("stop")}));
        EXPECT_EQ(KeepStatus(docs.last()), QLatin1String(c.target));

        // No stops there; on the last document the failure reaches the caller.
        const TIntArray stopped{999999, AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start))};
        messages.Answer(IDYES);
        messages.Answer(IDNO);
        // Stopping on request still returns true, like declining at the start; the document after
        // the failed one keeps its old status.
        EXPECT_TRUE((manager.*c.move)(stopped));
        EXPECT_EQ(KeepStatus(stopped.last()), QLatin1String(c.start));

        progress.calls.clear();
        const TIntArray lastFails{AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QLatin1String(c.start)),
                                  999999};
        messages.Answer(IDYES);
        const std::size_t shown = messages.Messages().size();
        // Raised with the plain exception text, without the heading and the offer to continue that
        // the question would have had.
        EXPECT_EQ(ErrorOf([&] { (manager.*c.move)(lastFails); }), QStringLiteral("Недействительный DocID (999999)"));
        // The one new message is the opening question; the failure itself was not shown here.
        EXPECT_EQ(messages.Messages().size(), shown + 1);
        // Progress is hidden even though an exception leaves the method, otherwise the window
        // would stay on screen.
        EXPECT_EQ(progress.calls.last(), QStringLiteral("hide"));
        // The first document keeps its move: documents are moved one by one, and a later failure
        // does not undo earlier ones.
        EXPECT_EQ(KeepStatus(lastFails.first()), QLatin1String(c.target));
    }
}

TEST_F(DocSelections, WithoutTheRightTheFirstDocumentStopsTheRun)
{
    // Takes away every right of the user, including those SetUp granted.
    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    const TIntArray docs = AddDocuments(3);
    messages.Answer(IDYES);
    // A missing right is reported by false and LastError, not by an exception as for an unknown
    // id, and there is no offer to continue.
    EXPECT_FALSE(manager.ArchiveDoc(docs));
    EXPECT_EQ(manager.LastError(), kNoRight_DocSelectionsTest);
    EXPECT_EQ(KeepStatuses(docs), QStringLiteral("WORK,WORK,WORK"));
    // Progress got as far as document 1 of 3 and was then hidden, so the other two were not
    // attempted.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("0% Архивирование документа 1 из 3"), QStringLiteral("hide")}));

    // Without the check (the automation server's import) the move is made.
    EXPECT_TRUE(manager.DeleteDoc(docs.first(), false));
    EXPECT_FALSE(manager.DeleteDoc(docs.last(), true));
    EXPECT_EQ(KeepStatuses(docs), QStringLiteral("DEL,WORK,WORK"));
}

// A lock held by another user skips that one document and lets the run go on, unlike a missing
// right, which ends it.
TEST_F(DocSelections, ADocumentEditedElsewhereIsSkippedAndTheResultIsFalse)
{
    const TIntArray docs{AddDocument(QStringLiteral("ORDER")), AddDocument(QStringLiteral("ORDER")),
                         AddDocument(QStringLiteral("ORDER"))};
    // The middle document is locked, so the selection has a free one before and after it.
    OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("operator2")), ltDocEdit, QString::number(docs.at(1)));
    // If the lock had not been taken, the refusals expected below would not be tested at all.
    ASSERT_TRUE(lock.Taken());
    EXPECT_FALSE(manager.ChangeDocKeepStatus(docs.at(1), dksArchive, true, QLatin1String(PermissionKey::Archive)));
    // The reason is the lock's refusal, as the lock service told the user, naming who holds the document.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(manager.LastError(), messages.Messages().back().text);
    EXPECT_TRUE(manager.LastError().contains(QStringLiteral("\"operator2\" на компьютере \"PC-TWO\"")))
        << manager.LastError().toStdString();
    EXPECT_FALSE(manager.DeleteDoc(docs.at(1), true));
    EXPECT_EQ(manager.LastError(), messages.Messages().back().text);
    messages.Answer(IDYES);
    // The result is false although the first and third documents moved, so false does not mean
    // that nothing was changed.
    EXPECT_FALSE(manager.DeleteDoc(docs));
    EXPECT_EQ(KeepStatuses(docs), QStringLiteral("DEL,WORK,DEL"));
    // Moving to the keep status it has writes the row again, as every move does.
    EXPECT_TRUE(manager.DeleteDoc(docs.first(), true));
    // Two events are expected: one from the run over the selection and one from the repeated call
    // on a document that was already in DEL.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CHNGKEEPSTAT'")
                         .arg(docs.first()))
                  .toInt(),
              2);
}

// The kind of the first document and the AutoMoveProcessedToArchive setting together decide
// whether the whole selection is archived after marking.
TEST_F(DocSelections, MarkingReportsProcessedArchivesThemWhenTheFirstIsAReport)
{
    struct Case
    {
        const char* name;
        // Kind of the first document; the second is TRANZIT in every case, so a different outcome
        // comes from the first one or from the setting.
        const char* firstKind;
        bool autoMove;
        QString keeps;
    };
    const Case cases[] = {
        {"report first, moved automatically", "REPORT", true, "ARCHIVE,ARCHIVE"},
        {"transit first", "TRANZIT", true, "WORK,WORK"},
        {"report first, not moved", "REPORT", false, "WORK,WORK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamStore()->SetPBNB(QStringLiteral("AutoMoveProcessedToArchive"), c.autoMove);
        const TIntArray docs{AddDocument(QLatin1String(c.firstKind), QStringLiteral("RCVD")),
                             AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"))};
        messages.Answer(IDYES);
        messages.Answer(IDYES);
        EXPECT_TRUE(manager.MarkReportAsPrinted(docs));
        EXPECT_EQ(Status(docs.at(0)) + QLatin1Char(',') + Status(docs.at(1)), QStringLiteral("PRCSD,PRCSD"));
        // With REPORT first and the setting on, the TRANZIT document is archived too. With TRANZIT
        // first both stay in WORK, although both were marked as processed.
        EXPECT_EQ(KeepStatuses(docs), c.keeps);
    }
    const TIntArray one{AddDocument(QStringLiteral("REPORT"), QStringLiteral("PRCSD"))};
    EXPECT_TRUE(manager.MarkReportAsNotPrinted(one));
    EXPECT_EQ(Status(one.first()), QStringLiteral("RCVD"));
    EXPECT_TRUE(manager.MarkDocumentRead(one));
    EXPECT_EQ(Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(one.first())).toString(),
              QStringLiteral("Y"));
    const std::size_t before = messages.Messages().size();
    // Marking as unread asks its question even for an empty selection.
    EXPECT_TRUE(manager.MarkDocumentUnRead(TIntArray()));
    EXPECT_EQ(messages.Messages().at(before).text, QStringLiteral("Пометить как непрочтенные выделенные документы?"));
}

TEST_F(DocSelections, ArchivingEveryProcessedReport)
{
    // With nothing to archive the user gets a notice, and the call counts as successful.
    EXPECT_TRUE(manager.ArchiveAllProccessedDocs());
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Нет обработанных отчетов")});

    // REPORT and TRANZIT both count as processed reports and give the 2 in the question; the
    // processed order is left out of the count and of the move.
    const TIntArray processed{AddDocument(QStringLiteral("REPORT"), QStringLiteral("PRCSD")),
                              AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("PRCSD"))};
    const int order = AddDocument(QStringLiteral("ORDER"), QStringLiteral("PRCSD"));
    messages.Answer(IDYES);
    EXPECT_TRUE(manager.ArchiveAllProccessedDocs());
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Вы действительно хотите архивировать \r2 обработанных отчетов"));
    EXPECT_EQ(KeepStatuses(processed), QStringLiteral("ARCHIVE,ARCHIVE"));
    EXPECT_EQ(KeepStatus(order), QStringLiteral("WORK"));

    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    // No processed reports are left in WORK by now, yet the answer is the refusal and not the
    // "none" notice with true: the missing right takes precedence.
    EXPECT_FALSE(manager.ArchiveAllProccessedDocs());
    EXPECT_EQ(manager.LastError(), kNoRight_DocSelectionsTest);
}

// DoFunctionForAllDocs runs any step over a selection. The cases show what stops it: a failed
// syntax check, a step returning false, or an edit window that cannot be saved.
TEST_F(DocSelections, AStepOverASelection)
{
    QList<int> ran;
    QSet<int> failing;
    // Captures by reference, so clearing ran or refilling failing between runs changes what this
    // same step sees.
    const TDocFunction step = [&](int docId) {
        ran << docId;
        return !failing.contains(docId);
    };
    const TIntArray docs = AddDocuments(3, QStringLiteral("ORDER"), QStringLiteral("EDIT"));

    // With syntax checks: the second fails its check and the run stops there.
    editWindow.failingChecks = {docs.at(1)};
    messages.Answer(IDYES);
    EXPECT_FALSE(manager.DoFunctionForAllDocs(docs, step, QStringLiteral("Подписать"), QStringLiteral("Подписание")));
    EXPECT_EQ(ran, QList<int>{docs.at(0)});
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Подписать выделенные документы?"));
    // Document 2 is shown in progress but is missing from ran: progress is set before the check,
    // and the check comes before the step.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("0% Подписание документа 1 из 3"),
                                           QStringLiteral("34% Подписание документа 2 из 3"), QStringLiteral("hide")}));

    // A step that answers False stops the run with False.
    ran.clear();
    editWindow.failingChecks.clear();
    failing = {docs.at(1)};
    messages.Answer(IDYES);
    EXPECT_FALSE(manager.DoFunctionForAllDocs(docs, step, QStringLiteral("Подписать"), QStringLiteral("Подписание")));
    // This time the second document is in ran, because the step itself was called and refused; the
    // third was not reached.
    EXPECT_EQ(ran, (QList<int>{docs.at(0), docs.at(1)}));

    // An open edit window is saved first and the run makes no checks; when it
    // cannot be saved nothing runs.
    ran.clear();
    failing.clear();
    editWindow.calls.clear();
    editWindow.open = true;
    editWindow.saves = false;
    EXPECT_FALSE(manager.DoFunctionForAllDocs(docs, step, QStringLiteral("Подписать"), QStringLiteral("Подписание")));
    EXPECT_TRUE(ran.isEmpty());
    editWindow.saves = true;
    messages.Answer(IDYES);
    EXPECT_TRUE(manager.DoFunctionForAllDocs(docs, step, QStringLiteral("Подписать"), QStringLiteral("Подписание")));
    EXPECT_EQ(ran, (QList<int>{docs.at(0), docs.at(1), docs.at(2)}));
    // Two saves, one from the run that could not save and one from the run that went through.
    EXPECT_EQ(editWindow.calls, (QStringList{QStringLiteral("SaveAndCloseEditForm 1"), QStringLiteral("SaveAndCloseEditForm 1")}));

    // No documents: nothing asked, nothing run.
    const std::size_t asked = messages.Messages().size();
    // An empty selection is a silent success here, as with DeleteDoc and unlike the other moves in
    // kMoves.
    EXPECT_TRUE(manager.DoFunctionForAllDocs(TIntArray(), step, QStringLiteral("Подписать"), QStringLiteral("Подписание")));
    EXPECT_EQ(messages.Messages().size(), asked);
}

TEST_F(DocSelections, AFailingStepEndsTheRunWithItsAmendedMessage)
{
    const TIntArray docs = AddDocuments(2, QStringLiteral("ORDER"), QStringLiteral("EDIT"));
    // The return type has to be written out: a body that only throws would be deduced as void,
    // which does not fit a step that returns bool.
    const TDocFunction fails = [](int) -> bool { throw Exception(QStringLiteral("нет ключа")); };
    messages.Answer(IDYES);
    // The action name is put into the message as passed in: "Подписать" gives "Не удалось
    // Подписать документ:", followed by the text of the exception.
    EXPECT_EQ(ErrorOf([&] { manager.DoFunctionForAllDocs(docs, fails, QStringLiteral("Подписать"), QStringLiteral("Подписание")); }),
              QStringLiteral("Не удалось Подписать документ: \r\nнет ключа"));
    // There is a start without a stop: the exception goes straight to the caller and no question
    // is answered in between.
    EXPECT_EQ(flasher.calls, QStringList{QStringLiteral("start")});
    EXPECT_EQ(progress.calls.last(), QStringLiteral("hide"));

    const TDocFunction refused = [](int) -> bool { throw ENoPermission(QStringLiteral("нет прав")); };
    messages.Answer(IDYES);
    // ENoPermission passes through with its type and text unchanged, so callers can still tell a
    // refused right from other failures.
    EXPECT_EQ(ErrorOf<ENoPermission>([&] {
                  manager.DoFunctionForAllDocs(docs, refused, QStringLiteral("Подписать"), QStringLiteral("Подписание"));
              }),
              QStringLiteral("нет прав"));

    // Signing a selection: each signing failure is amended the same way.
    const TIntArray unsignable = AddDocuments(1, QStringLiteral("ORDER"), QStringLiteral("EDIT"));
    // The document is in EDIT and cannot be signed. The text has two layers: the step's message
    // around the one that signing itself puts before its reason.
    EXPECT_EQ(ErrorOf([&] { manager.SigningAll(unsignable); }),
              QStringLiteral("Не удалось Подписать документ: \r\nОшибка формирования подписи\rОперация неприменима"));
}

// Batch signing carries on past an order that cannot be signed and reports it through a false
// result and LastError, not through an exception.
TEST_F(DocSelections, SigningEveryReadyOrderGoesOnAfterAFailure)
{
    EXPECT_TRUE(manager.SignAllReadyOrders());
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Нет готовых к подписанию поручений")});

    // Descriptor 112 is a paper-only order type ("30"), 150 an ordinary one.
    const int paper = AddOrder(QStringLiteral("SIGN"), 112, QStringLiteral("DEP000000001"), QStringLiteral("П-7"));
    const int ordinary = AddOrder(QStringLiteral("SIGN"), 150, QStringLiteral("KVB000000000"), QStringLiteral("8"));
    messages.Answer(IDYES);
    EXPECT_FALSE(manager.SignAllReadyOrders());
    // The paper-only order is counted as well: being in SIGN is enough for the question, and the
    // refusal comes when it is signed.
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Вы действительно хотите подписать 2 поручений"));
    // The failure is prefixed with the order's number, and the line break inside the signing error
    // appears as a space, which keeps LastError on one line.
    EXPECT_EQ(manager.LastError(), QStringLiteral("Поручение № П-7: Ошибка формирования подписи Подписать невозможно. "
                                                  "Поручение подается только в бумажном виде"));
    EXPECT_EQ(Status(paper), QStringLiteral("SIGN"));
    EXPECT_EQ(Status(ordinary), QStringLiteral("SEND"));

    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    EXPECT_FALSE(manager.SignAllReadyOrders());
    EXPECT_EQ(manager.LastError(), kNoRight_DocSelectionsTest);
}

} // namespace
