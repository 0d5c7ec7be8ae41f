#pragma once

#include "directories/requisites/PersonKinds.h"
#include "editing/forms/DirectoryItemBase.h"
#include "editing/frames/FfmListBase.h"

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one registration document of the registrar a free-format
// message describes: its type from the dictionary of the registrar's person
// type and the document's version, number, date and issuing body.
class TFreeFormatMessageRegistrarRegInfoForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TFreeFormatMessageRegistrarRegInfoForm(QWidget* parent = nullptr);
    ~TFreeFormatMessageRegistrarRegInfoForm() override;

    QLabel* RegDocTypeLabel = nullptr;
    TDBCodeEdit* RegDocTypeCodeEdit = nullptr;
    QLineEdit* RegDocTypetNameEdit = nullptr;
    TkvbDBEdit* RegDocNumEdit = nullptr;
    TkvbDBDateEdit* RegDateEdit = nullptr;
    TkvbDBEdit* RegOrgNameEdit = nullptr;

    // "LEGL", "INDV", or empty for another type.
    QString RegistrarType() const { return RegDocTypeToStr(FRegistrarType); }
    // Points the type's lookup at the dictionary of the person type; an
    // empty type raises "Не задан тип лица.".
    void SetRegistrarType(const QString& value);

    // Type, number, date and issuing body are required.
    void SetChecks(TDataSet* DataSet) override;
    // The type must be one of its dictionary's, then the declared checks.
    bool SyntaxCheck() override;

private:
    TRegDocType FRegistrarType = rdtUnknow;
};

// The registration documents of the registrar a free-format message
// describes (pg_ffm_entity_reg_details). The documents belong to the
// registrar's person type: another type empties the list, and an individual
// has one document at most.
class TFrameFreeFormatMessageRegistrarRegInfoList : public TFreeFormatMessageList
{
    Q_OBJECT

public:
    explicit TFrameFreeFormatMessageRegistrarRegInfoList(QWidget* parent = nullptr);
    ~TFrameFreeFormatMessageRegistrarRegInfoList() override;

    const QString& RegistrarType() const { return FRegistrarType; }
    // A type replacing another one deletes every row; the type's row limit follows.
    void SetRegistrarType(const QString& value);
    // Whether the type may change to newType: never for a read-only list or
    // the same type, at once for an empty list, else as the user answers.
    bool CanChangeRegistrarType(const QString& newType);

    // The dialog gets the registrar's type.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    // The checking dialog gets it too.
    void PrepareToSytaxCheck() override;

private:
    QString FRegistrarType;
};
