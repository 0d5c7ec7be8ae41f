// Order 63 made on its page through InstallProgram(): the depository's
// notification of a corporate action comes in by the receive run, "Распоряжение
// по сбору списка" makes the order, the corporate action chosen by its
// reference fills it,
// the check finds nothing, it is saved, written in the orders' schema and
// read back into the same row, signed with the test PKI and sent over the
// exchange folders, and printed with its reference.
#include "DepositoryReports.h"
#include "OrderJourney.h"

#include "core/text/CodePages.h"

#include "documents/manager/DocManager.h"
#include "xml/XMLDocHelper.h"
#include "pages/corporate-actions/ownerlists/AsAdvicePage.h"
#include "pages/corporate-actions/ownerlists/Order62Page.h"
#include "pages/corporate-actions/ownerlists/Order63Page.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/editor/O62OwnerList.h"

#include <QToolButton>

namespace {

// The one order 63 descriptor that SetUp() makes active; the sent package and the saved file are
// checked against the same descriptor.
constexpr int kOrder63_Order63Journey = 533;

// Walks order 63, the notice of consent and order 62 through the program's own windows, starting
// from a corporate action. SetUp() plants one action, 9063, directly in the tables, while
// ReceivedCorpAction() brings in others through the receive run. Both use the same account,
// security and dictionary code, so the dictionaries planted once serve either route. The tests
// gather what they see into local variables during Journey() and compare it afterwards.
class Order63Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        // The base may skip or fail without stopping this function, so its outcome is checked
        // before anything is planted.
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("63"), QStringLiteral("Аннулирование зарегистрированного в КВБ списка владельцев ценных бумаг"));
        // The depository's corporate action J63 with a notification of its
        // security and the participant's declared rest on an account of the group LACP.
        Exec(QStringLiteral(
            "update order_descriptors set isactive = case when order_desc_id = %1 then 'Y' else 'N' end "
            "where order_type_id = '63';"
            "insert into account_types (account_type, description, in_use) values ('ML', 'Счет ЛА', 'Y') "
            "on conflict do nothing;"
            "insert into account_type_groups (code, item_name) select 'LACP', 'LACP' where not exists "
            "(select 1 from account_type_groups where code = 'LACP');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('ML', 'LACP', 'Y');"
            "insert into accounts (account_code, account_type, person_code) values ('ML0000000063', 'ML', '%2');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, partad_name, "
            "display_order, in_use, schema_type, version, fixed_name, base_kvb_code) select 'EVNT', 'J63A', 'J63A', "
            "'Раскрытие', 'Раскрытие', 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N' where not exists (select from "
            "partad_dicts where partad_dict_id = 'EVNT' and kvb_code = 'J63A')")
                 .arg(kOrder63_Order63Journey)
                 .arg(kJourneyOwnCode));
        // The action and its notification are two documents, each with its own row; both ids are
        // needed before the dependent rows can be inserted.
        const int caDoc = Doc(QStringLiteral("CORPACT"), QStringLiteral("KD-63"));
        const int adviceDoc = Doc(QStringLiteral("OLADVICE"), QStringLiteral("UV-63"));
        // The id 9063 links the action, the notification and the rest, and the notice tests pass
        // it straight to CreateAsAdvice().
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code, fixing_dat, "
                            "issuer_cod, issuer_nam, r_d_code) values (9063, %1, 'CA-J63', 'J63A', "
                            "timestamp '2026-11-15 00:00:00', 'ISS063', 'АО Эмитент', 'VOLU');"
                            "insert into ol_advice (doc_id, corp_action_id, reference) values (%2, 9063, 'CA-J63');"
                            "insert into ol_advice_secur (doc_id, ol_secur_id, security_c) values (%2, 9063, 'SEC063');"
                            "insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, rest) values (9063, 9063, '1', 'ML0000000063', 'SEC063', '100')")
                 .arg(caDoc)
                 .arg(adviceDoc));
    }

    // Inserts a bare documents row and answers its generated id; the row of the document's own
    // table is left to the caller.
    int Doc(const QString& type, const QString& number)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-11-20 10:00:00', '%1', '%2', "
                                     "'OLPROGRESS', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(type, number))
            .toInt();
    }

    // The document opened in its edit window from the list of its category;
    // the window is given up after the handler.
    void OpenListed(TfrmMain& window, int docId, const std::function<void(TfrmEditOrder&)>& inWindow)
    {
        // The open action works on the list's document, so the document has to be found and shown
        // there first.
        ASSERT_TRUE(ShowInList(window, docId, ListingCategory(docId))) << docId;
        // The answer is queued before the action is triggered, so it is in place when the modal
        // window appears.
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            // Another modal window, such as a message box, fails here and is named by its class.
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            inWindow(*edit);
            // The answer No is set before closing, in case the window asks whether to keep its
            // changes.
            journeyMessages.Answer(IDNO);
            // The handler may already have closed the window itself.
            if (edit->isVisible())
                edit->reject();
        });
        Trigger(window, "acOpenDoc");
        // The script and its captured references are local, so the function waits for the handler
        // to finish before returning; a walk that stalls fails after 10 seconds with the messages
        // shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
    }

    // The depository's notification of a corporate action (GS061, with the
    // participant's declared rest of SEC063 on its LACP account) in a package
    // of the exchange folder, taken by "Получить документы" as a user does;
    // answers the corporate action the notification made.
    int ReceivedCorpAction(TfrmMain& window, const QString& reference)
    {
        // The exchange goes through two folders of the test's own: packages are received from "in"
        // and orders are sent to "out".
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        // The action type J63A and the account ML0000000063 repeat what SetUp() planted, and the
        // person is the participant's own code. Changing one side alone would break the match
        // between the notification and the dictionaries.
        const TReportFiles notification = OwnerListNotification(
            {.reference = reference, .corpActionType = QStringLiteral("J63A"), .recordDate = QDate(2026, 11, 15),
             .issuerCode = QStringLiteral("ISS063"), .issuerName = QStringLiteral("АО Эмитент"),
             .listType = QStringLiteral("VOLU"), .person = kJourneyOwnCode, .reportId = 6301},
            {{QStringLiteral("ML0000000063"), QStringLiteral("SEC063"), QStringLiteral("100")}});
        // The package must lie in the import folder before the receive action runs, since that run
        // is what picks it up.
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0063.CRY")),
                               {{QStringLiteral("advice.zip"), ZippedFiles(notification)}});
        Trigger(window, "acReceiveDocs");
        // Answers 0 when the run made no corporate action of this reference, which is why callers
        // require a value above 0.
        return Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) from ol_corp_actions where reference = '%1'")
                          .arg(reference))
            .toInt();
    }

    // The order's row as one text. concat_ws leaves out nulls together with their separator, so a
    // missing field shortens the text: without base_on it would end at ISS063.
    QString Stored(int docId)
    {
        return Column(QStringLiteral("select concat_ws('|', reference, corp_type_code, to_char(fixing_date, 'YYYY-MM-DD'), "
                                     "depo_acc_code, issuer_code, base_on) from order63 where doc_id = %1")
                          .arg(docId));
    }
};

