/*
 * Runs the order pages whose body names a debit and a credit side, a deal and a payment, together
 * with a list of securities. A rules object without state receives the page's events and calls
 * back into the page, which narrows lookups, declares checks again and locks blocks against each
 * other. The page's kind, read once from its description identifier, decides which of these steps
 * apply. The body and the security list are separate batch tables, so opening, saving, cancelling
 * and closing each handle both. The questionnaire and registration pages are reached through
 * BodyList.
 */
#include "pages/orders-accounts/Order170Page.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/WaitCursor.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/AddInfo170.h"
#include "editing/frames/AddInfo1706.h"
#include "editing/frames/OrderPackInfo.h"
#include "editing/frames/SecList.h"
#include "editing/ports/TranzitAgreementHistory.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-accounts/AnkOfDealPage.h"
#include "pages/orders-accounts/Order170Rules.h"
#include "pages/orders-accounts/OrderRegView.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <type_traits>

namespace {

// The key under which the number of security lines is published in the document's parameter store.
const QString kCountRecDTL_Order170Page = QStringLiteral("CountRecDTL");
const QString kAccountSql_Order170Page = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_Order170Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
// Joins account and section into one display column, so account A with section 05 is offered as "A
// / 05".
const QString kIdentifiersSql_Order170Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
const QString kIdentifierCaption_Order170Page = QStringLiteral("Идентификатор раздела");

// The comparison is exact and case-sensitive, so the names used here must match those of the page
// description letter for letter.
bool Is_Order170Page(const QString& control, const char* name)
{
    return control == QLatin1String(name);
}

// The body's text of a column; empty for a closed or empty body.
QString BodyText_Order170Page(const TfrmBaseOrderView& page, const char* column)
{
    const TKVBBatchQuery& body = page.tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    // A column the body does not have also reads as empty, so callers cannot tell a missing column
    // from a blank one.
    const TField* field = body.FindField(QString::fromLatin1(column));
    return field ? field->AsString().trimmed() : QString();
}

// The label caption a control's checks name, its line break a space.
QString CaptionOf_Order170Page(const TfrmDescribedPage& page, const char* control)
{
    const TFieldDesc* field = page.Description().Field(QString::fromLatin1(control));
    // The label's line break is a space; the spaces about it are one.
    return field ? QString::fromUtf8(field->caption).simplified() : QString();
}

// Has no fields, so one instance serves all pages. Its methods cast the page they are given
// without a check; these rules may therefore be attached only to descriptions opened as
// TfrmOrder170BaseView.
class TOrder170PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        auto& page = static_cast<TfrmOrder170BaseView&>(described);
        const bool identifiers = page.Kind().identifiers;
        switch (event) {
        case TControlEvent::Entered:
            // The older versions narrow the dictionaries as their edits are entered.
            if (identifiers)
                break;
            if (Is_Order170Page(control, "CEDepoOut"))
                page.SetDepoOutAccountLookup();
            else if (Is_Order170Page(control, "CESchetOut"))
                page.SetDepoOutSectionLookup();
            else if (Is_Order170Page(control, "CEDepoIn"))
                page.SetDepoInAccountLookup();
            else if (Is_Order170Page(control, "CESchetIn"))
                page.SetDepoInSectionLookup();
            break;
        // The versions with section identifiers refresh their lookups and checks on each change;
        // the older ones did their part on entry, above.
        case TControlEvent::Changed:
            if (identifiers)
                Changed(page, control);
            break;
        // Leaving the counterparty edit can fill the depositors. The credit section decides
        // whether the order carries a questionnaire for the kind BySection, so leaving it brings
        // the questionnaire page into line. Amount and currency are judged as a pair, whichever of
        // the two is left.
        case TControlEvent::Left:
            if (Is_Order170Page(control, "CEKontrAgent"))
                CounterpartyLeft(page);
            else if (Is_Order170Page(control, "CESchetIn") && page.Kind().questionnaire == TOrder170Kind::BySection)
                page.SyncQuestionnairePage();
            if (page.Kind().amountWithCurrency && (Is_Order170Page(control, "DBSum") || Is_Order170Page(control, "CECurrency")))
                page.AmountWithCurrencyChanged();
            break;
        case TControlEvent::Clicked:
            if (Is_Order170Page(control, "cbBlockSecurities"))
                page.BlockSecuritiesClicked();
            else if (Is_Order170Page(control, "cbUnionDirection"))
                page.UnionDirectionClicked();
            break;
        case TControlEvent::CodeChosen:
            break;
        }
    }

    void Defaulted(TfrmDescribedPage& page) const override
    {
        page.SetFieldDefault(QStringLiteral("REP_FORM"), QStringLiteral("1"));
        // isHidden() reports only an explicit hide. A test of isVisible() would also fail while
        // the page itself is not shown yet, and the default would be skipped.
        if (!page.Control(QStringLiteral("pnBlockSecurities"))->isHidden())
            page.SetFieldDefault(QStringLiteral("block_securities"), QStringLiteral("N"));
    }

    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder170BaseView&>(described);
        // Without a parameter store the initiator is an empty string. The order type decides
        // whether it is offered as the sender, the receiver, both or neither.
        const QString initiator =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        const TOrder170Depositors defaults = Order170InitiatorDefaults(page.OrderType());
        if (defaults.sender)
            page.SetFieldDefault(QStringLiteral("DEPONENT1"), initiator);
        if (defaults.receiver)
            page.SetFieldDefault(QStringLiteral("DEPONENT2"), initiator);
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder170BaseView&>(described);
        // Only the versions with section identifiers declare their checks here; for the others
        // this adds nothing to the described ones.
        if (page.Kind().identifiers) {
            page.AddRequiredCheck(QStringLiteral("CON_CODE"), QStringLiteral("Контрагент"));
            page.AddLengthCheck(QStringLiteral("CON_CODE"), QStringLiteral("Контрагент"), 12);
            if (page.Kind().depositorLengths) {
                page.AddLengthCheck(QStringLiteral("DEPONENT1"), QStringLiteral("Депонента"), 12);
                page.AddLengthCheck(QStringLiteral("DEPONENT2"), QStringLiteral("Депонента"), 12);
            }
            // Both calls first delete the checks of their own three fields, so they can run here
            // and again after each edit without doubling a check.
            page.UpdateDebitSideChecks();
            page.UpdateCreditSideChecks();
            page.AddRequiredCheck(QStringLiteral("DEAL_NUM"), QStringLiteral("Сделка №"));
            page.AddRequiredCheck(QStringLiteral("DEAL_DATE"), QStringLiteral("Дата сделки"));
            // The captions are read from the page's labels, so the messages name the fields as the
            // user sees them.
            const std::pair<const char*, const char*> payment[] = {
                {"SEN_ACC", "DBSchetOut"}, {"SEN_BIC", "DBEdit1"}, {"REC_ACC", "DBSchetIn"},
                {"REC_BIC", "DBEdit2"},    {"PAY_SUM", "DBSum"},   {"PAY_CURR", "CECurrency"}};
            for (const auto& [column, control] : payment)
                page.AddRequiredCheck(QString::fromLatin1(column), CaptionOf_Order170Page(page, control));
        }
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder170BaseView&>(described);
        // The values come from the body, not from the edits. The payment currency decides whether
        // the account numbers are checked against their bank codes at all.
        if (Order170MoneyAccountsChecked(BodyText_Order170Page(page, "PAY_CURR"))) {
            CheckMoneyAccount(page, BodyText_Order170Page(page, "SEN_BIC"), BodyText_Order170Page(page, "SEN_ACC"), page.DBSchetOut);
            CheckMoneyAccount(page, BodyText_Order170Page(page, "REC_BIC"), BodyText_Order170Page(page, "REC_ACC"), page.DBSchetIn);
        }
        CheckDepoAccountEdit(page.CEDepoOut);
        CheckDepoAccountEdit(page.CEDepoIn);
        if (page.pnlOrderPackInfo && !page.pnlOrderPackInfo->isHidden()) {
            // The block reports under no page; its errors are this page's.
            TOrderSyntaxChecker& checker = OrderSyntaxChecker();
            // The mark must be set before the block's check and dropped after the page index is
            // changed, so that only errors added in between are moved to this page.
            checker.RememberErrorIndex();
            page.FrameOrderPackInfo->SyntaxCheck();
            checker.ChangePageIndex(page.PageIndex);
            checker.ForgetErrorIndex();
        }
        if (page.cbUnionDirection && page.cbUnionDirection->isChecked())
            CheckSingleInstruction(page);
        if (page.Kind().settlementBics) {
            CheckSettlementOrgBic(CaptionOf_Order170Page(page, "DBEdit1"), TfrmOrder170BaseView::Text(page.DBEdit1), page.DBEdit1, 1);
            CheckSettlementOrgBic(CaptionOf_Order170Page(page, "DBEdit2"), TfrmOrder170BaseView::Text(page.DBEdit2), page.DBEdit2, 1);
        }
        if (page.Kind().identifiers)
            CheckIdentifiedSides(page);
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder170BaseView&>(described);
        // Opening a body shows its values without any edit being left, so the state of the amount
        // and currency pair has to be worked out here once.
        if (page.Kind().amountWithCurrency)
            page.AmountWithCurrencyChanged();
    }

