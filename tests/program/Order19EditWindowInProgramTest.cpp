// Bad input in the deal orders' edit window, through InstallProgram(): an
// order 19/0 of the active format (its page with the section identifiers)
// refuses each wrong value with its text on the control at fault; a save the
// check refuses and a save failing at the database, in the body written
// last, leave the order, its base documents and its lines exactly as they
// were with the window open, and the user's changes are saved once the
// database takes them.
#include "OrderJourney.h"

#include "editing/controls/FilteredGrid.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/SecList.h"
#include "pages/orders-operations/Order19Page.h"

namespace {

// Spoils, saves and retries one stored order through its edit window, then compares the database
// with what it held before. SetUp seeds the dictionaries the order's check relies on,
// AddSavedOrder writes a valid order across four tables, Rows turns those tables into one
// comparable text, and Change makes an edit in three of them. The test runs the window inside a
// Journey callback that only gathers results into locals, which are compared after it returns. The
// order of steps matters: the snapshot comes before the window opens, and the refusing trigger is
// dropped before the last save.
class Order19EditWindow : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // asked about here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The exchange RTS and the currency RUB are added only where they are missing, so rows
        // already there do no harm. The BASE dictionary is emptied first, which leaves AGRE and
        // BYSA as its two kinds; the last refusal case depends on the order having the first and
        // lacking the second.
        Exec(QStringLiteral(
            // An account of a clearing member's client, the places of trade and the bases' kinds.
            "insert into accounts (account_code, person_code, account_type) values ('ML0000000055', 'T10DEP1', 'L');"
            "insert into sections (person_code, account_code, section_code) values "
            "('T10DEP1', 'ML0000000055', '00000000000000005');"
            "insert into place_trade (code_place, name_place) values ('T19PL', 'Биржа');"
            "insert into place_trade (code_place, name_place) select 'RTS', 'РТС' "
            "where not exists (select 1 from place_trade where code_place = 'RTS');"
            "insert into currencies (currency_code, name) select 'RUB', 'Рубль' "
            "where not exists (select 1 from currencies where currency_code = 'RUB');"
            "delete from partad_dicts where partad_dict_id = 'BASE';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code, base_price) values "
            "('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N'), "
            "('BASE', 'BYSA', 'BYSA', 'Сделка на бирже', 2, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N')"));
    }

    // A saved order 19/0 that passes: both blocks, the deal, the money, one base document and one line.
    int AddSavedOrder()
    {
        const int doc = AddOrder(ActiveDescriptor(QStringLiteral("19/0")), QStringLiteral("TR-19-0"));
        Exec(QStringLiteral("insert into order19 (doc_id, con_code, client_s, dep_acc_c, sec_c, client_r, corr_acc_c, "
                            "corr_sec_c, deal_num, deal_date, deal_type, place_of_trade, sen_bic, sen_acc, rec_bic, "
                            "pay_sum, pay_curr, add_info) values (%1, 'T10DEP2', 'T10DEP1', 'MS0000000011', "
                            "'00000000000000001', 'T10DEP2', 'MS0000000033', '00000000000000003', 'DEAL190', "
                            "current_date, 'DVP1', 'T19PL', '044525225', '40702810000000000001', 'SABRRUMM', 100, "
                            "'RUB', 'сделка');"
                            "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, "
                            "ddoc_num, ddoc_date) values (%1 * 10 + 1, %1, 'DOG', 'AGRE', 'Договор', 'Д-1', "
                            "current_date);"
                            "insert into order_sec (order_sec_id, doc_id, sec_dir, sec_code, quantity) values "
                            "(%1 * 10 + 1, %1, 'N', 'SEC190', 5)")
                 .arg(doc));
        return doc;
    }

    // Every row the order keeps, each table whole.
    QString Rows(int doc)
    {
        QStringList tables;
        // json_agg takes whole rows, so a change in a column the test never names still shows up.
        // Base documents and lines are sorted by key, because without an order the same rows could
        // come back in another sequence and look like a change.
        for (const char* select :
             {"select json_agg(t)::text from orders t where t.doc_id = %1",
              "select json_agg(t)::text from order19 t where t.doc_id = %1",
              "select json_agg(t order by t.order_doc_base_id)::text from order_doc_bases t where t.doc_id = %1",
              "select json_agg(t order by t.order_sec_id)::text from order_sec t where t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }

    // The user's changes to the order: the additional information, the base
    // document's name and the line's quantity.
    static void Change(TfrmOrder19BaseView& page)
    {
        // The three edits land in different tables: order19, order_doc_bases and order_sec. A save
        // that wrote only part of them would therefore show in Rows, and the last query of the
        // test reads the same three values back.
        TypeLine(*page.Control<QLineEdit>(QStringLiteral("edADD_INFO")), QStringLiteral("новое"));
        TKVBBatchQuery& bases = page.DocBases();
        bases.First();
        bases.Edit();
        bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Договор купли-продажи"));
        bases.Post();
        // The edit went through the dataset and not through the frame's grid, so the frame is told
        // of it by hand; the same is done for the lines below.
        page.frmOrderDocBases->SetModified(true);
        TKVBBatchQuery& lines = page.frmSecList->tblSecList();
        lines.First();
        lines.Edit();
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("7"));
        lines.Post();
        page.frmSecList->SetModified(true);
        QApplication::processEvents();
    }
};

// An ASSERT inside the callbacks leaves only the callback, so the results start at values that
// fail later: an empty pageId, false flags, empty row texts. The lists clean and unmatched start
// empty and would pass on their own, so it is pageId and the flags that show a window step which
// never ran or stopped early.
TEST_F(Order19EditWindow, ThePageRefusesWithTheTextOnTheControlAtFaultAndARefusedOrFailedSaveKeepsTheOrder)
{
    QString pageId;
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    bool closedAfterRetry = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("19/0"), QStringLiteral("Поставка ценных бумаг против платежа"));
        docId = AddSavedOrder();
        // The snapshot is taken before the window opens, so both later comparisons are against the
        // order as it was stored.
        before = Rows(docId);
        MakeCurrent(window, docId);
        JourneyModalScript script;
        // This step is only queued here. It runs when the modal window appears, after acOpenDoc is
        // triggered at the end of the callback.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 1000);
            auto* page = ShownPage<TfrmOrder19BaseView>(*edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Picture(*edit, QStringLiteral("order19-0-window.png"));
            // The untouched order has to pass first; otherwise a fault it already had would mix
            // with the refusals provoked below.
            clean = CheckedAt(*edit);
            auto code = [&](const char* name) { return page->Control<TCodeEdit>(QString::fromLatin1(name)); };
            auto line = [&](const char* name) { return page->Control<QLineEdit>(QString::fromLatin1(name)); };
            auto control = [&](const char* name) { return page->Control(QString::fromLatin1(name)); };
            // Account and section are typed together, since the sending block is judged by the
            // pair; two empty strings clear it.
            auto sender = [&](const char* account, const char* section) {
                Type(*code("CEDepoOut"), QString::fromLatin1(account));
                Type(*code("CESchetOut"), QString::fromLatin1(section));
            };
            // Each case holds a name, a step that spoils the order, the refusal expected with its
            // control, and a step that mends it. Mending restores what AddSavedOrder stored, so
            // the cases do not pile up and a new one has to undo everything it changes.
            const TRefusalCase cases[] = {
                {"the central bank's BIK with the settlement DVP2",
                 [&] {
                     // This refusal needs both values at once and is expected on the settlement
                     // type, not on the BIK, so the mending step resets both fields.
                     TypeLine(*line("edSenBic"), QStringLiteral("044501002"));
                     Choose(*page->Control<QComboBox>(QStringLiteral("cbDealType")), QStringLiteral("DVP2"));
                 },
                 {At(QStringLiteral("Указан недопустимый тип расчетов DVP2 для осуществления расчетов по итогам "
                                    "клиринга через БЭСП"),
                     control("cbDealType"))},
                 [&] {
                     TypeLine(*line("edSenBic"), QStringLiteral("044525225"));
                     Choose(*page->Control<QComboBox>(QStringLiteral("cbDealType")), QStringLiteral("DVP1"));
                 }},
                {"a BIK with an account of nineteen digits",
                 [&] { Type(*code("edSenAcc"), QStringLiteral("4070281000000000000")); },
                 {At(QStringLiteral("При заполнении номера счета \"4070281000000000000\" необходимо указать 20 цифр"),
                     control("edSenAcc"))},
                 [&] { Type(*code("edSenAcc"), QStringLiteral("40702810000000000001")); }},
                {"a clearing member's client account without the client",
                 [&] { sender("ML0000000055", "00000000000000005"); },
                 {At(RequiredFieldMessage(QStringLiteral("Клиент участника клиринга")), control("ceClrClient"))},
                 [&] { sender("MS0000000011", "00000000000000001"); }},
                {"the sending block left empty",
                 [&] { sender("", ""); },
                 {At(QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо"),
                     control("SectionIdentCodeEdit"))},
                 [&] { sender("MS0000000011", "00000000000000001"); }},
                {"the exchange without its deal among the bases",
                 [&] { Type(*code("cePlaceTrade"), QStringLiteral("RTS")); },
                 {At(QStringLiteral("Должен быть указан документ с типом = «BYSA» при указании в поле «Место "
                                    "заключения сделки» кода «RTS»"),
                     page->frmOrderDocBases->GetGrid())},
                 [&] { Type(*code("cePlaceTrade"), QStringLiteral("T19PL")); }},
            };
            unmatched << UnmatchedRefusals(*edit, cases);
            // After the last mending the order must pass again. Anything left is reported with the
            // prefix "mended", which tells an incomplete restore from a wrong refusal.
            const QStringList mended = CheckedAt(*edit);
            if (!mended.isEmpty())
                unmatched << QStringLiteral("mended: ") + mended.join(QStringLiteral("; "));

            // A save the check refuses: the user goes back to correct it.
            Change(*page);
            // RTS without a BYSA base document is the fault of the last case, used here to stop
            // the save at the check while the user's changes are already in the window.
            Type(*code("cePlaceTrade"), QStringLiteral("RTS"));
            // The answer is queued before the click, because the question comes up while the click
            // is being handled.
            journeyMessages.Answer(IDYES); // correct the errors
            edit->btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit->isVisible();
            afterRefused = Rows(docId);

            // A save failing at the database, in the body written after the lines and the bases.
            Type(*code("cePlaceTrade"), QStringLiteral("T19PL"));
            // With T19PL back the check passes and the save reaches the database, where the
            // trigger raises on the update of order19. The lines and bases were written before
            // that, so equal rows afterwards mean those writes were undone as well.
            Exec(QStringLiteral("create function t19_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t19_refuse before update on order19 "
                                "for each row execute function t19_refuse()"));
            edit->btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit->isVisible();
            // The trigger goes first, since PostgreSQL refuses to drop a function that a trigger
            // still uses. Both must be gone before the retry, or it would fail in the same way.
            Exec(QStringLiteral("drop trigger t19_refuse on order19; drop function t19_refuse()"));
            afterFailed = Rows(docId);

            // The database takes the changes the window kept.
            if (openAfterFailure) {
                // Nothing is typed again before this click, so what gets saved is what the window
                // kept through the refusal and the failure. If the window had closed, the retry is
                // skipped and closedAfterRetry stays false.
                edit->btnOk->click();
                QApplication::processEvents();
                closedAfterRetry = !edit->isVisible();
            }
        });
        Trigger(window, "acOpenDoc");
        // Waits up to ten seconds for the queued step to finish, so the results are not read while
        // the window is still being worked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(pageId, QStringLiteral("190_4"));
    EXPECT_EQ(clean, QStringList()) << "the saved order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // The text raised in the trigger must reach the user, not just stop the save.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(closedAfterRetry) << Texts().join(QLatin1Char('/')).toStdString();
    // The order has one base document and one line, so the joins give a single row. The quantity
    // goes from the stored 5 to 7, and the other two parts are the texts typed by Change.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', b.add_info, d.doc_name, s.quantity) from order19 b "
                                    "join order_doc_bases d using (doc_id) join order_sec s using (doc_id) "
                                    "where b.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("новое/Договор купли-продажи/7"));
}

} // namespace
