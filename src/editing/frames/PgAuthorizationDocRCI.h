#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class TCollapsePanel;
class TDBCheckBox;
class TDBCodeEdit;
class TDBComboBox;
class TDBMemo;
class TDBRadioGroup;
class TIndexList;
class TKVBBatchQuery;
class TfrmPersonRegDocsRCI;
class TfrmPgAccount;
class TfrmPgAddress;
class TkvbDBDateEdit;
class TkvbDBEdit;

// One registered person of a registrar's transit document: who it is (a
// counterparty code and name), its kind with the particulars of that kind,
// its identity documents, its address and, where the page asks for it, its
// account in the register. The frame keeps its own queries: the page opens it
// with OpenBodyOrder, saves it with UpdateEdit and checks it with SyntaxCheck
// (errors carry no page: the page re-targets them).
class TfrmPgAuthorizationDocRCI : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmPgAuthorizationDocRCI(QWidget* parent = nullptr);
    ~TfrmPgAuthorizationDocRCI() override;

    QGroupBox* rgbType = nullptr;
    QLabel* lbType = nullptr;
    TDBCodeEdit* edPersonCode = nullptr;
    TDBMemo* mName = nullptr;
    TCollapsePanel* CollapsePanel = nullptr;
    TfrmPersonRegDocsRCI* frmPersonRegDocsRCI = nullptr;
    TfrmPgAddress* frmPgAddress = nullptr;
    TDBRadioGroup* rgPersonType = nullptr;
    TkvbDBEdit* edINN = nullptr;
    TkvbDBEdit* edIIN = nullptr;
    TkvbDBEdit* edOKPO = nullptr;
    TkvbDBEdit* edKPP = nullptr;
    TkvbDBEdit* edOKVED = nullptr;
    TDBComboBox* cbGender = nullptr;
    TkvbDBDateEdit* edBirthtday = nullptr;
    TkvbDBEdit* edPlaceOfBirth = nullptr;
    TkvbDBEdit* edNationality = nullptr;
    TkvbDBEdit* edSSN = nullptr;
    QWidget* pnlAccount = nullptr;
    TfrmPgAccount* frmPgAccount = nullptr;

    TKVBBatchQuery& qPersonDtl() const { return *FPersonDtl; }
    TKVBBatchQuery& qPersonRegDocs() const { return *FPersonRegDocs; }
    TKVBBatchQuery& qAccount() const { return *FAccount; }
    TKVBBatchQuery& qLegalAddress() const { return *FAddress; }

    void SetCaption(const QString& caption);
    QString SecurityCode;
    // The person's role in the document, written into person_type of a person
    // row the block appends (the column takes no blank): "S", "R", "D" (the
    // registered person) or "C" (a counterparty). Set before OpenBodyOrder.
    QString PersonRole = QStringLiteral("D");
    bool PersonBlockIsRequired() const { return FPersonBlockIsRequired; }
    // Runs the name rule again.
    void SetPersonBlockIsRequired(bool required);
    std::function<void(QObject* sender)> OnResizeFrame;

    // Opens the person row of the block (appending it when missing), its
    // documents, its address and, with an account code, its account.
    void OpenBodyOrder(int TranzitDocID, bool ReadOnly, const QString& JrdlBTCode,
                       const QString& JrdlLegalAddressBTCode, const QString& IndlBTCode,
                       const QString& IndlLegalAddressBTCode, const QString& AccountBTCode);
    // Unless read-only, writes the person row, documents, account and address.
    void UpdateEdit();
    bool IsModified() const;
    // The documents, the block itself, the address and the account all run.
    bool SyntaxCheck() override;
    void FixChanges() override;
    void FullExpand() override;

    // The account frame follows the code; a found code takes the counterparty over.
    void edPersonCodeCodeChange(QObject* Sender, int circumstances);
    // Takes the counterparty's kind, name, address and documents, asking
    // first when the block holds an address or documents.
    void FillFromContragent();
    // The documents' kind and the particulars' checks follow the person kind.
    void rgPersonTypeChange();
    // The documents list may refuse the change: the selection goes back.
    void rgPersonTypeClick();
    // The name required for a filled or a required block.
    void UpdatePersonNameCheck();

private:
    bool IsLegalEntity() const;
    void CollapsePanelResize();

    std::unique_ptr<TKVBBatchQuery> FPersonDtl;
    std::unique_ptr<TKVBBatchQuery> FPersonRegDocs;
    std::unique_ptr<TKVBBatchQuery> FAccount;
    std::unique_ptr<TKVBBatchQuery> FAddress;
    std::unique_ptr<TIndexList> FIndexList;
    QString FJrdlBTCode;
    QString FJrdlLegalAddressBTCode;
    QString FIndlBTCode;
    QString FIndlLegalAddressBTCode;
    QString FAccountBTCode;
    QString FPersonCodeOld;
    bool FCancelEdit = false;
    bool FPersonBlockIsRequired = true;
    int FFrameHeight = 0;
};
