#pragma once

#include "documents/codes/ZeltUtils.h"
#include "editing/window/BaseOrderView.h"

#include <memory>

class TDataSource;
class TKVBBatchQuery;
class TOrderTabLines;

// The base of order pages that keep lists of codes beside their body: each
// list a tab type (account types, section types, depositors, accounts,
// sections, depositories) whose lines are rows of table o84_tabs. The page
// reads the document's lines once, shows one list at a time in the list
// dialog through a filter, and saves the lines of every list with the page.
class TfrmBaseOrderTabsView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmBaseOrderTabsView(QWidget* parent = nullptr);
    ~TfrmBaseOrderTabsView() override;

    // The document's lines (of every list) and their data source.
    TKVBBatchQuery& tblTabs() const;
    TDataSource& dsTabs() const;

    // Lets the user edit the document's list of the type (the document
    // parameters "DocID" and "ReadOnly"); a changed list marks the page modified.
    void EditTabs(TTabType aTabType);

    // The lines of every list are written (the filter dropped first), then the body.
    void UpdateEdit() override;
    // The lines' pending changes are dropped, then the body's.
    void CancelEdit() override;
    // The lines are closed, then the body.
    void CloseData() override;
    // The body's answer, or a line changed and not yet saved.
    bool IsModified() override;

private:
    std::unique_ptr<TOrderTabLines> FTabs;
};
