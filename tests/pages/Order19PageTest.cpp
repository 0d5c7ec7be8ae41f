// The pages of the deals against payment (orders 19/0, 19/1, 19/4, 19/5)
// and of the money withdrawal (19/9) on a copy of the chain's database: a
// whole order passes and each fault is refused with its text on its control;
// the lookups follow each block's client (a code with an apostrophe finds
// nothing and breaks nothing); a filled order is saved with its base
// documents and lines and read back; a save failing at the database leaves
// the order as it was.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/FieldColouring.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/SecList.h"
#include "pages/orders-operations/Order199Page.h"
#include "pages/orders-operations/Order199View1.h"
#include "pages/orders-operations/Order19Page.h"
#include "pages/orders-operations/Order19Pages.h"

#include "OrderPageTestSupport.h"

#include <QComboBox>
#include <QTest>

#include <memory>
#include <tuple>

namespace {

// The texts reported, without their page indexes.
QStringList Texts_Order19PageTest(const QStringList& reported)
{
    // Cutting at the first " @" turns "text @1" into "text", so a message that held " @" itself
    // would be shortened too. The result is sorted because the tests compare which errors are
    // reported, not their sequence.
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    texts.sort();
    return texts;
}

// The list is taken by value, so the caller's expected errors stay as written. Both sides of a
// comparison must go through the same sort, or equal sets of errors would differ by order.
QStringList Sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// The fixture stores a sound order by SQL, lets a test spoil one thing in it, opens the page on it
// and collects what the page's check reports. The tests share the persons, accounts and sections
// of SetUp, so a code changed there has to be changed in the tests that name it.
class Order19PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base class returns from its SetUp alone, not from this
        // one. Without this test the inserts below would still run after a failed preparation.
        if (IsSkipped() || HasFatalFailure())
            return;
        // T19S owns one account of type S and one of type L, T19R and T19'Q one of type S each, so
        // a lookup can be shown to find one client's account and miss another's. The exchange and
        // the currency are added only where the copy lacks them, while the list of bases is
        // replaced whole, leaving exactly the three kinds the tests use. The doubled apostrophe is
        // SQL's way of writing one.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T19S', 'Отправитель', 'Y', 'N', 'Y'), ('T19R', 'Получатель', 'Y', 'N', 'Y'), "
            "('T19C', 'Контрагент', 'Y', 'N', 'Y'), ('T19''Q', 'С апострофом', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code, account_type) values ('MS0000000011', 'T19S', 'S'), "
            "('MS0000000033', 'T19R', 'S'), ('ML0000000055', 'T19S', 'L'), ('MS0000000044', 'T19''Q', 'S');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T19S', 'MS0000000011', '00000000000000001', '19000001'), "
            "('T19R', 'MS0000000033', '00000000000000003', '19000003'), "
            "('T19S', 'ML0000000055', '00000000000000005', '19000005'), "
            "('T19''Q', 'MS0000000044', '00000000000000004', '19000004');"
            "insert into place_trade (code_place, name_place) select 'RTS', 'РТС' "
            "where not exists (select 1 from place_trade where code_place = 'RTS');"
            "insert into place_trade (code_place, name_place) values ('T19PL', 'Биржа');"
            "insert into currencies (currency_code, name) select 'RUB', 'Рубль' "
            "where not exists (select 1 from currencies where currency_code = 'RUB');"
            "insert into suo_agreem (code, name, in_use) values ('T19G', 'Соглашение', 'Y'), ('NONE', 'Нет', 'Y'), "
            "('UKNW', 'Неизвестно', 'Y');"
            // The bases: a contract, the general agreement and the exchange's deal.
            "delete from partad_dicts where partad_dict_id = 'BASE';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code, base_price) values "
            "('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N'), "
            "('BASE', 'GENA', 'GENA', 'Генеральное соглашение', 2, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N'), "
            "('BASE', 'BYSA', 'BYSA', 'Сделка на бирже', 3, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N', 'N');"
            "insert into income_refunds (code, name, relevance) values ('7', 'Вариант', 'Y')"));
    }

    // A whole order 19/0 that passes: both blocks, the deal, one base document, the money and a line.
    int StoreOrder(int descriptor, const QString& extraColumns = QString(), const QString& extraValues = QString())
    {
        // The document number is made first because the other rows hang on it. The base document
        // and the line both take the number times ten as their key: document 57 gets 570, and
        // tests that add further bases use 571 and 572 without a clash.
        const int doc = AddEditOrder(descriptor, QStringLiteral("19"));
        // The optional columns and values are two parallel lists and must match in number and
        // order. They get their leading comma only when present, so an order without them still
        // forms a valid statement.
        Exec(QStringLiteral("insert into order19 (doc_id, con_code, client_s, dep_acc_c, sec_c, client_r, corr_acc_c, "
                            "corr_sec_c, deal_num, deal_date, deal_type, place_of_trade, sen_bic, sen_acc, rec_bic, "
                            "rec_acc, pay_sum, pay_curr%3) values (%1, 'T19C', 'T19S', 'MS0000000011', "
                            "'00000000000000001', 'T19R', 'MS0000000033', '00000000000000003', 'D1', "
                            "timestamp '2026-12-01', 'DVP1', 'T19PL', '044525225', '40702810000000000001', "
                            "'SABRRUMM', '', 100, 'RUB'%4);"
                            "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, "
                            "ddoc_num, ddoc_date) values (%2, %1, 'DOG', 'AGRE', 'Договор', '1', "
                            "timestamp '2026-11-01');"
                            "insert into order_sec (order_sec_id, doc_id, sec_dir, sec_code, quantity) values "
                            "(%2, %1, 'N', 'SEC19', 5)")
                 .arg(doc)
                 .arg(doc * 10)
                 .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns,
                      extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues));
        return doc;
    }

    // The parameters have to be in the store before OpenBodyOrder, and OnPageEnter follows it as
    // it would for a user turning to the page. The page keeps a pointer to the fixture's store, so
    // pages open at the same time share it, and a later Open overwrites the values the earlier
    // page was opened with.
    template <class Page = TfrmOrder19BaseView>
    std::unique_ptr<Page> Open(int doc, const char* id, const char* orderType)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        // Tests that expect prefilled values in a new order, such as shift_term_dt being 4, open
        // their page with this parameter set.
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), QString::fromLatin1(orderType));
        // The order's date is fixed because a check measures against it: an agreement of 5
        // December 2026 is later than this day and is refused, one of 1 November passes.
        params.SetPBND(QStringLiteral("DocDate"), QDate(2026, 12, 1));
        auto page = std::make_unique<Page>(Order19Description(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        // The index comes back in the reported errors as the ending " @1", which one of the tests
        // looks for.
        page->PageIndex = 1;
        page->OpenBodyOrder(doc);
        page->OnPageEnter();
        return page;
    }

    // BeginChecking comes before the page's own check, which reports its errors for Reported to
    // return. The page indexes are dropped here, so a test that needs them has to make these calls
    // itself.
    QStringList Check(TfrmDescribedPage& page, int doc)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(doc);
        return Texts_Order19PageTest(Reported());
    }

    struct Case
    {
        // The SQL that spoils the stored order, with %1 in place of its number; an empty string
        // leaves the order whole. The case holds just a pointer, so a text built at run time must
        // stay in a named std::string until the cases have run.
        const char* change;
        QStringList errors;
    };
    // Each change to a whole order gives exactly its errors on the page.
    void CheckCases(int descriptor, const char* id, const char* orderType, const QString& columns,
                    const QString& values, std::initializer_list<Case> cases)
    {
        // Each case stores an order of its own, so one change cannot hide or cause the errors of
        // the next.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(id) + ": " + c.change);
            const int doc = StoreOrder(descriptor, columns, values);
            // A plain replacement fills in every %1 and leaves other text alone, arithmetic
            // included: for document 57, "%1 * 10 + 1" reaches the database as "57 * 10 + 1".
            if (*c.change)
                Exec(QString::fromUtf8(c.change).replace(QStringLiteral("%1"), QString::number(doc)));
            // The page is opened after the change, as it works on the data it has read on opening.
            auto page = Open(doc, id, orderType);
            const QStringList errors = Check(*page, doc);
            // The whole lists are compared, so an unexpected extra error fails the case just as a
            // missing one does.
            EXPECT_EQ(errors, Sorted(c.errors)) << errors.join(QLatin1Char('\n')).toStdString();
        }
    }

    TParamStore params;
    // The recorder must be declared before the scope that refers to it. Members are destroyed in
    // reverse order, so the scope ends while the recorder still exists.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order19PageTest, TheSendingSidesPageRefusesEachFaultWithItsText)
{
    const QString bysa = QStringLiteral(
        "Должен быть указан документ с типом = «BYSA» при указании в поле «Место заключения сделки» кода «RTS»");
    // The trading place RTS wants a BYSA base only when the order has base documents: with the
    // contract alone it is refused, with the contract turned into BYSA it passes, and with no base
    // at all it passes too. An account of type L asks for the clearing client. The wrong receiving
    // account is one character shorter than the sound one, 11 instead of 12.
    CheckCases(273, "190_1", "19/0", {}, {},
               {
                   {"", {}},
                   {"update order19 set place_of_trade = 'RTS' where doc_id = %1", {bysa}},
                   {"update order19 set place_of_trade = 'RTS' where doc_id = %1;"
                    "update order_doc_bases set kvb_code = 'BYSA', partad_code = 'BYSA' where doc_id = %1",
                    {}},
                   {"update order19 set place_of_trade = 'RTS' where doc_id = %1;"
                    "delete from order_doc_bases where doc_id = %1",
                    {}},
                   {"update order19 set sen_bic = '044501002', deal_type = 'DVP2' where doc_id = %1",
                    {QStringLiteral("Указан недопустимый тип расчетов DVP2 для осуществления расчетов по итогам "
                                    "клиринга через БЭСП")}},
                   {"update order19 set sen_acc = '00000000000000000000' where doc_id = %1", {}},
                   {"update order19 set dep_acc_c = 'ML0000000055', sec_c = '00000000000000005' where doc_id = %1",
                    {RequiredFieldMessage(QStringLiteral("Клиент участника клиринга"))}},
                   {"update order19 set dep_acc_c = null where doc_id = %1",
                    {RequiredFieldMessage(QStringLiteral("Номер счета депо отправителя"))}},
                   {"update order19 set con_code = 'T19-C' where doc_id = %1",
                    {QStringLiteral("В поле \"Контрагент\" указаны недопустимые символы")}},
                   {"update order19 set corr_acc_c = 'MS000000003' where doc_id = %1",
                    {QStringLiteral("Неверно указан счет депо \"MS000000003\"")}},
               });
}

