#pragma once

#include "editing/checks/CalcChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/Frame.h"
#include "editing/forms/OrderViewState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QLineEdit;
class QWidget;
class TCheckCollection;
class TCustomCheckItem;
class TDataSet;
class TDataSource;
class TField;
class TKVBBatchQuery;
class TOrderViewList;
class TParamStore;

// The base of every page of a document. It owns the page's body (by default
// the document's row of table "orders"), opens it read-only or for editing by
// the document's parameters, declares and marks the page's field checks,
// applies the descriptor's field rules (table order_checks), reports errors
// into the program's syntax checker under its tab index, saves and cancels
// the body and keeps the page's settings. The edit window drives every page
// through the virtual operations; the page registry makes the pages.
class TfrmBaseOrderView : public TFrame, public ISetChecksInterface
{
    Q_OBJECT

public:
    explicit TfrmBaseOrderView(QWidget* parent = nullptr);
    ~TfrmBaseOrderView() override;

    // Class-level: whether a document gets a page of this class at all; asked
    // before a page exists. A page class that declines some documents declares
    // its own static VisibleForThisDoc. Here: always.
    static bool VisibleForThisDoc(int DocID);

    // --- the page's parts ---
    // The body: the document's row of TableName.
    TKVBBatchQuery& tblOrder() const { return *FTblOrder; }
    // The data source of the body: the page's bound controls are bound through it.
    TDataSource& ds() const { return *FDs; }
    // The panel on which descendants place their controls.
    QWidget* RzPanel1() const { return FPanel; }
    // A page whose content is laid out asks for its preferred height, so that
    // the tab scrolls when it is lower, instead of the layouts squeezing lists
    // to their header row and edits to slivers; it follows blocks shown and
    // hidden later. A page of placed controls asks for nothing here: the edit
    // window fits it by its controls' geometry.
    QSize minimumSizeHint() const override;
    // True when the page's content is laid out (see minimumSizeHint).
    bool ContentLaidOut() const;
    // The page's declared checks.
    TCheckCollection& Checks() const { return *FChecks; }

    // --- properties ---
    // ovsOpening from creation, ovsPresent once shown, ovsClosing once its data are closed.
    TOrderViewState State() const { return FState; }
    int DocID = 0;
    // The table of the body; descendants that keep their body elsewhere set it
    // in their constructor (an SQL name: letters, digits, "_" and ".").
    QString TableName;
    // The document's parameters (the edit window's store; not owned).
    TParamStore* DocParamStore = nullptr;
    // Changed by the user beyond what the body itself holds.
    bool Modified = false;
    // The editor identifier the page was made under.
    QString UID;
    // The caption of the page's tab.
    QString TabName;
    // The page's tab index in the edit window; errors are reported with it.
    int PageIndex = kNoPage;
    // All pages of the same document (not owned).
    TOrderViewList* BodyList = nullptr;
    // The tags of the directory actions the page offers; empty: all of them.
    QVector<int> EnabledMenuItemsArray;

    // The document parameter "ReadOnly".
    bool OrderReadOnly() const;
    // The variant of the descriptor rules last applied.
    const QString& Variant() const { return FVariant; }

    // --- virtual operations the edit window drives ---
    // Checks tabular parts (securities lines, lists) into the list; here False.
    virtual bool CheckTabular(TListError& ErrorList);
    // ISetChecksInterface: re-declares the named fields' checks; here SetChecks.
    void SetChecksForFields(const QStringList& fieldNames) override;
    // The hook at the end of UpdateChecks; here nothing.
    virtual void AfterUpdateChecks();
    // Declares the page's checks; here the collection is cleared (descendants
    // call it first, then add theirs).
    virtual void SetChecks();
    // Every code edit under the control reloads its dictionary.
    virtual void RefreshDictionaries(QWidget* control);
    // Fills the defaults of a new body; here nothing.
    virtual void SetDefaultValue();
    // Whether the page keeps settings of its own; here False.
    virtual bool StoresFrameSettings() const;
    virtual void DoSaveFrameSettings(TParamStore& store, const QString& keyPrefix);
    virtual void DoReadFrameSettings(TParamStore& store, const QString& keyPrefix);
    // Opens the body of the document.
    virtual void OpenBodyOrder(int ADocID);
    // The body query: "select * from <TableName> where DOC_ID = :DOC_ID".
    virtual QString SetSqlOrder();
    // Drops the body's pending changes (when open).
    virtual void CancelEdit();
    // Writes the body's pending changes (when open).
    virtual void UpdateEdit();
    // Runs the page's checks and the descriptor's rules and answers the worst
    // result of the whole check run so far.
    virtual TErrorType SyntaxCheck(int ADocID);
    // The last validity test before saving; here True.
    virtual bool ValidCheck(QString& ErrorText);
    // The body holds an unposted or pending change, or Modified is set.
    virtual bool IsModified();
    // State ovsClosing; the body is closed.
    virtual void CloseData();
    // The page's tab is left or entered; here nothing.
    virtual void OnPageExit();
    virtual void OnPageEnter();
    // State ovsPresent; the page is shown.
    virtual void Showing();
    // A directory was opened from the edit window; here the page's dictionaries reload.
    virtual void OnDirectoryChanged(QObject* action);
    // The questionnaire editor a page shows (pages of questionnaires); here none.
    virtual QWidget* GetAnketForm();

