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
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/Order35Pages.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "OrderPageTestSupport.h"

#include <memory>

namespace {

QStringList Texts_Order35PageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

class Order35PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T35DEP', 'Депонент', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T35DEP');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T35DEP', 'MS0000000011', '00000000000000001', '10000001');"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code) values "
            "('T35SEC', 'Бумага', 'KVB', 'Y', 'TREG'), ('T35FMQ', 'Бумага FMQ', 'KVB', 'Y', 'QX0006100000');"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(935, 'TPLACE35', null, 'Место', 'Y') on conflict do nothing;"
            // The basis kind of the bases: a contract, its name fixed.
            "delete from partad_dicts where partad_dict_id = 'BASE';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values ('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', "
            "'PARTAD', 'FRD_11_01', 'Y', 'N')"));
        docId = AddEditOrder(422, QStringLiteral("35"));
    }

    // A whole order that passes: receiver, place, sender, security and one base dated today.
    void StoreValidOrder()
    {
        Exec(QStringLiteral(
                 "delete from encumbrances where doc_id = %1; delete from order_doc_bases where doc_id = %1;"
                 "delete from order35 where doc_id = %1;"
                 "insert into order35 (doc_id, deponent_c, dep_acc_c, sec_c, reestr_cod, sender_cod, full_name, "
                 "sr_acc_c, security_c, security_q, oper_mark, reciv_payment, promise_ch, add_info) values "
                 "(%1, 'T35DEP', 'MS0000000011', '00000000000000001', 'TPLACE35', 'SND1', 'Отправитель', '01', "
                 "'T35SEC', 10, 'N', 'N', ' ', 'сделка');"
                 "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, ddoc_num, "
                 "ddoc_date) values (%2, %1, 'DOG', 'AGRE', 'Договор', '1', timestamp '2026-12-16')")
                 .arg(docId)
                 .arg(docId * 10));
    }

    std::unique_ptr<TfrmOrder35BaseView4> Open(const QString& id = QStringLiteral("35_10"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("35"));
        auto page = std::make_unique<TfrmOrder35BaseView4>(Order35Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TfrmOrder35BaseView4& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Texts_Order35PageTest(Reported());
    }

    int docId = 0;
    TParamStore params;
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    ScopedClock clockScope{clock};
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order35PageTest, BothIdentifiersOfTheNewestPageFindThePageAfterInstallation)
{
    RegisterOrderOperationPages();
    RegisterOrderOperationPages();
    for (const char* id : {"35_10", "35_11"}) {
        const auto* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(id));
        ASSERT_NE(page, nullptr) << id;
        EXPECT_EQ(page->ClassName, QStringLiteral("TfrmOrder35BaseView4")) << id;
    }
}

TEST_F(Order35PageTest, TheDescriptorsOfTheNewestFormatsOpenOnTheirPagesInOrder)
{
    const std::pair<int, const char*> descriptors[] = {
        {187, "regform,35_10,reports,history,files"},
        {422, "regform,35_11,reports,history,files"},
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
    const QString rdr = QStringLiteral("Поле \"ОТПРАВИТЕЛЬ: Номер счета \" должно быть заполнено значением 1, т.к. в "
                                       "поле \"Дополнительная информация\" есть подстрока \"RDR REG\"");
    struct Case
    {
        const char* what;
        const char* sql;
        QStringList errors;
    };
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
         "update order35 set reestr_cod = 'RDK', person_bic = 'SENDBIC' where doc_id = %1",
         {QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей")}},
        {"the sender's BIC/BEI with a settlement BIC",
         "update order35 set reestr_cod = null, reestr_bic = 'TBIC', person_bic = 'SENDBIC' where doc_id = %1", {}},
        {"no place and no base",
         "update order35 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1",
         {QStringLiteral("Должен быть указан хотя бы один документ-основание")}},
        {"no place and the sender's BIC/BEI",
         "update order35 set reestr_cod = null, person_bic = 'SENDBIC' where doc_id = %1",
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
        StoreValidOrder();
        if (*c.sql)
            Exec(QString::fromUtf8(c.sql)
                     .replace(QStringLiteral("%2"), QString::number(docId * 10))
                     .replace(QStringLiteral("%1"), QString::number(docId)));
        auto page = Open();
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
    Exec(QStringLiteral("update order35 set promise_ch = 'Y' where doc_id = %1").arg(docId));
    auto page = Open();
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
    TypeIntoEdit(page->Control(QStringLiteral("edAddInfo")), QStringLiteral("новое"));
    ASSERT_TRUE(page->IsModified());
    {
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', (select add_info from order35 where doc_id = %1), "
                                    "(select string_agg(ddoc_num, ',' order by ddoc_num) from order_doc_bases "
                                    "where doc_id = %1), (select string_agg(encum_code, ',') from encumbrances "
                                    "where doc_id = %1))")
                         .arg(docId)),
              QStringLiteral("новое/1,2/PLED"));
    EXPECT_FALSE(page->IsModified());
}

TEST_F(Order35PageTest, ASaveFailingAtTheEncumbrancesLeavesTheOrderAsItWas)
{
    StoreValidOrder();
    Exec(QStringLiteral("update order35 set promise_ch = 'Y' where doc_id = %1").arg(docId));
    Exec(QStringLiteral("create function pg_temp.t35_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t35_refuse before insert on encumbrances for each row "
                        "execute function pg_temp.t35_refuse()"));
    const QString orderRows = QStringLiteral(
        "select concat_ws('/', (select count(*) from orders where doc_id = %1), (select add_info from order35 "
        "where doc_id = %1), (select string_agg(ddoc_num, ',' order by ddoc_num) from order_doc_bases where "
        "doc_id = %1), (select count(*) from encumbrances where doc_id = %1))")
                                  .arg(docId);
    const QString before = Column(orderRows);
    EXPECT_EQ(before, QStringLiteral("1/сделка/1/0"));
    auto page = Open();
    TypeIntoEdit(page->Control(QStringLiteral("edAddInfo")), QStringLiteral("новое"));
    page->OrderDocBasesFrame->AddRecordWithKeys();
    page->DocBases().FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    page->DocBases().FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
    page->DocBases().FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("2"));
    page->DocBases().Post();
    page->EncumbrancesListFrame->AddRecordWithKeys();
    page->EncumbrancesListFrame->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLED"));
    page->EncumbrancesListFrame->DataSet().Post();
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(orderRows), before);
    EXPECT_TRUE(page->IsModified()) << "the user's changes stay for him";
    page->CancelEdit();
    EXPECT_EQ(page->DocBases().RecordCount(), 1);
    Exec(QStringLiteral("drop trigger t35_refuse on encumbrances"));
}

} // namespace