private:
    // A new depositor affects both lookups of its side, since the account query binds the
    // depositor and the section query binds depositor and account.
    static void Changed(TfrmOrder170BaseView& page, const QString& control)
    {
        if (Is_Order170Page(control, "ceDEPONENT1")) {
            page.SetDepoOutAccountLookup();
            page.SetDepoOutSectionLookup();
        } else if (Is_Order170Page(control, "ceDEPONENT2")) {
            page.SetDepoInAccountLookup();
            page.SetDepoInSectionLookup();
        } else if (Is_Order170Page(control, "CEDepoOut") || Is_Order170Page(control, "CESchetOut") || Is_Order170Page(control, "SectionIdentCodeEdit")) {
            // Only the account feeds the section lookup; a change of section or identifier leaves
            // the lookups alone but still alters which fields are required or disabled.
            if (Is_Order170Page(control, "CEDepoOut"))
                page.SetDepoOutSectionLookup();
            // The body being read shows its values one by one: the checks wait for all.
            if (!page.OpeningBody()) {
                // The checks are declared before the edits are marked, so that the marks show the
                // new requirements.
                page.UpdateDebitSideChecks();
                page.MarkEdits();
            }
        } else if (Is_Order170Page(control, "CEDepoIn") || Is_Order170Page(control, "CESchetIn") || Is_Order170Page(control, "CorSectionIdentCodeEdit")) {
            if (Is_Order170Page(control, "CEDepoIn"))
                page.SetDepoInSectionLookup();
            if (!page.OpeningBody()) {
                page.UpdateCreditSideChecks();
                page.MarkEdits();
            }
        }
    }

    // The counterparty is taken from the body, and the order type decides which depositor it is
    // offered to; the two conditions are independent, so it may go to both.
    static void CounterpartyLeft(TfrmOrder170BaseView& page)
    {
        const QString counterparty = BodyText_Order170Page(page, "CON_CODE");
        const TOrder170Depositors defaults = Order170CounterpartyDefaults(page.OrderType());
        if (defaults.sender)
            page.SetFieldDefault(QStringLiteral("DEPONENT1"), counterparty);
        if (defaults.receiver)
            page.SetFieldDefault(QStringLiteral("DEPONENT2"), counterparty);
    }

    static void CheckMoneyAccount(TfrmOrder170BaseView& page, const QString& bic, const QString& account,
                                  QWidget* control)
    {
        QString error;
        if (!CheckAccountNumber(bic, account, 1, error, false))
            page.AddError(error, control);
    }

    // The single instruction with settlement in money (16/3 from version 6).
    static void CheckSingleInstruction(TfrmOrder170BaseView& page)
    {
        TOrder163Instruction instruction;
        instruction.currency = BodyText_Order170Page(page, "PAY_CURR");
        instruction.addInfo = TfrmOrder170BaseView::Text(page.frmAddInfo1706->edDopInfo);
        // The registration page is optional. Without it hasRegistration keeps its initial value
        // and the dates and number are not filled in.
        TfrmOrderRegView* registration = nullptr;
        if (page.BodyList && page.BodyList->ViewExists(QStringLiteral("regform")))
            registration = dynamic_cast<TfrmOrderRegView*>(page.BodyList->VBN(QStringLiteral("regform")));
        if (registration) {
            instruction.hasRegistration = true;
            instruction.created = registration->tblOrder().FieldByName(QStringLiteral("CREATEDATE")).AsDateTime().date();
            instruction.expires = registration->tblOrder().FieldByName(QStringLiteral("EXPIRAT_DT")).AsDateTime().date();
            instruction.outgoingNumber =
                registration->tblOrder().FieldByName(QStringLiteral("CONTR_D_ID")).AsString().trimmed();
        }
        // The additional information edit is the default place of an error. The period and the
        // outgoing number point at controls of the registration page, so those two faults may come
        // only when hasRegistration was set, as registration is null otherwise.
        for (const TOrder163Fault fault : Order163InstructionFaults(instruction)) {
            QWidget* control = page.frmAddInfo1706->edDopInfo;
            if (fault == TOrder163Fault::Currency)
                control = page.CECurrency;
            else if (fault == TOrder163Fault::Period)
                control = registration->findChild<QWidget*>(QStringLiteral("ed_createdate"));
            else if (fault == TOrder163Fault::OutgoingNumber)
                control = registration->findChild<QWidget*>(QStringLiteral("ed_contr_d_id"));
            AddErrorInTab(Order163FaultMessage(fault, instruction), control);
        }
    }

    // Passes -1 instead of this page's index, because the control may belong to the registration
    // page.
    static void AddErrorInTab(const QString& text, QWidget* control)
    {
        OrderSyntaxChecker().AddErrorInList(etError, text, -1, control);
    }

    static void CheckIdentifiedSides(TfrmOrder170BaseView& page)
    {
        std::vector<std::pair<const char*, TDBCodeEdit*>> coded{
            {"CEKontrAgent", page.CEKontrAgent}, {"CEDepoOut", page.CEDepoOut}, {"CESchetOut", page.CESchetOut}};
        // The credit account is tested only in Family162, the same condition under which
        // UpdateSideChecks asks for its length check. It is inserted before the credit section to
        // keep the errors in that order.
        if (page.Kind().family == TOrder170Kind::Family162)
            coded.emplace_back("CEDepoIn", page.CEDepoIn);
        coded.emplace_back("CESchetIn", page.CESchetIn);
        for (const auto& [name, edit] : coded)
            if (!Order170TextAllowed(edit->Text()))
                page.AddError(Order170InvalidCharsMessage(CaptionOf_Order170Page(page, name)), edit);
        // One filled edit out of the three is enough to pass. An account without a section is not
        // reported here; the required check of the section comes from UpdateSideChecks.
        const auto empty = [](TDBCodeEdit* identifier, TDBCodeEdit* account, TDBCodeEdit* section) {
            return TfrmOrder170BaseView::Text(identifier).isEmpty() && TfrmOrder170BaseView::Text(account).isEmpty()
                && TfrmOrder170BaseView::Text(section).isEmpty();
        };
        const QString message =
            QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
        // The debit side is tested only for kinds that require it, the credit side for every
        // version with identifiers.
        if (page.Kind().debitSideRequired && empty(page.SectionIdentCodeEdit, page.CEDepoOut, page.CESchetOut))
            page.AddErrorForControls(message, {page.SectionIdentCodeEdit, page.CEDepoOut, page.CESchetOut});
        if (empty(page.CorSectionIdentCodeEdit, page.CEDepoIn, page.CESchetIn))
            page.AddErrorForControls(message, {page.CorSectionIdentCodeEdit, page.CEDepoIn, page.CESchetIn});
    }
};

} // namespace

