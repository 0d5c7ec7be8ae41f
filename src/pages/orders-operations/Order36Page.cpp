/*
 * Declares and weighs the checks of the debiting order pages. SetVersionChecks and
 * SetReceiverChecks declare which columns are required or disabled, while CheckOrder weighs the
 * body's values against the rules and reports faults with AddError. SetReceiverChecks is virtual
 * and called from the base page's SetVersionChecks, so one call there runs the whole chain of
 * versions. From View4 on, overrides of these methods and of OpenFrames and CheckFrames run the
 * parent's step first, and what they delete or clear relies on that order.
 */
#include "pages/orders-operations/Order36Page.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckItem.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "directories/requisites/PersonRegDocs.h"
#include "pages/orders-operations/CreditingOrderRules.h"
#include "pages/orders-operations/DebitingOrderRules.h"

namespace {

// The first three repeat columns of kReceiver_Order36Page below: change both together, or the
// rules would read another column than the receiver's edits are bound to.
const QString kReceiverName_Order36Page = QStringLiteral("full_name");
const QString kReceiverBic_Order36Page = QStringLiteral("person_bic");
const QString kReceiverAccount_Order36Page = QStringLiteral("recv_acc_c");
const QString kSecurity_Order36Page = QStringLiteral("security_c");
const QString kQuantity_Order36Page = QStringLiteral("security_q");
const QString kBasisCode_Order36Page = QStringLiteral("code_base_transactions");
const QString kSettlementDate_Order36Page = QStringLiteral("oper_date");
const QString kAddInfo_Order36Page = QStringLiteral("add_info");
// Order36Pages.cpp binds the full name in frameSenderClientReq to this column, and View11 sets its
// check on that frame by the same name.
const QString kClientName_Order36Page = QStringLiteral("client_name");
// The caption of the receiver's name as its label reads, on one line.
const QString kReceiverNameCaption_Order36Page = QStringLiteral("Полное наименование  юр.лица / ФИО физ.лица");

// The receiver of the debiting orders and the columns of his edits.
const TDocumentedParty kReceiver_Order36Page{.frame = "frameReceiver",
                                             .codeColumn = "receiver_code",
                                             .nameColumn = "full_name",
                                             .bicColumn = "person_bic",
                                             .accountColumn = "recv_acc_c",
                                             .accountTypeColumn = "acc_type",
                                             .codeCaption = "Код получателя"};

} // namespace

TfrmOrder36BaseView4::TfrmOrder36BaseView4(TPageDescription description, QWidget* parent)
    : TfrmTransferOrderPage(std::move(description), kReceiver_Order36Page, QStringLiteral("36"), parent)
{
    frameReceiver = PartyFrame;
    frameReceiverClientReq = Control<TframeClientRequisitions>(QStringLiteral("frameReceiverClientReq"));
    frameSenderClientReq = Control<TframeClientRequisitions>(QStringLiteral("frameSenderClientReq"));
}

TfrmOrder36BaseView4::~TfrmOrder36BaseView4() = default;

// Reads the panel's flag in the description, not the widget's visibility, so the answer does not
// depend on the window being shown. The base table hides gbSenderClientReq and 36_5 shows it; a
// page lacking the frame or the panel answers false.
bool TfrmOrder36BaseView4::SenderClientShown() const
{
    const TPanelDesc* panel = Description().Panel(QStringLiteral("gbSenderClientReq"));
    return frameSenderClientReq && panel && !panel->hidden;
}

// The three faults are tested separately, so one pass may report several. CheckOrder does not use
// the returned value, as AddError has already taken the faults.
bool TfrmOrder36BaseView4::CheckReceiverDocuments()
{
    const TReceiverDocFaults faults =
        ReceiverDocFaults(RegistrarCode(), RegistrarBic(), PartyDocCount(), BodyText(kReceiverBic_Order36Page));
    QWidget* grid = frameReceiver->frmPersonRegDocs->GetGrid();
    if (faults.documentsForbidden)
        AddError(ReceiverDocumentsForbiddenMessage(), grid);
    if (faults.documentsMissing)
        AddError(ReceiverDocumentsMissingMessage(), grid);
    if (faults.bicForbidden)
        AddError(SenderBicForbiddenMessage(), frameReceiver->edBic);
    return !faults.documentsForbidden && !faults.documentsMissing && !faults.bicForbidden;
}

// The receiver's checks go through the virtual SetReceiverChecks, so the page's newest override
// runs; then come the amount and currency for the versions that pair them, and last the transfer
// page's own checks.
void TfrmOrder36BaseView4::SetVersionChecks()
{
    SetReceiverChecks();
    if (PairsPriceAndCurrency())
        SetPriceCurrencyChecks();
    TfrmTransferOrderPage::SetVersionChecks();
}

