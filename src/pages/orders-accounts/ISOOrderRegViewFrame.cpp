/*
 * Adapts the common registration page to ISO instructions. OpenBodyOrder lets the base class load
 * the order, refuses other kinds, then reads the message type and action date from
 * iso_voting_instructions to fill the page and decide whether replacing is allowed. SyntaxCheck
 * adds the gaps of the related message to the base check, and the button hands the order to the
 * document manager and moves on to the new one.
 */
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "coreui/ZeltStartup.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "pages/orders-accounts/OrderRegRules.h"
#include "pages/orders-accounts/OrderRegViewRelated.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

void ReportMissingRelated(const TRelatedMessageBlock& block, int pageIndex)
{
    // Each missing column becomes an error that carries the caption and the edit control of its
    // own field. When no column is missing, nothing is added.
    for (int column : MissingRelatedColumns(block.Values()))
        OrderSyntaxChecker().AddErrorInList(etError, RequiredFieldMessage(block.CaptionOf(column)), pageIndex,
                                            block.EditOf(column));
}

TISOOrderRegViewFrame::TISOOrderRegViewFrame(QWidget* parent)
    : TfrmOrderRegView(parent)
{
    AddFormationTime();
    IsoNotifyTypeEdit = AddOperationText(1, QStringLiteral("Тип сообщения ISO"), QStringLiteral("IsoNotifyTypeEdit"));
    OperationCodeEdit = AddOperationText(2, QStringLiteral("Код операции"), QStringLiteral("OperationCodeEdit"));
    // The operation code is the same for each order on this page, so it is set once here and
    // OpenBodyOrder leaves it alone.
    OperationCodeEdit->setText(QStringLiteral("68"));
    FRelated = new TRelatedMessageBlock(QStringLiteral("iso_related_instructions"), pnExtra);
    pnExtra->layout()->addWidget(FRelated);
    ChangeInstructionButton = new QPushButton(QStringLiteral("Заменить"), pnExtra);
    ChangeInstructionButton->setObjectName(QStringLiteral("ChangeInstructionButton"));
    // Disabled until OpenBodyOrder has the status and the action date that decide on replacing.
    ChangeInstructionButton->setEnabled(false);
    ChangeInstructionButton->setMaximumWidth(120);
    pnExtra->layout()->addWidget(ChangeInstructionButton);
    connect(ChangeInstructionButton, &QPushButton::clicked, this, &TISOOrderRegViewFrame::ChangeInstructionButtonClick);
}

TISOOrderRegViewFrame::~TISOOrderRegViewFrame() = default;

QString TISOOrderRegViewFrame::GetInitiatorCaption()
{
    // The wording depends on the kind of the open order; for a kind that is not an ISO instruction
    // the base class's caption stands.
    if (IsIsoRegKind(GetDocTypeExtByCode(QStringLiteral("ORDER"), OrderType())))
        return QStringLiteral("инструкции");
    return TfrmOrderRegView::GetInitiatorCaption();
}

void TISOOrderRegViewFrame::OpenBodyOrder(int ADocID)
{
    TfrmOrderRegView::OpenBodyOrder(ADocID);
    // The type is known only after the base class has opened the order, so the refusal comes after
    // that call.
    if (!IsIsoRegKind(GetDocTypeExtByCode(QStringLiteral("ORDER"), OrderType())))
        throw Exception(QStringLiteral("Регистрационная форма адаптирована только для инструкций CA041-CA043"));
    HidePeriod();
    lbOrderType->setText(QStringLiteral("Тип сообщения в КВБ"));
    const std::unique_ptr<TKVBQuery> instruction = OpenParamQuery(
        QStringLiteral("select iso_notify_type, action_date from iso_voting_instructions where doc_id = :P0"), {DocID},
        {ftInteger});
    // Stays an invalid QDateTime both when the instruction has no row and when its action_date is
    // null. MayReplaceIsoInstruction receives that invalid value as it is.
    QDateTime actionDate;
    if (!instruction->Eof()) {
        IsoNotifyTypeEdit->setText(instruction->FBNS(QStringLiteral("iso_notify_type")));
        if (!instruction->FBNIsNull(QStringLiteral("action_date")))
            actionDate = instruction->FBND(QStringLiteral("action_date"));
    } else {
        // Without a row the text is cleared, so that a type shown for an earlier order does not
        // remain.
        IsoNotifyTypeEdit->clear();
    }
    // Today's date comes from the application's Clock and not from the database.
    ChangeInstructionButton->setEnabled(MayReplaceIsoInstruction(Status(), Clock::now().date(), actionDate));
    FRelated->Open(DocID);
}

TErrorType TISOOrderRegViewFrame::SyntaxCheck(int ADocID)
{
    // The base result is not used: its errors and those of the related message collect in the
    // shared checker, whose result is read at the end. ChangePageIndex runs while the index
    // remembered at the start is still held, before ForgetErrorIndex releases it.
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    TfrmOrderRegView::SyntaxCheck(ADocID);
    ReportMissingRelated(*FRelated, PageIndex);
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TISOOrderRegViewFrame::ChangeInstructionButtonClick()
{
    try {
        const int newId = DocManager().ReplaceISOOrder(DocID);
        // Only a positive number means that a new instruction was made. It is passed on for
        // opening before this window is saved and closed.
        if (newId > 0) {
            GetAfterItOpenDoc().AfterItOpenDoc(newId, true);
            DocManager().SaveAndCloseEditForm(true);
        }
    } catch (const std::exception& e) {
        // The exception is reported here because Qt does not support exceptions leaving a slot.
        ReportException(e);
    }
}
