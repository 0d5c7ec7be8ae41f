#pragma once

#include "editing/window/DescribedPage.h"

class TDBCodeEdit;

// The page of the notice of consent ("AsAdvice") made from its description
// (OwnerListOrderPages): the corporate action chosen by its reference, whose
// list type must be VOLU for the notice to go.
class TfrmAsAdviceView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmAsAdviceView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmAsAdviceView() override;

    TDBCodeEdit* edReferenceKD = nullptr;

    // The chosen corporate action's id taken over by an editable body.
    void ReferenceChanged();
    // Valid only for a corporate action of list type VOLU; otherwise a
    // message says why.
    bool ValidCheck(QString& ErrorText) override;
};
