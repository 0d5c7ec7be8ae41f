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

const QString kBasesSql_Order35Page = QStringLiteral("select * from order_doc_bases where doc_id = :doc_id");
// The sender's identity documents are kept under the order's id, of person type "O".
const QString kSenderDocsSql_Order35Page = QStringLiteral(
    "select person_reg_doc_id, person_id as doc_id, person_type, doc_type, doc_num, doc_ser, doc_date, org, "
    "doc_type_name, doc_place from person_reg_docs where person_id = :doc_id and person_type = 'O' "
    "order by person_id, person_reg_doc_id");
const QString kAccountSql_Order35Page = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_Order35Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
const QString kIdentifierSql_Order35Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");

const QString kSenderName_Order35Page = QStringLiteral("full_name");
const QString kAccount_Order35Page = QStringLiteral("dep_acc_c");
const QString kSection_Order35Page = QStringLiteral("sec_c");
const QString kIdentifier_Order35Page = QStringLiteral("section_id");
const QString kSecurity_Order35Page = QStringLiteral("security_c");
const QString kBasisCode_Order35Page = QStringLiteral("code_base_transactions");
const QString kBasisName_Order35Page = QStringLiteral("name_base_transactions");
const QString kQuantity_Order35Page = QStringLiteral("security_q");
const QString kCounterOrder_Order35Page = QStringLiteral("need_cvit");
const QString kClientName_Order35Page = QStringLiteral("client_name");
const QString kSettlementDate_Order35Page = QStringLiteral("oper_date");
// The basis codes the order's type may give, of the format's version.
const QString kBasisCodesSql_Order35Page = QStringLiteral(
    "select kvb_code, display_value from v_partad_dicts_all_version pd where partad_dict_id = 'BACO' and kvb_code in "
    "(select kvb_code from rmm_partad_code_ot pc where pd.partad_dict_id = pc.partad_dict_id and pc.ot_code = :p0 "
    "and pc.version = 'FCDR_13_01' and in_use = 'Y')");
const QString kSenderAccount_Order35Page = QStringLiteral("sr_acc_c");
const QString kPrice_Order35Page = QStringLiteral("sec_price");
const QString kCurrency_Order35Page = QStringLiteral("curr_code");

// The lookups of the receiver's account, section and identifier narrowed to its participant.
void SetReceiverLookups(TfrmOrder35BaseView4& page)
{
    const QString participant = page.BodyText(QStringLiteral("deponent_c"));
    const QString account = page.BodyText(QStringLiteral("dep_acc_c"));
    if (auto* edit = page.Control<TDBCodeEdit>(QStringLiteral("edAccount")))
        edit->SetBoundLookup(kAccountSql_Order35Page, {participant});
    if (auto* edit = page.Control<TDBCodeEdit>(QStringLiteral("edSection")))
        edit->SetBoundLookup(kSectionSql_Order35Page, {participant, account});
    if (auto* edit = page.Control<TDBCodeEdit>(QStringLiteral("SectionIdentCodeEdit")))
        edit->SetBoundLookup(kIdentifierSql_Order35Page, {participant});
}

// The encumbrances list follows the receiver's account and section.
void SetEncumbranceAccount(TfrmOrder35BaseView4& page)
{
    if (!page.EncumbrancesListFrame)
        return;
    const QString section = page.BodyText(QStringLiteral("sec_c"));
    page.EncumbrancesListFrame->SetSectionCode(section);
    page.EncumbrancesListFrame->SetSectionType(DepoAccountPrefix(section));
    page.EncumbrancesListFrame->SetAccountType(
        GetAccountType(page.BodyText(QStringLiteral("deponent_c")), page.BodyText(QStringLiteral("dep_acc_c"))));
}

// A code chosen by the user: in the dialog or as he typed.
bool ChosenByUser_Order35Page(TChangeCircumstances circumstances)
{
    return circumstances == ccAfterDialog || circumstances == ccDueToFastFind;
}

