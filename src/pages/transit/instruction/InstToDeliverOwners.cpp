/*
 * Provides the owners list of a transit instruction and the dialog that edits one owner, a single
 * text field bound to the column owner. The list ties the two together when a data set is bound,
 * by naming the dialog class, the key field and the counter.
 */
#include "pages/transit/instruction/InstToDeliverOwners.h"

#include "core/data/DataSet.h"
#include "editing/controls/PageBuilder.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

TfrmPgOwner::TfrmPgOwner(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmPgOwner"));
    setWindowTitle(QStringLiteral("Владелец (доверительный управляющий) ценных бумаг"));
    edOwner = PageBuilder::TextEdit(pnBody, QStringLiteral("edOwner"), QStringLiteral("owner"), 254);
    edOwner->setMinimumWidth(400);
    auto* grid = new QGridLayout();
    AddLabelledRow(*grid, QStringLiteral("Наименование/ФИО"), edOwner);
    Body()->addLayout(grid);
    Prepare();
}

TfrmPgOwner::~TfrmPgOwner() = default;

TfrmPgOwnersList::TfrmPgOwnersList(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOwners"));
    SetLabelCaption(QStringLiteral("Владелец (доверительный управляющий) ценных бумаг"));
    AddColumn(QStringLiteral("owner"), QStringLiteral("Наименование/ФИО"), ftString, 100);
}

TfrmPgOwnersList::~TfrmPgOwnersList() = default;

void TfrmPgOwnersList::SetDataSet(TDataSet* DataSet)
{
    // Runs at each binding, also when the page unbinds the list with a null set before its query
    // is destroyed, so nothing here may use DataSet directly.
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TfrmPgOwner>());
    SetIDFieldName(QStringLiteral("id"));
    SetCounterId(QStringLiteral("OWNER_ID"));
}