TEST_F(Order19PageTest, TheSecondVersionTakesASectionIdentifierInsteadOfTheAccountAndSection)
{
    const QString empty =
        QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
    // A side is given either by the identifier or by the account with its section. Giving both
    // yields two errors, one on the identifier and one on the account, but none on the section.
    // Giving neither yields one error for the whole side. The last case moves to the receiving
    // side, where the identifier 1900000A fails for its letter.
    CheckCases(274, "191_2", "19/1", {}, {},
               {
                   {"", {}},
                   {"update order19 set section_id = '19000001', dep_acc_c = null, sec_c = null where doc_id = %1", {}},
                   {"update order19 set section_id = '19000001' where doc_id = %1",
                    {QStringLiteral("Поле \"Идентификатор раздела\" не должно быть заполнено"),
                     QStringLiteral("Поле \"Счет депо\" не должно быть заполнено")}},
                   // A section without its account is disabled, and so emptied, as the order opens.
                   {"update order19 set dep_acc_c = null where doc_id = %1", {empty}},
                   {"update order19 set dep_acc_c = null, sec_c = null where doc_id = %1", {empty}},
                   {"update order19 set corr_acc_c = null, corr_sec_c = null, corr_sec_id = '1900000A' "
                    "where doc_id = %1",
                    {QStringLiteral("Значение поля \"Идентификатор раздела\" должно быть цифровым")}},
               });
}

