// The order 10 pages of the first three formats on orders of the chain's
// database: the depositors offered by the receiver and the initiator's
// defaults, the dictionaries narrowed on change, the settlement repo mark,
// and the final parties a foreign depository's section asks for.
#include "Order10TestSupport.h"

#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewClass.h"
#include "pages/orders-accounts/OrderAccountPages.h"
#include "pages/orders-accounts/Order10Rules.h"
#include "pages/orders-accounts/Order10Page.h"

namespace {

using Order10ViewTest = Order10PageTest;

// Declared checks report under no page; the edit window finds them by their controls.
const QString kDeclared_Order10ViewTest = QStringLiteral(" @-1");

// The receiver decides two things at once: which query feeds the depositor edit and whether the
// initiator's account is filled in. The depositor itself is taken from the initiator in both
// cases.
TEST_F(Order10ViewTest, TheReceiverChoosesTheDepositorsOfferedAndWhetherTheInitiatorsAccountIsTaken)
{
    struct Case
    {
        const char* receiver;
        const char* sql;
        const char* caption;
        const char* account;
    };
    // The initiator T10DEP1 has two accounts, MS0000000011 of type S and MS0000000022 without a
    // type; the default is the first. For the receiver KVB000000000 the account stays empty.
    const Case cases[] = {
        {"KVB000000000", "select person_code, short_name from q_contrag", "Код депонента (Доверители)", ""},
        {"DEP000000001", "select person_code, short_name from q_clients", "Код депонента (Клиенты и инвесторы)",
         "MS0000000011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiver);
        // A body left by the case before would count as stored values and keep the defaults out.
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        auto page = Open("10_1", false, QString::fromLatin1(c.receiver));
        EXPECT_EQ(page->edDeponent1_code->SQLText(), QString::fromLatin1(c.sql));
        EXPECT_EQ(page->edDeponent1_code->CaptionDialog, QString::fromUtf8(c.caption));
        EXPECT_EQ(Field(*page, "DEP_ACC_C"), QString::fromLatin1(c.account));
        EXPECT_EQ(Field(*page, "DEPONENT_C"), QStringLiteral("T10DEP1"));
        // The receiver's dictionary finds its own kind only.
        page->edDeponent1_code->SetCodeStr(QStringLiteral("T10TRUST"));
        // T10TRUST is an entrustor and no client, so only the first receiver's query offers it.
        EXPECT_EQ(page->edDeponent1_code->Found(), QLatin1String(c.receiver) == QLatin1String("KVB000000000"));
    }
}

// Defaults are for new, editable orders. The first half guards values already stored, the second
// an order opened for reading only.
TEST_F(Order10ViewTest, StoredValuesAndReadOnlyOrdersTakeNoDefaults)
{
    // Both values differ from what the defaults would give, MS0000000011 and T10DEP1, so an
    // overwrite would show.
    Exec(QStringLiteral("insert into order10 (doc_id, dep_acc_c, deponent_c) values (%1, 'MS0000000022', "
                        "'T10DEP2')")
             .arg(docId));
    auto page = Open("10_1", false, QStringLiteral("DEP000000001"));
    EXPECT_EQ(Field(*page, "DEP_ACC_C"), QStringLiteral("MS0000000022"));
    EXPECT_EQ(Field(*page, "DEPONENT_C"), QStringLiteral("T10DEP2"));
    Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
    auto readOnly = Open("10_1", true, QStringLiteral("DEP000000001"));
    // No body row is stored, and opening for reading must not append one to hold defaults, even
    // though Open asks for them.
    EXPECT_TRUE(readOnly->tblOrder().IsEmpty());
}

// The lookups have to be narrowed at the change itself. The edits are set by code here and never
// get the focus, so narrowing done on entering would not be seen.
TEST_F(Order10ViewTest, ChangingTheDepositorOrAccountNarrowsTheDictionariesWithoutEnteringThem)
{
    auto page = Open("10_1", false, QStringLiteral("DEP000000001"));
    EXPECT_TRUE(page->pnSource1->isHidden());
    EXPECT_TRUE(page->pnTarget1->isHidden());
    EXPECT_TRUE(page->pnAccount2_part1->isHidden());
    EXPECT_TRUE(page->pnLoroAcc->isHidden());
    // The initiator's default already narrowed the source side.
    EXPECT_EQ(page->edDeponent1->CaptionDialog, QStringLiteral("Счета депонента T10DEP1"));
    EXPECT_EQ(page->edAccount1_part2->CaptionDialog, QStringLiteral("Разделы депонента T10DEP1, на счете MS0000000011"));

    // The apostrophe goes through the account and the section lookup, and into the caption, where
    // it must appear once and not doubled.
    page->edDeponent2_code->SetCodeStr(QStringLiteral("T10'QUOTE"));
    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000044"));
    EXPECT_TRUE(page->edDeponent2->Found());
    page->edAccount2_part2->SetCodeStr(QStringLiteral("00000000000000004"));
    EXPECT_TRUE(page->edAccount2_part2->Found());
    EXPECT_EQ(page->edAccount2_part2->CaptionDialog,
              QStringLiteral("Разделы депонента T10'QUOTE, на счете MS0000000044"));
    // The account stays the same and only the depositor changes: MS0000000044 belongs to
    // T10'QUOTE, so under T10DEP2 it is no longer found.
    page->edDeponent2_code->SetCodeStr(QStringLiteral("T10DEP2"));
    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000044"));
    EXPECT_FALSE(page->edDeponent2->Found());

    // Entering an edit does not put back the base page's lookup.
    page->edDeponent1_code->SetCodeStr(QStringLiteral("T10DEP2"));
    page->SetDeponent1AccountLookup();
    // With its signals blocked the depositor edit cannot set off another narrowing, so the caption
    // below shows what entering the account edit does by itself.
    page->edDeponent1_code->blockSignals(true);
    Enter(*page->edDeponent1);
    EXPECT_EQ(page->edDeponent1->CaptionDialog, QStringLiteral("Счета депонента T10DEP2"));
}

// One page class serves both formats, so the required marks must come from the description it was
// opened with. The target section is required in both and shows that the marks are not simply
// absent in the second.
TEST_F(Order10ViewTest, TheFirstFormatPaintsTheBasisRequiredTheSecondDoesNot)
{
    auto first = Open("10_1");
    EXPECT_TRUE(first->edBase->Required());
    EXPECT_TRUE(first->kvbDBDateEdit1->Required());
    EXPECT_TRUE(first->edAccount2_part2->Required());

    auto second = Open("10_2");
    EXPECT_FALSE(second->edBase->Required());
    EXPECT_FALSE(second->kvbDBDateEdit1->Required());
    EXPECT_TRUE(second->edAccount2_part2->Required());
    // A new order gets an explicit "N" in the field, not just an unchecked box.
    EXPECT_EQ(Field(*second, "auto_borr"), QStringLiteral("N"));
    EXPECT_EQ(second->cbAutoBorr->checkState(), Qt::Unchecked);
    second->cbAutoBorr->click();
    EXPECT_EQ(Field(*second, "auto_borr"), QStringLiteral("Y"));

    // The body is replaced by one holding "Y" to show that the default does not win over a stored
    // mark.
    Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
    Exec(QStringLiteral("insert into order10 (doc_id, auto_borr) values (%1, 'Y')").arg(docId));
    auto stored = Open("10_2");
    EXPECT_EQ(stored->cbAutoBorr->checkState(), Qt::Checked);
}

// The third format adds the final parties. The fixture stores bodies with chosen section codes,
// since the beginning of a section code decides which final-party fields are required.
class Order10View3Test : public Order10PageTest
{
protected:
    void SetUp() override
    {
        Order10PageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddLines({QStringLiteral("SEC1")});
    }

    // The captions of the final-party fields the page requires.
    static QStringList RequiredFinalParties(TfrmOrder10Page& page)
    {
        // Asks the page's checks about each final-party column and returns the column names of the
        // required ones, in the order of FinalPartyFields().
        QStringList columns;
        for (const TFinalPartyField& field : FinalPartyFields())
            if (page.Checks().CheckIsDefine(field.column, ctRequired))
                columns << field.column;
        return columns;
    }

    // Opens the page with both sides filled but for their sections.
    std::unique_ptr<TfrmOrder10Page> OpenFilled(const QString& sourceSection, const QString& targetSection)
    {
        // Accounts and depositors are filled on both sides, so what the check still reports comes
        // from the sections and the final parties. The row must not exist yet, so a test calling
        // this twice deletes it in between.
        Exec(QStringLiteral("insert into order10 (doc_id, dep_acc_c, deponent_c, sec_c, cor_acc_c, corr_code, "
                            "cor_sec_c) values (%1, 'MS0000000011', 'T10DEP1', '%2', 'MS0000000033', 'T10DEP2', '%3')")
                 .arg(docId)
                 .arg(sourceSection, targetSection));
        return Open("10_3", false, QStringLiteral("DEP000000001"));
    }
};

// The two sides weigh differently: a section starting with DR on the target side asks for all
// twelve fields, on the source side for buyr_name alone.
TEST_F(Order10View3Test, ADrTargetSectionRequiresEveryFinalPartyFieldADrSourceOnlyTheReceiversName)
{
    const QString dr = QStringLiteral("DR000000000000001");
    const QString other = QStringLiteral("00000000000000003");
    {
        auto page = OpenFilled(other, dr);
        // The count guards the loop below, which walks the same list and would pass without a
        // single comparison if that were empty.
        EXPECT_EQ(RequiredFinalParties(*page).size(), 12);
        const QStringList reported = Check(*page);
        for (const TFinalPartyField& field : FinalPartyFields())
            EXPECT_TRUE(reported.contains(RequiredFieldMessage(field.caption) + kDeclared_Order10ViewTest))
                << field.column.toStdString() << "\n" << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(page->SyntaxCheck(docId), etError);
    }
    // The inner blocks end the first page before its body is deleted and a second one stored for
    // the same order.
    Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
    {
        auto page = OpenFilled(dr, other);
        EXPECT_EQ(RequiredFinalParties(*page), QStringList{QStringLiteral("buyr_name")});
        // Here the whole list is compared, so no other required field may be reported beside the
        // receiver's name.
        EXPECT_EQ(Check(*page),
                  QStringList{RequiredFieldMessage(QStringLiteral("Наименование конечного получателя")) + kDeclared_Order10ViewTest});
        // Leaving the section with another code takes the requirement back.
        page->edAccount1_part2->SetCodeStr(other);
        // Setting the code from outside is not the user leaving the edit, so the signal is sent by
        // hand; it is what has the page work out the requirements again.
        emit page->edAccount1_part2->CodeExit();
        EXPECT_TRUE(RequiredFinalParties(*page).isEmpty());
        EXPECT_TRUE(Check(*page).isEmpty()) << Check(*page).join(QLatin1Char('\n')).toStdString();
    }
}

// The order has no body and no initiator, so nothing is filled by default and each of the six
// edits must report itself.
TEST_F(Order10View3Test, AccountsDepositorsAndSectionsAreRequiredByThePage)
{
    auto page = Open("10_3", false, QStringLiteral("KVB000000000"), QString());
    for (TDBCodeEdit* edit : {page->edDeponent1, page->edDeponent1_code, page->edAccount1_part2, page->edDeponent2,
                              page->edDeponent2_code, page->edAccount2_part2})
        EXPECT_TRUE(edit->Required()) << edit->objectName().toStdString() << " marked by its declared check";
    EXPECT_FALSE(page->edBase->Required());
    QStringList reported = Check(*page);
    // Both lists are sorted because the order of the reports does not matter, while their number
    // does: each caption stands twice, once for each side.
    reported.sort();
    QStringList expected;
    for (const char* caption : {"Депонент", "Депонент", "Счет депо", "Счет депо", "Раздел счета депо",
                                "Раздел счета депо"})
        expected << RequiredFieldMessage(QString::fromUtf8(caption)) + kDeclared_Order10ViewTest;
    expected.sort();
    EXPECT_EQ(reported, expected);
}

// BIC and name are two ways to name one party, so filling one makes the other read-only within the
// same block. The depository block is tried from the BIC, the receiver's from the name.
TEST_F(Order10View3Test, ABicGreysTheNameOfItsBlockAndTheNameGreysTheBic)
{
    auto page = OpenFilled(QStringLiteral("00000000000000001"), QStringLiteral("00000000000000003"));
    EXPECT_TRUE(page->pnSellDecu->Collapsed());
    EXPECT_TRUE(page->pnBuyrRecu->Collapsed());

    page->edDecuBic->setText(QStringLiteral("DEPOBIC"));
    // QLineEdit sends editingFinished on Enter or loss of focus and not on setText, so the test
    // sends it itself.
    emit page->edDecuBic->editingFinished();
    EXPECT_TRUE(page->edDecuName->isReadOnly());
    EXPECT_FALSE(page->edDecuBic->isReadOnly());
    page->edBuyrName->setText(QStringLiteral("Покупатель"));
    emit page->edBuyrName->editingFinished();
    EXPECT_TRUE(page->edBuyrBic->isReadOnly());
    EXPECT_FALSE(page->edBuyrName->isReadOnly());
    // Emptied, the other comes back.
    page->edDecuBic->clear();
    emit page->edDecuBic->editingFinished();
    // The block must open again when the BIC is emptied, or the name could no longer be entered.
    EXPECT_FALSE(page->edDecuName->isReadOnly());
}

// Greying follows typing only. An order stored with both values keeps them on opening, and the
// name stays editable so that the user can sort it out.
TEST_F(Order10View3Test, AStoredBlockHoldingBicAndNameKeepsBoth)
{
    Exec(QStringLiteral("insert into order10 (doc_id, decu_acc, decu_bic, decu_name) values (%1, '40701', "
                        "'DEPOBIC', 'Депозитарий')")
             .arg(docId));
    auto page = Open("10_3");
    EXPECT_EQ(Field(*page, "decu_bic"), QStringLiteral("DEPOBIC"));
    EXPECT_EQ(Field(*page, "decu_name"), QStringLiteral("Депозитарий"));
    EXPECT_FALSE(page->edDecuName->isReadOnly());
}

// The duty runs one way: a filled sender's depository demands the sender, while a sender without a
// depository is accepted. Sections without DR keep the required checks on the final parties out of
// the reports.
TEST_F(Order10View3Test, AFilledDepositoryBlockOwesItsPartyNotTheOtherWayRound)
{
    auto page = OpenFilled(QStringLiteral("00000000000000001"), QStringLiteral("00000000000000003"));
    const QString sender = QStringLiteral("Поля подблока \"Отправитель\" должны быть заполнены @1");
    const QString receiverBicOrName = FinalPartyBicOrNameMessage(QStringLiteral("Получатель")) + QStringLiteral(" @1");
    struct Case
    {
        const char* what;
        QStringList texts; // decu acc, bic, name; sell acc, bic, name; recu ...; buyr ...
        QStringList reported;
    };
    // The texts stand in the order of the edits below, three to a block. In the last case nine
    // empty texts come first, so "40703" lands at index 9, the receiver's account, which then
    // lacks a BIC or name.
    const Case cases[] = {
        {"nothing filled", {}, {}},
        {"the depository alone", {"40701", "DEPOBIC", ""}, {sender}},
        {"the party alone", {"", "", "", "40702", "SELLBIC", ""}, {}},
        {"both", {"40701", "", "Депозитарий", "40702", "", "Продавец"}, {}},
        {"the receiver's account alone", {"", "", "", "", "", "", "", "", "", "40703", "", ""}, {receiverBicOrName}},
    };
    // The order of this list must match the order of the texts in the cases, as the two are paired
    // by index alone.
    const QList<TkvbDBEdit*> edits{page->edDecuAcc, page->edDecuBic, page->edDecuName, page->edSellAcc,
                                   page->edSellBic, page->edSellName, page->edRecuAcc, page->edRecuBic,
                                   page->edRecuName, page->edBuyrAcc, page->edBuyrBic, page->edBuyrName};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All twelve fields are written in each case; value(i) gives an empty text past the end of
        // a short list, which clears what the case before left. The fields are set directly, so
        // greyed edits play no part.
        for (int i = 0; i < edits.size(); ++i)
            page->tblOrder().FieldByName(edits[i]->DataField()).SetAsString(c.texts.value(i));
        EXPECT_EQ(Check(*page), c.reported);
        EXPECT_EQ(page->SyntaxCheck(docId), c.reported.isEmpty() ? etSuccess : etError);
    }
}

// The form height has to follow the folding, or the unfolded fields would not fit on the page.
TEST_F(Order10View3Test, FoldingABlockFitsThePageHeight)
{
    auto page = Open("10_3");
    page->resize(900, 700);
    // The height is worked out once with the blocks folded, to have a starting value to compare
    // with.
    page->CalcFormHeight();
    const int folded = page->pnMain()->minimumHeight();
    page->pnSellDecu->SetCollapsed(false);
    EXPECT_GT(page->pnMain()->minimumHeight(), folded);
    EXPECT_EQ(page->minimumHeight(), page->GetFormHeight());
    page->pnSellDecu->SetCollapsed(true);
    // Folding again must give exactly the first height; a difference would make the page grow with
    // each unfolding.
    EXPECT_EQ(page->pnMain()->minimumHeight(), folded);
}

} // namespace

