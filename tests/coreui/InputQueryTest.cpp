/*
 * Checks the dialog that asks for one line of text on three levels: the rounding arithmetic, the
 * rectangles computed from font measures, and the finished dialog. The layout test hands in its
 * own character sizes, so no window is needed and the fonts of the machine do not matter there.
 * The last test goes through InputQueryEx with a ScopedDialogRunner in the user's place, and looks
 * at both the answer and the value passed in.
 */
#include "coreui/DialogRunner.h"
#include "coreui/InputQuery.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(InputQueryTest, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDiv(180, 7, 4), 315);
    EXPECT_EQ(MulDiv(63, 13, 8), 102);   // 102.375
    EXPECT_EQ(MulDiv(8, 13, 8), 13);
    EXPECT_EQ(MulDiv(19, 13, 8), 31);    // 30.875
    EXPECT_EQ(MulDiv(5, 1, 2), 3);       // 2.5
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    // A zero divisor gives -1 and is not divided by.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(InputQueryTest, LayoutInFontUnits)
{
    struct Case
    {
        const char* name;
        int width;
        QSize prompt;
        TInputQueryLayout expected;
    };
    // cx 7, cy 13, the text "Ag" 13 high.
    const Case cases[] = {
        {"default width, one-line prompt", 0, QSize(100, 13),
         {QSize(315, 102), QRect(14, 13, 287, 13), QRect(14, 31, 287, 20), QRect(64, 67, 88, 23),
          QRect(162, 67, 88, 23)}},
        {"default width, three-line prompt grows the dialog", 0, QSize(280, 39),
         {QSize(315, 128), QRect(14, 13, 287, 39), QRect(14, 57, 287, 20), QRect(64, 93, 88, 23),
          QRect(162, 93, 88, 23)}},
        {"given width: the edit spans it", 400, QSize(100, 13),
         {QSize(400, 102), QRect(14, 13, 372, 13), QRect(14, 31, 372, 20), QRect(107, 67, 88, 23),
          QRect(205, 67, 88, 23)}},
        {"a prompt wider than the label widens the dialog", 200, QSize(250, 13),
         {QSize(278, 102), QRect(14, 13, 250, 13), QRect(14, 31, 250, 20), QRect(46, 67, 88, 23),
          QRect(144, 67, 88, 23)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With 14 kept free on either side, a prompt of 250 needs 250 + 28 = 278 and so overrules
        // the given 200. The buttons stay centred as a pair: (315 - 88 - 10 - 88) / 2 gives 64. A
        // prompt of 39 instead of 13 moves everything below it, and the dialog's height, by 26.
        const TInputQueryLayout l = ComputeInputQueryLayout(7, 13, c.width, c.prompt, 13);
        EXPECT_EQ(l.client, c.expected.client);
        EXPECT_EQ(l.label, c.expected.label);
        // The edit is compared by corner and width; its height is left out.
        EXPECT_EQ(l.edit.topLeft(), c.expected.edit.topLeft());
        EXPECT_EQ(l.edit.width(), c.expected.edit.width());
        EXPECT_EQ(l.ok, c.expected.ok);
        EXPECT_EQ(l.cancel, c.expected.cancel);
    }
}

TEST(InputQueryTest, DialogShowsValueRequiredColourAndPassword)
{
    // A null QChar means no password mask, so the echo mode stays normal; the second dialog passes
    // a star and gets the password mode.
    TInputQueryDialog plain(QStringLiteral("Поиск"), QStringLiteral("Номер документа"), QStringLiteral("123"), 0, false,
                            QChar());
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Поиск"));
    EXPECT_EQ(plain.Prompt()->text(), QStringLiteral("Номер документа"));
    EXPECT_EQ(plain.Edit()->text(), QStringLiteral("123"));
    EXPECT_EQ(plain.Edit()->selectedText(), QStringLiteral("123"));
    EXPECT_EQ(plain.Edit()->maxLength(), 255);
    EXPECT_EQ(plain.Edit()->echoMode(), QLineEdit::Normal);
    EXPECT_NE(plain.Edit()->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_TRUE(plain.OkButton()->isDefault());
    EXPECT_EQ(plain.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(plain.CancelButton()->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(plain.size(), plain.Layout().client);

    TInputQueryDialog required(QStringLiteral("Пароль"), QStringLiteral("Введите пароль"), QString(), 0, true,
                               QLatin1Char('*'));
    EXPECT_EQ(required.Edit()->palette().color(QPalette::Base), QColor(0, 255, 255)) << "aqua";
    EXPECT_EQ(required.Edit()->echoMode(), QLineEdit::Password);
}

TEST(InputQueryTest, OkTakesTheTextCancelLeavesTheValue)
{
    struct Case
    {
        const char* name;
        bool ok;
        bool expected;
        QString value;
    };
    const Case cases[] = {{"OK", true, true, QStringLiteral("новое")}, {"Отмена", false, false, QStringLiteral("старое")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDialogRunner runner([&](QDialog& dialog) {
            // The cast to a reference throws if another kind of dialog is run.
            auto& query = dynamic_cast<TInputQueryDialog&>(dialog);
            query.Edit()->setText(QStringLiteral("новое"));
            (c.ok ? query.OkButton() : query.CancelButton())->click();
            // Read after the click, because the click is what sets the result.
            return query.result();
        });
        // In the Cancel case the edit already holds the new text, so an unchanged value shows that
        // only OK copies it back.
        QString value = QStringLiteral("старое");
        EXPECT_EQ(InputQueryEx(QStringLiteral("Ввод"), QStringLiteral("Значение"), value, 0, true), c.expected);
        EXPECT_EQ(value, c.value);
    }
}
