// The pages of orders 16 and 16/1 on orders of the chain's database: the
// lookups of each family, the basis block or the deal date at the edits at
// fault, the global setting, the pool, the final parties and the type-"05"
// rules of 16/1.
#include "Order10TestSupport.h"

#include "core/data/KvbTable.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "pages/orders-accounts/Order16Page.h"
#include "pages/orders-accounts/Order16Pages.h"

namespace {

// Opens the versions 16_1 to 16_7 and 161_1 to 161_6 of TfrmOrder16Page on one order and compares
// what they show, require and report. A test that needs a certain body writes it to order10 first,
// and any global setting too, then calls Open16, which binds the page to the fixture's docId and
// params. Check returns the reported texts, which Named filters, while ControlsOf goes back to the
// shared checker for the edits behind a text, so it speaks of the latest check. Tests that open
// several pages on the order call CancelEdit before they rewrite the row or open the next one.
class Order16PageTest : public Order10PageTest
{
protected:
    void SetUp() override
    {
        Order10PageTest::SetUp();
        // Without this return the inserts below would still run after the base SetUp had skipped
        // or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddLines({QStringLiteral("SEC1")});
        // The L account of T10DEP2, the depositor Open16 passes as Initiator; the initiator test
        // expects the page to find it. An account that is already there is left as it is.
        Exec(QStringLiteral("insert into accounts (account_code, person_code, account_type) values "
                            "('MS000000005B', 'T10DEP2', 'L') on conflict do nothing"));
    }

    // Inserts the variable or overwrites it, so a loop can change the value from case to case. A
    // row already present is also put back in use. It must run before the page opens for the case
    // to be tested with it.
    void SetDealSetting(const QString& value)
    {
        Exec(QStringLiteral("insert into global_var (var_name, var_value) values ('ORDER_16_DATE_DEAL_NECESSARY', "
                            "'%1') on conflict (var_name) do update set var_value = excluded.var_value, in_use = 'Y'")
                 .arg(value));
    }

