#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class QLineEdit;
class TDBCodeEdit;
class TKVBBatchQuery;
class TPageRowList;
class TOrder26SecuritiesFrame;

// The page of order 26 ("26_1") made from its description (Order26Pages).
// What a table cannot say stays here: the securities lines are opened, saved
// after the body, cancelled and closed with it, and their list checked with
// the page; each side's lookups are narrowed to its depositor and account,
// the codes bound to the statements, never written into them.
class TOrder26View1Frame : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TOrder26View1Frame(TPageDescription description, QWidget* parent = nullptr);
    ~TOrder26View1Frame() override;

    // --- the source side ---
    TDBCodeEdit* edDeponent1_code = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    TDBCodeEdit* edAccount1 = nullptr;
    TDBCodeEdit* edSection1 = nullptr;
    // --- the target side ---
    TDBCodeEdit* edDeponent2_code = nullptr;
    TDBCodeEdit* CorSectionIdentCodeEdit = nullptr;
    TDBCodeEdit* edAccount2 = nullptr;
    TDBCodeEdit* edSection2 = nullptr;
    // --- the rest ---
    TDBCodeEdit* edBase = nullptr;
    TOrder26SecuritiesFrame* frmSecurities = nullptr;

    // The lines of the document.
    TKVBBatchQuery& Securities() const;

    // A side's account and identifier lookups (and its section lookup) narrowed to its depositor.
    void SetDepositorLookups(bool source);
    // A side's section lookup narrowed to its depositor and account.
    void SetSectionLookup(bool source);
    // A side's three checks declared again from its account and identifier
    // (DeclareSourceChecks / DeclareTargetChecks).
    void DeclareSourceChecks();
    void DeclareTargetChecks();

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    void DeclareSideChecks(bool source);

    std::unique_ptr<TPageRowList> FSecurities;
};