// Follows one order from the received notification to the printed form. The steps depend on each
// other: the action must exist before its reference is typed, the order must be saved before it is
// signed, and the file is written, loaded back and printed after sending.
TEST_F(Order63Journey, AnOrderMadeOnItsPageForAReceivedNotificationIsCheckedWrittenSignedSentAndPrinted)
{
    int corpAction = 0;
    QString notifications;
    int docId = 0;
    QString pageId;
    QStringList checked;
    // Starts with a text that cannot match the expected empty one, so a walk that stops early is
    // not taken for a valid file; packageFault does the same.
    QString written = QStringLiteral("(not written)");
    int loaded = 0;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    Journey([&](TfrmMain& window) {
        // The participant's code must equal the one SetUp() gave the account's owner and the one
        // in the notification.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        // Stays in force to the end of the walk, so a key password can be answered both while
        // receiving and while signing.
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        corpAction = ReceivedCorpAction(window, QStringLiteral("CA-R63"));
        // string_agg joins the rows with commas, so a second notification of this reference would
        // show up in the comparison instead of being overlooked.
        notifications = Column(QStringLiteral("select string_agg(d.doc_type || '|' || d.doc_status, ',') from ol_advice a "
                                              "join documents d on d.doc_id = a.doc_id where a.reference = 'CA-R63'"));
        // Without the action the reference typed on the page would have nothing to find, so the
        // walk ends here with the program's messages.
        ASSERT_GT(corpAction, 0) << Texts().join(QLatin1Char('/')).toStdString();
        // Taken after the receive run, which makes documents of its own; a later id above this one
        // therefore comes from the order dialog.
        const int before = LastDocId();
        MadeFromNewOrderDialog(window, QStringLiteral("63"), [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            auto* page = edit.findChild<TfrmOrder63View*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The page may sit deeper inside a tab's widget, so the tab is matched by ancestry as
            // well as by identity.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            // Lets the page handle being shown before its fields are typed into.
            QApplication::processEvents();
            // Only the reference and the reason are typed. The action's type, date, account and
            // issuer have to come from the chosen corporate action, and Stored() checks them
            // later.
            Type(*page->edReferenceKD, QStringLiteral("CA-R63"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("EDBASEON")), QStringLiteral("Ошибка в списке"));
            Picture(edit, QStringLiteral("order63-journey-filled.png"));
            checked = CheckAndSave(edit);
            // Errors still held by the syntax checker are added to the check's own messages, so
            // the single expected line also proves that this list is empty.
            for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
                checked << info.Description;
        }, 900, "acCreateNewDirection");
        docId = LastDocId();
        // Guards the rest of the walk: without a new document the steps below would sign and send
        // some earlier one.
        ASSERT_GT(docId, before);
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        // The same script object answers the windows of signing and later those of the print
        // preview.
        statuses = SignedAndSent(window, docId, script, sent);
        // Fills the order's XML and the fault found in the package; an empty fault is the good
        // outcome.
        ReadSentOrder(sent, kOrder63_Order63Journey, orderXml, packageFault);
        // The file "Выгрузить" writes keeps to the schema and loads back into the same row.
        const QString file = m_exchange.file(QStringLiteral("order63.xml"));
        // The actions work on the document shown in the list, so the order is brought back there
        // before saving and again before printing, after another document has been loaded.
        ASSERT_TRUE(ShowInList(window, docId, category));
        // The name is set before the action, as the save dialog is answered with it.
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        // A refusal by the schema is kept as text and reported after the walk, so loading back and
        // printing are still tried. The text is cleared only once validation has returned.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, kOrder63_Order63Journey});
            written.clear();
        } catch (const Exception& e) {
            written = e.message();
        }
        // The file is loaded as a document of its own, whose id is used below to compare its row
        // with the original's.
        loaded = LoadedBack(docId, file);
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order63-journey-print.pdf"));
    });
    EXPECT_EQ(notifications, QStringLiteral("OLADVICE|RCVD"));
    EXPECT_EQ(pageId, QStringLiteral("63_01"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << checked.join(QLatin1Char('/')).toStdString();
    // The reference and the last field were typed; J63A, the record date 2026-11-15, the account
    // and ISS063 come from the notification built in ReceivedCorpAction().
    EXPECT_EQ(Stored(docId), QStringLiteral("CA-R63|J63A|2026-11-15|ML0000000063|ISS063|Ошибка в списке"));
    EXPECT_EQ(written, QString()) << written.toStdString();
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', reference, depo_acc_code, base_on) from order63 where doc_id = %1")
                         .arg(loaded)),
              QStringLiteral("CA-R63|ML0000000063|Ошибка в списке"));
    // Each entry pairs an action with the status it left, so this looks for the sending step alone
    // and leaves the entries of the other steps unchecked.
    EXPECT_TRUE(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSendDoc:WCONF")))
        << statuses.join(QLatin1Char(' ')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    EXPECT_TRUE(orderXml.contains(QStringLiteral("CA-R63"))) << orderXml.toStdString();
    // The parts are plain char literals with Cyrillic text, hence the conversion from UTF-8.
    for (const char* part : {"Референс КД КВБ", "CA-R63", "Номер счета депо", "ML0000000063"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// The notice of consent that the document manager makes from the corporate
// action opens on its own page, which shows the corporate action's
// reference and list type.
TEST_F(Order63Journey, TheNoticeOfConsentMadeFromTheCorporateActionOpensOnItsPage)
{
    PutInUse(QStringLiteral("ASADVICE"), QStringLiteral("Уведомление о согласии"));
    // Both texts are set only by the handler in the window, so they stay empty and fail the checks
    // if the page does not open.
    QString noticePage;
    QString noticeShown;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // Uses the action planted by SetUp(), so this test needs no receive run and no exchange
        // folders.
        const int notice = DocManager().CreateAsAdvice(9063);
        ASSERT_GT(notice, 0) << Texts().join(QLatin1Char('/')).toStdString();
        OpenListed(window, notice, [&](TfrmEditOrder& edit) {
            auto* page = edit.findChild<TfrmAsAdviceView*>();
            ASSERT_NE(page, nullptr);
            noticePage = page->Description().id;
            // The edit's own text is the reference and its name part is the list type; VOLU is the
            // r_d_code planted with the action.
            noticeShown = page->edReferenceKD->Text() + QLatin1Char('/') + page->edReferenceKD->NameStr();
            Picture(edit, QStringLiteral("asadvice-journey.png"));
        });
    });
    EXPECT_EQ(noticePage, QStringLiteral("AsAdvice"));
    EXPECT_EQ(noticeShown, QStringLiteral("CA-J63/VOLU"));
}

// The notice written as "Выгрузить" writes it: a well-formed file read back
// with the notice's number, the participant and the corporate action's
// reference; its print form shows the reference under the page's caption
// between the orders' header and signature.
TEST_F(Order63Journey, TheNoticeOfConsentIsWrittenReadBackAndPrinted)
{
    PutInUse(QStringLiteral("ASADVICE"), QStringLiteral("Уведомление о согласии"));
    int notice = 0;
    QString number;
    QStringList readBack;
    QString printed;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        notice = DocManager().CreateAsAdvice(9063);
        ASSERT_GT(notice, 0) << Texts().join(QLatin1Char('/')).toStdString();
        // The number is given when the notice is made, so it is read from the database for
        // comparison with the file and the print form.
        number = Column(QStringLiteral("select doc_num from documents where doc_id = %1").arg(notice));
        const int category = ListingCategory(notice);
        ASSERT_TRUE(ShowInList(window, notice, category)) << "category " << category;
        const QString file = m_exchange.file(QStringLiteral("notice.xml"));
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        TXMLDocHelper xml;
        // Switched off before loading, so the parse error below speaks only of whether the file is
        // well formed.
        xml.SetValidateOnParse(false);
        xml.LoadFromFile(file);
        ASSERT_EQ(xml.ParseError().ErrorCode, 0) << xml.ParseError().Reason.toStdString();
        ASSERT_NE(xml.Root(), nullptr);
        // The root's name comes from the XML library as unsigned UTF-8 bytes, hence the cast
        // before conversion.
        readBack << QString::fromUtf8(reinterpret_cast<const char*>(xml.Root()->name))
                 << xml.AttrText(xml.Root(), QStringLiteral("state"));
        // Appended in the order of the expected list below; the two must be changed together.
        for (const char* name : {"reg_num", "deponent_code", "reference"})
            readBack << xml.GetText(xml.Root(), QString::fromLatin1(name));
        JourneyModalScript script;
        ASSERT_TRUE(ShowInList(window, notice, category));
        printed = PreviewedPdf(window, script, QStringLiteral("notice-journey-print.pdf"));
    });
    // An empty number would match an empty reg_num and a caption that lacks it, so it is ruled out
    // first.
    ASSERT_FALSE(number.isEmpty());
    // The participant's code is taken from the notice's own orders row, so the file is compared
    // with what was stored and not with a constant.
    EXPECT_EQ(readBack, (QStringList{QStringLiteral("cons_notice"), QStringLiteral("ORIG_TO_KVB"), number,
                                     Column(QStringLiteral("select contrag_c from orders where doc_id = %1").arg(notice)),
                                     QStringLiteral("CA-J63")}))
        << readBack.join(QLatin1Char('/')).toStdString();
    for (const QString& part : {QStringLiteral("Уведомление о согласии № ") + number, QStringLiteral("Получатель"),
                                QStringLiteral("Инициатор"), QStringLiteral("Референс КД КВБ"), QStringLiteral("CA-J63"),
                                QStringLiteral("(подпись)")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// Order 62 made for the corporate action of a received notification opens
// from the list on its page with the action's rest in its summary, and "Список / изменения" opens the
// owner-list editor; the corporate action's own window makes the notice of
// consent with its button, and the notice opens on its page.
TEST_F(Order63Journey, Order62AndTheNoticeMadeForTheCorporateActionOpenOnTheirPages)
{
    PutInUse(QStringLiteral("62"), QStringLiteral("Список владельцев ценных бумаг"));
    PutInUse(QStringLiteral("ASADVICE"), QStringLiteral("Уведомление о согласии"));
    // Descriptor 503 is left as the only active one of type 62, so the new order is made in that
    // format.
    Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = 503 then 'Y' else 'N' end "
                        "where order_type_id = '62'"));
    QString orderPage;
    // The row count and the number of notices start at -1, which tells a step that was not reached
    // from one that found nothing.
    int summaryRows = -1;
    int editorsShown = 0;
    QString noticePage;
    QString noticeShown;
    int notices = -1;
    ScopedDialogRunner runner(AnswerJourneyKeyPassword);
    int corpAction = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        corpAction = ReceivedCorpAction(window, QStringLiteral("CA-R62"));
        ASSERT_GT(corpAction, 0) << Texts().join(QLatin1Char('/')).toStdString();
        // The account is the one whose rest came with the notification; the summary's single row
        // depends on that match.
        const int order = DocManager().CreateOrder62(corpAction, QStringLiteral("ML0000000063"), QString());
        ASSERT_GT(order, 0) << DocManager().LastError().toStdString();
        // Counts the editor and answers with the result of a cancelled dialog. The hook is set on
        // the class and holds a reference to a local counter, so it is cleared as soon as the
        // order's window has closed.
        TfrmOrder62View::SetEditorShownHook([&](TfrmO62_OwnerList&) {
            ++editorsShown;
            return int(QDialog::Rejected);
        });
        OpenListed(window, order, [&](TfrmEditOrder& edit) {
            auto* page = edit.findChild<TfrmOrder62View*>();
            ASSERT_NE(page, nullptr);
            orderPage = page->Description().id;
            // One row is expected, as the notification declares a rest of one security.
            summaryRows = page->frmOlSummary->grid->model()->rowCount();
            if (auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                        tabs->setCurrentIndex(i);
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order62-journey-page.png"));
            // Pressed last, because OpenListed() gives the window up as soon as this handler
            // returns.
            page->btShowRegisterList->click();
        });
        TfrmOrder62View::SetEditorShownHook({});

        // The corporate action's window: its button makes the notice, which
        // opens once that window has closed.
        const int corpActionDoc = Scalar(QStringLiteral("select doc_id from ol_corp_actions where corp_action_id = %1").arg(corpAction)).toInt();
        ASSERT_TRUE(ShowInList(window, corpActionDoc, ListingCategory(corpActionDoc)));
        JourneyModalScript script;
        // The first of two steps taken in the order the windows appear: this one answers the
        // corporate action's window and the next one the notice. Both are queued before the action
        // is triggered.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* button = edit->findChild<QToolButton*>(QStringLiteral("btnAsAdvice"));
            ASSERT_NE(button, nullptr);
            button->click();
            // Closed here only if the button has left it open, since the notice waits for this
            // window to go.
            if (edit->isVisible())
                edit->reject();
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            // A missing page is not asserted here: the texts stay empty and fail after the walk,
            // while the window is still closed properly below.
            if (auto* page = edit->findChild<TfrmAsAdviceView*>()) {
                noticePage = page->Description().id;
                noticeShown = page->edReferenceKD->Text() + QLatin1Char('/') + page->edReferenceKD->NameStr();
            }
            // Counted while the notice's window is still open, so the row must exist before that
            // window is answered; exactly one shows that a single press made a single notice.
            notices = Scalar(QStringLiteral("select count(*) from as_advice where corp_action_id = %1").arg(corpAction)).toInt();
            Picture(*edit, QStringLiteral("asadvice-journey-button.png"));
            journeyMessages.Answer(IDNO);
            if (edit->isVisible())
                edit->reject();
        });
        Trigger(window, "acOpenDoc");
        // Allows longer than OpenListed() does, as two windows have to open and close in turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 15000)) << Texts().join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(orderPage, QStringLiteral("62_01"));
    EXPECT_EQ(summaryRows, 1);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(noticePage, QStringLiteral("AsAdvice"));
    // The reference is the one received in this test, not the planted CA-J63, which shows that the
    // notice belongs to the action whose window was open.
    EXPECT_EQ(noticeShown, QStringLiteral("CA-R62/VOLU"));
    EXPECT_EQ(notices, 1);
}

} // namespace
