// A corporate action through InstallProgram(): the depository's notification
// taken by the receive run, the corporate action it made opened from the
// document list in the edit window on its pages, its rests corrected from the notification's
// tables, the window opened again on them, and the data the depository
// refused shown with the refused owners' codes published for the amending order.
#include "DepositoryReports.h"
#include "OrderJourney.h"

#include "documents/manager/DocManager.h"
#include "editing/window/DescribedPage.h"
#include "pages/corporate-actions/ownerlists/OwnerListCorpActPages.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>

namespace {

// Fixture whose three int members carry one corporate action through the test. ReceiveNotification
// has to run first: it fills them from the database, and RefusedOwners and MainRests then put
// corpAction into their SQL.
class CorpActionJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before any SQL is run against a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("62"), QStringLiteral("Список владельцев ценных бумаг"));
        // Leaves descriptor 503 as the one active format of order type 62. The account
        // ML0000000161 ties the steps together: the notification's row, the order and the refused
        // list all name it, and it belongs to the participant's own code.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = 503 then 'Y' else 'N' "
                            "end where order_type_id = '62';"
                            "insert into account_types (account_type, description, in_use) values ('ML', 'Счет ЛА', 'Y') "
                            "on conflict do nothing;"
                            "insert into accounts (account_code, account_type, person_code) values "
                            "('ML0000000161', 'ML', '%1')")
                 .arg(kJourneyOwnCode));
    }

    // The depository's notification of the corporate action CA-J161 (the
    // participant's declared rest of 100 SEC161) in a package of the exchange
    // folder, taken by "Получить документы" as a user does; notes the
    // corporate action and the notification the importer made.
    void ReceiveNotification(TfrmMain& window)
    {
        // The exchange settings, both folders and the package must be in place before
        // acReceiveDocs is triggered, because the run is started with no arguments and has only
        // these to go by.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        const TReportFiles notification = OwnerListNotification(
            {.reference = QStringLiteral("CA-J161"), .corpActionType = QStringLiteral("DSCL"),
             .recordDate = QDate(2026, 11, 15), .issuerCode = QStringLiteral("ISS161"),
             .issuerName = QStringLiteral("АО Эмитент"), .listType = QStringLiteral("VOLU"), .person = kJourneyOwnCode,
             .reportId = 16101},
            {{QStringLiteral("ML0000000161"), QStringLiteral("SEC161"), QStringLiteral("100")}});
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0161.CRY")),
                               {{QStringLiteral("advice.zip"), ZippedFiles(notification)}});
        Trigger(window, "acReceiveDocs");
        // An aggregate returns a row even when nothing matches, and coalesce turns its null into
        // 0. A notification that was not taken therefore leaves corpAction at 0, which the test's
        // ASSERT_GT catches.
        corpAction =
            Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) from ol_corp_actions where reference = 'CA-J161'"))
                .toInt();
        caDoc = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from ol_corp_actions where corp_action_id = %1")
                           .arg(corpAction))
                    .toInt();
        adviceDoc = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from ol_advice where corp_action_id = %1")
                               .arg(corpAction))
                        .toInt();
    }

    int Doc(const QString& type, const QString& status, const QString& number)
    {
        // The three-argument arg() fills the markers by number, not by position in the text: %3,
        // the number, stands before %2, the status. The returning clause hands back the new
        // doc_id, so no second query is needed.
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-11-20 10:00:00', '%1', '%3', "
                                     "'%2', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(type, status, number))
            .toInt();
    }

    // A registered list of the order with owners of the codes, and the
    // depository's report on it refusing them.
    void RefusedOwners(int order, const QStringList& codes)
    {
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c, register_list_category) "
                            "values (91621, %1, 'ML0000000161', 'ADD')")
                 .arg(order));
        // Incremented before use, so the codes 123 and 12 get the ids 91631 and 91632. Both rows
        // hang on list 91621 inserted above.
        int id = 91630;
        for (const QString& code : codes) {
            ++id;
            Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                                "shareholder_code, sh_dtl_code, name) values (%1, 91621, 'ADD', '%2', '%2', 'Владелец %2')")
                     .arg(id)
                     .arg(code));
        }
        // The number and date set here are what the combo box entry is later expected to show:
        // OUT-161 and 2026-11-03 become "№ OUT-161 от 03.11.2026".
        Exec(QStringLiteral("update orders set contr_d_id = 'OUT-161', createdate = timestamp '2026-11-03' where "
                            "doc_id = %1")
                 .arg(order));
        // The report document is made first because its doc_id goes into both the reports row,
        // which leads back to the order, and each refusal row below.
        const int report = Doc(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("R-161"));
        Exec(QStringLiteral("insert into reports (doc_id, report_id, order_doc_id) values (%1, 9161, %2)")
                 .arg(report)
                 .arg(order));
        // Gives the refusal rows the ids 91641, 91642 and so on in the order of codes. Each row
        // carries result 'E' and joins the corporate action to the report, so corpAction must
        // already be set.
        int row = 0;
        for (const QString& code : codes)
            Exec(QStringLiteral("insert into ol_corp_action_cklst (corp_action_id, doc_id, ol_cacklst_id, report_id, "
                                "result, shareholde, name, error_code, processed) values (%1, %2, %3, 9161, 'E', '%4', "
                                "'Владелец %4', 7, 'N')")
                     .arg(corpAction)
                     .arg(report)
                     .arg(91640 + ++row)
                     .arg(code));
    }

    // The ids of the pages of the edit window in their tabs' order.
    static QStringList PageIds(TfrmEditOrder& edit)
    {
        QStringList ids;
        auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        if (!tabs)
            return ids;
        // Yields one entry per tab, so positions in the result match positions in the window. A
        // tab may be the described page itself or merely contain it, hence the cast first and the
        // child search second.
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* tab = tabs->widget(i);
            auto* page = qobject_cast<TfrmDescribedPage*>(tab);
            if (!page)
                page = tab->findChild<TfrmDescribedPage*>();
            // The placeholder keeps a tab without a described page in the list, so the comparison
            // with the expected ids fails at that place instead of silently shortening.
            ids << (page ? page->Description().id : QStringLiteral("?"));
        }
        return ids;
    }

    // Finds the page by its class and brings its tab to the front. Returns null when the window
    // has no such page, which callers test; without the tab control the page is still returned,
    // but no tab is switched.
    template <class Page>
    static Page* Shown(TfrmEditOrder& edit)
    {
        auto* page = edit.findChild<Page*>();
        auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        if (!page || !tabs)
            return page;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                tabs->setCurrentIndex(i);
        // Lets the tab change and its repaint be handled before the caller takes a picture or uses
        // the page.
        QApplication::processEvents();
        return page;
    }

    // Gives each rest of type 1 as one string, such as "ML0000000161:SEC161:100". Sorting on that
    // string makes the result independent of the order in which rows are stored.
    QStringList MainRests()
    {
        return Values(QStringLiteral("select depo_acc_c || ':' || security_c || ':' || rest from ol_corp_action_rests "
                                     "where corp_action_id = %1 and rest_type = '1' order by 1")
                          .arg(corpAction));
    }

    // Returns the first column of every row. A query that fails gives an empty list, since next()
    // is false on an inactive query, so an error shows up as a mismatch in the caller's
    // comparison.
    QStringList Values(const QString& sql)
    {
        QStringList values;
        QSqlQuery q(db());
        q.exec(sql);
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    // Zero stands for "not received"; the test insists on values above it before going on.
    int corpAction = 0;
    int caDoc = 0;
    int adviceDoc = 0;
};