TEST_F(Order19PageTest, TheMergedPageWeighsTheSecondPartAndTheCollateralParameters)
{
    // These columns fill the second part and the collateral parameters well enough to pass, so the
    // cases below fail for their own change alone.
    const QString columns = QStringLiteral("obligation_type, exposure_num, termntn_dt, annu_rate");
    const QString values = QStringLiteral("'T19G', 'EXP1', timestamp '2030-01-01', '7.5'");
    // The agreement is added beside the contract that StoreOrder wrote and does not replace it.
    // Its key ends in 1 because the contract already holds the number times ten.
    const QString genaDocs = QStringLiteral(
        "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, ddoc_num, ddoc_date) "
        "values (%1 * 10 + 1, %1, 'GENA', 'GENA', 'ГС', '2', timestamp '2026-11-01')");
    const std::string gena = genaDocs.toStdString();
    // The second agreement is the first with its key moved on by one and its date moved to 5
    // December. That breaks two rules at once: there are two agreements, and one of them is dated
    // after the order of 1 December.
    const std::string twoGena =
        (genaDocs + QStringLiteral(";") + QString(genaDocs).replace(QStringLiteral("* 10 + 1"), QStringLiteral("* 10 + 2"))
                                              .replace(QStringLiteral("2026-11-01"), QStringLiteral("2026-12-05")))
            .toStdString();
    // The unchanged order is refused here, unlike on the earlier pages, because its one base
    // document is a contract and this page demands an agreement.
    CheckCases(275, "194_5", "19/4", columns, values,
               {
                   {gena.c_str(), {}},
                   {"", {QStringLiteral("Должен быть документ-основание типа «GENA»")}},
                   {twoGena.c_str(),
                    {QStringLiteral("Допускается не более одного документа-основания типа «GENA»"),
                     QStringLiteral("Дата заключения Генерального соглашения не может быть позже даты формирования "
                                    "поручения")}},
               });
    // The threshold 100.01 lies just above the upper limit of 100. The agreement is added first,
    // so its absence does not put a third error on the list.
    const std::string threshold = gena + ";update order19 set obligation_type = 'NONE', threshold = '100.01' "
                                         "where doc_id = %1";
    // The order has neither a money indicator nor a spread, so clearing the yearly rate leaves no
    // rate of either kind.
    const std::string either = gena + ";update order19 set annu_rate = null where doc_id = %1";
    // The line breaks inside the expected texts belong to the field captions quoted in them. They
    // are part of the comparison and must stay as they are.
    CheckCases(275, "194_5", "19/4", columns, values,
               {
                   {threshold.c_str(),
                    {QStringLiteral("Неверно указан тип обязательства"),
                     QStringLiteral("Значения поля \"Максимальный \r\nпроцент отклонения\" должно быть в диапазоне от "
                                    "0 до 100")}},
                   {either.c_str(),
                    {QStringLiteral("Должно быть заполнено либо поле \"Годовая процентная \r\nставка\", либо поля "
                                    "\"Код денежного индикатора\" и \"Спрэд денежного \r\nиндикатора\".")}},
               });
}

TEST_F(Order19PageTest, TheMergedPageFollowsTheOrderTypeAndItsVersions)
{
    // The clearing client follows the sending account on 19/4, the receiving one on 19/5.
    for (const auto& [type, expected] : {std::pair{"19/4", true}, std::pair{"19/5", false}}) {
        const int doc = StoreOrder(275, QStringLiteral("obligation_type, exposure_num, termntn_dt, annu_rate"),
                                   QStringLiteral("'T19G', 'EXP1', timestamp '2030-01-01', '7.5'"));
        // Only the sending account becomes one of type L; the receiving account keeps type S. So
        // the clearing client is asked for on 19/4, which looks at the sending side, and not on
        // 19/5. Turning the contract into an agreement meets the rule on base documents.
        Exec(QStringLiteral("update order19 set dep_acc_c = 'ML0000000055', sec_c = '00000000000000005' "
                            "where doc_id = %1;"
                            "update order_doc_bases set kvb_code = 'GENA', partad_code = 'GENA' where doc_id = %1")
                 .arg(doc));
        auto page = Open(doc, "194_3", type);
        // Here it matters whether this one text is among the errors, so other errors do not fail
        // the test.
        EXPECT_EQ(Check(*page, doc).contains(RequiredFieldMessage(QStringLiteral("Клиент участника клиринга"))),
                  expected)
            << type;
    }
    // 194_4: a new order may shift its execution date only by counter orders.
    const int fresh = AddEditOrder(275, QStringLiteral("194"));
    // The order has no row in order19 yet, so what the page shows is its own default. The stored
    // code 4 and the wording in the list are checked separately, since either could be wrong
    // alone.
    auto page = Open(fresh, "194_4", "19/4");
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("shift_term_dt")).AsString(), QStringLiteral("4"));
    EXPECT_EQ(page->Control<QComboBox>(QStringLiteral("ShiftTermDtComboBox"))->currentText(),
              QStringLiteral("только встречными поручениями"));
    // 194_5: the keep-security parameter is not shown.
    auto newest = Open(fresh, "194_5", "19/4");
    // isHidden tells whether the panel itself was hidden, even when the page is not on the screen.
    // isVisible would also depend on the parents and could be false for both pages.
    EXPECT_TRUE(newest->Control(QStringLiteral("SUOSecondPanel"))->isHidden());
    EXPECT_FALSE(page->Control(QStringLiteral("SUOSecondPanel"))->isHidden());
}

