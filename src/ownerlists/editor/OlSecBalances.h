#pragma once

#include "directories/requisites/CustomList.h"

class TDBOrder62;
class TRowTextColumns;

// The security balances of the current shareholder of the current owner
// list: quantity, the security's name and whether parts of it are encumbered
// or in delivery. Balances are neither added nor deleted here; outside
// view-only mode the quantity is changed in TfrmOISecBalancesTotaltem.
class TfrmOlSecBalances : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmOlSecBalances(QWidget* parent = nullptr);

    // "Да" when a row of the clone (blocked or frozen rows of the document)
    // belongs to the balance, "Нет" otherwise or when it cannot be told;
    // empty for an empty id.
    static QString BalanceFlag(TDBOrder62& doc, int set, const QString& balanceId);

    // Connects the grid to the rows (True) or leaves it without them.
    void ShowDataInGrid(bool value);

    void SetDataSet(TDataSet* DataSet) override;
    // The quantity of the current balance in its dialog; Cancel puts the
    // old quantity back and leaves Modified as it was.
    bool EditItem() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    bool CanEdit() override;
    // The declared checks, then a shareholder whose balances are all zero
    // (or who has none) fails.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck() override;
    void FinishSytaxCheck() override;

    // Drives the quantity dialog; tests replace it to answer it.
    std::function<bool(TfrmDirectoryItemBase& dialog)> RunQuantityDialog;

private:
    TRowTextColumns* FTextColumns = nullptr;
};
