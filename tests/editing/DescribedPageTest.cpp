// A described page tells its rules when the user leaves an edit: a text, an
// amount or a date, so that the checks and the required marks that follow
// the value are weighed as the value is written, not at the next check; and
// when a code edit's lookup button is pressed. A code edit described as typed
// only has no button, one described so no lookup as it is typed.
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/PageDescription.h"

#include <QApplication>
#include <QFocusEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The events heard, "<control>:<event>" each.
class TRecordingRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage&, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (event == TControlEvent::Left)
            heard << control + QStringLiteral(":left");
    }
    void ButtonClicked(TfrmDescribedPage&, const QString& control) const override
    {
        heard << control + QStringLiteral(":button");
    }
    mutable QStringList heard;
};
TRecordingRules gRecording;

const TPanelDesc kPanels_DescribedPageTest[] = {{.name = "pnMain", .kind = TPanelKind::Column, .order = 10}};
const TFieldDesc kFields_DescribedPageTest[] = {
    {.name = "edText", .column = "text_col", .caption = "Текст", .panel = "pnMain", .order = 10, .length = 10},
    {.name = "edAmount", .column = "amount", .caption = "Сумма", .kind = TFieldKind::Decimal, .panel = "pnMain",
     .order = 20, .precision = 13, .scale = 2},
    {.name = "edDate", .column = "day", .caption = "Дата", .kind = TFieldKind::Date, .panel = "pnMain", .order = 30},
    {.name = "edCode", .column = "code", .caption = "Код", .kind = TFieldKind::Code, .panel = "pnMain", .order = 40},
    {.name = "edTyped", .column = "typed", .caption = "Код", .kind = TFieldKind::Code, .panel = "pnMain", .order = 50,
     .noButton = true},
    {.name = "edSlow", .column = "slow", .caption = "Код", .kind = TFieldKind::Code, .panel = "pnMain", .order = 60,
     .noFastFind = true},
};
const TPageTable kPage_DescribedPageTest{.id = "t_events", .table = "tbody", .panels = kPanels_DescribedPageTest,
                                         .fields = kFields_DescribedPageTest, .rules = &gRecording};
const TPageTable* const kTables_DescribedPageTest[] = {&kPage_DescribedPageTest};

// The user enters the edit, types the text and leaves it with Tab.
void TypeAndLeave(QLineEdit& edit, const QString& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &in);
    edit.setText(text);
    edit.setModified(true);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &out);
    QApplication::processEvents();
}

TEST(DescribedPageTest, LeavingATextAnAmountOrADateTellsTheRulesOnce)
{
    TfrmDescribedPage page(ReadPageDescription(kTables_DescribedPageTest, QStringLiteral("t_events")));
    ASSERT_NE(page.Control<TkvbDBEdit>(QStringLiteral("edText")), nullptr);
    ASSERT_NE(page.Control<TDBBCDStringEdit>(QStringLiteral("edAmount")), nullptr);
    ASSERT_NE(page.Control<TkvbDBDateEdit>(QStringLiteral("edDate")), nullptr);
    gRecording.heard.clear();
    TypeAndLeave(*page.Control<QLineEdit>(QStringLiteral("edText")), QStringLiteral("abc"));
    TypeAndLeave(*page.Control<QLineEdit>(QStringLiteral("edAmount")), QStringLiteral("12.5"));
    TypeAndLeave(*page.Control<QLineEdit>(QStringLiteral("edDate")), QStringLiteral("01.02.2026"));
    EXPECT_EQ(gRecording.heard,
              (QStringList{QStringLiteral("edText:left"), QStringLiteral("edAmount:left"), QStringLiteral("edDate:left")}));
}

TEST(DescribedPageTest, ACodeEditTellsItsButtonAndOneTypedOnlyHasNone)
{
    TfrmDescribedPage page(ReadPageDescription(kTables_DescribedPageTest, QStringLiteral("t_events")));
    auto* code = page.Control<TDBCodeEdit>(QStringLiteral("edCode"));
    auto* typed = page.Control<TDBCodeEdit>(QStringLiteral("edTyped"));
    auto* slow = page.Control<TDBCodeEdit>(QStringLiteral("edSlow"));
    ASSERT_TRUE(code && typed && slow);
    EXPECT_FALSE(code->TableReadOnly());
    EXPECT_TRUE(code->FastFind());
    EXPECT_TRUE(typed->TableReadOnly());
    EXPECT_TRUE(typed->Button()->isHidden());
    EXPECT_TRUE(typed->FastFind());
    EXPECT_FALSE(slow->TableReadOnly());
    EXPECT_FALSE(slow->FastFind());
    gRecording.heard.clear();
    // No body is open: the edit refuses its dialog, the rules hear the press all the same.
    code->Button()->click();
    QApplication::processEvents();
    EXPECT_EQ(gRecording.heard, QStringList{QStringLiteral("edCode:button")});
}

} // namespace
