// The block that folds to its header: its height and the notice the page
// takes to fit its own height.
#include "editing/controls/CollapsePanel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

TEST(CollapsePanelTest, FoldingHidesTheBlockShrinksThePanelAndTellsOnlyOfChanges)
{
    TCollapsePanel panel;
    panel.SetCaption(QStringLiteral("Информация о конечном отправителе"));
    for (int i = 0; i < 3; ++i)
        panel.ContentLayout()->addWidget(new QLineEdit(panel.Content()));
    QSignalSpy resized(&panel, &TCollapsePanel::Resized);
    EXPECT_EQ(panel.Header()->text(), QStringLiteral("Информация о конечном отправителе"));
    EXPECT_FALSE(panel.Collapsed());
    const int open = panel.PanelHeight();

    panel.SetCollapsed(true);
    EXPECT_TRUE(panel.Collapsed());
    EXPECT_TRUE(panel.Content()->isHidden());
    EXPECT_EQ(panel.PanelHeight(), panel.Header()->sizeHint().height());
    EXPECT_LT(panel.PanelHeight(), open);
    panel.SetCollapsed(true);
    EXPECT_EQ(resized.count(), 1);

    // The header opens it again.
    panel.Header()->click();
    EXPECT_FALSE(panel.Collapsed());
    EXPECT_FALSE(panel.Content()->isHidden());
    EXPECT_EQ(panel.PanelHeight(), open);
    EXPECT_EQ(resized.count(), 2);
}
