// The deal block: the deal date against the clock's today, the reference's
// characters, its errors against its edits without a page, its emptiness and
// its change notice.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDealInfo.h"

namespace {

// Feeds the deal block from a one-row dataset in memory and reads its verdict from the shared
// syntax checker, with no page around it. Bind builds the row and hands it to the frame, Check
// starts a fresh error list and runs the frame's own check, and the tests then compare the texts
// and the control blamed. A manual clock fixes today at this date, so the date rule gives the same
// result whenever the tests run.
const QDate kToday(2026, 12, 14);

std::unique_ptr<TKVBClientDataSet> DealRows(const QVariant& reference, const QVariant& date)
{
    auto rows = std::make_unique<TKVBClientDataSet>();
    // The fields are filled by position below, so the reference has to stay first and the date
    // second. A null value passed in leaves its field empty.
    TFieldDef ref;
    ref.name = QStringLiteral("deal_reference");
    ref.type = ftString;
    ref.size = 16;
    TFieldDef day;
    day.name = QStringLiteral("date_deal");
    day.type = ftDate;
    rows->FieldDefs().push_back(ref);
    rows->FieldDefs().push_back(day);
    rows->CreateDataSet();
    rows->Append();
    rows->Fields(0).SetValue(reference);
    rows->Fields(1).SetValue(date);
    rows->Post();
    rows->First();
    return rows;
}

class OrderDealInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { OrderSyntaxChecker().BeginChecking(); }
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }

    void Bind(const QVariant& reference, const QVariant& date)
    {
        rows = DealRows(reference, date);
        frame.show();
        frame.SetDataSet(rows.get());
    }

    bool Check()
    {
        // The list is started anew for each check; otherwise a passing case in a loop would still
        // show the error of the failing one before it.
        OrderSyntaxChecker().BeginChecking();
        return frame.SyntaxCheck();
    }

    // One minute before midnight, tomorrow is almost there and must still be refused, which shows
    // that dates are compared and not elapsed hours. The clock is declared before the object that
    // installs it, as that one refers to it.
    ManualClock clock{QDateTime(kToday, QTime(23, 59, 0))};
    ScopedClock installed{clock};
    TFrameOrderDealInfo frame;
    std::unique_ptr<TKVBClientDataSet> rows;
};

} // namespace

// Today is the last date allowed, and an empty date passes. With CheckDateDeal off even a date a
// year ahead passes.
TEST_F(OrderDealInfoTest, ADealDateAfterTodayFailsUnlessTheCheckIsOff)
{
    const struct
    {
        QDate date;
        bool checkDate;
        bool passes;
    } cases[] = {
        {kToday.addDays(1), true, false}, {kToday, true, true},
        {kToday.addDays(-1), true, true}, {QDate(), true, true},
        {kToday.addDays(1), false, true}, {kToday.addYears(1), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + (c.checkDate ? " checked" : " unchecked"));
        // An invalid QDate is turned into a null value, so the field is truly empty.
        Bind(QStringLiteral("REF1"), c.date.isValid() ? QVariant(c.date) : QVariant());
        frame.CheckDateDeal = c.checkDate;
        EXPECT_EQ(Check(), c.passes);
        if (c.passes) {
            EXPECT_EQ(ReportedTexts(), QStringList());
        } else {
            EXPECT_EQ(ReportedTexts(), QStringList{QStringLiteral("Дата сделки не должна превышать текущую дату @-1")});
            EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame.edDateDeal);
        }
    }
}

TEST_F(OrderDealInfoTest, AReferenceWithALowerCaseLetterOrABlankFails)
{
    for (const char* reference : {"Ref1", "REF 1", "REF-1"}) {
        SCOPED_TRACE(reference);
        Bind(QString::fromLatin1(reference), kToday);
        EXPECT_FALSE(Check());
        EXPECT_EQ(ReportedTexts(), QStringList{QStringLiteral("Поле референс содержит недопустимые символы @-1")});
        EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame.edDealReference);
    }
    // The three letters, ten digits and three letters make 16 characters, which is exactly the
    // length the edit accepts.
    Bind(QStringLiteral("REF0123456789XYZ"), kToday);
    EXPECT_TRUE(Check());
}

TEST_F(OrderDealInfoTest, ItsStateAndItsChangeNoticeFollowTheEdits)
{
    EXPECT_FALSE(frame.RequaredBlock);
    EXPECT_TRUE(frame.CheckDateDeal);
    EXPECT_TRUE(frame.RelativeCheck);
    EXPECT_EQ(frame.edDealReference->maxLength(), 16);
    int notices = 0;
    frame.BlockDataChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &frame);
        ++notices;
    };
    Bind(QVariant(), QVariant());
    EXPECT_TRUE(frame.IsEmptyBlock());
    // Binding may already send notices, so the count is taken after it and only a further rise
    // proves that the edit was noticed.
    const int afterBinding = notices;
    rows->Edit();
    rows->FieldByName(QStringLiteral("deal_reference")).SetAsString(QStringLiteral("A1"));
    rows->Post();
    EXPECT_FALSE(frame.IsEmptyBlock());
    EXPECT_GT(notices, afterBinding);
    rows->Edit();
    rows->FieldByName(QStringLiteral("deal_reference")).SetValue(QVariant());
    rows->FieldByName(QStringLiteral("date_deal")).SetValue(kToday);
    rows->Post();
    EXPECT_FALSE(frame.IsEmptyBlock()) << "the date alone fills the block";
}
