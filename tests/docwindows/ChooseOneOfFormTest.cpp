// The one-of-several choice as the program shows it.
#include "docwindows/ChooseOneOfForm.h"

#include "coreui/DialogRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// These tests drive the one-of-several choice at two levels: the form built directly and inspected
// without showing it, and the dialog call that runs the form and returns an index. The form takes
// codes, optional hints and a starting index, and offers the codes in a combo box or a list box.
// Its chosen index passes out through the dialog, where -1 stands for no choice. Sizing is tested
// through a function that turns a count of variants into heights, and then on real forms.
const QStringList kCodes{QStringLiteral("MC0001"), QStringLiteral("MC0002"), QStringLiteral("MC0003")};
// Hints pair with the codes by position, so index 1 is both MC0002 and its hint. The tests cut
// this list with mid() to get a count that does not match.
const QStringList kNames{QStringLiteral("Первый"), QStringLiteral("Второй"), QStringLiteral("Третий")};

TEST(ChooseOneOfForm, ShowsCaptionPromptVariantsAndTheChosenVariantsHint)
{
    for (const bool asListBox : {false, true}) {
        SCOPED_TRACE(asListBox ? "list box" : "combo box");
        TChooseOneOfForm form(kCodes, QStringLiteral("Выберите получателя документа"), QStringLiteral("Получатель:"), 1,
                              kNames, TComboStyle::csDropDownList, asListBox);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Выберите получателя документа"));
        EXPECT_EQ(form.lblPrompt->text(), QStringLiteral("Получатель:"));
        // Exactly one of the two widgets exists and the other pointer stays null, so code using
        // the form must test the pointer first.
        EXPECT_EQ(form.cbxVariants == nullptr, asListBox);
        EXPECT_EQ(form.lbxVariants == nullptr, !asListBox);
        EXPECT_EQ(form.ChosenIndex(), 1);
        EXPECT_EQ(form.lblHint->text(), QStringLiteral("Второй"));
        form.Choose(2);
        EXPECT_EQ(form.lblHint->text(), QStringLiteral("Третий"));
    }
}

TEST(ChooseOneOfForm, AnIndexOutOfRangeChoosesTheFirstAndMismatchedHintsAreNotShown)
{
    // Index 7 is past the three codes and falls back to 0. Two hints for three codes cannot be
    // paired, so none is shown, not even for the first code.
    TChooseOneOfForm form(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 7, kNames.mid(0, 2),
                          TComboStyle::csDropDownList, false);
    EXPECT_EQ(form.ChosenIndex(), 0);
    EXPECT_TRUE(form.lblHint->text().isEmpty());
    // The form is never shown here, so isVisible() would be false in any case; isHidden() reads
    // the label's own state.
    EXPECT_TRUE(form.lblHint->isHidden());
    EXPECT_FALSE(form.cbxVariants->isEditable());
}

TEST(ChooseOneOfForm, AnEditedTextCountsOnlyWhenItIsAVariant)
{
    TChooseOneOfForm form(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 0, {}, TComboStyle::csDropDown, false);
    ASSERT_TRUE(form.cbxVariants->isEditable());
    // Setting the edit text does not move the combo box's current row, so the index has to come
    // from matching the text against the variants.
    form.cbxVariants->setEditText(QStringLiteral("MC0003"));
    EXPECT_EQ(form.ChosenIndex(), 2);
    form.cbxVariants->setEditText(QStringLiteral("MC9999"));
    EXPECT_EQ(form.ChosenIndex(), -1);
}

TEST(ChooseOneOfDialog, AnswersTheChosenIndexOrMinusOneOnCancelAndSkipsASingleVariantWhenAsked)
{
    TChooseOneOfDialog dialog;
    // Nothing is set up to answer a dialog here, so a form shown for the single variant would
    // block the test.
    EXPECT_EQ(dialog.ChooseOneOf({QStringLiteral("один")}, QString(), QString(), 0, {}, TComboStyle::csDropDownList, true,
                                 false),
              0);
    for (const bool accept : {true, false}) {
        // ChooseOneOf blocks until the form closes, so the click is queued beforehand and runs
        // inside the form's event loop. Variant 2 is chosen in both passes, which shows that
        // Cancel discards a choice already made.
        QTimer::singleShot(0, [accept] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* form = qobject_cast<TChooseOneOfForm*>(w); form && form->isVisible()) {
                    form->Choose(2);
                    form->buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
                }
            }
        });
        EXPECT_EQ(dialog.ChooseOneOf(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 0, kNames,
                                     TComboStyle::csDropDownList, true, false),
                  accept ? 2 : -1);
    }
}

TEST(ChooseOneOfForm, TheListBoxHasRoomForFiveToTenVariants)
{
    struct Case {
        int variants, listHeight, growth;
    };
    // The numbers follow 22 per row. The list is held between five and ten rows, the growth
    // between five and nine: 9 variants give 198 for both, while 10 give a list of 220 but a
    // growth of 198.
    for (const Case& c : {Case{1, 110, 110}, Case{3, 110, 110}, Case{5, 110, 110}, Case{9, 198, 198},
                          Case{10, 220, 198}, Case{12, 220, 198}}) {
        const TChoiceListSize size = ChoiceListSize(c.variants);
        EXPECT_EQ(size.listHeight, c.listHeight) << c.variants;
        EXPECT_EQ(size.dialogGrowth, c.growth) << c.variants;
    }

    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("Вариант %1").arg(i);
    TChooseOneOfForm few(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 0, kNames,
                         TComboStyle::csDropDownList, true);
    TChooseOneOfForm many(twelve, QStringLiteral("Выбор"), QStringLiteral("Код:"), 0, twelve,
                          TComboStyle::csDropDownList, true);
    EXPECT_EQ(few.lbxVariants->height(), 110);
    EXPECT_EQ(many.lbxVariants->height(), 220);
    // The list is 110 taller but the window only 88, because the growth stops at nine rows.
    EXPECT_EQ(many.height() - few.height(), 198 - 110);

    // Without matching hints the hint line goes and the dialog is shorter by one and a half of it.
    TChooseOneOfForm unhinted(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 0, kNames.mid(1),
                              TComboStyle::csDropDownList, true);
    EXPECT_FALSE(unhinted.HintsShown());
    EXPECT_EQ(few.height() - unhinted.height(), 32);
}

TEST(ChooseOneOfDialog, ATypedTextThatIsNoVariantAnswersAsCancelAndASingleVariantIsAskedUnlessSkipped)
{
    TChooseOneOfDialog dialog;
    // The runner's callback receives the dialog in place of a user, and its return value becomes
    // the dialog's result.
    ScopedDialogRunner runner([](QDialog& shown) {
        auto& form = dynamic_cast<TChooseOneOfForm&>(shown);
        if (form.cbxVariants && form.cbxVariants->isEditable())
            form.cbxVariants->setEditText(QStringLiteral("MC9999"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(dialog.ChooseOneOf(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 1, {},
                                 TComboStyle::csDropDown, false, false),
              -1);
    EXPECT_EQ(dialog.ChooseOneOf(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), -4, {},
                                 TComboStyle::csDropDownList, false, true),
              0)
        << "an index out of range chooses the first";
    int asked = 0;
    // This runner is installed while the earlier one is still in scope, and it is the one that
    // gets the dialog.
    ScopedDialogRunner counting([&](QDialog&) {
        ++asked;
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(dialog.ChooseOneOf({QStringLiteral("один")}, QString(), QString(), 0, {}, TComboStyle::csDropDownList,
                                 false, false),
              0);
    EXPECT_EQ(asked, 1);
}

} // namespace
