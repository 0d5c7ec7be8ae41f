// The currency bank requisites frame: the SWIFT rules of sections 59a, 57a
// and 56a, what the payment destination asks of the banks, and the frame
// that follows the destination both ways.
#include "directories/requisites/CurrencyReq2.h"

#include "editing/controls/kvbEditReadOnly.h"

#include "../editing/CheckResultsSupport.h"
#include "../editing/EditingTestSupport.h"

#include <map>

namespace {

// The order matters: RowOf lists the values in this order, and MakeDataSet matches them to the
// field names by position.
const QStringList kFields{
    QStringLiteral("Currency_c"), QStringLiteral("Bank_acc_c"), QStringLiteral("Ow_b_swift"), QStringLiteral("Ow_bn_n1"),
    QStringLiteral("Ow_bn_n2"),   QStringLiteral("Ow_bn_a1"),   QStringLiteral("Ow_bn_a2"),   QStringLiteral("Ow_b_bic"),
    QStringLiteral("Md_b_swift"), QStringLiteral("Md_bn_n1"),   QStringLiteral("Md_bn_n2"),   QStringLiteral("Md_bn_a1"),
    QStringLiteral("Md_bn_a2"),   QStringLiteral("Md_b_bic"),   QStringLiteral("Ow_acc"),     QStringLiteral("Ow_swift"),
    QStringLiteral("Ow_acc_n1"),  QStringLiteral("Ow_acc_n2"),  QStringLiteral("Ow_addr1"),   QStringLiteral("Ow_addr2"),
    QStringLiteral("Owner_inn"),  QStringLiteral("Owner_iin")};

using TValues = std::map<QString, QString>;

// A valid row of a foreign payment with the values given changed (an empty text: NULL).
std::unique_ptr<TKVBClientDataSet> RowOf(const TValues& changes, const QStringList& extraFields = {})
{
    // These five values alone pass the checks for destination 01, so whatever a case reports comes
    // from its own changes.
    TValues values{{"Currency_c", "USD"},
                   {"Ow_acc", "123456789"},
                   {"Ow_acc_n1", "JOHN SMITH"},
                   {"Ow_addr1", "NEW YORK, USA"},
                   {"Ow_b_swift", "CHASUS33XXX"}};
    // A change may replace a default, remove it with an empty text, or fill a field that has no
    // default.
    for (const auto& [field, value] : changes)
        values[field] = value;
    QVariantList row;
    // Looking up a field that is not in the map adds an empty text, which becomes NULL, so fields
    // without a value need no entry.
    for (const QString& field : kFields + extraFields)
        row << (values[field].isEmpty() ? QVariant() : QVariant(values[field]));
    return MakeDataSet(kFields + extraFields, {row});
}

// The first caption is the field that was filled, the second the one that is missing because of
// it; swapped, they describe a different rule.
QString Dependent(const char* filled, const char* dependent)
{
    return QStringLiteral("При заполнении поля \"%1\" должно быть заполнено поле \"%2\" @-1")
        .arg(QString::fromUtf8(filled), QString::fromUtf8(dependent));
}

QString OneOf(const char* swift)
{
    return QStringLiteral("Необходимо чтобы одно из полей \"%1\" или \"Наименование/Name\" было заполнено @-1")
        .arg(QString::fromUtf8(swift));
}

class CurrencyReqTest : public EditingDatabaseTest
{
protected:
    // A frame for the destination, bound to the row.
    std::unique_ptr<TfrmCurrencyReq2> FrameOver(TDataSet& row, const QString& destination)
    {
        // The destination is set before the row is bound, so the first binding already follows its
        // rules. The frame keeps using the row, so callers create the row first and it is
        // destroyed last.
        auto frame = std::make_unique<TfrmCurrencyReq2>();
        frame->SetOrder07Destination(destination);
        frame->show();
        frame->SetDataSet(&row);
        return frame;
    }

