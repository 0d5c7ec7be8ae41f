#pragma once

#include "directories/requisites/CustomList.h"
#include "ownerlists/editor/SummaryRules.h"
#include "ownerlists/model/Order62Kinds.h"

#include <QList>
#include <QString>

class QLabel;
class QTableWidget;
class TDBOrder62;
class TfrmSummaryItem;

// The rest-disclosure summary of the current owner list: per security the
// rest registered on the account, what the list discloses and removes, and
// what stays undisclosed. Rows are added and edited in TfrmSummaryItem. In a
// modern order 62 a fractional security's rest moves its whole security's
// rest, on the user's word. Below the rows: the list's owner counts and, for
// a list that changes an earlier one, the other orders of the corporate
// action with the totals computed from them and written into the rows.
class TfrmOlSummary : public TfrmCustomList
{
    Q_OBJECT

public:
    // A security of the other orders' panel.
    struct TSecurityRow
    {
        QString securityCode;
        QString rest;
        QString opened;
        QString totalAdd;
        QString totalDel;
        QString total;
    };
    // What one order adds to and removes from a security.
    struct TOrderRow
    {
        QString securityCode;
        int docId = 0;
        QString docInfo;
        QString add;
        QString del;
        QString messageFunction;
    };

    explicit TfrmOlSummary(QWidget* parent = nullptr);
    ~TfrmOlSummary() override;

    QWidget* pnlTotal = nullptr;
    QLabel* lblTotal = nullptr;
    QWidget* pnlAMND = nullptr;
    QLabel* lblAdd = nullptr;
    QLabel* lblDel = nullptr;
    QWidget* pOtherOrder = nullptr;
    QLabel* lbOtherOrder = nullptr;
    QTableWidget* grSecurity = nullptr;
    QTableWidget* grOrders = nullptr;
    // The band captions over the grid, in order.
    QList<QLabel*> Bands;

    // The totals panel shows the owner counts.
    bool IsShowTotals = false;

    TO62Destination Destination() const { return FDestination; }
    // The columns of what the other orders opened and what a change removes
    // show for a change only.
    void SetDestination(TO62Destination destination);
    int CountAdd() const { return FCountAdd; }
    int CountDel() const { return FCountDel; }
    bool VisiblePanelKVB() const { return FVisiblePanelKVB; }
    void SetVisiblePanelKVB(bool visible);
    bool OnlyRead() const { return FOnlyRead; }
    void SetOnlyRead(bool onlyRead);
    bool VisibleOtherOrderSecurity() const { return FVisibleOtherOrderSecurity; }
    void SetVisibleOtherOrderSecurity(bool visible) { FVisibleOtherOrderSecurity = visible; }
    // Whether other orders of the corporate action were found.
    bool OtherEditOrder() const { return FOtherEditOrder; }
    // The header's account and section; the current row's security.
    QString AccountCode() const;
    QString SectionCode() const;
    QString SecurityCode() const;

    // The other orders' panel as it stands.
    const QList<TSecurityRow>& tbSecurity() const { return FSecurities; }
    const QList<TOrderRow>& tbOrder() const { return FOrders; }

    // Binds the document's rest rows (tblOrderRest) with their hooks.
    void SetDataSet(TDataSet* DataSet) override;
    // The owner counts, and the other orders again.
    void CalcTotal();
    bool SyntaxCheck() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    bool CanEdit() override;
    bool CanDelete() override;
    bool CanDeleteRecord() override;
    void AfterChange() override;

    // The other orders' panel.
    void InitCDS();
    void RefreshOtherOrder();
    void InitOtherOrder();
    void RefreshCDSCurrentOrder();
    void RefreshCDSTotal();
    void InitOtherOrder62Modern();
    void RefreshCDSTotalModern();
    void RefreshTotalRest();

private:
    TDBOrder62* Doc() const;
    TDataSet* Rests() const;
    bool Modern() const;
    bool Reestr08() const;
    // The account's reported rest of the security in the corporate action.
    TBcd ReportedRest(const QString& code) const;
    // A modern document's row may be changed: it is one the user added.
    bool ModernRowChangeable(bool listAllows) const;
    // The whole security follows the fractional one, on the user's word.
    void ApplySecurity(const TSecurity62& security, const TBcd& quantity, TWholeDirection direction);
    TSecurity62 CurrentRowSecurity() const;
    void AfterInsertRow();
    void AfterUpdateRow();
    void AfterDeleteRow();
    // The validation and the proposal of the item dialog.
    void ValidateItem(TfrmSummaryItem& item, QString& text);
    void SecurityChanged(TfrmSummaryItem& item);
    void ShowOtherOrders();
    void ShowOrdersOfSecurity();
    void PlaceBands();
    // The columns shown by the destination and the depository's panel.
    void ApplyColumnVisibility();
    QString DocumentInfo() const;

    TO62Destination FDestination = o62dUnknown;
    int FCountAdd = 0;
    int FCountDel = 0;
    int FInitCDSDocId = 0;
    QString FInitKD;
    bool FVisibleOtherOrderSecurity = false;
    bool FOtherEditOrder = false;
    QList<TSecurityRow> FSecurities;
    QList<TOrderRow> FOrders;
    bool FVisiblePanelKVB = true;
    bool FOnlyRead = false;
    TSecurity62 FCurrentSecurity;
    QWidget* FBandStrip = nullptr;
};
