// The user, group and permissions windows offscreen over the rules they bind.
#include "mainwindow/admin/EditUserForm.h"
#include "mainwindow/admin/GroupListForm.h"
#include "mainwindow/admin/PermissionsForm.h"
#include "mainwindow/admin/RightTreeFrames.h"
#include "mainwindow/admin/RightsModel.h"
#include "mainwindow/admin/UserGroupRules.h"
#include "mainwindow/admin/UserListForm.h"
#include "core/data/KvbTable.h"
#include "editing/controls/FilteredGrid.h"

#include "AdminRightsTestSupport.h"
#include "HeaderFit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Adds nothing to AdminRightsTest; it gives the window tests a suite name of their own and
// PermissionsFormTest a base.
class UserGroupFormsTest : public AdminRightsTest
{
};

TEST_F(UserGroupFormsTest, ClosingAChangedUserAsksAndCancelKeepsTheWindowOpen)
{
    const int user = AddUser(QStringLiteral("lebedev"));
    // Read from the database on each call, so it tells what was stored and not what the form
    // holds.
    const auto name = [&] {
        return Scalar(QStringLiteral("select user_name from s_users where user_id = %1").arg(user)).toString();
    };
    // The order of the rows matters because all three passes edit the same user. Cancel and No
    // leave "lebedev" stored, so each later pass again starts from an unsaved name. Yes comes last
    // since it is the one that changes the row.
    const struct
    {
        int answer;
        bool stillOpen;
        const char* storedName;
    } cases[] = {
        {IDCANCEL, true, "lebedev"},
        {IDNO, false, "lebedev"},
        {IDYES, false, "Лебедев"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TfrmEditUser form;
        form.SetUserID(user);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Пользователь %1").arg(name()));
        form.show();
        form.edName->setText(QStringLiteral("Лебедев"));
        // The question is asked inside reject(), so the answer has to be in place before the call.
        messages.Answer(c.answer);
        form.reject();
        EXPECT_EQ(MessageTexts().last(), QStringLiteral("Внесенные изменения не были сохранены.\rСохранить изменения сейчас?"));
        EXPECT_EQ(form.isVisible(), c.stillOpen);
        EXPECT_EQ(name(), QString::fromUtf8(c.storedName));
    }
}

TEST_F(UserGroupFormsTest, AFailedValidationWarnsAndKeepsTheEditorOpen)
{
    TfrmEditUser form;
    // An id of -1 opens the editor for a user that has no row yet, which the window title
    // reflects.
    form.SetUserID(-1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Новый пользователь"));
    form.show();
    // Nothing was typed, so the check of the code fails first. The refusal reaches the user as a
    // message, and accept() returns with the window still open.
    form.accept();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Не указан код пользователя"));
}

TEST_F(UserGroupFormsTest, ThePreinstalledGroupsRowDisablesDeletionAndReadOnlyDisablesEverything)
{
    const int own = AddGroup(QStringLiteral("Обычная"));
    TGroupListForm form;
    // DefaultGroup and the delete button follow the current row, so each row is made current
    // before the two are compared.
    for (int row = 0; row < form.grdGroups->rowCount(); ++row) {
        form.grdGroups->setCurrentCell(row, 0);
        EXPECT_EQ(form.btnDelete->isEnabled(), !form.DefaultGroup);
        // The comparison above would also hold if the flag never changed. A group made by the test
        // and a preinstalled one pin down both of its values.
        if (form.CurrentGroupId() == own) {
            EXPECT_TRUE(form.btnDelete->isEnabled());
        }
        if (form.CurrentGroupId() == GroupId(QStringLiteral("Все справочники"))) {
            EXPECT_TRUE(form.DefaultGroup);
        }
    }
    // Read-only mode outweighs the row rule: all three buttons go grey whichever row the loop left
    // current.
    form.SetReadOnly(true);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Группы пользователей [Только чтение]"));
    for (QPushButton* button : {form.btnAdd, form.btnEdit, form.btnDelete})
        EXPECT_FALSE(button->isEnabled());

    TfrmUserList users;
    users.SetReadOnly(true);
    EXPECT_EQ(users.windowTitle(), QStringLiteral("Пользователи (только чтение)"));
    EXPECT_FALSE(users.btnDelete->isEnabled());
}

TEST_F(UserGroupFormsTest, ThePermissionsTreesRefuseAClickForAPreinstalledGroupAndRecordItOtherwise)
{
    AddGroup(QStringLiteral("Обычная"));
    TfrmPermissions form;
    form.show();
    // Making the row current is what switches the trees to that subject. The result lets the
    // caller stop at once when the name is not listed.
    const auto select = [&](const QString& name) {
        for (int row = 0; row < form.grdSubjects->rowCount(); ++row)
            if (form.grdSubjects->item(row, 1)->text() == name) {
                form.grdSubjects->setCurrentCell(row, 1);
                return true;
            }
        return false;
    };
    const int clients = Scalar(QStringLiteral("select rec_id from dictionaries where code = 'Clients'")).toInt();
    // Searched anew on each call, so no item pointer is kept across a change of subject. The
    // wildcard with the recursive flag reaches nested nodes too, and the dictionary id is read
    // from the user data of column 0.
    const auto clientsItem = [&]() -> QTreeWidgetItem* {
        for (QTreeWidgetItem* item : form.DictionaryFrame->RightsTree->findItems(
                 QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (item->data(0, Qt::UserRole).toInt() == clients)
                return item;
        return nullptr;
    };

    ASSERT_TRUE(select(QStringLiteral("Все справочники")));
    EXPECT_TRUE(form.pnRights->isVisibleTo(&form));
    ASSERT_NE(clientsItem(), nullptr);
    // The click asks for the opposite of whatever the group holds, so the check does not depend on
    // the rights it was installed with. A refused click must put the old mark back.
    const Qt::CheckState held = clientsItem()->checkState(0);
    clientsItem()->setCheckState(0, held == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    EXPECT_EQ(clientsItem()->checkState(0), held);

    ASSERT_TRUE(select(QStringLiteral("Обычная")));
    // A group just added holds no rights, so a clear mark here shows the tree now follows the new
    // subject.
    EXPECT_EQ(clientsItem()->checkState(0), Qt::Unchecked);
    clientsItem()->setCheckState(0, Qt::Checked);
    EXPECT_EQ(clientsItem()->checkState(0), Qt::Checked);
    // The click is recorded in the model at once; the database row is looked for after OK.
    EXPECT_TRUE(form.Model().Current()->DictionaryRightList.Holds(clients));
    form.btnOK->click();
    EXPECT_FALSE(form.isVisible());
    // Exactly one row is expected, for this pair of group and dictionary.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_users_dictionaries_rights where group_id = %1 "
                                    "and dictionary_rec_id = %2")
                         .arg(GroupId(QStringLiteral("Обычная")))
                         .arg(clients))
                  .toInt(),
              1);
}

TEST_F(UserGroupFormsTest, ThePermissionsWindowOpensWithTheSplittersWhereItWasClosed)
{
    // Kept outside the inner block because the first window is destroyed at its end, before the
    // second one is built. What the second window shows must therefore come from what the first
    // one saved.
    int actionWidth = 0;
    {
        TfrmPermissions form;
        form.resize(1000, 600);
        form.show();
        // A splitter shares out its real size in proportion to these numbers, so the resulting
        // width is read back below and not taken to be 260.
        form.VerticalSplitter->setSizes({260, 600});
        actionWidth = form.ActionFrame->width();
        form.reject();
    }
    TfrmPermissions again;
    again.show();
    EXPECT_EQ(again.size(), QSize(1000, 600));
    // Two pixels of tolerance leave room for rounding when the sizes are applied again.
    EXPECT_NEAR(again.ActionFrame->width(), actionWidth, 2);
}

TEST_F(UserGroupFormsTest, DeletingFromTheListsTakesTheRowAway)
{
    // Deletion is refused to a tester without rights, before any question is asked.
    GrantAll();
    const int user = AddUser(QStringLiteral("volkov"));
    const int group = AddGroup(QStringLiteral("Временная"));
    // Finds a row by the id in the user data of column 0. The -1 for an absent id serves both
    // checks below: the group is there before the deletion and gone after it.
    const auto rowOf = [](QTableWidget* grid, int id) {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->data(Qt::UserRole).toInt() == id)
                return row;
        return -1;
    };

    TfrmUserList users;
    // Locate moves the query to the user, and CurrentUserId follows that position, so no cell of
    // the grid has to be clicked.
    ASSERT_TRUE(users.Query().Locate(QStringLiteral("user_id"), user));
    EXPECT_EQ(users.CurrentUserId(), user);
    // Counted beforehand because the list also holds users this test did not add.
    const int shown = users.grdUsers->model()->rowCount();
    ASSERT_EQ(users.grdUsers->model()->columnCount(), 2);
    EXPECT_EQ(users.grdUsers->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Код пользователя"));
    EXPECT_EQ(users.grdUsers->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Имя пользователя"));
    messages.Answer(IDYES);
    users.btnDelete->click();
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Удалить пользователя «volkov»?"));
    EXPECT_EQ(users.grdUsers->model()->rowCount(), shown - 1);
    // The grid lost a row; this shows that the row lost was the deleted user's.
    EXPECT_FALSE(users.Query().Locate(QStringLiteral("user_id"), user));

    TGroupListForm groups;
    ASSERT_GE(rowOf(groups.grdGroups, group), 0);
    groups.grdGroups->setCurrentCell(rowOf(groups.grdGroups, group), 0);
    messages.Answer(IDYES);
    groups.btnDelete->click();
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Удалить группу «Временная»?"));
    EXPECT_EQ(rowOf(groups.grdGroups, group), -1);
}

TEST_F(UserGroupFormsTest, TheUsersAndSubjectsShowTheirColumnCaptionsWhole)
{
    // A long code makes the content, and not just the caption, decide how wide column 0 must be.
    AddUser(QStringLiteral("konstantinopolsky"));
    TfrmUserList users;
    users.show();
    EXPECT_EQ(CutColumnCaptions(users.grdUsers->horizontalHeader()), QStringList());
    // The comparison is strict because a cell needs some room beyond the bare text.
    EXPECT_GT(users.grdUsers->columnWidth(0),
              users.grdUsers->fontMetrics().horizontalAdvance(QStringLiteral("konstantinopolsky")))
        << "the longest code is whole";

    TfrmPermissions permissions;
    permissions.show();
    EXPECT_EQ(CutColumnCaptions(permissions.grdSubjects->horizontalHeader()), QStringList());
}

// Offers the lookups as static helpers that take the form or the tree, so one search serves both
// the document and the dictionary trees.
class PermissionsFormTest : public UserGroupFormsTest
{
protected:
    // Compares the name in column 1 and makes that row current, which switches the trees to the
    // subject. Returns false and leaves the selection alone when no row matches.
    static bool Select(TfrmPermissions& form, const QString& name)
    {
        for (int row = 0; row < form.grdSubjects->rowCount(); ++row)
            if (form.grdSubjects->item(row, 1)->text() == name) {
                form.grdSubjects->setCurrentCell(row, 1);
                return true;
            }
        return false;
    }
    // Visits nodes at every depth and returns the first whose id matches, or nullptr when there is
    // none.
    static QTreeWidgetItem* ItemOf(QTreeWidget* tree, int id)
    {
        for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (item->data(0, Qt::UserRole).toInt() == id)
                return item;
        return nullptr;
    }
};

TEST_F(PermissionsFormTest, ATunableCategoryAsksBeforeItsCheckMarkChanges)
{
    AddGroup(QStringLiteral("Обычная"));
    // Inserted before the window is built, so that the tree loads it. The statement returns the
    // new id, which later finds the node.
    const int category = Scalar(QStringLiteral("insert into doc_categories (caption, code, tuneable, expandable, "
                                               "sort_order) values ('Своя', 'ownTunable', 'Y', 'N', 999) "
                                               "returning doc_category_id"))
                             .toInt();
    TfrmPermissions form;
    form.show();
    ASSERT_TRUE(Select(form, QStringLiteral("Обычная")));
    QTreeWidgetItem* item = ItemOf(form.DocFrame->RightsTree, category);
    ASSERT_NE(item, nullptr);
    // The button for more settings depends on the current node, so the category is made current
    // first.
    form.DocFrame->RightsTree->setCurrentItem(item);
    EXPECT_TRUE(form.btnMore->isEnabled());

    // The question comes up inside setCheckState, so each answer is set before the click. After No
    // the mark must be back to unchecked, which lets the same click be repeated with Yes.
    messages.Answer(IDNO);
    item->setCheckState(0, Qt::Checked);
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Выбрать все разрешения этого узла?"));
    EXPECT_EQ(messages.Messages().back().caption, QStringLiteral("Внимание"));
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    messages.Answer(IDYES);
    item->setCheckState(0, Qt::Checked);
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_TRUE(form.Model().Current()->CategoryRightList.Holds(category));
}

TEST_F(PermissionsFormTest, AFailingOkKeepsTheWindowOpenWithTheFailureJournaled)
{
    AddGroup(QStringLiteral("Обычная"));
    // Makes the database refuse inserts into this table. The click itself still succeeds, since it
    // changes only the model; the failure comes when OK writes the rights.
    FailOn(QStringLiteral("s_users_dictionaries_rights"), QStringLiteral("insert"));
    const int clients = Scalar(QStringLiteral("select rec_id from dictionaries where code = 'Clients'")).toInt();
    TfrmPermissions form;
    form.show();
    ASSERT_TRUE(Select(form, QStringLiteral("Обычная")));
    ItemOf(form.DictionaryFrame->RightsTree, clients)->setCheckState(0, Qt::Checked);
    form.btnOK->click();
    EXPECT_TRUE(form.isVisible());
    // The parts after the action text are the group, the old value, the new value and the outcome.
    // A right being added has no old value, hence the empty part, and N marks the attempt as
    // failed.
    EXPECT_EQ(Journal(), QStringList{QStringLiteral("7|Добавлен доступ к справочнику|Обычная||%1|N")
                                         .arg(Scalar(QStringLiteral("select name from dictionaries where rec_id = %1")
                                                         .arg(clients))
                                                  .toString())});
}

} // namespace
