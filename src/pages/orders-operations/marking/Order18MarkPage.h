#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class IPageRules;
class TIndexList;
class TKVBBatchQuery;
class TOrder18MARKMarkupsFrame;

// The resource marking order 18/MARK (18mark_1 .. 18mark_3), made from its
// description: the participant and the distributions in the list of the
// page's format. What a table cannot say stays here: the page owns the
// distributions (MarkupsQr) and their deal groups (MarkupAgreementsQr), opens
// them with the body, writes them after it in the window's one transaction,
// cancels and closes them with it, and puts the list's errors on the page.
class TfrmOrder18MARKView1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder18MARKView1(TPageDescription description);
    ~TfrmOrder18MARKView1() override;

    TKVBBatchQuery& MarkupsQr() const { return *FMarkupsQr; }
    TKVBBatchQuery& MarkupAgreementsQr() const { return *FMarkupAgreementsQr; }
    TOrder18MARKMarkupsFrame* Frame() const { return FFrame; }

    // The participant's code reaches the row editors opened afterwards.
    void DeponentEdChange();

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    TOrder18MARKMarkupsFrame* FFrame = nullptr;
    std::unique_ptr<TKVBBatchQuery> FMarkupsQr;
    std::unique_ptr<TKVBBatchQuery> FMarkupAgreementsQr;
    std::unique_ptr<TIndexList> FIndexList;
};

// 18mark_2: the list of format 2; a workbook dropped on the edit window loads
// rows while the page is shown (never on a read-only document).
class TfrmOrder18MARKView2 : public TfrmOrder18MARKView1
{
    Q_OBJECT

public:
    explicit TfrmOrder18MARKView2(TPageDescription description);
    ~TfrmOrder18MARKView2() override;

    TErrorType SyntaxCheck(int ADocID) override;
    void OnPageEnter() override;
    void OnPageExit() override;

protected:
    void OpenFrames(int ADocID) override;
};

// 18mark_3: as 18mark_2, with the list of format 3.
class TfrmOrder18MARKView3 : public TfrmOrder18MARKView2
{
    Q_OBJECT

public:
    using TfrmOrder18MARKView2::TfrmOrder18MARKView2;
    ~TfrmOrder18MARKView3() override;
};

// The page's rules: the participant handed to the list, its characters checked.
const IPageRules& Order18MarkPageRules();
