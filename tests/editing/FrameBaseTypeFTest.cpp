// The frame base: its checks within the page's run, the block checks that
// become plain required ones, the checks taken over from another component,
// and the lookup of a block by its frame's name.
#include "EditingTestSupport.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QVBoxLayout>

namespace {

// A block of two bound edits, code and name, whose calculated check asks for
// the name within the block.
class BlockFrame : public TFrameBaseTypeF
{
public:
    // The edits are children of the frame, which therefore deletes them. They are bound by field
    // name with no dataset yet; SetDataSet on the frame supplies it later. NameInBlock is only
    // registered here and runs when the checks are declared.
    explicit BlockFrame(QWidget* parent = nullptr) : TFrameBaseTypeF(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // The loop goes over the addresses of the two pointers, so that the new edits land in the
        // members themselves and not in copies.
        for (auto* edit : {&edCode, &edName}) {
            *edit = new TkvbDBEdit(this);
            layout->addWidget(*edit);
        }
        edCode->SetDataSource(nullptr, QStringLiteral("code"));
        edName->SetDataSource(nullptr, QStringLiteral("name"));
        RegisterCheckProc(TCalcChecksProc::Of<&BlockFrame::NameInBlock>(this));
    }

    void FixChanges() override {}
    // Receives the checks taken over for fields that none of the frame's edits shows. Recording
    // the names lets a test see which ones were handed on.
    void AssignOwnCheck(TCustomCheckItem* Item) override { foreign << Item->FieldName(); }

    // Returns the type of the first check whose field name matches exactly, case included. When
    // there is none, the failure is recorded but the test goes on with ctReadOnly, a type that no
    // caller here expects.
    TCustomCheckType TypeOf(const QString& field)
    {
        for (int i = 0; i < Checks().Count(); ++i)
            if (auto* item = dynamic_cast<TCustomCheckItem*>(Checks().GetCheck(i)); item && item->FieldName() == field)
                return item->CheckType;
        ADD_FAILURE() << "no check of " << field.toStdString();
        return ctReadOnly;
    }

    TkvbDBEdit* edCode = nullptr;
    TkvbDBEdit* edName = nullptr;
    QStringList foreign;

private:
    void NameInBlock(ISetChecksInterface& component, const QStringList& fieldNames)
    {
        // The check is added only when its field is among those asked about, so UpdateChecks with
        // "name" declares it afresh.
        if (CheckListContains(fieldNames, QStringLiteral("name")))
            component.AddCheck(QStringLiteral("name"), QStringLiteral("Наименование"), ctRequiredInBlock, QString(),
                               QString());
    }
};

bool MarkedRequired_FrameBaseTypeFTest(const QWidget& edit)
{
    return edit.palette().color(QPalette::Base) == RequiredFieldColour();
}

class FrameBaseTypeFTest : public ::testing::Test
{
protected:
    // The checker is reached through a global function and collects the results of a run, so each
    // test begins a run of its own.
    void SetUp() override { OrderSyntaxChecker().BeginChecking(); }
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }

    // The frames are locals of the test bodies, so they are gone before the fixture destroys this
    // dataset.
    std::unique_ptr<TKVBClientDataSet> rows =
        MakeDataSet({QStringLiteral("code"), QStringLiteral("name")}, {{QStringLiteral("A1"), QStringLiteral("Первый")}});
};

TEST_F(FrameBaseTypeFTest, TheDataSetBindsTheEditsDeclaresTheChecksAndMakesItPresent)
{
    BlockFrame frame;
    frame.show();
    EXPECT_EQ(frame.State(), ovsOpening);
    EXPECT_EQ(frame.FormBlockState(), fbsEnabled);
    frame.SetDataSet(rows.get());
    EXPECT_EQ(frame.State(), ovsPresent);
    EXPECT_EQ(frame.ds()->DataSet(), rows.get());
    EXPECT_EQ(frame.edName->DataSource(), static_cast<TDataSet*>(rows.get()));
    EXPECT_EQ(frame.edName->text(), QStringLiteral("Первый"));
    // Only NameInBlock declares a check, so the code edit adds none to the count.
    EXPECT_EQ(frame.Checks().Count(), 1);
    EXPECT_FALSE(frame.IsBlockEmpty());
}

TEST_F(FrameBaseTypeFTest, TheBlockCheckBecomesARequiredOneUntilTheChecksAreDeclaredAgain)
{
    BlockFrame frame;
    frame.show();
    frame.SetDataSet(rows.get());
    EXPECT_EQ(frame.TypeOf(QStringLiteral("name")), ctRequired) << "marking resolves the block";
    EXPECT_TRUE(MarkedRequired_FrameBaseTypeFTest(*frame.edName));

    // Declared again for a changed field, without marking's resolution.
    frame.UpdateChecks({QStringLiteral("name")});
    EXPECT_EQ(frame.TypeOf(QStringLiteral("name")), ctRequiredInBlock);
    // The name is filled in, so the check passes; what matters is its side effect of turning the
    // block check into a plain required one.
    EXPECT_TRUE(frame.SyntaxCheck());
    EXPECT_EQ(frame.TypeOf(QStringLiteral("name")), ctRequired) << "the check resolves it for good";
    // Declaring all the checks again drops the resolved type, just as UpdateChecks did for the
    // single field.
    frame.SetChecks(rows.get());
    EXPECT_EQ(frame.TypeOf(QStringLiteral("name")), ctRequiredInBlock);
}

