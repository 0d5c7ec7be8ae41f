// The transfers of the order-10 family through InstallProgram(): an order 16,
// which the new-order dialog does not offer, made in the format the start
// switched to and filled on its newest page "16_7" with both sides, the
// final parties, the pool of orders, two lines and one encumbrance; an order
// 20 on "20_3", moving securities between two sections of one account. Each
// is checked and saved, written to its exchange file, which keeps to the
// orders' schema and loads back into the same rows, and printed. A save that fails at the encumbrances keeps the
// order, its lines and its encumbrances as they were; a refused save too.
#include "OrderJourney.h"

#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/EncumbrancesList.h"
#include "pages/orders-accounts/Order16Page.h"
#include "pages/orders-accounts/Order20Page.h"

namespace {

// The fixture puts both transfers and their reference rows in place, then lends the tests two ways
// to read an order back. Stored() picks the columns the page fills and leaves out the ids, so an
// order and its loaded copy can be held against one text. Rows() takes the rows whole, ids
// included, to show that nothing changed. AddLines() and TypeBasis() take the order 10 page, which
// the pages of orders 16 and 20 can both be passed as.
class Order16Journey : public OrderJourney
{
protected:
    // Adds this family's data on top of the base set-up. The second section, ending in 5, goes
    // under the same depositor and account as the one ending in 1, since an order 20 moves
    // securities within one account. The two section types differ, so the printed form can tell
    // the sides apart by their descriptions.
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be asked about here. Without this the statements below would run against a database that
        // was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both codes are put in use here because the tests ask ActiveDescriptor() for them when
        // they make their orders.
        PutInUse(QStringLiteral("16"), QStringLiteral("Перевод ценных бумаг"));
        PutInUse(QStringLiteral("20"), QStringLiteral("Перевод ценных бумаг между разделами"));
        // A second section of the first depositor's account, the kinds of
        // encumbrance and the sections' types.
        Exec(QStringLiteral(
            "insert into section_types (section_type, description) values ('OS', 'Основной'), "
            "('BL', 'Блокировочный') on conflict do nothing;"
            "update sections set section_type = 'OS' where account_code = 'MS0000000011';"
            "insert into sections (person_code, account_code, section_code, section_type) values "
            "('T10DEP1', 'MS0000000011', '00000000000000005', 'BL');"
            "delete from partad_dicts where partad_dict_id = 'BLOK';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version) values ('BLOK', 'PLDG', 'PLDG', 'Залог', 1, 'Y', 'PARTAD', 'FRD_11_01')"));
    }

    // Two securities lines, as the list's add command starts each before its line editor.
    static void AddLines(TfrmOrder10Page& page, int docId)
    {
        // The quantities come back in the stored text as "SEC1:10,SEC2:25"; a change here must be
        // followed in the expected strings of both tests.
        AddSecurityLines(*page.frmSecList1, docId, {{"SEC1", 10}, {"SEC2", 25}});
    }

    // The basis as the user types it: its kind, number and date.
    static void TypeBasis(TfrmOrder10Page& page)
    {
        Type(*page.edBase, QStringLiteral("Договор об отступном"));
        // A page may come without the number or the date edit, so each is tested for null before
        // typing. A value left out this way does not go unnoticed: a null column drops out of the
        // concat_ws() text and the comparison with the expected string fails.
        if (page.DBEdit1)
            TypeLine(*page.DBEdit1, QStringLiteral("Д-16"));
        if (page.kvbDBDateEdit1)
            TypeLine(*page.kvbDBDateEdit1, QStringLiteral("01.12.2026"));
    }