class TOrder35PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmOrder35BaseView4&>(described);
        switch (event) {
        case TControlEvent::Entered:
            page.ControlEntered(control);
            break;
        case TControlEvent::Clicked:
            if (control == QLatin1String("EncumbrancesFrameEnableCheckBox") && page.EncumbrancesFlag)
                page.EncumbrancesFlag->Clicked();
            break;
        case TControlEvent::CodeChosen:
            // The basis code the user took (not one read or refreshed) re-declares the checks.
            if (control == QLatin1String("edCodeBaseTransactions") && ChosenByUser_Order35Page(circumstances))
                if (auto* edit = page.Control<TDBCodeEdit>(control))
                    page.SetBACOCode(edit->Text().trimmed());
            break;
        case TControlEvent::Changed:
            if (!page.OpeningBody())
                page.ControlChanged(control);
            break;
        case TControlEvent::Left:
            break;
        }
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder35BaseView4&>(described).SetVersionChecks();
    }

    // The frames are bound now: the checks that reach into them are declared again.
    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder35BaseView4&>(described);
        SetReceiverLookups(page);
        page.SetChecks();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder35BaseView4&>(described).CheckCrediting();
    }
};

} // namespace

const IPageRules& Order35PageRules()
{
    static const TOrder35PageRules rules;
    return rules;
}

TfrmOrder35BaseView4::TfrmOrder35BaseView4(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    FrameRegistratorCode = Control<TFrameRegistratorCode>(QStringLiteral("FrameRegistratorCode"));
    OrderDocBasesFrame = Control<TfrmOrderDocBases>(QStringLiteral("OrderDocBasesFrame"));
    FrameOrderDealInfo = Control<TFrameOrderDealInfo>(QStringLiteral("FrameOrderDealInfo"));
    frameSenderEx = Control<TframeClientRequisitionsEx>(QStringLiteral("frameSenderEx"));
    EncumbrancesFrameEnableCheckBox = Control<TDBCheckBox>(QStringLiteral("EncumbrancesFrameEnableCheckBox"));
    EncumbrancesListFrame = Control<TEncumbrancesListFrame>(QStringLiteral("EncumbrancesListFrame"));
    FDocBases = std::make_unique<TPageRowList>(*OrderDocBasesFrame, QStringLiteral("DocBasesQuery"),
                                               QStringLiteral("order_doc_base_id"), kBasesSql_Order35Page);
    if (frameSenderEx) {
        // The sender's columns of the crediting body.
        frameSenderEx->edClientCode->SetDataSource(nullptr, QStringLiteral("SENDER_COD"));
        frameSenderEx->edFullName->SetDataSource(nullptr, kSenderName_Order35Page);
        frameSenderEx->edBic->SetDataSource(nullptr, QStringLiteral("person_bic"));
        frameSenderEx->edAccount->SetDataSource(nullptr, kSenderAccount_Order35Page);
        frameSenderEx->edACC_TYPE->SetDataSource(nullptr, QStringLiteral("sr_acc_type"));
        frameSenderEx->SetAdditionalCheck(false);
        FSenderDocs = std::make_unique<TPageRowList>(*frameSenderEx->frmPersonRegDocs, QStringLiteral("SenderDocsQuery"),
                                                     QStringLiteral("person_reg_doc_id"), kSenderDocsSql_Order35Page);
        FSenderDocs->Rows().SetFieldColumn(QStringLiteral("doc_id"), QStringLiteral("person_id"));
    }
    if (EncumbrancesListFrame && EncumbrancesFrameEnableCheckBox) {
        EncumbrancesListFrame->SetOrderType(QStringLiteral("35"));
        EncumbrancesFlag =
            std::make_unique<TEncumbrancesFlag>(*this, *EncumbrancesFrameEnableCheckBox, *EncumbrancesListFrame);
        // A cleared mark is stored as a blank, which the body must read as it
        // is to tell it from a mark never set.
        tblOrder().SetTrimStringFields(false);
    }
}

TfrmOrder35BaseView4::~TfrmOrder35BaseView4()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrder35BaseView4::DocBases() const
{
    return FDocBases->Rows();
}

TKVBBatchQuery& TfrmOrder35BaseView4::SenderDocs() const
{
    return FSenderDocs->Rows();
}

QString TfrmOrder35BaseView4::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

