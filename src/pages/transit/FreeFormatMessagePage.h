#pragma once

#include "editing/window/DescribedPage.h"

#include <array>
#include <memory>

class QLabel;
class TDBCodeEdit;
class TDBRadioGroup;
class TFrameFreeFormatMessageIssuerInfoList;
class TFrameFreeFormatMessageRegistrarEmailList;
class TFrameFreeFormatMessageRegistrarPhoneList;
class TFrameFreeFormatMessageRegistrarRegInfoList;
class TFreeFormatMessageList;
class TIndexList;
class TKVBBatchQuery;
class TkvbDBEdit;

// The events of the free format message page's controls.
const IPageRules& FreeFormatMessageEvents();

// The free format message to a registrar ("Pg_FreeFormatMessage"), made from
// its description (RegistrarMessagePages): the body is the transit version's
// row of pg_free_format_message ("000" as its information type when the page
// makes it), with four lists over its side tables (the registrar's
// registration documents, phones and e-mails, the issuers), opened, saved
// after the body in that order, cancelled and closed with it. What a table
// cannot say stays here: the checks that follow what is filled (referenced
// document, registrar, account, registered person), marked once at the end
// of the outermost step, the registrar's person type asked of its
// registration documents, and the check of the lists.
class TFrameFreeFormatMessage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameFreeFormatMessage(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameFreeFormatMessage() override;

    TDBCodeEdit* edRegCode = nullptr;
    TkvbDBEdit* edRegName = nullptr;
    TDBRadioGroup* rgRegPersonType = nullptr;
    TDBCodeEdit* edAccTypeCode = nullptr;
    TDBCodeEdit* edHolderIdType = nullptr;
    TFrameFreeFormatMessageRegistrarRegInfoList* frmRegInfo = nullptr;
    TFrameFreeFormatMessageRegistrarPhoneList* frmPhones = nullptr;
    TFrameFreeFormatMessageRegistrarEmailList* frmEmails = nullptr;
    TFrameFreeFormatMessageIssuerInfoList* frmIssuers = nullptr;

    int TranzitDocId() const { return FTranzitDocId; }
    // The side table of a list: 0 registration documents, 1 phones, 2 e-mails, 3 issuers.
    TKVBBatchQuery& SideRows(int index) const { return *FSide[index]; }

    // --- the update steps, each one batched ---
    void ReferencedDocEditChange();
    void UpdateRegistrarChecks();
    void UpdateAccountChecks();
    void AccountHolderEditChange();
    void RegistrarCodeEditCodeChange();
    void AccountHolderIdentifierTypeCodeEditCodeChange();
    // The user clicked the person type of that value.
    void RegistrarPersonTypeClicked(const QString& value);
    bool IsRegistrarFilled() const;

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    void SetChecks() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    void BeginMarkEdits();
    void EndMarkEdits();
    QString Shown(const char* control) const;
    TFreeFormatMessageList* List(int index) const;
    // The field takes the value when the body is being edited and it differs.
    void SyncField(const QString& field, const QString& value);

    int FTranzitDocId = 0;
    int FMarkEditCount = 0;
    bool FHasChecks = false;
    std::unique_ptr<TIndexList> FIndexList;
    std::array<std::unique_ptr<TKVBBatchQuery>, 4> FSide;
};
