// The earlier format versions of the crediting orders' pages (35, 35/1, 35/2
// and 37) on a copy of the chain's database, each opened as the page registry
// makes it: one table of rule cases gives, per version, the first rule that
// fails with its exact text and the control it is shown on; the help reaches
// the viewer with its topic; the versions show the blocks their descriptions
// give, and the sender's identity documents are saved with the order.
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckMessages.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/RegistratorCode.h"
#include "editing/controls/DateEdits.h"
#include "editing/ports/HelpFiles.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "CreditingPageTestSupport.h"

#include <QPushButton>

namespace {

// Compared in full with the page's message, so a change of wording there has to be made here too.
const QString kLater_CreditingPageVersionsTest = QStringLiteral("Дата документа не должна превышать текущую дату");
// Expected from both 351_7 and 37_7, whose preceding versions, 351_6 and 37_6, still accept the
// same security.
const QString kForbidden_CreditingPageVersionsTest =
    QStringLiteral("Недопустимо исполнение операции по ценной бумаге, обслуживаемой по схеме взаимодействия КВБ с "
                   "Регистратором в соответствии с №414-ФЗ \"О центральном депозитарии\"");

// Extends the shared depositor with accounts, securities and basis codes that tell one format
// version from the next. Pages are made here by their identifier at run time, where the parent's
// Open needs the page class at compile time. That lets one table of cases run through many
// versions.
class CreditingPageVersionsTest : public Order35PageTest
{
protected:
    void SetUp() override
    {
        Order35PageTest::SetUp();
        // The parent may have returned early without adding its depositor, and the accounts below
        // refer to that person.
        if (IsSkipped() || HasFatalFailure())
            return;
        // OpenPage looks its pages up in the registry, so they have to be registered before a test
        // body runs.
        RegisterOrderOperationPages();
        // Each row differs from its neighbours in the one property a rule looks at. Account
        // MT0000000011 belongs to group OTHX instead of OWNR, and ZZ0000000011 has a prefix for
        // which no type is added. T37BRN has the bridge flag 'N', T37G3 has sec_type_07 '3', and
        // T35KVBD carries a type_nd with a start date. Of the BACO dictionary only TB1 and TB2 are
        // replaced; the other codes stay as the database has them.
        Exec(QStringLiteral(
            // Owner's accounts ("MS...") and accounts of another group ("MT..."); "ZZ..." is of no known type.
            "insert into account_types (account_type, description) values ('MS', 'Владельца'), ('MT', 'Иной') "
            "on conflict do nothing;"
            "update account_types set in_use = 'Y' where account_type in ('MS', 'MT');"
            "insert into account_type_groups (code, item_name) values ('OWNR', 'Владельцы'), ('OTHX', 'Иные');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('MS', 'OWNR', 'Y'), "
            "('MT', 'OTHX', 'Y');"
            "insert into accounts (account_code, person_code) values ('MT0000000011', 'T35DEP'), "
            "('ZZ0000000011', 'T35DEP');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T35DEP', 'MT0000000011', '00000000000000001', '10000003'), "
            "('T35DEP', 'ZZ0000000011', '00000000000000001', '10000004');"
            "insert into securities (security_c, short_name, dc, isactive, kvb_dcc_bridge, type_nd, date_begin_nd, "
            "sec_type_07) values ('T35KVBD', 'КВБД', 'KVB', 'Y', 'Y', 'КВБД', timestamp '2020-01-01', '1'), "
            "('T37BRN', 'Без моста', 'KVB', 'Y', 'N', null, null, '1'), "
            "('T37G3', 'Группы 3', 'KVB', 'Y', 'Y', null, null, '3');"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(937, 'MC0079900000', null, 'Мост', 'Y') on conflict do nothing;"
            // Operation-basis codes: one whose name is asked for, one whose name is fixed.
            "delete from partad_dicts where partad_dict_id = 'BACO' and kvb_code in ('TB1', 'TB2');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values "
            "('BACO', 'TB1', 'TB1', 'Свое наименование', 1, 'Y', 'PARTAD', 'FCDR_13_01', 'N', 'N'), "
            "('BACO', 'TB2', 'TB2', 'Наименование задано', 2, 'Y', 'PARTAD', 'FCDR_13_01', 'Y', 'N')"));
    }

