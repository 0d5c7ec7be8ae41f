// A REPO questionnaire through InstallProgram(), offscreen: opened from the
// main window's list in the installed edit window on a page of the test's
// own (the parameters, deal contents and reporters frames), edited,
// checked, saved in one transaction and reopened with the same values; a
// failure planted in the last frame's save leaves every table as it was and
// the window open with the message.
#include "../../program/ProgramWalkSupport.h"

#include "core/data/KVBBatchQuery.h"
#include "documents/ports/EditOrderRuler.h"
#include "editing/window/EditOrder.h"
#include "editing/window/OrderEditorFactory.h"
#include "repository/pages/RpzAgreementReporters.h"
#include "repository/pages/RpzDealContents.h"
#include "repository/pages/RpzDocParameters.h"
#include "repository/pages/RpzFrameAnket.h"
#include "repository/pages/RpzItemForms.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <deque>

namespace {

// The same identifier is registered with the editor factory and stored in order_views.editor_uid.
// The two must agree, or the edit window cannot find the page.
const QString kTestPage = QStringLiteral("rpz_test_questionnaire");

// A picture of the window, to look at, when asked for (ZELT_SCREENSHOT_DIR names the folder).
void PagePictureOf(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Pending layout and paint events are handled first, so that the picture shows the window in
    // its final state. The result of the save is ignored: a folder that does not exist costs the
    // picture but does not fail the test.
    QApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + name);
}

// The handlers in turn, each on the next modal window that opens.
class ModalScript
{
public:
    using THandler = std::function<void(QWidget&)>;
    // A modal window runs an event loop of its own and can hold up the code that opened it. A
    // timer still fires inside that loop, so the script reaches the window from there, looking
    // every 20 ms. It must therefore exist before the window opens.
    ModalScript()
    {
        m_timer.setInterval(20);
        // The lambda captures this without a context object. That holds because the timer is a
        // member and dies with the script, so no tick can arrive afterwards.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    void Then(THandler handler) { m_handlers.push_back(std::move(handler)); }
    // This turns true as soon as the last handler is taken off the queue, which is before that
    // handler has finished.
    bool Done() const { return m_handlers.empty(); }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The window handled last is passed over, so one that stays open for many ticks uses up
        // one handler and not the whole queue.
        if (!modal || modal == m_last || m_handlers.empty())
            return;
        m_last = modal;
        // The handler is moved out and removed before it runs, so the queue already stands at the
        // next one while this one works.
        THandler handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        handler(*modal);
    }
    QTimer m_timer;
    std::deque<THandler> m_handlers;
    // QPointer clears itself when the window is deleted. A plain pointer could match a new window
    // created at the same address, and its handler would never run.
    QPointer<QWidget> m_last;
};

