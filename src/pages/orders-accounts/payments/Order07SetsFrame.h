#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TFiltereddxDBGrid;

// The requisite sets of an order 07 page: the plain grid of the first
// version, the tree of sets with their lines, the flat grids of clearing
// and deregistration sets, and the list's buttons. It only shows; the page
// decides which part shows and what the buttons do.
class TOrder07SetsFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TOrder07SetsFrame(QWidget* parent = nullptr);
    ~TOrder07SetsFrame() override;

    TFiltereddxDBGrid* grdPaymentReq = nullptr;
    QTreeWidget* tlRequisitionList = nullptr;
    QWidget* pnCliringRequisition = nullptr;
    TFiltereddxDBGrid* grdCliring = nullptr;
    QWidget* pnDeregistrationRequisition = nullptr;
    TFiltereddxDBGrid* grdDeregistration = nullptr;
    QPushButton* bt_Add = nullptr;
    QPushButton* bt_AddCurr = nullptr;
    QPushButton* btnDeregister = nullptr;
    QPushButton* btnCLR = nullptr;
    QPushButton* bt_Edit = nullptr;
    QPushButton* bt_Del = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btHelp = nullptr;

    // The grids over the sets, each with its columns.
    void BindSets(TDataSet* sets);
    // The set of a tree node (its hidden column); 0 for none.
    static int NodeSet(const QTreeWidgetItem* node);

    // The grid's columns: the fields and their captions, in order; the rest hidden.
    static void ShowColumns(TFiltereddxDBGrid& grid, TDataSet& rows,
                            const std::vector<std::pair<const char*, const char*>>& columns);
};
