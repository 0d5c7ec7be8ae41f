// The one-value input dialog of the settlement-service sections: laid out as
// the workstation's input dialog (as wide as asked, or 180/4 of the average
// character width, never narrower than the prompt), with the editor its
// class name asks for.
#include "coreui/InputQuery.h"
#include "editing/controls/DateEdits.h"
#include "pages/orders-accounts/InputQueryForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds the dialogs without running them and inspects their widgets directly. The first test
// compares each part's geometry with the layout computed by InputQueryLayoutFor and with the
// workstation dialog built from the same prompt and width; the second checks which editor class a
// name produces and how it is set up. The expected sizes come from the dialog's own font rather
// than from fixed pixels, so they hold on machines with other fonts. As these are widgets, a
// QApplication must exist before the tests run.
TEST(InputQueryFormTest, TheWindowIsAsWideAsAskedOrTheDefaultAndNeverNarrowerThanThePrompt)
{
    // Ninety letters without a space cannot be wrapped, which forces the dialog past the 200 asked
    // for in the last case.
    const QString longWord = QString(90, QLatin1Char('W'));
    const struct
    {
        const char* name;
        QString prompt;
        int width;
    } cases[] = {
        {"the default width", QStringLiteral("Укажите номер счёта"), 0},
        {"a width asked", QStringLiteral("Укажите номер счёта"), 420},
        {"a prompt of many words wraps", QStringLiteral("Укажите номер счёта, открытого в КВБ для расчётов по "
                                                        "разделу, двадцать цифр без пробелов"),
         0},
        {"a word wider than the width asked", longWord, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInputQuery dialog(QStringLiteral("Банковский счёт"), c.prompt, QString(), 20, c.width, true, QChar(),
                              QStringLiteral("TEdit"));
        const TInputQueryLayout expected = InputQueryLayoutFor(QFontMetrics(dialog.font()), c.prompt, c.width);
        EXPECT_EQ(dialog.size(), expected.client);
        EXPECT_EQ(dialog.lbPrompt->geometry(), expected.label);
        EXPECT_EQ(dialog.Editor->geometry(), expected.edit);
        EXPECT_EQ(dialog.btOk->geometry(), expected.ok);
        // The workstation's own input dialog is laid out the same.
        TInputQueryDialog workstation(QStringLiteral("Банковский счёт"), c.prompt, QString(), c.width, true, QChar());
        EXPECT_EQ(dialog.size(), workstation.size());
        EXPECT_EQ(dialog.Editor->geometry(), workstation.Edit()->geometry());
        // A width asked for is a lower bound, because a long word may push the window beyond it.
        // Zero asks for the default, and then the width has to equal the computed one.
        if (c.width != 0)
            EXPECT_GE(dialog.width(), c.width);
        else
            EXPECT_EQ(dialog.width(), expected.client.width());
        // Takes the prompt up to its first space. A wrapped label must still hold a whole word;
        // for the long word this is the entire prompt.
        EXPECT_GE(dialog.lbPrompt->width(),
                  QFontMetrics(dialog.font()).horizontalAdvance(c.prompt.section(QLatin1Char(' '), 0, 0)));
    }
}

TEST(InputQueryFormTest, TheEditorIsMadeByItsClassNameAndARequiredOneIsPainted)
{
    TfrmInputQuery line(QStringLiteral("Счёт"), QStringLiteral("Номер"), QStringLiteral("4070"), 20, 0, true, QChar(),
                        QStringLiteral("TEdit"));
    // Editor is reached through a general widget pointer, so the cast both proves the class made
    // for "TEdit" and gives access to its own members.
    auto* edit = qobject_cast<QLineEdit*>(line.Editor);
    ASSERT_NE(edit, nullptr);
    // The fourth constructor argument, 20, becomes the length limit of the line edit.
    EXPECT_EQ(edit->maxLength(), 20);
    EXPECT_EQ(line.Text(), QStringLiteral("4070"));
    // The required flag is true here and paints the background in this colour; the memo below
    // passes false and must not have it.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 255, 255));

    TfrmInputQuery memo(QStringLiteral("Счёт"), QStringLiteral("Текст"), QStringLiteral("две\nстроки"), 0, 0, false,
                        QChar(), QStringLiteral("TMemo"));
    auto* text = qobject_cast<QPlainTextEdit*>(memo.Editor);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The line break survives, and the length argument of 0 does not cut the text.
    EXPECT_EQ(memo.Text(), QStringLiteral("две\nстроки"));
    EXPECT_NE(text->palette().color(QPalette::Base), QColor(0, 255, 255));

    TfrmInputQuery date(QStringLiteral("Дата"), QStringLiteral("Дата"), QString(), 0, 0, false, QChar(),
                        QStringLiteral("TkvbDateEdit"));
    EXPECT_NE(dynamic_cast<TkvbDateEdit*>(date.Editor), nullptr);
}

} // namespace