    // A whole order of the page's type that passes.
    void StoreOrderOf(const QString& id)
    {
        // Has to come before the update below, because it deletes and inserts the order35 row and
        // would lose the flag.
        StoreValidOrder();
        // StoreValidOrder leaves need_cvit unset, while an order 37 is expected to pass only with
        // 'Y'. The prefix test covers 37_4 as well as 37_9 and leaves 35, 351 and 352 alone.
        if (id.startsWith(QLatin1String("37")))
            Exec(QStringLiteral("update order35 set need_cvit = 'Y' where doc_id = %1").arg(docId));
    }

    // The page the registry makes for the identifier, opened on the order.
    std::unique_ptr<TfrmOrder35BaseView4> OpenPage(const QString& id)
    {
        // An identifier the registry doesn't know gives a null page, which the tests catch with
        // ASSERT_NE before they use it.
        const TOrderViewClass* pageClass = OrderEditorFactoryRegistry().FindEditor(id);
        if (!pageClass)
            return nullptr;
        // The rule checks and the sender's documents are reached through the base view's
        // interface, so the editor the registry creates is narrowed to that type.
        std::unique_ptr<TfrmOrder35BaseView4> page(dynamic_cast<TfrmOrder35BaseView4*>(pageClass->Create()));
        if (!page)
            return nullptr;
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        // The order type is the part before the underscore: "35_10" gives "35" and "351_7" gives
        // "351".
        params.SetPBNS(QStringLiteral("OrderType"), id.section(QLatin1Char('_'), 0, 0));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        // The store and page index are set by now; opening comes before OnPageEnter, in the same
        // sequence as the parent's Open.
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Each result of the last check as "text @ control at fault".
    static QStringList ReportedAt()
    {
        // Unlike the parent's Check, this keeps the control's name, so a right message shown on
        // the wrong field fails the test.
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            // Only results of this type name the controls at fault. Any other result gets a null
            // control and ends in " @ " with nothing after it.
            const auto* located = dynamic_cast<const TDefaultErrorInfo*>(&info);
            // Where a result names several controls, the first one stands for it.
            const QWidget* control =
                located && !located->ResponsibleControls().isEmpty() ? located->ResponsibleControls().first().data()
                                                                      : nullptr;
            // Both values go into one arg call, which fills the two places at once; a "%2" inside
            // a description would therefore stay as text and not be replaced by the control's
            // name.
            texts << QStringLiteral("%1 @ %2").arg(info.Description, control ? control->objectName() : QString());
        }
        return texts;
    }

    // One identity document of the sender kept with the order.
    void AddSenderDocument()
    {
        // The sender's documents hang on the order itself: person_id holds the order's number and
        // person_type is 'O'. The key is fixed at ten times the order's number plus 7, so order 7
        // gets 77, and a second call for the same order would repeat it.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                            "doc_num, doc_date, org) values (%1, %2, 'O', 'OGRN', '1027700000001', "
                            "timestamp '2020-01-01', 'Инспекция')")
                 .arg(docId * 10 + 7)
                 .arg(docId));
    }
};

