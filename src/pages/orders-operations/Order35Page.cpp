/*
 * Decides which fields of the order pages 35, 35/1, 35/2 and 37 are required, disabled or
 * read-only, and reports the faults that need several fields at once. Each page version builds on
 * an earlier one: it calls the inherited method and then adds, replaces or removes checks.
 * OpenFrames prepares the controls, SetVersionChecks lays down the checks of single fields, and
 * CheckOrder adds the errors. The values come from the order's body and the registrar's code and
 * BIC, while most verdicts and message texts come from free rule functions, so these classes
 * mainly connect rules to controls.
 */
#include "pages/orders-operations/Order35Page.h"

#include "core/Clock.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/forms/PageRowList.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/EncumbrancesFlag.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/CreditingOrderRules.h"
#include "pages/orders-operations/Order35Pages.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckItem.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/DateEdits.h"

#include <QLineEdit>

#include <vector>

namespace {

const QString kSenderName_Order35Page = QStringLiteral("full_name");
const QString kAccount_Order35Page = QStringLiteral("dep_acc_c");
const QString kSection_Order35Page = QStringLiteral("sec_c");
const QString kIdentifier_Order35Page = QStringLiteral("section_id");
const QString kSecurity_Order35Page = QStringLiteral("security_c");
const QString kBasisCode_Order35Page = QStringLiteral("code_base_transactions");
const QString kQuantity_Order35Page = QStringLiteral("security_q");
const QString kCounterOrder_Order35Page = QStringLiteral("need_cvit");
const QString kClientName_Order35Page = QStringLiteral("client_name");
const QString kSettlementDate_Order35Page = QStringLiteral("oper_date");
const QString kSenderAccount_Order35Page = QStringLiteral("sr_acc_c");
const QString kPrice_Order35Page = QStringLiteral("sec_price");

// The sender of the crediting orders and the columns of his edits.
const TDocumentedParty kSender_Order35Page{.frame = "frameSenderEx",
                                          .codeColumn = "SENDER_COD",
                                          .nameColumn = "full_name",
                                          .bicColumn = "person_bic",
                                          .accountColumn = "sr_acc_c",
                                          .accountTypeColumn = "sr_acc_type",
                                          .codeCaption = "Код отправителя"};

} // namespace

// The frame pointer can be copied only here, after the base constructor has run. It may be null,
// and the sender's methods below then fall back to edits lying directly on the page.
TfrmOrder35BaseView4::TfrmOrder35BaseView4(TPageDescription description, QWidget* parent)
    : TfrmTransferOrderPage(std::move(description), kSender_Order35Page, QStringLiteral("35"), parent)
{
    frameSenderEx = PartyFrame;
}

TfrmOrder35BaseView4::~TfrmOrder35BaseView4() = default;

// Lets callers add and delete the sender's checks without knowing where his edits lie: the page
// itself takes them when there is no frame.
ISetChecksInterface& TfrmOrder35BaseView4::SenderChecks()
{
    if (frameSenderEx)
        return *frameSenderEx;
    return *this;
}

// Finds the edit an error is shown on, in the frame or on the page. Any column other than the name
// and the account leads to the BIC edit, so a new sender column needs its own branch.
QWidget* TfrmOrder35BaseView4::SenderEdit(const QString& column) const
{
    if (frameSenderEx) {
        if (column == kSenderName_Order35Page)
            return frameSenderEx->edFullName;
        if (column == kSenderAccount_Order35Page)
            return frameSenderEx->edAccount;
        return frameSenderEx->edBic;
    }
    if (column == kSenderName_Order35Page)
        return Control(QStringLiteral("edSenderName"));
    if (column == kSenderAccount_Order35Page)
        return Control(QStringLiteral("edSenderAccount"));
    return Control(QStringLiteral("edSenderBic"));
}