QString TfrmOrder35BaseView4::SecurityKind() const
{
    const QString security = BodyText(kSecurity_Order35Page);
    return security.isEmpty() ? QString() : GetSecurityNDKind(security);
}

QString TfrmOrder35BaseView4::ReceiverAccountGroup() const
{
    return GetAccountGroupOfAccount(BodyText(kAccount_Order35Page), {QStringLiteral("OWNR"), QStringLiteral("TRST")});
}

bool TfrmOrder35BaseView4::DealShown() const
{
    const TPanelDesc* deal = Description().Panel(QStringLiteral("pnDeal"));
    return FrameOrderDealInfo && deal && !deal->hidden;
}

bool TfrmOrder35BaseView4::SenderFrameUsed() const
{
    return frameSenderEx && frameSenderEx->isEnabled();
}

ISetChecksInterface& TfrmOrder35BaseView4::SenderChecks()
{
    if (frameSenderEx)
        return *frameSenderEx;
    return *this;
}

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
    checks.DeleteChecksOfFields({kSenderAccount_Order35Page});
    if (SettlementNeedsSenderAccount(RegistrarCode(), RegistrarBic()))
        checks.AddCheck(kSenderAccount_Order35Page, QStringLiteral("Номер счета"), ctRequired, QString(), QString());
}

void TfrmOrder35BaseView4::SetPriceCurrencyChecks()
{
    DeleteChecksOfFields({kPrice_Order35Page, kCurrency_Order35Page});
    if (BodyText(kPrice_Order35Page).isEmpty() && BodyText(kCurrency_Order35Page).isEmpty())
        return;
    AddRequiredCheck(kPrice_Order35Page, QStringLiteral("Сумма (цена) сделки"));
    AddRequiredCheck(kCurrency_Order35Page, QStringLiteral("Валюта сделки"));
}

void TfrmOrder35BaseView4::SetVersionChecks()
{
    SetSenderChecks();
    if (PairsPriceAndCurrency())
        SetPriceCurrencyChecks();
    if (Has(QStringLiteral("TransactionBaseNameEdit")))
        SetBaseNameChecks();
    if (Has(QStringLiteral("SectionIdentCodeEdit")))
        SetSectionIdentChecks();
    if (frameSenderEx)
        frameSenderEx->MarkEdits();
}

void TfrmOrder35BaseView4::SetBACOCode(const QString& code)
{
    if (code == FBACOCode)
        return;
    FBACOCode = code;
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->SetBACOCode(code);
    SetChecks();
}

void TfrmOrder35BaseView4::SetBaseNameChecks()
{
    DeleteChecksOfFields({kBasisName_Order35Page});
    if (BasisNameRequired(FBACOCode))
        AddRequiredCheck(kBasisName_Order35Page, QStringLiteral("Наименование основания операции"));
    else
        AddDisabledCheck(kBasisName_Order35Page, QStringLiteral("Наименование основания операции"));
}

void TfrmOrder35BaseView4::SetSectionIdentChecks()
{
    DeleteChecksOfFields({kAccount_Order35Page, kSection_Order35Page, kIdentifier_Order35Page});
    const TSectionIdentRules rules = SectionIdentRules(BodyText(kAccount_Order35Page), BodyText(kSection_Order35Page), BodyText(kIdentifier_Order35Page));
    if (rules.accountDisabled)
        AddDisabledCheck(kAccount_Order35Page, QStringLiteral("Счет депо"));
    if (rules.sectionRequired)
        AddRequiredCheck(kSection_Order35Page, QStringLiteral("Раздел счета депо"));
    if (rules.sectionDisabled)
        AddDisabledCheck(kSection_Order35Page, QStringLiteral("Раздел счета депо"));
    AddOnlyNumeralsCheck(kIdentifier_Order35Page, QStringLiteral("Идентификатор раздела"));
    if (rules.identifierDisabled)
        AddDisabledCheck(kIdentifier_Order35Page, QStringLiteral("Идентификатор раздела"));
}

