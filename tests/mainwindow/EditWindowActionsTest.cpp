/*
 * Checks two views of the main window's actions that the edit window relies on. The first test
 * builds an action list under a plain QObject, turns it into directory menu items and finds them
 * by object name; the second calls the edit window's port while the global frmMain is null.
 */
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/EditWindowActions.h"
#include "mainwindow/MainForm.h"

#include <QAction>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// The directory menu as the edit window copies it: each item's directory type
// as its tag, the directory update and the separator before it marked.
TEST(EditWindowActions, TheDirectoryMenuCarriesTagsAndMarksTheUpdate)
{
    QObject owner;
    TActionList actions(&owner);
    const QList<TDirectoryMenuItem> items = DirectoryMenuItemsOf(actions);
    const auto at = [&](const char* name) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].action && items[i].action->objectName() == QLatin1String(name))
                return i;
        return -1;
    };
    const int update = at("acUpdateDictionaries");
    // Zero is refused as well as -1, because the next checks read the item at update - 1.
    ASSERT_GT(update, 0);
    EXPECT_EQ(items[update].tag, kDirectoryUpdateTag);
    EXPECT_EQ(items[update - 1].action, nullptr) << "the separator before the update";
    // The shared tag keeps this separator out of the count below, which takes tag 0 only.
    EXPECT_EQ(items[update - 1].tag, kDirectoryUpdateTag);
    EXPECT_EQ(items[at("acDirSecurity")].tag, 1);
    EXPECT_EQ(items[at("acDirOwnerList")].tag, 25);
    EXPECT_FALSE(items[at("acDirOwnerList")].visible) << "hidden in the main menu, hidden in the copy";
    int separators = 0;
    for (const TDirectoryMenuItem& item : items)
        if (!item.action && item.tag == 0)
            ++separators;
    EXPECT_EQ(separators, 3) << "the other separators carry no tag";
}

TEST(EditWindowActions, WithoutAMainWindowThereIsNothingToBindOrRefresh)
{
    ASSERT_EQ(frmMain, nullptr);
    TMainWindowEditActions actions;
    EXPECT_EQ(actions.Action(QStringLiteral("acSyntaxCheck")), nullptr);
    EXPECT_TRUE(actions.DirectoryMenuItems().isEmpty());
    // Nothing is expected of these two calls except that they return with no main form.
    actions.RefreshDocActions(7);
    actions.UpdateDirectoryActions(true);
}

} // namespace
