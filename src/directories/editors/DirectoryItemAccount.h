#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class QLineEdit;
class QPushButton;
class TDataSet;
class TDBCheckBox;
class TDBCodeEdit;
class TKVBBatchQuery;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of a participant's depo account: its code, type, managing
// attorney and agreement. Deleting an account deletes its sections with it;
// they are written and cancelled together with the window's rows.
class TfrmDirectoryItemAccount : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the connection of the sections (none: the thread's).
    explicit TfrmDirectoryItemAccount(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~TfrmDirectoryItemAccount() override;

    // Type and code required, the code 12 characters long, and the managing
    // attorney only for an account of type "S".
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks and the depo account's own test of its code.
    bool SyntaxCheck() override;
    // The account's sections, then the account.
    void DeleteCurRecord() override;
    // The window's rows and the sections in one transaction: a failure
    // writes none of them and keeps every pending change.
    void UpdateBatch(TDataSet* DataSet) override;
    void CancelBatch(TDataSet* DataSet) override;

    // The type changed: the managing-attorney rule again.
    void edAccTypeChange();
    void btnSectionsClick();

    TKVBBatchQuery* qSections() const { return FSections.get(); }

    TkvbDBEdit* edAccountCode = nullptr;
    TDBCodeEdit* edAccType = nullptr;
    QLineEdit* edAccTypeName = nullptr;
    TkvbDBEdit* edHiddenPersonCode = nullptr;
    TDBCheckBox* cbManagingAttorney = nullptr;
    TDBCodeEdit* edAgrName = nullptr;
    TkvbDBEdit* edAgrNum = nullptr;
    TkvbDBDateEdit* edAgrDate = nullptr;
    QPushButton* btnSections = nullptr;

protected:
    void InitializeForm() override;
    // A changed dialog cancelled asks first; then, as for OK, an empty type
    // or code keeps the dialog open. "No" leaves the undoing of the row to
    // the window, as any cancel does.
    bool FormCloseQuery(int& result) override;

private:
    QString FieldText(const char* name) const;
    // The managing-attorney rule over the row.
    void ApplyManagingAttorneyRule();

    QSqlDatabase FDb;
    std::unique_ptr<TKVBBatchQuery> FSections;
};
