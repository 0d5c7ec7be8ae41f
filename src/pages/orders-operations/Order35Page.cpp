#include "pages/orders-operations/Order35Page.h"

#include "core/Clock.h"
#include "core/data/KVBBatchQuery.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/forms/PageRowList.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/EncumbrancesFlag.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/CreditingOrderRules.h"
#include "pages/orders-operations/Order35Pages.h"

#include <vector>

namespace {

const QString kBasesSql_Order35Page = QStringLiteral("select * from order_doc_bases where doc_id = :doc_id");
const QString kAccountSql_Order35Page = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_Order35Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
const QString kIdentifierSql_Order35Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");

const QString kSenderName = QStringLiteral("full_name");
const QString kSenderAccount = QStringLiteral("sr_acc_c");
const QString kPrice = QStringLiteral("sec_price");
const QString kCurrency = QStringLiteral("curr_code");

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

class TOrder35PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        auto& page = static_cast<TfrmOrder35BaseView4&>(described);
        if (event == TControlEvent::Entered) {
            page.ControlEntered(control);
            return;
        }
        if (event == TControlEvent::Clicked && control == QLatin1String("EncumbrancesFrameEnableCheckBox")) {
            if (page.EncumbrancesFlag)
                page.EncumbrancesFlag->Clicked();
            return;
        }
        if (event != TControlEvent::Changed || page.OpeningBody())
            return;
        if (control == QLatin1String("edDeponent") || control == QLatin1String("edAccount")
            || control == QLatin1String("edSection")) {
            SetReceiverLookups(page);
            SetEncumbranceAccount(page);
        }
        if (control == QLatin1String("edSecurity")) {
            page.SetSenderChecks();
            page.MarkEdits();
        }
        if (control == QLatin1String("edPrice") || control == QLatin1String("edCurrency")) {
            page.SetPriceCurrencyChecks();
            page.MarkEdits();
        }
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder35BaseView4&>(described);
        page.SetSenderChecks();
        page.SetPriceCurrencyChecks();
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        SetReceiverLookups(static_cast<TfrmOrder35BaseView4&>(described));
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
    EncumbrancesFrameEnableCheckBox = Control<TDBCheckBox>(QStringLiteral("EncumbrancesFrameEnableCheckBox"));
    EncumbrancesListFrame = Control<TEncumbrancesListFrame>(QStringLiteral("EncumbrancesListFrame"));
    FDocBases = std::make_unique<TPageRowList>(*OrderDocBasesFrame, QStringLiteral("DocBasesQuery"),
                                               QStringLiteral("order_doc_base_id"), kBasesSql_Order35Page);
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

QString TfrmOrder35BaseView4::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

void TfrmOrder35BaseView4::SetSenderChecks()
{
    DeleteChecksOfFields({kSenderAccount});
    if (SettlementNeedsSenderAccount(RegistrarCode(), RegistrarBic()))
        AddRequiredCheck(kSenderAccount, QStringLiteral("Номер счета"));
}

void TfrmOrder35BaseView4::SetPriceCurrencyChecks()
{
    DeleteChecksOfFields({kPrice, kCurrency});
    if (BodyText(kPrice).isEmpty() && BodyText(kCurrency).isEmpty())
        return;
    AddRequiredCheck(kPrice, QStringLiteral("Сумма (цена) сделки"));
    AddRequiredCheck(kCurrency, QStringLiteral("Валюта сделки"));
}

void TfrmOrder35BaseView4::CheckCrediting()
{
    if (SenderBicForbidden(RegistrarCode(), RegistrarBic(), BodyText(QStringLiteral("person_bic"))))
        AddError(SenderBicForbiddenMessage(), Control(QStringLiteral("edSenderBic")));
    // The bases: none dated after today.
    const TKVBBatchQuery& bases = DocBases();
    const QDate today = Clock::now().date();
    if (bases.Active()) {
        const int dateField = bases.FieldByName(QStringLiteral("ddoc_date")).Index();
        for (int row = 0; row < bases.RecordCount(); ++row)
            if (BaseDocumentDateLater(bases.ValueAt(row, dateField).toDate(), today))
                AddError(BaseDocumentDateMessage(), OrderDocBasesFrame->GetGrid());
    }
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
    if (EncumbrancesFlag) {
        EncumbrancesListFrame->SetBACOCode(BodyText(QStringLiteral("code_base_transactions")));
        EncumbrancesFlag->Check();
    }
}

void TfrmOrder35BaseView4::OpenFrames(int ADocID)
{
    FrameRegistratorCode->SetDataSet(&tblOrder());
    FrameRegistratorCode->SetReadOnly(OrderReadOnly());
    FDocBases->Open(ADocID, OrderReadOnly());
    if (EncumbrancesFlag) {
        EncumbrancesListFrame->SetBACOCode(BodyText(QStringLiteral("code_base_transactions")));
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
    if (EncumbrancesListFrame)
        for (TKVBBatchQuery* query : {&EncumbrancesListFrame->DataSet(), &EncumbrancesListFrame->OrderDocBasesQuery(),
                                      &EncumbrancesListFrame->PersonRegDocsQuery()})
            if (query->Active())
                details.push_back(query);
    TBatchState pending(details);
    const bool basesModified = FDocBases->Modified();
    try {
        FDocBases->Save();
        if (EncumbrancesListFrame)
            EncumbrancesListFrame->FixChanges();
    } catch (...) {
        pending.Restore();
        OrderDocBasesFrame->SetModified(basesModified);
        throw;
    }
}

void TfrmOrder35BaseView4::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FDocBases->Cancel();
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->CancelEdit();
}

void TfrmOrder35BaseView4::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FDocBases)
        FDocBases->Close();
}

