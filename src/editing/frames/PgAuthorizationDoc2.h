#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <memory>

class QGroupBox;
class QLineEdit;
class TCollapsePanel;
class TDBCodeEdit;
class TDBMemo;
class TDBRadioGroup;
class TIndexList;
class TKVBBatchQuery;
class TfrmPersonRegDocs;
class TkvbDBEdit;

// One person of a registrar document of the registrars' exchange format: the
// registered person who hands securities over (role S), the one whose account
// takes them (R), the one a report is about (D) or a counterparty (C). The
// person is the version's pg_person_dtl_info row of the role, its role-
// dependent columns read under "<role>_<column>", with its registration
// documents in person_reg_docs. The registrar pages open it, save it in
// their save and ask it whether it changed.
class TfrmPg_AuthorizationDoc2 : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmPg_AuthorizationDoc2(QWidget* parent = nullptr);
    ~TfrmPg_AuthorizationDoc2() override;

    QGroupBox* rgbType = nullptr;
    TDBCodeEdit* edPersonCode = nullptr;
    TDBMemo* mName = nullptr;
    TkvbDBEdit* mShortName = nullptr;
    TDBCodeEdit* edAccountType = nullptr;
    QLineEdit* edAccountTypeName = nullptr;
    TDBCodeEdit* edAccNumber = nullptr;
    TCollapsePanel* CollapsePanel = nullptr;
    TDBRadioGroup* rgPersonType = nullptr;
    TDBCodeEdit* edCountry = nullptr;
    TkvbDBEdit* edAddress = nullptr;
    TkvbDBEdit* edIndex = nullptr;
    TkvbDBEdit* edOGRN = nullptr;
    TfrmPersonRegDocs* frmPersonRegDocs = nullptr;

    TKVBBatchQuery& qPersonDtl() const { return *FPersonDtl; }
    TKVBBatchQuery& qPersonRegDocs() const { return *FPersonRegDocs; }
    const QString& Role() const { return FRole; }
    // The role's caption, shown on the frame.
    QString Caption() const;
    // The height with everything expanded.
    int FrameHeight() const { return FHeight; }
    // Restricts the account lookup to one security.
    QString SecurityCode;
    // The expand strip shown; switched off, the frame is expanded for good.
    bool UseExpand() const { return FUseExpand; }
    void SetUseExpand(bool use);

    // Opens the role's person row of the version (made at once when missing:
    // a new person_dtl_id, the role, a legal entity) and its documents.
    virtual void OpenBodyOrder(int TranzitDocID, bool ReadOnly, const QString& Role);
    // The statement of the person row.
    virtual QString GetPersonDtlSQLText() const;
    // The documents' check and the frame's declared checks, both run.
    bool SyntaxCheck() override;
    void FixChanges() override {}
    // Expands and opens the collapsed part.
    void FullExpand() override;
    // Writes the person row and its documents.
    void UpdateEdit();
    bool IsModified() const;

    // The code found while typed: the counterparty is taken over, after the
    // question where the row holds data; declining puts the old code back.
    void PersonCodeChanged(int circumstances);
    // Copies the counterparty's kind, country, index, address, name and OGRN
    // and replaces the documents by copies of its DR documents.
    void TakeOverContragent(const QString& code);
    // The person kind chosen: refused by the documents list it goes back.
    void PersonTypeClicked();
    // The account lookup follows the person, the account type and the security.
    void AccountNumberEntered();
    // An account chosen with another type takes its type over.
    void AccountNumberChanged(int circumstances);
    // Country and address required while any of them or the index is filled.
    void UpdateAddressChecks();

private:
    QString Field(const char* column) const;
    bool Editing() const;
    bool IsIndividual() const;
    // The document kind and OGRN follow the person kind.
    void ApplyPersonType();

    std::unique_ptr<TKVBBatchQuery> FPersonDtl;
    std::unique_ptr<TKVBBatchQuery> FPersonRegDocs;
    std::unique_ptr<TIndexList> FIndexList;
    QString FRole;
    QString FPersonCodeOld;
    bool FCancelEdit = false;
    bool FUseExpand = true;
    int FHeight = 0;
};