const IPageRules& Order170PageRules()
{
    // Made on first use and kept until the program ends, so descriptions may hold the reference
    // for good.
    static const TOrder170PageRules rules;
    return rules;
}

// --- the page ---

TfrmOrder170BaseView::TfrmOrder170BaseView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FKind(Order170KindOf(Description().id))
{
    // Marking the page's edits leaves the embedded blocks to mark their own.
    Checks().MarkInnerFrames = false;
    // Deduces the control's type from the member it fills, so a member and its lookup cannot
    // disagree. Members for edits that a version may lack are tested for null where they are used.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(CEKontrAgent, "CEKontrAgent");
    find(ceDEPONENT1, "ceDEPONENT1");
    find(CEDepoOut, "CEDepoOut");
    find(CESchetOut, "CESchetOut");
    find(SectionIdentCodeEdit, "SectionIdentCodeEdit");
    find(ceDEPONENT2, "ceDEPONENT2");
    find(CEDepoIn, "CEDepoIn");
    find(CESchetIn, "CESchetIn");
    find(CorSectionIdentCodeEdit, "CorSectionIdentCodeEdit");
    find(DBSchetOut, "DBSchetOut");
    find(DBSchetIn, "DBSchetIn");
    find(DBEdit1, "DBEdit1");
    find(DBEdit2, "DBEdit2");
    find(DBSum, "DBSum");
    find(CECurrency, "CECurrency");
    find(edBase, "edBase");
    find(frmSecList1, "frmSecList1");
    find(pnBlockSecurities, "pnBlockSecurities");
    find(cbBlockSecurities, "cbBlockSecurities");
    find(pnlOrderPackInfo, "pnlOrderPackInfo");
    find(FrameOrderPackInfo, "FrameOrderPackInfo");
    find(pnAddInfo170, "pnAddInfo170");
    find(frmAddInfo1701, "frmAddInfo1701");
    find(frmAddInfo1706, "frmAddInfo1706");
    find(cbUnionDirection, "cbUnionDirection");
    find(cbAutoBorr, "cbAutoBorr");
    // A frame hidden by a later version is not the page's any more.
    if (pnAddInfo170 && pnAddInfo170->isHidden())
        frmAddInfo1701 = nullptr;

    QWidget* deal = Control(QStringLiteral("pnDeal"));
    OpenAgrement = new QPushButton(QStringLiteral("Договор"), deal);
    OpenAgrement->setObjectName(QStringLiteral("OpenAgrement"));
    OpenAgrement->setToolTip(QStringLiteral("Открыть сохраненный в файле отчет"));
    // Stays hidden until OpenFrames finds an agreement for the order.
    OpenAgrement->hide();
    // Relies on pnDeal being laid out in a grid. The column count is read before the button is
    // added, so it names the first free column.
    auto* grid = static_cast<QGridLayout*>(deal->layout());
    grid->addWidget(OpenAgrement, 1, grid->columnCount());
    connect(OpenAgrement, &QPushButton::clicked, this, &TfrmOrder170BaseView::OpenAgrementClick);
    if (FrameOrderPackInfo)
        FrameOrderPackInfo->OrderPackInfoChange = [this](QObject*) { PackInfoChanged(); };
    if (DBSum)
        DBSum->SetPositiveOnly(false);
}

