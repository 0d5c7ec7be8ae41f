#pragma once

#include "core/data/DataSet.h"
#include "editing/forms/DirectoryItemBase.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QToolButton;
class TFiltereddxDBGrid;
class TIndexList;

// The text of a list holding fewer rows than its minimum: the owner's
// template with "%MinEntries", "%CurEntries" and "%NumeralSuffix" (the plural
// ending of the minimum) filled in, or the default text without a template.
QString MinEntriesViolatedText(const QString& templateText, int minEntries, int curEntries);
// The same for more rows than the maximum ("%MaxEntries" in place of "%MinEntries").
QString MaxEntriesViolatedText(const QString& templateText, int maxEntries, int curEntries);

// The frame that shows the rows of one detail table (documents of a person,
// phones, bank requisites ...) in a grid with Add, Edit and Delete buttons
// beside it. A row is never edited in the grid but in a modal item editor of
// EditDialogClass bound to the list's own dataset on that row. New rows take
// their key from the program's counter list and the keys of their parents
// from the index list that the owner shares between all its lists. The check
// walks every row through one hidden editor, then counts the rows against
// MinEntries and MaxEntries.
//
// The list never opens, closes, applies or cancels its dataset: the owner
// gives it an open one (SetDataSet) and saves it with the rest of the document.
// Owners set EditDialogClass, IDFieldName, IndexList and, where needed,
// CounterId, the limits and their messages, LabelCaption, columns and events,
// then call SetDataSet; later SyntaxCheck; they read Modified.
class TfrmCustomList : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    // May refuse an add by clearing canAdd.
    using TAddQueryEvent = std::function<void(QObject* sender, bool& canAdd)>;

    explicit TfrmCustomList(QWidget* parent = nullptr);
    ~TfrmCustomList() override;

    // The components.
    QWidget* Panel4 = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* lbCaption = nullptr;
    QWidget* Panel5 = nullptr;
    QToolButton* bt_Add = nullptr;
    QToolButton* bt_Edit = nullptr;
    QToolButton* bt_Del = nullptr;
    TFiltereddxDBGrid* grid = nullptr;

    // The integer key field of the rows; also the counter's name while CounterId is blank.
    const QString& IDFieldName() const { return FIDFieldName; }
    void SetIDFieldName(const QString& name) { FIDFieldName = name; }
    // The counter of the program's counter list that numbers new rows.
    const QString& CounterId() const { return FCounterId; }
    void SetCounterId(const QString& counterId) { FCounterId = counterId; }
    // The keys shared by the owner's lists; not owned.
    TIndexList* IndexList() const { return FIndexList; }
    void SetIndexList(TIndexList* list) { FIndexList = list; }
    const TDirectoryItemClass& EditDialogClass() const { return FEditDialogClass; }
    void SetEditDialogClass(const TDirectoryItemClass& editorClass) { FEditDialogClass = editorClass; }
    // Set by a row added, changed through the editor or deleted; cleared by
    // SetDataSet. The list's own flag, apart from the base frame's.
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    // The list's own read-only flag, apart from the base frame's.
    bool ReadOnly() const { return FReadOnly; }
    // 0: no limit; a negative maximum forbids adding.
    int MaxEntries() const { return FMaxEntries; }
    void SetMaxEntries(int value);
    // 0: none.
    int MinEntries() const { return FMinEntries; }
    void SetMinEntries(int value);
    // Reported in place of the default texts; "%MinEntries", "%MaxEntries",
    // "%CurEntries" and "%NumeralSuffix" are filled in the reported copy.
    const QString& MinEtriesConstraintViolatedMsg() const { return FMinEtriesConstraintViolatedMsg; }
    void SetMinEtriesConstraintViolatedMsg(const QString& text) { FMinEtriesConstraintViolatedMsg = text; }
    const QString& MaxEtriesConstraintViolatedMsg() const { return FMaxEtriesConstraintViolatedMsg; }
    void SetMaxEtriesConstraintViolatedMsg(const QString& text) { FMaxEtriesConstraintViolatedMsg = text; }
    // New rows go after the last one instead of before the current one, so
    // that a list kept in the order its rows were made shows them so.
    bool AppendRows() const { return FAppendRows; }
    void SetAppendRows(bool value) { FAppendRows = value; }
    bool ViewOnly() const { return FViewOnly; }
    // ReadOnly alike; hides the buttons and the grid's selection.
    void SetViewOnly(bool value);

    // Events (handlers get the list as sender, OnUpdateEditDialog the editor).
    TNotifyEvent OnBeforeDelete;
    TNotifyEvent OnUpdateEditDialog;
    TAddQueryEvent OnAddQuery;
    TNotifyEvent OnAfterUpdate;
    TNotifyEvent OnAfterDelete;
    TNotifyEvent OnBeforeUpdate;
    TNotifyEvent OnBeforeInsert;
    TNotifyEvent OnAfterInsert;

    // The hidden editor of a check; null outside PrepareToSytaxCheck .. FinishSytaxCheck.
    TfrmDirectoryItemBase* EditDialogForSyntaxCheck = nullptr;

    void SetLabelCaption(const QString& caption);
    int HeaderMinRowCount() const { return m_headerMinRowCount; }
    void SetHeaderMinRowCount(int rows);
    TFiltereddxDBGrid* GetGrid() const { return grid; }
    // True when the dataset has no current row.
    bool Empty() const;

    // The hooks, in the order the descendants know them.
    // Before each row of a check; nothing here.
    virtual void BeforeRecordSyntaxCheck();
    // The buttons enabled by CanAdd, CanEdit and CanDelete.
    virtual void UpdateButtons();
    // Stores the flag and refreshes the buttons.
    virtual void SetReadOnly(bool value);
    // Fills further fields of a new row after its keys; nothing here.
    virtual void FillOtherFields();
    // Opens the item editor on the current row; True when the row was changed and confirmed.
    virtual bool EditItem();
    // When True the editor does not open; ReadOnly here.
    virtual bool IsEditDisabled();
    // Prepares the editor before it is shown (a descendant may put another in
    // its place); OnUpdateEditDialog here.
    virtual void UpdateEditDialog(TfrmDirectoryItemBase*& editor);
    // After an add, edit or delete; nothing here.
    virtual void AfterChange();
    // Whether the current row may be deleted; True here.
    virtual bool CanDeleteRecord();
    // Deletes the current row (descendants delete the dependent rows first).
    virtual void DeleteRecord();
    // A further check of the current row during the list's check; True here.
    virtual bool SyntaxCheckOneRecord();
    // Makes the hidden editor of a check and stops the grid following the rows.
    virtual void PrepareToSytaxCheck();
    // Frees it and lets the grid follow again.
    virtual void FinishSytaxCheck();
    // OnAddQuery's answer; True without a handler.
    virtual bool AddQuery();

    virtual bool CanAdd();
    virtual bool CanEdit();
    virtual bool CanDelete();

    // The base frame's binding, then Modified cleared and the buttons refreshed.
    void SetDataSet(TDataSet* DataSet) override;
    // Every row through the hidden editor, then the row count against the
    // limits; False when a row failed or a limit was broken.
    bool SyntaxCheck() override;
    // The list has no input of its own: rows are edited in the item editor.
    void FixChanges() override;

    // A column for the field: its caption with a centred header; a width of
    // widthPercent per cent of the grid's usable width (rounded up), which
    // stops the automatic column width; 0 or less hides it.
    void AddColumn(const QString& fieldName, const QString& caption, TFieldType fieldType, int widthPercent);
    // Keeps only the named columns, in the order given, under new captions,
    // sharing the grid's width evenly; the layout holds when the grid resizes.
    void ShowOnlyColumns(const std::vector<std::pair<QString, QString>>& fieldCaptions);
    // A new share (0 or less: hidden) for a column added before; it holds when the grid resizes.
    void SetColumnWidthPercent(const QString& fieldName, int widthPercent);
    // With Fit, a column is never narrower than its caption needs, whatever
    // its share: a list of many long captions scrolls instead of cutting them.
    void SetColumnsFitCaptions(bool Fit);
    // The column layout of the grid in a section of an ini file (empty: the
    // profile folder's layout file); a grid never shown keeps none.
    void SaveGridSettings(const QString& section, const QString& iniFileName);
    void LoadGridSettings(const QString& section, const QString& iniFileName);
    // Unless ReadOnly, deletes rows until the dataset is empty.
    void ClearList();

    // The user's commands; owners also call them to act on the list's behalf.
    void bt_AddClick();
    void bt_EditClick();
    void bt_DelClick();
    void gridDblClick();

    // Inserts a row with the parent keys of IndexList and a new key of its own.
    void AddRecordWithKeys();
    // The next key from the counter CounterId (IDFieldName when blank).
    int GetNextID();