void TfrmOrder35BaseView4::ControlChanged(const QString& control)
{
    static const QStringList receiver{QStringLiteral("edDeponent"), QStringLiteral("edAccount"),
                                      QStringLiteral("edSection"), QStringLiteral("SectionIdentCodeEdit")};
    static const QStringList weighed{QStringLiteral("edSecurity"), QStringLiteral("edPrice"),
                                     QStringLiteral("edCurrency")};
    if (receiver.contains(control)) {
        SetReceiverLookups(*this);
        SetEncumbranceAccount(*this);
    }
    if (receiver.contains(control) || weighed.contains(control)) {
        SetVersionChecks();
        MarkEdits();
    }
}

void TfrmOrder35BaseView4::CheckCrediting()
{
    // The sender on the page's own edits: his full name or his BIC/BEI, one of them.
    if (!frameSenderEx && Has(QStringLiteral("edSenderName"))) {
        const bool hasName = !BodyText(kSenderName_Order35Page).isEmpty();
        const bool hasBic = !BodyText(QStringLiteral("person_bic")).isEmpty();
        if (hasName == hasBic)
            AddErrorForControls(hasName ? RequisitesOnlyOneMessage() : RequisitesAtLeastOneMessage(),
                                {SenderEdit(kSenderName_Order35Page), SenderEdit(QStringLiteral("person_bic"))});
    }
    if (SenderBicForbidden(RegistrarCode(), RegistrarBic(), BodyText(QStringLiteral("person_bic"))))
        AddError(SenderBicForbiddenMessage(), SenderEdit(QStringLiteral("person_bic")));
    // The bases: none dated after today.
    const TKVBBatchQuery& bases = DocBases();
    const QDate today = Clock::now().date();
    if (bases.Active()) {
        const int dateField = bases.FieldByName(QStringLiteral("ddoc_date")).Index();
        for (int row = 0; row < bases.RecordCount(); ++row)
            if (BaseDocumentDateLater(bases.ValueAt(row, dateField).toDate(), today))
                AddError(BaseDocumentDateMessage(), OrderDocBasesFrame->GetGrid());
    }
    if (Has(QStringLiteral("SectionIdentCodeEdit"))
        && SectionIdentMissing(BodyText(kAccount_Order35Page), BodyText(kSection_Order35Page), BodyText(kIdentifier_Order35Page)))
        AddErrorForControls(SectionIdentMissingMessage(),
                            {Control(QStringLiteral("edAccount")), Control(QStringLiteral("edSection")),
                             Control(QStringLiteral("SectionIdentCodeEdit"))});
}

TErrorType TfrmOrder35BaseView4::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    TfrmDescribedPage::SyntaxCheck(ADocID);
    // The frames report their errors to the checker; their own answers weigh
    // warnings as failures, so the checker's result is the page's.
    CheckFrames();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TfrmOrder35BaseView4::CheckFrames()
{
    FrameRegistratorCode->SyntaxCheck();
    OrderDocBasesFrame->SyntaxCheck();
    if (DealShown() && FrameOrderDealInfo->isEnabled())
        FrameOrderDealInfo->SyntaxCheck();
    if (SenderFrameUsed())
        frameSenderEx->SyntaxCheck();
    if (EncumbrancesFlag) {
        EncumbrancesListFrame->SetBACOCode(BodyText(kBasisCode_Order35Page));
        EncumbrancesFlag->Check();
    }
}

void TfrmOrder35BaseView4::OpenFrames(int ADocID)
{
    FrameRegistratorCode->SetDataSet(&tblOrder());
    FrameRegistratorCode->SetReadOnly(OrderReadOnly());
    FDocBases->Open(ADocID, OrderReadOnly());
    if (DealShown()) {
        FrameOrderDealInfo->SetDataSet(&tblOrder());
        FrameOrderDealInfo->SetFrameReadOnly(OrderReadOnly());
    }
    if (SenderFrameUsed()) {
        FSenderDocs->Open(ADocID, OrderReadOnly());
        frameSenderEx->SetDataSetEx(&tblOrder(), &FSenderDocs->Rows());
        frameSenderEx->SetFrameReadOnly(OrderReadOnly());
    }
    // The basis code stored with the order is the one taken, so that its
    // name keeps its rule when the order is opened again.
    FBACOCode = BodyText(kBasisCode_Order35Page);
    if (EncumbrancesFlag) {
        EncumbrancesListFrame->SetBACOCode(FBACOCode);
        SetEncumbranceAccount(*this);
        EncumbrancesFlag->Open(ADocID);
    }
}

