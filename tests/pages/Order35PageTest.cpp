// The crediting order's page "35_10" on a copy of the chain's database: a
// whole order passes; each refusal of the place of settlement, the sender,
// the bases and the encumbrances comes with its text (a base is dated by the
// test's clock); the bases and encumbrances are saved with the body in one
// transaction, and a save failing at the encumbrances leaves every table as it was.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/ports/HelpFiles.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/Order35Pages.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "CreditingPageTestSupport.h"

#include <QPushButton>

#include <iostream>
#include <memory>

namespace {

// Reads the editors of each order descriptor from the database in the order of their page numbers
// and compares them as one comma-separated string, so a page that is missing, added or moved shows
// up alike.
TEST_F(Order35PageTest, TheDescriptorsOpenOnTheirPagesInOrder)
{
    // Order37PageTest relies on one of these rows: it creates its orders with descriptor 259,
    // whose page is "37_10".
    const std::pair<int, const char*> descriptors[] = {
        {187, "regform,35_10,reports,history,files"},
        {422, "regform,35_11,reports,history,files"},
        {399, "regform,351_7,reports,history,files"},
        {518, "regform,352_1,3536_request_1,reports,history,files"},
        {189, "regform,37_9,reports,history,files"},
        {259, "regform,37_10,reports,history,files"},
        {424, "regform,37_11,reports,history,files"},
    };
    for (const auto& [descriptor, pages] : descriptors)
        EXPECT_EQ(Column(QStringLiteral("select string_agg(editor_uid::text, ',' order by page_number) from "
                                        "order_views where order_desc_id = %1")
                             .arg(descriptor)),
                  QString::fromLatin1(pages))
            << descriptor;
}

TEST_F(Order35PageTest, AWholeOrderPassesAndEachRuleRefusesWithItsText)
{
    const QString later = QStringLiteral("Дата документа не должна превышать текущую дату");
    // The space after "Номер счета" inside the quotation marks is part of the expected text; the
    // comparison is exact, so tidying it here would break the case.
    const QString rdr = QStringLiteral("Поле \"ОТПРАВИТЕЛЬ: Номер счета \" должно быть заполнено значением 1, т.к. в "
                                       "поле \"Дополнительная информация\" есть подстрока \"RDR REG\"");
    // A case is one change made to a valid order and the full list of messages it must bring. In
    // the statement %1 stands for the document and %2 for a number from which keys of further rows
    // are made; an empty statement leaves the order whole.
    struct Case
    {
        const char* what;
        const char* sql;
        QStringList errors;
    };
    // Neighbouring cases mark where a rule ends. RDR REG is refused with the account 01 but passes
    // with 1, and in small letters it asks for nothing. A base is demanded only when no place is
    // given. The sender's BIC/BEI is refused with a registrar's code or with no place at all, but
    // passes with a settlement BIC. Two bases dated tomorrow or later bring the same message
    // twice, so messages are given per row.
    const Case cases[] = {
        {"whole", "", {}},
        {"a base dated tomorrow", "update order_doc_bases set ddoc_date = timestamp '2026-12-17' where doc_id = %1",
         {later}},
        {"two bases dated tomorrow",
         "update order_doc_bases set ddoc_date = timestamp '2026-12-17' where doc_id = %1;"
         "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, ddoc_num, "
         "ddoc_date) values (%2 + 1, %1, 'DOG', 'AGRE', 'Договор', '2', timestamp '2027-01-01')",
         {later, later}},
        // The list asks for the date itself.
        {"a base without a date", "update order_doc_bases set ddoc_date = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Дата документа"))}},
        {"RDR REG with the account 01", "update order35 set add_info = 'сделка RDR REG' where doc_id = %1", {rdr}},
        {"RDR REG with the account 1", "update order35 set add_info = 'RDR REG', sr_acc_c = '1' where doc_id = %1",
         {}},
        {"rdr reg in lower case", "update order35 set add_info = 'rdr reg' where doc_id = %1", {}},
        {"the sender's BIC/BEI through a registrar holder",
         "update order35 set reestr_cod = 'RDK', person_bic = 'SENDBIC', full_name = null where doc_id = %1",
         {QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей")}},
        {"the sender's BIC/BEI with a settlement BIC",
         "update order35 set reestr_cod = null, reestr_bic = 'TBIC', person_bic = 'SENDBIC', full_name = null "
         "where doc_id = %1", {}},
        {"no place and no base",
         "update order35 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1",
         {QStringLiteral("Должен быть указан хотя бы один документ-основание")}},
        {"no place and the sender's BIC/BEI",
         "update order35 set reestr_cod = null, person_bic = 'SENDBIC', full_name = null where doc_id = %1",
         {QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей")}},
        {"a place and no base", "delete from order_doc_bases where doc_id = %1", {}},
        {"the FMQ depository's place without the sender",
         "update order35 set reestr_cod = 'QX0006100000', full_name = null, sr_acc_c = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Полное наименование юр.лица / ФИО физ.лица")),
          RequiredFieldMessage(QStringLiteral("Номер счета"))}},
        {"a security registered with the FMQ depository without the sender",
         "update order35 set security_c = 'T35FMQ', full_name = null, sr_acc_c = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Полное наименование юр.лица / ФИО физ.лица")),
          RequiredFieldMessage(QStringLiteral("Номер счета"))}},
        {"a set mark without encumbrances", "update order35 set promise_ch = 'Y' where doc_id = %1",
         {QStringLiteral("Не создано ни одного обременения ценной бумаги")}},
        {"only the currency", "update order35 set curr_code = 'RUB' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Сумма (цена) сделки"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The valid order is stored again before each change, so a case never sees what the one
        // before it did, such as deleted bases or an emptied sender.
        StoreValidOrder();
        // Plain replacement is used because most statements have no %2, and arg would complain of
        // a missing place marker. The product with 10 gives the second base a key of its own: for
        // document 7 the statement's "%2 + 1" becomes 71.
        if (*c.sql)
            Exec(QString::fromUtf8(c.sql)
                     .replace(QStringLiteral("%2"), QString::number(docId * 10))
                     .replace(QStringLiteral("%1"), QString::number(docId)));
        auto page = Open();
        // Both lists are sorted before they are compared: the order in which the rules report is
        // left open, but a missing, extra or repeated message still fails the case.
        QStringList errors = Check(*page);
        QStringList expected = c.errors;
        errors.sort();
        expected.sort();
        EXPECT_EQ(errors, expected);
    }
}

