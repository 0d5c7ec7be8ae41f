#pragma once

#include "editing/forms/BaseDialog.h"

#include <memory>

class TFiltereddxDBGrid;
class TFltPanel;
class TLockList;

// " Наложенные блокировки": the locks held in the database in a grid with a
// filter panel under it; "Снять блокировку" removes the current one after
// the question, "Закрыть" closes.
class TLockListForm : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TLockListForm(QWidget* parent = nullptr);
    ~TLockListForm() override;

    TLockList& List() { return *m_list; }
    // Asks "Вы уверены, что требуется снять блокировку ?" and on Yes removes
    // the current row's lock and reads the list anew.
    void RemoveCurrentLock();

    TFiltereddxDBGrid* grdLocks = nullptr;
    TFltPanel* pnlFilters = nullptr;

protected:
    void InitializeForm() override;

private:
    // The columns' order and captions, again after each opening (the fields are new then).
    void ArrangeColumns();

    std::unique_ptr<TLockList> m_list;
};

// Opens the lock list modally over the parent and frees it.
void ShowLockList(QWidget* parent = nullptr);