void TfrmOrder36BaseView4::CheckOrder()
{
    if (PartyFrameUsed())
        CheckReceiverDocuments();
    if (IndividualBicForbidden(BodyText(QStringLiteral("pr_jur_or_ind")), BodyText(kReceiverBic_Order36Page)))
        AddError(IndividualBicMessage(), frameReceiver->edBic);
    CheckSectionIdent();
}

void TfrmOrder36BaseView4::ControlChanged(const QString& control)
{
    TfrmTransferOrderPage::ControlChanged(control);
    if (control == QLatin1String("edNotifReg")) {
        SetVersionChecks();
        MarkEdits();
    }
}

void TfrmOrder36BaseView4::OpenFrames(int ADocID)
{
    TfrmTransferOrderPage::OpenFrames(ADocID);
    // Neither pointer is tested for null, so a description over this class must make both frames,
    // even where it hides their panels. They get the order's dataset here because Order36Pages.cpp
    // binds their edits to column names only.
    for (TframeClientRequisitions* frame : {frameReceiverClientReq, frameSenderClientReq}) {
        frame->SetDataSet(&tblOrder());
        frame->SetFrameReadOnly(OrderReadOnly());
    }
}

void TfrmOrder36BaseView4::CheckFrames()
{
    TfrmTransferOrderPage::CheckFrames();
    if (frameReceiverClientReq->isEnabled())
        frameReceiverClientReq->SyntaxCheck();
}

// --- order 36 ---

TfrmOrder36View4::~TfrmOrder36View4() = default;

void TfrmOrder36View4::SetDefaultValue()
{
    TfrmOrder36BaseView4::SetDefaultValue();
    if (!CanEditBody())
        return;
    SetFieldIfNull(QStringLiteral("need_cvit"), QStringLiteral("N"));
    // The pages that ask the pledge question answer it "not encumbered" until
    // the user says otherwise (the fund-unit pages, which hide it, too); the
    // encumbrance box of the later pages keeps its own default.
    if (!EncumbrancesFrameEnableCheckBox)
        SetFieldIfNull(QStringLiteral("promise_ch"), QStringLiteral("N"));
}

// This can run many times on one page, so each check is deleted before its condition is weighed:
// going from a security that asks for the settlement date to one that does not leaves no old
// demand behind.
void TfrmOrder36View4::SetReceiverChecks()
{
    TfrmOrder36BaseView4::SetReceiverChecks();
    const QString security = BodyText(kSecurity_Order36Page);
    FrameRegistratorCode->DeleteChecksOfFields({kSettlementDate_Order36Page});
    if (!security.isEmpty() && SettlementDateRequired(GetSecurityType07(security)))
        FrameRegistratorCode->AddCheck(kSettlementDate_Order36Page, QStringLiteral("Дата расчетов"), ctRequired);
    FrameRegistratorCode->MarkEdits();
    FrameRegistratorCode->RefreshEditState();
    frameReceiver->DeleteChecksOfFields({kReceiverName_Order36Page});
    if (IsFMQSettlement(RegistrarCode(), security))
        frameReceiver->AddCheck(kReceiverName_Order36Page, kReceiverNameCaption_Order36Page, ctRequired, QString(),
                                QString());
    frameReceiver->MarkEdits();
}

TfrmOrder36View5::~TfrmOrder36View5() = default;

TfrmOrder36View6::~TfrmOrder36View6() = default;

void TfrmOrder36View6::CheckOrder()
{
    TfrmOrder36View5::CheckOrder();
    if (RdrRegAccountWrong(BodyText(kAddInfo_Order36Page), BodyText(kReceiverAccount_Order36Page)))
        AddError(ReceiverRdrRegAccountMessage(), frameReceiver->edAccount);
}

TfrmOrder36View7::~TfrmOrder36View7() = default;

// ChecksNoticeSourceFound is true for this version only: View8 overrides it with false and the
// later ones inherit that, so for them this method ends after the parent's checks.
void TfrmOrder36View7::SetVersionChecks()
{
    TfrmOrder36View6::SetVersionChecks();
    if (!ChecksNoticeSourceFound())
        return;
    // Declared once however often the checks are set again.
    QWidget* notice = Control(QStringLiteral("edNotifReg"));
    Checks().DelChecks(QStringLiteral("notif_reg"), notice);
    Checks().AddCECheck(notice, QStringLiteral("Уведомление из"));
}

TfrmOrder36View8::~TfrmOrder36View8() = default;

