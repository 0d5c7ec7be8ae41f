// Viewing and printing documents, the history and creator readers.
#include "core/data/ZeltTrans.h"
#include "core/locks/ZeltLocks.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/ports/ListMismatchQuestion.h"
#include "fakes/FakeListMismatchQuestion.h"

#include "DocViewingTestSupport.h"
#include "PortFakes.h"

namespace {

// Drives the document manager's viewing, printing, history and creator readers against a test
// database, with recording fakes in place of windows, viewers and message boxes. A test typically
// stores documents through the fixture's helpers, calls the manager, then compares the strings the
// fakes recorded and the columns left in the database. The fakes belong to the fixture, so their
// records grow during a test; the table-driven tests clear them or remember a starting index
// before a case. Answers to message boxes have to be queued before the call that asks.
const QString kViewUnsupported = QStringLiteral("Этот тип документов пока не поддерживает просмотр ;(");
const QString kPrintUnsupported = QStringLiteral("Этот тип документов пока не поддерживает печать ;(");

class DocViewing : public DocViewingTest
{
protected:
    // Reads the column straight from the table, so a test sees what was stored: "N" for a new
    // document, "Y" once it was marked read.
    QString Read(int docId)
    {
        return Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(docId)).toString();
    }

    // count(*) yields a row even when the document is gone, so a removed document compares 0 with
    // 1 and no null value has to be handled.
    bool Exists(int docId)
    {
        return Scalar(QStringLiteral("select count(*) from documents where doc_id = %1").arg(docId)).toInt() == 1;
    }

    // A log that can't be opened reads as "<missing>", so a check for a logged text then fails on
    // its own.
    QString LogText() { return QString::fromUtf8(ReadFile(m_dir.file(QStringLiteral("zelt.log")))); }

    // Every call the windows and views recorded, in one list.
    QStringList Shown()
    {
        return editWindow.calls + reportViews.calls + previews.calls + MessageTexts();
    }
};

// The two kinds without a viewer also return true and become read: the warning takes the place of
// a window and is compared in the same way.
TEST_F(DocViewing, EachKindOpensInItsOwnWindowAndIsMarkedRead)
{
    struct Case
    {
        const char* kind;
        // What was shown, "%1" standing for the document's id.
        const char* shown;
    };
    // The texts are UTF-8 literals, hence fromUtf8 at the comparison. UVED expects ~file.tmp, not
    // the notice.jpg it is stored from, because its file name is set to null below.
    const Case cases[] = {
        {"PATTERN", "ViewOrderForm %1"},
        {"FILES", "ViewOrderForm %1"},
        {"UVED", "ShowGraphicDoc ~file.tmp exists=1"},
        {"RESTREP", "ShowReestrReport %1"},
        {"BULLETIN", "OpenCA014Report %1"},
        {"TAX_DISC", "OpenGS642Report %1"},
        {"INFOLET", "ShowHTMLPreview letter.htm  preview=1"},
        {"UNKNOWN", "Этот тип документов пока не поддерживает просмотр ;("},
        {"IMPORT", "Этот тип документов пока не поддерживает просмотр ;("},
    };
    const QString letter = WriteFile(QStringLiteral("letter.htm"), "<html>письмо</html>");
    const QString notice = WriteFile(QStringLiteral("notice.jpg"), "JFIF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int docId = AddDocument(QString::fromUtf8(c.kind), QStringLiteral("RCVD"));
        // Just INFOLET and UVED get a linked file: their expected texts name a file, while those
        // of the other kinds hold the document's id or the warning.
        if (QLatin1String(c.kind) == QLatin1String("INFOLET"))
            LinkFile(docId, QStringLiteral("DOC_BINARY"), letter, QStringLiteral("DOC_BINARY"));
        if (QLatin1String(c.kind) == QLatin1String("UVED")) {
            const int fileId = LinkFile(docId, QStringLiteral("DOC_BINARY"), notice, QStringLiteral("DOC_BINARY"));
            Exec(QStringLiteral("update files set file_name = null where file_id = %1").arg(fileId));
        }
        // The recorders outlive the loop pass, so without clearing them a case would also see the
        // windows of the kinds before it.
        editWindow.calls.clear();
        reportViews.calls.clear();
        previews.calls.clear();
        // Message boxes are not cleared but counted. UNKNOWN and IMPORT show the same text, so
        // without this index IMPORT would find two copies.
        const size_t before = messages.Messages().size();
        EXPECT_TRUE(manager.ViewDoc(docId, false, false));
        QStringList shown = editWindow.calls + reportViews.calls + previews.calls;
        for (size_t i = before; i < messages.Messages().size(); ++i)
            shown << messages.Messages()[i].text;
        // Comparing with a list of one also proves that nothing else was shown. A text without
        // "%1" comes back from arg unchanged, so one expression serves all the cases.
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.shown).arg(docId)});
        EXPECT_EQ(Read(docId), QStringLiteral("Y"));
    }
}

