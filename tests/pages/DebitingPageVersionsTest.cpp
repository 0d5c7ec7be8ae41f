// The pages of the debiting orders (36, 36/2 and 36/35) on a copy of the
// chain's database, each opened as the page registry makes it: the
// descriptors open on their pages; one table of rule cases gives, per
// version, the rules that fail with their exact texts and the controls they
// are shown on; the versions show the blocks their descriptions give; the
// body, the bases, the receiver's documents and the encumbrances are saved
// together and a failing save takes them all back.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/ports/HelpFiles.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order36Page.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "OrderPageTestSupport.h"

#include <QPushButton>

#include <memory>

namespace {

// Each test works on the single order made in SetUp. StoreValidOrder brings that order to a state
// that passes, the test spoils one thing in it, and OpenPage opens the wanted version on it.
class DebitingPageVersionsTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // OpenPage looks the pages up in the registry by identifier, so they have to be registered
        // before any test opens one.
        RegisterOrderOperationPages();
        // The copy of the database may already hold some of the dictionary rows, hence "on
        // conflict do nothing" and the update that puts both account types in use. The bases are
        // deleted first, so just DOG and DOGP remain, and of these only DOGP demands the amount.
        // Account types MS and MT belong to different groups, and the securities differ by group,
        // scheme mark and issue type; the rule cases choose among them.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T36DEP', 'Депонент', 'Y', 'N', 'Y');"
            "insert into account_types (account_type, description) values ('MS', 'Владельца'), ('MT', 'Иной') "
            "on conflict do nothing;"
            "update account_types set in_use = 'Y' where account_type in ('MS', 'MT');"
            "insert into account_type_groups (code, item_name) values ('OWNR', 'Владельцы'), ('OTHX', 'Иные') "
            "on conflict do nothing;"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('MS', 'OWNR', 'Y'), "
            "('MT', 'OTHX', 'Y') on conflict do nothing;"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T36DEP'), "
            "('MT0000000011', 'T36DEP');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T36DEP', 'MS0000000011', '00000000000000001', '10000001'), "
            "('T36DEP', 'MT0000000011', '00000000000000001', '10000003');"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code, sec_type_07, issue_type, "
            "type_nd, date_begin_nd) values "
            "('T36SEC', 'Бумага', 'KVB', 'Y', 'TREG', '1', 'SHAR', null, null), "
            "('T36G3', 'Группы 3', 'KVB', 'Y', 'TREG', '3', 'SHAR', null, null), "
            "('T36KVBD', 'КВБД', 'KVB', 'Y', 'TREG', '1', 'SHAR', 'КВБД', timestamp '2020-01-01'), "
            "('T36PIF', 'Паи', 'KVB', 'Y', 'TREG', '1', 'MFUN', null, null), "
            "('T36PIF2', 'Паи другие', 'KVB', 'Y', 'TREG', '1', 'MPPC', null, null);"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(936, 'TPLACE36', null, 'Место', 'Y') on conflict do nothing;"
            // The bases: a contract, and an agreement that asks for the deal's amount.
            "delete from partad_dicts where partad_dict_id = 'BASE';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code, base_price) values "
            "('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N'), "
            "('BASE', 'DOGP', 'AGRP', 'Договор с суммой', 2, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'Y');"
            "delete from partad_dicts where partad_dict_id = 'BACO' and kvb_code in ('TB1', 'TB2');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values "
            "('BACO', 'TB1', 'TB1', 'Свое наименование', 1, 'Y', 'PARTAD', 'FCDR_13_01', 'N', 'N'), "
            "('BACO', 'TB2', 'TB2', 'Наименование задано', 2, 'Y', 'PARTAD', 'FCDR_13_01', 'Y', 'N')"));
        // The order is created once with type 36 and also serves the pages of 36/2 and 36/35.
        // Those receive their own type through the parameters that OpenPage sets.
        docId = AddEditOrder(423, QStringLiteral("36"));
    }

    // A whole order that passes: the sender, the receiver at a depository, the
    // place, the security and one base dated today.
    void StoreValidOrder(const char* security = "T36SEC")
    {
        // The old rows of the order are deleted first, so a loop can call this again and each case
        // starts from the same order. Documents of the receiver go too, which is why
        // AddReceiverDocument has to come afterwards. The placeholders are the order's id, the
        // base's id at ten times that number, and the security's code. The base's date is the day
        // on which the fixture's clock stands.
        Exec(QStringLiteral(
                 "delete from encumbrances where doc_id = %1; delete from order_doc_bases where doc_id = %1;"
                 "delete from person_reg_docs where person_id = %1 and person_type = 'O';"
                 "delete from order36 where doc_id = %1;"
                 "insert into order36 (doc_id, deponent_c, dep_acc_c, sec_c, reestr_cod, receiver_code, full_name, "
                 "recv_acc_c, pr_jur_or_ind, security_c, security_q, need_cvit, promise_ch, add_info, client_name) "
                 "values (%1, 'T36DEP', 'MS0000000011', '00000000000000001', 'TPLACE36', 'RCV1', 'Получатель', "
                 "'02', 'J', '%3', '10', 'N', ' ', 'сделка', 'Клиент');"
                 "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, ddoc_num, "
                 "ddoc_date) values (%2, %1, 'DOG', 'AGRE', 'Договор', '1', timestamp '2026-12-16')")
                 .arg(docId)
                 .arg(docId * 10)
                 .arg(QLatin1String(security)));
    }

    // One identity document of the receiver kept with the order.
    void AddReceiverDocument()
    {
        // The document belongs to the order and not to a person from the directory: person_id
        // holds the order's id and person_type is 'O'. StoreValidOrder deletes by the same pair.
        // The row's own id is derived from the order, for order 12 it would be 127.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                            "doc_num, doc_date, org) values (%1, %2, 'O', 'OGRN', '1027700000001', "
                            "timestamp '2020-01-01', 'Инспекция')")
                 .arg(docId * 10 + 7)
                 .arg(docId));
    }

    // The order type of the page's identifier.
    static QString OrderTypeOf(const QString& id)
    {
        // The identifier starts with the order type written without its slash: "3635_1" gives
        // 36/35, "362_1" gives 36/2, and "36_11" matches neither prefix and gives 36.
        if (id.startsWith(QLatin1String("3635")))
            return QStringLiteral("36/35");
        if (id.startsWith(QLatin1String("362")))
            return QStringLiteral("36/2");
        return QStringLiteral("36");
    }

    // The page the registry makes for the identifier, opened on the order.
    std::unique_ptr<TfrmOrder36BaseView4> OpenPage(const QString& id, bool readOnly = false)
    {
        // An identifier that the registry does not know gives a null page. The callers check for
        // that with ASSERT_NE before they use it.
        const TOrderViewClass* pageClass = OrderEditorFactoryRegistry().FindEditor(id);
        if (!pageClass)
            return nullptr;
        // The registry creates a page of a general type, while the tests need the members of the
        // debiting pages. The caller owns the result, so the page is destroyed when its pointer
        // goes out of scope or is reset.
        std::unique_ptr<TfrmOrder36BaseView4> page(dynamic_cast<TfrmOrder36BaseView4*>(pageClass->Create()));
        if (!page)
            return nullptr;
        // All parameters are set before the page is opened. They live in one store of the fixture
        // and every call overwrites them, so the tests close a page before they open the next one.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        // Defaults are asked for at every opening; the test that opens an almost empty body relies
        // on this to find "N" in its fields.
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), OrderTypeOf(id));
        // The page gets a pointer to the fixture's store and not a store of its own. The store has
        // to outlive the page, which holds because the pages are locals of the tests.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        // The body is opened first and the page entered afterwards, so that entering finds the
        // order's data in place.
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Each result of the last check as "text @ control at fault".
    static QStringList ReportedAt()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            // Only a TDefaultErrorInfo can tell its controls. Any other result, or one without
            // controls, is listed with nothing after the "@", and so cannot match an expected text
            // that names a control.
            const auto* located = dynamic_cast<const TDefaultErrorInfo*>(&info);
            const QWidget* control =
                located && !located->ResponsibleControls().isEmpty() ? located->ResponsibleControls().first().data()
                                                                      : nullptr;
            // Both values go into one call of arg, which replaces them in a single pass. With two
            // chained calls, a "%2" inside the description would be taken for the second
            // placeholder.
            texts << QStringLiteral("%1 @ %2").arg(info.Description, control ? control->objectName() : QString());
        }
        return texts;
    }

    int docId = 0;
    TParamStore params;
    // The time stands still at 10:00 on 16 December 2026, the date of the base that
    // StoreValidOrder writes, so the order does not grow old with the real calendar.
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    // Declared after the clock it refers to: members are destroyed in reverse order, so the scope
    // ends while the clock still exists. The message service below follows the same order.
    ScopedClock clockScope{clock};
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(DebitingPageVersionsTest, TheDescriptorsOpenOnTheirPagesInOrder)
{
    // Each descriptor is paired with the identifiers of its pages in order. The two for fund
    // units, 519 and 520, have one page more, 3536_request_1, between the body and the reports.
    const std::pair<int, const char*> descriptors[] = {
        {190, "regform,36_11,reports,history,files"},
        {260, "regform,36_12,reports,history,files"},
        {423, "regform,36_13,reports,history,files"},
        {519, "regform,362_1,3536_request_1,reports,history,files"},
        {520, "regform,3635_1,3536_request_1,reports,history,files"},
    };
    // The identifiers are joined in the order of page_number, so one string comparison catches a
    // missing page, an extra one and a changed order.
    for (const auto& [descriptor, pages] : descriptors)
        EXPECT_EQ(Column(QStringLiteral("select string_agg(editor_uid::text, ',' order by page_number) from "
                                        "order_views where order_desc_id = %1")
                             .arg(descriptor)),
                  QString::fromLatin1(pages))
            << descriptor;
}