TEST_F(Order35PageTest, TheBodyTheBasesAndTheEncumbrancesAreSavedTogether)
{
    StoreValidOrder();
    // The mark is set before the page opens, because encumbrances belong to an order that carries
    // it; the case "a set mark without encumbrances" above shows the other half of this rule.
    Exec(QStringLiteral("update order35 set promise_ch = 'Y' where doc_id = %1").arg(docId));
    auto page = Open();
    // AddRecordWithKeys opens a new row with its keys already in place, so the test fills only
    // what a user would enter; Post then hands the row to the data set, still unsaved.
    page->OrderDocBasesFrame->AddRecordWithKeys();
    page->DocBases().FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    page->DocBases().FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
    page->DocBases().FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Второй"));
    page->DocBases().FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("2"));
    page->DocBases().Post();
    TKVBBatchQuery& encumbrances = page->EncumbrancesListFrame->DataSet();
    page->EncumbrancesListFrame->AddRecordWithKeys();
    encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLED"));
    encumbrances.Post();
    // The body is changed through its control rather than its data set, so the path from the typed
    // text to the stored field is covered as well.
    TypeIntoEdit(page->Control(QStringLiteral("edAddInfo")), QStringLiteral("новое"));
    ASSERT_TRUE(page->IsModified());
    {
        // One transaction spans the body, the bases and the encumbrances. The page writes all
        // three in UpdateEdit but does not commit; that is left to whoever opened the transaction.
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    // Three tables are read into one string: the new text, the stored base 1 with the added base
    // 2, and the one encumbrance. concat_ws leaves out nulls, so a table without rows would
    // shorten the string and fail the comparison.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', (select add_info from order35 where doc_id = %1), "
                                    "(select string_agg(ddoc_num, ',' order by ddoc_num) from order_doc_bases "
                                    "where doc_id = %1), (select string_agg(encum_code, ',') from encumbrances "
                                    "where doc_id = %1))")
                         .arg(docId)),
              QStringLiteral("новое/1,2/PLED"));
    EXPECT_FALSE(page->IsModified());
}

