// The switches of a listed owner's change: each part of his data taken from
// the directory (or changed) or left as registered, the choice kept in the
// shareholder's flag column, and a read-only dialog refusing to switch.
#include "DirectoryExchangeSupport.h"

#include "core/MsgDialogs.h"
#include "editing/controls/CodeEdit.h"
#include "ownerlists/editor/DirectorySwitches.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace {

// Holds one owner, R1, in three places: the directory, a "DEL" row of a "CHN" list with his
// registered data, and an "ADD" row with his changed data. The tests build one switch over the two
// buttons and click them. The switch is local to the test body, so it is gone before TearDown
// takes the block it refers to.
class DirectorySwitches : public DirectoryExchangeTest
{
protected:
    void SetUp() override
    {
        DirectoryExchangeTest::SetUp();
        // A skip or fatal failure in the base only returns from the base method, so it has to be
        // asked about here. The pointers then stay empty, and TearDown resets them without effect.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scoped = std::make_unique<ScopedMessageService>(Messages);
        AddDirOwner(QStringLiteral("R1"));
        const int doc = AddOrder62();
        const int list = AddList(doc, QStringLiteral("CHN"));
        // Both rows carry the same code and the same name; the category is what tells the
        // registered one from the changed one.
        AddShareholder(list, QStringLiteral("R1"), {}, QStringLiteral("DEL"));
        m_changed = AddShareholder(list, QStringLiteral("R1"), {}, QStringLiteral("ADD"));
        m_order = std::make_unique<TDBOrder62>(doc);
        // The block works on the order's current holder, so the "ADD" row is made current before
        // it is built.
        GoTo(*m_order, m_changed);
        m_client.SetText(QStringLiteral("R1"));
        m_block = std::make_unique<TDirectoryChoiceBlock>(*m_order, &m_client, nullptr, nullptr, &m_addInfo);
        m_block->Initialize(nullptr);
        // The buttons belong to m_group, which deletes them; the members are plain pointers for
        // the tests to click.
        m_change = new QToolButton(&m_group);
        m_keep = new QToolButton(&m_group);
    }

    void TearDown() override
    {
        // The block refers to the order, so it goes first. The message service goes last, so that
        // a message raised while those two close still reaches the recorder.
        m_block.reset();
        m_order.reset();
        m_scoped.reset();
        DirectoryExchangeTest::TearDown();
    }

    // Trims the text so that blanks around a column's value do not upset a comparison.
    QString Holder(const char* field) { return HolderText(*m_order, field).trimmed(); }

    // Declared before m_scoped, so the recorder outlives the service that refers to it.
    RecordingMessageService Messages;
    std::unique_ptr<TDBOrder62> m_order;
    std::unique_ptr<TDirectoryChoiceBlock> m_block;
    int m_changed = 0;
    QWidget m_group;
    QToolButton* m_change = nullptr;
    QToolButton* m_keep = nullptr;
    TCodeEdit m_client;
    QLineEdit m_addInfo;

private:
    std::unique_ptr<ScopedMessageService> m_scoped;
};

TEST_F(DirectorySwitches, TheQuestionnaireComesFromTheDirectoryAndGoesBackToTheRegisteredOne)
{
    TAnketSwitch questionnaire(m_change, m_keep, QStringLiteral("change_anket"), *m_block);
    EXPECT_TRUE(m_keep->isChecked());
    EXPECT_TRUE(m_addInfo.isReadOnly());

    // The row is changed before click() returns, so the checks can follow directly. The name goes
    // from 'Держатель' to the directory's 'Клиент из справочника' and, after the other button,
    // back again.
    m_change->click();
    EXPECT_TRUE(questionnaire.Changed());
    EXPECT_EQ(Holder("change_anket"), QStringLiteral("Y"));
    EXPECT_EQ(Holder("name"), QStringLiteral("Клиент из справочника"));
    EXPECT_EQ(Holder("shareholder_category"), QStringLiteral("ADD"));

    m_keep->click();
    EXPECT_EQ(Holder("name"), QStringLiteral("Держатель"));
    // The registered row is a "DEL" one, so a copy that took its category along would show up
    // here.
    EXPECT_EQ(Holder("shareholder_category"), QStringLiteral("ADD"));
    EXPECT_TRUE(m_addInfo.isReadOnly());
    EXPECT_EQ(Messages.Texts(), QStringList());
}

TEST_F(DirectorySwitches, AReadOnlyDialogKeepsItsButtonsAndSaysSo)
{
    TBankPropSwitch requisites(m_change, m_keep, QStringLiteral("change_bank_prop"), *m_block);
    requisites.SetReadOnly(true);
    m_change->click();
    EXPECT_TRUE(m_keep->isChecked());
    EXPECT_FALSE(requisites.Changed());
    // The test's own row sets no change_bank_prop, so this checks that the refused click did not
    // put a "Y" there.
    EXPECT_EQ(Holder("change_bank_prop"), QStringLiteral("N"));
    EXPECT_EQ(Messages.Texts(), QStringList{QStringLiteral("Документ не может быть изменён")});
}

TEST_F(DirectorySwitches, ChangingTheQuantitiesGivesTheOwnerABalanceOfEachRestAndKeepingThemTakesThemBack)
{
    // Gives the list one rest, which is why the change below is expected to produce exactly one
    // balance. The holder is made current again afterwards, since the switch and the count both
    // work on the current rows.
    m_order->AddRestFromDBF(QStringLiteral("SEC1"), QString(), QDate(), QStringLiteral("SHAR"), QStringLiteral("ORDN"));
    GoTo(*m_order, m_changed);
    std::vector<bool> viewOnly;
    TQuantitySwitch quantities(m_change, m_keep, QStringLiteral("change_quantity"), *m_block,
                               [&](bool on) { viewOnly.push_back(on); });
    // Counts afresh at each call, so the number follows the clicks.
    const auto balances = [&] { return m_order->tblSecBalances().RecordCount(); };
    const int before = balances();
    m_change->click();
    EXPECT_EQ(Holder("change_quantity"), QStringLiteral("Y"));
    EXPECT_EQ(balances(), 1);
    m_keep->click();
    EXPECT_EQ(balances(), before);
    // The callback ran three times: true when the switch was built, false on the change and true
    // on the return.
    EXPECT_EQ(viewOnly, (std::vector<bool>{true, false, true}));

    // A group the dialog hides leaves the frames alone.
    m_group.hide();
    // click() reaches a button even when its group is hidden, so the handler still runs. The count
    // has to stay at the three calls recorded above.
    m_change->click();
    EXPECT_EQ(viewOnly.size(), 3u);
}

} // namespace
