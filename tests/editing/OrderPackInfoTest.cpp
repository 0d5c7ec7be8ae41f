// The package block: what its fields require as they are filled, its errors
// against its edits without a page, a disabled block, its emptiness and its
// change notice.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"

#include "core/data/DBLib.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderPackInfo.h"

#include <set>

namespace {

// The order matters: Bind passes its three values by position, and the disabled block reports its
// errors in this sequence.
const QStringList kPackFields{QStringLiteral("pack_num"), QStringLiteral("order_count_pack"),
                              QStringLiteral("order_num_pack")};

// Collects the types of the checks the frame holds for the field at this moment, so it has to be
// called again after each change. An empty set means the field has no such check; repeated types
// collapse into one.
std::set<TCustomCheckType> ChecksOf_OrderPackInfoTest(TFrameBaseTypeF& frame, const QString& field)
{
    std::set<TCustomCheckType> types;
    // The cast skips entries of other check classes, which have no CheckType to read here.
    for (int i = 0; i < frame.Checks().Count(); ++i)
        if (auto* item = dynamic_cast<TCustomCheckItem*>(frame.Checks().GetCheck(i));
            item && item->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            types.insert(item->CheckType);
    return types;
}

using Types_OrderPackInfoTest = std::set<TCustomCheckType>;

// Empty text becomes a null QVariant, so an unfilled field is null instead of an empty string. The
// pointer itself must not be null.
QVariant Text_OrderPackInfoTest(const char* text)
{
    return *text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

// Each test gets its own frame and rows, but the syntax checker is shared by the whole program, so
// its errors are cleared before every test.
class OrderPackInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { OrderSyntaxChecker().BeginChecking(); }
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }

    void Bind(const char* packNum, const char* count, const char* number)
    {
        rows = MakeDataSet(kPackFields, {{Text_OrderPackInfoTest(packNum), Text_OrderPackInfoTest(count), Text_OrderPackInfoTest(number)}});
        frame.show();
        frame.SetDataSet(rows.get());
    }

    // Writes through the dataset, not the edit controls, with Edit and Post around the value. The
    // frame has to notice the change by itself and adjust its checks.
    void Set(const QString& field, const char* text)
    {
        rows->Edit();
        rows->FieldByName(field).SetValue(Text_OrderPackInfoTest(text));
        rows->Post();
    }

    // Clears earlier errors first, so the reported texts belong to this run alone. True means the
    // block passed.
    bool Check()
    {
        OrderSyntaxChecker().BeginChecking();
        return frame.SyntaxCheck();
    }

    TFrameOrderPackInfo frame;
    std::unique_ptr<TKVBClientDataSet> rows;
};

} // namespace

// The pairs sit on the limits: 3/4 puts the number above the count, 1/1 has too small a count, 3/0
// too small a number, while 3/3 and 2/1 are still allowed. When the number exceeds the count, the
// error points at the count's edit.
TEST_F(OrderPackInfoTest, TheCountAndTheOrderNumberAreCheckedAgainstEachOther)
{
    const struct
    {
        const char* count;
        const char* number;
        const char* text; // empty: the block passes
        const char* control;
    } cases[] = {
        {"3", "4",
         "Порядковый номер поручения в пакете не может быть больше количества "
         "поручений депо в пакете",
         "edOrderCountPack"},
        {"1", "1", "Количество поручений депо в пакете должно быть больше 1", "edOrderCountPack"},
        {"2a", "1",
         "Поле \"Количество поручений депо в пакете\" содержит недопустимые "
         "символы",
         "edOrderCountPack"},
        {"3", "0", "Порядковый номер поручения в пакете должен быть больше или равен 1", "edOrderNumPack"},
        {"3", "3", "", ""},
        {"2", "1", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + "/" + c.number);
        Bind("PACK1", c.count, c.number);
        const bool passes = !*c.text;
        EXPECT_EQ(Check(), passes);
        if (passes) {
            EXPECT_EQ(ReportedTexts(), QStringList());
            continue;
        }
        // The whole list is compared, so each bad pair must give exactly one error; "2a" must not
        // also fail as a number. The "@-1" is the page index reported for a block that stands on
        // no page.
        EXPECT_EQ(ReportedTexts(), QStringList{QString::fromUtf8(c.text) + QStringLiteral(" @-1")});
        ASSERT_NE(FirstControlOf(ReportedAt(0)), nullptr);
        EXPECT_EQ(FirstControlOf(ReportedAt(0))->objectName(), QString::fromLatin1(c.control));
    }
}

