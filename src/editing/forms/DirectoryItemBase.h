#pragma once

#include "editing/checks/CheckTypes.h"
#include "editing/forms/BaseDialog.h"
#include "editing/forms/OrderViewState.h"

#include <QString>

#include <functional>
#include <memory>

class TCheckCollection;
class TCustomCheckItem;
class TDataSet;
class TDataSource;
class TNODBCheckItem;

// The editor of one row of a dataset (a directory item, a line of a detail
// list, a part of a document). The caller creates it, gives it the dataset
// positioned on the row in insert or edit state (SetDataSet) and shows it
// (EditItem); on OK the caller saves (UpdateBatch for a batch dataset), else
// it cancels (CancelBatch, DeleteCurRecord for a row inserted for the
// editor). The editor itself never posts nor commits.
//
// A list frame checks all its rows through one hidden editor in batch mode:
// PrepareToSytaxCheck, SetChecks with the list's dataset, then per row
// SetDataSet (which neither re-declares nor marks) and SyntaxCheck, and
// FinishSytaxCheck at the end.
class TfrmDirectoryItemBase : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemBase(QWidget* parent = nullptr);
    ~TfrmDirectoryItemBase() override;

    // The edited row's link; its controls are bound to it at the first SetDataSet.
    TDataSource* DataSource() const { return m_dataSource.get(); }
    // The window that owns the editor, set by it.
    QWidget* DirectoryForm() const { return FDirectoryForm; }
    void SetDirectoryForm(QWidget* form) { FDirectoryForm = form; }
    TCheckCollection& Checks() const { return *FChecks; }
    TOrderViewState State() const { return FState; }
    void SetState(TOrderViewState state) { FState = state; }
    // True when the edited dataset cannot be edited (none, closed, read-only).
    bool ReadOnly() const;
    bool InBatchSyntaxCheck() const { return FInBatchSyntaxCheck; }

    // Binds the editor to the dataset on its current row; unless in batch
    // mode the checks are declared again and the edits marked. State ovsPresent.
    virtual void SetDataSet(TDataSet* DataSet);
    // Shows the editor modally; True when it closed with OK.
    virtual bool EditItem(QObject* Sender = nullptr);
    // The pending changes of a batch dataset written, or dropped; nothing for
    // another dataset.
    virtual void UpdateBatch(TDataSet* DataSet);
    virtual void CancelBatch(TDataSet* DataSet);
    // Cancels the current row when it is being inserted, else deletes it.
    virtual void DeleteCurRecord();
    // Clears the checks; descendants declare theirs after calling it.
    virtual void SetChecks(TDataSet* DataSet);
    // Whether the editor's controls must not follow the rows during a batch check.
    virtual bool CanDisableControlInSyntaxCheck();
    virtual void PrepareToSytaxCheck();
    virtual void FinishSytaxCheck();
    // The class-level question of the list frames: whether rows edited by
    // this class are checked at all. True here; a class answers by hiding it
    // with a static function of the same name.
    static bool NeedSyntaxCheck() { return true; }

    // True when no other row holds the current row's key (case ignored); False
    // whenever a key value is NULL. True without key fields.
    virtual bool IsKeyUnique();
    virtual QString GetKeyErrorText();

    // The key uniqueness: GetKeyErrorText + "\r" when the key is not unique.
    QString ValidCheck() override;
    // The editor's checks, then the dialog's test.
    bool SyntaxCheck() override;

    // The field's check of that kind as it is, or a new one.
    TCustomCheckItem* SetCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType,
                               const QString& AFieldName2 = QString(), const QString& ACustomErrStr = QString());
    TCustomCheckItem* AddRequiredCheck(const QString& AFieldName, const QString& ACaption);
    TCustomCheckItem* AddDisabledCheck(const QString& AFieldName);
    // A check of a control bound to no field.
    TNODBCheckItem* AddEditCheck(QWidget* Edit, const QString& ACaption, TCustomCheckType ACheckType,
                                 const QString& ACustomErrStr = QString());
    // Marks the edits by the checks (read-only with ReadOnly) when there are any.
    void MarkEdits();
    // Declares the checks again for the edited dataset and marks the edits.
    void RefreshChecks();

protected:
    // State ovsOpening, then the dialog's FormCreate.
    void FormCreate() override;
    // The dialog's, then the first control of pnBody that takes the focus gets it.
    void FormShow() override;
    bool IsDataChanged() override;

    // The key field names separated by ";" (InitializeForm sets them).
    QString FKeyFields;

private:
    QWidget* FDirectoryForm = nullptr;
    std::unique_ptr<TCheckCollection> FChecks;
    std::unique_ptr<TDataSource> m_dataSource;
    TOrderViewState FState = ovsOpening;
    bool FInBatchSyntaxCheck = false;
    bool m_controlsBound = false;
};

// What a list frame needs of an editor class: make one, and ask the class
// whether its rows are checked.
struct TDirectoryItemClass
{
    std::function<TfrmDirectoryItemBase*(QWidget* parent)> Create;
    bool (*NeedSyntaxCheck)() = nullptr;

    bool IsSet() const { return bool(Create); }
};

template <class T>
TDirectoryItemClass DirectoryItemClassOf()
{
    return TDirectoryItemClass{[](QWidget* parent) -> TfrmDirectoryItemBase* { return new T(parent); },
                               &T::NeedSyntaxCheck};
}
