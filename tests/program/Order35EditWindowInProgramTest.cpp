// Bad input in the crediting orders' edit window, through InstallProgram():
// an order 35 of an earlier format (page "35_9") refuses each wrong value
// with its text on the control at fault; a save the check refuses and a save
// failing at the database leave the order, its bases, its lines and its
// encumbrances exactly as they were. An order 37 of the active format shows a
// security off the bridge as a warning, which the user may pass and save.
#include "CreditingJourney.h"

#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"
#include "pages/orders-operations/Order35Page.h"

namespace {

// Opens saved crediting orders in their edit window and drives the window as a user would, with
// wrong values, a refused save, a failing save and a warning passed over. Each test inserts its
// order by SQL, and OpenInWindow hands the modal window to the test's handler, then closes it if
// the handler has not. The first test takes the order's rows as text before the window opens and
// compares later readings with that text. Values gathered in the handlers are kept in locals and
// mostly checked once the journey has ended.
class Order35EditWindow : public CreditingJourney
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up returns only from that function, so it is
        // tested for here before any SQL is run.
        CreditingJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The TB1 row is deleted first because its fixed_name 'N' matters to the test: a row
        // already there with another value would otherwise stay. The currency and the place may
        // exist already and are then left as they are. T37BRN carries kvb_dcc_bridge 'N', which is
        // what the order 37 test relies on.
        Exec(QStringLiteral(
            "insert into currencies (currency_code, name) values ('RUB', 'Российский рубль') on conflict do nothing;"
            // An operation basis whose name is asked for.
            "delete from partad_dicts where partad_dict_id = 'BACO' and kvb_code = 'TB1';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values ('BACO', 'TB1', 'TB1', 'Свое наименование', 1, "
            "'Y', 'PARTAD', 'FCDR_13_01', 'N', 'N');"
            // The bridge's place and a security off the bridge.
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(937, 'MC0079900000', null, 'Мост', 'Y') on conflict do nothing;"
            "insert into securities (security_c, short_name, dc, isactive, kvb_dcc_bridge, sec_type_07) values "
            "('T37BRN', 'Без моста', 'KVB', 'Y', 'N', '1')"));
    }

    // A saved order of the descriptor: the receiver, the place, the sender,
    // the security, a base document dated today and, where asked, an encumbrance.
    int AddSavedOrder(int descriptor, const QString& number, const QString& place, const QString& security,
                      bool encumbered)
    {
        const int doc = AddOrder(descriptor, number);
        // The first arg() puts the document's number into every %1, and the second fills %2 to %5
        // in one pass, in the order given. Child keys are derived from the document: order 42 gets
        // base 421, so orders do not collide. Only descriptor 424 gets need_cvit 'Y', and
        // promise_ch is 'Y' just when the encumbrance row is added below. Price and currency are
        // left out, so the page starts without them.
        Exec(QStringLiteral("insert into order35 (doc_id, deponent_c, dep_acc_c, sec_c, reestr_cod, sender_cod, "
                            "full_name, sr_acc_c, security_c, security_q, need_cvit, reciv_payment, add_info, "
                            "promise_ch) values (%1, 'T10DEP2', 'MS0000000033', '00000000000000003', '%2', 'SND35', "
                            "'ООО Отправитель', '01', '%3', 25, '%4', 'N', 'сделка', '%5');"
                            "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, "
                            "ddoc_num, ddoc_date) values (%1 * 10 + 1, %1, 'DOG', 'AGRE', 'Договор', 'Д-1', "
                            "current_date)")
                 .arg(doc)
                 .arg(place, security, descriptor == 424 ? QStringLiteral("Y") : QStringLiteral("N"),
                      encumbered ? QStringLiteral("Y") : QStringLiteral(" ")));
        // The key follows the same rule as the base document's. It may equal that one, since the
        // two are in different tables.
        if (encumbered)
            Exec(QStringLiteral("insert into encumbrances (encum_id, doc_id, encum_code) values (%1 * 10 + 1, %1, 'PLDG')")
                     .arg(doc));
        return doc;
    }

    // Every row the order keeps, each table whole.
    QString Rows(int doc)
    {
        // Whole rows are turned to JSON, so a change in any column shows, even one the page does
        // not display. Base documents and encumbrances are sorted by key, since the database
        // promises no row order and two readings are compared as plain text.
        QStringList tables;
        for (const char* select :
             {"select json_agg(t)::text from orders t where t.doc_id = %1",
              "select json_agg(t)::text from order35 t where t.doc_id = %1",
              "select json_agg(t order by t.order_doc_base_id)::text from order_doc_bases t where t.doc_id = %1",
              "select json_agg(t)::text from order_sec t where t.doc_id = %1",
              "select json_agg(t order by t.encum_id)::text from encumbrances t where t.doc_id = %1",
              "select json_agg(t)::text from encumbrances_bases t join encumbrances e using (encum_id) where e.doc_id = %1",
              "select json_agg(t)::text from encumbrances_reg_docs t join encumbrances e using (encum_id) where "
              "e.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }

    // The document opened in its edit window from the list; the handler runs in the window.
    void OpenInWindow(TfrmMain& window, int docId, const std::function<void(TfrmEditOrder&)>& inWindow)
    {
        const int category =
            Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        ASSERT_EQ(view->CurrentDocID(), docId);
        // The handler is registered before the action is triggered, so that it is in place when
        // the modal window appears.
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            // ASSERT_NE returns from this lambda only, which is why the lambda gives back nothing
            // and passes its results out through captured variables.
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            inWindow(*edit);
            // A handler that saved successfully has already closed the window. One that leaves it
            // open with changes needs the answer queued before reject(), which then ends the modal
            // window.
            if (edit->isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit->reject();
            }
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    }

    // The first base document's date.
    static void DateBase(TfrmOrder35BaseView4& page, const QDateTime& date)
    {
        // The date is set in the data set and not through the grid, so the frame has to be told
        // that it was modified. Only the first base is touched, and AddSavedOrder gives an order
        // exactly one.
        TKVBBatchQuery& bases = page.DocBases();
        bases.First();
        bases.Edit();
        bases.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(date);
        bases.Post();
        page.OrderDocBasesFrame->SetModified(true);
        QApplication::processEvents();
    }
};

// The two "open" flags start as false, so a journey that stops early fails the test and is not
// taken for a kept order.
TEST_F(Order35EditWindow, AnEarlierFormatsPageRefusesWithTheTextOnTheControlAtFaultAndARefusedOrFailedSaveKeepsTheOrder)
{
    QString pageId;
    QStringList unmatched;
    QStringList clean;
    QString afterRefused;
    QString afterFailed;
    QString before;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // The order is encumbered because both the basis code case and the failing save depend on
        // its PLDG encumbrance.
        docId = AddSavedOrder(525, QStringLiteral("CR-359"), QStringLiteral("REG35"), QStringLiteral("S35A"), true);
        // Read before the window opens, this is the state that both the refused and the failed
        // save must leave behind.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder35View9>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Picture(edit, QStringLiteral("order35-9-window.png"));
            // Checked before anything is spoilt, so that later refusals can be put down to the
            // value each case changes.
            clean = CheckedAt(edit);
            auto code = [&](const char* name) { return page->Control<TCodeEdit>(QString::fromLatin1(name)); };
            auto line = [&](const char* name) { return page->Control<QLineEdit>(QString::fromLatin1(name)); };
            // Each case has a name, a step that spoils one value, the refusals expected with their
            // controls, and a step that puts the value back so cases do not mix. "RDR REG" clashes
            // with the saved sender's account '01'. An amount of 1000 needs a currency, and the
            // saved order has none. TB1 gives two refusals: its fixed_name 'N' asks for a name,
            // and it does not admit PLDG for operation 35. The expected lists are built with the
            // array, before any step runs.
            const TRefusalCase cases[] = {
                {"a base dated tomorrow", [&] { DateBase(*page, Clock::now().addDays(1)); },
                 {At(QStringLiteral("Дата документа не должна превышать текущую дату"), page->OrderDocBasesFrame->GetGrid())},
                 [&] { DateBase(*page, Clock::now()); }},
                {"RDR REG with the sender's account 01",
                 [&] { TypeLine(*line("edAddInfo"), QStringLiteral("сделка RDR REG")); },
                 {At(QStringLiteral("Поле \"ОТПРАВИТЕЛЬ: Номер счета \" должно быть заполнено значением 1, т.к. в поле "
                                    "\"Дополнительная информация\" есть подстрока \"RDR REG\""),
                     page->frameSenderEx->edAccount)},
                 [&] { TypeLine(*line("edAddInfo"), QStringLiteral("сделка")); }},
                {"the amount without its currency", [&] { TypeLine(*line("edPrice"), QStringLiteral("1000")); },
                 {At(RequiredFieldMessage(QStringLiteral("Валюта сделки")), page->Control(QStringLiteral("edCurrency")))},
                 [&] { TypeLine(*line("edPrice"), QString()); }},
                // The basis code weighs the kind of the encumbrance too.
                {"a basis code asking for its name, none given",
                 [&] { Type(*code("edCodeBaseTransactions"), QStringLiteral("TB1")); },
                 {At(QStringLiteral("Для кода основания операции \"TB1\" и операции \"35\" указан недопустимый вид "
                                    "обременения \"PLDG\""),
                     page->EncumbrancesListFrame->GetGrid()),
                  At(RequiredFieldMessage(QStringLiteral("Наименование основания операции")),
                     page->Control(QStringLiteral("TransactionBaseNameEdit")))},
                 [&] { Type(*code("edCodeBaseTransactions"), QString()); }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            TypeLine(*line("edAddInfo"), QStringLiteral("новое"));
            // Tomorrow's date is what the check refuses. The new additional information is valid
            // in itself, so it would show in the order's rows if anything were written.
            DateBase(*page, Clock::now().addDays(1));
            // The answer is queued before the click, because the question comes up while the click
            // is being handled.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            afterRefused = Rows(docId);

            // A save failing at the database, at the encumbrances written after the body and the bases.
            DateBase(*page, Clock::now());
            // Today's date lets the check pass again, and a second encumbrance gives the save
            // something to write to that table. The changed additional information is still
            // pending, so a body written and not rolled back would differ from the first reading.
            page->EncumbrancesListFrame->AddRecordWithKeys();
            page->EncumbrancesListFrame->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLDG"));
            page->EncumbrancesListFrame->DataSet().Post();
            page->EncumbrancesListFrame->SetModified(true);
            // The trigger covers insert, update and delete, so the save fails whichever statement
            // it uses on the encumbrances.
            Exec(QStringLiteral("create function t35_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t35_refuse before insert or update or delete on encumbrances "
                                "for each row execute function t35_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // The trigger goes first, since PostgreSQL will not drop a function that a trigger
            // still uses.
            Exec(QStringLiteral("drop trigger t35_refuse on encumbrances; drop function t35_refuse()"));
            afterFailed = Rows(docId);
        });
    });
    EXPECT_EQ(pageId, QStringLiteral("35_9"));
    EXPECT_EQ(clean, QStringList()) << "the saved order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // The trigger's own text among the messages shows that the save reached the database and
    // failed there, and was not stopped earlier by the check.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// The starting values cannot pass for a result: the expected text is a placeholder, the result is
// etSuccess where etWarning is wanted, and the closed flag is false.
TEST_F(Order35EditWindow, TheNewestOrder37ShowsASecurityOffTheBridgeAsAWarningThatTheUserMayPass)
{
    QString pageId;
    QStringList found;
    QString expected = QStringLiteral("(not checked)");
    TErrorType result = etSuccess;
    QString stored;
    bool closed = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // The descriptor is looked up, so the test follows whichever format of order 37 is active.
        // The order joins the bridge's place with a security marked as off the bridge, which is
        // the pair the warning is about.
        docId = AddSavedOrder(ActiveDescriptor(QStringLiteral("37")), QStringLiteral("CR-37"),
                              QStringLiteral("MC0079900000"), QStringLiteral("T37BRN"), false);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder37View10>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Picture(edit, QStringLiteral("order37-window.png"));
            found = CheckedAt(edit);
            // Read straight after the check, before the save below can run another.
            result = OrderSyntaxChecker().CheckResult();
            expected = At(QStringLiteral("Указанный код ценной бумаги не участвует в операциях по мосту КВБ-ДКК. "
                                         "Рекомендуем обновить справочник «Ценные бумаги»"),
                          page->Control(QStringLiteral("edSecurity")));
            // The saved order holds "сделка" here, so finding the new text in the database later
            // proves that the save was carried out.
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edAddInfo")), QStringLiteral("после предупреждения"));
            // To this question IDNO means saving despite the finding, whereas IDYES in the other
            // test goes back to the errors. In OpenInWindow the same IDNO discards the changes.
            journeyMessages.Answer(IDNO); // go on past the warning
            edit.btnOk->click();
            QApplication::processEvents();
            // As the window is closed by now, OpenInWindow skips its own closing step.
            closed = !edit.isVisible();
        });
        stored = Column(QStringLiteral("select add_info from order35 where doc_id = %1").arg(docId));
    });
    // The page expected is also looked up from the order's own descriptor, so the page shown and
    // the one registered as the format's first must agree.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views v join orders o using (order_desc_id) where "
                                    "o.doc_id = %1 and v.page_number = 1")
                         .arg(docId)),
              QStringLiteral("37_11"));
    EXPECT_EQ(pageId, QStringLiteral("37_11"));
    // Comparing the whole list shows that the warning is the only finding and that it sits on the
    // security's control.
    EXPECT_EQ(found, QStringList{expected});
    EXPECT_EQ(result, etWarning);
    EXPECT_TRUE(closed) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(stored, QStringLiteral("после предупреждения"));
}

} // namespace