    QStringList CheckedTexts(TfrmCurrencyReq2& frame)
    {
        OrderSyntaxChecker().BeginChecking();
        const bool passed = frame.SyntaxCheck();
        // The returned verdict and the error list must agree: true exactly when nothing was
        // reported. This is checked for every case that goes through here.
        EXPECT_EQ(passed, OrderSyntaxChecker().ListError().Count() == 0);
        return ReportedTexts();
    }
};

// The same data is judged differently by destination. A 57a account without an intermediary fails
// for 01 but passes for 06, and passes for 01 once an intermediary's SWIFT code is added. An
// intermediary's address without a name fails for 07 and passes for 01.
TEST_F(CurrencyReqTest, TheSectionsAreCheckedByTheDestination)
{
    struct Case
    {
        // Names the case in the failure output, since many cases share a destination.
        const char* what;
        const char* destination;
        TValues changes;
        QStringList reported;
    };
    // The only bank code destination 10 accepts; the default CHASUS33XXX is reported there. The
    // expected message ends in three Cyrillic letters, written as escapes because they look like
    // the Latin X of this code.
    const QString kvbBank = QStringLiteral("QZVARUMMXXX");
    const Case cases[] = {
        {"valid", "01", {}, {}},
        {"10: an intermediary's name",
         "10",
         {{"Ow_b_swift", kvbBank}, {"Md_bn_n1", "SOME BANK"}},
         {QStringLiteral("Для 10-го назначения поля секции 56а не заполняются @-1"),
          Dependent("Наименование/ Name", "Адрес/ Address")}},
        {"10: an intermediary's RUIG code alone", "10", {{"Ow_b_swift", kvbBank}, {"Md_b_bic", "044525225"}},
         {QStringLiteral("Для 10-го назначения поля секции 56а не заполняются @-1")}},
        {"10: another bank",
         "10",
         {},
         {QStringLiteral(u"Допустим только BIC КВБ \u2013 QZVARUMM\u0425\u0425\u0425 @-1")}},
        {"10: the depository's bank", "10", {{"Ow_b_swift", kvbBank}}, {}},
        {"10: a 57a account",
         "10",
         {{"Ow_b_swift", kvbBank}, {"Bank_acc_c", "30111840000000000001"}},
         {QStringLiteral("Для 10-го назначения поле \"Номер счета\" не заполняется @-1")}},
        {"a 57a account without an intermediary",
         "01",
         {{"Bank_acc_c", "30111840000000000001"}},
         {QStringLiteral("При заполнении поля \"Номер счета/Account\" необходимо заполнения одного из полей \"Код "
                         "SWIFT/BIC\" или \"Наименование/Name\" @-1")}},
        {"a 57a account with an intermediary", "01",
         {{"Bank_acc_c", "30111840000000000001"}, {"Md_b_swift", "IRVTUS3N"}}, {}},
        {"06: a 57a account without an intermediary", "06", {{"Bank_acc_c", "30111840000000000001"}}, {}},
        {"07: an intermediary's address without its name", "07", {{"Md_bn_a1", "LONDON"}},
         {Dependent("Адрес/ Address", "Наименование/ Name")}},
        {"01: an intermediary's address without its name", "01", {{"Md_bn_a1", "LONDON"}}, {}},
        {"a beneficiary with neither SWIFT nor name", "01", {{"Ow_acc_n1", ""}, {"Ow_addr1", ""}},
         {OneOf("Код SWIFT (BIC/BEI)")}},
        {"a beneficiary's name without address", "01", {{"Ow_addr1", ""}}, {Dependent("Наименование/ Name ", "Адрес/ Address")}},
        {"no bank SWIFT",
         "01",
         {{"Ow_b_swift", ""}},
         {QStringLiteral("Обязательное поле \"Код SWIFT/ BIC\" должно быть заполнено @-1"), OneOf("Код SWIFT/ BIC")}},
        {"a short beneficiary SWIFT beside the name it replaces",
         "01",
         {{"Ow_swift", "CHAS"}},
         {QStringLiteral("Поле \"Наименование/ Name \" не должно быть заполнено @-1"),
          QStringLiteral("Поле \"Адрес/ Address\" не должно быть заполнено @-1"),
          QStringLiteral("Поле \"Код SWIFT (BIC/BEI)\" должно содержать 8 или 11 символов @-1")}},
        {"a Cyrillic second name line", "01", {{"Ow_acc_n2", "ИВАН"}},
         {QStringLiteral("В поле \"Наименование2/ Name2\" должны быть только допустимые SWIFT символы. @-1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = RowOf(c.changes);
        // Each case gets a new row and a new frame, so fields locked or emptied for one
        // destination cannot affect the next.
        auto frame = FrameOver(*row, QString::fromLatin1(c.destination));
        EXPECT_EQ(CheckedTexts(*frame), c.reported);
    }
}

TEST_F(CurrencyReqTest, ABeneficiaryWithNeitherSwiftNorNameFailsOnceOnBothEdits)
{
    auto row = RowOf({{"Ow_acc_n1", ""}, {"Ow_addr1", ""}});
    auto frame = FrameOver(*row, QStringLiteral("01"));
    // One error, not one for each empty field. This also has to hold before the first entry is
    // read below.
    ASSERT_EQ(CheckedTexts(*frame).size(), 1);
    const auto* info = dynamic_cast<const TDefaultErrorInfo*>(&ReportedAt(0));
    ASSERT_NE(info, nullptr);
    // Both edits answer for the single error, the SWIFT code first, because filling either of them
    // would settle it.
    ASSERT_EQ(info->ResponsibleControls().size(), 2);
    EXPECT_EQ(info->ResponsibleControls().at(0).data(), frame->edOwSwift);
    EXPECT_EQ(info->ResponsibleControls().at(1).data(), frame->edOwAccN1);
}

TEST_F(CurrencyReqTest, TheFrameFollowsTheDestinationBothWays)
{
    auto row = RowOf({});
    auto frame = FrameOver(*row, QStringLiteral("10"));
    struct Step
    {
        const char* destination;
        bool intermediaryReadOnly;
        bool namesOnly;
    };
    // The order makes every rule switch on and off again: 10 locks the intermediary, 01 frees it,
    // 06 turns on the name rules, and 10 turns them off while locking again. The first step
    // repeats the destination the frame was built with and must change nothing.
    const Step steps[] = {{"10", true, false}, {"01", false, false}, {"06", false, true},
                          {"10", true, false}, {"07", false, true},  {"01", false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.destination);
        frame->SetOrder07Destination(QString::fromLatin1(step.destination));
        for (TkvbDBEdit* edit : {frame->edMdBSwift, frame->edMdBnN1, frame->edMdBnA1})
            EXPECT_EQ(edit->ReadOnly(), step.intermediaryReadOnly) << edit->objectName().toStdString();
        // The second name line is not locked by the frame even for destination 10, unlike the
        // three edits above.
        EXPECT_FALSE(frame->edMdBnN2->ReadOnly());
        EXPECT_EQ(frame->NeedDisableSwiftRequisites(), step.namesOnly);
        EXPECT_EQ(frame->NeedCheckNameOnAddress(), step.namesOnly);
    }
}

TEST_F(CurrencyReqTest, AFilledSwiftCodeEmptiesTheNameItReplaces)
{
    auto row = RowOf({});
    auto frame = FrameOver(*row, QStringLiteral("01"));
    EXPECT_FALSE(frame->edOwAccN1->ReadOnly());
    // Setting the text is enough: with no focus change and no FixChanges call, the name edit must
    // lock and its field, JOHN SMITH until now, must become NULL.
    frame->edOwSwift->setText(QStringLiteral("CHASUS33"));
    EXPECT_TRUE(frame->edOwAccN1->ReadOnly());
    EXPECT_TRUE(row->FieldByName(QStringLiteral("Ow_acc_n1")).IsNull()) << "the name must stay empty";
    // Emptying the name changes the same row, which could refresh the edits and lose the code just
    // typed, so both the field and the edit are compared.
    EXPECT_EQ(row->FieldByName(QStringLiteral("Ow_swift")).AsString(), QStringLiteral("CHASUS33")) << "kept as typed";
    EXPECT_EQ(frame->edOwSwift->text(), QStringLiteral("CHASUS33"));
}

TEST_F(CurrencyReqTest, TheAdditionalInformationShowsOnlyForARowThatHasIt)
{
    // This row lacks the bp_add_info field altogether, so the frame must cope with a missing
    // column and not only with an empty one.
    auto plain = RowOf({});
    auto frame = FrameOver(*plain, QStringLiteral("01"));
    EXPECT_TRUE(frame->pnAddInfo->isHidden());

    // The additional column goes in through extraFields, and its value through the same map as the
    // others.
    auto withInfo = RowOf({{"bp_add_info", "FOR INVOICE 12"}}, {QStringLiteral("bp_add_info")});
    auto second = FrameOver(*withInfo, QStringLiteral("01"));
    EXPECT_FALSE(second->pnAddInfo->isHidden());
    EXPECT_EQ(second->edAddInfo->text(), QStringLiteral("FOR INVOICE 12"));
}

TEST_F(CurrencyReqTest, AnEmptyFrameIsAnEmptyBlockWhateverItsBankCodesAndInn)
{
    // Every field is emptied by name, since RowOf would otherwise fill in its five defaults and
    // the block would not be empty.
    TValues empty;
    for (const QString& field : kFields)
        empty[field] = QString();
    // The bank code and the INN are filled, yet the block must still count as empty: these two do
    // not decide it.
    empty["Ow_b_bic"] = "044525225";
    empty["Owner_inn"] = "7707083893";
    auto row = RowOf(empty);
    auto frame = FrameOver(*row, QStringLiteral("01"));
    EXPECT_TRUE(frame->IsBlockEmpty());
    row->Edit();
    // One address line of the intermediary is enough to make the block filled, and it counts while
    // the row is still being edited.
    row->FieldByName(QStringLiteral("Md_bn_a2")).SetAsString(QStringLiteral("LONDON"));
    EXPECT_FALSE(frame->IsBlockEmpty());
}

} // namespace
