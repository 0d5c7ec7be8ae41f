#pragma once

#include "editing/window/DescribedPage.h"

class TfrmOrder170BaseView;
class TfrmSecList;

// The deal questionnaire ("ANK_DEAL_1"): the credit deal behind a 17/0,
// 17/1, 17/6 or 17/7 transfer, with its collateral securities. It has no row
// of its own: its controls edit the row of the order page beside it, which
// writes it. It is enabled only while that page says the order carries the
// questionnaire; switched off, it empties the credit columns and its lines.
class TfrmAnkOfDealView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmAnkOfDealView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmAnkOfDealView() override;

    TfrmSecList* frmSecList1 = nullptr;

    // The order page whose row the questionnaire edits; null before opening.
    TfrmOrder170BaseView* Sibling() const { return FSibling; }
    bool IsDisabled() const { return FDisabled; }
    // Switches the questionnaire off (on): its controls, its required fields
    // (variant "1" off, "2" on) and, switched off on an editable order, its
    // credit columns and collateral lines emptied. The basis typed on the
    // order page is the order's, not the questionnaire's: it stays.
    void DisableAnketa(bool disable);

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    // Empty credit amount and rate become 0 (enabled), then the lines are written.
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;

protected:
    // The sibling found, the controls put on its row, the drop-downs and lines opened.
    void OpenFrames(int ADocID) override;

private:
    void FillDropDown(const char* control, const char* table, const QString& sql);

    TfrmOrder170BaseView* FSibling = nullptr;
    bool FDisabled = false;
};

// The questionnaire's description and its registration.
TPageDescription AnkOfDealDescription();
void RegisterAnkOfDealPage(class TOrderEditorFactory& registry);