// The transit document opens no window and still returns true; its one trace is the apology in the
// message box.
TEST_F(DocViewing, OrdersAndTransitDocumentsGoToTheEditWindowOrTheirPrintForm)
{
    const int order = AddOrder(QStringLiteral("EDIT"), Descriptor(QStringLiteral("ZV_ORD"), QStringLiteral("ORDER")));
    const int unavailable = AddTranzit(QStringLiteral("5RESTR45"));
    EXPECT_TRUE(manager.ViewDoc(order, true, false));
    EXPECT_TRUE(manager.ViewDoc(unavailable, false, false));
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("ViewOrderForm %1").arg(order)});
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Приносим извинения, но функция временно не доступна")});
}

TEST_F(DocViewing, AnEditDocumentHeldByAnotherWorkstationShowsNothingButTheQueueIsStillOpened)
{
    const int held = AddDocument(QStringLiteral("FILES"), QStringLiteral("EDIT"));
    const int queued = AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD"));
    // Another user on the other connection holds the edit lock. The object stays in scope until
    // the test ends, so the document is locked during ViewDoc.
    OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("operator2")), ltDocEdit, QString::number(held));
    // If the lock were not taken the document would open normally, and the checks below would fail
    // for an unrelated reason.
    ASSERT_TRUE(lock.Taken());
    // Queued before the call, so this document has to be opened from within ViewDoc(held), even
    // though the held one shows nothing.
    GetAfterItOpenDoc().AfterItOpenDoc(queued, false);
    EXPECT_TRUE(manager.ViewDoc(held, false, false));
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("ViewOrderForm %1").arg(queued)});
    // A document that was not shown must stay unread; ViewDoc returning true is no sign that its
    // window was opened.
    EXPECT_EQ(Read(held), QStringLiteral("N"));
    EXPECT_EQ(Read(queued), QStringLiteral("Y"));
}

TEST_F(DocViewing, WithClearACancelledNewDocumentIsRemovedAndAConfirmedOneMarkedRead)
{
    // A new order: erasing it gives its number back to the order counter.
    const int format = Descriptor(QStringLiteral("ZV_ORD"), QStringLiteral("ORDER"));
    const int cancelled = AddOrder(QStringLiteral("EDIT"), format);
    const int confirmed = AddOrder(QStringLiteral("EDIT"), format);
    // The fake reports a cancel for the ids in this set. Just one of the two otherwise equal
    // orders is in it, so the different outcomes come from the cancel.
    editWindow.cancelled = {cancelled};
    EXPECT_FALSE(manager.ViewDoc(cancelled, true, true));
    EXPECT_TRUE(manager.ViewDoc(confirmed, true, true));
    EXPECT_FALSE(Exists(cancelled));
    EXPECT_EQ(Read(confirmed), QStringLiteral("Y"));
    // Without WithClear a cancelled window leaves the document.
    const int kept = AddDocument(QStringLiteral("FILES"), QStringLiteral("EDIT"));
    // The assignment replaces the earlier set. The return value is false here as well, so it tells
    // of the cancel and not of the removal.
    editWindow.cancelled = {kept};
    EXPECT_FALSE(manager.ViewDoc(kept, false, false));
    EXPECT_TRUE(Exists(kept));
}

TEST_F(DocViewing, ATransactionLeftOpenByTheWindowIsCommittedAndLogged)
{
    const int docId = AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD"));
    // Runs while the edit window is open and returns with the transaction still open, as a window
    // that forgot to end it would.
    editWindow.whileOpen = [&](int) {
        ThreadTransaction().BeginTransaction();
        Exec(QStringLiteral("select 1"));
    };
    EXPECT_TRUE(manager.ViewDoc(docId, false, false));
    // Level 0 shows that the transaction was ended before ViewDoc returned, so later work on this
    // thread does not run inside it.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    // The text is matched letter for letter, so the spelling here has to stay the same as the one
    // in the log.
    EXPECT_TRUE(LogText().contains(QStringLiteral("Обнаружена назавершенная транзакция!")));
}