TEST_F(CorpActionJourney, TheReceivedNotificationMakesACorporateActionWhoseRestsAreCorrectedAndWhoseRefusedOwnersArePublished)
{
    // Results are kept outside the lambda because they are checked after Journey returns. A failed
    // ASSERT inside leaves only the lambda, so those checks still run, on whatever was collected
    // by then.
    QStringList pages;
    QStringList reopenedPages;
    QStringList entries;
    QString codes;
    int order = 0;
    // The package's key is opened with the participant's password.
    ScopedDialogRunner runner(AnswerJourneyKeyPassword);
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        ReceiveNotification(window);
        ASSERT_GT(corpAction, 0) << Texts().join(QLatin1Char('/')).toStdString();
        ASSERT_GT(adviceDoc, 0) << Texts().join(QLatin1Char('/')).toStdString();

        // The rests went wrong after the notification was taken, and the
        // corporate action was marked as needing no list.
        Exec(QStringLiteral("update ol_corp_action_rests set rest = '90' where corp_action_id = %1 and rest_type = '1';"
                            "update documents set doc_status = 'OLNREQUIRED' where doc_id = %2")
                 .arg(corpAction)
                 .arg(caDoc));
        order = DocManager().CreateOrder62(corpAction, QStringLiteral("ML0000000161"), QString());
        ASSERT_GT(order, 0) << Texts().join(QLatin1Char('/')).toStdString();
        // The codes are deliberately not in sorted order, so the expected "123;12" also shows that
        // the order of the refusal rows is kept.
        RefusedOwners(order, {QStringLiteral("123"), QStringLiteral("12")});
        // acOpenDoc is triggered without a document id, so the corporate action has to be brought
        // up in the list beforehand.
        ASSERT_TRUE(ShowInList(window, caDoc, ListingCategory(caDoc))) << caDoc;
        // Both steps are queued before the window is opened. The test triggers acOpenDoc once, so
        // the second step is reached only if the correction itself leads to the window being
        // opened again.
        JourneyModalScript script;
        // The corporate action on its pages: the rests corrected from the notification's row, answered Yes.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            pages = PageIds(*edit);
            if (Shown<TfrmOLCorpActTitle>(*edit))
                Picture(*edit, QStringLiteral("corpact-journey-title.png"));
            if (Shown<TfrmOLCorpActRest>(*edit))
                Picture(*edit, QStringLiteral("corpact-journey-rests.png"));
            auto* docs = Shown<TfrmOLCorpActDocs>(*edit);
            if (!docs) {
                ADD_FAILURE() << pages.join(QLatin1Char(',')).toStdString();
                // The modal window has to be closed on this early exit too, or it would stay open
                // and hold up the journey.
                edit->reject();
                return;
            }
            TKVBQuery* rows = docs->List(QStringLiteral("grDocs"));
            // CorrectRests takes no argument, so the list is first moved to the notification's
            // row.
            if (!rows || !rows->Locate(QStringLiteral("doc_id"), adviceDoc)) {
                ADD_FAILURE() << "the notification is not listed";
                edit->reject();
                return;
            }
            // The answer is set beforehand because the question is asked while CorrectRests is
            // running.
            journeyMessages.Answer(IDYES);
            docs->CorrectRests();
            // The correction may already have closed the window, so it is rejected only if still
            // visible.
            if (edit->isVisible())
                edit->reject();
        });
        // Reopened after the correction: the refused data with the owners' codes the amending order takes.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            reopenedPages = PageIds(*edit);
            auto* unreg = Shown<TfrmOLCorpActUnregListView>(*edit);
            if (!unreg) {
                ADD_FAILURE() << reopenedPages.join(QLatin1Char(',')).toStdString();
                edit->reject();
                return;
            }
            for (int i = 0; i < unreg->cbUnregisterList->count(); ++i)
                entries << unreg->cbUnregisterList->itemText(i);
            unreg->cbUnregisterList->setCurrentIndex(0);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("corpact-journey-unreg.png"));
            // Read after the entry is chosen and events are processed. A missing store gives an
            // empty string, which fails the comparison at the end instead of crashing here.
            codes = unreg->DocParamStore ? unreg->DocParamStore->GetPBNS(QStringLiteral("ShareholderCodes")) : QString();
            journeyMessages.Answer(IDNO);
            if (edit->isVisible())
                edit->reject();
        });
        Trigger(window, "acOpenDoc");
        // Waits up to 20 seconds for both steps; the short wait after it gives late windows time
        // to be noted as unexpected.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 20000)) << Texts().join(QLatin1Char('/')).toStdString();
        QTest::qWait(200);
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(pages, (QStringList{QStringLiteral("ol_corpact_title"), QStringLiteral("ol_corpact_rest"),
                                  QStringLiteral("ol_corpact_reqv"), QStringLiteral("ol_corpact_format"),
                                  QStringLiteral("ol_corpact_list"), QStringLiteral("ol_corpact_unreg"),
                                  QStringLiteral("ol_corpact_docs")}))
        << pages.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(reopenedPages, pages);
    // The rest was set to 90 before the window was opened, so 100 can only come from the
    // correction.
    EXPECT_EQ(MainRests(), QStringList{QStringLiteral("ML0000000161:SEC161:100")});
    // The status was set to OLNREQUIRED earlier, so this shows that correcting the rests also
    // changed it.
    EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(caDoc)),
              QStringLiteral("OLNEW"));
    // Two refused owners on one report give a single entry, named after the order, with both codes
    // published under it.
    EXPECT_EQ(entries, QStringList{QStringLiteral("№ OUT-161 от 03.11.2026")});
    EXPECT_EQ(codes, QStringLiteral("123;12"));
}

} // namespace
