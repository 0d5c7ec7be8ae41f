#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TDataSet;
class TDBCheckBox;
class TDBMemo;
class TKVBBatchQuery;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of a participant's row: a deponent (q_deponents) or a client
// or investor (q_clients), told apart by the row's IS_CLIENT. A client has
// the clearing-member and contract panels, a deponent neither. Deleting a
// participant deletes its depo accounts and their sections with it; they are
// written and cancelled together with the window's rows.
class TfrmDirectoryItemDeponent : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the connection of the accounts and sections (none: the thread's).
    explicit TfrmDirectoryItemDeponent(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~TfrmDirectoryItemDeponent() override;

    // The base binding; the edits, which declare no checks, become editable
    // unless the dataset is read-only.
    void SetDataSet(TDataSet* DataSet) override;
    // The mode of the row, then the dialog; the form's height comes back afterwards.
    bool EditItem(QObject* Sender = nullptr) override;
    // Shows the row as a client or as a deponent, and the clearing state.
    void ApplyMode();
    bool ClientMode() const { return FClientMode; }

    QString ValidCheck() override;
    QString GetKeyErrorText() override;
    // The participant's sections and accounts, then the row.
    void DeleteCurRecord() override;
    // The window's rows, the accounts and the sections in one transaction: a
    // failure writes none of them and keeps every pending change.
    void UpdateBatch(TDataSet* DataSet) override;
    // The window's pending rows, the accounts' and the sections'.
    void CancelBatch(TDataSet* DataSet) override;

    // The buttons; each runs ValidCheck first and stops at its text.
    void btAnketClick();
    void btAccountsClick();
    void Button2Click();
    // The clearing member's code is asked for exactly while the box is ticked.
    void cbClrClntMemberClick();

    // The dependent rows, opened by the first deletion.
    TKVBBatchQuery* qAccounts() const { return FAccounts.get(); }
    TKVBBatchQuery* qSections() const { return FSections.get(); }

    QLabel* lbPersonCode = nullptr;
    TkvbDBEdit* edPersonCode = nullptr;
    TkvbDBEdit* edRtsCode = nullptr;
    TkvbDBEdit* edPerson_id = nullptr;
    TkvbDBEdit* dbedTypePerson = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TDBMemo* mName = nullptr;
    QGroupBox* pnClrClntMember = nullptr;
    TDBCheckBox* cbClrClntMember = nullptr;
    TDBMemo* mClrClientMemberC = nullptr;
    QGroupBox* pnAgreement = nullptr;
    TDBMemo* mAgrName = nullptr;
    TkvbDBEdit* edAgrNum = nullptr;
    TkvbDBDateEdit* edAgrDate = nullptr;
    QPushButton* btAnket = nullptr;
    QPushButton* btAccounts = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void InitializeForm() override;

private:
    // False (with the text shown) when the row cannot be used yet.
    bool Guard();
    QString FieldText(const char* name) const;
    void OpenDependents();

    QSqlDatabase FDb;
    std::unique_ptr<TKVBBatchQuery> FAccounts;
    std::unique_ptr<TKVBBatchQuery> FSections;
    bool FClientMode = false;
    int FFullHeight = 0;
};

// Edits a participant row (the current row of `row`, already put into edit by
// the caller) in the participant item editor, modally, with its code field
// disabled. True when the user confirmed with OK; the caller then posts,
// otherwise cancels.
bool EditParticipantItem(TDataSet& row, QWidget* parent = nullptr);