TEST_F(DocViewing, DocumentsQueuedWhileAWindowIsOpenAreOpenedAfterItCloses)
{
    const int first = AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD"));
    const int created = AddOrder(QStringLiteral("EDIT"), Descriptor(QStringLiteral("ZV_ORD"), QStringLiteral("ORDER")));
    const int replacing = AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD"));
    editWindow.cancelled = {created};
    // Called for every window that opens, hence the test for the first document: without it the
    // same documents would be queued again from the windows they cause to open.
    editWindow.whileOpen = [&](int docId) {
        if (docId == first) {
            // A new document queued to be removed when its editing is cancelled.
            GetAfterItOpenDoc().AfterItOpenDoc(created, true);
            // Set after the other document was queued and yet opened before it: the replacing
            // document goes ahead of the queue.
            manager.AtClosingOpenDoc = replacing;
        }
    };
    EXPECT_TRUE(manager.ViewDoc(first, false, false));
    // The whole list is compared, so it checks the order as well: first, then replacing, then
    // created.
    EXPECT_EQ(editWindow.calls, (QStringList{QStringLiteral("ViewOrderForm %1").arg(first),
                                             QStringLiteral("ViewOrderForm %1").arg(replacing),
                                             QStringLiteral("ViewOrderForm %1").arg(created)}));
    // The flag given when queuing works as it does for a direct call: a cancelled editing removes
    // the document.
    EXPECT_FALSE(Exists(created));
    EXPECT_EQ(Read(replacing), QStringLiteral("Y"));
}

TEST_F(DocViewing, ARepositoryReportReceivedSimplyBecomesProcessedOnceShown)
{
    FakeXSDContainer schemas;
    struct Case
    {
        const char* type;
        const char* status;
        const char* after;
    };
    // The second and third rows each change one value of the first, its status or its type. Both
    // leave the status alone, so the change needs RS003 together with RCVDSMPL.
    for (const Case& c : {Case{"RS003", "RCVDSMPL", "PRCSD"}, Case{"RS003", "RCVD", "RCVD"},
                          Case{"RS012", "RCVDSMPL", "RCVDSMPL"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.type), QLatin1String(c.status)).toStdString());
        // Descriptor returns an existing descriptor of the type, so both RS003 cases work with the
        // same one.
        const int descriptor = Descriptor(QString::fromLatin1(c.type), QStringLiteral("REPOZIT"));
        // Adds a form only when no active one exists. Otherwise the second RS003 pass would give
        // the shared descriptor a second active form.
        if (Scalar(QStringLiteral("select count(*) from rpt_rel_od where order_desc_id = %1 and isactive = 'Y'").arg(descriptor)).toInt() == 0)
            AddPrintForm(descriptor, "<xsl/>");
        // A form this build does not carry yet is refused: the chain's empty rows get a body.
        Exec(QStringLiteral("update rpt_templates rt set rpt_template = '<xsl/>'::bytea from rpt_rel_od ro "
                            "where ro.print_form_id = rt.print_form_id and ro.order_desc_id = %1 and ro.isactive = 'Y' "
                            "and rt.rpt_template is null")
                 .arg(descriptor));
        const int docId = AddDocument(QStringLiteral("REPOZIT"), QString::fromLatin1(c.status));
        // Ties the document to its descriptor, and through that to the print form prepared above.
        Exec(QStringLiteral("insert into repozit_docs (doc_id, order_desc_id) values (%1, %2)").arg(docId).arg(descriptor));
        previews.calls.clear();
        EXPECT_TRUE(manager.ViewDoc(docId, false, false));
        // The same preview is expected in all three cases, so a status left unchanged can't be
        // explained by a document that was not shown.
        EXPECT_EQ(previews.calls, QStringList{QStringLiteral("ShowHTMLPreview ~file.xml template.xsl preview=1")});
        EXPECT_EQ(Status(docId), QString::fromLatin1(c.after));
    }
}

TEST_F(DocViewing, PrintingAKindWithoutAPrintPathWarns)
{
    const int docId = AddDocument(QStringLiteral("UNKNOWN"), QStringLiteral("RCVD"));
    // No answer is queued, and the list below holds the warning alone, so printing a single
    // document must not ask anything first.
    manager.PrintDoc(docId, true, true);
    EXPECT_EQ(MessageTexts(), QStringList{kPrintUnsupported});
}

