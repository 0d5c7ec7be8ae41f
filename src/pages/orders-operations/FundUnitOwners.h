#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBEdit;

// One owner or acquirer of the fund's units ("Владелец/приобретатель паев"):
// the person, his identity document and his bank's requisites. A natural
// person is asked for his birth date and tax status; the document's types
// are those of his person type; the bank's codes take digits only.
class TOrder3536OwnerForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder3536OwnerForm(QWidget* parent = nullptr);
    ~TOrder3536OwnerForm() override;

    TDBComboBox* cbPersonType = nullptr;
    TDBComboBox* cbTaxStatus = nullptr;
    TDBCodeEdit* edDocType = nullptr;
    QLineEdit* edDocTypeName = nullptr;
    TkvbDBEdit* edDocName = nullptr;

    // The base's; the person's and the document type's rules for the row's person type.
    void SetDataSet(TDataSet* DataSet) override;
    // The required fields, then the person's and the document type's rules.
    void SetChecks(TDataSet* DataSet) override;
    // The base check, then the characters of the codes.
    bool SyntaxCheck() override;

private:
    // The row's person type ("J" or "I").
    QString PersonType() const;
    void ApplyPersonRule();
    void ApplyDocumentTypeRule();
    void PersonTypeChanged();

    // The edits whose characters are weighed, with their captions.
    QList<QPair<QWidget*, QString>> FDigitEdits;
    QString FSetUpPersonType;
};

// The owners of the application's units (order3536_request_owner), each
// edited in TOrder3536OwnerForm; a new one is a legal entity.
class TOrder3536OwnersFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder3536OwnersFrame(QWidget* parent = nullptr);
    ~TOrder3536OwnersFrame() override;

    // The list's binding; the person type and tax status shown by their texts.
    void SetDataSet(TDataSet* DataSet) override;
    void FillOtherFields() override;
    // A read-only list opens the editor read-only.
    bool IsEditDisabled() override { return false; }
};
