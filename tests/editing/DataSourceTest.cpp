// The link of a form's data-aware controls to their dataset: which controls it
// takes, what it tells of the rows, and that while disabled nothing follows.
#include "EditingTestSupport.h"

#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QWidget>

namespace {

class DataSourceTest : public ::testing::Test
{
protected:
    std::unique_ptr<TKVBClientDataSet> rows =
        MakeDataSet({QStringLiteral("code")}, {{QStringLiteral("A1")}, {QStringLiteral("B2")}});
    std::unique_ptr<TKVBClientDataSet> lookup = MakeDataSet({QStringLiteral("code")}, {{QStringLiteral("Z9")}});
};

TEST_F(DataSourceTest, BindsTheControlsThatNameAFieldAndAreNotAnotherDataSets)
{
    QWidget form;
    auto* code = new TkvbDBEdit(&form);
    code->SetDataSource(nullptr, QStringLiteral("code"));
    auto* unnamed = new TkvbDBEdit(&form);
    auto* foreign = new TkvbDBEdit(new QWidget(&form));
    foreign->SetDataSource(lookup.get(), QStringLiteral("code"));

    TDataSource source(rows.get());
    EXPECT_EQ(source.BindControls(&form), 1);
    EXPECT_EQ(code->DataSource(), static_cast<TDataSet*>(rows.get()));
    EXPECT_EQ(code->text(), QStringLiteral("A1"));
    EXPECT_EQ(unnamed->DataSource(), nullptr);
    EXPECT_EQ(foreign->DataSource(), static_cast<TDataSet*>(lookup.get()));

    // A frame inside binds its own controls.
    struct Block : TFrameBaseTypeF
    {
        using TFrameBaseTypeF::TFrameBaseTypeF;
        void FixChanges() override {}
    };
    auto* block = new Block(&form);
    auto* inner = new TkvbDBEdit(block);
    inner->SetDataSource(nullptr, QStringLiteral("code"));
    EXPECT_EQ(source.BindControls(&form), 1);
    EXPECT_EQ(inner->DataSource(), nullptr);
    block->SetDataSet(lookup.get());
    EXPECT_EQ(inner->text(), QStringLiteral("Z9"));

    // Another dataset moves its controls along.
    auto second = MakeDataSet({QStringLiteral("code")}, {{QStringLiteral("C3")}});
    source.SetDataSet(second.get());
    EXPECT_EQ(code->text(), QStringLiteral("C3"));
}

TEST_F(DataSourceTest, WhileDisabledNeitherTheControlsNorTheHandlerFollowTheRows)
{
    QWidget form;
    auto* code = new TkvbDBEdit(&form);
    code->SetDataSource(nullptr, QStringLiteral("code"));
    TDataSource source(rows.get());
    source.BindControls(&form);
    int changes = 0;
    source.OnDataChange = [&changes] { ++changes; };

    rows->Next();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(code->text(), QStringLiteral("B2"));

    source.SetEnabled(false);
    rows->First();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(code->text(), QStringLiteral("B2"));

    source.SetEnabled(true);
    EXPECT_EQ(changes, 2) << "enabling shows the current row";
    EXPECT_EQ(code->text(), QStringLiteral("A1"));
    EXPECT_FALSE(rows->ControlsDisabled());
}

TEST_F(DataSourceTest, ADisabledSourceGivesTheDataSetBackWhenItLetsGo)
{
    {
        TDataSource source;
        source.SetEnabled(false);
        source.SetDataSet(rows.get());
        EXPECT_TRUE(rows->ControlsDisabled());
        source.SetDataSet(lookup.get());
        EXPECT_FALSE(rows->ControlsDisabled());
        EXPECT_TRUE(lookup->ControlsDisabled());
    }
    EXPECT_FALSE(lookup->ControlsDisabled());
}

TEST_F(DataSourceTest, AChangeOfTheCurrentRowsValueIsTold)
{
    TDataSource source(rows.get());
    int changes = 0;
    source.OnDataChange = [&changes] { ++changes; };
    rows->Edit();
    rows->FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("A7"));
    EXPECT_GE(changes, 1);
}

// What the user typed into an edit and has not written yet stays while
// another field of the row changes (a handler filling a name beside a code);
// a change of its own field, a row left or an edit given up shows the field.
TEST_F(DataSourceTest, AnEditKeepsWhatTheUserTypedWhileAnotherFieldChanges)
{
    auto pair = MakeDataSet({QStringLiteral("code"), QStringLiteral("name")},
                            {{QStringLiteral("A1"), QStringLiteral("first")}, {QStringLiteral("B2"), QStringLiteral("second")}});
    QWidget form;
    auto* code = new TkvbDBEdit(&form);
    code->SetDataSource(pair.get(), QStringLiteral("code"));
    auto* name = new TkvbDBEdit(&form);
    name->SetDataSource(pair.get(), QStringLiteral("name"));

    // Typing puts the row into edit first.
    pair->Edit();
    code->setText(QStringLiteral("A9"));
    pair->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("found"));
    EXPECT_EQ(code->text(), QStringLiteral("A9"));
    EXPECT_EQ(name->text(), QStringLiteral("found"));

    pair->FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("A2"));
    EXPECT_EQ(code->text(), QStringLiteral("A2"));

    code->setText(QStringLiteral("A9"));
    pair->Cancel();
    EXPECT_EQ(code->text(), QStringLiteral("A1"));
    EXPECT_EQ(name->text(), QStringLiteral("first"));

    code->setText(QStringLiteral("A9"));
    pair->Next();
    EXPECT_EQ(code->text(), QStringLiteral("B2"));
}

} // namespace