// Starts each case from a whole order, spoils it with the case's SQL, opens the given version and
// compares both the reported texts and the overall result. A version is pinned from two sides
// where a rule was added: the one before it must accept the same rows that the next one refuses.
TEST_F(CreditingPageVersionsTest, EachVersionRefusesByItsRulesWithTheTextOnTheControlAtFault)
{
    // Shared by cases of different versions that expect the same field to be asked for.
    const QString nameRequired = RequiredFieldMessage(QStringLiteral("Полное наименование юр.лица / ФИО физ.лица"));
    // Quoted without a control, which each case adds; the control's name is part of the
    // comparison.
    const QString atLeastOne = QStringLiteral("Должно быть заполнено хотя бы одно из полей \"Полное наименование "
                                              "юр.лица/ФИО физ.лица\" или \"BIC\"");
    // One row of the table. The last two members have defaults, so a case that passes without a
    // sender's document can end at its empty list of errors.
    struct Case
    {
        const char* page;
        const char* what;
        // Run after the whole order is stored, with %1 replaced by the order's number. An empty
        // string leaves the order as it is.
        const char* sql;
        // Each entry has the form ReportedAt gives, "text @ control". Their order within the list
        // doesn't matter, since both sides are sorted before they are compared.
        QStringList errors;
        // Kept apart from the texts because a text alone doesn't tell a warning from an error: the
        // bridge case of 37_4 reports one line and expects etWarning.
        TErrorType result = etSuccess;
        // True gives the order one identity document of the sender before the page is opened.
        bool senderDocument = false;
    };
    // The "RDR REG" rows show the pairing: with the same substring in add_info, 35_5 passes and
    // 35_6 reports the account 01, while "rdr reg" in lower case passes in 35_6 too. One change
    // can break several rules at once. With the FMQ depository's place and neither name nor
    // account, 35_4 reports three lines on two controls: the name as required, the account as
    // required, and the demand for a name or a BIC. A new version needs a row on each side of the
    // rule it brings.
    const Case cases[] = {
        // The base: the bases' dates by the test's clock, the sender named for the FMQ bank.
        {"35_4", "whole", "", {}},
        {"35_4", "a base dated tomorrow", "update order_doc_bases set ddoc_date = timestamp '2026-12-17' where doc_id = %1",
         {kLater_CreditingPageVersionsTest + " @ grid"}, etError},
        {"35_4", "the FMQ depository's place without the sender",
         "update order35 set reestr_cod = 'QX0006100000', full_name = null, sr_acc_c = null where doc_id = %1",
         {nameRequired + " @ edSenderName", RequiredFieldMessage(QStringLiteral("Номер счета")) + " @ edSenderAccount",
          atLeastOne + " @ edSenderName"},
         etError},
        {"35_4", "the sender's BIC/BEI through a registrar holder",
         "update order35 set reestr_cod = 'RDK', person_bic = 'SENDBIC', full_name = null where doc_id = %1",
         {QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей @ edSenderBic")},
         etError},
        {"351_4", "neither the sender's name nor his BIC/BEI", "update order35 set full_name = null where doc_id = %1",
         {atLeastOne + " @ edSenderName"}, etError},
        {"37_4", "both the sender's name and his BIC/BEI",
         "update order35 set reestr_cod = null, reestr_bic = 'TBIC', person_bic = 'SENDBIC' where doc_id = %1",
         {QStringLiteral("Должно быть заполнено только одно из полей \"Полное наименование юр.лица/ФИО физ.лица\" или "
                         "\"BIC\" @ edSenderName")},
         etError},
        {"35_5", "whole", "", {}},
        // "RDR REG", letter case counting.
        {"35_6", "RDR REG with the account 01", "update order35 set add_info = 'сделка RDR REG' where doc_id = %1",
         {QStringLiteral("Поле \"ОТПРАВИТЕЛЬ: Номер счета \" должно быть заполнено значением 1, т.к. в поле "
                         "\"Дополнительная информация\" есть подстрока \"RDR REG\" @ edSenderAccount")},
         etError},
        {"35_6", "rdr reg in lower case", "update order35 set add_info = 'сделка rdr reg' where doc_id = %1", {}},
        {"35_5", "RDR REG before the rule", "update order35 set add_info = 'RDR REG' where doc_id = %1", {}},
        // The central-depository scheme asks for the sender's documents.
        {"35_7", "a security of the scheme without the sender's documents",
         "update order35 set security_c = 'T35KVBD' where doc_id = %1",
         {QStringLiteral("Необходимо наличие удостоверяющих документов отправителя @ grid")}, etError},
        {"35_7", "a security of the scheme with the sender's document",
         "update order35 set security_c = 'T35KVBD' where doc_id = %1", {}, etSuccess, true},
        {"35_7", "a security of the scheme on an account of no known type",
         "update order35 set security_c = 'T35KVBD', dep_acc_c = 'ZZ0000000011' where doc_id = %1",
         {QStringLiteral("Неверно указан \"Счет депо\" @ edAccount")}, etError, true},
        {"35_6", "a security of the scheme before the rule", "update order35 set security_c = 'T35KVBD' where doc_id = %1",
         {}},
        // A base document where no place of settlement is given.
        {"35_8", "no place and no base",
         "update order35 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1",
         {QStringLiteral("Должен быть указан хотя бы один документ-основание @ grid")}, etError},
        {"35_8", "a settlement BIC and no base",
         "update order35 set reestr_cod = null, reestr_bic = 'TBIC' where doc_id = %1; "
         "delete from order_doc_bases where doc_id = %1",
         {}},
        {"35_7", "no place and no base before the rule",
         "update order35 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1", {}},
        {"35_8", "a security of the scheme without the basis code",
         "update order35 set security_c = 'T35KVBD' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Код основания операции")) + " @ edCodeBaseTransactions"}, etError,
         true},
        // The fund-unit acquisition: values above zero, no place, no base.
        {"352_1", "no place and no base",
         "update order35 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1", {}},
        {"352_1", "a quantity of 0", "update order35 set security_q = 0 where doc_id = %1",
         {QStringLiteral("Значение поля \"Количество (в шт.)\" должно быть больше 0 @ edQuantity")}, etError},
        {"352_1", "an amount of 0.00", "update order35 set sec_price = 0, curr_code = 'RUB' where doc_id = %1",
         {QStringLiteral("Значение поля \"Сумма (цена) сделки\" должно быть больше 0 @ edPrice")}, etError},
        {"352_1", "no quantity and no amount", "update order35 set security_q = null, sec_price = null where doc_id = %1",
         {}},
        {"352_1", "a basis code outside the dictionary", "update order35 set code_base_transactions = 'ZZZ' where doc_id = %1",
         {QStringLiteral("Не допустимое значение кода основания операции <ZZZ> для приобретения паев 35/2 @ "
                         "edCodeBaseTransactions")},
         etError},
        // The basis name by the code's fixed name.
        {"35_9", "a basis code asking for its name, none given",
         "update order35 set code_base_transactions = 'TB1' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Наименование основания операции")) + " @ TransactionBaseNameEdit"},
         etError},
        {"35_9", "a basis code asking for its name, given",
         "update order35 set code_base_transactions = 'TB1', name_base_transactions = 'Договор' where doc_id = %1",
         {}},
        {"35_9", "a basis code of a fixed name", "update order35 set code_base_transactions = 'TB2' where doc_id = %1",
         {}},
        // The amount and its currency together, from 35_9, 351_7 and 37_8 on.
        {"35_9", "only the currency", "update order35 set curr_code = 'RUB' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Сумма (цена) сделки")) + " @ edPrice"}, etError},
        {"35_8", "only the currency before the rule", "update order35 set curr_code = 'RUB' where doc_id = %1", {}},
        {"35_9", "the scheme on an account of another group without the client's name",
         "update order35 set security_c = 'T35KVBD', dep_acc_c = 'MT0000000011', code_base_transactions = 'TB2' "
         "where doc_id = %1",
         {nameRequired + " @ edReceiverClientName"}, etError, true},
        // The section identifier.
        {"35_10", "the identifier alone",
         "update order35 set dep_acc_c = null, sec_c = null, section_id = '10000001' where doc_id = %1", {}},
        {"35_10", "only the account",
         "update order35 set sec_c = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Раздел счета депо")) + " @ edSection",
          QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо @ edAccount")},
         etError},
        // Order 35/1.
        {"351_4", "whole", "", {}},
        {"351_6", "a security of the scheme before the prohibition",
         "update order35 set security_c = 'T35KVBD' where doc_id = %1", {}},
        {"351_7", "a security of the scheme", "update order35 set security_c = 'T35KVBD' where doc_id = %1",
         {kForbidden_CreditingPageVersionsTest + " @ edSecurity"}, etError},
        {"351_7", "only the currency", "update order35 set curr_code = 'RUB' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Сумма (цена) сделки")) + " @ edPrice"}, etError},
        // Order 37.
        {"37_4", "whole", "", {}},
        {"37_4", "a security off the bridge at the bridge",
         "update order35 set reestr_cod = 'MC0079900000', security_c = 'T37BRN' where doc_id = %1",
         {QStringLiteral("Указанный код ценной бумаги не участвует в операциях по мосту КВБ-ДКК. Рекомендуем обновить "
                         "справочник «Ценные бумаги» @ edSecurity")},
         etWarning},
        {"37_4", "a security of group 3 without the settlement date",
         "update order35 set security_c = 'T37G3', oper_date = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Дата расчетов")) + " @ edOperDate"}, etError},
        {"37_4", "a security of group 3 with the settlement date",
         "update order35 set security_c = 'T37G3', oper_date = timestamp '2026-12-16' where doc_id = %1", {}},
        {"37_6", "a deal dated tomorrow", "update order35 set date_deal = timestamp '2026-12-17' where doc_id = %1",
         {QStringLiteral("Дата сделки не должна превышать текущую дату @ edDateDeal")}, etError},
        {"37_6", "a security of the scheme before the prohibition",
         "update order35 set security_c = 'T35KVBD' where doc_id = %1", {}},
        {"37_7", "a security of the scheme", "update order35 set security_c = 'T35KVBD' where doc_id = %1",
         {kForbidden_CreditingPageVersionsTest + " @ edSecurity"}, etError},
        {"37_8", "only the currency", "update order35 set curr_code = 'RUB' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Сумма (цена) сделки")) + " @ edPrice"}, etError},
        {"37_9", "only the account", "update order35 set sec_c = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Раздел счета депо")) + " @ edSection",
          QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо @ edAccount")},
         etError},
    };
    for (const Case& c : cases) {
        // The cases share one test body, so the trace is what tells which page and situation a
        // failure belongs to.
        SCOPED_TRACE(testing::Message() << c.page << ": " << c.what);
        const QString id = QString::fromLatin1(c.page);
        // The steps depend on this order: the whole order first, then the sender's document, then
        // the case's changes, and only then the page, which is opened on the finished rows.
        StoreOrderOf(id);
        // StoreValidOrder doesn't touch person_reg_docs. Without this a document added for one
        // case would remain for the next, and a case that expects the missing-document error would
        // pass the page's check instead.
        Exec(QStringLiteral("delete from person_reg_docs where person_id = %1 and person_type = 'O'").arg(docId));
        if (c.senderDocument)
            AddSenderDocument();
        // Tests the first character, which is the terminating zero for "". The statements hold
        // Cyrillic text, hence fromUtf8, and arg replaces each %1, including the one in a second
        // statement after a semicolon.
        if (*c.sql)
            Exec(QString::fromUtf8(c.sql).arg(docId));
        auto page = OpenPage(id);
        // Ends the whole test, not only this case, because the lines below use the page.
        ASSERT_NE(page, nullptr);
        // Begins a fresh round so that ReportedAt lists this page's results and not those of the
        // preceding case.
        OrderSyntaxChecker().BeginChecking();
        const TErrorType result = page->SyntaxCheck(docId);
        QStringList errors = ReportedAt();
        QStringList expected = c.errors;
        // Sorting both lists leaves the order in which a page runs its rules free to change, while
        // a missing, extra or repeated message still fails.
        errors.sort();
        expected.sort();
        EXPECT_EQ(errors, expected);
        EXPECT_EQ(result, c.result);
    }
}