    // An order 16 on its newest page as the user fills it: both sides, the
    // final parties with their blocks open, the basis, the pool, two lines
    // and the securities encumbered by one pledge.
    void Fill16(TfrmOrder16Page& page, int docId)
    {
        // Each side is typed from the depositor down to the account and its section, the same
        // three keys that identify a row in sections. The sending side is filled before the
        // receiving one.
        Type(*page.edDeponent1_code, QStringLiteral("T10DEP1"));
        Type(*page.edDeponent1, QStringLiteral("MS0000000011"));
        Type(*page.edAccount1_part2, QStringLiteral("00000000000000001"));
        Type(*page.edDeponent2_code, QStringLiteral("T10DEP2"));
        Type(*page.edDeponent2, QStringLiteral("MS0000000033"));
        Type(*page.edAccount2_part2, QStringLiteral("00000000000000003"));
        // The four final-party edits belong to these two blocks, so the blocks are opened and the
        // pending events run before anything is typed into them.
        page.pnSellDecu->SetCollapsed(false);
        page.pnBuyrRecu->SetCollapsed(false);
        QApplication::processEvents();
        TypeLine(*page.edSellAcc, QStringLiteral("S-ACC-1"));
        TypeLine(*page.edSellName, QStringLiteral("Seller Ltd"));
        TypeLine(*page.edBuyrAcc, QStringLiteral("B-ACC-2"));
        TypeLine(*page.edBuyrName, QStringLiteral("Buyer Ltd"));
        TypeBasis(page);
        // The four pool values stand or fall together: the page refuses a pool with only some of
        // them filled. The reference has no hyphen, which the page would refuse, and number 1 of 2
        // is above 0 and not above the count.
        TypeLine(*page.edPoolReference, QStringLiteral("POOL16J"));
        Choose(*page.cbPoolType, QStringLiteral("DCR"));
        TypeLine(*page.edPoolOrderNum, QStringLiteral("1"));
        TypeLine(*page.edPoolOrderCount, QStringLiteral("2"));
        Choose(*page.cbPriority, QStringLiteral("2"));
        AddLines(page, docId);
        // The encumbrances are switched on before a record is added, and the events the click
        // leaves behind are run so that the list is ready for it.
        page.EncumbrancesFrameEnableCheckBox->click();
        QApplication::processEvents();
        TKVBBatchQuery& encumbrances = page.EncumbrancesListFrame->DataSet();
        // AddRecordWithKeys() starts the row, so only the code is set here before Post() completes
        // it. The order matters: the field has to be written while the new row is still being
        // edited.
        page.EncumbrancesListFrame->AddRecordWithKeys();
        encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLDG"));
        encumbrances.Post();
        // The row went in through the data set and not through the list's own controls, so the
        // list is told by hand that it has changed.
        page.EncumbrancesListFrame->SetModified(true);
        QApplication::processEvents();
    }

    // The columns of the transfer's body its formats write, its lines and its encumbrances, one text.
    static QString Stored(int docId)
    {
        // The doc_id is left out of the text on purpose, so that a copy under another number gives
        // the same string. concat_ws() skips nulls, so a missing value shortens the text instead
        // of leaving an empty place. The casts of the quantity end in float8 to drop trailing
        // zeros: 10.000 reads as 10. Both lists are sorted, since string_agg() promises no order
        // of its own.
        return QStringLiteral(
                   "select concat_ws('/', b.section_id, b.deponent_c, b.dep_acc_c, b.sec_c, b.sell_acc, b.sell_name, "
                   "b.corr_sec_id, b.corr_code, b.cor_acc_c, b.cor_sec_c, b.buyr_acc, b.buyr_name, b.base_on, "
                   "b.based_numb, to_char(b.based_date, 'YYYY-MM-DD'), b.promise_ch, b.pool_reference, b.pool_type, "
                   "b.pool_order_num, b.pool_order_count, b.priority, (select string_agg(s.sec_code || ':' || "
                   "s.quantity::text::numeric::float8::text, ',' order by s.sec_code) from order_sec s where s.doc_id = b.doc_id), "
                   "(select string_agg(e.encum_code, ',' order by e.encum_id) from encumbrances e where e.doc_id = "
                   "b.doc_id)) from order10 b where b.doc_id = %1")
            .arg(docId);
    }