void TfrmOrder36View8::SetReceiverChecks()
{
    TfrmOrder36View7::SetReceiverChecks();
    FrameOrderDealInfo->DeleteChecksOfFields({QStringLiteral("deal_reference")});
    // For the central depository's kind the account type and the account lose their checks, and
    // the account alone gets one back, as required.
    if (SecurityKind() == kCentralDepositoryKind) {
        frameReceiver->DeleteChecksOfFields({QStringLiteral("acc_type"), kReceiverAccount_Order36Page});
        frameReceiver->AddCheck(kReceiverAccount_Order36Page, QStringLiteral("Номер счета"), ctRequired, QString(),
                                QString());
    }
    FrameOrderDealInfo->MarkEdits();
    frameReceiver->MarkEdits();
}

TfrmOrder36View9::~TfrmOrder36View9() = default;

void TfrmOrder36View9::OpenFrames(int ADocID)
{
    TfrmOrder36View8::OpenFrames(ADocID);
    FrameRegistratorCode->edReestrBic->SetMaxLength(11);
    NarrowBasisCodes();
}

void TfrmOrder36View9::CheckOrder()
{
    TfrmOrder36View8::CheckOrder();
    if (CertificationPhraseWrong(RegistrarCode(), RegistrarBic(), BodyText(kAddInfo_Order36Page)))
        AddError(CertificationPhraseMessage(), Control(QStringLiteral("edAddInfo")));
    // A query that is not open counts as no documents. NeedsBaseDocument is virtual: true from
    // this version on, but false again in 362_1 and so in 3635_1.
    const TKVBBatchQuery& bases = DocBases();
    if (BaseDocumentMissing(NeedsBaseDocument(), RegistrarCode(), RegistrarBic(),
                            bases.Active() ? bases.RecordCount() : 0))
        AddError(BaseDocumentMissingMessage(), OrderDocBasesFrame->GetGrid());
}

TfrmOrder36View10::~TfrmOrder36View10() = default;

void TfrmOrder36View10::SetReceiverChecks()
{
    TfrmOrder36View9::SetReceiverChecks();
    // Deleting first keeps repeated runs from piling up checks and drops the demand once the
    // security is no longer of the central depository's kind.
    DeleteChecksOfFields({kBasisCode_Order36Page});
    if (SecurityKind() == kCentralDepositoryKind)
        AddRequiredCheck(kBasisCode_Order36Page, QStringLiteral("Код основания операции"));
}

void TfrmOrder36View10::CheckOrder()
{
    TfrmOrder36View9::CheckOrder();
    bool priceBase = false;
    const TKVBBatchQuery& bases = DocBases();
    // The column index is looked up once, and only on an open query. Rows are read until the first
    // code that demands a price: if the second of five does, the last three are not looked at.
    // Without an open query priceBase stays false.
    if (bases.Active()) {
        const int codeField = bases.FieldByName(QStringLiteral("kvb_code")).Index();
        for (int row = 0; row < bases.RecordCount() && !priceBase; ++row)
            priceBase = BaseDemandsPrice(bases.ValueAt(row, codeField).toString().trimmed());
    }
    const TBasePriceFaults faults =
        BasePriceFaults(RegistrarCode(), RegistrarBic(), BodyText(QStringLiteral("sec_price")), priceBase);
    if (faults.baseMissing)
        AddError(PriceBaseMissingMessage(), OrderDocBasesFrame->GetGrid());
    if (faults.amountMissing)
        AddError(PriceAmountMissingMessage(), Control(QStringLiteral("edPrice")));
}

TfrmOrder36View11::~TfrmOrder36View11() = default;

void TfrmOrder36View11::OpenFrames(int ADocID)
{
    TfrmOrder36View10::OpenFrames(ADocID);
    frameSenderClientReq->edClientCode->SetMaxLength(12);
}

void TfrmOrder36View11::CheckFrames()
{
    TfrmOrder36View10::CheckFrames();
    if (SenderClientShown())
        frameSenderClientReq->SyntaxCheck();
}

void TfrmOrder36View11::SetReceiverChecks()
{
    TfrmOrder36View10::SetReceiverChecks();
    // The old check goes first, so at most one of the two below is in force: required, disabled
    // or, for TClientNameRule::None, neither. MarkEdits follows in all three cases, so a dropped
    // check is taken up as well.
    frameSenderClientReq->DeleteChecksOfFields({kClientName_Order36Page});
    const QString caption = QStringLiteral("Полное наименование юр.лица / ФИО физ.лица");
    switch (ReceiverClientNameRule(SecurityKind(), BodyText(QStringLiteral("dep_acc_c")), AccountGroup())) {
    case TClientNameRule::Required:
        frameSenderClientReq->AddCheck(kClientName_Order36Page, caption, ctRequired, QString(), QString());
        break;
    case TClientNameRule::Disabled:
        frameSenderClientReq->AddCheck(kClientName_Order36Page, caption, ctDisabled, QString(), QString());
        break;
    case TClientNameRule::None:
        break;
    }
    frameSenderClientReq->MarkEdits();
}