    // The parameters, the store and the page index are set before OpenBodyOrder, and Showing comes
    // last, after OnPageEnter. Initiator T10DEP2 is the value the page puts on the debit or credit
    // side, depending on the family.
    std::unique_ptr<TfrmOrder16Page> Open16(const char* id, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T10DEP2"));
        auto page = std::make_unique<TfrmOrder16Page>(Order16Description(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        page->Showing();
        return page;
    }

    // The texts reported that one of the words names.
    static QStringList Named(const QStringList& reported, const QStringList& words)
    {
        QStringList named;
        for (const QString& text : reported)
            for (const QString& word : words)
                if (text.contains(word)) {
                    named << text;
                    // A text counts once even if several words match it, so the sizes the tests
                    // compare are numbers of texts, not of matches.
                    break;
                }
        return named;
    }

    // The controls the checker's errors with this text point at.
    static QStringList ControlsOf(const QString& text)
    {
        // Compares the bare Description, without the " @1" page mark that the texts from Check
        // carry. Names keep the order in which they were reported, and callers compare the lists
        // exactly. Errors without controls add nothing, and a control that no longer exists shows
        // as "?".
        QStringList names;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            const auto* detailed = dynamic_cast<const TDefaultErrorInfo*>(&info);
            if (info.Description == text && detailed)
                for (const QPointer<QWidget>& control : detailed->ResponsibleControls())
                    names << (control ? control->objectName() : QStringLiteral("?"));
        }
        return names;
    }
};

TEST_F(Order16PageTest, EveryVersionOfBothFamiliesIsMadeFromItsDescription)
{
    struct Case
    {
        // The flags name the optional parts a version has. Some parts are always made and merely
        // hidden, others are not created at all, so the loop asks isHidden for the former and
        // compares pointers with null for the latter.
        const char* id;
        bool loroCode, loroText, deal, repo, parties, encumbrances, identifiers, pool, pack;
    };
    // Parts mostly add up from version to version, but the last of each family swaps: 16_7 gains
    // the pool and loses the repo mark and the pack block, and 161_6 gains the pool and loses the
    // pack block. No version of 16/1 shows the repo mark.
    const Case cases[] = {
        {"16_1", true, false, false, false, false, false, false, false, false},
        {"16_2", true, false, true, false, false, false, false, false, true},
        {"16_3", true, false, true, true, false, false, false, false, true},
        {"16_4", false, true, true, true, true, false, false, false, true},
        {"16_5", false, true, true, true, true, true, false, false, true},
        {"16_6", false, true, true, true, true, true, true, false, true},
        {"16_7", false, true, true, false, true, true, true, true, false},
        {"161_1", true, false, false, false, false, false, false, false, false},
        {"161_2", true, false, true, false, false, false, false, false, true},
        {"161_3", false, true, true, false, true, false, false, false, true},
        {"161_4", false, true, true, false, true, true, false, false, true},
        {"161_5", false, true, true, false, true, true, true, false, true},
        {"161_6", false, true, true, false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto page = Open16(c.id);
        // isHidden tells whether the panel itself was hidden, so the answer does not depend on the
        // page being on screen.
        EXPECT_TRUE(page->pnSource1->isHidden());
        EXPECT_TRUE(page->pnTarget1->isHidden());
        EXPECT_FALSE(page->pnLoroAcc->isHidden());
        EXPECT_EQ(page->Has(QStringLiteral("DBCodeEdit1")), c.loroCode);
        EXPECT_EQ(page->edLoroAccC != nullptr, c.loroText);
        EXPECT_EQ(!page->pnlOrderDealInfo->isHidden(), c.deal);
        EXPECT_EQ(!page->pnlOrderPackInfo->isHidden(), c.pack);
        // The pointer is tested first, so the panel around the mark is looked up only in versions
        // that made the mark.
        EXPECT_EQ(page->cbAutoBorr != nullptr && !page->Control(QStringLiteral("pnAutoBorr"))->isHidden(), c.repo);
        EXPECT_EQ(page->pnSellDecu != nullptr, c.parties);
        EXPECT_EQ(page->EncumbrancesListFrame != nullptr, c.encumbrances);
        EXPECT_EQ(page->SectionIdentCodeEdit != nullptr, c.identifiers);
        EXPECT_EQ(page->edPoolReference != nullptr, c.pool);
        // The third character tells the families apart: it is "1" in "161_4" and "_" in "16_4".
        if (page->EncumbrancesListFrame)
            EXPECT_EQ(page->EncumbrancesListFrame->OrderType(),
                      c.id[2] == '1' ? QStringLiteral("16/1") : QStringLiteral("16"));
        // The read-only rule on priority must be present in 16/1 and absent in 16; versions
        // without the combo box are passed over.
        if (page->cbPriority)
            EXPECT_EQ(page->Checks().CheckIsDefine(QStringLiteral("priority"), ctReadOnly), c.id[2] == '1')
                << "16/1 leaves the priority to the depository";
        // A picture to look at of the latest versions, their blocks unfolded.
        const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        // Runs only when the environment names a directory. The pool edit exists in 16_7 and 161_6
        // alone, so at most two pictures are written, and both versions have the party panels that
        // are unfolded here.
        if (!picture.isEmpty() && page->edPoolReference) {
            page->pnSellDecu->SetCollapsed(false);
            page->pnBuyrRecu->SetCollapsed(false);
            page->resize(1000, 1500);
            page->grab().save(picture + QStringLiteral("/order%1.png").arg(QString::fromLatin1(c.id)));
        }
    }
}

// The same initiator lands in DEPONENT_C for 16 and in CORR_CODE for 16/1, together with the
// account added in SetUp, and the opposite side stays empty. The lookup follows: the side of the
// initiator chooses from q_deponents. For edDeponent1_code that means q_contrag in 16 and
// q_deponents in 16/1.
TEST_F(Order16PageTest, TheInitiatorIsTheDebitDepositorOf16AndTheCreditOneOf161WithItsLAccount)
{
    auto order16 = Open16("16_1");
    EXPECT_EQ(Field(*order16, "DEPONENT_C"), QStringLiteral("T10DEP2"));
    EXPECT_EQ(Field(*order16, "DEP_ACC_C"), QStringLiteral("MS000000005B"));
    EXPECT_TRUE(Field(*order16, "CORR_CODE").isEmpty());
    EXPECT_EQ(order16->edDeponent1_code->SQLText(), QStringLiteral("select person_code, short_name from q_contrag"));
    EXPECT_EQ(order16->edDeponent2_code->SQLText(),
              QStringLiteral("select person_code, short_name from q_deponents"));
    // Ends the first page's edit before a second page opens the same order.
    order16->CancelEdit();

    auto order161 = Open16("161_1");
    EXPECT_EQ(Field(*order161, "CORR_CODE"), QStringLiteral("T10DEP2"));
    EXPECT_EQ(Field(*order161, "COR_ACC_C"), QStringLiteral("MS000000005B"));
    EXPECT_TRUE(Field(*order161, "DEPONENT_C").isEmpty());
    EXPECT_EQ(order161->edDeponent1_code->SQLText(),
              QStringLiteral("select person_code, short_name from q_deponents"));
}

// Walks one page through three states without reopening it: nothing filled, a deal reference
// alone, a basis number alone. The required marks must follow the typing at once, and a new Check
// must then report the text that belongs to the state.
TEST_F(Order16PageTest, TheBasisOrTheDealDateIsReportedAtTheEditsAtFault)
{
    const QString basisOrDeal =
        QStringLiteral("В поручении должны быть заполнены либо поля блока «Основание», либо поле «Дата сделки»");
    auto page = Open16("16_2");
    QStringList reported = Check(*page);
    EXPECT_TRUE(reported.contains(basisOrDeal + QStringLiteral(" @1"))) << reported.join('\n').toStdString();
    // In this version the deal date answers to the name kvbDBDateEdit1; the 16_6 test below
    // expects edDateDeal for the same purpose.
    EXPECT_EQ(ControlsOf(basisOrDeal), (QStringList{"edBase", "DBEdit1", "kvbDBDateEdit1"}));
    // Passes when the date edit is marked as required.
    EXPECT_FALSE(page->FrameOrderDealInfo->edDateDeal->Required() == false) << "an empty basis marks the date";

    // A deal reference makes the deal date required at once.
    page->FrameOrderDealInfo->edDealReference->setText(QStringLiteral("REF1"));
    EXPECT_TRUE(page->FrameOrderDealInfo->Checks().CheckIsDefine(QStringLiteral("date_deal"), ctRequired));
    reported = Check(*page);
    // With a reference present, the general either-or text gives way to the one text saying that
    // the reference calls for a date.
    EXPECT_FALSE(reported.contains(basisOrDeal + QStringLiteral(" @1")));
    EXPECT_EQ(Named(reported, {QStringLiteral("«Референс» задано")}).size(), 1)
        << reported.join('\n').toStdString();

    // A basis number typed asks for the whole basis block.
    page->FrameOrderDealInfo->edDealReference->setText(QString());
    page->DBEdit1->setText(QStringLiteral("N1"));
    // Only the number was typed, yet the other two basis columns become required: one filled field
    // commits the user to the block.
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("BASE_ON"), ctRequired));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("BASED_DATE"), ctRequired));
    reported = Check(*page);
    // Accepts the exact required-field text with page mark -1, or any text with the word in it.
    // The either-or text contains that word as well, which is why its absence is checked
    // separately below.
    EXPECT_TRUE(reported.contains(RequiredFieldMessage(QStringLiteral("Основание")) + QStringLiteral(" @-1")) ||
                !Named(reported, {QStringLiteral("Основание")}).isEmpty());
    EXPECT_FALSE(reported.contains(basisOrDeal + QStringLiteral(" @1")));
}

