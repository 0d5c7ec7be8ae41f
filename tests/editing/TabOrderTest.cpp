// The tab order renumbered by the controls' positions.

#include "editing/controls/TabOrder.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TabOrder, PositionsCompareInStepsOfFive)
{
    // Coordinates are compared in whole steps of 5. Tops 10 and 12 both fall in step 2 and make
    // one row, so the left edges decide: 100 is step 20 against 0, which gives 1. Left edges 0 and
    // 3 share step 0, hence the result 0.
    const struct
    {
        QRect a, b;
        int order;
    } cases[] = {
        {QRect(100, 10, 50, 20), QRect(0, 40, 50, 20), -1},  // wholly above
        {QRect(0, 40, 50, 20), QRect(100, 10, 50, 20), 1},
        {QRect(100, 10, 50, 20), QRect(0, 12, 50, 20), 1},    // same row, cut to 5: right of it
        {QRect(0, 10, 50, 20), QRect(100, 14, 50, 20), -1},
        {QRect(0, 10, 50, 20), QRect(3, 11, 50, 20), 0},      // the same place after cutting
        {QRect(0, 0, 200, 100), QRect(10, 10, 20, 20), 0},    // one holds the other
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareTabPositions(c.a, c.b), c.order) << c.a.x() << "," << c.a.y();
}

TEST(TabOrder, EqualPositionsKeepTheirOrder)
{
    // Built at full size in one go, because a QWidget can be neither copied nor moved and the
    // vector could not grow later.
    std::vector<QWidget> widgets(6);
    // Widgets 1, 2 and 3 all fall in the step at 0, 0 and must stay in that order, although 3 lies
    // left of 2. The same holds for 0 and 5 in the row at 50.
    const QRect rects[] = {QRect(0, 50, 10, 10), QRect(0, 0, 10, 10), QRect(2, 1, 10, 10),
                           QRect(1, 2, 10, 10),  QRect(50, 0, 10, 10), QRect(0, 52, 10, 10)};
    TControlsInfo info;
    for (std::size_t i = 0; i < widgets.size(); ++i)
        info.push_back({&widgets[i], rects[i]});
    SortByTabPosition(info);
    std::vector<QWidget*> order;
    for (const TControlInfo& i : info)
        order.push_back(i.Control);
    EXPECT_EQ(order, std::vector<QWidget*>({&widgets[1], &widgets[2], &widgets[3], &widgets[4], &widgets[0],
                                            &widgets[5]}));
}

TEST(TabOrder, AWindowsEditsAreVisitedRowByRowThroughTheirPanels)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 100, 300, 50);
    auto* bottomLeft = new QLineEdit(panel);
    // Relative to the panel: the edit stands at 110 in the form, so its small top of 10 must not
    // place it in the upper row.
    bottomLeft->setGeometry(0, 10, 100, 20);
    auto* topRight = new QLineEdit(&form);
    topRight->setGeometry(150, 10, 100, 20);
    auto* topLeft = new QLineEdit(&form);
    topLeft->setGeometry(0, 12, 100, 20);
    auto* bottomRight = new QLineEdit(panel);
    bottomRight->setGeometry(150, 10, 100, 20);
    ArrangeTabOrder(&form);
    EXPECT_EQ(topLeft->nextInFocusChain(), topRight);
    // The chain goes straight into the panel's first edit, with no stop at the panel.
    EXPECT_EQ(topRight->nextInFocusChain(), bottomLeft);
    EXPECT_EQ(bottomLeft->nextInFocusChain(), bottomRight);
}

// A window opens on the first control of the order, also when that control was
// made last (the chain then already runs round the window in the right cycle).
TEST(TabOrder, AShownWindowOpensOnTheUpperControl)
{
    for (const int count : {2, 3}) {
        QDialog form;
        form.resize(300, 200);
        std::vector<QLineEdit*> edits;
        for (int i = 0; i < count; ++i) {
            edits.push_back(new QLineEdit(&form));
            // Each edit is placed 50 above the one before, so the last made is the uppermost and
            // the chain must run against the order of creation.
            edits.back()->setGeometry(0, 150 - 50 * i, 100, 20);
        }
        form.show();
        ArrangeTabOrder(&form);
        QWidget* w = &form;
        for (int i = count - 1; i >= 0; --i) {
            w = w->nextInFocusChain();
            EXPECT_EQ(w, edits[i]) << count << " edits, place " << count - 1 - i;
        }
        EXPECT_EQ(form.focusPolicy(), Qt::NoFocus);
    }
}

} // namespace