    // --- ISetChecksInterface ---
    void UpdateChecks(const QStringList& fieldNames) override;
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType,
                               const QString& AFieldName2, const QString& ACustomErrStr) override;
    void DeleteChecksOfFields(const QStringList& fieldNames) override;
    void MarkEdits() override;
    void RegisterCheckProc(const TCalcChecksProc& proc) override;

    // --- helpers for descendants ---
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType);
    TCustomCheckItem* AddRequiredCheck(const QString& AFieldName, const QString& ACaption);
    TCustomCheckItem* AddDisabledCheck(const QString& AFieldName, const QString& ACaption);
    TCustomCheckItem* AddReadOnlyCheck(const QString& AFieldName, const QString& ACaption);
    TCustomCheckItem* AddOnlyNumeralsCheck(const QString& AFieldName, const QString& ACaption);
    // Updates the length and caption of the field's length check, or adds one.
    TCustomCheckItem* AddLengthCheck(const QString& AFieldName, const QString& ACaption, int ALength);
    // The required (disabled) check when the field is among the names (an empty list: all).
    void AddRequiredCheckFor(const QStringList& fieldNames, const QString& AFieldName, const QString& ACaption);
    void AddDisabledCheckFor(const QStringList& fieldNames, const QString& AFieldName);
    void DeleteCheck(const QString& AFieldName, TCustomCheckType ACheckType);
    // The descriptor's required fields of the variant (order_checks): a
    // required check and the required colour on each bound control.
    void ApplyVariantChecks(const QString& AVariant);
    // Every bound edit of the page is painted as not required.
    void ClearRequiredMarks();
    // An error into the syntax checker with the page's PageIndex.
    void AddError(const QString& text, QWidget* control);
    void AddErrorForControls(const QString& text, const QList<QWidget*>& controls);
    void AddGridRowError(const QString& text, QWidget* grid, const QVariantList& keyValues, const QString& keyFields);
    // The body is being edited, the field empty, the document not read-only
    // and the parameter "SetDefaultValue" set.
    bool NeedDefaultValue(const QString& fieldName) const;
    // Sets the field's text when NeedDefaultValue.
    void SetFieldDefault(const QString& fieldName, const QString& text);
    // Sets the field's text when it is null.
    void SetFieldIfNull(const QString& fieldName, const QString& text);
    // Each named field that holds a value becomes null.
    void ClearFields(const QStringList& fieldNames);
    // The body is open, not merely browsing, and the document not read-only.
    bool CanEditBody() const;
    // Puts a browsing body into edit when the document is not read-only; then CanEditBody.
    bool BeginEditBody();
    // The field's text differs from the value it had when the row was read;
    // False for a read-only body.
    bool FieldChanged(const QString& fieldName) const;
    // Closes the top-level window that holds the page.
    void CloseOwnerForm();
    // The change handler of controls: Modified := True.
    void SetModified(QObject* sender = nullptr);
    // When StoresFrameSettings: DoSave/DoReadFrameSettings under the prefix "<object name>.".
    void SaveFrameSettings(TParamStore& store);
    void ReadFrameSettings(TParamStore& store);

private:
    QString DocumentParam(const QString& name) const;
    bool DocumentFlag(const QString& name) const;
    // The document parameter "OrderDescID" (0 when absent).
    int OrderDescID() const;
    // The descriptor's rules of the page's variant (order_checks) against its controls.
    void CheckDescriptorRules();

    TOrderViewState FState = ovsOpening;
    std::unique_ptr<TKVBBatchQuery> FTblOrder;
    std::unique_ptr<TDataSource> FDs;
    std::unique_ptr<TCheckCollection> FChecks;
    std::unique_ptr<TCalcChecksList> FCalcChecks;
    QWidget* FPanel = nullptr;
    QString FVariant;
};

// The change handler of a plain numeric edit: a text whose integer part
// (before the locale's decimal separator) is longer than intDigits, or whose
// fraction is longer than fracDigits, is undone to the last change with the
// caret put back; the edit's undo history is cleared in every case.
void LimitNumberEditDigits(QLineEdit* edit, int intDigits, int fracDigits);
