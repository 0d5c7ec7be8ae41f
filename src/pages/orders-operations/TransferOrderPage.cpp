/*
 * Runs a transfer order's page: the frames share the body's row, and the bases and the
 * counterparty's documents are kept in row lists beside it. Control events arrive through one
 * stateless rules object, which casts the page back and calls its hooks; a changed value narrows
 * the lookups and re-declares the checks that depend on it. Opening binds the frames first and
 * declares the checks afterwards, because those checks read body columns. Saving writes the body
 * and then the details, and a failure among the details puts back their pending state before the
 * exception goes on.
 */
#include "pages/orders-operations/TransferOrderPage.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/PageRowList.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/EncumbrancesFlag.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "directories/requisites/PersonRegDocs.h"
#include "pages/orders-operations/CreditingOrderRules.h"

#include <QLabel>

#include <vector>

namespace {

const QString kBasesSql_TransferOrderPage = QStringLiteral("select * from order_doc_bases where doc_id = :doc_id");
// The counterparty's identity documents are kept under the order's id, of person type "O".
const QString kPartyDocsSql_TransferOrderPage = QStringLiteral(
    "select person_reg_doc_id, person_id as doc_id, person_type, doc_type, doc_num, doc_ser, doc_date, org, "
    "doc_type_name, doc_place from person_reg_docs where person_id = :doc_id and person_type = 'O' "
    "order by person_id, person_reg_doc_id");
// The values for :p0 and :p1 come from the list given to SetBoundLookup, so the order of that list
// must follow these numbers.
const QString kAccountSql_TransferOrderPage = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_TransferOrderPage =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
// Filtered by participant alone, so sections of his different accounts appear together; the joined
// name tells them apart, account "A1" with section "B2" showing as "A1 / B2".
const QString kIdentifierSql_TransferOrderPage = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");

// The basis codes the order's type may give, of the format's version.
const QString kBasisCodesSql_TransferOrderPage = QStringLiteral(
    "select kvb_code, display_value from v_partad_dicts_all_version pd where partad_dict_id = 'BACO' and kvb_code in "
    "(select kvb_code from rmm_partad_code_ot pc where pd.partad_dict_id = pc.partad_dict_id and pc.ot_code = :p0 "
    "and pc.version = 'FCDR_13_01' and in_use = 'Y')");

// These are body columns. Checks are declared and deleted by them, while events and control
// lookups go by control names such as edAccount, so the two kinds of name must not be mixed.
const QString kParticipant_TransferOrderPage = QStringLiteral("deponent_c");
const QString kAccount_TransferOrderPage = QStringLiteral("dep_acc_c");
const QString kSection_TransferOrderPage = QStringLiteral("sec_c");
const QString kIdentifier_TransferOrderPage = QStringLiteral("section_id");
const QString kBasisCode_TransferOrderPage = QStringLiteral("code_base_transactions");
const QString kBasisName_TransferOrderPage = QStringLiteral("name_base_transactions");
const QString kPrice_TransferOrderPage = QStringLiteral("sec_price");
const QString kCurrency_TransferOrderPage = QStringLiteral("curr_code");

// A code chosen by the user: in the dialog or as he typed.
bool ChosenByUser_TransferOrderPage(TChangeCircumstances circumstances)
{
    return circumstances == ccAfterDialog || circumstances == ccDueToFastFind;
}

// The casts below need the described page to be a TfrmTransferOrderPage, so a description carrying
// these rules must not be given to a page of another class.
class TTransferOrderPageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmTransferOrderPage&>(described);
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
            if (control == QLatin1String("edCodeBaseTransactions") && ChosenByUser_TransferOrderPage(circumstances))
                if (auto* edit = page.Control<TDBCodeEdit>(control))
                    page.SetBACOCode(edit->Text().trimmed());
            break;
        case TControlEvent::Changed:
            // While the body opens, the controls fill with stored values, which are not the user's
            // edits; BodyOpened sets the lookups and checks once when that is over.
            if (!page.OpeningBody())
                page.ControlChanged(control);
            break;
        case TControlEvent::Left:
            break;
        }
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmTransferOrderPage&>(described).SetVersionChecks();
    }

    // The frames are bound now: the checks that reach into them are declared again.
    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmTransferOrderPage&>(described);
        // The participant and the account are read from the row just opened; before that BodyText
        // would give empty strings to narrow by.
        page.SetParticipantLookups();
        page.SetChecks();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmTransferOrderPage&>(described).CheckOrder();
    }
};

} // namespace

