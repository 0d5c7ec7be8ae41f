#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class IPageRules;
class TIndexList;
class TKVBBatchQuery;
class TOrder97ChangeRulesFrame;
class TOrder97SwiftReportsFrame;

// Order 97 ("order97"), made from its description: the receiver of the
// reports, the change rules with their addresses and the SWIFT report
// settings. What a table cannot say stays here: the page owns the rules
// (RulesQr), their addresses (EmailsQr) and the SWIFT settings (SwiftQr),
// opens them with the body, renumbers both lists' priorities when the page
// was changed, writes them after the body in the window's one transaction
// (addresses, rules, SWIFT settings), cancels and closes them with it.
class TfrmOrder97View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder97View1(TPageDescription description);
    ~TfrmOrder97View1() override;

    TKVBBatchQuery& RulesQr() const { return *FRulesQr; }
    TKVBBatchQuery& EmailsQr() const { return *FEmailsQr; }
    TKVBBatchQuery& SwiftQr() const { return *FSwiftQr; }
    TOrder97ChangeRulesFrame* RulesFrame() const { return FRulesFrame; }
    TOrder97SwiftReportsFrame* SwiftFrame() const { return FSwiftFrame; }

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;
    void OnPageEnter() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    void HandInitiator();

    TOrder97ChangeRulesFrame* FRulesFrame = nullptr;
    TOrder97SwiftReportsFrame* FSwiftFrame = nullptr;
    std::unique_ptr<TKVBBatchQuery> FRulesQr;
    std::unique_ptr<TKVBBatchQuery> FEmailsQr;
    std::unique_ptr<TKVBBatchQuery> FSwiftQr;
    std::unique_ptr<TIndexList> FRulesIndexList;
    std::unique_ptr<TIndexList> FSwiftIndexList;
};

// The page's rules: the receiver's characters checked.
const IPageRules& Order97PageRules();