TEST_F(DebitingPageVersionsTest, EachVersionRefusesByItsRulesWithTheTextOnTheControlAtFault)
{
    const QString forbidden = QStringLiteral("Для расчетов, проводимых через депозитарий, недопустимо наличие "
                                             "удостоверяющих документов получателя @ grid");
    const QString missing = QStringLiteral("Необходимо наличие удостоверяющих документов получателя для расчетов, "
                                           "проводимых через реестродержателей / некоторых депозитариев @ grid");
    // One order, the change that spoils it and the results expected. The last three members have
    // defaults, so a row can end after its errors when it needs no receiver's document and no
    // other security.
    struct Case
    {
        const char* page;
        const char* what;
        // Run after the valid order is stored, with %1 replaced by the order's id. It may hold
        // several statements; an empty text leaves the order whole.
        const char* sql;
        // Each entry has the form that ReportedAt builds, the text and the control's name joined
        // by " @ ". An empty list means that the check must succeed.
        QStringList errors;
        bool receiverDocument = false;
        const char* security = "T36SEC";
        // The security taken in exchange, typed into the page after opening. Only the rows for
        // 3635_1 use it.
        const char* exchange = "";
    };
    // Rows come in pairs round the version where a rule starts or ends: "RDR REG" with the account
    // 02 passes in 36_5 and fails in 36_6, a missing quantity passes in 36_7 and fails in 36_8,
    // and the notice source is weighed in 36_7 but no longer in 36_8. The rows of type 36 that
    // clear the place also add a receiver's document, since otherwise the fault for missing
    // documents would join the one under test. In 36_11 an account without its section gives two
    // faults, while the identifier alone gives none.
    const Case cases[] = {
        {"36_4", "whole", "", {}},
        // The receiver's documents by the place of settlement.
        {"36_4", "a receiver's document for a depository", "", {forbidden}, true},
        {"36_4", "a registrar holder without the receiver's documents",
         "update order36 set reestr_cod = 'RDK' where doc_id = %1", {missing}},
        {"36_4", "a registrar holder with the receiver's BIC/BEI",
         "update order36 set reestr_cod = 'RDK', person_bic = 'RCVBIC', full_name = null where doc_id = %1",
         {QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей @ edBic")},
         true},
        {"36_4", "a natural person with a BIC/BEI at a depository",
         "update order36 set pr_jur_or_ind = 'I', person_bic = 'RCVBIC', full_name = null where doc_id = %1",
         {QStringLiteral("Не допускается заполнения поля BIC/BEI для физического лица @ edBic")}},
        // The receiver named for the FMQ bank's places.
        {"36_4", "the FMQ depository without the receiver's name",
         "update order36 set reestr_cod = 'QX0006100000', full_name = null, person_bic = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Полное наименование  юр.лица / ФИО физ.лица")) + " @ edFullName"},
         true},
        {"36_4", "a security of group 3 without the settlement date", "", 
         {RequiredFieldMessage(QStringLiteral("Дата расчетов")) + " @ edOperDate"}, false, "T36G3"},
        // "RDR REG" asks for the receiver's account 1.
        {"36_6", "RDR REG with the account 02", "update order36 set add_info = 'RDR REG' where doc_id = %1",
         {QStringLiteral("Поле \"ПОЛУЧАТЕЛЬ: Номер счета\" должно быть заполнено значением 1, т.к. в поле "
                         "\"Дополнительная информация\" есть подстрока \"RDR REG\" @ edAccount")}},
        {"36_6", "RDR REG with the account 1",
         "update order36 set add_info = 'RDR REG', recv_acc_c = '1' where doc_id = %1", {}},
        {"36_5", "RDR REG before the rule", "update order36 set add_info = 'RDR REG' where doc_id = %1", {}},
        // The sender and the security required.
        {"36_8", "no quantity", "update order36 set security_q = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Количество (в шт.)")) + " @ edQuantity"}},
        {"36_7", "no quantity before the rule", "update order36 set security_q = null where doc_id = %1", {}},
        // The notice source one of its dictionary, in 36_7 alone.
        {"36_7", "a notice source outside its dictionary", "update order36 set notif_reg = 'NOPE' where doc_id = %1",
         {QStringLiteral("Значение \"NOPE\" поля \"Уведомление из\" отсутствует в справочнике @ edNotifReg")}},
        {"36_7", "a notice source of its dictionary",
         "insert into display_values (group_id, field_name, field_value, display_value) values ('order36', "
         "'notif_reg', 'T36REG', 'Реестр') on conflict do nothing; update order36 set notif_reg = 'T36REG' where "
         "doc_id = %1",
         {}},
        {"36_8", "a notice source outside its dictionary, no longer weighed",
         "update order36 set notif_reg = 'NOPE' where doc_id = %1", {}},
        {"36_8", "a security of the scheme without the receiver's account",
         "update order36 set recv_acc_c = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Номер счета")) + " @ edAccount"}, false, "T36KVBD"},
        // The certifying place's phrase.
        {"36_9", "the phrase with a full stop",
         "update order36 set reestr_cod = null, reestr_bic = 'IRVTUS3NXXX', add_info = 'ELECTRONICALLY CERTIFIED.' "
         "where doc_id = %1",
         {QStringLiteral("В поле «Дополнительная информация» должна быть указана фраза \"ELECTRONICALLY "
                         "CERTIFIED\" @ edAddInfo")}},
        {"36_9", "the phrase exactly",
         "update order36 set reestr_cod = null, reestr_bic = 'IRVTUS3NXXX', add_info = 'ELECTRONICALLY CERTIFIED' "
         "where doc_id = %1",
         {}},
        {"36_8", "another text before the rule",
         "update order36 set reestr_cod = 'BONY', add_info = 'сделка' where doc_id = %1", {}},
        // A base document where no place is given.
        {"36_9", "no place and no base",
         "update order36 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1",
         {QStringLiteral("Должен быть указан хотя бы один документ-основание @ grid")}, true},
        // The deal amount a base document demands, without a place.
        {"36_10", "an amount without a base that asks for it",
         "update order36 set reestr_cod = null, sec_price = 100, curr_code = 'RUB' where doc_id = %1",
         {QStringLiteral("Должен быть указан документ-основание с опцией \"Требуется указание суммы сделки\" @ grid")},
         true},
        {"36_10", "a base that asks for the amount, none given",
         "update order36 set reestr_cod = null where doc_id = %1; "
         "update order_doc_bases set kvb_code = 'DOGP', partad_code = 'AGRP' where doc_id = %1",
         {QStringLiteral("\"Сумма (цена) сделки\" должна быть больше 0, если указаны документы с опцией "
                         "\"Требуется указание суммы сделки\" @ edPrice")},
         true},
        {"36_10", "only the currency", "update order36 set curr_code = 'RUB' where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Сумма (цена) сделки")) + " @ edPrice"}},
        {"36_9", "only the currency before the rule", "update order36 set curr_code = 'RUB' where doc_id = %1", {}},
        {"36_10", "a security of the scheme without the basis code", "",
         {RequiredFieldMessage(QStringLiteral("Код основания операции")) + " @ edCodeBaseTransactions"}, false,
         "T36KVBD"},
        // The section identifier and the sender's client of the scheme.
        {"36_11", "the identifier alone",
         "update order36 set dep_acc_c = null, sec_c = null, section_id = '10000001' where doc_id = %1", {}},
        {"36_11", "only the account", "update order36 set sec_c = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Раздел счета депо")) + " @ edSection",
          QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо @ edAccount")}},
        {"36_11", "the scheme on an account of another group without the client's name",
         "update order36 set dep_acc_c = 'MT0000000011', client_name = null, code_base_transactions = 'TB2' "
         "where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Полное наименование юр.лица / ФИО физ.лица")) + " @ edFullName"},
         false, "T36KVBD"},
        // The fund-unit redemption.
        {"362_1", "a fund's units, no place and no base",
         "update order36 set reestr_cod = null where doc_id = %1; delete from order_doc_bases where doc_id = %1", {},
         false, "T36PIF"},
        {"362_1", "units of an investment partnership", "", {}, false, "T36PIF2"},
        {"362_1", "shares", "",
         {QStringLiteral("Для указанной ценной бумаги <T36SEC> операция 36/2 недопустима @ edSecurity")}},
        {"362_1", "a basis code outside the dictionary",
         "update order36 set code_base_transactions = 'ZZZ' where doc_id = %1",
         {QStringLiteral("Не допустимое значение кода основания операции <ZZZ> для погашения паев 36/2 @ "
                         "edCodeBaseTransactions")},
         false, "T36PIF"},
        {"362_1", "a quantity of 0", "update order36 set security_q = '0' where doc_id = %1",
         {QStringLiteral("Значение поля \"Количество (в шт.)\" должно быть больше 0 @ edQuantity")}, false, "T36PIF"},
        // The fund-unit exchange: shares may be given up, never for themselves.
        {"3635_1", "another fund's units", "", {}, false, "T36PIF", "T36PIF2"},
        {"3635_1", "the same code on both sides", "",
         {QStringLiteral("Коды обмениваемых ценных бумаг совпадают <T36PIF> @ EDSECURITY_C_EXCH")}, false, "T36PIF",
         "T36PIF"},
        {"3635_1", "no security taken in exchange", "",
         {RequiredFieldMessage(QStringLiteral("Код ценной бумаги")) + " @ EDSECURITY_C_EXCH"}, false, "T36SEC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << ": " << c.what);
        const QString id = QString::fromLatin1(c.page);
        // The order is rebuilt for every row, so the changes that an earlier row made to its body,
        // bases or documents do not carry over.
        StoreValidOrder(c.security);
        if (c.receiverDocument)
            AddReceiverDocument();
        // The change has to reach the database before the page is opened, because the page loads
        // the order at that point.
        if (*c.sql)
            Exec(QString::fromUtf8(c.sql).arg(docId));
        auto page = OpenPage(id);
        ASSERT_NE(page, nullptr);
        // The valid order stores no security for the exchange, so it is entered through the
        // control, the way a user would do it.
        if (*c.exchange)
            TypeIntoEdit(page->Control(QStringLiteral("EDSECURITY_C_EXCH")), QString::fromLatin1(c.exchange));
        // A new round of checking begins before the page's check, and ReportedAt then reads the
        // list of that round.
        OrderSyntaxChecker().BeginChecking();
        const TErrorType result = page->SyntaxCheck(docId);
        QStringList errors = ReportedAt();
        QStringList expected = c.errors;
        // Both lists are sorted, so the order of the results does not matter here. Their number,
        // texts and controls still do.
        errors.sort();
        expected.sort();
        EXPECT_EQ(errors, expected);
        // The returned result is compared as well: a check that lists a fault but returns success
        // would fail here.
        EXPECT_EQ(result, expected.isEmpty() ? etSuccess : etError);
    }
}

