#include "editing/forms/FitControlHeights.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

QWidget* Place(QWidget* w, int top, int height)
{
    w->setGeometry(10, top, 200, height);
    return w;
}

// A page: a panel holding an edit and a group whose only child is hidden, an
// emptied panel, a hidden panel, and a combo box (its parts are no content).
TEST(FitControlHeights, ShrinksNestedContainersToTheirVisibleContent)
{
    QWidget page;
    auto* panel = Place(new QFrame(&page), 10, 300);
    Place(new QLineEdit(panel), 5, 20);
    auto* group = Place(new QFrame(panel), 40, 100);
    Place(new QLabel(QStringLiteral("Счет"), group), 10, 15)->hide();
    auto* emptied = Place(new QFrame(&page), 320, 80);
    Place(new QLineEdit(emptied), 0, 20)->hide();
    auto* hidden = Place(new QFrame(&page), 500, 90);
    Place(new QLineEdit(hidden), 0, 20);
    hidden->hide();
    auto* combo = new QComboBox(&page);
    combo->setEditable(true);
    Place(combo, 410, 25);

    // The panel: its edit ends at 25, its group (all children hidden) counts
    // with its top only and is shrunk to 2.
    EXPECT_EQ(FitControlHeights(&page), 435);
    EXPECT_EQ(group->height(), 2);
    EXPECT_EQ(panel->height(), 42);
    EXPECT_EQ(emptied->height(), 2);
    EXPECT_EQ(hidden->height(), 90);
    EXPECT_EQ(combo->height(), 25);

    // Taller content than the container: the container stays as it is.
    QWidget small;
    auto* tight = Place(new QFrame(&small), 0, 10);
    Place(new QLineEdit(tight), 4, 20);
    EXPECT_EQ(FitControlHeights(&small), 24);
    EXPECT_EQ(tight->height(), 10);

    QWidget none;
    EXPECT_EQ(FitControlHeights(&none), 0);
}

} // namespace
