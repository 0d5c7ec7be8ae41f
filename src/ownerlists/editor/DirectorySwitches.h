#pragma once

#include "directories/requisites/ChangeMarks.h"

#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QWidget;
class TCodeEdit;
class TDBOrder62;

// The client, account type and account number chosen in the dialog that
// takes an owner from the directory of owners into the open owner list, and
// what the changed shareholder was as registered: the dialog marks what now
// differs from it and can go back to it part by part.
class TDirectoryChoiceBlock
{
public:
    TDirectoryChoiceBlock(TDBOrder62& order, TCodeEdit* clientEdit, TCodeEdit* accountTypeEdit,
                          TCodeEdit* accountCodeEdit, QWidget* addInfo);

    QString ClientCode() const;
    QString AccountType() const;
    QString AccountCode() const;
    QWidget* AddInfo() const { return FAddInfo; }
    TDBOrder62& Order() const { return FOrder; }

    // In a change list the owner's registered row directly precedes the
    // changed row the dialog edits: the snapshots and the texts of the
    // control are taken from it, and the changed row is made current again.
    void Initialize(QWidget* control);
    // Marks the edits of DiffPnlBody whose text differs from the registered one.
    void ShowDifference();

    QWidget* DiffPnlBody = nullptr;
    TControlTexts StoredMarkValues;
    QVariant StoredSHBalance;
    QVariant StoredSHAnket;
    QVariant StoredSHBankProp;

private:
    TDBOrder62& FOrder;
    TCodeEdit* FClientEdit;
    TCodeEdit* FAccountTypeEdit;
    TCodeEdit* FAccountCodeEdit;
    QWidget* FAddInfo;
};

// One part of a listed owner's data in a change: taken from the directory
// (or changed) or left as registered, kept as the Y/N flag column of the
// shareholder row.
class TChangeDataSwitch
{
public:
    TChangeDataSwitch(QAbstractButton* btChange, QAbstractButton* btNotChange, const QString& fieldName,
                      TDirectoryChoiceBlock& block);
    virtual ~TChangeDataSwitch();
    TChangeDataSwitch(const TChangeDataSwitch&) = delete;
    TChangeDataSwitch& operator=(const TChangeDataSwitch&) = delete;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    // The "change" button is down.
    bool Changed() const;
    // A click on either button: refused in a read-only dialog (the buttons
    // go back to the flag), else the choice is written and shown.
    void ButtonClick();

protected:
    virtual void ApplyChoice();
    virtual void UpdateDifference();
    // The buttons as the flag column says; an empty flag keeps the data.
    void ShowFlag();

    QAbstractButton* FbtChange;
    QAbstractButton* FbtNotChange;
    QString FFieldName;
    TDirectoryChoiceBlock& FDirectoryChoiceBlock;
    bool FReadOnly = false;
};

// The questionnaire with the account and the tax exemptions.
class TAnketSwitch : public TChangeDataSwitch
{
public:
    TAnketSwitch(QAbstractButton* btChange, QAbstractButton* btNotChange, const QString& fieldName,
                 TDirectoryChoiceBlock& block);

protected:
    void ApplyChoice() override;
    void UpdateDifference() override;

private:
    bool FDisabledAddInfo = false;
};

// The bank requisites.
class TBankPropSwitch : public TChangeDataSwitch
{
public:
    using TChangeDataSwitch::TChangeDataSwitch;

protected:
    void ApplyChoice() override;
};

// The quantities: the balance, encumbrance and delivery frames may be edited
// only while "Изменить" is down.
class TQuantitySwitch : public TChangeDataSwitch
{
public:
    // setViewOnly makes the three frames view-only or editable.
    TQuantitySwitch(QAbstractButton* btChange, QAbstractButton* btNotChange, const QString& fieldName,
                    TDirectoryChoiceBlock& block, std::function<void(bool viewOnly)> setViewOnly);

protected:
    void ApplyChoice() override;
    void UpdateDifference() override;

private:
    std::function<void(bool)> FSetViewOnly;
};