bool TfrmOrder35BaseView4::IsModified()
{
    return TfrmDescribedPage::IsModified() || FDocBases->Modified()
        || (EncumbrancesListFrame && EncumbrancesListFrame->Modified());
}

// --- order 35 ---

TfrmOrder35View10::~TfrmOrder35View10() = default;

void TfrmOrder35View10::SetSenderChecks()
{
    DeleteChecksOfFields({kSenderName, kSenderAccount});
    if (!IsFMQSettlement(RegistrarCode(), BodyText(QStringLiteral("security_c"))))
        return;
    AddRequiredCheck(kSenderName, QStringLiteral("Полное наименование юр.лица / ФИО физ.лица"));
    AddRequiredCheck(kSenderAccount, QStringLiteral("Номер счета"));
}

void TfrmOrder35View10::CheckCrediting()
{
    TfrmOrder35BaseView4::CheckCrediting();
    if (RdrRegAccountWrong(BodyText(QStringLiteral("add_info")), BodyText(kSenderAccount)))
        AddError(RdrRegAccountMessage(), Control(QStringLiteral("edSenderAccount")));
    const QString security = BodyText(QStringLiteral("security_c"));
    const TSenderDocFaults faults =
        SenderDocFaults(NeedsSenderDocChecks(), security.isEmpty() ? QString() : GetSecurityNDKind(security),
                        GetAccountGroupOfAccount(BodyText(QStringLiteral("dep_acc_c")),
                                                 {QStringLiteral("OWNR"), QStringLiteral("TRST")}),
                        false, 0);
    if (faults.accountUnknown)
        AddError(AccountUnknownMessage(), Control(QStringLiteral("edAccount")));
    const TKVBBatchQuery& bases = DocBases();
    if (BaseDocumentMissing(NeedsBaseDocument(), RegistrarCode(), RegistrarBic(),
                            bases.Active() ? bases.RecordCount() : 0))
        AddError(BaseDocumentMissingMessage(), OrderDocBasesFrame->GetGrid());
}

// --- order 37 ---

TfrmOrder37View10::~TfrmOrder37View10() = default;

void TfrmOrder37View10::ControlEntered(const QString& control)
{
    const QString code = RegistrarCode();
    if (control == QLatin1String("edSecurity")) {
        if (auto* edit = Control<TDBCodeEdit>(control))
            SetSecurityCodeEditSql(*edit, false,
                                   code == kBridgePlaceCode ? QStringLiteral(" and kvb_dcc_bridge = 'Y'") : QString(),
                                   int(FrameRegistratorCode->SelectedSettlPlaceID()));
        return;
    }
    if (control == QLatin1String("edPriorInd"))
        if (auto* edit = Control<TDBCodeEdit>(control))
            edit->SetBoundLookup(PriorityLookupSql(QStringLiteral("spp.name, spp.exec_priority")),
                                 {code, RegistrarBic(), code});
}

void TfrmOrder37View10::OpenFrames(int ADocID)
{
    TfrmOrder35BaseView4::OpenFrames(ADocID);
    for (const char* name : {"cbNeedCvit37", "cbRecivPayment37"})
        if (QWidget* box = Control(QString::fromLatin1(name)))
            box->setEnabled(false);
}

void TfrmOrder37View10::CheckCrediting()
{
    const QString code = RegistrarCode();
    const QString security = BodyText(QStringLiteral("security_c"));
    QWidget* securityEdit = Control(QStringLiteral("edSecurity"));
    // A warning only: the order can still be sent.
    if (BridgeWarningDue(code, security))
        OrderSyntaxChecker().AddErrorInList(etWarning, BridgeWarningMessage(), PageIndex, securityEdit);
    TfrmOrder35BaseView4::CheckCrediting();
    if (!security.isEmpty() && GetSecurityNDKind(security) == kCentralDepositoryKind)
        AddError(CentralDepositoryForbiddenMessage(), securityEdit);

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
    const QString section = BodyText(QStringLiteral("sec_c"));
    if (!SectionAllowsHigherTierServices(BodyText(QStringLiteral("deponent_c")), BodyText(QStringLiteral("dep_acc_c")),
                                         section, BodyText(QStringLiteral("section_id"))))
        AddErrorForControls(HigherTierServicesMessage(section), {priorityEdit, poolEdit});
}