TEST_F(Order19PageTest, TheLookupsFollowEachBlocksClientAndACodeWithAnApostropheFindsOnlyItsOwn)
{
    const int doc = StoreOrder(273);
    auto page = Open(doc, "190_2", "19/0");
    auto* account = page->Control<TDBCodeEdit>(QStringLiteral("CEDepoOut"));
    auto* section = page->Control<TDBCodeEdit>(QStringLiteral("CESchetOut"));
    // The stored account and section belong to the sender T19S, so both are found before anything
    // is changed. This shows that the misses below come from the client and not from a lookup that
    // finds nothing.
    EXPECT_TRUE(account->Find());
    EXPECT_TRUE(section->Find());
    account->SetText(QStringLiteral("MS0000000033"));
    EXPECT_FALSE(account->Find()) << "the receiver's account is not the sender's";
    // Changing the client by typing must move the lookups to the new owner at once. Account 44 of
    // T19'Q is then found, and account 11 of T19S, found a moment ago under the old client, is
    // not.
    TypeIntoEdit(page->Control(QStringLiteral("ceCLIENTS")), QStringLiteral("T19'Q"));
    account->SetText(QStringLiteral("MS0000000044"));
    EXPECT_TRUE(account->Find());
    section->SetText(QStringLiteral("00000000000000004"));
    EXPECT_TRUE(section->Find());
    account->SetText(QStringLiteral("MS0000000011"));
    EXPECT_FALSE(account->Find());
    auto* identifier = page->Control<TDBCodeEdit>(QStringLiteral("SectionIdentCodeEdit"));
    identifier->SetText(QStringLiteral("19000004"));
    EXPECT_TRUE(identifier->Find());
    // An apostrophe in the searched value itself must end in a plain miss and not in a broken SQL
    // statement.
    identifier->SetText(QStringLiteral("1900'001"));
    EXPECT_FALSE(identifier->Find());
    // The caption shows the code with its single apostrophe, not in the doubled form that SQL
    // needs.
    EXPECT_EQ(account->CaptionDialog, QStringLiteral("Счета депонента T19'Q"));
    // 19/0 looks up the receiving money account only.
    EXPECT_FALSE(page->Control<TDBCodeEdit>(QStringLiteral("edRecAcc"))->TableReadOnly());
    EXPECT_TRUE(page->Control<TDBCodeEdit>(QStringLiteral("edSenAcc"))->TableReadOnly());
}

