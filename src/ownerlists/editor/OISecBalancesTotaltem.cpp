/*
 * Builds a small form for entering one decimal quantity, bound to the total_quantity field, and
 * requires that field to be filled in.
 */
#include "ownerlists/editor/OISecBalancesTotaltem.h"

#include "editing/controls/BcdEdits.h"
#include "editing/controls/PageBuilder.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmOISecBalancesTotaltem::TfrmOISecBalancesTotaltem(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmOISecBalancesTotaltem"));
    setWindowTitle(QStringLiteral("Количество ценных бумаг"));
    QWidget* panel = PageBuilder::GridPanel(pnBody, QStringLiteral("QuantityPanel"));
    edQuantity = PageBuilder::DecimalEdit(panel, QStringLiteral("edQuantity"), QStringLiteral("total_quantity"), 32, 14);
    lbQuantity = PageBuilder::NamedCaption(panel, QStringLiteral("lbQuantity"), QStringLiteral("Количество"), edQuantity);
    PageBuilder::PlaceRow(*static_cast<QGridLayout*>(panel->layout()), lbQuantity, edQuantity);
    Body()->addWidget(panel);
    Body()->addStretch();
    resize(380, 110);
    Prepare();
}

void TfrmOISecBalancesTotaltem::SetChecks(TDataSet* DataSet)
{
    // The base class sets up its own checks first, and the quantity rule is then added after them.
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(QStringLiteral("total_quantity"), QStringLiteral("Количество"));
    // Edits are marked only outside a batch check; during one the rule is still registered, but
    // the marking is skipped.
    if (!InBatchSyntaxCheck())
        MarkEdits();
}