const IPageRules& TransferOrderPageRules()
{
    // Built at the first call and kept until the program ends, so a reference to it may be held
    // for as long as a description lives.
    static const TTransferOrderPageRules rules;
    return rules;
}

TfrmTransferOrderPage::TfrmTransferOrderPage(TPageDescription description, const TDocumentedParty& party,
                                             const QString& encumbranceOrderType, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // This frame and OrderDocBasesFrame are used later without a null test, so a description must
    // contain both. The deal, counterparty and encumbrance parts are optional and are tested
    // before use.
    FrameRegistratorCode = Control<TFrameRegistratorCode>(QStringLiteral("FrameRegistratorCode"));
    OrderDocBasesFrame = Control<TfrmOrderDocBases>(QStringLiteral("OrderDocBasesFrame"));
    FrameOrderDealInfo = Control<TFrameOrderDealInfo>(QStringLiteral("FrameOrderDealInfo"));
    PartyFrame = Control<TframeClientRequisitionsEx>(QString::fromLatin1(party.frame));
    EncumbrancesFrameEnableCheckBox = Control<TDBCheckBox>(QStringLiteral("EncumbrancesFrameEnableCheckBox"));
    EncumbrancesListFrame = Control<TEncumbrancesListFrame>(QStringLiteral("EncumbrancesListFrame"));
    FDocBases = std::make_unique<TPageRowList>(*OrderDocBasesFrame, QStringLiteral("DocBasesQuery"),
                                               QStringLiteral("order_doc_base_id"), kBasesSql_TransferOrderPage);
    if (PartyFrame) {
        PartyFrame->lbClientCode->setText(QString::fromUtf8(party.codeCaption));
        // The edits learn their columns here but get no data source yet; the body reaches the
        // frame in OpenFrames through SetDataSetEx.
        PartyFrame->edClientCode->SetDataSource(nullptr, QString::fromLatin1(party.codeColumn));
        PartyFrame->edFullName->SetDataSource(nullptr, QString::fromLatin1(party.nameColumn));
        PartyFrame->edBic->SetDataSource(nullptr, QString::fromLatin1(party.bicColumn));
        PartyFrame->edAccount->SetDataSource(nullptr, QString::fromLatin1(party.accountColumn));
        PartyFrame->edACC_TYPE->SetDataSource(nullptr, QString::fromLatin1(party.accountTypeColumn));
        PartyFrame->SetAdditionalCheck(false);
        FPartyDocs =
            std::make_unique<TPageRowList>(*PartyFrame->frmPersonRegDocs, QStringLiteral("PartyDocsQuery"),
                                           QStringLiteral("person_reg_doc_id"), kPartyDocsSql_TransferOrderPage);
        // The select returns person_id under the alias doc_id, and this ties the alias back to the
        // table's real column.
        FPartyDocs->Rows().SetFieldColumn(QStringLiteral("doc_id"), QStringLiteral("person_id"));
    }
    // Both controls are needed for the flag object, so a non-null EncumbrancesFlag also means that
    // the list exists; CheckFrames and OpenFrames rely on this.
    if (EncumbrancesListFrame && EncumbrancesFrameEnableCheckBox) {
        EncumbrancesListFrame->SetOrderType(encumbranceOrderType);
        EncumbrancesFlag =
            std::make_unique<TEncumbrancesFlag>(*this, *EncumbrancesFrameEnableCheckBox, *EncumbrancesListFrame);
        // A cleared mark is stored as a blank, which the body must read as it
        // is to tell it from a mark never set.
        tblOrder().SetTrimStringFields(false);
    }
}

TfrmTransferOrderPage::~TfrmTransferOrderPage()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // In a destructor the virtual call stops at this class's CloseData, as a derived page's part
    // is already gone. An exception leaving the destructor would end the program, hence the catch.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmTransferOrderPage::DocBases() const
{
    return FDocBases->Rows();
}

// The row list is made only together with PartyFrame, so callers must test the frame or FPartyDocs
// before calling this.
TKVBBatchQuery& TfrmTransferOrderPage::PartyDocs() const
{
    return FPartyDocs->Rows();
}

QString TfrmTransferOrderPage::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    // The body may keep blanks, since the constructor can turn its trimming off. A column holding
    // only " " therefore gives the same empty string as an unknown column or a body without a row.
    return field ? field->AsString().trimmed() : QString();
}

QString TfrmTransferOrderPage::SecurityKind() const
{
    const QString security = BodyText(QStringLiteral("security_c"));
    return security.isEmpty() ? QString() : GetSecurityNDKind(security);
}