// Both tests open the one document made in SetUp(). Fill() enters the values through the page's
// frames and Stored() reads them back from the tables as one line, so what was typed and what was
// saved can be compared directly.
class RpzQuestionnaireJourney : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function only, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // SetUp() runs once for each test while the registry is reached through a free function,
        // so the registration has to bear being repeated.
        OrderEditorFactoryRegistry().RegisterEditorOnce(
            kTestPage, TOrderViewClass{QStringLiteral("TrpzFrameAnket"), []() -> TfrmBaseOrderView* {
                                           return new TrpzFrameAnket({RpzFrameClassOf<TrpzFrameDealContents>(),
                                                                      RpzFrameClassOf<TrpzFrameAgreementReporters>()});
                                       },
                                       &TrpzFrameAnket::VisibleForThisDoc});
        // When no active descriptor exists, max() yields null and toInt() gives 0, which the
        // assertion below turns into a clear failure.
        descriptor = Scalar(QStringLiteral("select max(order_desc_id) from order_descriptors where order_type_id = "
                                           "'RF003' and isactive = 'Y'"))
                         .toInt();
        ASSERT_GT(descriptor, 0);
        // The descriptor's views are replaced by the test page alone, at page number 0. The
        // reference row and the group's right are added only if absent, as the copied database may
        // hold them already. Of the clients, CLI1 is the reporter that Fill() enters, while SND1
        // and RCV1 are the sender and receiver of the message below.
        Exec(QStringLiteral(
                 "delete from order_views where order_desc_id = %1;"
                 "insert into order_views (order_desc_id, editor_uid, page_number) values (%1, '%2', 0);"
                 "insert into doc_type_code_reference (doc_type, order_type_id, name) select 'REPOZIT', 'RF003', null "
                 "where not exists (select 1 from doc_type_code_reference where doc_type = 'REPOZIT' and "
                 "order_type_id = 'RF003');"
                 "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                 "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                 "and r.doc_type = 'REPOZIT' and r.order_type_id = 'RF003' and not exists (select 1 from "
                 "s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
                 "insert into rpz_clients (kvb_code, rpztr_code, short_name, in_use) values ('K1', 'CLI1', "
                 "'Клиент один', 'Y'), ('K2', 'SND1', 'Отправитель', 'Y'), ('K3', 'RCV1', 'Получатель', 'Y')")
                 .arg(descriptor)
                 .arg(kTestPage));
        docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                      "doc_read, user_created) values (timestamp '2026-03-01 10:00:00', 'REPOZIT', "
                                      "'RQ-1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                    .toInt();
        // The document must carry the descriptor whose views were replaced above, or the window
        // would show other pages. The action REGI is what makes the contract and agreement numbers
        // start as NONREF.
        Exec(QStringLiteral("insert into repozit_docs (doc_id, order_desc_id, msgaction, msgsender, msgreceiver) values "
                            "(%1, %2, 'REGI', 'SND1', 'RCV1')")
                 .arg(docId)
                 .arg(descriptor));
    }

    // The document opened in the installed edit window; the handler runs there.
    // (The document manager still shows a repository document as its print
    // form: the questionnaire pages that open it for editing come later.)
    void OpenInEditWindow(TfrmMain&, const std::function<void(TfrmEditOrder&, TrpzFrameAnket&)>& inWindow)
    {
        // The handler is queued before the window is opened, for the reason given at the script's
        // constructor. It captures by reference, so the script and inWindow must last until the
        // wait below is over.
        ModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 800);
            auto* page = edit->findChild<TrpzFrameAnket*>();
            // A missing page is recorded without leaving the handler, so the window is still
            // closed below and the walk can go on.
            if (page)
                inWindow(*edit, *page);
            else
                ADD_FAILURE() << "no questionnaire page";
            // The handler may have closed the window already. Otherwise the qualified call goes
            // past the window's own done(), which saves on acceptance, and simply closes the
            // dialog. After the failed save this is what removes the window that stayed open.
            if (edit->isVisible())
                edit->QDialog::done(QDialog::Rejected);
        });
        EditOrderRuler().ViewOrderForm(docId, false);
        // If the handler has already run, the wait ends at once. After 20 seconds the test fails
        // and prints the messages shown so far.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 20000)) << MessageTexts().join('/').toStdString();
    }

    // Types what the questionnaire needs into its frames.
    static void Fill(TrpzFrameAnket& page)
    {
        auto* contents = page.FindDocumentFrame<TrpzFrameDealContents>();
        auto* reporters = page.FindDocumentFrame<TrpzFrameAgreementReporters>();
        // An assertion in a helper ends the helper and not the test that called it, so a missing
        // frame shows up in the caller as unfilled data too.
        ASSERT_TRUE(contents && reporters);
        TKVBBatchQuery& info = contents->GeneralInfoQuery();
        // The effective date is one day after the date of the contract, 3 March against 2 March,
        // which satisfies the rule that it must not come earlier.
        info.SetFBN(QStringLiteral("dealDate"), QDateTime(QDate(2026, 3, 2), QTime()));
        info.SetFBN(QStringLiteral("effectiveDate"), QDateTime(QDate(2026, 3, 3), QTime()));
        info.SetFBN(QStringLiteral("dealStatus"), QStringLiteral("O"));
        info.SetFBN(QStringLiteral("reconciliation_type"), QStringLiteral("FULL"));
        // Post() completes the edited row inside the query. It reaches the database when the
        // window saves.
        info.Post();
        // The new row already carries its id, the document and the type REPORTER, so three fields
        // are left to enter.
        reporters->FramePersonList->AddRecordWithKeys();
        TKVBBatchQuery& persons = reporters->query();
        persons.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("CLI1"));
        persons.FieldByName(QStringLiteral("rep_party")).SetAsString(QStringLiteral("Party1"));
        persons.FieldByName(QStringLiteral("rep_dfi_type")).SetAsString(QStringLiteral("REPO"));
        persons.Post();
    }

    // In SQL, joining text with null gives null, so the columns are wrapped in coalesce to keep
    // one empty value from wiping out the line. The list of persons is not wrapped: without a
    // person the whole result is null. The inner join also needs a row in both tables.
    QString Stored()
    {
        return Column(QStringLiteral(
            "select coalesce(r.dealuti, '') || '/' || coalesce(r.maid, '') || '/' || "
            "coalesce(to_char(g.dealdate, 'YYYY-MM-DD'), '') || '/' || coalesce(g.dealstatus, '') || '/' || "
            "(select string_agg(p.code || ':' || p.person_type, ';') from rpz_persons p where p.doc_id = r.doc_id) "
            "from rpz_repo_request r join rpz_declaration_dtls g on g.doc_id = r.doc_id where r.doc_id = %1")
                          .arg(docId));
    }

    int descriptor = 0;
    int docId = 0;
};