// Makes the database refuse the encumbrance and shows that whatever the same save wrote before it
// is undone too, while the page keeps the user's changes until he cancels them.
TEST_F(Order35PageTest, ASaveFailingAtTheEncumbrancesLeavesTheOrderAsItWas)
{
    StoreValidOrder();
    Exec(QStringLiteral("update order35 set promise_ch = 'Y' where doc_id = %1").arg(docId));
    // The trigger raises an error on any insert into encumbrances, so the failure comes from the
    // database in the middle of the save and not from a check of the page. Its function lives in
    // the session's temporary schema, so it vanishes with the connection.
    Exec(QStringLiteral("create function pg_temp.t35_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t35_refuse before insert on encumbrances for each row "
                        "execute function pg_temp.t35_refuse()"));
    // One string sums up the order's state: the number of its orders, the text of the body, the
    // numbers of its bases and the count of its encumbrances. Comparing it before and after covers
    // all four tables at once.
    const QString orderRows = QStringLiteral(
        "select concat_ws('/', (select count(*) from orders where doc_id = %1), (select add_info from order35 "
        "where doc_id = %1), (select string_agg(ddoc_num, ',' order by ddoc_num) from order_doc_bases where "
        "doc_id = %1), (select count(*) from encumbrances where doc_id = %1))")
                                  .arg(docId);
    const QString before = Column(orderRows);
    // Pins down the starting point: one order, the text "сделка", one base numbered 1 and no
    // encumbrances. Without it the later comparison could succeed on an order that was empty from
    // the start.
    EXPECT_EQ(before, QStringLiteral("1/сделка/1/0"));
    auto page = Open();
    // The body and a base are changed as well as the encumbrances, so that there are writes
    // besides the failing one which the transaction has to take back.
    TypeIntoEdit(page->Control(QStringLiteral("edAddInfo")), QStringLiteral("новое"));
    page->OrderDocBasesFrame->AddRecordWithKeys();
    page->DocBases().FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    page->DocBases().FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
    page->DocBases().FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("2"));
    page->DocBases().Post();
    page->EncumbrancesListFrame->AddRecordWithKeys();
    page->EncumbrancesListFrame->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLED"));
    page->EncumbrancesListFrame->DataSet().Post();
    // The error must leave UpdateEdit and not be swallowed by the page. The transaction is then
    // destroyed without its commit, and that undoes the writes made so far.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(orderRows), before);
    // A failed save must not mark the page as saved, or the user could close it and lose what he
    // had entered.
    EXPECT_TRUE(page->IsModified()) << "the user's changes stay for him";
    // The cancel drops the base added on the page and returns to the single stored one, which
    // shows that the failed save did not take the new row for a stored one.
    page->CancelEdit();
    EXPECT_EQ(page->DocBases().RecordCount(), 1);
    // The trigger was created outside the transaction that failed, so it is still there and has to
    // be removed, or further inserts into encumbrances would be refused.
    Exec(QStringLiteral("drop trigger t35_refuse on encumbrances"));
}

// Order 37's newest page: the bridge's warning, the central-depository
// scheme forbidden and the services of higher-tier depositories.
class Order37PageTest : public Order35PageTest
{
protected:
    // Extends the data of order 35 with what the rules of order 37 tell apart: two section types,
    // two securities, and places that do and do not allow additional fields.
    void SetUp() override
    {
        Order35PageTest::SetUp();
        // The base's SetUp may have skipped or failed, and returning from it does not stop this
        // one; the statements below need the rows it stores.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows come in contrasting pairs. Section type T7 is in the group CAAR and T8 is in
        // none, which is why both are first removed from the groups. T37BRN is off the bridge,
        // while T37KVBD is on it but of the central-depository scheme. Place 935 allows additional
        // fields and has the priority T1; place 936 forbids them and yet has T0.
        Exec(QStringLiteral(
            "update sections set section_type = 'T7' where section_code = '00000000000000001' and "
            "person_code = 'T35DEP';"
            "insert into sections (person_code, account_code, section_code, section_id, section_type) values "
            "('T35DEP', 'MS0000000011', '00000000000000002', '10000002', 'T8');"
            "delete from rmm_sec_type_group where type_code in ('T7', 'T8');"
            "insert into rmm_sec_type_group (type_group_code, type_code) values ('CAAR', 'T7');"
            "insert into securities (security_c, short_name, dc, isactive, kvb_dcc_bridge, type_nd, date_begin_nd) "
            "values ('T37BRN', 'Без моста', 'KVB', 'Y', 'N', null, null), "
            "('T37KVBD', 'КВБД', 'KVB', 'Y', 'Y', 'КВБД', timestamp '2020-01-01');"
            "update settl_places set allow_additional_fields = '1' where settl_place_id = 935;"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use, "
            "allow_additional_fields) values (936, 'TPLACE0', null, 'Без полей', 'Y', '0'),"
            "(937, 'MC0079900000', null, 'Мост', 'Y', null) on conflict do nothing;"
            "insert into settl_places_priorities (exec_priority, name, settl_place_id, in_use) values "
            "('T1', 'Первый', 935, 'Y'), ('T0', 'Места без полей', 936, 'Y')"));
        // Replaces the order made by the base with one of descriptor 259. It comes last and
        // overwrites docId, so that StoreValidOrder and Open, used from here on, work on the order
        // 37.
        docId = AddEditOrder(259, QStringLiteral("37"));
    }