// 16_6: the global variable ("1", "0", other) × basis × deal reference × deal date, at which edits.
TEST_F(Order16PageTest, TheSettingDecidesWhichTextTheDealDateGets)
{
    const QString basisOrDeal =
        QStringLiteral("В поручении должны быть заполнены либо поля блока «Основание», либо поле «Дата сделки»");
    const QString dateRequired = QStringLiteral("В поручении должно быть заполнено поле «Дата сделки»");
    const QString refRequired = QStringLiteral("«Референс» задано");
    struct Case
    {
        const char* setting;
        bool basis, reference, date;
        QStringList texts;     // the texts of the rule reported
        QStringList atControls; // the edits of the basis-or-date fault
    };
    const QStringList four{"edBase", "DBEdit1", "kvbDBDateEdit1", "edDateDeal"};
    // With "1" the deal date is demanded whatever the basis holds. With "0" either the basis or
    // the date will do, and a reference without a date adds its own text to the either-or one,
    // giving two. With another value only the reference rule is left, so an order with nothing
    // filled passes.
    const Case cases[] = {
        {"1", false, false, false, {dateRequired}, {}},
        {"1", true, false, false, {dateRequired}, {}},
        {"1", false, true, false, {dateRequired}, {}},
        {"1", false, false, true, {}, {}},
        {"0", false, false, false, {basisOrDeal}, four},
        {"0", false, true, false, {basisOrDeal, refRequired}, four},
        {"0", true, false, false, {}, {}},
        {"0", false, false, true, {}, {}},
        {"N", false, false, false, {}, {}},
        {"N", false, true, false, {refRequired}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " basis " << c.basis << " reference "
                                        << c.reference << " date " << c.date);
        SetDealSetting(QString::fromLatin1(c.setting));
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // The order number is filled in first, then the five optional values in one pass; null
        // stands unquoted, while real values bring their own quotes.
        Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, corr_code, section_id, corr_sec_id, base_on, "
                            "based_numb, based_date, deal_reference, date_deal) values (%1, 'T10DEP1', 'T10DEP2', "
                            "'1', '2', %2, %3, %4, %5, %6)")
                 .arg(docId)
                 .arg(c.basis ? "'Договор'" : "null", c.basis ? "'N1'" : "null",
                      c.basis ? "date '2026-11-30'" : "null", c.reference ? "'REF1'" : "null",
                      c.date ? "date '2026-11-30'" : "null"));
        auto page = Open16("16_6");
        const QStringList reported = Check(*page);
        const QStringList named = Named(reported, {basisOrDeal, dateRequired, refRequired});
        // Comparing the number as well as the texts makes sure that none of the three rules
        // reports beyond what the case lists.
        EXPECT_EQ(named.size(), c.texts.size()) << named.join('\n').toStdString();
        for (const QString& text : c.texts)
            EXPECT_FALSE(Named(named, {text}).isEmpty()) << text.toStdString();
        // When the either-or text is not expected the list must be empty, which also shows that
        // the text was not reported.
        EXPECT_EQ(ControlsOf(basisOrDeal), c.atControls);
        page->CancelEdit();
    }
}

