/*
 * Extends the general order view for one message type. The constructor adds two text fields and a
 * block of related messages, OpenBodyOrder fills them after the base has opened the order, and
 * SyntaxCheck adds a check of that block to the base's checks.
 */
#include "pages/orders-accounts/AC023RegViewFrame.h"

#include "editing/checks/SyntaxChecker.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"
#include "pages/orders-accounts/OrderRegViewRelated.h"

#include <QLayout>
#include <QLineEdit>

TAC023RegViewFrame::TAC023RegViewFrame(QWidget* parent)
    : TfrmOrderRegView(parent)
{
    NotifyTypeEdit = AddOperationText(1, QStringLiteral("Тип сообщения в КВБ"), QStringLiteral("NotifyTypeEdit"));
    IsoNotifyTypeEdit = AddOperationText(2, QStringLiteral("Тип сообщения ISO"), QStringLiteral("IsoNotifyTypeEdit"));
    FRelated = new TRelatedMessageBlock(QStringLiteral("iso_ident_verif_related_orders"), pnExtra);
    pnExtra->layout()->addWidget(FRelated);
}

TAC023RegViewFrame::~TAC023RegViewFrame() = default;

QString TAC023RegViewFrame::GetInitiatorCaption()
{
    return QString();
}

void TAC023RegViewFrame::OpenBodyOrder(int ADocID)
{
    TfrmOrderRegView::OpenBodyOrder(ADocID);
    NotifyTypeEdit->setText(QStringLiteral("AC023"));
    IsoNotifyTypeEdit->setText(QStringLiteral("acmt.023.001.02"));
    HidePeriod();
    pnRegNums->hide();
    pnAbortCause->hide();
    FRelated->Open(DocID);
}

TErrorType TAC023RegViewFrame::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The error mark is set before both checks and dropped after them, and the page index is
    // applied while it still stands. The result comes from the checker after both have run; the
    // base call's own return value is not used.
    checker.RememberErrorIndex();
    TfrmOrderRegView::SyntaxCheck(ADocID);
    ReportMissingRelated(*FRelated, PageIndex);
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}