    // Every row a transfer keeps, each table whole.
    QString Rows(int doc)
    {
        // The lines and encumbrances are sorted by their ids, as json_agg() would otherwise be
        // free to return equal rows in another order and fail the comparison. The ids are part of
        // the text, so lines deleted and written again under new ids would show as a change too.
        QStringList tables;
        for (const char* select :
             {"select json_agg(t)::text from orders t where t.doc_id = %1",
              "select json_agg(t)::text from order10 t where t.doc_id = %1",
              "select json_agg(t order by t.order_sec_id)::text from order_sec t where t.doc_id = %1",
              "select json_agg(t order by t.encum_id)::text from encumbrances t where t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }
};

// The callbacks only gather results and the expectations follow once the journey is over. An
// ASSERT inside a callback leaves just that callback, so the variables start with values that fail
// the later expectations if a step was never reached.
TEST_F(Order16Journey, TheTransfer16IsFilledOnItsNewestPageSavedWrittenLoadedBackAndPrinted)
{
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    // An empty string means the file keeps to the schema, so the variable starts with a text;
    // otherwise a file never written would pass for a good one.
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order16.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder(ActiveDescriptor(QStringLiteral("16")), QStringLiteral("TR-16"));
        // The descriptor is read from the saved row and not taken from the call above, so it shows
        // which format the order really holds.
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder16Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Fill16(*page, docId);
            Picture(edit, QStringLiteral("order16-journey-filled.png"));
            checked = CheckAndSave(edit);
            // Read straight after the check, while the lines still belong to it; they serve only
            // to explain a failure of the expectation on the messages.
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        // The exchange file has to exist before LoadedBack() can read it, and the order must
        // already be saved, so these steps follow the closing of the edit callback.
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order16-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 277);
    EXPECT_EQ(pageId, QStringLiteral("16_7"));
    // Comparing the whole list demands exactly one message: a warning shown before or after the
    // "no errors" text would fail the test as well.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    // The parts follow the columns in Stored(). After the basis date, "Y" is promise_ch, then come
    // the pool's reference and type, and "1/2/2" is order number 1, a count of 2 and priority 2.
    // The lines and the pledge close the text.
    const QString expected = QStringLiteral(
        "T10DEP1/MS0000000011/00000000000000001/S-ACC-1/Seller Ltd/T10DEP2/MS0000000033/00000000000000003/"
        "B-ACC-2/Buyer Ltd/Договор об отступном/Д-16/2026-12-01/Y/POOL16J/DCR/1/2/2/SEC1:10,SEC2:25/PLDG");
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(Column(Stored(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString());
    // Loading makes a new order, so its number must be higher. This is an ASSERT because the
    // queries below would have no copy to read.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("277"));
    // The copy is held against the same literal as the original, so a value lost in writing or in
    // loading shows up here.
    EXPECT_EQ(Column(Stored(copy)).toStdString(), expected.toStdString());
    for (const char* part : {"Со счета депо", "MS0000000011", "На счет депо", "MS0000000033", "Seller Ltd", "Buyer Ltd",
                             "Договор об отступном", "Ценные бумаги", "SEC1", "SEC2", "Пул поручений", "POOL16J", "DCR",
                             "Сведения об обременении ценных бумаг", "PLDG"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// The order is first saved in good form and its rows kept as the measure. It is then opened again
// and put through single refusals, a save stopped by the check and a save stopped by the database,
// all in one window, with the rows read after each of the two saves.
TEST_F(Order16Journey, ASaveFailingAtTheEncumbrancesOrRefusedByThePageKeepsTheTransferAsItWas)
{
    QStringList checked;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder(ActiveDescriptor(QStringLiteral("16")), QStringLiteral("TR-16-BAD"));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder16Page>(edit);
            ASSERT_NE(page, nullptr);
            Fill16(*page, docId);
            checked = CheckAndSave(edit);
        });
        // Taken after the good save, so the measure already holds two lines and one encumbrance
        // that a half-done save could disturb.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder16Page>(edit);
            ASSERT_NE(page, nullptr);
            // Each refusal with its text at the control at fault, mended again.
            const QString both = QStringLiteral(
                "Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество поручений в пуле» должны "
                "быть либо одновременно заполнены, либо одновременно не заполнены");
            // Each case has a name, the step that spoils the page, the refusal expected with its
            // control, and the step that mends it. Mending is needed because the cases share one
            // page: a fault left behind would add its own refusal to the next case. Number 3
            // breaks the upper bound against the count of 2. For the emptied pool type the refusal
            // is expected at the pool reference, not at the emptied list.
            const TRefusalCase cases[] = {
                {"a pool number with a hyphen", [&] { TypeLine(*page->edPoolReference, QStringLiteral("POOL-16")); },
                 {At(QStringLiteral("В поле \"Пул №\" указаны недопустимые символы"), page->edPoolReference)},
                 [&] { TypeLine(*page->edPoolReference, QStringLiteral("POOL16J")); }},
                {"order number 0", [&] { TypeLine(*page->edPoolOrderNum, QStringLiteral("0")); },
                 {At(QStringLiteral("Порядковый номер поручения в пуле  должен быть больше 0"), page->edPoolOrderNum)},
                 [&] { TypeLine(*page->edPoolOrderNum, QStringLiteral("1")); }},
                {"a number above the count", [&] { TypeLine(*page->edPoolOrderNum, QStringLiteral("3")); },
                 {At(QStringLiteral("Порядковый номер поручения в пуле не может быть больше общего количества "
                                    "поручений в пуле"),
                     page->edPoolOrderNum)},
                 [&] { TypeLine(*page->edPoolOrderNum, QStringLiteral("1")); }},
                {"a pool without its kind", [&] { Choose(*page->cbPoolType, QString()); },
                 {At(both, page->edPoolReference)},
                 [&] { Choose(*page->cbPoolType, QStringLiteral("DCR")); }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            TypeLine(*page->edPoolOrderNum, QStringLiteral("0"));
            // The answer is queued before the click because the question comes up while the click
            // is still being handled; afterwards it would be too late.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            // Visibility is noted at once, since the window is closed before the expectations run.
            openAfterRefusal = edit.isVisible();
            afterRefused = Rows(docId);

            // A save failing at the database, at the encumbrances written after the body and the lines.
            TypeLine(*page->edPoolOrderNum, QStringLiteral("2"));
            // Number 2 of 2 passes the check, so this save gets as far as the database. It also
            // differs from the stored 1, and two more lines are added, so a body or lines that
            // outlived the failed save would show in Rows().
            AddLines(*page, docId);
            // A row trigger fires only for rows that are touched, so the new encumbrance added
            // below makes sure there is one to refuse. The trigger is created only now, as the
            // earlier good save had to write this table.
            Exec(QStringLiteral("create function t16_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t16_refuse before insert or update or delete on encumbrances "
                                "for each row execute function t16_refuse()"));
            page->EncumbrancesListFrame->AddRecordWithKeys();
            page->EncumbrancesListFrame->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLDG"));
            page->EncumbrancesListFrame->DataSet().Post();
            page->EncumbrancesListFrame->SetModified(true);
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // The trigger goes before its function, as PostgreSQL will not drop a function that a
            // trigger still depends on. Both go before the window is closed, so nothing later
            // meets the refusal.
            Exec(QStringLiteral("drop trigger t16_refuse on encumbrances; drop function t16_refuse()"));
            afterFailed = Rows(docId);
            // The answer is queued only if the window is still open; had it closed, nothing would
            // ask and the answer would be left for some later question.
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Keeps the two comparisons with "before" from passing on empty texts: the measure must really
    // hold the saved order.
    EXPECT_TRUE(before.contains(QStringLiteral("POOL16J"))) << before.toStdString();
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // The trigger's own text among the messages proves that the save failed at the encumbrances
    // and not for some other reason.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// Only the sending depositor, account and section and the receiving section are typed. The
// receiving account and depositor are left alone, so whatever the row holds for them must come
// from the save.
TEST_F(Order16Journey, TheMoveBetweenSections20IsFilledOn20_3SavedWithItsAccountWrittenLoadedBackAndPrinted)
{
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order20.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder(ActiveDescriptor(QStringLiteral("20")), QStringLiteral("TR-20"));
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder20Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->edDeponent1_code, QStringLiteral("T10DEP1"));
            Type(*page->edDeponent1, QStringLiteral("MS0000000011"));
            Type(*page->edAccount1_part2, QStringLiteral("00000000000000001"));
            // The section ending in 5 is the one SetUp() added to the same account, with the type
            // 'BL'.
            Type(*page->edAccount2_part2, QStringLiteral("00000000000000005"));
            TypeBasis(*page);
            AddLines(*page, docId);
            Picture(edit, QStringLiteral("order20-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order20-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 184);
    EXPECT_EQ(pageId, QStringLiteral("20_3"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    // A narrower text than Stored(): it leaves out the receiving account and depositor, which
    // nobody typed and which have an expectation of their own below. The transfer's body is in
    // order10, the same table as for an order 16.
    const QString moved = QStringLiteral("select concat_ws('/', b.deponent_c, b.dep_acc_c, b.sec_c, b.cor_sec_c, "
                                         "b.base_on, b.based_numb, to_char(b.based_date, 'YYYY-MM-DD'), (select "
                                         "string_agg(s.sec_code || ':' || s.quantity::text::numeric::float8::text, ',' order by "
                                         "s.sec_code) from order_sec s where s.doc_id = b.doc_id)) from order10 b "
                                         "where b.doc_id = %1");
    const QString expected = QStringLiteral("T10DEP1/MS0000000011/00000000000000001/00000000000000005/"
                                            "Договор об отступном/Д-16/2026-12-01/SEC1:10,SEC2:25");
    EXPECT_EQ(Column(moved.arg(docId)).toStdString(), expected.toStdString());
    // Saving wrote the receiving account and depositor from the sending ones.
    EXPECT_EQ(Column(QStringLiteral("select cor_acc_c || '/' || corr_code from order10 where doc_id = %1").arg(docId)),
              QStringLiteral("MS0000000011/T10DEP1"));
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("184"));
    EXPECT_EQ(Column(moved.arg(copy)).toStdString(), expected.toStdString());
    // The section types' descriptions and the depositor's name were never typed on the page, so
    // finding them in print shows that they were looked up from the codes.
    for (const char* part : {"Счет депо", "MS0000000011", "Депонент один", "Со счета депо", "00000000000000001",
                             "Основной", "На счет депо", "00000000000000005", "Блокировочный", "Договор об отступном",
                             "SEC1", "SEC2"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
