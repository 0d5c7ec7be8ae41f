// The one-of-several choice as the program shows it.
#include "docwindows/ChooseOneOfForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QStringList kCodes{QStringLiteral("MC0001"), QStringLiteral("MC0002"), QStringLiteral("MC0003")};
const QStringList kNames{QStringLiteral("Первый"), QStringLiteral("Второй"), QStringLiteral("Третий")};

TEST(ChooseOneOfForm, ShowsCaptionPromptVariantsAndTheChosenVariantsHint)
{
    for (const bool asListBox : {false, true}) {
        SCOPED_TRACE(asListBox ? "list box" : "combo box");
        TChooseOneOfForm form(kCodes, QStringLiteral("Выберите получателя документа"), QStringLiteral("Получатель:"), 1,
                              kNames, TComboStyle::csDropDownList, asListBox);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Выберите получателя документа"));
        EXPECT_EQ(form.lblPrompt->text(), QStringLiteral("Получатель:"));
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
    TChooseOneOfForm form(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 7, kNames.mid(0, 2),
                          TComboStyle::csDropDownList, false);
    EXPECT_EQ(form.ChosenIndex(), 0);
    EXPECT_TRUE(form.lblHint->text().isEmpty());
    EXPECT_TRUE(form.lblHint->isHidden());
    EXPECT_FALSE(form.cbxVariants->isEditable());
}

TEST(ChooseOneOfForm, AnEditedTextCountsOnlyWhenItIsAVariant)
{
    TChooseOneOfForm form(kCodes, QStringLiteral("Выбор"), QStringLiteral("Код:"), 0, {}, TComboStyle::csDropDown, false);
    ASSERT_TRUE(form.cbxVariants->isEditable());
    form.cbxVariants->setEditText(QStringLiteral("MC0003"));
    EXPECT_EQ(form.ChosenIndex(), 2);
    form.cbxVariants->setEditText(QStringLiteral("MC9999"));
    EXPECT_EQ(form.ChosenIndex(), -1);
}

TEST(ChooseOneOfDialog, AnswersTheChosenIndexOrMinusOneOnCancelAndSkipsASingleVariantWhenAsked)
{
    TChooseOneOfDialog dialog;
    EXPECT_EQ(dialog.ChooseOneOf({QStringLiteral("один")}, QString(), QString(), 0, {}, TComboStyle::csDropDownList, true,
                                 false),
              0);
    for (const bool accept : {true, false}) {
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

} // namespace
