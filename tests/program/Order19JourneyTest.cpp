// A deal with a second part (order 19/4) through InstallProgram(), the
// start's format questions answered Yes with the collateral service on: made
// from the new-order dialog, filled on its newest page with both blocks, the
// deal, the second part, a base document and two lines, checked and saved;
// written to its exchange file, which keeps to the orders' schema and loads
// back into the same rows; and printed.
#include "OrderJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/SecList.h"
#include "pages/orders-operations/Order199Page.h"
#include "pages/orders-operations/Order199View1.h"
#include "pages/orders-operations/Order19Page.h"
#include "xml/docs/OrderLoader.h"

#include <QComboBox>

#include "QStringPrinter.h"

namespace {

// Takes deal and withdrawal orders through the main window: filled on their page, checked, saved,
// passed on as XML and printed. The fixture writes the profile and dictionaries before a test
// starts the program, and Stored gives a deal's rows as one line of text. Each test works inside a
// Journey callback that records what it sees in locals, then compares them with the database, the
// XML and the text of the printed PDF once the callback has ended. The steps build on one another:
// the XML and the print come from the saved order, so saving has to succeed first.
class Order19Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // The lines below use m_folder and the database, so nothing may run after a base SetUp
        // that skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The workstation sends settlement orders: the start makes their newest formats active.
        m_folder->dir().write(QStringLiteral("profile/zelt.ini"), QByteArray("[Params]\r\nENABLE_SUO=yes\r\n"));
        // The operation put in use with the users' right to it; the place of
        // trade, the general agreement and the base documents' kinds.
        Exec(QStringLiteral(
            "update order_codes set in_use = 'Y' where order_type_id = '19/4';"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '19/4', null) "
            "on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id = '19/4' and not exists (select from s_users_doc_rights x where x.group_id = g.group_id "
            "and x.doc_type_code_rec_id = r.rec_id);"
            "insert into place_trade (code_place, name_place) values ('T19PL', 'Биржа');"
            "insert into currencies (currency_code, name) select 'RUB', 'Рубль' "
            "where not exists (select 1 from currencies where currency_code = 'RUB');"
            "insert into suo_agreem (code, name, in_use) values ('UKNW', 'Неизвестно', 'Y');"
            "delete from partad_dicts where partad_dict_id = 'BASE';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code, base_price) values "
            "('BASE', 'GENA', 'GENA', 'Генеральное соглашение', 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N')"));
    }

    // The order's rows; the clients of the blocks, which the exchange file does not carry, when asked.
    static QString Stored(int docId, bool clients = true)
    {
        // The arg calls fill the lowest marker left, so the id has to go in first and the two
        // client columns second, as %2 and %3. With clients false both become empty text and the
        // columns drop out of the list. concat_ws skips nulls without leaving a gap, so a missing
        // value shortens the line and still breaks the comparison. Lines are sorted by security
        // code to keep the text stable.
        return QStringLiteral(
                   "select concat_ws('/', b.con_code, %2 b.dep_acc_c, b.sec_c, %3 b.corr_acc_c, "
                   "b.corr_sec_c, b.deal_num, to_char(b.deal_date, 'YYYY-MM-DD'), b.place_of_trade, b.pay_sum, "
                   "b.pay_curr, b.obligation_type, b.exposure_num, to_char(b.termntn_dt, 'YYYY-MM-DD'), b.annu_rate, "
                   "(select string_agg(d.kvb_code || ':' || d.doc_name, ',') from order_doc_bases d "
                   "where d.doc_id = b.doc_id), "
                   "(select string_agg(s.sec_code || ':' || s.quantity, ',' order by s.sec_code) from order_sec s "
                   "where s.doc_id = b.doc_id)) from order19 b where b.doc_id = %1")
            .arg(docId)
            .arg(clients ? QStringLiteral("b.client_s,") : QString(), clients ? QStringLiteral("b.client_r,") : QString());
    }
};

