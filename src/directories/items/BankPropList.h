#pragma once

#include "directories/items/BankPropData.h"
#include "directories/requisites/CustomList.h"
#include "documents/codes/BankPropUtil.h"

class QToolButton;
class TIndexList;
class TKVBBatchQuery;

// The list of an owner's bank requisites on which income is paid. Rouble and
// currency requisites are added by buttons of their own and each row is
// edited (and checked) in the editor of its kind.
class TfrmBankPropList : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmBankPropList(QWidget* parent = nullptr);
    ~TfrmBankPropList() override;

    QToolButton* btAddRubBankProp = nullptr;
    QToolButton* btAddCurBankProp = nullptr;

    // The owner's datasets: the list shows bankProps, keyed by bank_prop_id;
    // its editors bind accounts through the other two.
    void SetDataSets(TKVBBatchQuery* bankProps, TKVBBatchQuery* bankPropAccounts, TKVBBatchQuery* accounts,
                     TIndexList* indexList);
    const TBankPropDataSets& BankPropData() const { return FData; }

    // Whether the recipient's INN is required in rouble requisites.
    // The owner's editor answers it at the moment an editor is made, since
    // the owner's kind and tax category may change while the list is open.
    bool MustCheckINN() const { return OnMustCheckINN ? OnMustCheckINN() : FMustCheckINN; }
    void SetMustCheckINN(bool value) { FMustCheckINN = value; }
    std::function<bool()> OnMustCheckINN;

    // Add rouble or currency requisites.
    void btAddRubBankPropClick();
    void btAddCurBankPropClick();

    // A row without a type takes the kind being added; then the editor of the row's kind.
    bool EditItem() override;
    // The checking editor follows the kind of each row.
    void BeforeRecordSyntaxCheck() override;
    void UpdateButtons() override;

private:
    // The editor class of a kind; each editor made gets the datasets and, a
    // rouble one, MustCheckINN.
    TDirectoryItemClass ItemClassOf(TBankPropType kind);
    // The kind of the current row's editor.
    TBankPropType RowKind() const;
    void Add(TBankPropType kind);

    TBankPropType FBankPropType = bptRuble;
    bool FMustCheckINN = true;
    TBankPropDataSets FData;
};
