/*
 * Compares a block of fields with the state its page gave it and puts a mismatch into the shared
 * list of OrderSyntaxChecker, without a page or control, since the fault concerns the block and
 * not one field.
 */
#include "editing/checks/FormBlockCheckItem.h"

#include "core/text/FormatText.h"
#include "editing/checks/SyntaxChecker.h"

TFormBlockCheckItem::TFormBlockCheckItem(IFormBlock* AFormBlock, TFormBlockState AFormBlockState,
                                         const QString& ACaption)
    : FormBlockState(AFormBlockState), Caption(ACaption), FFormBlock(AFormBlock)
{
}

void TFormBlockCheckItem::DoCheck(QWidget*)
{
    if (!FFormBlock || FormBlockState == fbsEnabled)
        return;
    QString text;
    try {
        const bool empty = FFormBlock->IsBlockEmpty();
        if (FormBlockState == fbsRequired && empty)
            text = QStringLiteral("Блок \"%s\" должен быть заполнен согласно шаблону поручения и заполнению других "
                                  "полей");
        else if (FormBlockState == fbsDisabled && !empty)
            text = QStringLiteral("Блок данных \"%s\" не должен быть заполнен. При сохранении поручения значение "
                                  "блока будет очищено.");
        if (text.isEmpty())
            return;
        text = FormatText(text, {Caption});
    } catch (const std::exception& e) {
        // A block that throws while answering, or a failed formatting, becomes an error entry with
        // the exception's text, so a check that could not be made still shows in the list.
        text = QString::fromUtf8(e.what());
    }
    OrderSyntaxChecker().AddErrorInList(etError, text, kNoPage, nullptr);
}
