// The rouble bank requisites frames of the second and third formats: their
// rules on the accounts, INN and KPP, the block their page declares, and the
// payment code that the payment bank account types ask for.
#include "directories/requisites/RubleRequisitions2.h"
#include "directories/requisites/RubleRequisitions3.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "../editing/CheckResultsSupport.h"
#include "../editing/EditingTestSupport.h"

#include <map>

namespace {

// Runs the two rouble requisites frames over one-row data sets and compares the messages they
// leave in the shared error list. RowOf_RubleRequisitionsTest builds a valid row with a few fields
// changed, and CheckedTexts binds it to a frame, restarts the checker and returns the reported
// texts. Because that list is shared, it has to be restarted before each check. The last two tests
// keep one frame alive and change its data, to see requirements appear and go away again. This
// list fixes the order of the fields in the rows.
const QStringList kFields_RubleRequisitionsTest{QStringLiteral("bank_name"), QStringLiteral("bank_city"),  QStringLiteral("bank_bic"),
                          QStringLiteral("bank_corr"), QStringLiteral("INN"),        QStringLiteral("pay_name"),
                          QStringLiteral("pay_accoun"), QStringLiteral("kpp"),       QStringLiteral("addition"),
                          QStringLiteral("payment_code")};

// Characters 6 to 8 are 810, as the rule for rouble accounts demands: 40702 810 938000000001.
const QString kAccount = QStringLiteral("40702810938000000001");
// An account whose first five characters the test makes a payment bank account type.
const QString kPaymentAccount = QStringLiteral("40821810938000000001");
// Exactly 25 characters, the only length accepted; left(24) makes the shortest miss.
const QString kCode25 = QStringLiteral("0123456789012345678901234");

// The message names the account, so a row with two wrong accounts shows which message belongs to
// which.
QString Text810(const QString& account)
{
    return QStringLiteral("В 6,7,8 разрядах счета %1 для рублевых счетов должен быть код 810 @-1").arg(account);
}

// The caption is whatever the check was declared with: "ИНН" for the frame's own check, but the
// bare field name for those added by DeclareBlock.
QString Required_RubleRequisitionsTest(const QString& caption)
{
    return QStringLiteral("Обязательное поле \"%1\" должно быть заполнено @-1").arg(caption);
}

const QString kInnLength = QStringLiteral("ИНН должен быть строкой длиной 10 или 12 символов @-1");
const QString kKppDigits = QStringLiteral("Значение поля \"КПП (получателя)\" должно быть цифровым @-1");
const QString kCodeLength = QStringLiteral("Поле «Код» должно содержать строго 25 символов @-1");

using TValues_RubleRequisitionsTest = std::map<QString, QString>;

// Goes by the background colour the edit has at this moment, so colours that wait for MarkEdits
// must be applied before asking.
bool MarkedRequired(const QWidget* edit)
{
    return edit->palette().color(QPalette::Base) == RequiredFieldColour();
}

// A complete, valid row with the values given changed (an empty text: NULL).
std::unique_ptr<TKVBClientDataSet> RowOf_RubleRequisitionsTest(const TValues_RubleRequisitionsTest& changes)
{
    // Every rule passes with these values, so a message in a test can come only from the fields
    // that test changed.
    TValues_RubleRequisitionsTest values{{"bank_name", "ПАО Сбербанк"},     {"bank_city", "Москва"},
                   {"bank_bic", "044525225"},          {"bank_corr", "30101810400000000225"},
                   {"INN", "7707083893"},              {"pay_name", "ООО Ромашка"},
                   {"pay_accoun", kAccount},           {"kpp", "770701001"},
                   {"addition", ""},                   {"payment_code", ""}};
    for (const auto& [field, value] : changes)
        values[field] = value;
    QVariantList row;
    // Walks the field list and not the map, which is sorted by key, so each value lands in its own
    // column. An empty text becomes NULL, which is how a test blanks a field.
    for (const QString& field : kFields_RubleRequisitionsTest)
        row << (values[field].isEmpty() ? QVariant() : QVariant(values[field]));
    return MakeDataSet(kFields_RubleRequisitionsTest, {row});
}

// Needs the database because the payment account types are read from the global variables there.
class RubleRequisitionsTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it has to be
        // checked before using the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Old values are deleted first, so 40821 is the only payment type whatever the database
        // held before. The variable itself is added only if it is missing.
        Exec(QStringLiteral(
            "insert into global_var (var_name, var_value, in_use) values ('PAYMENT_BANK_ACC_TYPE', null, 'Y') "
            "on conflict do nothing;"
            "delete from global_var_values where var_name = 'PAYMENT_BANK_ACC_TYPE';"
            "insert into global_var_values (var_name, var_value, in_use) values ('PAYMENT_BANK_ACC_TYPE', '40821', 'Y')"));
    }

    // The frame's check over the row; the texts it reported.
    template <class Frame>
    QStringList CheckedTexts(TDataSet& row, bool mustCheckINN = true)
    {
        Frame frame;
        // Set before the data set is bound and checked, so that the whole check runs under the
        // chosen INN rule.
        frame.MustCheckINN = mustCheckINN;
        frame.show();
        frame.SetDataSet(&row);
        // Drops what an earlier frame reported; otherwise its texts would be returned as this
        // frame's.
        OrderSyntaxChecker().BeginChecking();
        const bool passed = frame.SyntaxCheck();
        // The result and the list must agree: true exactly when nothing was reported.
        EXPECT_EQ(passed, OrderSyntaxChecker().ListError().Count() == 0);
        return ReportedTexts();
    }
};

