// The dialog that asks for one of a few variants.
#include "directories/items/OneOfChoice.h"

#include "../testsupport/QStringPrinter.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The order matters: the dialog answers with the position in this list, so the first text is 0 and
// the second is 1.
const QStringList kKinds{QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")};
const QString kPrompt = QStringLiteral("Выберите один из перечисленных вариантов");

// Runs the answer on the choice dialog once it is shown modally.
int Answer(const std::function<void(TOneOfChoiceForm&)>& answer)
{
    // SelectOneOf blocks until the dialog closes, so the answer has to be queued before it. The
    // zero timer fires once the dialog's own event loop is running, when the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [answer] {
        auto* form = qobject_cast<TOneOfChoiceForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        answer(*form);
        // An answer that stops at a failed assertion leaves the dialog open. Rejecting it ends the
        // modal loop, so the test fails instead of hanging.
        if (form->isVisible())
            form->reject();
    });
    return SelectOneOf(kKinds, 2, kPrompt);
}

QRadioButton* Variant(TOneOfChoiceForm& form, const QString& text)
{
    for (auto* radio : form.findChildren<QRadioButton*>())
        if (radio->text() == text)
            return radio;
    return nullptr;
}

TEST(OneOfChoice, AnswersTheZeroBasedIndexOfTheChosenVariantOrMinusOneOnCancel)
{
    const struct
    {
        const char* variant; // none: nothing chosen
        bool ok;
        int expected;
    } cases[] = {
        {"Юридическое лицо", true, 0},
        {"Физическое лицо", true, 1},
        {"Физическое лицо", false, -1},
        {nullptr, false, -1},
    };
    for (const auto& c : cases) {
        // Capturing c by reference works because Answer returns only after the dialog has closed.
        const int index = Answer([&c](TOneOfChoiceForm& form) {
            EXPECT_EQ(form.Prompt(), kPrompt);
            if (c.variant) {
                QRadioButton* radio = Variant(form, QString::fromUtf8(c.variant));
                ASSERT_NE(radio, nullptr);
                radio->click();
            }
            (c.ok ? form.btOk : form.btCancel)->click();
        });
        EXPECT_EQ(index, c.expected) << (c.variant ? c.variant : "none") << c.ok;
    }
}

// OK is enabled exactly while something is chosen: it starts disabled, index 1 enables it, and
// going back to -1 disables it again.
TEST(OneOfChoice, OkWaitsForAVariant)
{
    TOneOfChoiceForm form;
    form.SetVariants(kKinds, 2);
    EXPECT_FALSE(form.btOk->isEnabled());
    EXPECT_EQ(form.ItemIndex(), -1);
    form.SetItemIndex(1);
    EXPECT_TRUE(form.btOk->isEnabled());
    EXPECT_EQ(form.ItemIndex(), 1);
    form.SetItemIndex(-1);
    EXPECT_FALSE(form.btOk->isEnabled());
    // New variants replace the old ones and leave nothing chosen.
    form.SetVariants({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2);
    // Three and not five: the two old buttons must be gone at once, since buttons only waiting for
    // deleteLater would still be found.
    EXPECT_EQ(form.findChildren<QRadioButton*>().size(), 3);
    EXPECT_FALSE(form.btOk->isEnabled());
}

} // namespace
