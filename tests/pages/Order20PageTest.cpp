// The pages of the transfers between two sections of one account (orders
// 20, 20/1, 20/2) on orders of the chain's database: the receiving side
// written from the sending one, the depositor dictionary by the receiver,
// the identifiers' rules of 20_3 and 202_2.
#include "Order10TestSupport.h"
#include "OrderPageTestSupport.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/CollapsePanel.h"
#include "pages/orders-accounts/Order20Page.h"
#include "pages/orders-accounts/Order20Pages.h"
#include "pages/orders-accounts/Order20Rules.h"

#include <QDir>

namespace {

// The tests drive a real order page over a row of order10: Open20 fills the parameters and opens
// the page, a test then types into it or reads its checks, and results are taken from the page's
// fields, from the reported messages or, after UpdateEdit, from the table through Stored. A test
// that loops over page kinds clears the row at the start of a pass, because the passes share one
// docId.
class Order20PageTest : public Order10PageTest
{
protected:
    void SetUp() override
    {
        Order10PageTest::SetUp();
        // GTEST_SKIP and a fatal assertion leave just the function they stand in, so a skipped or
        // failed base setup returns here normally. Without this check the lines would be added for
        // an order that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddLines({QStringLiteral("SEC1")});
    }

    // Builds the page of the given kind and takes it through opening, entry and showing, so checks
    // and defaults are in place when it returns. The page keeps a pointer to params, so it must be
    // destroyed before the fixture; the tests hold it in a local variable.
    std::unique_ptr<TfrmOrder20Page> Open20(const char* id, const QString& receiver = QStringLiteral("KVB000000000"),
                                            const QString& initiator = QStringLiteral("T10DEP1"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        // The parameter store is reused when a test opens several pages, so receiver and initiator
        // are written anew here; otherwise a second page would see the values of the first.
        params.SetPBNS(QStringLiteral("Receiver"), receiver);
        params.SetPBNS(QStringLiteral("Initiator"), initiator);
        auto page = std::make_unique<TfrmOrder20Page>(Order20Description(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        page->Showing();
        return page;
    }

    // Reads the saved value from the table, not from the page, so it shows a change only after
    // UpdateEdit. The column name goes into the SQL text as it is and has to be a plain literal.
    QString Stored(const char* column)
    {
        return Column(QStringLiteral("select %1 from order10 where doc_id = %2").arg(QLatin1String(column)).arg(docId));
    }

    // Keeps the messages containing the given text. An unfinished order may report other faults
    // too, and counting one message keeps a test tied to its own rule.
    static QStringList Named(const QStringList& reported, const QString& word)
    {
        QStringList named;
        for (const QString& text : reported)
            if (text.contains(word))
                named << text;
        return named;
    }
};

TEST_F(Order20PageTest, SavingWritesTheReceivingAccountAndDepositorEqualToTheSendingOnes)
{
    for (const char* id : {"20_1", "20_2", "20_3", "201_1", "202_1", "202_2"}) {
        SCOPED_TRACE(id);
        // The previous pass saved its values under the same docId. With the row left in place the
        // next page would load them, and the expectations below could pass without its own save
        // having worked.
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // The empty initiator replaces the default T10DEP1, so the depositor is given by the
        // typing below and not by a parameter.
        auto page = Open20(id, QStringLiteral("KVB000000000"), QString());
        // isHidden looks at the panel's own state. isVisible would also be false for a page whose
        // window is not on the screen, and would prove nothing.
        EXPECT_TRUE(page->edDeponent2->parentWidget()->isHidden()) << "the receiving account is not shown";
        TypeIntoEdit(page->edDeponent1_code, QStringLiteral("T10DEP1"));
        TypeIntoEdit(page->edDeponent1, QStringLiteral("MS0000000022"));
        page->UpdateEdit();
        // Nothing was typed on the receiving side, so cor_acc_c and corr_code must have been
        // derived from the sending depositor and account.
        EXPECT_EQ(Stored("cor_acc_c"), QStringLiteral("MS0000000022"));
        EXPECT_EQ(Stored("corr_code"), QStringLiteral("T10DEP1"));
        EXPECT_EQ(Stored("dep_acc_c"), QStringLiteral("MS0000000022"));
    }
}

TEST_F(Order20PageTest, TheDepositorDictionaryFollowsTheReceiverAndOnlyOrder20NamesIt)
{
    struct Case
    {
        const char* id;
        const char* receiver;
        const char* sql;
        const char* caption;
        const char* account; // the initiator's "S" account taken, or none
    };
    // The receiver picks the dictionary: KVB000000000 gives q_contrag and leaves the account
    // empty, OTHER0000000 gives q_clients and brings in MS0000000011. The first two rows differ in
    // the receiver alone; the third repeats the second for 201_1, where the caption no longer
    // names the dictionary.
    const Case cases[] = {
        {"20_1", "KVB000000000", "select person_code, short_name from q_contrag", "Код депонента (Доверители)", ""},
        {"20_1", "OTHER0000000", "select person_code, short_name from q_clients",
         "Код депонента (Клиенты и инвесторы)", "MS0000000011"},
        {"201_1", "OTHER0000000", "select person_code, short_name from q_clients", "Код депонента",
         "MS0000000011"},
        {"202_1", "KVB000000000", "select person_code, short_name from q_contrag", "Код депонента", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.receiver);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        auto page = Open20(c.id, QString::fromLatin1(c.receiver));
        EXPECT_EQ(page->edDeponent1_code->SQLText(), QString::fromLatin1(c.sql));
        EXPECT_EQ(page->edDeponent1_code->CaptionDialog, QString::fromUtf8(c.caption));
        // The depositor comes from the initiator whichever receiver is set; the account on the
        // next line depends on the receiver. Both are read from the open page, since nothing has
        // been saved.
        EXPECT_EQ(Field(*page, "DEPONENT_C"), QStringLiteral("T10DEP1"));
        EXPECT_EQ(Field(*page, "DEP_ACC_C"), QString::fromLatin1(c.account));
        // Ends the edit without saving before the page is destroyed at the end of the pass.
        page->CancelEdit();
    }
}

TEST_F(Order20PageTest, IdentifiersOfTwoAccountsFail20_3AndPass202_2)
{
    // The identifiers are looked up by section code, so the test does not rest on the numbers the
    // sections were given.
    const QString one = Column(QStringLiteral("select section_id from sections where section_code = "
                                              "'00000000000000001'"));
    const QString other = Column(QStringLiteral("select section_id from sections where section_code = "
                                                "'00000000000000002'"));
    // Both page kinds get the same stored row, so the difference between one fault and none comes
    // from the kind's own rule.
    for (const auto& [id, faults] : {std::pair{"20_3", 1}, std::pair{"202_2", 0}}) {
        SCOPED_TRACE(id);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // The row is written before the page opens, so the identifiers arrive as loaded data. The
        // first arg call fills %1 and the two-argument call then fills %2 and %3 together.
        Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, section_id, corr_sec_id) values (%1, 'T10DEP1', "
                            "'%2', '%3')")
                 .arg(docId)
                 .arg(one, other));
        auto page = Open20(id);
        const QStringList reported = Check(*page);
        EXPECT_EQ(Named(reported, Order20OneAccountMessage()).size(), faults) << reported.join('\n').toStdString();
        EXPECT_TRUE(Named(reported, Order20IncompleteMessage()).isEmpty()) << "identifiers alone are whole";
        page->CancelEdit();
    }
}

TEST_F(Order20PageTest, TheSourceAccountDecidesTheSidesChecksAndACyrillicLetterIsRefused)
{
    // One page goes through four states: nothing typed, an account, a source section, then a wrong
    // account. The first two are read straight from the page's check collection, the last two
    // through the messages of a full check.
    auto page = Open20("20_3");
    // Nothing typed: the target identifier is required, the sections wait.
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("corr_sec_id"), ctRequired));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("SEC_C"), ctDisabled));

    // Setting the account is enough to switch the checks on both sides; no check has to be run
    // first. The identifiers become disabled and both sections required.
    page->edDeponent1->SetCodeStr(QStringLiteral("MS0000000011"));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("section_id"), ctDisabled));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("corr_sec_id"), ctDisabled));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("SEC_C"), ctRequired));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("COR_SEC_C"), ctRequired));
    // A field can carry several checks at once: the target section is required and also bound by
    // length.
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("COR_SEC_C"), ctLength));

    // An account with a section on one side only is not whole.
    page->edAccount1_part2->SetCodeStr(QStringLiteral("00000000000000001"));
    QStringList reported = Check(*page);
    EXPECT_EQ(Named(reported, Order20IncompleteMessage()).size(), 1) << reported.join('\n').toStdString();

    // The text still has 12 characters, like the valid account, so the Cyrillic letter is its one
    // difference in form.
    page->edDeponent1->SetCodeStr(QStringLiteral("MS00000000д1"));
    reported = Check(*page);
    EXPECT_EQ(Named(reported, Order20AllowedCharsMessage(QStringLiteral("Счет депо"))).size(), 1)
        << reported.join('\n').toStdString();

    // A picture to look at: the page as the edit window shows it.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Runs just when the variable is set. The picture is not compared with anything and the result
    // of save is not tested, so this step cannot decide the outcome.
    if (!picture.isEmpty()) {
        page->resize(1000, 900);
        page->grab().save(picture + QStringLiteral("/order20-3.png"));
    }
}

} // namespace