TEST_F(OrderPackInfoTest, APackageNumberWithInvalidCharactersFails)
{
    Bind("pack 1", "3", "1");
    EXPECT_FALSE(Check());
    EXPECT_EQ(ReportedTexts(), QStringList{QStringLiteral("Поле \"Пакет №\" содержит недопустимые символы @-1")});
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame.edPackNum);
}

// The requirements move along as fields are filled. Empty, only the order number has a check,
// ctDisabled. The package number makes itself and the count required, and the count turns the
// order number from disabled to required.
TEST_F(OrderPackInfoTest, EnteringThePackageNumberRequiresTheCountAndTheCountTheOrderNumber)
{
    int notices = 0;
    frame.OrderPackInfoChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &frame);
        ++notices;
    };
    Bind("", "", "");
    EXPECT_TRUE(frame.IsEmptyOrderPackInfo());
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("pack_num")), Types_OrderPackInfoTest{});
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("order_count_pack")), Types_OrderPackInfoTest{});
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("order_num_pack")), Types_OrderPackInfoTest{ctDisabled});
    EXPECT_TRUE(Check()) << "an empty block is no package";

    // Binding may already have raised notices, so the counter restarts to measure the edit alone.
    // Only "at least one" is expected, not an exact number.
    notices = 0;
    Set(QStringLiteral("pack_num"), "PACK1");
    EXPECT_GT(notices, 0);
    EXPECT_FALSE(frame.IsEmptyOrderPackInfo());
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("pack_num")), Types_OrderPackInfoTest{ctRequired});
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("order_count_pack")), Types_OrderPackInfoTest{ctRequired});
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("order_num_pack")), Types_OrderPackInfoTest{ctDisabled});
    EXPECT_FALSE(Check());
    EXPECT_EQ(ReportedTexts(), QStringList{QStringLiteral("Обязательное поле \"Количество поручений "
                                                          "депо в пакете\" должно быть заполнено @-1")})
        << "reported once, by the declared check";

    // With a count of 3 the still empty order number fails the check; setting it to 2 completes
    // the package.
    Set(QStringLiteral("order_count_pack"), "3");
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("order_num_pack")), Types_OrderPackInfoTest{ctRequired});
    EXPECT_FALSE(Check());
    Set(QStringLiteral("order_num_pack"), "2");
    EXPECT_TRUE(Check());
    EXPECT_EQ(ReportedTexts(), QStringList());
}

TEST_F(OrderPackInfoTest, ADisabledBlockWithAnyValueFails)
{
    Bind("PACK1", "3", "2");
    // The same values pass while the block is enabled, so the three errors below come from
    // disabling it.
    ASSERT_TRUE(Check());
    frame.SetIsEnabledOrderPackInfo(false);
    for (const QString& field : kPackFields)
        EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, field), Types_OrderPackInfoTest{ctDisabled}) << field.toStdString();
    EXPECT_FALSE(Check());
    EXPECT_EQ(ReportedTexts(), (QStringList{
                                   QStringLiteral("Поле \"Пакет №\" не должно быть заполнено @-1"),
                                   QStringLiteral("Поле \"Количество поручений депо в пакете\" не "
                                                  "должно быть заполнено @-1"),
                                   QStringLiteral("Поле \"Порядковый номер поручения в пакете\" "
                                                  "не должно быть заполнено @-1"),
                               }));

    // Emptied, the disabled block passes, whatever the package rules would say.
    Set(QStringLiteral("pack_num"), "");
    // The check runs only once all three fields are empty; the half-emptied states in between are
    // not tested.
    Set(QStringLiteral("order_count_pack"), "");
    Set(QStringLiteral("order_num_pack"), "");
    EXPECT_TRUE(Check());
    // Enabling again derives the checks from the current values: with all fields empty they match
    // those of a newly bound empty block, not the ones held before disabling.
    frame.SetIsEnabledOrderPackInfo(true);
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("order_num_pack")), Types_OrderPackInfoTest{ctDisabled});
    EXPECT_EQ(ChecksOf_OrderPackInfoTest(frame, QStringLiteral("pack_num")), Types_OrderPackInfoTest{});
}
