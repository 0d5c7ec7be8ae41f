#pragma once

#include "editing/checks/CheckItem.h"
#include "editing/checks/FormBlock.h"

// The check of a block of fields as a whole: a required block must not be
// empty, a disabled one must be; an enabled one is not checked.
class TFormBlockCheckItem : public TAbstractCheckItem
{
public:
    // The block stays its page's.
    TFormBlockCheckItem(IFormBlock* AFormBlock, TFormBlockState AFormBlockState, const QString& ACaption);

    IFormBlock* FormBlock() const { return FFormBlock; }
    TFormBlockState FormBlockState = fbsEnabled;
    // The block's caption in the messages.
    QString Caption;

    void DoCheck(QWidget* Form) override;

private:
    IFormBlock* FFormBlock = nullptr;
};