protected:
    // Refreshes the buttons as the rows move, unless the dataset is being
    // edited, the list is not yet showing a dataset, or it is read-only.
    void dsDataChange();
    // Walks every row through the hidden editor, bound to the row by bind,
    // the errors of a row tied to the grid and the key keyOf gives; the rows
    // stand on the first afterwards. False when a row failed.
    bool CheckEachRow(TDataSet& rows, const std::function<void(TfrmDirectoryItemBase&)>& bind,
                      const std::function<QVariant()>& keyOf);
    // Points the errors added since index at the grid row of the key.
    void RetargetRowErrors(int index, const QVariant& key);
    // Reports on the grid the rows (none while missing or closed) being fewer
    // than minEntries or more than maxEntries (0: no limit) with the owner's
    // templates; false when a limit was broken.
    bool CheckEntryCount(const TDataSet* rows, int minEntries, const QString& minTemplate, int maxEntries,
                         const QString& maxTemplate);

private:
    struct TColumn
    {
        QString fieldName;
        QString caption;
        TFieldType fieldType;
        int widthPercent;
    };

    TDataSet* DataSet() const;
    // Gives the grid the columns added, once its dataset's fields exist.
    void ApplyColumns();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyColumn(const TColumn& column);
    // Runs a command of a button, reporting what it raises.
    void RunCommand(void (TfrmCustomList::*command)());

    QString FIDFieldName;
    QString FCounterId;
    TIndexList* FIndexList = nullptr;
    TDirectoryItemClass FEditDialogClass;
    // Shadow the base frame's flags of the same names: the list keeps its own.
    bool FModified = false;
    bool FReadOnly = false;
    int FMaxEntries = 0;
    int FMinEntries = 0;
    QString FMinEtriesConstraintViolatedMsg;
    QString FMaxEtriesConstraintViolatedMsg;
    bool FViewOnly = false;
    bool FAppendRows = false;
    int m_headerMinRowCount = 2;
    std::vector<TColumn> m_columns;
    // Set while a mouse button is down on the grid's header: a column sized then is the user's.
    bool m_headerPressed = false;
    // Set once the user (or a kept layout) sized the columns: the shares stop following the grid.
    bool m_userSizedColumns = false;
    bool m_columnsFitCaptions = false;
    // Set once the grid was shown: only a laid-out grid's widths are worth keeping.
    bool m_gridShown = false;
};
