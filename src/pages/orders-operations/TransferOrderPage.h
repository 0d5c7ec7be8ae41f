#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TDBCheckBox;
class TEncumbrancesFlag;
class TEncumbrancesListFrame;
class TFrameOrderDealInfo;
class TFrameRegistratorCode;
class TKVBBatchQuery;
class TPageRowList;
class TframeClientRequisitionsEx;
class TfrmOrderDocBases;

// The counterparty of a transfer whose identity documents the order keeps
// (the crediting order's sender, the debiting order's receiver): the frame's
// name in the description and the body columns its edits are bound to.
struct TDocumentedParty
{
    const char* frame = "";
    const char* codeColumn = "";
    const char* nameColumn = "";
    const char* bicColumn = "";
    const char* accountColumn = "";
    const char* accountTypeColumn = "";
    // The caption of the code's row.
    const char* codeCaption = "";
};

// What the pages of the orders that move securities between a participant's
// depo account and a counterparty (crediting 35, 35/1, 35/2, 37; debiting 36,
// 36/2, 36/35) hold alike beyond their description: the place-of-settlement
// and deal frames bound to the body, the list of bases, the counterparty with
// his identity documents and the encumbrances, opened with the body, saved
// after it in the window's one transaction, cancelled and closed with it.
// The participant's block (edDeponent, edAccount, edSection and the section
// identifier) narrows its lookups to the participant. The versions weigh
// their rules through the hooks below.
class TfrmTransferOrderPage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    TfrmTransferOrderPage(TPageDescription description, const TDocumentedParty& party,
                          const QString& encumbranceOrderType, QWidget* parent = nullptr);
    ~TfrmTransferOrderPage() override;

    TFrameRegistratorCode* FrameRegistratorCode = nullptr;
    TfrmOrderDocBases* OrderDocBasesFrame = nullptr;
    TFrameOrderDealInfo* FrameOrderDealInfo = nullptr;
    // The counterparty with his identity documents; null on a page without him.
    TframeClientRequisitionsEx* PartyFrame = nullptr;
    TDBCheckBox* EncumbrancesFrameEnableCheckBox = nullptr;
    TEncumbrancesListFrame* EncumbrancesListFrame = nullptr;
    // The mark over the encumbrances; null on a page without them.
    std::unique_ptr<TEncumbrancesFlag> EncumbrancesFlag;

    // The document's bases.
    TKVBBatchQuery& DocBases() const;
    // The counterparty's identity documents, kept with the order; on a page with his frame only.
    TKVBBatchQuery& PartyDocs() const;
    // The body's trimmed text of the column; empty without a body.
    QString BodyText(const QString& column) const;
    QString RegistrarCode() const { return BodyText(QStringLiteral("reestr_cod")); }
    QString RegistrarBic() const { return BodyText(QStringLiteral("reestr_bic")); }
    // The settlement kind of the security ("КВБД", "НД"); empty without a security.
    QString SecurityKind() const;
    // The group of the participant's account among owner and trust accounts.
    QString AccountGroup() const;
    // The deal block is shown by the description.
    bool DealShown() const;
    // The counterparty's frame is there and takes his edits.
    bool PartyFrameUsed() const;
    // The rows of the counterparty's documents; none without his frame.
    int PartyDocCount() const;

    // The amount and the currency are given together or not at all.
    void SetPriceCurrencyChecks();
    // The operation-basis code taken last; a change re-declares the checks.
    const QString& BACOCode() const { return FBACOCode; }
    void SetBACOCode(const QString& code);
    // The basis name required or withdrawn by the basis code's fixed name.
    void SetBaseNameChecks();
    // The account, section and identifier asked for by what is given.
    void SetSectionIdentChecks();
    // Neither the section identifier nor the account with its section, where the page has the identifier.
    void CheckSectionIdent();

    // The checks that follow the values; a version adds its own.
    virtual void SetVersionChecks();
    // The checks that weigh fields against each other; a version adds its own.
    virtual void CheckOrder() {}
    // The user entered the control: a version narrows its lookup.
    virtual void ControlEntered(const QString&) {}
    // A value changed by the user: the lookups and the checks that follow it.
    virtual void ControlChanged(const QString& control);

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

    // The participant's account, section and identifier lookups narrowed to him.
    void SetParticipantLookups();

protected:
    void OpenFrames(int ADocID) override;
    // The frames' own checks, each reported as the page's.
    virtual void CheckFrames();
    // The operation-basis codes the document's order type may give.
    void NarrowBasisCodes();
    // The encumbrances list follows the participant's account and section.
    void SetEncumbranceAccount();

private:
    std::unique_ptr<TPageRowList> FDocBases;
    std::unique_ptr<TPageRowList> FPartyDocs;
    QString FBACOCode;
};

// The rules object of the transfer orders' descriptions: the controls' events,
// the declared and the cross-field checks reach the page's hooks.
const IPageRules& TransferOrderPageRules();