TEST_F(Order19PageTest, AFilledOrderIsSavedWithItsBaseDocumentsAndLinesAndReadBack)
{
    const int doc = AddEditOrder(275, QStringLiteral("194"));
    auto page = Open(doc, "194_5", "19/4");
    // The values are typed in this order, the client before its account and section, because those
    // lookups depend on the client. The receiving side is given by its section identifier alone,
    // which is why the query below reads corr_sec_id and no receiving account.
    for (const auto& [control, text] : {
             std::pair{"ceContragent", "T19C"}, std::pair{"ceCLIENTS", "T19S"},
             std::pair{"CEDepoOut", "MS0000000011"}, std::pair{"CESchetOut", "00000000000000001"},
             std::pair{"ceCLIENTR", "T19R"}, std::pair{"CorSectionIdentCodeEdit", "19000003"},
             std::pair{"edDealNum", "D19"}, std::pair{"edDateDeal", "01.12.2026"}, std::pair{"cePlaceTrade", "T19PL"},
             std::pair{"DBSum", "1000.5"}, std::pair{"CECurrency", "RUB"},
             std::pair{"ObligationTypeDBCodeEdit", "UKNW"}, std::pair{"ExposureNumDBEdit", "EXP19"},
             std::pair{"TermntnDtDBDateEdit", "01.01.2030"}, std::pair{"AnnuRateEdit", "7.5"},
             std::pair{"ThresholdEdit", "10"}})
        TypeIntoEdit(page->Control(QString::fromLatin1(control)), QString::fromUtf8(text));
    // The frame adds the record together with its keys; the test then fills in the remaining
    // fields and posts it. Without Post the row would still be in editing and not yet part of the
    // set.
    page->frmOrderDocBases->AddRecordWithKeys();
    TKVBBatchQuery& bases = page->DocBases();
    bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("GENA"));
    bases.FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("GENA"));
    bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Соглашение"));
    bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("G1"));
    bases.Post();
    TKVBBatchQuery& lines = page->frmSecList->tblSecList();
    for (const char* code : {"SEC19A", "SEC19B"}) {
        lines.Append();
        // The lines are appended straight to the dataset, so the link to the order has to be set
        // by hand. Without doc_id the rows would not be found under this order.
        lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(doc);
        lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QString::fromLatin1(code));
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("-3"));
        lines.Post();
    }
    // The frame is told of the change explicitly, because the lines were written to its dataset
    // directly and not through its controls.
    page->frmSecList->SetModified(true);
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    // Saving has to clear the mark of change, or the page would go on reporting unsaved edits.
    EXPECT_FALSE(page->IsModified());
    // The page is destroyed before the reading back, so the page opened later has to get its rows
    // from the database and cannot lean on this one.
    page.reset();

    // concat_ws leaves out nulls, so a column that was not saved shortens the string and fails the
    // comparison. The amount typed as 1000.5 comes back as 1000.50, with the two decimals of the
    // column.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', con_code, client_s, dep_acc_c, sec_c, client_r, corr_sec_id, "
                                    "deal_num, to_char(deal_date, 'YYYY-MM-DD'), place_of_trade, pay_sum, pay_curr, "
                                    "obligation_type, exposure_num, annu_rate, threshold) from order19 where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("T19C/T19S/MS0000000011/00000000000000001/T19R/19000003/D19/2026-12-01/T19PL/1000.50/RUB/"
                             "UKNW/EXP19/7.5/10"));
    EXPECT_EQ(Column(QStringLiteral("select string_agg(kvb_code || ':' || doc_name, ',') from order_doc_bases "
                                    "where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("GENA:Соглашение"));
    // The lines are sorted inside the aggregate because SQL promises no order otherwise. The base
    // documents need no sorting, as there is just one.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(sec_code || ':' || quantity, ',' order by sec_code) "
                                    "from order_sec where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("SEC19A:-3,SEC19B:-3"));
    auto reopened = Open(doc, "194_5", "19/4");
    EXPECT_EQ(reopened->frmSecList->tblSecList().RecordCount(), 2);
    EXPECT_EQ(reopened->DocBases().RecordCount(), 1);
    // The order was saved with quantities of -3, and the reopened page must keep the setting under
    // which such lines are accepted.
    EXPECT_EQ(reopened->frmSecList->QuantityRestriction(), qrAll);
}

// The edit window saves its pages in one transaction; the body, written
// last, fails at the database: nothing of the order changes, and the page
// keeps the new base document and line for the user to save again.
TEST_F(Order19PageTest, ASaveFailingAtTheLastTableLeavesTheOrderAsItWas)
{
    const int doc = StoreOrder(273);
    // The trigger answers updates only, so the order stored above by insert is not affected. The
    // function lives in the session's temporary schema, while the trigger sits on the order19
    // table itself and is dropped at the end of the test.
    Exec(QStringLiteral("create function pg_temp.t19_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'тело отвергнуто'; end $$;"
                        "create trigger t19_refuse before update on order19 for each row "
                        "execute function pg_temp.t19_refuse()"));
    // One string gathers the number of orders, the deal number, the names of the base documents
    // and the codes of the lines. A change left behind in any of the four tables shows up in a
    // single comparison.
    const QString orderRows = QStringLiteral(
        "select concat_ws('/', (select count(*) from orders where doc_id = %1), (select deal_num from order19 "
        "where doc_id = %1), (select string_agg(doc_name, ',') from order_doc_bases where doc_id = %1), "
        "(select string_agg(sec_code, ',') from order_sec where doc_id = %1))")
                                  .arg(doc);
    const QString before = Column(orderRows);
    // The starting state is pinned down first. Otherwise two equally empty results would pass as
    // an order left unchanged.
    EXPECT_EQ(before, QStringLiteral("1/D1/Договор/SEC19"));
    auto page = Open(doc, "190_1", "19/0");
    // The deal number is changed so that order19 itself has something to update; that update is
    // what fires the trigger.
    TypeIntoEdit(page->Control(QStringLiteral("edDealNum")), QStringLiteral("NEW"));
    page->frmOrderDocBases->AddRecordWithKeys();
    page->DocBases().FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    page->DocBases().FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
    page->DocBases().FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Второй"));
    page->DocBases().Post();
    TKVBBatchQuery& lines = page->frmSecList->tblSecList();
    lines.Append();
    lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(doc);
    lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
    lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("SEC19B"));
    lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("1"));
    lines.Post();
    page->frmSecList->SetModified(true);
    // The exception leaves UpdateEdit before Commit is reached, so the transaction object is
    // destroyed uncommitted. Dropping the transaction would let the rows written before the
    // failing table stay in the database.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    // This query also shows that the connection is usable again: PostgreSQL refuses further
    // statements in a failed transaction until it is rolled back.
    EXPECT_EQ(Column(orderRows), before);
    // One record was stored and one was added by the test. The failed save must not drop the added
    // one from the page, although the database no longer holds it.
    EXPECT_EQ(page->DocBases().RecordCount(), 2) << "the new base document stays for the user";
    EXPECT_EQ(lines.RecordCount(), 2) << "the new line stays for the user";
    // The page must still count as changed, or a second attempt to save could pass over the edits.
    EXPECT_TRUE(page->IsModified());
    // Left in place, the trigger would refuse later updates of order19 as well.
    Exec(QStringLiteral("drop trigger t19_refuse on order19"));
}

// The required marks follow an amount or a rate as the user leaves its edit.
TEST_F(Order19PageTest, LeavingARateOrAnAmountMarksWhatItRequiresAtOnce)
{
    // A code edit knows by itself whether it is required; the other controls show it only by their
    // background colour. The kind of control is found at run time, so one helper serves both.
    const auto marked = [](QWidget* control) {
        if (auto* code = dynamic_cast<TDBCodeEdit*>(control))
            return code->Required();
        return control->palette().color(QPalette::Base) == RequiredFieldColour();
    };
    // The first design of 19/4: a rate alone needs no amount to be returned and no currency of it.
    const int deal = StoreOrder(843, QStringLiteral("obligation_type, exposure_num, termntn_dt"),
                                QStringLiteral("'T19G', 'EXP1', timestamp '2030-01-01'"));
    // The stored order has no yearly rate, so the amount and its currency start out marked. Typing
    // the rate 7.5 must clear both marks without the order being saved or checked.
    auto page = Open(deal, "194_1", "19/4");
    QWidget* amount = page->Control(QStringLiteral("CashAmountEdit"));
    QWidget* currency = page->Control(QStringLiteral("CashCurrEdit"));
    EXPECT_TRUE(marked(amount));
    EXPECT_TRUE(marked(currency));
    TypeIntoEdit(page->Control(QStringLiteral("AnnuRateEdit")), QStringLiteral("7.5"));
    // The value is compared as a number, so the form in which the field writes it does not matter.
    // 7.5 has an exact binary form, which makes the plain comparison sound.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("annu_rate")).AsString().toDouble(), 7.5);
    EXPECT_FALSE(marked(amount));
    EXPECT_FALSE(marked(currency));

    // The withdrawal: an amount typed asks for its currency.
    const int withdrawal = AddEditOrder(211, QStringLiteral("199"));
    // The row is stored without an amount and a currency, so the currency starts unmarked and the
    // mark checked below can only come from typing the 10.
    Exec(QStringLiteral("insert into order199 (doc_id, period, on_finish, sen_bic, sen_acc) values "
                        "(%1, '0', 'N', 'SABRRUMM', '40702840000000000001')")
             .arg(withdrawal));
    auto request = Open<TfrmOrder199Page>(withdrawal, "199_3", "19/9");
    EXPECT_FALSE(marked(request->ceCurrency));
    TypeIntoEdit(request->Control(QStringLiteral("DBSum")), QStringLiteral("10"));
    EXPECT_TRUE(marked(request->ceCurrency));
}

