#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>
#include <QStringList>

class QLineEdit;
class QStyledItemDelegate;
class TDBCodeEdit;
class TkvbDBEdit;

// The contact phones of a person, as the owner questionnaires and owner-list
// pages embed them: each row a phone number and its type, a code of the
// depository's dictionary "PHNE" shown in the list by its name. At least one
// phone is asked for unless the owner lowers MinEntries. Every row added or
// changed takes the owner's person code (PersonType).
class TfrmPhones : public TfrmCustomList
{
    Q_OBJECT

public:
    // Reads the phone types from the database.
    explicit TfrmPhones(QWidget* parent = nullptr);

    // The type column: the code of the row shown by its name.
    QStyledItemDelegate* clmnPhoneType = nullptr;

    // The person code written into the rows; set by the owner before rows are added.
    const QString& PersonType() const { return FPersonType; }
    void SetPersonType(const QString& personType) { FPersonType = personType; }
    // The phone types, one "code=name" line each, sorted.
    const QStringList& PhoneTypes() const { return FPhoneTypes; }
    // The name of a phone type; empty for a code that is not in the dictionary.
    QString PhoneTypeName(const QString& code) const;

    // The list's binding with its item editor TfrmPhone and the key phone_id.
    void SetDataSet(TDataSet* DataSet) override;
    // The row being edited or inserted takes PersonType and stays in edit
    // state: the list's check or the owner's save posts it.
    void AfterChange() override;

private:
    // Puts clmnPhoneType on the type's column of the grid.
    void ApplyTypeColumn();

    QStringList FPhoneTypes;
    QString FPersonType;
};

// The editor of one contact phone: the number and the type from "PHNE".
class TfrmPhone : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmPhone(QWidget* parent = nullptr);

    TkvbDBEdit* edPhoneNum = nullptr;
    TDBCodeEdit* edPhoneType = nullptr;
    QLineEdit* edPhoneTypeName = nullptr;

    // The number is required and the type must be one of the dictionary's.
    void SetChecks(TDataSet* DataSet) override;
    // The list's check reads the rows' fields, not the controls.
    bool CanDisableControlInSyntaxCheck() override { return true; }
};
