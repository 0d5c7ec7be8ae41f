/*
 * Makes controls blink red for an error and checks that their own look comes back afterwards. The
 * fixture's Highlight builds an error info for some controls and runs HighlightError, while the
 * focus test starts a TBlinker itself. A blink shows as a child TBlinker with a running timer,
 * which EndBlink finds and finishes by hand, so the tests need not wait. The order is to save the
 * look, highlight, compare the lit look, end the blink and compare again.
 */
#include "editing/checks/ErrorHighlight.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/Frame.h"

#include "GridTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A frame with a collapsible part that counts how often it was opened.
class CollapsingFrame : public TFrame
{
public:
    using TFrame::TFrame;
    void FullExpand() override { ++expanded; }
    int expanded = 0;
};

// The blinker running on the control (null when none is).
TBlinker* RunningBlinker(QWidget* control)
{
    // Searches direct children, so that a blinker on a nested control is not taken for this
    // control's own.
    for (TBlinker* b : control->findChildren<TBlinker*>(Qt::FindDirectChildrenOnly))
        if (b->Timer().isActive())
            return b;
    return nullptr;
}

// The blink's end, as the timer brings it after its 600 ms.
void EndBlink(QWidget* control)
{
    TBlinker* blinker = RunningBlinker(control);
    ASSERT_NE(blinker, nullptr);
    EXPECT_EQ(blinker->Timer().interval(), 600);
    EXPECT_TRUE(blinker->Timer().isSingleShot());
    // QTimer answers a timer event only when the id is its own, so the event carries the running
    // timer's id.
    QTimerEvent event(blinker->Timer().timerId());
    QCoreApplication::sendEvent(&blinker->Timer(), &event);
    // Objects given to deleteLater would wait for an event loop; sending their events here removes
    // them before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RunningBlinker(control), nullptr);
}

const QColor kRed(Qt::red);

class ErrorHighlight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rows = MakeRows({Def("code", ftString, 10), Def("name", ftString, 20)},
                        {{"A1", "Первый"}, {"B2", "Второй"}, {"C3", "Третий"}});
        grid.SetDataSet(rows.get());
    }

    // Highlights a result for the controls through the default of the error list.
    void Highlight(const QList<QWidget*>& controls, const QString& keyFields = {}, const QVariantList& keyValues = {})
    {
        TDefaultErrorInfo info(etError, QStringLiteral("Ошибка"));
        info.SetResponsibleControls(controls);
        info.KeyFields = keyFields;
        info.KeyValues = keyValues;
        info.HighlightError(false);
    }

    // Declared before the grid, so it is destroyed after it and the grid does not outlive its
    // data.
    std::unique_ptr<TKVBClientDataSet> rows;
    TFiltereddxDBGrid grid;
};

TEST_F(ErrorHighlight, AGridBlinksOnTheLocatedRowElseWhole)
{
    const QColor base = grid.palette().color(QPalette::Base);
    const QColor selection = grid.palette().color(QPalette::Active, QPalette::Highlight);
    ASSERT_NE(base, kRed);

    struct Case
    {
        const char* what;
        QString keyFields;
        QVariantList keyValues;
        bool rowFound;
    };
    // Field names are separated by semicolons and pair with the values in order: code;name with C3
    // and "Третий" finds row three. Z9 is in no row and kod is no field, so both fall back to the
    // whole grid.
    const Case cases[] = {
        {"row found", "code", {"B2"}, true},
        {"two key fields", "code;name", {"C3", "Третий"}, true},
        {"no such row", "code", {"Z9"}, false},
        {"a field the rows lack", "kod", {"B2"}, false},
        {"no key", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from row one, as a hit leaves the cursor on the found row; a miss must
        // then still give RecNo 1.
        rows->First();
        Highlight({&grid}, c.keyFields, c.keyValues);
        const QPalette lit = grid.palette();
        if (c.rowFound) {
            EXPECT_EQ(rows->FieldByName("code").AsString(), c.keyValues.first().toString());
            EXPECT_EQ(grid.currentIndex().row(), rows->CurrentRow());
            EXPECT_EQ(lit.color(QPalette::Active, QPalette::Highlight), kRed);
            EXPECT_EQ(lit.color(QPalette::Inactive, QPalette::Highlight), kRed);
            EXPECT_EQ(lit.color(QPalette::Base), base);
        } else {
            EXPECT_EQ(rows->RecNo(), 1);
            EXPECT_EQ(lit.color(QPalette::Base), kRed);
            EXPECT_EQ(lit.color(QPalette::Active, QPalette::Highlight), selection);
        }
        EndBlink(&grid);
        EXPECT_EQ(grid.palette().color(QPalette::Base), base);
        EXPECT_EQ(grid.palette().color(QPalette::Active, QPalette::Highlight), selection);
    }
}

TEST_F(ErrorHighlight, FramesOpenThenEachControlBlinksInItsWay)
{
    QWidget page;
    auto* outer = new CollapsingFrame(&page);
    auto* inner = new CollapsingFrame(outer);
    auto* edit = new QLineEdit(inner);
    auto* button = new QPushButton(QStringLiteral("Счета"), &page);
    QPalette own = edit->palette();
    own.setColor(QPalette::Base, Qt::yellow);
    edit->setPalette(own);
    const QFont font = button->font();

    // The edit lies in inner, which lies in outer, so both open once; the button sits directly on
    // the page.
    Highlight({edit, button});
    EXPECT_EQ(outer->expanded, 1);
    EXPECT_EQ(inner->expanded, 1);
    EXPECT_EQ(edit->palette().color(QPalette::Base), kRed);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), kRed);
    EXPECT_TRUE(button->font().bold());

    // A second blink before the first ended takes the control's own look, not the red.
    Highlight({edit});
    EndBlink(edit);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    // The attribute shows that the yellow palette is set on the edit itself and not inherited.
    EXPECT_TRUE(edit->testAttribute(Qt::WA_SetPalette));
    EndBlink(button);
    EXPECT_EQ(button->font(), font);
    EXPECT_NE(button->palette().color(QPalette::ButtonText), kRed);
}

TEST_F(ErrorHighlight, AResultWithoutControlsDoesNothing)
{
    QWidget page;
    auto* frame = new CollapsingFrame(&page);
    auto* edit = new QLineEdit(frame);
    TDefaultErrorInfo info(etWarning, QStringLiteral("Предупреждение"));
    info.SetResponsibleControls({edit});
    // Deleted after being handed over: the info must notice this, and the frame around it must
    // stay shut.
    delete edit;
    info.HighlightError(true);
    Highlight({});
    EXPECT_EQ(frame->expanded, 0);
    EXPECT_TRUE(frame->findChildren<TBlinker*>().isEmpty());
}

TEST_F(ErrorHighlight, TheFocusGoesToTheControlAtTheEndWhenAsked)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* typing = new QLineEdit(&window);
    auto* faulty = new QLineEdit(&window);
    layout->addWidget(typing);
    layout->addWidget(faulty);
    window.show();
    window.activateWindow();
    // Focus is held by a widget of the active window, so without activation both hasFocus checks
    // would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    typing->setFocus();

    TBlinker::GetBlinker(faulty, true, {}, {})->Blink();
    EXPECT_TRUE(typing->hasFocus());
    EndBlink(faulty);
    EXPECT_TRUE(faulty->hasFocus());
}

} // namespace