void TfrmOrder35BaseView4::SetSenderChecks()
{
    ISetChecksInterface& checks = SenderChecks();
    // Deleting first keeps the check from being added twice when this runs again, and drops it
    // once the registrar no longer calls for the account.
    checks.DeleteChecksOfFields({kSenderAccount_Order35Page});
    if (SettlementNeedsSenderAccount(RegistrarCode(), RegistrarBic()))
        checks.AddCheck(kSenderAccount_Order35Page, QStringLiteral("Номер счета"), ctRequired, QString(), QString());
}

// The inherited checks come last here, unlike in the later versions, which call their base first
// and then amend what it set.
void TfrmOrder35BaseView4::SetVersionChecks()
{
    SetSenderChecks();
    if (PairsPriceAndCurrency())
        SetPriceCurrencyChecks();
    TfrmTransferOrderPage::SetVersionChecks();
}

void TfrmOrder35BaseView4::CheckOrder()
{
    // The sender on the page's own edits: his full name or his BIC/BEI, one of them.
    if (!frameSenderEx && Has(QStringLiteral("edSenderName"))) {
        const bool hasName = !BodyText(kSenderName_Order35Page).isEmpty();
        const bool hasBic = !BodyText(QStringLiteral("person_bic")).isEmpty();
        // Equality catches both faults in one test: both filled gives the "only one" message, both
        // empty the "at least one" message. Exactly one filled passes.
        if (hasName == hasBic)
            AddErrorForControls(hasName ? RequisitesOnlyOneMessage() : RequisitesAtLeastOneMessage(),
                                {SenderEdit(kSenderName_Order35Page), SenderEdit(QStringLiteral("person_bic"))});
    }
    // Runs with or without the sender's frame; SenderEdit finds the right control in either case.
    if (SenderBicForbidden(RegistrarCode(), RegistrarBic(), BodyText(QStringLiteral("person_bic"))))
        AddError(SenderBicForbiddenMessage(), SenderEdit(QStringLiteral("person_bic")));
    // The bases: none dated after today.
    const TKVBBatchQuery& bases = DocBases();
    // Taken once, so every row is compared with the same day even if midnight passes during the
    // loop.
    const QDate today = Clock::now().date();
    // The list may not be open, and its fields are looked up only when it is.
    if (bases.Active()) {
        const int dateField = bases.FieldByName(QStringLiteral("ddoc_date")).Index();
        // Each late document adds its own error, all on the same grid.
        for (int row = 0; row < bases.RecordCount(); ++row)
            if (BaseDocumentDateLater(bases.ValueAt(row, dateField).toDate(), today))
                AddError(BaseDocumentDateMessage(), OrderDocBasesFrame->GetGrid());
    }
    CheckSectionIdent();
}

// --- order 35 ---

TfrmOrder35View4::~TfrmOrder35View4() = default;

// Takes the place of the base rule instead of extending it: name and account are both required for
// an FMQ settlement and both free otherwise.
void TfrmOrder35View4::SetSenderChecks()
{
    ISetChecksInterface& checks = SenderChecks();
    checks.DeleteChecksOfFields({kSenderName_Order35Page, kSenderAccount_Order35Page});
    // The answer depends on the registrar and on the security, so the checks are out of date once
    // either changes and must be set again.
    if (!IsFMQSettlement(RegistrarCode(), BodyText(kSecurity_Order35Page)))
        return;
    checks.AddCheck(kSenderName_Order35Page, QStringLiteral("Полное наименование юр.лица / ФИО физ.лица"), ctRequired, QString(),
                    QString());
    checks.AddCheck(kSenderAccount_Order35Page, QStringLiteral("Номер счета"), ctRequired, QString(), QString());
}

// The stored value is cleared only while the body can be edited, so an order open for viewing
// keeps it, and an empty field is not touched.
void TfrmOrder35View4::SetDefaultValue()
{
    TfrmOrder35BaseView4::SetDefaultValue();
    // The counter order is no longer asked for.
    if (CanEditBody() && !BodyText(kCounterOrder_Order35Page).isEmpty())
        ClearFields({kCounterOrder_Order35Page});
}

