/*
 * Adapts the common registration page to the order types 65/2, 65/3 and 65/3N. The constructor
 * adds the controls for all three, and OpenBodyOrder, once the type is known, fills in the message
 * types and hides what a 65/3N does not use. SyntaxCheck and the replacement button branch on the
 * same type, which is read from the open order each time and not kept in a field.
 */
#include "pages/orders-accounts/GF652RegViewFrame.h"

#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"
#include "pages/orders-accounts/OrderRegRules.h"
#include "pages/orders-accounts/OrderRegViewRelated.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

TGF652RegViewFrame::TGF652RegViewFrame(QWidget* parent)
    : TfrmOrderRegView(parent)
{
    AddFormationTime();
    IsoNotifyTypeEdit = AddOperationText(1, QStringLiteral("Тип сообщения ISO"), QStringLiteral("IsoNotifyTypeEdit"));
    NotifyTypeEdit = AddOperationText(2, QStringLiteral("Тип сообщения в КВБ"), QStringLiteral("NotifyTypeEdit"));
    FRelated = new TRelatedMessageBlock(QStringLiteral("tax_related_orders"), pnExtra);
    pnExtra->layout()->addWidget(FRelated);
    // The button sits in a panel of its own so that its whole row can be hidden at once. It stays
    // disabled until OpenBodyOrder has the order's status to judge by.
    pnChangeInstruction = new QWidget(pnExtra);
    pnChangeInstruction->setObjectName(QStringLiteral("pnChangeInstruction"));
    auto* row = new QHBoxLayout(pnChangeInstruction);
    row->setContentsMargins(0, 0, 0, 0);
    ChangeInstructionButton = new QPushButton(QStringLiteral("Заменить"), pnChangeInstruction);
    ChangeInstructionButton->setObjectName(QStringLiteral("ChangeInstructionButton"));
    ChangeInstructionButton->setEnabled(false);
    row->addWidget(ChangeInstructionButton);
    row->addStretch(1);
    pnExtra->layout()->addWidget(pnChangeInstruction);
    connect(ChangeInstructionButton, &QPushButton::clicked, this, &TGF652RegViewFrame::ChangeInstructionButtonClick);
    connect(ed_contrag_c->Edit(), &QLineEdit::textChanged, this, &TGF652RegViewFrame::ed_contrag_cChange);
}

TGF652RegViewFrame::~TGF652RegViewFrame() = default;

bool TGF652RegViewFrame::Is653N() const
{
    return OrderType() == QLatin1String("65/3N");
}

QString TGF652RegViewFrame::GetInitiatorCaption()
{
    return QStringLiteral("распоряжения");
}

void TGF652RegViewFrame::OpenBodyOrder(int ADocID)
{
    // The base class opens the order first, because OrderType, Status and DocID are used below. An
    // unsupported type therefore raises only after that opening.
    TfrmOrderRegView::OpenBodyOrder(ADocID);
    const std::optional<TTaxMessageTypes> types = TaxMessageTypes(OrderType());
    if (!types)
        throw Exception(QStringLiteral("Регистрационная форма адаптирована только для GF652, 65/3 и 65/3N"));
    NotifyTypeEdit->setText(types->Kvb);
    IsoNotifyTypeEdit->setText(types->Iso);
    pnChangeInstruction->setVisible(!Is653N());
    FRelated->setVisible(!Is653N());
    HidePeriod();
    // The status is tested for a 65/3N as well, but its button stays out of sight with the hidden
    // panel.
    ChangeInstructionButton->setEnabled(MayReplaceTaxOrder(Status()));
    FRelated->Open(DocID);
}

void TGF652RegViewFrame::ed_contrag_cChange()
{
    // Qt emits textChanged for text set by code as well as for typing, so both reach the parameter
    // store. Without a store, or for another order type, nothing is published.
    if (DocParamStore && Is653N())
        DocParamStore->SetPBNS(QStringLiteral("Initiator"), ed_contrag_c->Text());
}

TErrorType TGF652RegViewFrame::SyntaxCheck(int ADocID)
{
    // Errors gather in the shared checker, so the base check's own result is not used and the
    // answer is read last, after the related message and the 65/3N findings. isVisibleTo asks
    // whether the block would show if this page did, so the block is checked even while another
    // page is in front.
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    TfrmOrderRegView::SyntaxCheck(ADocID);
    // The hidden block of an order 65/3N cannot be corrected, so it is not checked.
    if (FRelated->isVisibleTo(this))
        ReportMissingRelated(*FRelated, PageIndex);
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    if (Is653N())
        ReportFindings(Order653NFindings(ed_contr_d_id->text(), lbContrDId->text(), ed_deposit_c->Text()));
    return checker.CheckResult();
}

void TGF652RegViewFrame::ChangeInstructionButtonClick()
{
    try {
        int newId = 0;
        const QString orderType = OrderType();
        // Each replaceable type has its own call. A 65/3N or another type raises, and the
        // exception ends in the report below.
        if (orderType == QLatin1String("65/2"))
            newId = DocManager().ReplaceTaxOrder(DocID);
        else if (orderType == QLatin1String("65/3"))
            newId = DocManager().ReplaceOrder653(DocID);
        else
            throw Exception(QStringLiteral("Некорректный вызов процедуры замены"));
        // Without a positive number there is no new order to open, and this window stays as it is.
        // Otherwise the new order is handed over before this window closes.
        if (newId > 0) {
            GetAfterItOpenDoc().AfterItOpenDoc(newId, true);
            DocManager().SaveAndCloseEditForm(true);
        }
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
