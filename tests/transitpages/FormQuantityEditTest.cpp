// The quantity dialog of the basket: OK with a refused quantity keeps it open
// with the reason, an accepted one closes it with the quantity typed.
#include "pages/transit/basket/FormQuantityEdit.h"

#include "core/MsgDialogs.h"
#include "editing/controls/BcdEdits.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each row gets a fresh dialog and its own recording message service, so a refusal is counted from
// zero and one row cannot affect the next. The limit is set first, then the text, then OK is
// clicked as a user would.
TEST(FormQuantityEditTest, OkWithARefusedQuantityKeepsTheDialogOpenWithItsReason)
{
    const struct
    {
        // Both are UTF-8 text, not numbers. An empty bound sets no limit, so 500 passes, while 10
        // against "9,5" is refused.
        const char *typed, *bound;
        bool accepted;
        const char* reason;
    } cases[] = {
        {"", "10", false, "Количество не может быть пустым!"},
        {"0", "10", false, "Количество не может быть пустым!"},
        {"11", "10", false, "Количество не может превышать допустимого остатка!"},
        {"10", "10", true, ""},
        {"10", "9,5", false, "Количество не может превышать допустимого остатка!"},
        {"500", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.bound);
        RecordingMessageService messages;
        ScopedMessageService scope(messages);
        TFormQuantityEdit dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Внимание!"));
        EXPECT_EQ(dialog.lbQuantity->text(), QStringLiteral("Введите количество"));
        dialog.SetMaxQuantity(QString::fromUtf8(c.bound));
        dialog.show();
        dialog.edQuantity->setText(QString::fromUtf8(c.typed));
        dialog.btOk->click();
        // Accepted means closed as well; a refused row makes the whole expression false.
        EXPECT_EQ(dialog.result() == QDialog::Accepted && !dialog.isVisible(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
            EXPECT_EQ(dialog.Quantity(), QString::fromUtf8(c.typed));
        } else {
            // A fatal assertion, because front() on an empty list is undefined.
            ASSERT_EQ(messages.Texts().size(), 1);
            EXPECT_TRUE(messages.Texts().front().contains(QString::fromUtf8(c.reason)))
                << messages.Texts().front().toStdString();
            EXPECT_TRUE(dialog.isVisible());
        }
        // The qualified call bypasses any override of done(), so a dialog still open after a
        // refusal closes here directly.
        dialog.QDialog::done(QDialog::Rejected);
    }
}

} // namespace
