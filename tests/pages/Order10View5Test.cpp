// The order 10 page of the fifth format on orders of the chain's database:
// on each side the section identifier or the account with its section.
#include "Order10TestSupport.h"

#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CollapsePanel.h"
#include "pages/orders-accounts/Order10Rules.h"

#include <QLineEdit>

namespace {

// Checks the 10_5 page, where each side of the transfer names its section either by identifier or
// by account and section. Some tests store a body and look at what opening keeps and what the
// check reports; others type into the edits and watch which of them become read-only, required or
// found. Typing one way closes the other on the same side, while stored values are left alone even
// when both ways are filled. The securities line added in SetUp belongs to every order opened
// here.
class Order10View5Test : public Order10PageTest
{
protected:
    void SetUp() override
    {
        Order10PageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddLines({QStringLiteral("SEC1")});
    }

    // What the side's rules reported: the identifier message and the required section.
    static QStringList SideReports(const QStringList& reported)
    {
        QStringList side;
        // Picks the side messages by their wording and keeps their order and repeats, so messages
        // of other rules do not disturb the comparison. The first is matched by its start because
        // a page ending follows the text.
        for (const QString& text : reported)
            if (text.startsWith(SectionSideEmptyMessage()) || text.contains(QStringLiteral("Раздел счета депо")) ||
                text.contains(QStringLiteral("\"Счет депо\"")) || text.contains(QStringLiteral("Идентификатор")))
                side << text;
        return side;
    }
};

TEST_F(Order10View5Test, EachSideNeedsAnIdentifierOrAnAccountWithItsSection)
{
    // The two endings differ by origin: the page's own rule reports under PageIndex 1, a declared
    // required check under no page, which is -1.
    const QString empty = SectionSideEmptyMessage() + QStringLiteral(" @1");
    const QString section = RequiredFieldMessage(QStringLiteral("Раздел счета депо")) + QStringLiteral(" @-1");
    struct Case
    {
        const char* what;
        const char* identifier;
        const char* account;
        const char* section;
        QStringList reported; // for each of the two sides alike
    };
    // An account without its section misses only the section, not the identifier: "MS0000000011"
    // alone gives one required message for each side.
    const Case cases[] = {
        {"all empty", "", "", "", {empty}},
        {"the identifier alone", "12", "", "", {}},
        {"the account without its section", "", "MS0000000011", "", {section}},
        {"account and section", "", "MS0000000011", "00000000000000001", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // Both sides get the same values, as %2, %3 and %4 each stand twice. nullif turns an empty
        // text into null, so an unfilled field is stored as no value.
        Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, corr_code, section_id, dep_acc_c, sec_c, "
                            "corr_sec_id, cor_acc_c, cor_sec_c) values (%1, 'T10DEP1', 'T10DEP1', nullif('%2', ''), "
                            "nullif('%3', ''), nullif('%4', ''), nullif('%2', ''), nullif('%3', ''), nullif('%4', ''))")
                 .arg(docId)
                 .arg(QLatin1String(c.identifier), QLatin1String(c.account), QLatin1String(c.section)));
        auto page = Open("10_5", false, QStringLiteral("KVB000000000"), QString());
        EXPECT_EQ(Field(*page, "section_id"), QString::fromLatin1(c.identifier)) << "opening keeps what is stored";
        EXPECT_EQ(Field(*page, "DEP_ACC_C"), QString::fromLatin1(c.account));
        EXPECT_EQ(Field(*page, "SEC_C"), QString::fromLatin1(c.section));
        // Both sides are alike, so each message is expected twice; "all empty" gives two.
        const QStringList expected = c.reported + c.reported;
        const QStringList reported = SideReports(Check(*page));
        // The size is compared as well because contains() is satisfied by one copy and would miss
        // a side that stayed silent.
        EXPECT_EQ(reported.size(), expected.size()) << reported.join(QLatin1Char('\n')).toStdString();
        for (const QString& text : expected)
            EXPECT_TRUE(reported.contains(text)) << text.toStdString();
    }
}