TfrmOrder170BaseView::~TfrmOrder170BaseView()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program, hence the catch.
    try {
        // During destruction this call reaches the CloseData of this class, never one overridden
        // in a derived page.
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// Empty when the page has no parameter store; the functions that take the order type must accept
// that value.
QString TfrmOrder170BaseView::OrderType() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
}

// A null control reads as empty, which lets callers pass edits that the current version lacks.
QString TfrmOrder170BaseView::Text(QWidget* control)
{
    return control ? GetTextFromComponent(control).trimmed() : QString();
}

// --- lookups ---

void TfrmOrder170BaseView::SetDepoOutAccountLookup()
{
    // The lookup is bound to the depositor's present text and does not follow later changes, so it
    // has to be set again on entry or change.
    const QString depositor = ceDEPONENT1->Text();
    CEDepoOut->SetBoundLookup(kAccountSql_Order170Page, {depositor});
    CEDepoOut->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
    if (SectionIdentCodeEdit)
        SectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql_Order170Page, {depositor});
}

void TfrmOrder170BaseView::SetDepoInAccountLookup()
{
    const QString depositor = ceDEPONENT2->Text();
    CEDepoIn->SetBoundLookup(kAccountSql_Order170Page, {depositor});
    CEDepoIn->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
    if (CorSectionIdentCodeEdit)
        CorSectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql_Order170Page, {depositor});
}

