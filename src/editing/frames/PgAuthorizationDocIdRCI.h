#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <memory>

class QGroupBox;
class QLabel;
class TDBCodeEdit;
class TDBMemo;
class TfrmPgAccount;
class TfrmPgIds;
class TIndexList;
class TKVBBatchQuery;

// What the check of the person's name and identifiers decides: a filled name
// needs at least one identifier, identifiers need the name.
struct TPersonIdRule
{
    int minIdentifiers;
    QString minIdentifiersText;
    bool nameRequired;
};
TPersonIdRule PersonIdRule(const QString& name, bool hasIdentifiers);

// The registered person of a request for a statement from a registrar: the
// person's row of pg_person_dtl_info, its identifiers (pg_id) and its account
// (pg_account), each under its own block code. A person typed into the code
// edit can be taken over from the counterparties' directory with the
// directory's identifiers. Errors carry no page: the page re-targets them.
class TfrmPgAuthorizationDocIdRCI : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmPgAuthorizationDocIdRCI(QWidget* parent = nullptr);
    ~TfrmPgAuthorizationDocIdRCI() override;

    QGroupBox* rgbType = nullptr;
    QLabel* lbPerson = nullptr;
    TDBCodeEdit* edPersonCode = nullptr;
    TDBMemo* mName = nullptr;
    TfrmPgAccount* frmPgAccount = nullptr;
    TfrmPgIds* frmPersonId = nullptr;

    TKVBBatchQuery& qPersonDtl() const { return *FPersonDtl; }
    TKVBBatchQuery& qPersonId() const { return *FPersonId; }
    TKVBBatchQuery& qAccount() const { return *FAccount; }
    TIndexList& IndexList() const { return *FIndexList; }

    // The group box's caption.
    void SetCaption(const QString& caption);

    // Reads (and for an editable document makes) the person, its identifiers
    // and its account.
    void OpenBodyOrder(int TranzitDocID, bool ReadOnly, const QString& PersonBTCode, const QString& PersonIdBTCode,
                       const QString& AccountBTCode);
    // Unless read-only, writes the person, the identifiers and the account.
    void UpdateEdit();
    bool IsModified() const;
    // The identifiers' limits, the account's and the base checks; the name
    // missing beside identifiers is reported once.
    bool SyntaxCheck() override;
    void FixChanges() override;

    // The identifiers' minimum and the name's check follow the name and the identifiers.
    void UpdatePersonChecks();
    // The person code changed.
    void edPersonCodeChange(int circumstances);
    // Takes the typed person's name and identifiers from the directory (asking
    // first when they would replace data); not taken, the code goes back.
    void TakePersonFromDirectory();

private:
    bool HasIdentifiers() const;

    bool FCancelEdit = false;
    QString FPersonCodeOld;
    QString FPersonBTCode;
    QString FPersonIdBTCode;
    QString FAccountBTCode;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TKVBBatchQuery> FPersonDtl;
    std::unique_ptr<TKVBBatchQuery> FPersonId;
    std::unique_ptr<TKVBBatchQuery> FAccount;
};
