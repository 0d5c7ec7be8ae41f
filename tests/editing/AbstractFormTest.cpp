#include "editing/forms/AbstractForm.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class CountingForm : public TAbstract_Form
{
public:
    int shown = 0;

protected:
    void prcAfterShow(QObject* sender) override
    {
        EXPECT_EQ(sender, this);
        EXPECT_TRUE(isVisible());
        ++shown;
    }
};

TEST(AbstractForm, AfterShowRunsOncePerShowing)
{
    CountingForm form;
    new QLineEdit(&form);

    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.shown, 1);
    form.hide();
    EXPECT_EQ(form.shown, 1);
    form.show();
    EXPECT_EQ(form.shown, 2);

    // Replaced: the form's own handler no longer runs; emptied: nothing runs.
    int replaced = 0;
    form.AfterShow = [&](QObject*) { ++replaced; };
    form.hide();
    form.show();
    form.AfterShow = nullptr;
    form.hide();
    form.show();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(form.shown, 2);
}

// Shown, the form visits its edits top to bottom, whatever order they were made in.
TEST(AbstractForm, ShowingArrangesTheTabOrderByPosition)
{
    TAbstract_Form form;
    form.resize(300, 200);
    auto* lower = new QLineEdit(&form);
    lower->setGeometry(0, 120, 100, 20);
    auto* upper = new QLineEdit(&form);
    upper->setGeometry(0, 20, 100, 20);
    form.show();
    EXPECT_EQ(form.nextInFocusChain(), upper);
    EXPECT_EQ(upper->nextInFocusChain(), lower);
}

} // namespace