QString TfrmTransferOrderPage::AccountGroup() const
{
    return GetAccountGroupOfAccount(BodyText(kAccount_TransferOrderPage),
                                    {QStringLiteral("OWNR"), QStringLiteral("TRST")});
}

bool TfrmTransferOrderPage::DealShown() const
{
    // The answer comes from the description and not from the widget's visibility, so it does not
    // depend on whether the window is on the screen yet.
    const TPanelDesc* deal = Description().Panel(QStringLiteral("pnDeal"));
    return FrameOrderDealInfo && deal && !deal->hidden;
}

bool TfrmTransferOrderPage::PartyFrameUsed() const
{
    // Qt reports a widget as disabled when its parent is disabled too, so disabling an enclosing
    // panel also takes the frame out of opening, checking and counting.
    return PartyFrame && PartyFrame->isEnabled();
}

int TfrmTransferOrderPage::PartyDocCount() const
{
    // The frame is tested first because PartyDocs() has no list to return without it; a query that
    // is not open counts as 0 rows.
    return PartyFrameUsed() && PartyDocs().Active() ? PartyDocs().RecordCount() : 0;
}

void TfrmTransferOrderPage::SetPriceCurrencyChecks()
{
    // The old checks go first, so repeated calls do not pile them up. With a price of "100" and no
    // currency both fields become required and the missing currency is an error; with both empty
    // neither check is declared.
    DeleteChecksOfFields({kPrice_TransferOrderPage, kCurrency_TransferOrderPage});
    if (BodyText(kPrice_TransferOrderPage).isEmpty() && BodyText(kCurrency_TransferOrderPage).isEmpty())
        return;
    AddRequiredCheck(kPrice_TransferOrderPage, QStringLiteral("Сумма (цена) сделки"));
    AddRequiredCheck(kCurrency_TransferOrderPage, QStringLiteral("Валюта сделки"));
}

void TfrmTransferOrderPage::SetBACOCode(const QString& code)
{
    if (code == FBACOCode)
        return;
    // Stored before SetChecks, because SetBaseNameChecks decides by this field when the checks are
    // declared again. The early return above spares that work when the same code is chosen twice.
    FBACOCode = code;
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->SetBACOCode(code);
    SetChecks();
}

void TfrmTransferOrderPage::SetBaseNameChecks()
{
    DeleteChecksOfFields({kBasisName_TransferOrderPage});
    // The name is either required or disabled, with no state between, and the code last taken
    // decides which.
    if (BasisNameRequired(FBACOCode))
        AddRequiredCheck(kBasisName_TransferOrderPage, QStringLiteral("Наименование основания операции"));
    else
        AddDisabledCheck(kBasisName_TransferOrderPage, QStringLiteral("Наименование основания операции"));
}

void TfrmTransferOrderPage::SetSectionIdentChecks()
{
    DeleteChecksOfFields({kAccount_TransferOrderPage, kSection_TransferOrderPage, kIdentifier_TransferOrderPage});
    // The three values are weighed together, so filling or clearing one can open or close another;
    // ControlChanged reruns this method for that reason.
    const TSectionIdentRules rules =
        SectionIdentRules(BodyText(kAccount_TransferOrderPage), BodyText(kSection_TransferOrderPage),
                          BodyText(kIdentifier_TransferOrderPage));
    if (rules.accountDisabled)
        AddDisabledCheck(kAccount_TransferOrderPage, QStringLiteral("Счет депо"));
    if (rules.sectionRequired)
        AddRequiredCheck(kSection_TransferOrderPage, QStringLiteral("Раздел счета депо"));
    if (rules.sectionDisabled)
        AddDisabledCheck(kSection_TransferOrderPage, QStringLiteral("Раздел счета депо"));
    // Declared whatever the rules answer, because the deletion above removed the identifier's
    // earlier checks along with the others.
    AddOnlyNumeralsCheck(kIdentifier_TransferOrderPage, QStringLiteral("Идентификатор раздела"));
    if (rules.identifierDisabled)
        AddDisabledCheck(kIdentifier_TransferOrderPage, QStringLiteral("Идентификатор раздела"));
}

void TfrmTransferOrderPage::CheckSectionIdent()
{
    // The one message marks three controls, since either way of filling them cures it: the
    // identifier alone, or the account with its section.
    if (Has(QStringLiteral("SectionIdentCodeEdit"))
        && SectionIdentMissing(BodyText(kAccount_TransferOrderPage), BodyText(kSection_TransferOrderPage),
                               BodyText(kIdentifier_TransferOrderPage)))
        AddErrorForControls(SectionIdentMissingMessage(),
                            {Control(QStringLiteral("edAccount")), Control(QStringLiteral("edSection")),
                             Control(QStringLiteral("SectionIdentCodeEdit"))});
}