// --- order 36/2 ---

TfrmOrder362View1::TfrmOrder362View1(TPageDescription description, QWidget* parent)
    : TfrmOrder36View9(std::move(description), parent)
{
    // No receiver: his frame is neither bound nor checked.
    frameReceiver->setEnabled(false);
}

TfrmOrder362View1::~TfrmOrder362View1() = default;

// Disabling frameReceiverClientReq is what makes the base page's CheckFrames skip its syntax
// check. The casts give the list's elements one type, which a braced list in a range-for needs;
// the null test covers the controls looked up by name.
void TfrmOrder362View1::OpenFrames(int ADocID)
{
    TfrmOrder36View9::OpenFrames(ADocID);
    for (QWidget* frame : {static_cast<QWidget*>(FrameRegistratorCode), static_cast<QWidget*>(FrameOrderDealInfo),
                           static_cast<QWidget*>(frameReceiverClientReq), Control(QStringLiteral("rgPromise")),
                           Control(QStringLiteral("cbNeedCvit"))})
        if (frame)
            frame->setEnabled(false);
}

void TfrmOrder362View1::SetVersionChecks()
{
    // The parent must run first: it declares the settlement date and other checks on these frames,
    // and the ClearChecks calls below remove them. In the other order they would come back.
    TfrmOrder36View9::SetVersionChecks();
    // The withdrawn blocks ask for nothing.
    frameReceiver->ClearChecks(false);
    FrameRegistratorCode->ClearChecks(false);
    FrameOrderDealInfo->ClearChecks(false);
    AddDisabledCheck(QStringLiteral("sec_price"), QStringLiteral("Сумма (цена) сделки"));
    AddDisabledCheck(QStringLiteral("curr_code"), QStringLiteral("Валюта сделки"));
    AddDisabledCheck(QStringLiteral("notif_reg"), QStringLiteral("Уведомление из"));
    AddDisabledCheck(QStringLiteral("base_on"), QStringLiteral("Приложения"));
    AddDisabledCheck(kAddInfo_Order36Page, QStringLiteral("Дополнительная\r\nинформация"));
}

void TfrmOrder362View1::CheckOrder()
{
    TfrmOrder36View9::CheckOrder();
    // The order type, not the class, decides on the two redemption rules, since 3635_1 inherits
    // this method. Without a DocParamStore the type is an empty string. An empty basis code or
    // security raises no error here, and the quantity is tested whatever the type.
    const QString orderType = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
    if (orderType == kRedemptionOrderType) {
        const QString code = BodyText(kBasisCode_Order36Page);
        if (!code.isEmpty() && !BasisCodeKnown(code))
            AddError(RedemptionBasisCodeMessage(code), Control(QStringLiteral("edCodeBaseTransactions")));
        const QString security = BodyText(kSecurity_Order36Page);
        if (!security.isEmpty() && !IsFundUnitSecurity(security))
            AddError(FundUnitSecurityMessage(security), Control(QStringLiteral("edSecurity")));
    }
    if (PositiveValueWrong(BodyText(kQuantity_Order36Page)))
        AddError(PositiveValueMessage(QStringLiteral("Количество (в шт.)")), Control(QStringLiteral("edQuantity")));
}

// --- order 36/35 ---

TfrmOrder3635View1::~TfrmOrder3635View1() = default;

// The edit is made without a dataset or column, because its value belongs to the application's
// body and not to the order's; this call ties it to that body.
void TfrmOrder3635View1::BindExchangeSecurity(TDataSet* requestBody)
{
    if (auto* exchange = Control<TDBCodeEdit>(QStringLiteral("EDSECURITY_C_EXCH")))
        exchange->SetDataSource(requestBody, QStringLiteral("security_code"));
}

void TfrmOrder3635View1::CheckOrder()
{
    TfrmOrder362View1::CheckOrder();
    auto* exchange = Control<TDBCodeEdit>(QStringLiteral("EDSECURITY_C_EXCH"));
    const QString exchangeCode = exchange->Text().trimmed();
    // Blanks alone count as empty: they lead to the required check, and the return keeps the
    // comparison with the order's own security from running on an empty code.
    if (exchangeCode.isEmpty()) {
        CheckRequiredControl(exchange, QStringLiteral("Код ценной бумаги"));
        return;
    }
    if (ExchangeCodesSame(BodyText(kSecurity_Order36Page), exchangeCode))
        AddError(ExchangeCodesSameMessage(exchangeCode), exchange);
}