TfrmOrder35View5::~TfrmOrder35View5() = default;

TfrmOrder35View6::~TfrmOrder35View6() = default;

void TfrmOrder35View6::CheckOrder()
{
    TfrmOrder35View5::CheckOrder();
    // The account is judged together with the additional information, but the error is shown on
    // the account.
    if (RdrRegAccountWrong(BodyText(QStringLiteral("add_info")), BodyText(kSenderAccount_Order35Page)))
        AddError(RdrRegAccountMessage(), SenderEdit(kSenderAccount_Order35Page));
}

TfrmOrder35View7::~TfrmOrder35View7() = default;

// The inherited call has to come first: it clears the account's check, and one added before it
// would be lost.
void TfrmOrder35View7::SetSenderChecks()
{
    TfrmOrder35View6::SetSenderChecks();
    // A security of the central-depository scheme asks for the sender's account.
    if (SecurityKind() == kCentralDepositoryKind)
        SenderChecks().AddCheck(kSenderAccount_Order35Page, QStringLiteral("Номер счета"), ctRequired, QString(), QString());
}

void TfrmOrder35View7::CheckOrder()
{
    TfrmOrder35View6::CheckOrder();
    // The documents are counted only when the sender's frame is in use and their list is open;
    // otherwise the rule receives 0, as if there were none. The rule returns two independent
    // faults, so both errors can appear together.
    const TSenderDocFaults faults =
        SenderDocFaults(NeedsSenderDocChecks(), SecurityKind(), ReceiverAccountGroup(), SenderFrameUsed(),
                        SenderFrameUsed() && SenderDocs().Active() ? SenderDocs().RecordCount() : 0);
    if (faults.accountUnknown)
        AddError(AccountUnknownMessage(), Control(QStringLiteral("edAccount")));
    // The grid belongs to the sender's frame, so the rule must not report missing documents where
    // there is no such frame.
    if (faults.documentsMissing)
        AddError(SenderDocumentsMissingMessage(), frameSenderEx->frmPersonRegDocs->GetGrid());
}

TfrmOrder35View8::~TfrmOrder35View8() = default;

void TfrmOrder35View8::OpenFrames(int ADocID)
{
    // The frames are opened first, so the length limit and the narrowed codes are applied on top
    // of whatever opening them sets.
    TfrmOrder35View7::OpenFrames(ADocID);
    FrameRegistratorCode->edReestrBic->SetMaxLength(11);
    NarrowBasisCodes();
}

void TfrmOrder35View8::SetVersionChecks()
{
    TfrmOrder35View7::SetVersionChecks();
    // The requirement follows the kind of the security: deleting it first lets it disappear when
    // another security is chosen.
    DeleteChecksOfFields({kBasisCode_Order35Page});
    if (SecurityKind() == kCentralDepositoryKind)
        AddRequiredCheck(kBasisCode_Order35Page, QStringLiteral("Код основания операции"));
}

void TfrmOrder35View8::CheckOrder()
{
    TfrmOrder35View7::CheckOrder();
    const TKVBBatchQuery& bases = DocBases();
    // A list that is not open counts as 0 documents, so it is treated like an empty one.
    if (BaseDocumentMissing(NeedsBaseDocument(), RegistrarCode(), RegistrarBic(),
                            bases.Active() ? bases.RecordCount() : 0))
        AddError(BaseDocumentMissingMessage(), OrderDocBasesFrame->GetGrid());
}

TfrmOrder35View9::~TfrmOrder35View9() = default;