TEST_F(Order19PageTest, TheWithdrawalPageChecksTheBankCodeAndFollowsThePeriod)
{
    // The row starts as a single withdrawal in dollars with all the fields listed here filled, and
    // the assignments then alter it. They are put into the statement before the number is, so they
    // must not contain a placeholder such as %2.
    const auto store = [this](const char* assignments) {
        const int doc = AddEditOrder(211, QStringLiteral("199"));
        Exec(QStringLiteral("insert into order199 (doc_id, period, on_finish, sen_bic, sen_acc, pay_sum, pay_curr, "
                            "ow_acc, ow_swift) values (%1, '0', 'N', 'SABRRUMM', '40702840000000000001', 10, 'USD', "
                            "'123456', 'CHASUS33')")
                 .arg(doc));
        if (*assignments)
            Exec(QStringLiteral("update order199 set %1 where doc_id = %2").arg(QString::fromUtf8(assignments)).arg(doc));
        return doc;
    };
    struct Case
    {
        const char* assignments;
        QStringList errors;
    };
    // SABRRUM has seven characters and so fits none of the permitted lengths. CBRFRUMM has a
    // permitted length of eight and is refused for the bank it stands for.
    const Case cases[] = {
        {"sen_bic = '044525225', sen_acc = '4070284000000000000112'",
         {QStringLiteral("Поле \"Счет денежных средств отправителя\" должно содержать строго 20 символов")}},
        {"sen_bic = 'CBRFRUMM'",
         {QStringLiteral("Вывод денежных средств со счетов, открытых в расчетной организации Банк России не "
                         "осуществляется")}},
        {"sen_bic = 'SABRRUM'",
         {QStringLiteral("Поле \"БИК/BIC Банка отправителя\" должно содержать 8 или 9 или 11 символов")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments);
        const int doc = store(c.assignments);
        auto page = Open<TfrmOrder199Page>(doc, "199_3", "19/9");
        const QStringList errors = Check(*page, doc);
        // Only the presence of the expected texts is tested. Other errors on the page do not fail
        // the case, unlike in CheckCases.
        for (const QString& error : c.errors)
            EXPECT_TRUE(errors.contains(error)) << errors.join(QLatin1Char('\n')).toStdString();
    }
    // A daily withdrawal takes no amount: the amount and currency are emptied, the end of day ticked.
    const int doc = store("");
    auto page = Open<TfrmOrder199Page>(doc, "199_3", "19/9");
    // Setting the index from code does not count as a choice by the user, so the test raises
    // activated itself to set off the page's reaction.
    page->rgPeriod->setCurrentIndex(1);
    page->rgPeriod->activated(1);
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("Period")).AsString(), QStringLiteral("1"));
    // The field names are written in mixed case here and in small letters in the insert; the
    // lookup by name has to treat them alike. The row began with 10 USD and on_finish at N, so the
    // nulls here and the Y below are real changes.
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("PAY_SUM")).IsNull());
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("pay_curr")).IsNull());
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("on_finish")).AsString(), QStringLiteral("Y"));
}

TEST_F(Order19PageTest, ThePoolOfOrdersIsCheckedInItsOrderWithItsTexts)
{
    const QString together = QStringLiteral(
        "Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество поручений в пуле» должны быть "
        "либо одновременно заполнены, либо одновременно не заполнены");
    const QString chars = QStringLiteral("В поле \"Пул №\" указаны недопустимые символы");
    // The helper fills all four pool fields, the type being fixed, so its cases never break the
    // rule that they are filled together. It leaves %1 in the text for CheckCases to replace.
    const auto pool = [](const char* reference, const char* number, const char* count) {
        return std::string("update order19 set pool_reference = '") + reference + "', pool_type = 'DCR', "
            + "pool_order_num = '" + number + "', pool_order_count = '" + count + "' where doc_id = %1";
    };
    // Small and capital Latin letters and digits are accepted in the reference, while a hyphen and
    // Cyrillic letters are refused below.
    const std::string latin = pool("Pool7abc9", "1", "2");
    // Order 3 of 2 breaks the upper limit and order 0 of 2 the lower one. Each gives one error,
    // because the other limit still holds.
    const std::string greater = pool("P1", "3", "2");
    const std::string zero = pool("P1", "0", "2");
    const std::string hyphen = pool("P-1", "1", "1");
    const std::string cyrillic = pool("Пул1", "1", "1");
    // Both pages get the same cases, so a pool rule changed for one side only fails here. The case
    // with the reference alone leaves the other three fields empty and brings up the text about
    // filling them together.
    for (const auto& [descriptor, id, type] : {std::tuple{273, "190_4", "19/0"}, std::tuple{274, "191_3", "19/1"}})
        CheckCases(descriptor, id, type, {}, {},
                   {
                       {"", {}},
                       {latin.c_str(), {}},
                       {"update order19 set pool_reference = 'P1' where doc_id = %1", {together}},
                       {greater.c_str(),
                        {QStringLiteral("Порядковый номер поручения в пуле не может быть больше общего количества "
                                        "поручений в пуле")}},
                       {zero.c_str(), {QStringLiteral("Порядковый номер поручения в пуле  должен быть больше 0")}},
                       {hyphen.c_str(), {chars}},
                       {cyrillic.c_str(), {chars}},
                   });
    // The receiving side leaves the pool's priority to the other; a new order of 190_3 selects no securities.
    const int fresh = AddEditOrder(274, QStringLiteral("191"));
    auto receiving = Open(fresh, "191_3", "19/1");
    EXPECT_FALSE(receiving->Control(QStringLiteral("cbPriority"))->isEnabled());
    // The temporary page lives to the end of the full expression, so the control is still valid
    // when it is asked. Keeping the pointer for a later statement would leave it dangling.
    EXPECT_TRUE(Open(fresh, "190_4", "19/0")->Control(QStringLiteral("cbPriority"))->isEnabled());
    auto selecting = Open(fresh, "190_3", "19/0");
    EXPECT_EQ(selecting->tblOrder().FieldByName(QStringLiteral("carry_sel_sec")).AsString(), QStringLiteral("N"));
}