// Runs when the checks are declared and again from ControlChanged and SyntaxCheck, so it must bear
// repetition: the two methods it calls delete their fields' checks before adding new ones. An
// override has to keep to the same rule.
void TfrmTransferOrderPage::SetVersionChecks()
{
    if (Has(QStringLiteral("TransactionBaseNameEdit")))
        SetBaseNameChecks();
    if (Has(QStringLiteral("SectionIdentCodeEdit")))
        SetSectionIdentChecks();
    if (PartyFrame)
        PartyFrame->MarkEdits();
}

void TfrmTransferOrderPage::SetParticipantLookups()
{
    const QString participant = BodyText(kParticipant_TransferOrderPage);
    const QString account = BodyText(kAccount_TransferOrderPage);
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("edAccount")))
        edit->SetBoundLookup(kAccountSql_TransferOrderPage, {participant});
    // Sections need both values: participant "P1" with account "A1" fills :p0 with P1 and :p1 with
    // A1. The identifier lookup below takes the participant only, so it can be used before an
    // account is given.
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("edSection")))
        edit->SetBoundLookup(kSectionSql_TransferOrderPage, {participant, account});
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("SectionIdentCodeEdit")))
        edit->SetBoundLookup(kIdentifierSql_TransferOrderPage, {participant});
}

void TfrmTransferOrderPage::NarrowBasisCodes()
{
    // Without a parameter store the list is asked for with an empty order type instead of reading
    // through a null pointer.
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("edCodeBaseTransactions")))
        edit->SetBoundLookup(kBasisCodesSql_TransferOrderPage,
                             {DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString()});
}

void TfrmTransferOrderPage::SetEncumbranceAccount()
{
    if (!EncumbrancesListFrame)
        return;
    const QString section = BodyText(kSection_TransferOrderPage);
    EncumbrancesListFrame->SetSectionCode(section);
    // The section's type is read from the prefix of its own code, while the account's type is
    // looked up by participant and account together, so a change of either must come through here
    // again.
    EncumbrancesListFrame->SetSectionType(DepoAccountPrefix(section));
    EncumbrancesListFrame->SetAccountType(
        GetAccountType(BodyText(kParticipant_TransferOrderPage), BodyText(kAccount_TransferOrderPage)));
}

void TfrmTransferOrderPage::ControlChanged(const QString& control)
{
    static const QStringList participant{QStringLiteral("edDeponent"), QStringLiteral("edAccount"),
                                         QStringLiteral("edSection"), QStringLiteral("SectionIdentCodeEdit")};
    static const QStringList weighed{QStringLiteral("edSecurity"), QStringLiteral("edPrice"),
                                     QStringLiteral("edCurrency")};
    if (participant.contains(control)) {
        SetParticipantLookups();
        SetEncumbranceAccount();
    }
    // A change in edSection does both steps, one in edPrice only re-declares the checks, and a
    // control in neither list does nothing here.
    if (participant.contains(control) || weighed.contains(control)) {
        SetVersionChecks();
        // The marks show the checks as declared, so they are renewed after SetVersionChecks and
        // not before.
        MarkEdits();
    }
}