void TfrmOrder35View9::SetVersionChecks()
{
    TfrmOrder35View8::SetVersionChecks();
    // With no check left from an earlier run, the None branch really means that the name is free.
    DeleteChecksOfFields({kClientName_Order35Page});
    // The rule weighs the security's kind, the receiver's account and that account's group, so a
    // change in any of them can turn the name from required to disabled.
    switch (ReceiverClientNameRule(SecurityKind(), BodyText(kAccount_Order35Page), ReceiverAccountGroup())) {
    case TClientNameRule::Required:
        AddRequiredCheck(kClientName_Order35Page, QStringLiteral("Полное наименование юр.лица / ФИО физ.лица"));
        break;
    case TClientNameRule::Disabled:
        AddDisabledCheck(kClientName_Order35Page, QStringLiteral("Полное наименование юр.лица / ФИО физ.лица"));
        break;
    case TClientNameRule::None:
        break;
    }
}

TfrmOrder35View10::~TfrmOrder35View10() = default;

// --- order 35/2 ---

TfrmOrder352View1::TfrmOrder352View1(TPageDescription description, QWidget* parent)
    : TfrmOrder35View8(std::move(description), parent)
{
    // No sender: his frame is neither bound nor checked.
    frameSenderEx->setEnabled(false);
}

TfrmOrder352View1::~TfrmOrder352View1() = default;

void TfrmOrder352View1::OpenFrames(int ADocID)
{
    TfrmOrder35View8::OpenFrames(ADocID);
    // The casts give the list one element type, without which the loop would not compile. A
    // control the page does not have comes back null and is skipped.
    for (QWidget* frame : {static_cast<QWidget*>(FrameRegistratorCode), static_cast<QWidget*>(FrameOrderDealInfo),
                           Control(QStringLiteral("cbOperMark")), Control(QStringLiteral("cbNeedCvit")),
                           Control(QStringLiteral("cbRecivPayment"))})
        if (frame)
            frame->setEnabled(false);
}

// Order 35/2 inherits the full set of order 35 and then takes parts away. The inherited call must
// stay first, or it would put back the checks removed below.
void TfrmOrder352View1::SetVersionChecks()
{
    TfrmOrder35View8::SetVersionChecks();
    // The withdrawn blocks ask for nothing; the quantity is weighed by its value.
    frameSenderEx->ClearChecks(false);
    FrameRegistratorCode->ClearChecks(false);
    FrameOrderDealInfo->ClearChecks(false);
    // These are the checks held by the page itself, apart from those the frames hold. The
    // quantity's check gives way to the test of its value in CheckOrder.
    DeleteChecksOfFields({kQuantity_Order35Page, kSenderName_Order35Page, kSenderAccount_Order35Page});
    AddDisabledCheck(QStringLiteral("oper_num"), QStringLiteral("Номер операции в реестре/другом депозитарии"));
    AddDisabledCheck(QStringLiteral("base_on"), QStringLiteral("Приложения"));
    AddDisabledCheck(QStringLiteral("add_info"), QStringLiteral("Дополнительная\r\nинформация"));
}

void TfrmOrder352View1::CheckOrder()
{
    TfrmOrder35View8::CheckOrder();
    const QString code = BodyText(kBasisCode_Order35Page);
    // An empty code is not reported here; whether it must be filled is settled by the required
    // check of TfrmOrder35View8.
    if (!code.isEmpty() && !BasisCodeKnown(code))
        AddError(BasisCodeUnknownMessage(code), Control(QStringLiteral("edCodeBaseTransactions")));
    // Quantity and price are tested separately, so both errors can appear in one run.
    if (PositiveValueWrong(BodyText(kQuantity_Order35Page)))
        AddError(PositiveValueMessage(QStringLiteral("Количество (в шт.)")), Control(QStringLiteral("edQuantity")));
    if (PositiveValueWrong(BodyText(kPrice_Order35Page)))
        AddError(PositiveValueMessage(QStringLiteral("Сумма (цена) сделки")), Control(QStringLiteral("edPrice")));
}

// --- order 35/1 ---

TfrmOrder351View4::~TfrmOrder351View4() = default;

void TfrmOrder351View4::OpenFrames(int ADocID)
{
    TfrmOrder35BaseView4::OpenFrames(ADocID);
    // The payment box is shown, never changed.
    if (QWidget* box = Control(QStringLiteral("cbRecivPayment351")))
        box->setEnabled(false);
}