TEST_F(FrameBaseTypeFTest, ItsCheckFailsAfterAnEarlierResultOfTheSameRun)
{
    struct Case
    {
        TErrorType earlier;
        bool passes;
    };
    // The row's name is filled in, so the frame's own check passes in every case. Only the earlier
    // result of the run makes it return false, and a warning is enough for that.
    for (const Case& c : {Case{etSuccess, true}, Case{etWarning, false}, Case{etError, false}}) {
        SCOPED_TRACE(int(c.earlier));
        BlockFrame frame;
        frame.show();
        frame.SetDataSet(rows.get());
        // A new run for each case keeps the result added in the previous round from counting in
        // this one.
        OrderSyntaxChecker().BeginChecking();
        if (c.earlier != etSuccess)
            OrderSyntaxChecker().AddErrorInList(c.earlier, QStringLiteral("на странице"), 0, nullptr);
        EXPECT_EQ(frame.SyntaxCheck(), c.passes);
    }
}

TEST_F(FrameBaseTypeFTest, ItsOwnFailingCheckFailsIt)
{
    BlockFrame frame;
    frame.show();
    frame.SetDataSet(rows.get());
    // The dataset has to be in edit state before a field can be changed. Clearing the name breaks
    // the required check, the one error expected below.
    rows->Edit();
    rows->FieldByName(QStringLiteral("name")).Clear();
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(frame.SyntaxCheck());
    EXPECT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
}

TEST_F(FrameBaseTypeFTest, ChecksOfAnotherComponentAreTakenOverForItsOwnEdits)
{
    BlockFrame frame;
    frame.show();
    frame.SetDataSet(rows.get());
    // The list now holds the block's own check of name, a desired one of name and a length check
    // of code. The takeover removes the first two and keeps the length check.
    frame.AddCheck(QStringLiteral("name"), QStringLiteral("Наименование"), ctDesired);
    frame.AddCheck(QStringLiteral("code"), QStringLiteral("Код"), ctLength);

    TCheckCollection rules;
    // "CODE" differs from the edit's field name in case only and still counts as the frame's own,
    // keeping its spelling in the list. No edit shows "inn", so that rule goes to AssignOwnCheck.
    rules.AddCheck(QStringLiteral("CODE"), QStringLiteral("Код"), ctDisabled);
    rules.AddCheck(QStringLiteral("inn"), QStringLiteral("ИНН"), ctRequired);
    frame.AssignOwnChecks(rules, true);

    QStringList checks;
    for (int i = 0; i < frame.Checks().Count(); ++i) {
        auto* item = dynamic_cast<TCustomCheckItem*>(frame.Checks().GetCheck(i));
        checks << QStringLiteral("%1/%2").arg(item->FieldName()).arg(int(item->CheckType));
    }
    EXPECT_EQ(checks, (QStringList{QStringLiteral("code/%1").arg(int(ctLength)),
                                   QStringLiteral("CODE/%1").arg(int(ctDisabled))}))
        << "its required, desired, enabled and disabled checks go; its others stay";
    EXPECT_EQ(frame.foreign, QStringList{QStringLiteral("inn")});
    EXPECT_TRUE(frame.edCode->ReadOnly()) << "marked";
}

TEST_F(FrameBaseTypeFTest, DisablingAllControlsAndEnablingThemGivesTheMarksBack)
{
    BlockFrame frame;
    frame.show();
    frame.SetDataSet(rows.get());
    frame.DisableAllControls(true);
    EXPECT_FALSE(frame.edName->isEnabled());
    EXPECT_TRUE(frame.edName->ReadOnly());
    // Enabling must undo both the disabled and the read-only state and also bring back the
    // required colour, which comes from the checks.
    frame.DisableAllControls(false);
    EXPECT_TRUE(frame.edName->isEnabled());
    EXPECT_FALSE(frame.edName->ReadOnly());
    EXPECT_TRUE(MarkedRequired_FrameBaseTypeFTest(*frame.edName));
}

TEST_F(FrameBaseTypeFTest, ABlockIsFoundAmongTheOwnersFramesIgnoringCase)
{
    QWidget page;
    auto* other = new BlockFrame(&page);
    other->setObjectName(QStringLiteral("frOther"));
    auto* bank = new BlockFrame(&page);
    bank->setObjectName(QStringLiteral("frBank"));
    // This block's parent is another block, not the page, so a search among the page's own frames
    // must not find it.
    auto* inner = new BlockFrame(other);
    inner->setObjectName(QStringLiteral("frInner"));

    IFormBlock* block = nullptr;
    ASSERT_TRUE(FindFormBlockFrame(&page, QStringLiteral("FRBANK"), block));
    // The cast converts the frame to its interface part, so that both sides are pointers of the
    // same type.
    EXPECT_EQ(block, static_cast<IFormBlock*>(bank));
    EXPECT_FALSE(FindFormBlockFrame(&page, QStringLiteral("frInner"), block)) << "only the owner's own frames";
    // A failed search clears the result, which still pointed to the bank block from the search
    // before.
    EXPECT_EQ(block, nullptr);
}

TEST_F(FrameBaseTypeFTest, TheBlockStateIsKeptAndAnEmptyRowIsAnEmptyBlock)
{
    BlockFrame frame;
    frame.show();
    frame.SetDataSet(rows.get());
    frame.SetFormBlockState(fbsRequired);
    EXPECT_EQ(frame.FormBlockState(), fbsRequired);
    // The appended row becomes the current one and has no values yet, so the block is judged by
    // the current row and not by the filled one before it.
    rows->Append();
    EXPECT_TRUE(frame.IsBlockEmpty());
}

} // namespace
