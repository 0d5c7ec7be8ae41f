#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/transit/instruction/InstToDeliverRules.h"

#include <memory>

class QPlainTextEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TDBMemo;
class TIndexList;
class TKVBBatchQuery;
class TfrmBasedInfo;
class TfrmPg_AuthorizationDoc2;
class TkvbDBEdit;

// The events of the instruction-to-deliver pages' controls.
const IPageRules& InstToDeliverEvents();

// The registrar's instruction to deliver from its second version on
// ("pg_InstToDeliver2", "Pg_InstToDeliver3"), made from its description
// (InstToDeliverPages): the body row of pg_InstToDeliver keyed by the
// transit version, the transferring and the receiving person with their
// registration documents, and the bases of the registry entry. What a table
// cannot say stays here: the frames and the bases opened, saved before the
// body, cancelled and closed with it; the security's description; the
// issuer and fund block of the later formats shown in place of the issuer
// row; and the check, whose findings the rules unit gives.
class TfrmTrzt_PgInstToDeliver2 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmTrzt_PgInstToDeliver2(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmTrzt_PgInstToDeliver2() override;

    TDBCodeEdit* ceIssuerCode = nullptr;
    TDBCodeEdit* ceSecurity = nullptr;
    QPlainTextEdit* mmSecurity = nullptr;
    TkvbDBEdit* DBSum = nullptr;
    TDBCodeEdit* edCurrency = nullptr;
    TkvbDBEdit* edNumerator = nullptr;
    TkvbDBEdit* edDenominator = nullptr;
    TDBCheckBox* cbBlockIndicator = nullptr;
    TDBMemo* mAddInfo = nullptr;
    TfrmPg_AuthorizationDoc2* frmSender = nullptr;
    TfrmPg_AuthorizationDoc2* frmReceiver = nullptr;
    TfrmBasedInfo* frmBasedInfo = nullptr;
    // The later formats' block.
    TDBCodeEdit* ceIssCodeFCDR13 = nullptr;
    TDBCodeEdit* cePifRegNum = nullptr;
    TkvbDBEdit* edPifName = nullptr;

    TInstToDeliverVersion Version() const { return FVersion; }
    int TranzitDocId() const { return FTranzitDocId; }
    TKVBBatchQuery& qBasedInfo() const { return *FBasedInfo; }
    // The issuer and fund block in place of the issuer row (FCDR_13_01, FCDR_17_02).
    bool CompanyBlock() const { return FCompanyBlock; }

    // --- the steps the rules call ---
    // The body's field takes the value when it differs, the body put into edit.
    void SyncField(const QString& field, const QString& value);
    QString BodyText(const QString& field) const;
    // The chosen security's attributes into the body, only when one differs.
    void LoadSecurityAttributes();
    void ShowSecurityInfo();
    void SecurityChosen();
    // Amount/currency and numerator/denominator painted required while either is filled.
    void PaintPairs();
    // The fund's rules number and name painted while only one is filled.
    void MarkPifFields();
    // The issuer row or the issuer and fund block, as the format has it.
    void ShowIssuerBlock();
    // The page as high as its shown blocks, the parties as folded or not.
    void FitHeight();

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;
    // The values the check weighs.
    virtual TInstToDeliverValues CheckedValues();
    // "tranzit_doc_id" for the rows the lists add.
    TIndexList* IndexList() const { return FIndexList.get(); }

public:
    // The encumbrance indicator clicked by the user; here nothing.
    virtual void BlockIndicatorClicked() {}

private:
    TInstToDeliverVersion FVersion = TInstToDeliverVersion::V2;
    int FTranzitDocId = 0;
    bool FCompanyBlock = false;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TKVBBatchQuery> FBasedInfo;
};

// The version a page identifier names ("pg_InstToDeliver2" and its later ones).
TInstToDeliverVersion InstToDeliverVersionOf(const QString& pageId);

class TfrmPg_AuthorizationDoc;
class TfrmPgClientInfo;

// The events of the first version's controls.
const IPageRules& InstToDeliverV1Events();

// The first version of the instruction to deliver ("pg_InstToDeliver"): the
// body row, the sender and the receiver with the clients of each, and the
// contract the entry is based on, kept in the body row. Here stays what a
// table cannot say: the four frames opened, entered, saved before the body
// and asked whether they changed; the security's description; the contract
// kind's free text; the amount's 13 digits before and 2 after the separator.
class TfrmTrzt_PgInstToDeliver : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmTrzt_PgInstToDeliver(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmTrzt_PgInstToDeliver() override;

    TDBCodeEdit* ceIssuerCode = nullptr;
    TDBCodeEdit* ceSecurity = nullptr;
    QPlainTextEdit* mmSecurity = nullptr;
    TkvbDBEdit* DBSum = nullptr;
    TDBCodeEdit* ceBaseType = nullptr;
    TkvbDBEdit* edBaseTypeStr = nullptr;
    TfrmPg_AuthorizationDoc* frmSender = nullptr;
    TfrmPgClientInfo* frmSenderClients = nullptr;
    TfrmPg_AuthorizationDoc* frmReceiver = nullptr;
    TfrmPgClientInfo* frmReceiverClients = nullptr;

    int TranzitDocID() const { return FTranzitDocId; }

    // --- the steps the rules call ---
    void LoadSecurityAttributes();
    void ShowSecurityInfo();
    // The free text follows the contract kind; a kind found as typed empties it.
    void BaseTypeChanged(TChangeCircumstances circumstances);

    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    void OnPageEnter() override;
    void UpdateEdit() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    int FTranzitDocId = 0;
};

class TfrmPgOwnersList;

// The instruction of the central depository's nominee account
// ("pg_InstToDeliverV02"): the third version with the instruction's
// reference and the owners (trustees) of the securities, opened, saved after
// the body, cancelled and closed with it.
class TfrmTrzt_PgInstToDeliverV02 : public TfrmTrzt_PgInstToDeliver2
{
    Q_OBJECT

public:
    explicit TfrmTrzt_PgInstToDeliverV02(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmTrzt_PgInstToDeliverV02() override;

    TfrmPgOwnersList* frmOwners = nullptr;
    TKVBBatchQuery& qOwners() const { return *FOwners; }

    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    std::unique_ptr<TKVBBatchQuery> FOwners;
};

class TBlockTypeListFrame;

// The central depository's instruction of the later formats
// ("pg_InstToDeliverV02_2"): the operation's basis code of the format's
// dictionary "BACO", and the encumbrances of the securities with their
// identity documents, listed while the indicator is ticked (then at least
// one), saved after the owners, cancelled before them.
class TfrmTrzt_PgInstToDeliverV02_2 : public TfrmTrzt_PgInstToDeliverV02
{
    Q_OBJECT

public:
    explicit TfrmTrzt_PgInstToDeliverV02_2(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmTrzt_PgInstToDeliverV02_2() override;

    TDBCodeEdit* ceBaseCode = nullptr;
    TBlockTypeListFrame* frmBlockTypes = nullptr;
    TKVBBatchQuery& qBlockTypes() const { return *FBlockTypes; }
    TKVBBatchQuery& qIdentDocs() const { return *FIdentDocs; }
    const QString& DocVersion() const { return FDocVersion; }

    // Cleared with encumbrances listed: asked whether to delete them; No ticks it again.
    void BlockIndicatorClicked() override;
    // The list editable with a minimum of one while the indicator is ticked.
    void SetBlockTypesEnabled(bool ticked);

    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString FDocVersion;
    std::unique_ptr<TKVBBatchQuery> FBlockTypes;
    std::unique_ptr<TKVBBatchQuery> FIdentDocs;
};
