#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/corporate-actions/tax/TaxDisclosureRules.h"

#include <memory>

class TDBCodeEdit;
class TKVBBatchQuery;
class TPageRowList;
class TTaxDisclosureFrame;

// The tax disclosure order's page ("GF652_1") made from its description
// (GF652Pages). What a table cannot say stays here: the beneficial owners'
// rows opened, saved after the body, cancelled and closed with it; the
// accounts, sections and balances the depository's notices of the action
// name, which the lookups offer and the balance takes; and the section
// required for the account types that keep one.
class TfrmOrderGF652View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrderGF652View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrderGF652View1() override;

    TDBCodeEdit* DeponentEdit = nullptr;
    TDBCodeEdit* AccountEdit = nullptr;
    TDBCodeEdit* SectionEdit = nullptr;
    TDBCodeEdit* IsinCodeEdit = nullptr;
    TDBCodeEdit* SecurityCodeEdit = nullptr;
    TTaxDisclosureFrame* TaxDisclosureFrame = nullptr;

    // The beneficial owners' rows.
    TKVBBatchQuery& Details() const;
    const TTaxReportAccounts& Accounts() const { return FAccounts; }
    bool SectionRequired() const { return FSectionRequired; }

    // The notices of the action read again: the accounts and their sections,
    // the account lookup and whether a section is required.
    void ReadReports();
    // The account lookup: the notices' accounts, else the deponent's.
    void SetAccountLookup();
    // The section lookup: the account's sections the notices name, else the directory's.
    void SetSectionLookup();
    // The balance of the account's section the notices name, into the body.
    void FillBalance();
    // The security of the chosen ISIN, when there is exactly one.
    void IsinChosen();
    // The section's check declared again from FSectionRequired.
    void DeclareSectionCheck();
    // The checks of the rows, the balance, the security and the section.
    void CheckTaxOrder();

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString BodyText(const QString& column) const;

    TTaxReportAccounts FAccounts;
    bool FSectionRequired = false;
    std::unique_ptr<TPageRowList> FDetails;
};