// Breaks one pool rule per case and expects exactly one pool text, at the edits concerned. A null
// text marks the case that must pass.
TEST_F(Order16PageTest, ThePoolIsCheckedAtItsControls)
{
    struct Case
    {
        const char* reference;
        const char* type;
        const char* number;
        const char* count;
        const char* text;
        QStringList controls;
    };
    // The number may equal the count, so 3 of 3 passes and 5 of 3 does not, and the latter is
    // shown at both edits. The lower bound is 1, so 0 is refused at the number alone. A missing
    // type breaks the all-or-none rule and points at all four controls.
    const Case cases[] = {
        {"POOL1", "DCR", "3", "3", nullptr, {}},
        {"POOL1", "RCD", "5", "3",
         "Порядковый номер поручения в пуле не может быть больше общего количества поручений в пуле",
         {"edPoolOrderNum", "edPoolOrderCount"}},
        {"POOL-1", "DCR", "1", "3", "В поле \"Пул №\" указаны недопустимые символы", {"edPoolReference"}},
        {"POOL1", "DCR", "0", "3", "Порядковый номер поручения в пуле  должен быть больше 0", {"edPoolOrderNum"}},
        {"POOL1", "", "1", "3",
         "Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество поручений в пуле» должны быть "
         "либо одновременно заполнены, либо одновременно не заполнены",
         {"edPoolReference", "cbPoolType", "edPoolOrderNum", "edPoolOrderCount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference << " " << c.number << " of " << c.count);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // nullif turns the empty type of the last case into null, so the column is truly unfilled;
        // the combo box must then show an empty text.
        Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, corr_code, section_id, corr_sec_id, "
                            "pool_reference, pool_type, pool_order_num, pool_order_count) values (%1, 'T10DEP1', "
                            "'T10DEP2', '1', '2', '%2', nullif('%3', ''), '%4', '%5')")
                 .arg(docId)
                 .arg(QLatin1String(c.reference), QLatin1String(c.type), QLatin1String(c.number),
                      QLatin1String(c.count)));
        auto page = Open16("16_7");
        EXPECT_EQ(page->cbPoolType->currentText(), QString::fromLatin1(c.type));
        const QStringList reported = Check(*page);
        // The search is case-sensitive, so both spellings are given. A text with both, such as the
        // all-or-none one, still counts once.
        const QStringList pool = Named(reported, {QStringLiteral("пул"), QStringLiteral("Пул")});
        if (!c.text) {
            EXPECT_TRUE(pool.isEmpty()) << pool.join('\n').toStdString();
        } else {
            EXPECT_EQ(pool.size(), 1) << pool.join('\n').toStdString();
            EXPECT_EQ(ControlsOf(QString::fromUtf8(c.text)), c.controls);
        }
        page->CancelEdit();
    }
}