TEST_F(RpzQuestionnaireJourney, AQuestionnaireIsEditedCheckedSavedAndReopenedInTheEditWindow)
{
    QStringList frames;
    QString reopened;
    bool saved = false;
    Walk([&](TfrmMain& window) {
        OpenInEditWindow(window, [&](TfrmEditOrder& edit, TrpzFrameAnket& page) {
            for (int i = 0; i < page.DocumentFramesCount(); ++i)
                frames << page.GetDocumentFrame(i)->objectName() + QLatin1Char(':') + page.GetDocumentFrame(i)->Caption();
            Fill(page);
            EXPECT_TRUE(page.IsModified());
            PagePictureOf(edit, QStringLiteral("rpz-questionnaire-journey.png"));
            saved = edit.Save(true);
        });
        // The document is opened again after the first window has closed, so the values read here
        // have been through the database.
        OpenInEditWindow(window, [&](TfrmEditOrder&, TrpzFrameAnket& page) {
            auto* contents = page.FindDocumentFrame<TrpzFrameDealContents>();
            auto* reporters = page.FindDocumentFrame<TrpzFrameAgreementReporters>();
            reopened = contents->query().FBNS(QStringLiteral("dealUTI")) + QLatin1Char('/') +
                       contents->GeneralInfoQuery().FBNS(QStringLiteral("dealStatus")) + QLatin1Char('/') +
                       reporters->query().FBNS(QStringLiteral("short_name"));
            // The default numbers are stored by now, so opening has nothing to fill in and the
            // page starts unmodified, unlike the first time.
            EXPECT_FALSE(page.IsModified());
        });
    });
    EXPECT_EQ(frames.join(QLatin1Char('|')),
              QStringLiteral("Frame000:Параметры документа|Frame001:Содержание договора|"
                             "Frame002:Информирующие лица по договору"));
    EXPECT_TRUE(saved) << MessageTexts().join('/').toStdString();
    // NONREF twice comes from the defaults of a registration, the date and O from Fill(), and the
    // last part is the person's code with its type.
    EXPECT_EQ(Stored(), QStringLiteral("NONREF/NONREF/2026-03-02/O/CLI1:REPORTER"));
    // The client's name was never typed; it is looked up from the code CLI1.
    EXPECT_EQ(reopened, QStringLiteral("NONREF/O/Клиент один"));
}

// The trigger raises on the first row inserted into rpz_persons. By then the request and
// declaration rows have been sent in the same save, so finding none of them afterwards proves a
// rollback. The test depends on the reporters staying the last frame.
TEST_F(RpzQuestionnaireJourney, AFailureInTheLastFramesSaveLeavesEveryTableAsItWas)
{
    // The reporters are written last; the database refuses them.
    Exec(QStringLiteral("create function rpz_refuse() returns trigger language plpgsql as $$ begin raise exception "
                        "'отказ базы данных'; end $$;"
                        "create trigger rpz_refuse before insert on rpz_persons for each row execute function "
                        "rpz_refuse()"));
    bool stillOpen = false;
    bool modified = false;
    QString failure;
    Walk([&](TfrmMain& window) {
        OpenInEditWindow(window, [&](TfrmEditOrder& edit, TrpzFrameAnket& page) {
            Fill(page);
            // OK: the window saves, reports the failure and stays open.
            edit.done(QDialog::Accepted);
            // The outcome is read here, inside the handler, because the helper closes the window
            // as soon as the handler returns.
            failure = MessageTexts().join(QLatin1Char('/'));
            stillOpen = edit.isVisible();
            // Every frame keeps its changes for another attempt.
            modified = page.FindDocumentFrame<TrpzFrameDealContents>()->IsModified();
        });
    });
    // The text raised by the trigger has to appear in the message, so the user learns the
    // database's own reason.
    EXPECT_TRUE(failure.contains(QStringLiteral("отказ базы данных"))) << failure.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(modified);
    // SetUp() puts no rows for this document into the three tables, so "as it was" means a count
    // of zero.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpz_repo_request where doc_id = %1").arg(docId)).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpz_declaration_dtls where doc_id = %1").arg(docId)).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpz_persons where doc_id = %1").arg(docId)).toInt(), 0);
}

} // namespace