void TfrmOrder351View4::SetVersionChecks()
{
    TfrmOrder35BaseView4::SetVersionChecks();
    // The operation is the registrar's: its date and number are shown, not changed.
    AddReadOnlyCheck(QStringLiteral("oper_num"), QStringLiteral("Номер операции в реестре/другом депозитарии"));
    // Other checks on the date are removed first, so that read-only is the one rule left for it.
    // MarkEdits follows once the frame's checks are final.
    FrameRegistratorCode->DeleteChecksOfFields({kSettlementDate_Order35Page});
    FrameRegistratorCode->AddCheck(kSettlementDate_Order35Page, QStringLiteral("Дата расчетов"), ctReadOnly);
    FrameRegistratorCode->MarkEdits();
}

// The 35/1 pages build directly on TfrmOrder35BaseView4 and not on TfrmOrder35View4, so the
// counter order has to be cleared here as well.
void TfrmOrder351View4::SetDefaultValue()
{
    TfrmOrder35BaseView4::SetDefaultValue();
    if (CanEditBody() && !BodyText(kCounterOrder_Order35Page).isEmpty())
        ClearFields({kCounterOrder_Order35Page});
}

TfrmOrder351View5::~TfrmOrder351View5() = default;

TfrmOrder351View6::~TfrmOrder351View6() = default;

TfrmOrder351View7::~TfrmOrder351View7() = default;

void TfrmOrder351View7::CheckOrder()
{
    TfrmOrder351View6::CheckOrder();
    // Order 35 accepts such a security and asks for more data; order 35/1 refuses it outright.
    if (SecurityKind() == kCentralDepositoryKind)
        AddError(CentralDepositoryForbiddenMessage(), Control(QStringLiteral("edSecurity")));
}

// --- order 37 ---

TfrmOrder37View4::~TfrmOrder37View4() = default;

void TfrmOrder37View4::OpenFrames(int ADocID)
{
    TfrmOrder35BaseView4::OpenFrames(ADocID);
    // The counter-order and payment boxes are shown, never changed.
    for (const char* name : {"cbNeedCvit37", "cbRecivPayment37"})
        if (QWidget* box = Control(QString::fromLatin1(name)))
            box->setEnabled(false);
}

void TfrmOrder37View4::SetVersionChecks()
{
    TfrmOrder35BaseView4::SetVersionChecks();
    // The settlement date of securities of groups 3 and 4.
    FrameRegistratorCode->DeleteChecksOfFields({kSettlementDate_Order35Page});
    // The security's type is looked up only when a code is present. Without one the date keeps no
    // check, since the old one has already been deleted.
    const QString security = BodyText(kSecurity_Order35Page);
    if (!security.isEmpty() && SettlementDateRequired(GetSecurityType07(security)))
        FrameRegistratorCode->AddCheck(kSettlementDate_Order35Page, QStringLiteral("Дата расчетов"), ctRequired);
    // Needed in both cases, as the date may just have gained its check or lost it.
    FrameRegistratorCode->MarkEdits();
}

// The query is built each time the field is entered, so the list follows the registrar and the
// place of settlement selected at that moment. Other controls are left alone.
void TfrmOrder37View4::ControlEntered(const QString& control)
{
    // The securities of the place of settlement; at the bridge only the bridge's.
    if (control == QLatin1String("edSecurity"))
        if (auto* edit = Control<TDBCodeEdit>(control))
            SetSecurityCodeEditSql(*edit, false,
                                   RegistrarCode() == kBridgePlaceCode ? QStringLiteral(" and kvb_dcc_bridge = 'Y'")
                                                                       : QString(),
                                   int(FrameRegistratorCode->SelectedSettlPlaceID()));
}

