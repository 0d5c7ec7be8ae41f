#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TKVBBatchQuery;
class TPageRowList;
class TOrder94DepoAccountListFrame;

// The page of order 94 ("94_1") made from its description (Order94Pages).
// What a table cannot say stays here: the account rows and their section
// rows are opened with the body, written after it (sections, then
// accounts), cancelled and closed with it, and the account list checked
// with the page, its errors on the page's tab.
class TfrmOrder94View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder94View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder94View1() override;

    TOrder94DepoAccountListFrame* DepoAccountListFrame = nullptr;

    TKVBBatchQuery& DepoAccountsQuery() const;
    TKVBBatchQuery& DepoAccountSectionTypesQuery() const { return *FSections; }

    // --- overridden ---
    // The base's checks, the depositor's characters and the account list;
    // every error on the page's tab.
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    std::unique_ptr<TPageRowList> FAccounts;
    std::unique_ptr<TKVBBatchQuery> FSections;
};