void TfrmOrder35BaseView4::UpdateEdit()
{
    // The body, then the bases, then the encumbrances: one save of the window.
    TfrmDescribedPage::UpdateEdit();
    // The window puts the body back when the save fails; the details are put
    // back here, so that bases written before a failing encumbrance are still
    // pending when the transaction has taken them back.
    std::vector<TKVBBatchQuery*> details;
    if (DocBases().Active())
        details.push_back(&DocBases());
    if (FSenderDocs && SenderDocs().Active())
        details.push_back(&SenderDocs());
    if (EncumbrancesListFrame)
        for (TKVBBatchQuery* query : {&EncumbrancesListFrame->DataSet(), &EncumbrancesListFrame->OrderDocBasesQuery(),
                                      &EncumbrancesListFrame->PersonRegDocsQuery()})
            if (query->Active())
                details.push_back(query);
    TBatchState pending(details);
    const bool basesModified = FDocBases->Modified();
    const bool docsModified = FSenderDocs && FSenderDocs->Modified();
    try {
        FDocBases->Save();
        if (FSenderDocs)
            FSenderDocs->Save();
        if (EncumbrancesListFrame)
            EncumbrancesListFrame->FixChanges();
    } catch (...) {
        pending.Restore();
        OrderDocBasesFrame->SetModified(basesModified);
        if (FSenderDocs)
            frameSenderEx->frmPersonRegDocs->SetModified(docsModified);
        throw;
    }
}

void TfrmOrder35BaseView4::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FDocBases->Cancel();
    if (FSenderDocs)
        FSenderDocs->Cancel();
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->CancelEdit();
}

void TfrmOrder35BaseView4::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FDocBases)
        FDocBases->Close();
    if (FSenderDocs)
        FSenderDocs->Close();
}

bool TfrmOrder35BaseView4::IsModified()
{
    return TfrmDescribedPage::IsModified() || FDocBases->Modified() || (FSenderDocs && FSenderDocs->Modified())
        || (EncumbrancesListFrame && EncumbrancesListFrame->Modified());
}


// --- order 35 ---

TfrmOrder35View4::~TfrmOrder35View4() = default;

void TfrmOrder35View4::SetSenderChecks()
{
    ISetChecksInterface& checks = SenderChecks();
    checks.DeleteChecksOfFields({kSenderName_Order35Page, kSenderAccount_Order35Page});
    if (!IsFMQSettlement(RegistrarCode(), BodyText(kSecurity_Order35Page)))
        return;
    checks.AddCheck(kSenderName_Order35Page, QStringLiteral("Полное наименование юр.лица / ФИО физ.лица"), ctRequired, QString(),
                    QString());
    checks.AddCheck(kSenderAccount_Order35Page, QStringLiteral("Номер счета"), ctRequired, QString(), QString());
}

void TfrmOrder35View4::SetDefaultValue()
{
    TfrmOrder35BaseView4::SetDefaultValue();
    // The counter order is no longer asked for.
    if (CanEditBody() && !BodyText(kCounterOrder_Order35Page).isEmpty())
        ClearFields({kCounterOrder_Order35Page});
}

TfrmOrder35View5::~TfrmOrder35View5() = default;

TfrmOrder35View6::~TfrmOrder35View6() = default;

void TfrmOrder35View6::CheckCrediting()
{
    TfrmOrder35View5::CheckCrediting();
    if (RdrRegAccountWrong(BodyText(QStringLiteral("add_info")), BodyText(kSenderAccount_Order35Page)))
        AddError(RdrRegAccountMessage(), SenderEdit(kSenderAccount_Order35Page));
}

TfrmOrder35View7::~TfrmOrder35View7() = default;