// The exclusion works on typing only. Closing or emptying an edit on opening would change an order
// that merely is looked at.
TEST_F(Order10View5Test, AStoredSideHoldingIdentifierAndAccountKeepsBoth)
{
    Exec(QStringLiteral("insert into order10 (doc_id, section_id, dep_acc_c, sec_c) values (%1, '7', 'MS0000000011', "
                        "'00000000000000001')")
             .arg(docId));
    auto page = Open("10_5");
    EXPECT_EQ(Field(*page, "section_id"), QStringLiteral("7"));
    EXPECT_EQ(Field(*page, "DEP_ACC_C"), QStringLiteral("MS0000000011"));
    EXPECT_EQ(Field(*page, "SEC_C"), QStringLiteral("00000000000000001"));
    EXPECT_FALSE(page->SectionIdentCodeEdit->ReadOnly());
    EXPECT_FALSE(page->edDeponent1->ReadOnly());
}

// The source side is tried from the identifier, the target side from the account, so both
// directions of the exclusion are covered.
TEST_F(Order10View5Test, TypingAnIdentifierSetsAccountAndSectionAsideAndTheAccountTheIdentifier)
{
    auto page = Open("10_5", false, QStringLiteral("KVB000000000"), QString());
    // Nothing typed: the section waits for the account.
    EXPECT_TRUE(page->edAccount1_part2->ReadOnly());
    EXPECT_FALSE(page->SectionIdentCodeEdit->ReadOnly());
    EXPECT_FALSE(page->edDeponent1->ReadOnly());

    page->SectionIdentCodeEdit->SetCodeStr(QStringLiteral("7"));
    EXPECT_TRUE(page->edDeponent1->ReadOnly());
    EXPECT_TRUE(page->edAccount1_part2->ReadOnly());
    EXPECT_FALSE(page->CorSectionIdentCodeEdit->ReadOnly()) << "the other side is its own";
    // Emptying the identifier must open the account again, or the user could not change over to
    // the other way.
    page->SectionIdentCodeEdit->SetCodeStr(QString());
    EXPECT_FALSE(page->edDeponent1->ReadOnly());

    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000033"));
    EXPECT_TRUE(page->CorSectionIdentCodeEdit->ReadOnly());
    EXPECT_FALSE(page->edAccount2_part2->ReadOnly());
    // The section becomes required once the account is there, which matches the report for an
    // account without its section.
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("COR_SEC_C"), ctRequired));
}

TEST_F(Order10View5Test, TheIdentifiersOfferedAreTheDepositorsOwn)
{
    // SetUp gives the sections no section_id, so the identifiers are read back from the table by
    // section code.
    const QString own = Column(QStringLiteral("select section_id from sections where section_code = "
                                              "'00000000000000001'"));
    const QString other = Column(QStringLiteral("select section_id from sections where section_code = "
                                                "'00000000000000003'"));
    const QString quoted = Column(QStringLiteral("select section_id from sections where section_code = "
                                                 "'00000000000000004'"));
    auto page = Open("10_5", false, QStringLiteral("KVB000000000"), QString());
    page->edDeponent1_code->SetCodeStr(QStringLiteral("T10DEP1"));
    EXPECT_EQ(page->SectionIdentCodeEdit->CaptionDialog, QStringLiteral("Идентификаторы разделов"));
    page->SectionIdentCodeEdit->SetCodeStr(own);
    EXPECT_TRUE(page->SectionIdentCodeEdit->Found());
    // The read-only text beside the identifier spells out the account and section it stands for.
    EXPECT_EQ(page->SectionIdentEdit->text(), QStringLiteral("MS0000000011 / 00000000000000001"));
    // This identifier exists but belongs to T10DEP2, so it must not be found while the side names
    // T10DEP1.
    page->SectionIdentCodeEdit->SetCodeStr(other);
    EXPECT_FALSE(page->SectionIdentCodeEdit->Found());

    // The code holds an apostrophe, which would break the lookup's SQL if it were put in
    // unescaped.
    page->edDeponent2_code->SetCodeStr(QStringLiteral("T10'QUOTE"));
    page->CorSectionIdentCodeEdit->SetCodeStr(quoted);
    EXPECT_TRUE(page->CorSectionIdentCodeEdit->Found());

    // A picture to look at: the page as the edit window shows it.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Runs only when the variable names a directory, and checks nothing. The panels are unfolded
    // before the resize so that their fields are in the picture.
    if (!picture.isEmpty()) {
        page->pnSellDecu->SetCollapsed(false);
        page->pnBuyrRecu->SetCollapsed(false);
        page->resize(1000, 1200);
        page->Showing();
        page->grab().save(picture + QStringLiteral("/order10-5.png"));
    }
}

} // namespace