TEST_F(Order19PageTest, TheUtisMakerIsRequiredByWhatIsGivenAndItsLeiChecked)
{
    const QString columns = QStringLiteral("obligation_type, exposure_num, termntn_dt, annu_rate");
    const QString values = QStringLiteral("'T19G', 'EXP1', timestamp '2030-01-01', '7.5'");
    const std::string gena =
        "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, ddoc_num, "
        "ddoc_date) values (%1 * 10 + 1, %1, 'GENA', 'GENA', 'ГС', '2', timestamp '2026-11-01');";
    // The agreement goes in front of every change, so the missing base document adds no error of
    // its own. The helper refers to the string above and must not outlive it.
    const auto with = [&gena](const char* assignments) {
        return gena + "update order19 set " + assignments + " where doc_id = %1";
    };
    const QString lei = QStringLiteral("Лицо формирующее UTI (LEI-код)");
    const std::string nameOnly = with("uti_gen_name = 'Репозитарий'");
    // This is the sound set, all four fields with a valid LEI. The bad variants below are built
    // from the same code, so each differs from a passing value in one respect.
    const std::string whole = with("uti = 'UTI-1', uti_gen_code = 'REP1', uti_gen_lei = '5493001KJTIIGC8Y1R12', "
                                   "uti_gen_name = 'Репозитарий'");
    const std::string utiOnly = with("uti = 'UTI-1'");
    const std::string shortLei = with("uti_gen_lei = 'AB', uti_gen_name = 'Р'");
    const std::string badChars = with("uti_gen_lei = '5493001kjtiigc8y1r12', uti_gen_name = 'Р'");
    // Only the last digit differs, 13 in place of 12. The final two digits of an LEI are check
    // digits over the rest, so the code has the right length and characters and fails on the sum
    // alone.
    const std::string badDigits = with("uti_gen_lei = '5493001KJTIIGC8Y1R13', uti_gen_name = 'Р'");
    // The second part's reference is no longer asked for.
    const std::string noReference = with("exposure_num = null");
    // The name alone asks for the LEI alone, while the UTI alone asks for all three fields of its
    // maker. The two-character LEI is reported for its length and the one in small letters for its
    // characters; neither gets a second error about the check digits.
    CheckCases(275, "194_6", "19/4", columns, values,
               {
                   {gena.c_str(), {}},
                   {noReference.c_str(), {}},
                   {nameOnly.c_str(), {RequiredFieldMessage(lei)}},
                   {whole.c_str(), {}},
                   {utiOnly.c_str(),
                    {RequiredFieldMessage(QStringLiteral("Лицо формирующее UTI (репозитарный код)")),
                     RequiredFieldMessage(lei),
                     RequiredFieldMessage(QStringLiteral("Лицо формирующее UTI (наименование)"))}},
                   {shortLei.c_str(), {QStringLiteral("Длина кода LEI должна быть не менее трёх символов")}},
                   {badChars.c_str(), {QStringLiteral("Недопустимые символы в коде LEI")}},
                   {badDigits.c_str(), {QStringLiteral("LEI указан неверно")}},
               });
    // Typing the name asks for the LEI at once; every error of the page is its own.
    const int doc = StoreOrder(275, columns, values);
    // The number is filled in here by arg, as this order does not pass through CheckCases. Both
    // occurrences of %1 are replaced by the one call.
    Exec(QString::fromStdString(gena).arg(doc));
    auto page = Open(doc, "194_7", "19/4");
    EXPECT_FALSE(page->Control(QStringLiteral("edUtiGenLei"))->palette().color(QPalette::Base)
                 == RequiredFieldColour());
    TypeIntoEdit(page->Control(QStringLiteral("edUtiGenName")), QStringLiteral("Репозитарий"));
    EXPECT_EQ(page->Control(QStringLiteral("edUtiGenLei"))->palette().color(QPalette::Base), RequiredFieldColour());
    // The name asks for the LEI but not for the UTI itself, so this edit must keep its ordinary
    // colour.
    EXPECT_FALSE(page->Control(QStringLiteral("edUti"))->palette().color(QPalette::Base) == RequiredFieldColour());
    // The calls are made directly and not through Check, because Check cuts off the page index
    // that is tested below.
    OrderSyntaxChecker().BeginChecking();
    page->SyntaxCheck(doc);
    const QStringList reported = Reported();
    // The test has to stop here when nothing is reported, since front() on an empty list is
    // undefined.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().endsWith(QStringLiteral(" @1"))) << reported.front().toStdString();
    // 194_7 shows neither the package nor the second part's obligation; 194_6 the package still.
    EXPECT_TRUE(page->Control(QStringLiteral("gbPack"))->isHidden());
    // The question goes to the parent because the whole block is hidden, not the edit. Asked
    // directly, the edit would not report itself as hidden merely because its parent is.
    EXPECT_TRUE(page->Control(QStringLiteral("ExposureNumDBEdit"))->parentWidget()->isHidden());
    EXPECT_FALSE(Open(doc, "194_6", "19/4")->Control(QStringLiteral("gbPack"))->isHidden());
    EXPECT_TRUE(page->frmSecList->PriceTypesPriorityVisible());
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("parties_are_affiliated")).AsString(), QStringLiteral("N"));
}