void TfrmOrder35View7::SetSenderChecks()
{
    TfrmOrder35View6::SetSenderChecks();
    // A security of the central-depository scheme asks for the sender's account.
    if (SecurityKind() == kCentralDepositoryKind)
        SenderChecks().AddCheck(kSenderAccount_Order35Page, QStringLiteral("Номер счета"), ctRequired, QString(), QString());
}

void TfrmOrder35View7::CheckCrediting()
{
    TfrmOrder35View6::CheckCrediting();
    const TSenderDocFaults faults =
        SenderDocFaults(NeedsSenderDocChecks(), SecurityKind(), ReceiverAccountGroup(), SenderFrameUsed(),
                        SenderFrameUsed() && SenderDocs().Active() ? SenderDocs().RecordCount() : 0);
    if (faults.accountUnknown)
        AddError(AccountUnknownMessage(), Control(QStringLiteral("edAccount")));
    if (faults.documentsMissing)
        AddError(SenderDocumentsMissingMessage(), frameSenderEx->frmPersonRegDocs->GetGrid());
}

TfrmOrder35View8::~TfrmOrder35View8() = default;

void TfrmOrder35View8::OpenFrames(int ADocID)
{
    TfrmOrder35View7::OpenFrames(ADocID);
    FrameRegistratorCode->edReestrBic->SetMaxLength(11);
    // The basis codes of the order's type, the type bound.
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("edCodeBaseTransactions")))
        edit->SetBoundLookup(kBasisCodesSql_Order35Page, {DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString()});
}

void TfrmOrder35View8::SetVersionChecks()
{
    TfrmOrder35View7::SetVersionChecks();
    DeleteChecksOfFields({kBasisCode_Order35Page});
    if (SecurityKind() == kCentralDepositoryKind)
        AddRequiredCheck(kBasisCode_Order35Page, QStringLiteral("Код основания операции"));
}

void TfrmOrder35View8::CheckCrediting()
{
    TfrmOrder35View7::CheckCrediting();
    const TKVBBatchQuery& bases = DocBases();
    if (BaseDocumentMissing(NeedsBaseDocument(), RegistrarCode(), RegistrarBic(),
                            bases.Active() ? bases.RecordCount() : 0))
        AddError(BaseDocumentMissingMessage(), OrderDocBasesFrame->GetGrid());
}

TfrmOrder35View9::~TfrmOrder35View9() = default;

void TfrmOrder35View9::SetVersionChecks()
{
    TfrmOrder35View8::SetVersionChecks();
    DeleteChecksOfFields({kClientName_Order35Page});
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
    for (QWidget* frame : {static_cast<QWidget*>(FrameRegistratorCode), static_cast<QWidget*>(FrameOrderDealInfo),
                           Control(QStringLiteral("cbOperMark")), Control(QStringLiteral("cbNeedCvit")),
                           Control(QStringLiteral("cbRecivPayment"))})
        if (frame)
            frame->setEnabled(false);
}

void TfrmOrder352View1::SetVersionChecks()
{
    TfrmOrder35View8::SetVersionChecks();
    // The withdrawn blocks ask for nothing; the quantity is weighed by its value.
    frameSenderEx->ClearChecks(false);
    FrameRegistratorCode->ClearChecks(false);
    FrameOrderDealInfo->ClearChecks(false);
    DeleteChecksOfFields({kQuantity_Order35Page, kSenderName_Order35Page, kSenderAccount_Order35Page});
    AddDisabledCheck(QStringLiteral("oper_num"), QStringLiteral("Номер операции в реестре/другом депозитарии"));
    AddDisabledCheck(QStringLiteral("base_on"), QStringLiteral("Приложения"));
    AddDisabledCheck(QStringLiteral("add_info"), QStringLiteral("Дополнительная\r\nинформация"));
}

void TfrmOrder352View1::CheckCrediting()
{
    TfrmOrder35View8::CheckCrediting();
    const QString code = BodyText(kBasisCode_Order35Page);
    if (!code.isEmpty() && !BasisCodeKnown(code))
        AddError(BasisCodeUnknownMessage(code), Control(QStringLiteral("edCodeBaseTransactions")));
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
    FrameRegistratorCode->DeleteChecksOfFields({kSettlementDate_Order35Page});
    FrameRegistratorCode->AddCheck(kSettlementDate_Order35Page, QStringLiteral("Дата расчетов"), ctReadOnly);
    FrameRegistratorCode->MarkEdits();
}