TErrorType TfrmTransferOrderPage::SyntaxCheck(int ADocID)
{
    // The checks that follow the values weigh the values as they are now: a
    // number typed into its edit tells the page no change.
    SetVersionChecks();
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    TfrmDescribedPage::SyntaxCheck(ADocID);
    // The frames report their errors to the checker; their own answers weigh
    // warnings as failures, so the checker's result is the page's.
    CheckFrames();
    // Done after the frames have reported, so that their errors, added since the remembered index,
    // are assigned to this page along with the page's own.
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TfrmTransferOrderPage::CheckFrames()
{
    FrameRegistratorCode->SyntaxCheck();
    OrderDocBasesFrame->SyntaxCheck();
    // A deal block that is hidden or disabled is left unchecked, as the user could not correct
    // what it would report.
    if (DealShown() && FrameOrderDealInfo->isEnabled())
        FrameOrderDealInfo->SyntaxCheck();
    if (PartyFrameUsed())
        PartyFrame->SyntaxCheck();
    if (EncumbrancesFlag) {
        // The list gets the code standing in the body now, which can differ from FBACOCode: that
        // field changes on opening and when the user chooses a code, not on other edits.
        EncumbrancesListFrame->SetBACOCode(BodyText(kBasisCode_TransferOrderPage));
        EncumbrancesFlag->Check();
    }
}

void TfrmTransferOrderPage::OpenFrames(int ADocID)
{
    FrameRegistratorCode->SetDataSet(&tblOrder());
    FrameRegistratorCode->SetReadOnly(OrderReadOnly());
    FDocBases->Open(ADocID, OrderReadOnly());
    if (DealShown()) {
        FrameOrderDealInfo->SetDataSet(&tblOrder());
        FrameOrderDealInfo->SetFrameReadOnly(OrderReadOnly());
    }
    // Whether the frame is used is decided at this moment; if it is disabled now, it gets neither
    // the body nor the documents in this opening.
    if (PartyFrameUsed()) {
        FPartyDocs->Open(ADocID, OrderReadOnly());
        PartyFrame->SetDataSetEx(&tblOrder(), &FPartyDocs->Rows());
        PartyFrame->SetFrameReadOnly(OrderReadOnly());
    }
    // The basis code stored with the order is the one taken, so that its
    // name keeps its rule when the order is opened again.
    FBACOCode = BodyText(kBasisCode_TransferOrderPage);
    if (EncumbrancesFlag) {
        // The list learns the basis code, the section and the account type before the flag opens
        // it, so it opens with this order's values and not those of the order shown before.
        EncumbrancesListFrame->SetBACOCode(FBACOCode);
        SetEncumbranceAccount();
        EncumbrancesFlag->Open(ADocID);
    }
}

// If the body's own update throws, the method ends before a detail has been touched, so there is
// nothing to put back here in that case.
void TfrmTransferOrderPage::UpdateEdit()
{
    // The body, then the bases, the counterparty's documents, the encumbrances: one save of the window.
    TfrmDescribedPage::UpdateEdit();
    // The window puts the body back when the save fails; the details are put
    // back here, so that bases written before a failing encumbrance are still
    // pending when the transaction has taken them back.
    std::vector<TKVBBatchQuery*> details;
    // Only open queries are collected; a closed one holds no rows whose pending state could be
    // lost.
    if (DocBases().Active())
        details.push_back(&DocBases());
    if (FPartyDocs && PartyDocs().Active())
        details.push_back(&PartyDocs());
    if (EncumbrancesListFrame)
        for (TKVBBatchQuery* query : {&EncumbrancesListFrame->DataSet(), &EncumbrancesListFrame->OrderDocBasesQuery(),
                                      &EncumbrancesListFrame->PersonRegDocsQuery()})
            if (query->Active())
                details.push_back(query);
    // The state must be taken before the first Save, while the rows still count as pending. The
    // frames' modified marks are kept apart from the queries, so they are remembered separately
    // below.
    TBatchState pending(details);
    const bool basesModified = FDocBases->Modified();
    const bool docsModified = FPartyDocs && FPartyDocs->Modified();
    try {
        FDocBases->Save();
        if (FPartyDocs)
            FPartyDocs->Save();
        if (EncumbrancesListFrame)
            EncumbrancesListFrame->FixChanges();
    } catch (...) {
        // Suppose the bases were saved and FixChanges then throws: the bases get back their
        // pending rows and their modified mark, so the next save writes them again instead of
        // passing them over as done.
        pending.Restore();
        OrderDocBasesFrame->SetModified(basesModified);
        if (FPartyDocs)
            PartyFrame->frmPersonRegDocs->SetModified(docsModified);
        // Passed on unchanged, so that the window's save learns of the failure and does not go on
        // as if the details had been written.
        throw;
    }
}

void TfrmTransferOrderPage::CancelEdit()
{
    // The body is cancelled first and the details after it; each optional part is tested, since a
    // page may lack the counterparty or the encumbrances.
    TfrmDescribedPage::CancelEdit();
    FDocBases->Cancel();
    if (FPartyDocs)
        FPartyDocs->Cancel();
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->CancelEdit();
}

// The destructor calls this even when the page was closed earlier, so whatever is added here must
// bear being run twice.
void TfrmTransferOrderPage::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FDocBases)
        FDocBases->Close();
    if (FPartyDocs)
        FPartyDocs->Close();
}

bool TfrmTransferOrderPage::IsModified()
{
    // One changed part is enough: an edit to a single counterparty document marks the page as
    // modified although the body itself is untouched.
    return TfrmDescribedPage::IsModified() || FDocBases->Modified() || (FPartyDocs && FPartyDocs->Modified())
        || (EncumbrancesListFrame && EncumbrancesListFrame->Modified());
}
