#pragma once

#include "core/text/Bcd.h"
#include "editing/window/DescribedPage.h"

#include <memory>

class TDBCodeEdit;
class TKVBBatchQuery;
class TOrder653BeneficiariesFrame;
class TOrder653IntermediariesFrame;
class TPageRowList;
class TkvbDBEdit;

// The page of the beneficiary disclosure instruction ("653_1") made from its
// description (Order653Pages). What a table cannot say stays here: the
// beneficiaries and their intermediaries opened with the body, the
// intermediaries shown for the beneficiary the list stands on, the total kept
// equal to the beneficiaries' quantities, the fill from the request named by
// the outgoing number, and both lists saved after the body in the window's
// one transaction, cancelled and closed with it. The decisions are
// BeneficiaryOrderRules'; the rules object (Order653PageRules) hears the
// controls' events.
class TfrmOrder653View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder653View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder653View1() override;

    TkvbDBEdit* OutgoingNumberEdit = nullptr;
    TDBCodeEdit* DeponentCodeEdit = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    TDBCodeEdit* AccountCodeEdit = nullptr;
    TDBCodeEdit* SectionCodeEdit = nullptr;
    TDBCodeEdit* ActionTypeCodeEdit = nullptr;
    TDBCodeEdit* SecurityCodeCodeEdit = nullptr;
    TDBCodeEdit* OptionTypeCodeEdit = nullptr;
    TOrder653BeneficiariesFrame* BeneficiariesFrame = nullptr;
    TOrder653IntermediariesFrame* IntermediariesFrame = nullptr;

    TKVBBatchQuery& BeneficiariesQuery() const;
    TKVBBatchQuery& IntermediariesQuery() const;
    // The request the outgoing number names (its doc_id), -1 when none.
    int SourceCA313DocId() const { return FSourceCA313DocId; }
    // The beneficiaries' quantities as last summed.
    const TBcd& SumQuantity() const { return FSumQuantity; }

    // The trimmed text of a body column; empty without a body.
    QString BodyText(const QString& column) const;

    // The account and section-identifier lookups narrowed to the deponent, then the section's.
    void SetDeponentLookups();
    // The section lookup narrowed to the deponent and the account.
    void SetSectionLookup();
    // The identifier, account and section checks declared again from what is filled.
    void DeclareAccountChecks();
    // The intermediaries shown are the current beneficiary's.
    void FilterIntermediaries();
    // The beneficiaries' quantities summed again; an editable changed page
    // whose total differs takes the sum.
    void RecalcTotal();
    // The user entered the outgoing number: its text is remembered.
    void OutgoingNumberEditEnter();
    // The user left it changed: the page is filled from the request of that number.
    void OutgoingNumberEditExit();
    // A security chosen or found brings its ISIN.
    void SecurityCodeChosen(TChangeCircumstances circumstances);
    // Looks the request of the outgoing number up (SourceCA313DocId).
    void FindRequest(const QString& number);

    // --- overridden ---
    bool ValidCheck(QString& ErrorText) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TPageRowList> FBeneficiaries;
    std::unique_ptr<TPageRowList> FIntermediaries;
    TBcd FSumQuantity;
    int FSourceCA313DocId = -1;
    QString FOutgoingNumberBeforeEdit;
};