    // A whole order 37 that passes.
    void StoreValidOrder37()
    {
        // Order 37 keeps its body in the table order35 too, so the valid order 35 serves as the
        // start and only the request for a counter order is added to it.
        StoreValidOrder();
        Exec(QStringLiteral("update order35 set need_cvit = 'Y' where doc_id = %1").arg(docId));
    }
};

TEST_F(Order37PageTest, AWholeOrderPassesAndEachRuleRefusesWithItsText)
{
    // The two pieces of the literal join with two spaces between "при" and "расчетах". The texts
    // are compared exactly, so both spaces are needed.
    const QString services = QStringLiteral("Недопустимо заполнение полей блока «Сервисы вышестоящих депозитариев» при "
                                            " расчетах по указанному коду раздела счета 00000000000000002");
    struct Case
    {
        const char* what;
        const char* sql;
        QStringList errors;
    };
    // The pairs keep the rules apart. T0 is refused at the order's own place because it belongs to
    // another, and at TPLACE0, where it does belong, because that place allows no additional
    // fields. The section ending in 2 is refused only when a field of the services is filled as
    // well. "POOL 1" shows that a space is allowed in the identifier.
    const Case cases[] = {
        {"whole", "", {}},
        {"a pool identifier beginning with a slash", "update order35 set pack_reference = '/POOL' where doc_id = %1",
         {QStringLiteral("Некорректное значение в поле Идентификатор пула ICSD")}},
        {"a pool identifier and a priority of the place", 
         "update order35 set pack_reference = 'POOL 1', prior_ind = 'T1' where doc_id = %1", {}},
        {"a priority of another place", "update order35 set prior_ind = 'T0' where doc_id = %1",
         {QStringLiteral("Указано недопустимое значение приоритета для места расчетов TPLACE35 ")}},
        {"a priority where the place allows no additional fields",
         "update order35 set reestr_cod = 'TPLACE0', prior_ind = 'T0' where doc_id = %1",
         {QStringLiteral("Для места расчетов TPLACE0 недопустимо заполнение поля «Приоритет исполнения поручения "
                         "ICSD».")}},
        {"the services on a section outside the group",
         "update order35 set sec_c = '00000000000000002', pack_reference = 'POOL' where doc_id = %1",
         {services}},
        {"a section outside the group without the services", "update order35 set sec_c = '00000000000000002' "
                                                              "where doc_id = %1", {}},
        {"a security of the central-depository scheme", "update order35 set security_c = 'T37KVBD' where doc_id = %1",
         {QStringLiteral("Недопустимо исполнение операции по ценной бумаге, обслуживаемой по схеме взаимодействия "
                         "КВБ с Регистратором в соответствии с №414-ФЗ \"О центральном депозитарии\"")}},
        {"no sender account where the place keeps one",
         "update order35 set sr_acc_c = null where doc_id = %1", {RequiredFieldMessage(QStringLiteral("Номер счета"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreValidOrder37();
        // An empty statement means the order is tested as stored. These cases use only %1, so arg
        // is enough here, and it fills every occurrence of the marker.
        if (*c.sql)
            Exec(QString::fromUtf8(c.sql).arg(docId));
        auto page = Open<TfrmOrder37View10>(QStringLiteral("37_10"));
        QStringList errors = Check(*page);
        QStringList expected = c.errors;
        errors.sort();
        expected.sort();
        EXPECT_EQ(errors, expected);
        // The check is run once more for its return value, which must agree with the messages:
        // etSuccess when none is expected, etError otherwise.
        EXPECT_EQ(page->SyntaxCheck(docId), expected.isEmpty() ? etSuccess : etError);
    }
}

TEST_F(Order37PageTest, ASecurityOffTheBridgeIsOnlyAWarning)
{
    const QString warning = QStringLiteral("Указанный код ценной бумаги не участвует в операциях по мосту КВБ-ДКК. "
                                           "Рекомендуем обновить справочник «Ценные бумаги»");
    // The warning needs both the bridge's place and a known security that is off the bridge.
    // T37NONE is not among the securities stored here and brings no warning, and T37BRN at
    // TPLACE35 brings none either, since that place is not the bridge.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"MC0079900000", "T37BRN", true},
        {"MC0079900000", "T35SEC", true},
        {"MC0079900000", "T37NONE", false},
        {"TPLACE35", "T37BRN", false},
    };
    for (const auto& [place, security, warned] : cases) {
        SCOPED_TRACE(testing::Message() << place << " / " << security);
        StoreValidOrder37();
        // The first arg takes place and security in one call, so neither text is searched for
        // markers of the other; the document then fills %3.
        Exec(QStringLiteral("update order35 set reestr_cod = '%1', security_c = '%2' where doc_id = %3")
                 .arg(QLatin1String(place), QLatin1String(security))
                 .arg(docId));
        auto page = Open<TfrmOrder37View10>(QStringLiteral("37_10"));
        // Warnings are gathered in the same list as errors, so the text alone does not tell how
        // severe it is; the return value tested below does.
        EXPECT_EQ(Check(*page), warned ? QStringList{warning} : QStringList{});
        // A new round is begun before the second run, so its result does not rest on the warning
        // left by the first. etWarning, unlike etError, is what marks the message as no refusal.
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(page->SyntaxCheck(docId), warned ? etWarning : etSuccess);
    }
}

TEST_F(Order37PageTest, TheCounterOrderIsAskedForAndThePaymentIsNotNeitherToBeChanged)
{
    // The row holds nothing but its key, so the values seen below are those the page itself
    // supplies on opening, not stored ones.
    Exec(QStringLiteral("insert into order35 (doc_id) values (%1)").arg(docId));
    auto page = Open<TfrmOrder37View10>(QStringLiteral("37_10"));
    EXPECT_EQ(page->BodyText(QStringLiteral("need_cvit")), QStringLiteral("Y"));
    EXPECT_EQ(page->BodyText(QStringLiteral("reciv_payment")), QStringLiteral("N"));
    // Both boxes are locked because their values are fixed for this order: with need_cvit at Y and
    // reciv_payment at N, the user has nothing to choose.
    EXPECT_FALSE(page->Control(QStringLiteral("cbNeedCvit37"))->isEnabled());
    EXPECT_FALSE(page->Control(QStringLiteral("cbRecivPayment37"))->isEnabled());
    // Has asks whether the page owns a control at all. The field for the base transactions is not
    // on this page, while the pool identifier is.
    EXPECT_FALSE(page->Has(QStringLiteral("edCodeBaseTransactions")));
    EXPECT_TRUE(page->Has(QStringLiteral("edPackReference")));
}

TEST_F(Order37PageTest, EnteringThePriorityListsThePlacesPrioritiesInUseBoundNotWritten)
{
    // The places are written as SQL literals with their own quotes. The last one stands for T'Q:
    // put into the text of the lookup's query, its apostrophe would end the literal and break the
    // statement, while as a bound value it simply finds no priorities.
    const std::pair<const char*, const char*> cases[] = {
        {"'TPLACE35'", "T1"},
        {"'TPLACE0'", "T0"},
        {"'T''Q'", ""},
    };
    for (const auto& [place, priorities] : cases) {
        SCOPED_TRACE(place);
        StoreValidOrder37();
        Exec(QStringLiteral("update order35 set reestr_cod = %1 where doc_id = %2").arg(QLatin1String(place)).arg(docId));
        auto page = Open<TfrmOrder37View10>(QStringLiteral("37_10"));
        auto* edit = page->Control<TDBCodeEdit>(QStringLiteral("edPriorInd"));
        ASSERT_NE(edit, nullptr);
        // The priorities depend on the place, so the lookup is prepared when the field is entered.
        // The event is sent directly, which needs neither a visible window nor real focus, and the
        // events queued by it are then worked off before the list is opened.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit->Edit(), &in);
        QApplication::processEvents();
        edit->DictionarySQLOpen();
        const TDataSet* lookup = edit->DictionarySQL();
        ASSERT_NE(lookup, nullptr);
        QStringList codes;
        // Collects the codes in the order of the lookup. T1 and T0 belong to different places, so
        // a query that ignored the place would bring both and fail; with no rows the joined text
        // is empty, as the last case expects.
        for (int row = 0; row < lookup->RecordCount(); ++row)
            codes << lookup->ValueAt(row, lookup->FieldByName(QStringLiteral("exec_priority")).Index()).toString();
        EXPECT_EQ(codes.join(QLatin1Char(',')), QString::fromLatin1(priorities));
    }
}

TEST_F(Order37PageTest, BothNewestPagesShowEveryBlockOfTheirDescriptions)
{
    StoreValidOrder37();
    // The services are filled in, so that the block of order 37 which shows them is opened with
    // values and not only empty.
    Exec(QStringLiteral("update order35 set pack_reference = 'POOL', prior_ind = 'T1' where doc_id = %1").arg(docId));
    auto page37 = Open<TfrmOrder37View10>(QStringLiteral("37_10"));
    auto page35 = Open<TfrmOrder35View10>(QStringLiteral("35_10"));
    // These blocks are common to both pages, so each name is looked for on both; Control gives
    // null for a name the page does not have.
    for (const char* name : {"gbReceiver", "FrameRegistratorCode", "OrderDocBasesFrame", "EncumbrancesListFrame",
                             "SectionIdentCodeEdit", "gbReceiverClient"}) {
        EXPECT_NE(page35->Control(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_NE(page37->Control(QString::fromLatin1(name)), nullptr) << name;
    }
    // Order 35 names its sender with his documents, order 37 as before.
    EXPECT_NE(page35->Control(QStringLiteral("frameSenderEx")), nullptr);
    EXPECT_NE(page37->Control(QStringLiteral("gbSender")), nullptr);
    EXPECT_NE(page37->Control(QStringLiteral("gbHigherTier")), nullptr);
    // The block of the higher tier belongs to order 37 alone. Its absence here matters as much as
    // its presence there, since both pages share a base class.
    EXPECT_EQ(page35->Control(QStringLiteral("gbHigherTier")), nullptr);
    // Pictures to look at: the pages as the edit window shows them.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Runs only when the variable names a folder; otherwise nothing is drawn. No expectation
    // depends on the pictures, so the outcome of the test is the same with and without them.
    if (!picture.isEmpty())
        for (const auto& [page, name] : {std::pair<TfrmOrder35BaseView4*, const char*>{page35.get(), "order35-10"},
                                         {page37.get(), "order37-10"}}) {
            // A fixed size makes pictures from different runs comparable. Showing is called before
            // the grab, so that the page is drawn in the state it has when it is displayed.
            page->resize(1000, 1400);
            page->Showing();
            page->grab().save(picture + QStringLiteral("/%1.png").arg(QLatin1String(name)));
        }
}

TEST_F(Order37PageTest, TheHelpButtonOfBothPagesOpensTheCreditingOrdersHelp)
{
    StoreValidOrder37();
    QStringList opened;
    // The viewer is swapped for one that only notes the id, so no help file is opened during the
    // test. It refers to the local list, so it must be taken out again before that list is
    // destroyed.
    const THelpFileViewer before = SetHelpFileViewer([&opened](const QString& id) { opened << id; });
    {
        auto page37 = Open<TfrmOrder37View10>(QStringLiteral("37_10"));
        auto page35 = Open<TfrmOrder35View10>(QStringLiteral("35_10"));
        // The two pages are of different classes; the casts bring them to their common base,
        // because a braced list in a range loop needs elements of one type.
        for (TfrmOrder35BaseView4* page : {static_cast<TfrmOrder35BaseView4*>(page37.get()),
                                           static_cast<TfrmOrder35BaseView4*>(page35.get())}) {
            auto* button = page->Control<QPushButton>(QStringLiteral("btHelp"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("Подсказка"));
            button->click();
        }
    }
    SetHelpFileViewer(before);
    // Two clicks give two entries with the same id: both pages lead to one help topic, and each
    // click opens it once.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("ORD35_VEXH"), QStringLiteral("ORD35_VEXH")}));
}

} // namespace
