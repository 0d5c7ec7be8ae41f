/*
 * Extends the first format with a check box stored in auto_borr as "Y" or "N", and lifts the
 * required marking from three edits. The constructor adjusts what the parent's constructor has set
 * up; opening an order supplies the "N" default.
 */
#include "pages/orders-accounts/Order10View2.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QHBoxLayout>

TfrmOrder10View2::TfrmOrder10View2(QWidget* parent) : TfrmOrder10View(parent)
{
    // The parent's constructor has already painted these, so the colour and the date's own
    // required setting are both undone here.
    for (QWidget* control :
         {static_cast<QWidget*>(edBase), static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(kvbDBDateEdit1)})
        SetRequiredColor(control, false);
    kvbDBDateEdit1->SetRequired(false);

    pnAutoBorr = new QWidget(this);
    pnAutoBorr->setObjectName(QStringLiteral("pnAutoBorr"));
    auto* layout = new QHBoxLayout(pnAutoBorr);
    layout->setContentsMargins(0, 0, 0, 0);
    cbAutoBorr = new TDBCheckBox(pnAutoBorr);
    cbAutoBorr->setObjectName(QStringLiteral("cbAutoBorr"));
    cbAutoBorr->setText(QStringLiteral("Расчетное РЕПО"));
    cbAutoBorr->ValueChecked = QStringLiteral("Y");
    cbAutoBorr->ValueUnchecked = QStringLiteral("N");
    // Only the column name is given here; the data source is still null.
    cbAutoBorr->SetDataSource(nullptr, QStringLiteral("auto_borr"));
    layout->addWidget(cbAutoBorr);
    layout->addStretch();
    InsertBelowAfter(pnlOrderDealInfo, pnAutoBorr);
}

TfrmOrder10View2::~TfrmOrder10View2() = default;

void TfrmOrder10View2::OpenBodyOrder(int ADocID)
{
    // The parent opens the order body first, and the default is applied to what it opened.
    TfrmOrder10View::OpenBodyOrder(ADocID);
    SetFieldDefault(QStringLiteral("auto_borr"), QStringLiteral("N"));
}