// Sections are found by depositor and account together, so this must run again when either
// changes.
void TfrmOrder170BaseView::SetDepoOutSectionLookup()
{
    const QString depositor = ceDEPONENT1->Text();
    const QString account = CEDepoOut->Text();
    CESchetOut->SetBoundLookup(kSectionSql_Order170Page, {depositor, account});
    CESchetOut->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

void TfrmOrder170BaseView::SetDepoInSectionLookup()
{
    const QString depositor = ceDEPONENT2->Text();
    const QString account = CEDepoIn->Text();
    CESchetIn->SetBoundLookup(kSectionSql_Order170Page, {depositor, account});
    CESchetIn->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

// --- the questionnaire ---

bool TfrmOrder170BaseView::AnketExists()
{
    // More than a question: depending on the kind it also writes REP_FORM and declares checks
    // anew. Callers rely on that, so the call must not be dropped where its answer seems unused.
    switch (FKind.questionnaire) {
    case TOrder170Kind::NoQuestionnaire:
        return false;
    case TOrder170Kind::BySection: {
        const bool exists = Order170SectionCarriesQuestionnaire(CESchetIn->Text());
        if (CanEditBody()) {
            TField& form = tblOrder().FieldByName(QStringLiteral("REP_FORM"));
            const QString wanted = Order170RepForm(exists, form.AsString());
            // The value is written only when it differs, so that merely asking does not turn an
            // unchanged order into a modified one.
            if (wanted != form.AsString())
                form.SetAsString(wanted);
        }
        return exists;
    }
    case TOrder170Kind::Always:
        return true;
    case TOrder170Kind::AlwaysOnAsking:
        if (CanEditBody() && BodyText_Order170Page(*this, "REP_FORM") != QLatin1String("2"))
            tblOrder().FieldByName(QStringLiteral("REP_FORM")).SetAsString(QStringLiteral("2"));
        // The marks are cleared first, otherwise fields required by another variant would stay
        // marked beside those of variant "2".
        ClearRequiredMarks();
        ApplyVariantChecks(QStringLiteral("2"));
        return true;
    }
    return false;
}

void TfrmOrder170BaseView::SyncQuestionnairePage()
{
    // Asked before BodyList is tested, because it also updates REP_FORM and that is needed even
    // when no questionnaire page exists.
    const bool exists = AnketExists();
    if (BodyList && BodyList->ViewExists(kDealQuestionnaireId))
        if (auto* questionnaire = dynamic_cast<TfrmAnkOfDealView*>(BodyList->VBN(kDealQuestionnaireId)))
            questionnaire->DisableAnketa(!exists);
}

int TfrmOrder170BaseView::GetAgrementDocID() const
{
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(
        QStringLiteral("select doc1_id from doc_doc where relation_type = 'AGR_ORD' and doc2_id = :P0"), {DocID});
    // Only a single linked agreement counts: none and several both give -1, and the button stays
    // hidden.
    return query.RecordCount() == 1 ? query.Fields(0).AsInteger() : -1;
}

void TfrmOrder170BaseView::OpenAgrementClick()
{
    try {
        // The pooled query is declared outside the inner block because the history window reads
        // from it afterwards.
        TPooledQuery pooled;
        QString orderType;
        {
            // The wait cursor ends with this block, before the history window opens; without the
            // braces it would stay on while the user reads.
            TWaitCursor wait;
            const int agreement = GetAgrementDocID();
            pooled.Open(QStringLiteral("select t.doc_id, a.* from tranzit_docs t, tranzit_doc_agr_sell a "
                                       "where t.is_current = 'Y' and t.tranzit_doc_id = a.tranzit_doc_id and "
                                       "t.doc_id = :P0"),
                        {agreement});
            orderType = GetOrderTypeId(agreement);
        }
        TranzitAgreementHistory().ShowTranzitAgreementHistory(pooled.Query(), orderType,
                                                              QStringLiteral("Содержание договора - основания"));
    } catch (const Exception& e) {
        MsgBox(e.message(), this, MB_ICONSTOP);
    }
}

// --- the blocks locking each other ---

void TfrmOrder170BaseView::BlockSecuritiesClicked()
{
    // The blocking mark shuts out the package block and the single instruction mark. The reverse
    // direction is in PackInfoChanged and UnionDirectionClicked, so the user has to clear one side
    // before the other becomes available.
    const bool blocked = cbBlockSecurities->isChecked();
    if (FrameOrderPackInfo && !pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->setEnabled(!blocked);
    if (cbUnionDirection)
        cbUnionDirection->setEnabled(!blocked);
}

void TfrmOrder170BaseView::PackInfoChanged()
{
    // Needs the package frame: the callback is set only where it exists, and OpenFrames tests for
    // it before calling. The blocking mark is available only while the package block is empty and
    // the single instruction mark is off.
    const bool empty = FrameOrderPackInfo->IsEmptyOrderPackInfo();
    const bool union_ = cbUnionDirection && cbUnionDirection->isChecked();
    cbBlockSecurities->setEnabled(empty && !union_);
}

void TfrmOrder170BaseView::UnionDirectionClicked()
{
    const bool checked = cbUnionDirection->isChecked();
    // The same condition as in PackInfoChanged, except that a page without a package frame counts
    // as having an empty one.
    cbBlockSecurities->setEnabled(!checked && (!FrameOrderPackInfo || FrameOrderPackInfo->IsEmptyOrderPackInfo()));
    SetRequiredColor(frmAddInfo1706->edDopInfo, checked);
    // When the body cannot be put into edit, the additional information keeps its text. Clearing
    // the mark does not take the added text out again.
    if (checked && BeginEditBody()) {
        TField& addInfo = tblOrder().FieldByName(QStringLiteral("ADD_INFO"));
        const QString marked = Order163NzpAddInfo(addInfo.AsString());
        if (marked != addInfo.AsString())
            addInfo.SetAsString(marked);
    }
}

void TfrmOrder170BaseView::AmountWithCurrencyChanged()
{
    // Deleting first makes the method repeatable: it runs when the body opens and whenever one of
    // the two edits is left, and must not pile up checks.
    DeleteChecksOfFields({QStringLiteral("PAY_SUM"), QStringLiteral("PAY_CURR")});
    SetRequiredColor(DBSum, false);
    SetRequiredColor(CECurrency, false);
    // Body and edits are both read, since an edit may hold text the body has not received yet.
    // With all four empty nothing is required; a sum of 100 without a currency makes both
    // required, so the missing currency is reported.
    if (BodyText_Order170Page(*this, "PAY_SUM").isEmpty() && BodyText_Order170Page(*this, "PAY_CURR").isEmpty() && Text(DBSum).isEmpty()
        && Text(CECurrency).isEmpty())
        return;
    AddRequiredCheck(QStringLiteral("PAY_SUM"), QStringLiteral("Сумма платежа"));
    AddRequiredCheck(QStringLiteral("PAY_CURR"), QStringLiteral("Валюта платежа"));
    SetRequiredColor(DBSum, true);
    SetRequiredColor(CECurrency, true);
}

void TfrmOrder170BaseView::UpdateDebitSideChecks()
{
    UpdateSideChecks(true);
}

void TfrmOrder170BaseView::UpdateCreditSideChecks()
{
    UpdateSideChecks(false);
}

// Serves both sides with one set of steps; the flag only picks the edits, the columns and two
// conditions.
void TfrmOrder170BaseView::UpdateSideChecks(bool debit)
{
    TDBCodeEdit* identifier = debit ? SectionIdentCodeEdit : CorSectionIdentCodeEdit;
    TDBCodeEdit* account = debit ? CEDepoOut : CEDepoIn;
    const QString identifierField = debit ? QStringLiteral("section_id") : QStringLiteral("corr_sec_id");
    const QString accountField = debit ? QStringLiteral("DEP_ACC_C") : QStringLiteral("COR_ACC_C");
    const QString sectionField = debit ? QStringLiteral("SEC_C") : QStringLiteral("COR_SEC_C");
    // All checks of the three fields go before the new set is chosen, otherwise a field could be
    // required and disabled at once after the user moves from account to identifier.
    DeleteChecksOfFields({identifierField, accountField, sectionField});
    // The credit section is required for every kind, the debit section only where the kind says
    // so. The account length is left out just for the credit side outside Family162.
    const bool sectionRequired = debit ? FKind.debitSideRequired : true;
    const bool accountLength = debit || FKind.family == TOrder170Kind::Family162;
    // The choice rests on two facts, whether the account and whether the identifier hold text; the
    // section's own text plays no part.
    const TOrder170SideChecks checks =
        Order170SideChecks(!Text(account).isEmpty(), !Text(identifier).isEmpty(), sectionRequired, accountLength);
    if (checks.identifierDisabled)
        AddDisabledCheck(identifierField, kIdentifierCaption_Order170Page);
    if (checks.accountLength)
        AddLengthCheck(accountField, QStringLiteral("Счет депо"), 12);
    if (checks.sectionLength)
        AddLengthCheck(sectionField, QStringLiteral("Раздел счета депо"), 17);
    if (checks.sectionRequired)
        AddRequiredCheck(sectionField, QStringLiteral("Раздел счета депо"));
    if (checks.sectionDisabled)
        AddDisabledCheck(sectionField, QStringLiteral("Раздел счета депо"));
    // A disabled account takes its section with it, because a section is looked up by its account.
    if (checks.accountDisabled) {
        AddDisabledCheck(accountField, QStringLiteral("Счет депо"));
        AddDisabledCheck(sectionField, QStringLiteral("Раздел счета депо"));
    }
    // Declared whatever the outcome above, so an identifier is held to digits even when the
    // account is the side in use.
    AddOnlyNumeralsCheck(identifierField, kIdentifierCaption_Order170Page);
}

void TfrmOrder170BaseView::WriteCountRecDTL()
{
    if (DocParamStore && frmSecList1)
        DocParamStore->SetPBNI(kCountRecDTL_Order170Page, frmSecList1->CountRec());
}

// --- the frames ---

void TfrmOrder170BaseView::OpenFrames(int ADocID)
{
    // The list has to be open before its lines are counted in the next step.
    frmSecList1->OpenSecList(ADocID, slNormal, QStringLiteral("N"), qrPositive);
    WriteCountRecDTL();
    if (OrderReadOnly())
        frmSecList1->ReadOnlyMode();
    if (FKind.oneIssue) {
        frmSecList1->SetMaxCountRec(1);
        frmSecList1->SetTextErrorMaxCountRec(Order170OneIssueMessage());
    }
    // The kind Always fixes the form to "2" as the page opens, while AlwaysOnAsking does the same
    // only when AnketExists is called.
    if (FKind.questionnaire == TOrder170Kind::Always && CanEditBody()) {
        if (BodyText_Order170Page(*this, "REP_FORM") != QLatin1String("2"))
            tblOrder().FieldByName(QStringLiteral("REP_FORM")).SetAsString(QStringLiteral("2"));
        ClearRequiredMarks();
        ApplyVariantChecks(QStringLiteral("2"));
    }
    OpenAgrement->setVisible(GetAgrementDocID() != -1);
    if (frmAddInfo1701)
        frmAddInfo1701->Open(tblOrder(), OrderReadOnly());
    if (frmAddInfo1706) {
        frmAddInfo1706->SetDataSet(&tblOrder());
        frmAddInfo1706->edDopInfo->setReadOnly(OrderReadOnly());
    }
    // The locks are worked out from the values just read, since loading a body is not a click and
    // the handlers cannot be relied on to have run.
    if (FrameOrderPackInfo && !pnlOrderPackInfo->isHidden()) {
        FrameOrderPackInfo->SetDataSet(&tblOrder());
        FrameOrderPackInfo->setEnabled(!cbBlockSecurities->isChecked());
    }
    if (cbUnionDirection) {
        const bool checked = cbUnionDirection->isChecked();
        SetRequiredColor(frmAddInfo1706->edDopInfo, checked);
        cbUnionDirection->setEnabled(!cbBlockSecurities->isChecked());
    }
    // Comes after the frame has its data set, because the answer depends on whether the package
    // block is empty.
    if (FrameOrderPackInfo && !pnlOrderPackInfo->isHidden())
        PackInfoChanged();
    // Last on purpose: the steps above touch edits and fields, and a freshly opened order must not
    // count as changed.
    Modified = false;
}

bool TfrmOrder170BaseView::CheckTabular(TListError&)
{
    // Kinds without securities pass without looking at the list. For the others only a result of
    // etError fails; milder findings let the save go on.
    if (!FKind.securities)
        return true;
    return frmSecList1->SyntaxCheck(PageIndex, QStringLiteral("1")) != etError;
}

void TfrmOrder170BaseView::CancelEdit()
{
    // The list's pending lines are cancelled before its table is closed, and the body follows
    // through the base class. The modified flag is reset even when the table was not open.
    if (frmSecList1->tblSecList().Active()) {
        frmSecList1->tblSecList().CancelBatch();
        frmSecList1->tblSecList().Close();
    }
    frmSecList1->SetModified(false);
    TfrmDescribedPage::CancelEdit();
}

void TfrmOrder170BaseView::UpdateEdit()
{
    // A new order carrying the questionnaire takes its credit columns from the
    // questionnaire page: without that page nothing is written at all.
    TfrmBaseOrderView* questionnaire = nullptr;
    const TKVBBatchQuery& body = tblOrder();
    // A new order is recognised in two states: still being inserted, or posted to the batch but
    // not yet stored.
    const bool inserting = body.Active() && (body.State() == dsInsert || body.UpdateStatus() == usInserted);
    if (inserting && Order170CarriesQuestionnaire(OrderType())) {
        if (!BodyList)
            throw Exception(QStringLiteral("Форма \"%1\" не найдена").arg(kDealQuestionnaireId));
        // Looked up before the first write below, so that a failure here leaves body and lines as
        // they were.
        questionnaire = BodyList->VBN(kDealQuestionnaireId);
    }
    // The same marking as in UnionDirectionClicked, repeated because the user may have edited the
    // text after setting the mark.
    if (frmAddInfo1706 && cbUnionDirection && cbUnionDirection->isChecked() && BeginEditBody()) {
        TField& addInfo = tblOrder().FieldByName(QStringLiteral("ADD_INFO"));
        const QString marked = Order163NzpAddInfo(addInfo.AsString());
        if (marked != addInfo.AsString())
            addInfo.SetAsString(marked);
    }
    if (frmAddInfo1701 && BeginEditBody())
        frmAddInfo1701->UpdateEdit(tblOrder());
    // The lines are written before the body; the window puts the body back
    // when the save fails, the lines are put back here.
    std::vector<TKVBBatchQuery*> details;
    if (frmSecList1->tblSecList().Active())
        details.push_back(&frmSecList1->tblSecList());
    // The state must be captured before Store() changes the lines; taken later, it would restore
    // the half-saved values. With the list closed there is nothing to capture and the vector stays
    // empty.
    TBatchState pending(details);
    const bool linesModified = frmSecList1->IsModified();
    try {
        if (frmSecList1->tblSecList().Active())
            frmSecList1->Store();
        // The questionnaire's columns go into the body before the base class writes it, so they
        // are part of the same save.
        if (questionnaire)
            CopyDealQuestionnaire(*questionnaire);
        TfrmDescribedPage::UpdateEdit();
    } catch (...) {
        // The lines and their modified flag are put back together, so a second attempt to save
        // still sees them as changed. The exception then travels on to the window, which handles
        // the body.
        pending.Restore();
        frmSecList1->SetModified(linesModified);
        throw;
    }
}

void TfrmOrder170BaseView::CopyDealQuestionnaire(TfrmBaseOrderView& questionnaire)
{
    TKVBBatchQuery& source = questionnaire.tblOrder();
    // When the questionnaire works on this very body there is nothing to copy. BeginEditBody()
    // stands last so that the body is put into edit only if there are values to take.
    if (&source != &tblOrder() && source.Active() && !source.IsEmpty() && BeginEditBody())
        for (const QString& column : DealQuestionnaireColumns())
            tblOrder().FieldByName(column).SetValue(source.FieldByName(column).Value());
    // Asked after the copy, as it may write REP_FORM; the zero defaults for the two credit columns
    // apply only to orders that carry the questionnaire.
    if (AnketExists()) {
        SetFieldDefault(QStringLiteral("SUM_CREDIT"), QStringLiteral("0"));
        SetFieldDefault(QStringLiteral("RATE_CREDI"), QStringLiteral("0"));
    }
}

bool TfrmOrder170BaseView::IsModified()
{
    // The list and the additional information frame keep their own modified state, so the base
    // class's answer alone would miss changes made only there.
    return TfrmDescribedPage::IsModified() || frmSecList1->IsModified()
        || (frmAddInfo1701 && frmAddInfo1701->Modified());
}

void TfrmOrder170BaseView::CloseData()
{
    // The list pointer is tested because the destructor calls this too. The list is closed before
    // the body.
    if (frmSecList1 && frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().Close();
    TfrmDescribedPage::CloseData();
}

void TfrmOrder170BaseView::OnPageExit()
{
    TfrmDescribedPage::OnPageExit();
    // Lines may have been added or removed since OpenFrames published the count, so it is written
    // again on leaving.
    WriteCountRecDTL();
}

void TfrmOrder170BaseView::Showing()
{
    // A hidden package block is passed over, so a version without it gets no checks from it.
    if (FrameOrderPackInfo && !pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->UpdateChecks(QStringList());
    TfrmDescribedPage::Showing();
}