// Changes the basis code on a page that is already open and checks after each change that the
// demand for a name follows it. The stored row isn't altered in between, so the answer has to come
// from the code the page holds at that moment.
TEST_F(CreditingPageVersionsTest, ABasisCodeTakenAsksForItsNameOrWithdrawsIt)
{
    const QString required = RequiredFieldMessage(QStringLiteral("Наименование основания операции"));
    for (const char* id : {"35_9", "352_1"}) {
        SCOPED_TRACE(id);
        StoreOrderOf(QString::fromLatin1(id));
        auto page = OpenPage(QString::fromLatin1(id));
        ASSERT_NE(page, nullptr);
        // Runs a complete check each time and looks only for the one message about the name; other
        // messages the page may give don't affect the answer.
        const auto check = [&] {
            OrderSyntaxChecker().BeginChecking();
            page->SyntaxCheck(docId);
            return Texts_Order35PageTest(Reported()).contains(required);
        };
        // The stored order has no basis code, so no name is asked for yet.
        EXPECT_FALSE(check());
        // TB1 has fixed_name 'N' in the dictionary, so the user has to supply the name.
        page->SetBACOCode(QStringLiteral("TB1"));
        EXPECT_TRUE(check());
        // TB2 has fixed_name 'Y', so the demand made for TB1 must disappear again.
        page->SetBACOCode(QStringLiteral("TB2"));
        EXPECT_FALSE(check());
        // Makes sure the message went away with TB2 in place, and not because the code was refused
        // or emptied.
        EXPECT_EQ(page->BACOCode(), QStringLiteral("TB2"));
    }
}