TEST_F(DocViewing, PrintingASelectionAsksOnceShowsProgressAndAsksAfterAFailure)
{
    const QList<ZipEntry> pdf = {{QStringLiteral("report.pdf"), "%PDF"}};
    struct Case
    {
        const char* name;
        int answer;
        // How many documents are printed after the broken one: the third when the user goes on,
        // none when the user stops.
        int printedAfterFailure;
    };
    for (const Case& c : {Case{"Yes goes on", IDYES, 1}, Case{"No stops", IDNO, 0}}) {
        SCOPED_TRACE(c.name);
        const int first = AddReport(QStringLiteral("XX001"), pdf);
        // A report without any linked file. Printing it fails with the "no files found" text
        // expected below, and it stands in the middle so that a document remains to ask about.
        const int broken = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
        const int third = AddReport(QStringLiteral("XX001"), pdf);
        desktop.calls.clear();
        progress.calls.clear();
        const size_t before = messages.Messages().size();
        // Answers are used in the order queued: the first is for the question before printing, the
        // second for the one after the failure.
        messages.Answer(IDYES);
        messages.Answer(c.answer);
        manager.PrintDoc(TIntArray{first, broken, third});
        // An assertion that stops the test, because the next lines index these two messages.
        ASSERT_EQ(messages.Messages().size(), before + 2);
        EXPECT_EQ(messages.Messages()[before].text, QStringLiteral("Распечатать выделенные документы?"));
        EXPECT_EQ(messages.Messages()[before + 1].text,
                  QStringLiteral("Ошибка при печати документа\rНе найдено файлов, соответствующих документу\r"
                                 "Продолжить печать остальных документов?"));
        // The first report is opened in both cases. Yes adds the third and makes 2, No leaves it
        // at 1.
        EXPECT_EQ(desktop.calls.size(), 1 + c.printedAfterFailure);
        EXPECT_TRUE(progress.calls.contains(QStringLiteral("0% Печать документа 1 из 3")));
        // The percentage counts documents already finished. Before the second of three that is 1
        // of 3, or 33.3 percent, and 34 is expected, so the fraction is rounded up.
        EXPECT_TRUE(progress.calls.contains(QStringLiteral("34% Печать документа 2 из 3")));
    }
    // One start for each of the two selections, although each of them asked two questions.
    EXPECT_EQ(flasher.calls.count(QStringLiteral("start")), 2);
}

TEST_F(DocViewing, AFailureOnTheLastDocumentOfASelectionIsRaised)
{
    const int good = AddReport(QStringLiteral("XX001"), {{QStringLiteral("a.pdf"), "%PDF"}});
    const int broken = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
    messages.Answer(IDYES);
    // With no document left there is nothing to ask about going on, so the failure reaches the
    // caller. That is why just one answer is queued.
    EXPECT_THROW(manager.PrintDoc(TIntArray{good, broken}), Exception);
}

TEST_F(DocViewing, PrintedReportsAreArchivedWhenSoSet)
{
    Grant({"ARCHIVE"});
    ParamStore()->SetPBNS(QStringLiteral("AutoMoveProcessedToArchive"), QStringLiteral("yes"));
    const QList<ZipEntry> pdf = {{QStringLiteral("r.pdf"), "%PDF"}};
    const int alone = AddReport(QStringLiteral("XX001"), pdf);
    const int inSelection = AddReport(QStringLiteral("XX001"), pdf);
    // The two calls differ in the last argument alone: with true the report is archived at once,
    // with false it stays in WORK.
    manager.PrintDoc(alone, false, true);
    manager.PrintDoc(inSelection, false, false);
    EXPECT_EQ(KeepStatus(alone), QStringLiteral("ARCHIVE"));
    EXPECT_EQ(KeepStatus(inSelection), QStringLiteral("WORK"));

    // A selection is archived at its end when its first document is a report.
    const int report = AddReport(QStringLiteral("XX001"), pdf);
    const int notice = AddDocument(QStringLiteral("UVED"), QStringLiteral("RCVD"));
    messages.Answer(IDYES); // print
    messages.Answer(IDYES); // archive
    manager.PrintDoc(TIntArray{report, notice});
    EXPECT_EQ(KeepStatus(report), QStringLiteral("ARCHIVE"));
    // The notice is archived too, although it is not a report: the first document decides for the
    // whole selection.
    EXPECT_EQ(KeepStatus(notice), QStringLiteral("ARCHIVE"));
    const int noticeFirst = AddDocument(QStringLiteral("UVED"), QStringLiteral("RCVD"));
    const int reportSecond = AddReport(QStringLiteral("XX001"), pdf);
    // Just the print question is answered. With the notice in front no archive question is
    // expected, and the report behind it stays where it was.
    messages.Answer(IDYES);
    manager.PrintDoc(TIntArray{noticeFirst, reportSecond});
    EXPECT_EQ(KeepStatus(reportSecond), QStringLiteral("WORK"));
}