// The warning goes straight to the syntax checker because it needs its own severity, and it is
// added before the errors of the inherited check.
void TfrmOrder37View4::CheckOrder()
{
    // A warning only: the order can still be sent.
    if (BridgeWarningDue(RegistrarCode(), BodyText(kSecurity_Order35Page)))
        OrderSyntaxChecker().AddErrorInList(etWarning, BridgeWarningMessage(), PageIndex,
                                            Control(QStringLiteral("edSecurity")));
    TfrmOrder35BaseView4::CheckOrder();
}

TfrmOrder37View5::~TfrmOrder37View5() = default;

TfrmOrder37View6::~TfrmOrder37View6() = default;

void TfrmOrder37View6::OpenFrames(int ADocID)
{
    TfrmOrder37View5::OpenFrames(ADocID);
    // The deal's fields are weighed one by one, not as a whole.
    FrameOrderDealInfo->RelativeCheck = false;
}

TfrmOrder37View7::~TfrmOrder37View7() = default;

void TfrmOrder37View7::CheckOrder()
{
    TfrmOrder37View6::CheckOrder();
    // The same ban as in order 35/1, placed on the security because that is the field to change.
    if (SecurityKind() == kCentralDepositoryKind)
        AddError(CentralDepositoryForbiddenMessage(), Control(QStringLiteral("edSecurity")));
}

TfrmOrder37View8::TfrmOrder37View8(TPageDescription description, QWidget* parent)
    : TfrmOrder37View7(std::move(description), parent)
{
    // The list frame must already exist at this point, so the order type is set after the base
    // constructor.
    EncumbrancesListFrame->SetOrderType(QStringLiteral("37"));
}

TfrmOrder37View8::~TfrmOrder37View8() = default;

TfrmOrder37View9::~TfrmOrder37View9() = default;

TfrmOrder37View10::~TfrmOrder37View10() = default;

void TfrmOrder37View10::ControlEntered(const QString& control)
{
    // The inherited handler still has to run, since it prepares the list for the security field.
    TfrmOrder37View9::ControlEntered(control);
    const QString code = RegistrarCode();
    if (control == QLatin1String("edPriorInd"))
        if (auto* edit = Control<TDBCodeEdit>(control))
            edit->SetBoundLookup(PriorityLookupSql(QStringLiteral("spp.name, spp.exec_priority")),
                                 {code, RegistrarBic(), code});
}

// Tests the pool identifier and the priority each by itself, then both against the section.
void TfrmOrder37View10::CheckOrder()
{
    TfrmOrder37View9::CheckOrder();
    const QString code = RegistrarCode();
    QWidget* poolEdit = Control(QStringLiteral("edPackReference"));
    QWidget* priorityEdit = Control(QStringLiteral("edPriorInd"));
    const QString pool = BodyText(QStringLiteral("pack_reference"));
    const QString priority = BodyText(QStringLiteral("prior_ind"));
    if (PoolIdentifierWrong(pool))
        AddError(PoolIdentifierMessage(), poolEdit);
    // The place's name is looked up only for a filled priority, as just these two messages use it.
    // The tests are independent: a place that takes no additional fields can also reject the
    // priority, giving two errors on one edit.
    if (!priority.isEmpty()) {
        const QString bic = RegistrarBic();
        const QString place = SettlementPlaceName(code, bic);
        if (!AdditionalFieldsAllowed(code, bic))
            AddError(AdditionalFieldsMessage(place), priorityEdit);
        if (!PriorityAllowed(code, bic, priority))
            AddError(PriorityMessage(place), priorityEdit);
    }
    // The section matters only when one of the two services is asked for; an order with neither
    // ends here.
    if (pool.isEmpty() && priority.isEmpty())
        return;
    const QString section = BodyText(kSection_Order35Page);
    // Deponent, account, section and identifier are judged together. The error marks both edits
    // even if only the priority is filled, because clearing the services means looking at both.
    if (!SectionAllowsHigherTierServices(BodyText(QStringLiteral("deponent_c")), BodyText(kAccount_Order35Page), section,
                                         BodyText(kIdentifier_Order35Page)))
        AddErrorForControls(HigherTierServicesMessage(section), {priorityEdit, poolEdit});
}
