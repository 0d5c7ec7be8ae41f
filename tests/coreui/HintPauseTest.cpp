// The program's hint pause: a hint asked for stays shown as long as the pause
// says, and the hint's own length rules again once the pause is given back.
#include "coreui/HintPause.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Asks the widget for its hint as the mouse resting on it would.
void AskHint_HintPauseTest(QWidget& widget)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&widget, &help);
}

TEST(HintPause, AHintStaysAsLongAsTheProgramsPauseAndItsOwnLengthOnceThePauseIsGivenBack)
{
    const int before = HintHidePause();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* hinted = new QLineEdit(&window);
    hinted->setToolTip(QStringLiteral("Номер телефона: +7-(495)123-45-67"));
    // An edit without a hint of its own shows its parent's.
    auto* plain = new QLineEdit(&window);
    window.setToolTip(QStringLiteral("Окно"));
    layout->addWidget(hinted);
    layout->addWidget(plain);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    SetHintHidePause(300);
    EXPECT_EQ(HintHidePause(), 300);
    for (QWidget* asked : {static_cast<QWidget*>(hinted), static_cast<QWidget*>(plain)}) {
        AskHint_HintPauseTest(*asked);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), asked == hinted ? hinted->toolTip() : window.toolTip());
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000)) << "hidden after the pause";
    }

    // Given back: a short hint stays the ten seconds Qt gives it.
    SetHintHidePause(-1);
    EXPECT_EQ(HintHidePause(), -1);
    AskHint_HintPauseTest(*hinted);
    QTest::qWait(1500);
    EXPECT_TRUE(QToolTip::isVisible());
    QToolTip::hideText();
    SetHintHidePause(before);
}

} // namespace
