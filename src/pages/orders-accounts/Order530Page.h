#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TPageRowList;
class TKVBBatchQuery;
class TfrmOrderDocBases;

// The order change page of the first format ("530_1"), made from its
// description (Order530Pages). What a table cannot say stays here: the basis
// documents are opened, saved after the body, cancelled and closed with it
// and checked with the page; the page's errors are reported on its tab.
class TOrder530View1Frame : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TOrder530View1Frame(TPageDescription description, QWidget* parent = nullptr);
    ~TOrder530View1Frame() override;

    TfrmOrderDocBases* OrderDocBasesFrame = nullptr;

    TKVBBatchQuery& DocBases() const;

    // The check of the new status replaced by the operation code's rule.
    void ApplyStatusRule();

    // --- overridden ---
    // The base's checks and the basis documents', every error on tab index 1.
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;
    // The checks of what the page holds beside its body, run inside the
    // page's check; False when a list's check failed. The basis documents' here.
    virtual bool CheckFrames();

private:
    std::unique_ptr<TPageRowList> FDocBases;
};
