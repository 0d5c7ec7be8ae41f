/*
 * Sets up the editor of one data distribution centre as three bound line edits in a grid. The
 * constructor fixes columns, lengths and layout, and SetDataSet passes the row to the base before
 * marking the edits; checking and saving are left wholly to the base editor.
 */
#include "directories/editors/DirectoryItemDistributionCenter.h"

#include "directories/editors/SimpleItemEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

TfrmDirectoryItemDistributionCenter::TfrmDirectoryItemDistributionCenter(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemDistributionCenter"));
    setWindowTitle(QStringLiteral("Центр распространения данных"));
    auto* grid = new QGridLayout;
    // The lengths are the columns' own.
    edCode = MakeItemEdit(pnBody, "edCode", "distribution_center", 3, true);
    edPersonCode = MakeItemEdit(pnBody, "edPersonCode", "person_code", 12);
    edName = MakeItemEdit(pnBody, "edName", "name", 64);
    edName->setMinimumWidth(320);
    AddItemRow(*grid, QStringLiteral("Код"), edCode);
    AddItemRow(*grid, QStringLiteral("Депозитарный код"), edPersonCode);
    AddItemRow(*grid, QStringLiteral("Наименование"), edName);
    Body()->addLayout(grid);
    // Called once the edits and the layout are in place, as the closing step of construction.
    Prepare();
}

TfrmDirectoryItemDistributionCenter::~TfrmDirectoryItemDistributionCenter() = default;

void TfrmDirectoryItemDistributionCenter::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    MarkItemEdits(*this);
}
