// The securities debiting orders through InstallProgram(): the fund-unit
// redemption (order 36/2) made from the new-order dialog on its page
// "362_1", its units and its application with one owner filled through the
// owners' editor; an order 36, which the dialog does not offer, made in the
// format the start switched to and opened on its newest page. Each is
// checked and saved, written to its exchange file, which keeps to the
// orders' schema and loads back into the same rows, and printed. A save that
// fails at the database keeps the order, its application and its owners as
// they were.
#include "OrderJourney.h"

#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/Order36Page.h"

namespace {

// Drives the fund-unit redemption and the debiting order through the real window, then compares
// the database, the exchange file and the printed text with what was typed. SetUp() seeds the
// reference rows that the typed codes point to, MakeRedemption() and FillDebiting() enter an
// order, and Stored(), Application() and Rows() turn its rows into text that one comparison can
// check. Each test does its window work inside the Journey() callback, collects results in locals
// and checks most of them once the callback has returned. The refusal and failure tests take a
// Rows() snapshot first and expect the same text after the save that did not go through.
class Order36Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base SetUp() only returns from that function, so it has
        // to be tested here. Without this the seeding below would still run against a database
        // that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("36"), QStringLiteral("Поручение на списание ценных бумаг"));
        PutInUse(QStringLiteral("36/2"), QStringLiteral("Погашение паев"));
        // The place of settlement, the receiver, the security, the fund's
        // units with the fund and its company, the basis kind of the base
        // documents, the kind of encumbrance and the registrars' type of a
        // natural person's passport.
        Exec(QStringLiteral(
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(36001, 'REG36', null, 'Регистратор «Запад»', 'Y');"
            "insert into contragents (person_code, short_name, name) values ('RCV36', 'Получатель', "
            "'ООО Получатель') on conflict do nothing;"
            "insert into issuers (person_code, name) values ('UK36', 'УК «Надежные инвестиции»') on conflict do nothing;"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code, issue_type, issuer_code, "
            "pif_name) values ('S36A', 'Бумага списания', 'KVB', 'Y', 'REG36', null, null, null), "
            "('P36A', 'Паи фонда', 'KVB', 'Y', null, 'MFUN', 'UK36', 'ПИФ «Сбалансированный»');"
            "delete from partad_dicts where partad_dict_id in ('BASE', 'BLOK');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values ('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', "
            "'PARTAD', 'FRD_11_01', 'Y', 'N'), ('BLOK', 'PLDG', 'PLDG', 'Залог', 1, 'Y', 'PARTAD', 'FRD_11_01', "
            "null, null);"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, in_use, schema_type, "
            "version, fixed_name) values ('INDV', '21', 'PASS', 'Паспорт гражданина', 'Y', 'PARTAD_RCI', "
            "'FRCI_08_02', 'Y') on conflict do nothing"));
    }

    // A redemption made from the new-order dialog as the user makes it: the
    // account debited, the fund's units, and the application with one owner
    // through the owners' editor; the checks' texts and the owner editor's
    // refusals, when any, in the lists given.
    void MakeRedemption(TfrmMain& window, QStringList& checked, QStringList& ownerRefused, QString* pageId = nullptr)
    {
        // The callback is a function of its own, so a failed ASSERT in it leaves only the
        // callback. The list of check texts then stays empty and the caller's comparison with the
        // single "no errors" text fails too.
        MadeFromNewOrderDialog(window, QStringLiteral("36/2"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder362View1>(edit);
            ASSERT_NE(page, nullptr);
            // Only the test that verifies which page opened passes a pointer; the refusal and
            // failure tests leave it null.
            if (pageId)
                *pageId = page->Description().id;
            Type(*page->Control<TCodeEdit>(QStringLiteral("edDeponent")), QStringLiteral("T10DEP2"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edAccount")), QStringLiteral("MS0000000033"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSection")), QStringLiteral("00000000000000003"));
            // P36A is the seeded security of issue type MFUN. S36A has no issue type, and the
            // refusal test relies on order 36/2 rejecting it.
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSecurity")), QStringLiteral("P36A"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("5"));
            Picture(edit, QStringLiteral("order362-journey-units.png"));
            // The kind and the amount typed here come back from Application() as "REDEMPTION/100".
            // The returned list holds the owner editor's refusals and is expected to be empty.
            ownerRefused = FillApplication(edit, QStringLiteral("погашение"), QStringLiteral("100"),
                                           kJourneyNaturalOwner);
            Picture(edit, QStringLiteral("order362-journey-application.png"));
            // Checking and saving come last, so that the units and the application with its owner
            // are stored together; the tests read the document id and the rows only after this.
            checked = CheckAndSave(edit);
        });
    }

    // An order 36 filled as the user fills it: the sender, the receiver, the
    // place of settlement and the security typed, two base documents dated
    // today and the securities encumbered by a pledge.
    void FillDebiting(TfrmOrder36View11& page)
    {
        // The sender, the receiver, the place of settlement and the security, as the user types them.
        // The depositor's account is of no kind that forbids a pledge.
        Type(*page.Control<TCodeEdit>(QStringLiteral("edDeponent")), QStringLiteral("T10DEP2"));
        Type(*page.Control<TCodeEdit>(QStringLiteral("edAccount")), QStringLiteral("MS0000000033"));
        Type(*page.Control<TCodeEdit>(QStringLiteral("edSection")), QStringLiteral("00000000000000003"));
        // RCV36 is the code seeded in contragents under the same name that is typed next, so the
        // code and the name on the order agree.
        Type(*page.frameReceiver->edClientCode, QStringLiteral("RCV36"));
        TypeLine(*page.frameReceiver->edFullName, QStringLiteral("ООО Получатель"));
        // The value matters to the refusal test: with "RDR REG" in the additional information the
        // receiver's account must be 1, so 02 is what provokes that refusal.
        TypeLine(*page.frameReceiver->edAccount, QStringLiteral("02"));
        // REG36 is both the person code of the seeded place of settlement and the registrar of
        // S36A, so the place typed here matches the security typed next.
        Type(*page.FrameRegistratorCode->edReestrCode, QStringLiteral("REG36"));
        Type(*page.Control<TCodeEdit>(QStringLiteral("edSecurity")), QStringLiteral("S36A"));
        TypeLine(*page.Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("25"));
        // Two base documents dated today, as the list's add command starts them.
        for (const char* number : {"Д-1", "Д-2"}) {
            // The frame starts the row and the page's query then fills it, so each pass must end
            // with Post() before the next pass starts another row.
            page.OrderDocBasesFrame->AddRecordWithKeys();
            TKVBBatchQuery& bases = page.DocBases();
            bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
            // DOG and AGRE are the two codes of the one BASE row seeded in SetUp(); the pair has
            // to stay in step with that row.
            bases.FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
            bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Договор"));
            // The numbers contain a Cyrillic letter, so they are read as UTF-8; fromLatin1() would
            // turn that letter into two wrong characters.
            bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QString::fromUtf8(number));
            // The value carries a time of day as well. Stored() formats only the date, which is
            // why the test can compare it with today's ISO date.
            bases.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(Clock::now());
            bases.Post();
        }
        // The rows were written through the query and not through the frame's own controls, so the
        // frame is told of the change explicitly.
        page.OrderDocBasesFrame->SetModified(true);
        // The securities encumbered: the box ticked and one encumbrance of the pledge kind.
        page.EncumbrancesFrameEnableCheckBox->click();
        // Lets whatever the click queued run before the list of encumbrances is touched.
        QApplication::processEvents();
        TKVBBatchQuery& encumbrances = page.EncumbrancesListFrame->DataSet();
        page.EncumbrancesListFrame->AddRecordWithKeys();
        // PLDG is the code of the BLOK row seeded in SetUp(). Together with the ticked box it
        // gives the ending "Y/…/PLDG" in the expected text, where a redemption has just "N".
        encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLDG"));
        encumbrances.Post();
        page.EncumbrancesListFrame->SetModified(true);
        // Events queued by the edits above are handled here, before the caller takes the picture,
        // checks or saves.
        QApplication::processEvents();
    }

    // The body of a debiting order and its bases and encumbrances, one text.
    static QString Stored(int docId)
    {
        // concat_ws leaves out nulls, and string_agg over no rows is null, so parts an order lacks
        // vanish together with their slash. A redemption without receiver, bases or encumbrances
        // gives six parts, "T10DEP2/MS0000000033/00000000000000003/P36A/5/N", while an order 36
        // gives twelve. The bases are sorted by number, so Д-1 precedes Д-2 whatever the order of
        // the rows.
        return QStringLiteral(
                   "select concat_ws('/', b.deponent_c, b.dep_acc_c, b.sec_c, b.receiver_code, b.full_name, "
                   "b.recv_acc_c, b.reestr_cod, b.security_c, b.security_q, b.promise_ch, (select string_agg("
                   "d.kvb_code || ':' || d.ddoc_num || ':' || to_char(d.ddoc_date, 'YYYY-MM-DD'), ',' order by "
                   "d.ddoc_num) from order_doc_bases d where d.doc_id = b.doc_id), (select string_agg(e.encum_code, "
                   "',' order by e.encum_id) from encumbrances e where e.doc_id = b.doc_id)) from order36 b where "
                   "b.doc_id = %1")
            .arg(docId);
    }

    // The application and its owners, one text.
    static QString Application(int docId)
    {
        // Slashes part the application's fields, colons the fields of one owner and commas the
        // owners, who follow their ids. A second owner would therefore lengthen the text after a
        // comma and break the comparison with the one-owner constant.
        return QStringLiteral("select concat_ws('/', r.appl_type, r.acc_balan, r.appl_att, (select string_agg("
                              "concat_ws(':', w.opr_jur_or_ind, w.oclient_name, to_char(w.regist_dat, 'YYYY-MM-DD'), "
                              "w.tax_status, w.okvb_code, w.odoc_num, to_char(w.odoc_date, 'YYYY-MM-DD'), w.bank_bic, "
                              "w.pay_account), ',' order by w.request_owner_id) from order3536_request_owner w where "
                              "w.doc_id = r.doc_id)) from order3536_request r where r.doc_id = %1")
            .arg(docId);
    }

    // Every row a fund-unit order keeps, each table whole.
    QString Rows(int doc)
    {
        // Whole rows are turned into JSON, so a change in any column shows, not only in those
        // Stored() and Application() select. Bases, owners and encumbrances are sorted by id,
        // because without that two snapshots of unchanged rows could differ in order alone.
        QStringList tables;
        for (const char* select :
             {"select json_agg(t)::text from orders t where t.doc_id = %1",
              "select json_agg(t)::text from order36 t where t.doc_id = %1",
              "select json_agg(t order by t.order_doc_base_id)::text from order_doc_bases t where t.doc_id = %1",
              "select json_agg(t)::text from order3536_request t where t.doc_id = %1",
              "select json_agg(t order by t.request_owner_id)::text from order3536_request_owner t where t.doc_id = %1",
              "select json_agg(t order by t.encum_id)::text from encumbrances t where t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }
};

// The form in which Application() returns the one owner: after the amount 100 and the attachment
// flag N come the kind I, the name, the birth date, tax status 1, document kind 21 with its number
// and date, then the bank's BIC and the account. Kind 21 is the passport row seeded in SetUp().
const QString kApplication_Order36Journey = QStringLiteral(
    "REDEMPTION/100/N/I:Иванов Иван Иванович:1980-04-05:1:21:112233:2015-09-10:044525225:40817810000000000001");

TEST_F(Order36Journey, TheRedemptionIsMadeWithItsOwnerSavedWrittenLoadedBackAndPrinted)
{
    // The dialog does not hand back the id of the order it makes, so the highest id is noted
    // first; a greater one afterwards proves that a new order was added.
    const int before = LastDocId();
    QString pageId;
    QStringList checked;
    QStringList ownerRefused;
    // Starts as a text that is not empty, since an empty one means that the schema check found
    // nothing. If the journey stops before the file is written, the comparison below fails instead
    // of passing by default.
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order362.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MakeRedemption(window, checked, ownerRefused, &pageId);
        docId = LastDocId();
        ASSERT_GT(docId, before);
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        // "Выгрузить" writes the exchange file, loaded back as the automatic
        // import loads it; the print form rendered to PDF.
        schemaFault = WrittenAndChecked(window, docId, file);
        // Reads the file written by the step above, so the order of the two calls is fixed. The
        // result is the id of a second order, which leaves the first untouched for comparison.
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order362-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 519);
    EXPECT_EQ(pageId, QStringLiteral("362_1"));
    EXPECT_EQ(ownerRefused, QStringList());
    // The whole list is compared, so any further message beside the "no errors" text also fails
    // the test.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    const QString expected = QStringLiteral("T10DEP2/MS0000000033/00000000000000003/P36A/5/N");
    EXPECT_EQ(Column(Stored(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(Column(Application(docId)).toStdString(), kApplication_Order36Journey.toStdString());
    EXPECT_EQ(schemaFault, QString());
    // The loaded order must be a new document with a later id. The test stops here if it is not,
    // as the comparisons of the copy below would have no order to read.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("519"));
    EXPECT_EQ(Column(Stored(copy)).toStdString(), expected.toStdString());
    EXPECT_EQ(Column(Application(copy)).toStdString(), kApplication_Order36Journey.toStdString());
    // Only codes were typed for the security, so "Паи фонда", the fund's name and its company's
    // name can reach the print only through the seeded reference rows.
    for (const char* part : {"Погашаемые ценные бумаги", "P36A", "Паи фонда", "Заявка", "погашение",
                             "ПИФ «Сбалансированный»", "УК «Надежные инвестиции»", "Иванов Иван Иванович", "112233"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

TEST_F(Order36Journey, TheDebitingOrderOpensOnItsNewestPageIsFilledSavedWrittenLoadedBackAndPrinted)
{
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString today = Clock::now().date().toString(Qt::ISODate);
    const QString file = m_exchange.file(QStringLiteral("order36.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // The format is looked up at run time and not written here as a number; the descriptor
        // check below then fixes which one the start made active.
        docId = AddOrder(ActiveDescriptor(QStringLiteral("36")), QStringLiteral("DB-36"));
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit, JourneyModalScript&) {
            auto* page = ShownPage<TfrmOrder36View11>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            FillDebiting(*page);
            Picture(edit, QStringLiteral("order36-journey-filled.png"));
            checked = CheckAndSave(edit);
            // Fetched straight after the check, while its results still stand, and used just to
            // explain a failure of the comparison below.
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order36-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 423);
    // "36_13" opens the newest page of order 36, the one with the additional parameters.
    EXPECT_EQ(pageId, QStringLiteral("36_13"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 423 and page_number = 1")),
              QStringLiteral("36_13"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    // QString::arg() replaces every occurrence of %1, so a single call dates both base documents.
    const QString expected = QStringLiteral("T10DEP2/MS0000000033/00000000000000003/RCV36/ООО Получатель/02/REG36/"
                                            "S36A/25/Y/DOG:Д-1:%1,DOG:Д-2:%1/PLDG")
                                 .arg(today);
    EXPECT_EQ(Column(Stored(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)).toStdString(), expected.toStdString());
    for (const char* part : {"Отправитель", "MS0000000033", "Получатель", "RCV36", "ООО Получатель",
                             "Регистратор «Запад»", "S36A", "Бумага списания", "Документы-основания", "Д-2",
                             "Сведения об обременении ценных бумаг", "PLDG"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

TEST_F(Order36Journey, ASaveFailingAtTheOwnersKeepsTheOrderItsApplicationAndOwnersAsTheyWere)
{
    QStringList checked;
    QStringList ownerRefused;
    QString before;
    QString after;
    QStringList secondOwnerRefused;
    bool openAfterFailure = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MakeRedemption(window, checked, ownerRefused);
        docId = LastDocId();
        // Taken after the first successful save, so it already holds one owner and an amount of
        // 100.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit, JourneyModalScript&) {
            // The units changed and a second owner added; the owners' table refuses every row.
            auto* page = ShownPage<TfrmOrder362View1>(edit);
            ASSERT_NE(page, nullptr);
            // The quantity goes from 5 to 7 and the amount below from 100 to 120, so the order and
            // its application also have changes that must be undone when the owners fail.
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("7"));
            secondOwnerRefused = FillApplication(edit, QStringLiteral("погашение"), QStringLiteral("120"),
                                                 kJourneyNaturalOwner);
            // Created only once the form is filled, right before the save. A row trigger fires
            // only when a row is written, so the owner added above is needed for the save to hit
            // it.
            Exec(QStringLiteral("create function t36_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t36_refuse before insert or update or delete on "
                                "order3536_request_owner for each row execute function t36_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // Dropped before anything else can fail, so that later work on the owners' table is
            // not refused. The trigger goes first because PostgreSQL does not drop a function that
            // a trigger still uses.
            Exec(QStringLiteral("drop trigger t36_refuse on order3536_request_owner; drop function t36_refuse()"));
            after = Rows(docId);
            // The question about unsaved changes comes up only if the window is still open, so the
            // answer is queued just in that case, and before reject() asks.
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(secondOwnerRefused, QStringList());
    EXPECT_TRUE(before.contains(QStringLiteral("Иванов Иван Иванович"))) << before.toStdString();
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(after, before);
    // Comparing the two snapshots shows only that nothing changed; this also shows that the state
    // kept was the right one.
    EXPECT_EQ(Column(Application(docId)).toStdString(), kApplication_Order36Journey.toStdString());
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

TEST_F(Order36Journey, EachRefusalOfTheRedemptionShowsItsTextOnTheControlAtFaultAndARefusedSaveKeepsTheOrder)
{
    QStringList checked;
    QStringList ownerRefused;
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    bool openAfterRefusal = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MakeRedemption(window, checked, ownerRefused);
        docId = LastDocId();
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit, JourneyModalScript&) {
            auto* page = ShownPage<TfrmOrder362View1>(edit);
            // The units and the application are two pages of the same editor, and the cases below
            // spoil fields on both.
            auto* request = ShownPage<TfrmOrder3536RequestView1>(edit);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(request, nullptr);
            // Checked before anything is spoilt, so that a refusal found later can be put down to
            // the case that caused it.
            clean = CheckedAt(edit);
            auto security = [&](const char* code) {
                Type(*page->Control<TCodeEdit>(QStringLiteral("edSecurity")), QString::fromLatin1(code));
            };
            auto quantity = [&](const char* value) {
                TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QString::fromLatin1(value));
            };
            // Each case names itself, spoils one thing, lists the text expected and the control it
            // belongs to, and then restores the valid value. The restoring step matters, since a
            // value left wrong would add its refusal to the next case.
            const TRefusalCase cases[] = {
                {"a security that is no fund's unit", [&] { security("S36A"); },
                 {At(QStringLiteral("Для указанной ценной бумаги <S36A> операция 36/2 недопустима"),
                     page->Control(QStringLiteral("edSecurity")))},
                 [&] { security("P36A"); }},
                {"no units", [&] { quantity("0"); },
                 {At(QStringLiteral("Значение поля \"Количество (в шт.)\" должно быть больше 0"),
                     page->Control(QStringLiteral("edQuantity")))},
                 [&] { quantity("5"); }},
                {"no owner", [&] { request->OwnersFrame->ClearList(); },
                 {At(QStringLiteral("Необходимо указать владельца/приобретателя паев"), request->OwnersFrame->GetGrid())},
                 [&] {
                     // The cleared owner cannot be put back by typing into one field, so the
                     // application is filled again through the owners' editor, and its refusals
                     // join those of the first filling.
                     ownerRefused << FillApplication(edit, QStringLiteral("погашение"), QStringLiteral("100"),
                                                     kJourneyNaturalOwner);
                 }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            quantity("7");
            // The quantity 7 is valid by itself and only the security is refused, so a save that
            // wrote the good field alone would show up in the snapshot.
            security("S36A");
            // The answer has to be waiting before the click, because the question is asked while
            // the click is being handled.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            afterRefused = Rows(docId);
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(ownerRefused, QStringList());
    EXPECT_EQ(clean, QStringList()) << "the saved order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(before.contains(QStringLiteral("Иванов Иван Иванович"))) << before.toStdString();
    EXPECT_EQ(afterRefused, before);
}

TEST_F(Order36Journey, EachRefusalOfTheDebitingOrderShowsItsTextAndARefusedOrFailedSaveKeepsTheOrder)
{
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder(ActiveDescriptor(QStringLiteral("36")), QStringLiteral("DB-36-BAD"));
        // Taken before the page is filled, so unlike in the redemption tests it describes the bare
        // order that AddOrder() made. Nothing FillDebiting() enters may appear in the later
        // snapshots.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit, JourneyModalScript&) {
            auto* page = ShownPage<TfrmOrder36View11>(edit);
            ASSERT_NE(page, nullptr);
            FillDebiting(*page);
            clean = CheckedAt(edit);
            auto line = [&](const char* name, const char* text) {
                TypeLine(*page->Control<QLineEdit>(QString::fromLatin1(name)), QString::fromUtf8(text));
            };
            // The first case works because FillDebiting() typed the account 02; clearing the
            // additional information lifts the refusal without touching the account. The second
            // empties the quantity, where the redemption test enters a zero, and so expects the
            // required-field text.
            const TRefusalCase cases[] = {
                {"RDR REG with the receiver's account 02", [&] { line("edAddInfo", "сделка RDR REG"); },
                 {At(QStringLiteral("Поле \"ПОЛУЧАТЕЛЬ: Номер счета\" должно быть заполнено значением 1, т.к. в поле "
                                    "\"Дополнительная информация\" есть подстрока \"RDR REG\""),
                     page->frameReceiver->edAccount)},
                 [&] { line("edAddInfo", ""); }},
                {"no quantity", [&] { line("edQuantity", ""); },
                 {At(RequiredFieldMessage(QStringLiteral("Количество (в шт.)")), page->Control(QStringLiteral("edQuantity")))},
                 [&] { line("edQuantity", "25"); }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            line("edAddInfo", "сделка RDR REG");
            // The account 02 is refused again through the additional information. The window must
            // stay open afterwards, as the failing save below uses it with the values already
            // entered.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            afterRefused = Rows(docId);

            // A save failing at the database, at the encumbrances written after the body and the bases.
            line("edAddInfo", "");
            // With the additional information cleared the order passes its check, so no answer is
            // queued and the save goes on to the database. The one encumbrance entered by
            // FillDebiting() is the row that fires the trigger.
            Exec(QStringLiteral("create function t36_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t36_refuse before insert or update or delete on encumbrances "
                                "for each row execute function t36_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            Exec(QStringLiteral("drop trigger t36_refuse on encumbrances; drop function t36_refuse()"));
            // Read after the trigger is gone but before the window closes, so it shows what the
            // failed save itself left behind.
            afterFailed = Rows(docId);
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(clean, QStringList()) << "the filled order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    // The body and the base documents are written before the encumbrances, so equality with the
    // bare order shows that the failure undid them as well.
    EXPECT_EQ(afterFailed, before);
    // The text raised by the trigger must be among the messages shown, which proves that the save
    // failed at the database and that the user was told why.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

} // namespace