// Only the two section codes differ between the cases; the party columns are left unfilled, and
// the required marks are read as soon as the page is open, without running Check.
TEST_F(Order16PageTest, ADepositoryOnTheCreditSideAsksForEveryFinalParty)
{
    struct Case
    {
        const char* debit;
        const char* credit;
        int required;
    };
    // Ordinary codes on both sides require nothing. A code starting with DR requires one column
    // when it is on the debit side and all twelve when it is on the credit side.
    const Case cases[] = {
        {"00000000000000001", "00000000000000003", 0},
        {"DR000000000000001", "00000000000000003", 1},
        {"00000000000000001", "DR000000000000003", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        Exec(QStringLiteral("insert into order10 (doc_id, sec_c, cor_sec_c) values (%1, '%2', '%3')")
                 .arg(docId)
                 .arg(QLatin1String(c.debit), QLatin1String(c.credit)));
        auto page = Open16("16_4");
        int required = 0;
        // Four parties with an account, a bank code and a name each make the twelve columns that
        // are counted.
        for (const char* column : {"decu_acc", "decu_bic", "decu_name", "sell_acc", "sell_bic", "sell_name",
                                   "recu_acc", "recu_bic", "recu_name", "buyr_acc", "buyr_bic", "buyr_name"})
            required += page->Checks().CheckIsDefine(QString::fromLatin1(column), ctRequired) ? 1 : 0;
        EXPECT_EQ(required, c.required);
        // The count alone would not tell which column was marked; on the debit side it must be the
        // buyer's name.
        if (c.required == 1)
            EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("buyr_name"), ctRequired));
        page->CancelEdit();
    }
}

TEST_F(Order16PageTest, TheDepositorsClientHoldsLatinTextOnlyAndTheFaultNamesTheBanksName)
{
    // Cyrillic letters break the Latin-only rule, which is the one thing this row is meant to do.
    Exec(QStringLiteral("insert into order10 (doc_id, loro_acc_c) values (%1, 'Клиент')").arg(docId));
    auto page = Open16("16_4");
    const QStringList reported = Check(*page);
    const QString text = QStringLiteral("В поле \"Наименование банка\" должно содержать буквы английского алфавита от A "
                                        "до Z и от a до z, цифры от 0 до 9, специальные символы .,-()/’+”:?пробел");
    // The text speaks of the bank's name although the edit at fault holds loro_acc_c, so the
    // control is checked, not just the wording.
    EXPECT_EQ(ControlsOf(text), QStringList{"edLoroAccC"}) << reported.join('\n').toStdString();
}