TEST_F(DebitingPageVersionsTest, EachVersionShowsTheBlocksItsDescriptionGives)
{
    // Hidden and absent are different things. A hidden control exists on the page but is not
    // visible, while an absent one was not created for that version at all.
    struct Case
    {
        const char* page;
        QStringList shown;
        QStringList hidden;
        QStringList absent;
    };
    // The rows follow blocks as they are replaced: edClientCode is there in 36_4 and gone in 36_5,
    // where frameSenderClientReq is shown. The question rgPromise is still on 36_9, and on 36_10
    // EncumbrancesListFrame stands without it. The redemption 362_1 keeps the receiver, the place
    // and the price but hides them.
    const Case cases[] = {
        {"36_4", {"edClientCode", "rgPromise", "frameReceiver", "btHelp"}, {"gbSenderClientReq", "pnDeal"},
         {"edNotifReg"}},
        {"36_5", {"frameSenderClientReq"}, {"pnDeal"}, {"edClientCode"}},
        {"36_6", {"FrameOrderDealInfo"}, {}, {"edNotifReg"}},
        {"36_7", {"edNotifReg"}, {}, {"edCodeBaseTransactions"}},
        {"36_9", {"edCodeBaseTransactions", "rgPromise"}, {}, {"EncumbrancesListFrame"}},
        {"36_10", {"EncumbrancesListFrame", "TransactionBaseNameEdit"}, {}, {"rgPromise", "SectionIdentCodeEdit"}},
        {"36_11", {"SectionIdentCodeEdit"}, {}, {}},
        {"362_1", {"TransactionBaseNameEdit", "pnSecurityCaption", "frameSenderClientReq"},
         {"pnReceiver", "pnPlace", "pnPrice", "pnFlags", "pnAddInfo", "pnHelp"}, {"EDSECURITY_C_EXCH"}},
        {"3635_1", {"EDSECURITY_C_EXCH", "pnExchangeCaption", "pnSecurityCaption3635"}, {"pnReceiver"},
         {"pnSecurityCaption"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        StoreValidOrder();
        auto page = OpenPage(QString::fromLatin1(c.page));
        ASSERT_NE(page, nullptr);
        page->resize(1000, 1400);
        page->Showing();
        for (const QString& name : c.shown) {
            // ASSERT stops the test when the control is missing, before the next line asks that
            // control whether it is visible.
            ASSERT_TRUE(page->Has(name)) << name.toStdString();
            // isVisibleTo tells whether the control would be visible if the page were shown.
            // isVisible would be false for each control of a page that is not on the screen.
            EXPECT_TRUE(page->Control(name)->isVisibleTo(page.get())) << name.toStdString();
        }
        // The name is looked up first, and && keeps Control from being called for a name that the
        // page does not have.
        for (const QString& name : c.hidden)
            EXPECT_TRUE(page->Has(name) && !page->Control(name)->isVisibleTo(page.get())) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(page->Has(name)) << name.toStdString();
    }
    // Pictures to look at: the pages as the edit window shows them.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Without the environment variable nothing is drawn and the test ends here. The pictures are
    // for people to look at; apart from the page opening, nothing about them is checked.
    if (!picture.isEmpty())
        for (const char* id : {"36_4", "36_9", "36_11", "362_1", "3635_1"}) {
            StoreValidOrder();
            // The document is added so that the receiver's list has a row in the picture.
            AddReceiverDocument();
            auto page = OpenPage(QString::fromLatin1(id));
            ASSERT_NE(page, nullptr);
            page->resize(1000, 1500);
            page->Showing();
            // The file is named after the identifier, for example order36_11.png, and goes into
            // the directory that the variable names.
            page->grab().save(picture + QStringLiteral("/order%1.png").arg(QLatin1String(id)));
        }
}

TEST_F(DebitingPageVersionsTest, TheHelpReachesTheViewerWithTheDebitingOrdersTopic)
{
    QStringList opened;
    // The viewer is replaced by one that only notes the topic it is asked for, so no help window
    // opens. The call returns the viewer that was set before.
    const THelpFileViewer before = SetHelpFileViewer([&opened](const QString& id) { opened << id; });
    StoreValidOrder();
    auto page = OpenPage(QStringLiteral("36_11"));
    ASSERT_NE(page, nullptr);
    auto* button = page->Control<QPushButton>(QStringLiteral("btHelp"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Подсказка"));
    button->click();
    // The whole list is compared, so one click must ask for this topic exactly once.
    EXPECT_EQ(opened, QStringList{QStringLiteral("ORD36_VEXH")});
    // The earlier viewer is put back because the lambda refers to a local list that is gone when
    // the test ends.
    SetHelpFileViewer(before);
}

TEST_F(DebitingPageVersionsTest, TheDefaultsAndTheOlderEncumbranceMarkFollowTheVersion)
{
    // 36_4 asks for no counter order by default; the pledge question's "N" is the default of the older pages.
    Exec(QStringLiteral("delete from order36 where doc_id = %1; insert into order36 (doc_id) values (%1)").arg(docId));
    // The body stored above holds nothing but the order's id, so both values read below come from
    // the page's defaults and not from the database.
    auto older = OpenPage(QStringLiteral("36_4"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->BodyText(QStringLiteral("need_cvit")), QStringLiteral("N"));
    EXPECT_EQ(older->BodyText(QStringLiteral("promise_ch")), QStringLiteral("N"));
    // This page is closed before the order is replaced and opened again, as it shares the
    // parameter store with the next one.
    older.reset();
    // From 36_10 a stored "N" becomes the box's blank while the order can be edited; a read-only one keeps it.
    StoreValidOrder();
    // StoreValidOrder writes a blank mark, so the "N" of the older pages has to be set separately
    // before 36_10 opens on it.
    Exec(QStringLiteral("update order36 set promise_ch = 'N' where doc_id = %1").arg(docId));
    auto readOnly = OpenPage(QStringLiteral("36_10"), true);
    ASSERT_NE(readOnly, nullptr);
    // The mark is read from the page's table. A read-only order must show what was stored, since
    // nobody can save a changed value.
    EXPECT_EQ(readOnly->tblOrder().FieldByName(QStringLiteral("promise_ch")).AsString(), QStringLiteral("N"));
    readOnly.reset();
    auto page = OpenPage(QStringLiteral("36_10"));
    ASSERT_NE(page, nullptr);
    // The blank is in the page's table as soon as the order is opened for editing, with no action
    // by the user and no save in between.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("promise_ch")).AsString(), QStringLiteral(" "));
}

TEST_F(DebitingPageVersionsTest, TheReceiversDocumentsAreSavedWithTheOrderAndTakenBackWithAFailingSave)
{
    StoreValidOrder();
    AddReceiverDocument();
    // The body, the receiver's documents, the order, its bases and its encumbrances.
    const QString rows = QStringLiteral("select concat_ws('/', (select add_info from order36 where doc_id = %1), "
                                        "(select string_agg(doc_num, ',' order by doc_num) from person_reg_docs "
                                        "where person_id = %1 and person_type = 'O'), (select count(*) from orders "
                                        "where doc_id = %1), (select count(*) from order_doc_bases where doc_id = "
                                        "%1), (select count(*) from encumbrances where doc_id = %1))")
                             .arg(docId);
    Exec(QStringLiteral("update order36 set promise_ch = 'Y' where doc_id = %1").arg(docId));
    auto page = OpenPage(QStringLiteral("36_11"));
    ASSERT_NE(page, nullptr);
    // The page has loaded the stored document. ASSERT keeps the steps below from editing a record
    // that is not there.
    ASSERT_EQ(page->PartyDocs().RecordCount(), 1);
    page->PartyDocs().First();
    page->PartyDocs().Edit();
    page->PartyDocs().FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000002"));
    // Post puts the new number into the page's own data only. The query below still reads the old
    // number from the database until UpdateEdit runs.
    page->PartyDocs().Post();
    TypeIntoEdit(page->Control(QStringLiteral("edAddInfo")), QStringLiteral("новое"));
    // A failure forced in the encumbrance tables takes the whole save back.
    Exec(QStringLiteral("create function pg_temp.t36v_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t36v_refuse before insert on encumbrances for each row "
                        "execute function pg_temp.t36v_refuse()"));
    // The trigger fires on inserts into encumbrances only, so the save fails just when there is a
    // new encumbrance to write. This row provides it.
    page->EncumbrancesListFrame->AddRecordWithKeys();
    page->EncumbrancesListFrame->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLED"));
    page->EncumbrancesListFrame->DataSet().Post();
    // The state is read after the edits and before the save. It still shows the old text, the old
    // document number and no encumbrances, which proves that editing alone writes nothing.
    const QString before = Column(rows);
    EXPECT_EQ(before, QStringLiteral("сделка/1027700000001/1/1/0"));
    // The trigger's exception leaves the block before Commit is reached. By then the save may
    // already have written other tables, and it is those rows that must be taken back with the
    // transaction.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    // One string covers the body, the documents, the order, the bases and the encumbrances, so a
    // table saved outside the transaction would show up here.
    EXPECT_EQ(Column(rows), before);
    // The page must still count as changed after the failure. Otherwise the user's edits would
    // look saved and could be lost on closing.
    EXPECT_TRUE(page->IsModified());
    // With the trigger gone the same save can succeed. Nothing is typed again, so the second
    // attempt must write what the page kept from the first.
    Exec(QStringLiteral("drop trigger t36v_refuse on encumbrances"));
    {
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    // The parts are numbered from 0, so part 1 is the document's number. The numbering holds
    // because the additional information is not null: concat_ws leaves out null parts, which would
    // move the rest forward.
    EXPECT_EQ(Column(rows).section(QLatin1Char('/'), 1, 1), QStringLiteral("1027700000002"));
    // Part 4 counts the encumbrances. It was 0 before, and the one row that the trigger refused is
    // now stored.
    EXPECT_EQ(Column(rows).section(QLatin1Char('/'), 4, 4), QStringLiteral("1"));
    // Only the save that was committed clears the mark of changes.
    EXPECT_FALSE(page->IsModified());
}

} // namespace
