#pragma once

#include "documents/codes/ZeltUtils.h"
#include "editing/forms/BaseDialog.h"

#include <memory>

class QToolButton;
class TDataSource;
class TFiltereddxDBGrid;
class TKVBBatchQuery;

// The dialog of one code list of a document: the list's lines (the filtered
// table of the page) in a grid with the one column "Значение", and Add, Edit
// and Delete beside it; a line is edited in the line dialog. A new line takes
// its key from the counter "tab_id", so that two workstations adding lines at
// once never take the same one. In a read-only document the buttons change
// nothing.
class TformTabsList : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TformTabsList(QWidget* parent = nullptr);
    ~TformTabsList() override;

    TFiltereddxDBGrid* FiltereddxDBGrid1 = nullptr;
    QToolButton* bt_Add = nullptr;
    QToolButton* bt_Edit = nullptr;
    QToolButton* bt_Del = nullptr;

    TDataSource& ds() const { return *m_ds; }
    // Shows the table's lines (filtered to the document's list by the owner)
    // as the list of the type, with its caption; the list starts unchanged.
    void SetTabs(TKVBBatchQuery& table, int docId, TTabType tabType, bool readOnly);
    // Whether a line was added, changed or deleted.
    bool ListModified() const { return FModified; }

    // Appends a line of the document and the type and edits it; a line left
    // without a value goes again.
    void bt_AddClick();
    // Edits the current line.
    void bt_EditClick();
    // Deletes the current line.
    void bt_DelClick();

private:
    // Shows the value column alone, under its caption.
    void ApplyColumns();
    bool CanChange() const;
    // Runs a button's command, reporting what it raises.
    void RunCommand(void (TformTabsList::*command)());

    std::unique_ptr<TDataSource> m_ds;
    TKVBBatchQuery* m_table = nullptr;
    bool FReadOnly = false;
    TTabType FTabType = ttAccType;
    int FDocId = 0;
};

// Lets the user edit the document's list of the type on the table (filtered
// to it by the caller). Cancel brings every line of the list back as it was
// before the dialog. True when OK closed a changed list.
bool ShowTabsList(int docId, TKVBBatchQuery& table, TTabType tabType, bool readOnly);