// An ASSERT in a callback ends only that callback, so the locals start at values the final checks
// reject: schemaFault holds "(not written)" and both ids are 0. A journey that stops halfway
// therefore cannot pass.
TEST_F(Order19Journey, TheDealWithASecondPartIsMadeFilledSavedWrittenAndLoadedBack)
{
    // The id of the new order is not handed back by the dialog, so it is recognised later as a
    // last id greater than this one.
    const int before = LastDocId();
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    QString pageId;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order19.xml"));
    // Read once, so the dates typed into the page and those in the expected text come from the
    // same day even if the run crosses midnight.
    const QDate today = Clock::now().date();
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("19/4"), [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            edit.resize(1200, 1000);
            auto* page = edit.findChild<TfrmOrder19BaseView*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The page may be the tab's own widget or lie deeper inside it. isAncestorOf is false
            // for a widget and itself, hence the separate comparison. The tab is brought to the
            // front so that the fields are filled on a visible page.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The ASSERT leaves only this helper, so a missing control is reported by name and the
            // remaining fields are still filled.
            const auto code = [&](const char* name, const QString& text) {
                auto* control = page->Control<TCodeEdit>(QString::fromLatin1(name));
                ASSERT_NE(control, nullptr) << name;
                Type(*control, text);
            };
            // Searching for QLineEdit also finds classes derived from it, which lets one helper
            // serve text, date and amount fields.
            const auto line = [&](const char* name, const QString& text) {
                auto* control = page->findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(control, nullptr) << name;
                TypeLine(*control, text);
            };
            // Both blocks by account and section, the deal and its money.
            code("ceContragent", QStringLiteral("T10DEP2"));
            code("ceCLIENTS", QStringLiteral("T10DEP1"));
            code("CEDepoOut", QStringLiteral("MS0000000011"));
            code("CESchetOut", QStringLiteral("00000000000000001"));
            code("ceCLIENTR", QStringLiteral("T10DEP2"));
            code("CEDepoIn", QStringLiteral("MS0000000033"));
            code("CESchetIn", QStringLiteral("00000000000000003"));
            line("edDealNum", QStringLiteral("DEAL19"));
            line("edDateDeal", today.toString(QStringLiteral("dd.MM.yyyy")));
            code("cePlaceTrade", QStringLiteral("T19PL"));
            // The amount is typed with one decimal and comes back from the database with two, as
            // 1000.50 in the expected text.
            line("DBSum", QStringLiteral("1000.5"));
            code("CECurrency", QStringLiteral("RUB"));
            // The second part under an agreement of an unknown kind, its parameters left open.
            code("ObligationTypeDBCodeEdit", QStringLiteral("UKNW"));
            line("ExposureNumDBEdit", QStringLiteral("EXP19"));
            // Typed as day, month and year, but compared in ISO form, because Stored formats the
            // column that way.
            line("TermntnDtDBDateEdit", today.addDays(30).toString(QStringLiteral("dd.MM.yyyy")));
            line("AnnuRateEdit", QStringLiteral("7.5"));
            // The general agreement as the base document, and two lines.
            page->frmOrderDocBases->AddRecordWithKeys();
            // No Append is called here: AddRecordWithKeys has just started the row, and these
            // fields complete it until Post closes it.
            TKVBBatchQuery& bases = page->DocBases();
            bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("GENA"));
            bases.FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("GENA"));
            bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Генеральное соглашение"));
            bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("G1"));
            bases.FieldByName(QStringLiteral("ddoc_date"))
                .SetAsDateTime(QDateTime(today.addDays(-10), QTime(0, 0)));
            bases.Post();
            page->frmOrderDocBases->SetModified(true);
            TKVBBatchQuery& lines = page->frmSecList->tblSecList();
            // One quantity is positive and one negative. The check has to accept -5, and it must
            // be stored with its sign, since the expected text ends in SEC19A:150,SEC19B:-5.
            for (const auto& [security, quantity] : {std::pair{"SEC19A", "150"}, std::pair{"SEC19B", "-5"}}) {
                lines.Append();
                // The id is read from the page's own order row, because docId is still 0 until the
                // order has been saved.
                lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(page->tblOrder()
                                                                             .FieldByName(QStringLiteral("doc_id"))
                                                                             .AsInteger());
                lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
                lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QString::fromLatin1(security));
                lines.FieldByName(QStringLiteral("quantity")).SetAsString(QString::fromLatin1(quantity));
                lines.Post();
            }
            // The lines were added through the dataset, so their frame is marked as changed by
            // hand before the save.
            page->frmSecList->SetModified(true);
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order19-4-journey-filled.png"));
            checked = CheckAndSave(edit);
        });
        docId = LastDocId();
        // Stops here if nothing new was saved; the steps below would otherwise export and rename
        // an older order.
        ASSERT_GT(docId, before);

        // "Выгрузить" writes the exchange file where the file dialog says.
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        // Exporting works on the current document, so the position is confirmed before the command
        // is given.
        ASSERT_EQ(view->CurrentDocID(), docId);
        // The file name has to be ready before the command, because the file dialog asks for it
        // while the command runs.
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        // Validation reports a fault by throwing. The text "(not written)" is cleared only when it
        // returns normally, and otherwise replaced with the fault's message, so an empty string
        // means the file passed.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, 275});
            schemaFault.clear();
        } catch (const Exception& e) {
            schemaFault = e.message();
        }
        // Loaded back as the automatic import loads it, under another outgoing number.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
        // This must come after the export: the file already carries the plain number, and only the
        // stored order gets the suffix. An order numbered 7 becomes 7-old, while the file still
        // says 7, so the loaded copy does not meet its own number.
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(docId));
        copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());

        // The print form in its preview, rendered to PDF.
        view->SetPosition(docId, category);
        // The order is selected again after the loading and given time to become current, since
        // the preview prints the current document.
        QTest::qWait(400);
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* preview = dynamic_cast<TfrmHTMLPreview*>(&modal);
            ASSERT_NE(preview, nullptr) << modal.metaObject()->className();
            Picture(*preview, QStringLiteral("order19-4-journey-printed.png"));
            THtml2Pdf pdf;
            // Renders the document the preview is showing, so the text checked below is what the
            // user would see printed.
            pdf.Viewer = preview->Browser->document();
            pdf.Render(m_exchange.file(QStringLiteral("order19.pdf")));
            // Closes the modal preview, which lets the command that opened it return.
            preview->reject();
        });
        Trigger(window, "acPreviewDoc");
        // Checked with no waiting, so the preview must have opened and closed within the Trigger
        // call.
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        printed = PdfText(m_exchange.file(QStringLiteral("order19.pdf")));
    });
    EXPECT_EQ(ActiveOf(275), QStringLiteral("Y"));
    EXPECT_EQ(pageId, QStringLiteral("194_7"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Both dates are filled in by one arg call. The order of the parts follows the columns in
    // Stored, so a column added there needs its value here at the same place.
    const QString expected =
        QStringLiteral("T10DEP2/T10DEP1/MS0000000011/00000000000000001/T10DEP2/MS0000000033/00000000000000003/DEAL19/"
                       "%1/T19PL/1000.50/RUB/UKNW/EXP19/%2/7.5/GENA:Генеральное соглашение/SEC19A:150,SEC19B:-5")
            .arg(today.toString(Qt::ISODate), today.addDays(30).toString(Qt::ISODate));
    EXPECT_EQ(Column(Stored(docId)), expected);
    EXPECT_EQ(schemaFault, QString());
    // The copy needs an id of its own. Without this check, a load that returned the original order
    // would make the next comparison trivially true.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    // Both sides leave out the clients, and the copy is compared with the stored original, not
    // with the expected text, which includes them.
    EXPECT_EQ(Column(Stored(copy, false)), Column(Stored(docId, false)));
    for (const QString& part :
         {QStringLiteral("Вторая часть сделки"), QStringLiteral("Дата исполнения обязательства"),
          today.addDays(30).toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("Ценные бумаги"),
          QStringLiteral("SEC19A"), QStringLiteral("SEC19B"), QStringLiteral("MS0000000011"), QStringLiteral("EXP19")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// The money withdrawal (19/9), which the new-order dialog leaves out: its
// newest format active on the new workstation, an order made as the program
// makes one, opened on its page, filled, saved, written to its exchange file
// that keeps to the orders' schema and loads back into the same row, and
// printed.
TEST_F(Order19Journey, TheWithdrawalIsOpenedFilledSavedWrittenLoadedBackAndPrinted)
{
    // The %1 stays open so that the same query can read both the saved order and its loaded copy.
    // Thirteen columns are listed and the expected text has thirteen parts; as concat_ws skips
    // nulls, a missing value would move the rest to the left.
    const QString columns = QStringLiteral(
        "select concat_ws('/', period, on_finish, sen_acc, sen_bic, pay_sum, pay_curr, ow_acc, ow_swift, "
        "ow_b_swift, ow_inn, purp_of_pay, vo_code, payment_code) from order199 where doc_id = %1");
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order199.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("19/9"), QStringLiteral("Вывод денежных средств с торгового счета"));
        // Added only if missing, because the amount below is in dollars and SetUp provides only
        // the rouble.
        Exec(QStringLiteral("insert into currencies (currency_code, name) select 'USD', 'Доллар США' "
                            "where not exists (select 1 from currencies where currency_code = 'USD')"));
        // The order is created inside the journey because ActiveDescriptor has to be asked after
        // the start has chosen the active format.
        docId = AddOrder(ActiveDescriptor(QStringLiteral("19/9")), QStringLiteral("TR-19-9"));
        MakeCurrent(window, docId);

        JourneyModalScript script;
        // Queued now and run when the edit window opens. The window is driven from inside its own
        // modal loop, so the script has to exist before acOpenDoc is triggered.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 1000);
            auto* page = ShownPage<TfrmOrder199Page>(*edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSenBic")), QStringLiteral("CHASUS33XXX"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSenAcc")), QStringLiteral("40702840000000000001"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("DBSum")), QStringLiteral("5000.25"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("ceCurrency")), QStringLiteral("USD"));
            // The receiver's requisites, as their frame holds them.
            TKVBBatchQuery& body = page->tblOrder();
            // Pairs of column and value, written straight into the order's row. The expected text
            // ends with the same seven values in the same order.
            for (const auto& [column, value] :
                 {std::pair{"ow_acc", "US0012345678"}, std::pair{"ow_swift", "CHASUS33"},
                  std::pair{"ow_b_swift", "CHASUS33XXX"}, std::pair{"ow_inn", "7701234567"},
                  std::pair{"purp_of_pay", "VOZVRAT"}, std::pair{"vo_code", "{VO99090}"},
                  std::pair{"payment_code", "1234567890123456789012345"}})
                body.FieldByName(QString::fromLatin1(column)).SetAsString(QString::fromLatin1(value));
            // Lets the controls catch up with the values set in the row before the picture is
            // taken and the order checked.
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order19-9-journey-filled.png"));
            checked = CheckAndSave(*edit);
            // Kept right after the check and printed only if the result differs, so that a failure
            // names the faulty lines and not just the count of messages.
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        // Windows the script was not prepared for are listed here, so a stray message box fails
        // the test by its own text.
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        // The order of these three calls is fixed by the file: the first writes it, the second
        // loads it back, and the print is made afterwards from the original order, not from the
        // copy.
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order19-9-journey.pdf"));
    });
    EXPECT_EQ(ActiveOf(211), QStringLiteral("Y"));
    EXPECT_EQ(pageId, QStringLiteral("199_3"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    // The leading 0 and Y are the period and the end-of-day mark. The test types neither, so they
    // show what a new withdrawal has without the user's choice.
    const QString expected = QStringLiteral("0/Y/40702840000000000001/CHASUS33XXX/5000.25/USD/US0012345678/CHASUS33/"
                                            "CHASUS33XXX/7701234567/VOZVRAT/{VO99090}/1234567890123456789012345");
    EXPECT_EQ(Column(columns.arg(docId)), expected) << Column(columns.arg(docId)).toStdString();
    EXPECT_EQ(schemaFault, QString());
    // A failed load would leave the copy at 0, and reading rows for it would say nothing useful,
    // so the test stops here.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(columns.arg(copy)), expected);
    // The literals hold Cyrillic text, so they are turned into strings as UTF-8; reading them as
    // Latin-1 would never match the printed text.
    for (const char* part : {"Счет денежных средств отправителя", "40702840000000000001", "Сумма платежа", "5000.25",
                             "US0012345678", "Назначение платежа", "VOZVRAT", "1234567890123456789012345"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// The money withdrawal of the first format (page 199_1): the new-order
// dialog does not offer 19/9, so the order is made as the program makes one;
// opened on its page, a daily withdrawal clears the amount and its currency
// and is asked for at the end of the day; the sender's 8-character code is
// a BIC, so the account is not checked against it. Checked, saved, signed
// with the test PKI and sent over the exchange folder in a package whose XML
// keeps to the orders' schema; its print form names its number.
TEST_F(Order19Journey, TheFirstFormatsDailyWithdrawalIsFilledCheckedSignedSentAndPrinted)
{
    // The amount and its currency are expected to be null, and concat_ws would drop them without a
    // trace. With coalesce each leaves a dash, so the cleared pair shows as -/- in the middle of
    // the line.
    const QString columns = QStringLiteral(
        "select concat_ws('/', period, on_finish, sen_acc, sen_bic, coalesce(pay_sum::text, '-'), "
        "coalesce(pay_curr, '-'), ow_acc, ow_swift, ow_b_swift) from order199 where doc_id = %1");
    // Starts as true although false is expected, so the test fails if the dialog step never gets
    // to ask.
    bool offered = true;
    QString pageId;
    QString cleared;
    QStringList checked;
    QStringList errorLines;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    PutInUse(QStringLiteral("19/9"), QStringLiteral("Вывод денежных средств с торгового счета"));
    Exec(QStringLiteral("insert into currencies (currency_code, name) select 'USD', 'Доллар США' "
                        "where not exists (select 1 from currencies where currency_code = 'USD')"));
    // The descriptor is given by number because the start will make a newer format active, and
    // asking for the active one would not give this page. The order is made before the program
    // starts and must stay in this format until it is sent.
    const int docId = AddOrder(353, QStringLiteral("TR-199-1"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        // Sends the package through folders under the test's own exchange directory, where it can
        // be read back afterwards; the outgoing one is created here before anything is sent.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        // A workstation that still sends the withdrawal in its first format
        // (an older format is converted before it is signed).
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = 353 then 'Y' else 'N' "
                            "end where order_type_id = '19/9'"));
        // Declared at the level of the whole callback so that it is still there to answer the key
        // password when the order is signed further down.
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        {
            // The inner block ends this script before the edit window opens, so it cannot take a
            // window meant for the next step.
            JourneyModalScript offer;
            offer.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("19/9"));
                // Looks the typed code up in the dialog's own list. A code the list lacks gives
                // false, which is the expected result for 19/9.
                offered = dialog->ed_ORDER_T_ID->Find();
                dialog->reject();
            });
            Trigger(window, "acCreateNewOrder");
            EXPECT_TRUE(offer.Done());
        }
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder199View1>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            TypeLine(*page->edSenBic, QStringLiteral("CHASUS33"));
            TypeLine(*page->edSenAcc, QStringLiteral("40702840000000000001"));
            // An amount and a currency are entered first, so that the daily choice has something
            // to clear; on empty fields the clearing would prove nothing.
            TypeLine(*page->edPaySum, QStringLiteral("5000.25"));
            Type(*page->ceCurrencyCode, QStringLiteral("USD"));
            // Daily: the amount and its currency go, the end of the day is taken.
            const int daily = page->rgPeriod->findText(QStringLiteral("Ежедневно"));
            page->rgPeriod->setCurrentIndex(daily);
            // Setting the index from code does not emit activated, which Qt sends only for a
            // user's choice, so it is emitted here to run the page's handler.
            emit page->rgPeriod->activated(daily); // as the user's choice in the list
            QApplication::processEvents();
            TKVBBatchQuery& body = page->tblOrder();
            // Read before the save, so it shows the page's own reaction to the choice. Two cleared
            // fields and the mark Y give the text //Y.
            cleared = QStringLiteral("%1/%2/%3").arg(body.FieldByName(QStringLiteral("pay_sum")).AsString(),
                                                     body.FieldByName(QStringLiteral("pay_curr")).AsString(),
                                                     body.FieldByName(QStringLiteral("on_finish")).AsString());
            // Only ow_acc, ow_swift and ow_b_swift are read back by the query above. The other
            // three columns fill in the receiver's details without being compared.
            for (const auto& [column, value] :
                 {std::pair{"ow_acc", "US0012345678"}, std::pair{"ow_swift", "CHASUS33"},
                  std::pair{"ow_acc_n1", "JOHN SMITH"}, std::pair{"bank_acc_c", "0000123"},
                  std::pair{"ow_b_swift", "IRVTUS3N"}, std::pair{"md_b_swift", "CHASUS33"}})
                body.FieldByName(QString::fromLatin1(column)).SetAsString(QString::fromLatin1(value));
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order199_1-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });

        const int category = ListingCategory(docId);
        // Signing works on the order selected in the list, so the test stops if it cannot be shown
        // there.
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses = SignedAndSent(window, docId, script, sent);
        // The package is read with the same descriptor the order was made in. packageFault begins
        // as "(no package)", so an unsent order fails the check for an empty fault.
        ReadSentOrder(sent, 353, orderXml, packageFault);
        // The list is positioned on the order once more after the sending, because the preview
        // prints whatever is current.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order199_1-journey.pdf"));
    });
    EXPECT_FALSE(offered);
    EXPECT_EQ(pageId, QStringLiteral("199_1"));
    EXPECT_EQ(cleared, QStringLiteral("//Y"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    // Period 1 is the daily choice and Y the end of the day, followed by the typed account and
    // code. The dashes stand for the amount and currency that were entered and then cleared.
    EXPECT_EQ(Column(columns.arg(docId)),
              QStringLiteral("1/Y/40702840000000000001/CHASUS33/-/-/US0012345678/CHASUS33/IRVTUS3N"));
    // Exactly one package is expected; the statuses and messages are printed to show how far the
    // order got if the number differs.
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    // The first sample is a run of neighbouring elements, so it also fixes their order and the
    // absence of spaces between them.
    for (const char* part : {"<MF199><on_finish>Y</on_finish><period>1</period><sen_bic>CHASUS33</sen_bic>",
                             "<ow_acc>US0012345678</ow_acc>"})
        EXPECT_TRUE(orderXml.contains(QString::fromUtf8(part))) << part << "\n" << orderXml.toStdString();
    // The cleared amount must not come back in the XML, even as a zero.
    EXPECT_FALSE(orderXml.contains(QStringLiteral("<pay_sum>"))) << orderXml.toStdString();
    for (const char* part : {"TR-199-1", "Ежедневно", "CHASUS33", "US0012345678"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