namespace {

// The edit window's way to a page is its identifier, so each one must lead to a class that makes a
// page carrying the same description.
TEST(Order10PagesRegistryTest, EachFormatIsMadeUnderItsIdentifier)
{
    RegisterOrderAccountPages();
    const std::pair<const char*, const char*> pages[] = {
        {"10_1", "TfrmOrder10Page"},  {"10_2", "TfrmOrder10Page"}, {"10_3", "TfrmOrder10Page"},
        {"10_4", "TfrmOrder10Page"}, {"10_5", "TfrmOrder10Page"},
    };
    for (const auto& [uid, className] : pages) {
        const TOrderViewClass* pageClass = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        // ASSERT and not EXPECT, because the next line calls through the pointer.
        ASSERT_NE(pageClass, nullptr) << uid;
        std::unique_ptr<TfrmBaseOrderView> page(pageClass->Create());
        EXPECT_STREQ(page->metaObject()->className(), className) << uid;
        // The class name is the same for all five formats, so only the description's id shows that
        // the right one was made.
        EXPECT_EQ(static_cast<TfrmOrder10Page&>(*page).Description().id, QString::fromLatin1(uid));
        EXPECT_EQ(page->TableName, QStringLiteral("order10")) << uid;
    }
    // Tests can open the base description "10" directly, but the registry must not offer it.
    EXPECT_EQ(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("10")), nullptr)
        << "the base page is no page of its own";
}

} // namespace