// Replaces the help viewer with a function that only records the topic, then clicks the button on
// the pages that show it. No real viewer is opened.
TEST_F(CreditingPageVersionsTest, TheHelpReachesTheViewerWithTheCreditingOrdersTopic)
{
    QStringList opened;
    // The function writes to a local list through a reference, so it must not stay installed once
    // this test is over; the viewer kept here is put back at the end.
    const THelpFileViewer before = SetHelpFileViewer([&opened](const QString& id) { opened << id; });
    // The flag says whether the button is to be seen. 37_4 and 37_5 stand on either side of its
    // arrival in order 37.
    const std::pair<const char*, bool> pages[] = {
        {"35_4", true},  {"35_9", true},  {"37_5", true},   {"37_9", true},
        {"37_4", false}, {"351_7", false}, {"352_1", false},
    };
    for (const auto& [id, help] : pages) {
        SCOPED_TRACE(id);
        StoreOrderOf(QString::fromLatin1(id));
        // Emptied for each page, so the comparison after the click expects exactly one topic and
        // not those gathered earlier.
        opened.clear();
        auto page = OpenPage(QString::fromLatin1(id));
        ASSERT_NE(page, nullptr);
        // A button that is absent and one that is hidden both count as not shown. isHidden is
        // asked because isVisible also requires the parents to be on screen, which a page opened
        // in a test need not be.
        auto* button = page->Control<QPushButton>(QStringLiteral("btHelp"));
        // The fund-unit page keeps the button's panel hidden.
        const bool shown = button && !button->isHidden() && !page->Control(QStringLiteral("pnHelp"))->isHidden();
        EXPECT_EQ(shown, help);
        // Nothing can be clicked here, and the expectation above has already judged the absence.
        if (!shown)
            continue;
        EXPECT_EQ(button->text(), QStringLiteral("Подсказка"));
        // click() emits its signal at once, so the recorded topic can be compared on the next line
        // without an event loop.
        button->click();
        EXPECT_EQ(opened, QStringList{QStringLiteral("ORD35_VEXH")});
    }
    SetHelpFileViewer(before);
}