TEST_F(RubleRequisitionsTest, BothFormatsCheckTheAccountsAndTheInnTheThirdTheKppAndThePaymentCode)
{
    struct Case
    {
        const char* what;
        TValues_RubleRequisitionsTest changes;
        // The expected texts for each format, in the order they are reported. They differ only
        // where the KPP or the payment code is involved, which the second format does not check.
        QStringList second;
        QStringList third;
    };
    // The valid account with 840 in place of 810 in characters 6 to 8; the correspondent account
    // below is changed in the same way.
    const QString account840 = QStringLiteral("40702840938000000001");
    const QString corr840 = QStringLiteral("30101840400000000225");
    // Characters 6 to 8 are 000 here, not 810, yet an account of twenty zeros is let through.
    const QString zeros(20, QLatin1Char('0'));
    const Case cases[] = {
        {"valid", {}, {}, {}},
        {"840 in the account", {{"pay_accoun", account840}}, {Text810(account840)}, {Text810(account840)}},
        {"840 in both, the correspondent one first",
         {{"bank_corr", corr840}, {"pay_accoun", account840}},
         {Text810(corr840), Text810(account840)},
         {Text810(corr840), Text810(account840)}},
        {"twenty zeros", {{"pay_accoun", zeros}}, {}, {}},
        {"an INN of 11", {{"INN", "77070838931"}}, {kInnLength}, {kInnLength}},
        {"an INN of 12", {{"INN", "770708389312"}}, {}, {}},
        {"an empty INN while it is required", {{"INN", ""}}, {Required_RubleRequisitionsTest("ИНН")}, {Required_RubleRequisitionsTest("ИНН")}},
        {"a letter in the KPP", {{"kpp", "1234567A9"}}, {}, {kKppDigits}},
        {"a payment code of 24", {{"payment_code", kCode25.left(24)}}, {}, {kCodeLength}},
        {"a payment code of 25", {{"payment_code", kCode25}}, {}, {}},
        {"a payment bank account type without its code",
         {{"pay_accoun", kPaymentAccount}},
         {},
         {QStringLiteral("Для счета <%1> поле «Код» обязательно для заполнения @-1").arg(kPaymentAccount)}},
        {"a payment bank account type with its code", {{"pay_accoun", kPaymentAccount}, {"payment_code", kCode25}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each format gets a row of its own, so nothing the first frame does to its data can reach
        // the second.
        auto row2 = RowOf_RubleRequisitionsTest(c.changes);
        EXPECT_EQ(CheckedTexts<TfrmRubleRequisitions2>(*row2), c.second);
        auto row3 = RowOf_RubleRequisitionsTest(c.changes);
        EXPECT_EQ(CheckedTexts<TfrmRubleRequisitions3>(*row3), c.third);
    }
}

TEST_F(RubleRequisitionsTest, AnEmptyInnPassesTheLengthRuleWhenTheInnIsNotRequired)
{
    // An empty INN is neither 10 nor 12 characters long, so the length rule has to leave it alone
    // once the required rule is off.
    auto row = RowOf_RubleRequisitionsTest({{"INN", ""}});
    EXPECT_EQ(CheckedTexts<TfrmRubleRequisitions2>(*row, false), QStringList());
    auto row3 = RowOf_RubleRequisitionsTest({{"INN", ""}});
    EXPECT_EQ(CheckedTexts<TfrmRubleRequisitions3>(*row3, false), QStringList());
}

// The page asks for the frame's fields within the block, as the pages do.
template <class Frame>
void DeclareBlock(Frame& frame)
{
    TCheckCollection page;
    // The field name serves as the caption too, which is why the expected messages quote names
    // such as bank_bic. ctRequiredInBlock asks for a field only once something in the block is
    // filled in.
    for (const char* field : {"bank_name", "bank_city", "bank_bic", "bank_corr", "pay_accoun", "pay_name"})
        page.AddCheck(QString::fromLatin1(field), QString::fromLatin1(field), ctRequiredInBlock);
    frame.AssignOwnChecks(page, true);
}

TEST_F(RubleRequisitionsTest, AnEmptyFramePassesAndOnlyTheCityAsksForTheRestOfTheBlockRunAfterRun)
{
    // Together with the two fields that are empty by default, this makes every field NULL.
    auto row = RowOf_RubleRequisitionsTest({{"bank_name", ""}, {"bank_city", ""}, {"bank_bic", ""}, {"bank_corr", ""}, {"INN", ""},
                      {"pay_name", ""}, {"pay_accoun", ""}, {"kpp", ""}});
    TfrmRubleRequisitions3 frame;
    frame.show();
    frame.SetDataSet(row.get());
    DeclareBlock(frame);
    // Restarts the checker on each call, so the second run shows whether the frame repeats its
    // messages correctly and not what was left from the first.
    const auto run = [&frame] {
        OrderSyntaxChecker().BeginChecking();
        frame.SyntaxCheck();
        return ReportedTexts();
    };
    EXPECT_EQ(run(), QStringList()) << "an empty frame";

    // The row stays in edit mode until the end of the test and is not posted, so the checks see
    // the unsaved values.
    row->Edit();
    row->FieldByName(QStringLiteral("bank_city")).SetAsString(QStringLiteral("Москва"));
    // Follows the order of declaration in DeclareBlock, without the city, which is now filled. INN
    // and kpp were not declared there and are not asked for.
    const QStringList rest{Required_RubleRequisitionsTest("bank_name"), Required_RubleRequisitionsTest("bank_bic"), Required_RubleRequisitionsTest("bank_corr"),
                           Required_RubleRequisitionsTest("pay_accoun"), Required_RubleRequisitionsTest("pay_name")};
    EXPECT_EQ(run(), rest);
    EXPECT_EQ(run(), rest) << "a second run";
    frame.MarkEdits();
    EXPECT_TRUE(MarkedRequired(frame.edBankName)) << "marked as well";

    // With the city gone the block is empty again, so the requirement must be lifted and not stick
    // from the earlier runs.
    row->FieldByName(QStringLiteral("bank_city")).Clear();
    EXPECT_EQ(run(), QStringList()) << "emptied again";
    frame.MarkEdits();
    EXPECT_FALSE(MarkedRequired(frame.edBankName));
}

TEST_F(RubleRequisitionsTest, ThePaymentCodeIsAskedForAsSoonAsTheAccountIsOfAPaymentType)
{
    auto row = RowOf_RubleRequisitionsTest({});
    TfrmRubleRequisitions3 frame;
    frame.show();
    frame.SetDataSet(row.get());
    // Looks in the frame's own checks, so it shows whether the requirement is declared without
    // running a check.
    const auto codeRequired = [&frame] { return frame.Checks().CheckIsDefine(QStringLiteral("payment_code"), ctRequired); };
    EXPECT_FALSE(codeRequired());
    EXPECT_FALSE(frame.NeedsPaymentCode());

    // Typed into the edit only; the row still holds the ordinary account. The frame must react to
    // the text itself, and colour the code field without a call to MarkEdits.
    frame.edPayAccoun->setText(kPaymentAccount);
    EXPECT_TRUE(frame.NeedsPaymentCode());
    EXPECT_TRUE(codeRequired()) << "at once, before the account is written or checked";
    EXPECT_TRUE(MarkedRequired(frame.edPaymentCode));

    // Going back to an ordinary account must withdraw both the requirement and the colour.
    frame.edPayAccoun->setText(kAccount);
    EXPECT_FALSE(codeRequired());
    EXPECT_FALSE(MarkedRequired(frame.edPaymentCode));
}

} // namespace