TEST_F(Order19PageTest, TheWithdrawalsFirstFormatFollowsThePeriodAndWeighsTheBankCode)
{
    const auto store = [this](const char* assignments) {
        const int doc = AddEditOrder(211, QStringLiteral("199"));
        Exec(QStringLiteral("insert into order199 (doc_id, period, on_finish, sen_bic, sen_acc, pay_sum, pay_curr, "
                            "ow_acc, ow_swift) values (%1, '0', 'N', 'SABRRUMM', '40702840000000000001', 10, 'USD', "
                            "'123456', 'CHASUS33')")
                 .arg(doc));
        if (*assignments)
            Exec(QStringLiteral("update order199 set %1 where doc_id = %2").arg(QString::fromUtf8(assignments)).arg(doc));
        return doc;
    };
    struct Case
    {
        // Texts in expected must be reported and texts in absent must not be. Errors named in
        // neither list are ignored, so a row does not claim to give the page's full result.
        const char* assignments;
        QStringList expected;
        QStringList absent;
    };
    const QString amount = RequiredFieldMessage(QStringLiteral("Сумма платежа"));
    const QString currency = RequiredFieldMessage(QStringLiteral("Валюта платежа"));
    // A missing amount and a missing currency are each reported alone, without drawing in the
    // other. SABR1UMM has a permitted length, so it gets past that rule and fails for the digit in
    // fifth place, where a letter is due. The account 4070 is reported for its four digits because
    // the bank code beside it is a BIK.
    const Case cases[] = {
        {"pay_curr = null", {currency}, {amount}},
        {"pay_sum = null", {amount}, {currency}},
        // A BIC of eight characters is weighed as a BIC; the account is not weighed against it.
        {"sen_bic = 'SABRRUMM', sen_acc = '12'",
         {},
         {QStringLiteral("При заполнении номера счета \"12\" необходимо указать 20 цифр"),
          QStringLiteral("Номер счета \"12\" должен состоять из цифр")}},
        {"sen_bic = 'SABRRUM'",
         {QStringLiteral("Поле \"БИК/BIC Банка отправителя\" должно содержать 8 или 9 или 11 символов")},
         {}},
        {"sen_bic = 'SABR1UMM'",
         {QStringLiteral("В поле \"БИК/BIC Банка отправителя\" первые 6 символов должны быть заглавными латинскими "
                         "буквами, остальные заглавными латинскими буквами или цифрами.")},
         {}},
        // A BIK weighs the account.
        {"sen_bic = '044525225', sen_acc = '4070'",
         {QStringLiteral("При заполнении номера счета \"4070\" необходимо указать 20 цифр")},
         {}},
        {"sen_bic = '', sen_acc = ''",
         {RequiredFieldMessage(QStringLiteral("Счет денежных средств отправителя")),
          RequiredFieldMessage(QStringLiteral("БИК/BIC банка отправителя"))},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments);
        const int doc = store(c.assignments);
        auto page = Open<TfrmOrder199View1>(doc, "199_1", "19/9");
        const QStringList errors = Check(*page, doc);
        for (const QString& error : c.expected)
            EXPECT_TRUE(errors.contains(error)) << error.toStdString() << "\n in: " << errors.join('\n').toStdString();
        for (const QString& error : c.absent)
            EXPECT_FALSE(errors.contains(error)) << error.toStdString();
    }
    // "Ежедневно" empties the amount and currency and ticks the end of the day.
    const int doc = store("");
    auto page = Open<TfrmOrder199View1>(doc, "199_1", "19/9");
    // The amount is open while the withdrawal is single, which proves that the closed state
    // checked below comes from the change of period.
    EXPECT_TRUE(page->edPaySum->isEnabled());
    page->rgPeriod->setCurrentIndex(1);
    page->rgPeriod->activated(1);
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("Period")).AsString(), QStringLiteral("1"));
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("PAY_SUM")).IsNull());
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("pay_curr")).IsNull());
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("on_finish")).AsString(), QStringLiteral("Y"));
    // Either way of closing the edit is accepted, as both keep the user from typing an amount.
    EXPECT_TRUE(!page->edPaySum->isEnabled() || page->edPaySum->isReadOnly());
    // A new order is single and at the end of the day; the amount is typed without signs within its digits.
    const int fresh = AddEditOrder(211, QStringLiteral("199"));
    auto created = Open<TfrmOrder199View1>(fresh, "199_1", "19/9");
    EXPECT_EQ(created->tblOrder().FieldByName(QStringLiteral("Period")).AsString(), QStringLiteral("0"));
    EXPECT_EQ(created->tblOrder().FieldByName(QStringLiteral("on_finish")).AsString(), QStringLiteral("Y"));
    // The keys are sent one by one, so the edit filters them as it would for a user. The minus is
    // dropped, the fourteenth whole digit 4 finds no room, the comma is taken, and of 567 only 56
    // fits.
    QTest::keyClicks(created->edPaySum, QStringLiteral("-12345678901234,567"));
    // The separator is turned into a point before the comparison, so the test does not depend on
    // which one the edit shows.
    EXPECT_EQ(created->edPaySum->text().replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("1234567890123.56"));
}

} // namespace