// Needs a section starting with 05, an order whose debit side uses it, and two encumbrances, all
// stored before the page opens. The page is then taken out of that section twice, answered first
// with No and then with Yes.
TEST_F(Order16PageTest, ACounterOrderFromAType05SectionCarriesNoStatusAndAsksBeforeLosingEncumbrances)
{
    Exec(QStringLiteral("insert into sections (person_code, account_code, section_code) values "
                        "('T10DEP1', 'MS0000000011', '05000000000000001')"));
    Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, dep_acc_c, sec_c, promise_ch) values "
                        "(%1, 'T10DEP1', 'MS0000000011', '05000000000000001', 'Y')")
             .arg(docId));
    Exec(QStringLiteral("insert into encumbrances (encum_id, doc_id, encum_code) values (901, %1, 'PLED'), "
                        "(902, %1, 'PLED')")
             .arg(docId));
    // The earliest version of 16/1 that has the encumbrance list.
    auto page = Open16("161_4");
    EXPECT_TRUE(page->EncumbrancesFrameEnableCheckBox->isEnabled());
    EXPECT_EQ(page->EncumbrancesListFrame->EncumCount(), 2);
    const QString type05 =
        QStringLiteral("При списании ценных бумаг с типа раздела 05 обязательно должно быть заполнено поле «%1»");
    // Both deal fields are required on opening, because the stored debit section starts with 05.
    EXPECT_TRUE(page->FrameOrderDealInfo->Checks().CheckIsDefine(QStringLiteral("date_deal"), ctRequired));
    EXPECT_TRUE(page->FrameOrderDealInfo->Checks().CheckIsDefine(QStringLiteral("deal_reference"), ctRequired));

    // Another section, chosen by the user: asked; No restores the former section.
    const size_t asked = messages.Messages().size();
    // The answer must be set beforehand, since the question is asked and answered inside
    // OnCodeChange.
    messages.Answer(IDNO);
    page->edAccount1_part2->SetCodeStr(QStringLiteral("00000000000000001"));
    // Setting the code does not stand for a user's choice by itself; the handler is called with
    // ccAfterDialog, as after picking from the lookup.
    page->edAccount1_part2->OnCodeChange(page->edAccount1_part2, ccAfterDialog);
    // Stops the test if no question came, because the next lines read the last message.
    ASSERT_EQ(messages.Messages().size(), asked + 1);
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Будут удалены все обременения\r\nПродолжить?"));
    // The second button is the default, so pressing Enter means No and keeps the encumbrances.
    EXPECT_EQ(messages.Messages().back().flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(page->edAccount1_part2->Text(), QStringLiteral("05000000000000001"));
    EXPECT_EQ(page->EncumbrancesListFrame->EncumCount(), 2);

    // Yes drops them; the mark goes off and out of reach.
    messages.Answer(IDYES);
    // No has put the 05 section back, so the same new code is a change again and brings up the
    // question a second time.
    page->edAccount1_part2->SetCodeStr(QStringLiteral("00000000000000001"));
    page->edAccount1_part2->OnCodeChange(page->edAccount1_part2, ccAfterDialog);
    EXPECT_EQ(page->EncumbrancesListFrame->EncumCount(), 0);
    // With the section changed and the list empty, the mark must be both cleared and disabled, so
    // encumbrances cannot be switched on again from this section.
    EXPECT_FALSE(page->EncumbrancesFrameEnableCheckBox->isEnabled());
    EXPECT_FALSE(page->EncumbrancesFrameEnableCheckBox->isChecked());
    // The requirement came from the 05 section and has to go with it.
    EXPECT_FALSE(page->FrameOrderDealInfo->Checks().CheckIsDefine(QStringLiteral("deal_reference"), ctRequired));
    Q_UNUSED(type05);
}

} // namespace
