// The owner tree of the owner-list editor: folders and owner nodes, finding,
// focusing and refreshing owners by id, and what a clear frees.
#include "ownerlists/editor/TreeManager.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// An owner that tells when it is freed.
class TCountedPerson : public TPersonInfo
{
public:
    // The counter is held by reference, so the int must outlive each person built on it. It goes
    // up here and down in the destructor, so it equals the number of such persons still alive.
    explicit TCountedPerson(int& alive) : m_alive(alive) { ++m_alive; }
    ~TCountedPerson() override { --m_alive; }

private:
    int& m_alive;
};

// Apart from the name and the fixed account type, the texts and numbers follow from the id, so
// expected values can be worked out by hand: id 7 gives RegisterId 107, code C7 and account A7.
// Passing a counter makes the person a counted one.
std::unique_ptr<TPersonInfo> Person(int id, const QString& name, int* alive = nullptr)
{
    std::unique_ptr<TPersonInfo> p;
    if (alive)
        p = std::make_unique<TCountedPerson>(*alive);
    else
        p = std::make_unique<TPersonInfo>();
    p->id = id;
    p->RegisterId = 100 + id;
    p->ShortName = name;
    p->PersonCode = QStringLiteral("C%1").arg(id);
    p->AccountCode = QStringLiteral("A%1").arg(id);
    p->AccountType = QStringLiteral("01");
    return p;
}

TEST(TreeManager, AnOwnersNodeShowsHisNameCodeAndAccount)
{
    QTreeView tree;
    TTreeManager manager(&tree);
    QStandardItem* folder = manager.NewRoot(QStringLiteral("Регистрация"), itNewFolder);
    QStandardItem* owner = manager.NewOwner(folder, Person(7, QStringLiteral("Иванов")), itNotIcon);
    EXPECT_EQ(folder->text(), QStringLiteral("Регистрация"));
    EXPECT_EQ(owner->text(), QStringLiteral("Иванов\r\nC7 счет A7 (тип 01)"));
    EXPECT_EQ(owner->parent(), folder);
    // The test itself expands nothing, so the open folder is the manager's doing.
    EXPECT_TRUE(tree.isExpanded(folder->index()));
    EXPECT_EQ(TTreeManager::ImageIndex(folder), 0);
    EXPECT_EQ(TTreeManager::ImageIndex(owner), -1);
    EXPECT_EQ(TTreeManager::ImageIndex(manager.NewOwner(folder, Person(8, QStringLiteral("П")), itChangeAll)), 7);
    // One folder and two owners: the second owner is created inside the expectation just above, so
    // that line also matters for this count.
    EXPECT_EQ(manager.NodeCount(), 3);
    EXPECT_EQ(manager.GetPersonInfo(folder), nullptr);
    EXPECT_EQ(manager.GetPersonInfo(owner)->id, 7);
}

TEST(TreeManager, RefreshingAPersonTakesHisTextsButNotHisRegisterList)
{
    QTreeView tree;
    TTreeManager manager(&tree);
    QStandardItem* folder = manager.NewRoot(QStringLiteral("F"), itChangeFolder);
    QStandardItem* owner = manager.NewOwner(folder, Person(7, QStringLiteral("Иванов")), itPlus);
    std::unique_ptr<TPersonInfo> changed = Person(7, QStringLiteral("Петров"));
    // Moved away from the 107 that the helper gave the first person, so that a register id copied
    // by the refresh would show up below.
    changed->RegisterId = 999;
    manager.RefreshPerson(*changed);
    EXPECT_EQ(owner->text(), QStringLiteral("Петров\r\nC7 счет A7 (тип 01)"));
    EXPECT_EQ(manager.GetPersonInfo(owner)->RegisterId, 107);
    // The refresh copies into the person the node already holds; the changed one stays the
    // property of the test.
    EXPECT_NE(manager.GetPersonInfo(owner), changed.get());

    // An unknown id changes nothing.
    manager.RefreshPerson(*Person(8, QStringLiteral("Сидоров")));
    EXPECT_EQ(owner->text(), QStringLiteral("Петров\r\nC7 счет A7 (тип 01)"));
    EXPECT_EQ(manager.NodeCount(), 2);
}

TEST(TreeManager, OnlyNodesOfTheManagerAreFocused)
{
    QTreeView tree;
    TTreeManager manager(&tree);
    QStandardItem* folder = manager.NewRoot(QStringLiteral("F"), itNewFolder);
    QStandardItem* owner = manager.NewOwner(folder, Person(7, QStringLiteral("Иванов")), itPlus);
    EXPECT_EQ(manager.FocusedRoot(), nullptr);
    ASSERT_TRUE(manager.ActivatePerson(7));
    EXPECT_EQ(manager.FocusedNode(), owner);
    EXPECT_EQ(manager.FocusedRoot(), folder);
    // A failed activation returns false and leaves the focus where it was.
    EXPECT_FALSE(manager.ActivatePerson(8));
    EXPECT_EQ(manager.FocusedNode(), owner);

    // This node sits in the manager's own model, under its own folder, but was not created through
    // the manager. That alone must keep it from being focused or yielding a person. The folder
    // owns it after appendRow.
    auto* foreign = new QStandardItem(QStringLiteral("чужой"));
    folder->appendRow(foreign);
    EXPECT_FALSE(manager.ActivateNode(foreign));
    EXPECT_EQ(manager.FocusedNode(), owner);
    EXPECT_EQ(manager.GetPersonInfo(foreign), nullptr);
    ASSERT_TRUE(manager.ActivateNode(folder));
    EXPECT_EQ(manager.FocusedRoot(), folder);
}

TEST(TreeManager, ClearingFreesEveryOwnerAndLeavesNoNode)
{
    // Declared ahead of the tree and the manager because the persons' destructors still write to
    // it when the manager goes.
    int alive = 0;
    QTreeView tree;
    {
        // The inner scope ends the manager before the tree it works on, and lets the count be read
        // after its destruction.
        TTreeManager manager(&tree);
        QStandardItem* folder = manager.NewRoot(QStringLiteral("F"), itNewFolder);
        for (int id = 1; id <= 3; ++id)
            manager.NewOwner(folder, Person(id, QStringLiteral("P"), &alive), itPlus);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(manager.LastNode()->text(), QStringLiteral("P\r\nC3 счет A3 (тип 01)"));
        manager.Clear();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(manager.NodeCount(), 0);
        EXPECT_EQ(manager.LastNode(), nullptr);
        // The view still has its model after the clear; only the rows are gone.
        EXPECT_EQ(tree.model()->rowCount(), 0);
        EXPECT_FALSE(manager.ActivatePerson(1));

        // A cleared manager can be filled again. This owner is left in place on purpose, so that
        // the destructor has something to free.
        manager.NewOwner(manager.NewRoot(QStringLiteral("G"), itNewFolder), Person(4, QStringLiteral("Q"), &alive),
                         itPlus);
        EXPECT_EQ(alive, 1);
    }
    // The manager's end frees what it still held.
    EXPECT_EQ(alive, 0);
}

} // namespace