void TfrmOrder351View4::SetDefaultValue()
{
    TfrmOrder35BaseView4::SetDefaultValue();
    if (CanEditBody() && !BodyText(kCounterOrder_Order35Page).isEmpty())
        ClearFields({kCounterOrder_Order35Page});
}

TfrmOrder351View5::~TfrmOrder351View5() = default;

TfrmOrder351View6::~TfrmOrder351View6() = default;

TfrmOrder351View7::~TfrmOrder351View7() = default;

void TfrmOrder351View7::CheckCrediting()
{
    TfrmOrder351View6::CheckCrediting();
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
    const QString security = BodyText(kSecurity_Order35Page);
    if (!security.isEmpty() && SettlementDateRequired(GetSecurityType07(security)))
        FrameRegistratorCode->AddCheck(kSettlementDate_Order35Page, QStringLiteral("Дата расчетов"), ctRequired);
    FrameRegistratorCode->MarkEdits();
}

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

void TfrmOrder37View4::CheckCrediting()
{
    // A warning only: the order can still be sent.
    if (BridgeWarningDue(RegistrarCode(), BodyText(kSecurity_Order35Page)))
        OrderSyntaxChecker().AddErrorInList(etWarning, BridgeWarningMessage(), PageIndex,
                                            Control(QStringLiteral("edSecurity")));
    TfrmOrder35BaseView4::CheckCrediting();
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

void TfrmOrder37View7::CheckCrediting()
{
    TfrmOrder37View6::CheckCrediting();
    if (SecurityKind() == kCentralDepositoryKind)
        AddError(CentralDepositoryForbiddenMessage(), Control(QStringLiteral("edSecurity")));
}

TfrmOrder37View8::TfrmOrder37View8(TPageDescription description, QWidget* parent)
    : TfrmOrder37View7(std::move(description), parent)
{
    EncumbrancesListFrame->SetOrderType(QStringLiteral("37"));
}

TfrmOrder37View8::~TfrmOrder37View8() = default;

TfrmOrder37View9::~TfrmOrder37View9() = default;

TfrmOrder37View10::~TfrmOrder37View10() = default;

void TfrmOrder37View10::ControlEntered(const QString& control)
{
    TfrmOrder37View9::ControlEntered(control);
    const QString code = RegistrarCode();
    if (control == QLatin1String("edPriorInd"))
        if (auto* edit = Control<TDBCodeEdit>(control))
            edit->SetBoundLookup(PriorityLookupSql(QStringLiteral("spp.name, spp.exec_priority")),
                                 {code, RegistrarBic(), code});
}

void TfrmOrder37View10::CheckCrediting()
{
    TfrmOrder37View9::CheckCrediting();
    const QString code = RegistrarCode();
    QWidget* poolEdit = Control(QStringLiteral("edPackReference"));
    QWidget* priorityEdit = Control(QStringLiteral("edPriorInd"));
    const QString pool = BodyText(QStringLiteral("pack_reference"));
    const QString priority = BodyText(QStringLiteral("prior_ind"));
    if (PoolIdentifierWrong(pool))
        AddError(PoolIdentifierMessage(), poolEdit);
    if (!priority.isEmpty()) {
        const QString bic = RegistrarBic();
        const QString place = SettlementPlaceName(code, bic);
        if (!AdditionalFieldsAllowed(code, bic))
            AddError(AdditionalFieldsMessage(place), priorityEdit);
        if (!PriorityAllowed(code, bic, priority))
            AddError(PriorityMessage(place), priorityEdit);
    }
    if (pool.isEmpty() && priority.isEmpty())
        return;
    const QString section = BodyText(kSection_Order35Page);
    if (!SectionAllowsHigherTierServices(BodyText(QStringLiteral("deponent_c")), BodyText(kAccount_Order35Page), section,
                                         BodyText(kIdentifier_Order35Page)))
        AddErrorForControls(HigherTierServicesMessage(section), {priorityEdit, poolEdit});
}