// Looks controls up by object name, so renaming one in a page breaks this test even if the page
// looks the same. The absent names matter as much as the shown ones: they catch a block that
// appears in a version too early.
TEST_F(CreditingPageVersionsTest, EachVersionShowsTheBlocksItsDescriptionGives)
{
    struct Case
    {
        // The two lists hold only the names that set a version apart, and are no full inventory of
        // its controls.
        const char* page;
        QStringList shown;
        QStringList absent;
    };
    // Neighbouring rows mark where a block arrives. SectionIdentCodeEdit is absent in 35_9 and
    // present in 35_10; edSenderAccount is present in 35_4 and gone in 35_7, where frameSenderEx
    // is present.
    const Case cases[] = {
        {"35_4", {"edClientCode", "edSenderAccount"}, {"cbNeedCvit", "gbReceiverClient", "frameSenderEx"}},
        {"35_5", {"gbReceiverClient", "edReceiverClientName"}, {"edClientCode"}},
        {"35_7", {"frameSenderEx"}, {"edSenderAccount", "edCodeBaseTransactions"}},
        {"35_8", {"edCodeBaseTransactions"}, {"TransactionBaseNameEdit", "EncumbrancesListFrame"}},
        {"35_9", {"TransactionBaseNameEdit", "EncumbrancesListFrame"}, {"SectionIdentCodeEdit"}},
        {"35_10", {"SectionIdentCodeEdit"}, {}},
        {"352_1", {"TransactionBaseNameEdit", "gbReceiverClient"}, {"EncumbrancesListFrame"}},
        {"351_4", {"cbRecivPayment351"}, {"cbOperMark", "cbNeedCvit", "cbRecivPayment"}},
        {"37_4", {"cbNeedCvit37", "cbRecivPayment37"}, {"btHelp", "cbNeedCvit"}},
        {"37_8", {"EncumbrancesListFrame"}, {"SectionIdentCodeEdit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        StoreOrderOf(QString::fromLatin1(c.page));
        auto page = OpenPage(QString::fromLatin1(c.page));
        ASSERT_NE(page, nullptr);
        // These are expectations, not assertions, so one run names each control that is out of
        // place.
        for (const QString& name : c.shown)
            EXPECT_TRUE(page->Has(name)) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(page->Has(name)) << name.toStdString();
    }
    // Pictures to look at: an older page of each order as the edit window shows it.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Runs only when ZELT_SCREENSHOT_DIR is set to something; an unset variable and an empty one
    // both read as an empty string. An ordinary test run writes no pictures.
    if (!picture.isEmpty())
        for (const char* id : {"35_7", "35_9", "351_7", "352_1", "37_7"}) {
            StoreOrderOf(QString::fromLatin1(id));
            auto page = OpenPage(QString::fromLatin1(id));
            ASSERT_NE(page, nullptr);
            // The size is given before the picture is taken, because grab draws the widget at its
            // current size.
            page->resize(1000, 1400);
            page->Showing();
            // The identifier goes into the name, so 35_7 is written as order35_7.png in the given
            // directory.
            page->grab().save(picture + QStringLiteral("/order%1.png").arg(QLatin1String(id)));
        }
}

// Opens an almost empty body and reads back what the page made of the two flags, together with the
// state of the payment box. The flags must come out by the order type, whatever the row held.
TEST_F(CreditingPageVersionsTest, TheFlagsOfEachOrderTypeTakeTheirValuesAndStayUnchanged)
{
    // Each row stores need_cvit as 'Y', so the empty value expected for 35_4 and 351_4 shows that
    // the page cleared it, while 37_4 keeps it. The payment flag isn't stored at all: 'N' or 'Y'
    // has to come from the page.
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        // page, need_cvit, reciv_payment, boxes enabled
        {"35_4", "", "N", true},
        {"351_4", "", "Y", false},
        {"37_4", "Y", "N", false},
    };
    for (const auto& [id, counterOrder, payment, enabled] : cases) {
        SCOPED_TRACE(id);
        // StoreOrderOf isn't used here, since it would store reciv_payment as 'N' and hide whether
        // the page sets the value itself.
        Exec(QStringLiteral("delete from order_doc_bases where doc_id = %1; delete from order35 where doc_id = %1; "
                            "insert into order35 (doc_id, need_cvit) values (%1, 'Y')")
                 .arg(docId));
        auto page = OpenPage(QString::fromLatin1(id));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->BodyText(QStringLiteral("need_cvit")), QString::fromLatin1(counterOrder));
        EXPECT_EQ(page->BodyText(QStringLiteral("reciv_payment")), QString::fromLatin1(payment));
        // The order types name their payment box differently, so the three names are tried and
        // those the page doesn't have are passed over.
        for (const char* name : {"cbRecivPayment", "cbRecivPayment351", "cbRecivPayment37"})
            if (QWidget* box = page->Control(QString::fromLatin1(name)))
                EXPECT_EQ(box->isEnabled(), enabled) << name;
    }
}