TEST_F(DocViewing, TheHistoryListsTheFourEventsInTimeOrder)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    // Written out of time order; the two of 10:05 in the order they were written.
    Exec(QStringLiteral(
             "insert into s_change_log (doc_id, user_id, event_id, event_time, p1, p2) values "
             "(%1, %2, 'CHNGKEEPSTAT', timestamp '2024-03-02 10:05', 'WORK', 'ARCHIVE'), "
             "(%1, %2, 'CHNGDOCREAD', timestamp '2024-03-02 10:05', 'Y', null), "
             "(%1, %2, 'CHANGESTATUS', timestamp '2024-03-01 09:00', 'EDIT', 'CHECK'), "
             "(%1, %2, 'CREATEDOC', timestamp '2024-03-01 08:00', null, null), "
             "(%1, %2, 'AGREED', timestamp '2024-03-01 12:30', null, null)")
             .arg(docId)
             .arg(userId));
    // The descriptions are read from the reference tables, so the test follows their wording and
    // does not fix it here.
    const QString statusFrom = Scalar(QStringLiteral("select description from doc_status where doc_status = 'EDIT'")).toString();
    const QString statusTo = Scalar(QStringLiteral("select description from doc_status where doc_status = 'CHECK'")).toString();
    const QString keepFrom = Scalar(QStringLiteral("select description from doc_keep_status where keep_status = 'WORK'")).toString();
    const QString keepTo = Scalar(QStringLiteral("select description from doc_keep_status where keep_status = 'ARCHIVE'")).toString();
    // Five events were written and four lines are expected: CREATEDOC is left out. The two events
    // of 10:05 keep the order of their insertion, keep status before the read mark.
    EXPECT_EQ(manager.GetDocHistory(docId),
              (QStringList{QStringLiteral("01.03.24 09:00    tester изм. состояние с «%1» на «%2»").arg(statusFrom, statusTo),
                           QStringLiteral("01.03.24 12:30    tester акцептовал(а) оферту"),
                           QStringLiteral("02.03.24 10:05    tester изм. сост. хранения с «%1» на «%2»").arg(keepFrom, keepTo),
                           QStringLiteral("02.03.24 10:05    tester установил(а) отметку «Прочтено»")}));
    // A document without any logged event gives an empty list and raises nothing, unlike the
    // creator readers below.
    EXPECT_TRUE(manager.GetDocHistory(AddDocument(QStringLiteral("ORDER"))).isEmpty());
}

TEST_F(DocViewing, TheCreatorReadersTellTheCreationEventOrRaise)
{
    const int creator = AddUser(QStringLiteral("author"));
    Exec(QStringLiteral("update s_users set user_name = 'Автор Документа' where user_id = %1").arg(creator));
    const int docId = AddUserDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), creator);
    // Replaces the time of creation by a fixed one, down to the seconds, so that the date can be
    // compared exactly.
    Exec(QStringLiteral("update s_change_log set event_time = timestamp '2024-05-06 07:08:09' where doc_id = %1").arg(docId));
    EXPECT_EQ(manager.GetDocCreator(docId), QStringLiteral("Автор Документа"));
    EXPECT_EQ(manager.GetDocCreatorCode(docId), QStringLiteral("author"));
    EXPECT_EQ(manager.GetDocCreateDate(docId), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // AddDocument leaves no creation event, which is the case all three readers must refuse with
    // the same message.
    const int orphan = AddDocument(QStringLiteral("ORDER"));
    const QString missing = QStringLiteral("Нет записи о создании документа (DocID=%1)").arg(orphan);
    for (const auto& reader : std::initializer_list<std::function<void()>>{
             [&] { manager.GetDocCreator(orphan); }, [&] { manager.GetDocCreateDate(orphan); },
             [&] { manager.GetDocCreatorCode(orphan); }}) {
        // The exception is caught by hand because its text is compared too; the failure line is
        // reached when a reader returns normally.
        try {
            reader();
            ADD_FAILURE() << "not raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), missing);
        }
    }
}

} // namespace

namespace {

TEST_F(DocViewing, TheListMismatchQuestionIsLoggedWithItsAnswer)
{
    FakeListMismatchQuestion question;
    for (const bool answer : {true, false}) {
        question.answer = answer;
        EXPECT_EQ(manager.AskListMismatchQuestion(QStringLiteral("<b>1</b>")), answer);
    }
    // Both passes asked. The log is read once after them and has to hold both answers, each on the
    // line below its question.
    EXPECT_EQ(question.asked.size(), 2);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Сформировать запрос в КВБ по расхождениям?\nОтвет: Да")));
    EXPECT_TRUE(log.contains(QStringLiteral("Сформировать запрос в КВБ по расхождениям?\nОтвет: Нет")));
}

} // namespace
