#pragma once

#include "pages/orders-accounts/Order90Page.h"

#include <QSet>

class TDBComboBox;

// The page of the order opening or closing a section of a special type for a
// settlement service (order 90/ECS): order 90's fourth version with a
// depositor whose accounts the account lookup offers, the action, one
// section at most whose type must be of the group "CAAR", chosen among the
// account's sections in the open-section dialog, and, while the section is
// being opened, the bank accounts attached to it (o90ecs_bank_accounts),
// each number asked in the input dialog. Closing the section deletes the
// bank accounts (asked first when there are any) and the section's
// questionnaire mode.
class TfrmOrder90ECSPage : public TfrmOrder90Page
{
    Q_OBJECT

public:
    explicit TfrmOrder90ECSPage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder90ECSPage() override;

    TDBCodeEdit* ceDeponentCode = nullptr;
    TDBCodeEdit* edBase = nullptr;
    TDBComboBox* ActionComboBox = nullptr;
    TOrderRowsFrame* frmBankAccounts = nullptr;
    TKVBBatchQuery& qrBankAccounts() const { return *FBankAccounts; }
    QString Faction;
    bool FAccountsModified = false;

    void AccountBtnAddClick();
    void AccountBtnEditClick();
    void AccountBtnDelClick();
    // The user chose an action.
    void ActionComboBoxChange();
    // The depositor typed or chosen: the account lookup follows it.
    void ceDeponentCodeChange();

    // Tests the current bank account; False when it reported an error.
    virtual bool CheckBankAccountRow();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void EditSection() override;
    bool CheckSectionRow() override;

protected:
    void UpdateSectionButtons() override;

private:
    QString Action() const;
    void BindAccountLookup(const QString& depositor);
    // The state the action gives: the bank accounts available only while
    // opening; closing an editable order deletes them and the sections'
    // questionnaire mode.
    void ApplyActionState();
    void DeleteAllBankAccounts();

    QString FDeponent;
    // Numbers already reported as repeated in this check run.
    QSet<QString> FFoundBankAccounts;
    std::unique_ptr<TKVBBatchQuery> FBankAccounts;
};