// Compares settings that the pages give to the frames they share. The three pages are opened on
// the same order, and each is examined before the next is opened, because OpenPage rewrites the
// parameter store they all point to.
TEST_F(CreditingPageVersionsTest, TheDealIsWeighedFieldByFieldFrom37_6AndTheRegistrarsFieldsStayOn351)
{
    StoreOrderOf(QStringLiteral("37_6"));
    auto page37 = OpenPage(QStringLiteral("37_6"));
    ASSERT_NE(page37, nullptr);
    // False in 37_6 and true in 35_6 below: the same frame is set up differently by the two pages.
    EXPECT_FALSE(page37->FrameOrderDealInfo->RelativeCheck);
    auto page35 = OpenPage(QStringLiteral("35_6"));
    EXPECT_TRUE(page35->FrameOrderDealInfo->RelativeCheck);
    auto page351 = OpenPage(QStringLiteral("351_4"));
    // Both registrar fields must be present but closed to typing; one sits on the page itself, the
    // other within a frame.
    EXPECT_TRUE(page351->Control<QLineEdit>(QStringLiteral("edOperNum"))->isReadOnly());
    EXPECT_TRUE(page351->FrameRegistratorCode->edOperDate->isReadOnly());
}

// Edits the body, a sender's document and the encumbrances on one page, then makes the save fail
// in the last of these. Nothing may be left in the database and the page must still count as
// modified, so that a second save can write the document. A document added by the user is then
// saved as a third step.
TEST_F(CreditingPageVersionsTest, TheSendersDocumentsAreSavedWithTheOrderAndTakenBackWithAFailingSave)
{
    // Stored under 35_7 but opened below as 35_9; only the prefix "37" changes what is stored, so
    // the rows are the same for both.
    StoreOrderOf(QStringLiteral("35_7"));
    // Leaves the document added next as the only one, which the record count below relies on.
    Exec(QStringLiteral("delete from person_reg_docs where person_id = %1 and person_type = 'O'").arg(docId));
    AddSenderDocument();
    // The body, the sender's documents, the order, its bases and its encumbrances.
    const QString rows = QStringLiteral("select concat_ws('/', (select add_info from order35 where doc_id = %1), "
                                        "(select string_agg(doc_num, ',' order by doc_num) from person_reg_docs "
                                        "where person_id = %1 and person_type = 'O'), (select count(*) from orders "
                                        "where doc_id = %1), (select count(*) from order_doc_bases where doc_id = "
                                        "%1), (select count(*) from encumbrances where doc_id = %1))")
                             .arg(docId);
    // A failure forced in the encumbrance tables takes the whole save back.
    Exec(QStringLiteral("update order35 set promise_ch = 'Y' where doc_id = %1").arg(docId));
    // Opened after promise_ch has been set to 'Y', so that the page starts from an order with the
    // encumbrance flag on.
    auto page = OpenPage(QStringLiteral("35_9"));
    ASSERT_NE(page, nullptr);
    // Stops the test if the document wasn't loaded, since the lines below move to the first record
    // and edit it.
    ASSERT_EQ(page->SenderDocs().RecordCount(), 1);
    page->SenderDocs().First();
    page->SenderDocs().Edit();
    page->SenderDocs().FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000002"));
    // Post completes the edit in the page's data set only. The database still has the number
    // ending in 1, as the reading before the save confirms.
    page->SenderDocs().Post();
    // A second pending change, in another table, so that the failing save has more than the
    // documents to take back.
    TypeIntoEdit(page->Control(QStringLiteral("edAddInfo")), QStringLiteral("новое"));
    // The trigger refuses each row inserted into encumbrances, which makes the save fail in the
    // midst of its work. The function is in the session's temporary schema, so PostgreSQL removes
    // it when the session ends.
    Exec(QStringLiteral("create function pg_temp.t35v_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t35v_refuse before insert on encumbrances for each row "
                        "execute function pg_temp.t35v_refuse()"));
    // Without a new row there would be no insert for the trigger to refuse, and the save would go
    // through.
    page->EncumbrancesListFrame->AddRecordWithKeys();
    page->EncumbrancesListFrame->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLED"));
    page->EncumbrancesListFrame->DataSet().Post();
    // Read after the edits and before the save, so it also proves that none of the pending changes
    // has reached the database yet.
    const QString before = Column(rows);
    // The parts are the body's text, the document numbers, one order, one base and no encumbrance.
    EXPECT_EQ(before, QStringLiteral("сделка/1027700000001/1/1/0"));
    // The transaction is declared inside the block, so the exception leaves its scope before
    // Commit is reached and it has ended by the time the rows are read again.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    // The whole string is compared, so a body text or a document written before the failure would
    // show here as well as a stray encumbrance.
    EXPECT_EQ(Column(rows), before);
    // Had the failed save marked the page as unmodified, the user's edits would be lost without
    // notice.
    EXPECT_TRUE(page->IsModified());
    // Has to go before the next save, which inserts the same encumbrance again.
    Exec(QStringLiteral("drop trigger t35v_refuse on encumbrances"));
    // Without the failure the documents, pending again, are written (the
    // body is the edit window's to put back).
    {
        // The same page is saved without repeating any edit, so what is written now must have
        // stayed pending through the failure.
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    // Part 1, counted from 0, is the list of document numbers: "x/A,B/1/1/1" gives "A,B".
    EXPECT_EQ(Column(rows).section(QLatin1Char('/'), 1, 1), QStringLiteral("1027700000002"));
    // After a save that was committed the page must have nothing left to write.
    EXPECT_FALSE(page->IsModified());
    // A document the user adds is kept under the order, of the order's person type.
    page->frameSenderEx->frmPersonRegDocs->AddRecordWithKeys();
    // Fills the record that AddRecordWithKeys has just started; it belongs to the list only after
    // Post.
    page->SenderDocs().FieldByName(QStringLiteral("doc_type")).SetAsString(QStringLiteral("OGRN"));
    page->SenderDocs().FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000003"));
    // As the list's form writes it when it closes.
    page->SenderDocs().FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("O"));
    page->SenderDocs().Post();
    // Adding a document alone has to mark the page as modified, though no field of the body was
    // touched.
    ASSERT_TRUE(page->IsModified());
    {
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    // The query sorts by number and takes only rows of this order with person type 'O', so the new
    // number appears after the old one only if it was saved under the right keys.
    EXPECT_EQ(Column(rows).section(QLatin1Char('/'), 1, 1), QStringLiteral("1027700000002,1027700000003"));
}

} // namespace
