/*
 * Runs the beneficiary order's page. The rules object receives the controls' events and calls the
 * page, which narrows lookups, declares checks again and copies values into the body row. Beside
 * the body the page keeps two row lists of the same document, beneficiaries and intermediaries;
 * the intermediaries shown follow the current beneficiary, and the quantities of the beneficiaries
 * add up to the body's total. An outgoing number finds a disclosure request that fills the body
 * and is compared with it again at the check. The lists are created in the constructor but have
 * rows only after OpenFrames.
 */
#include "pages/corporate-actions/beneficiary/Order653Page.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/PageRowList.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryNames.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderRules.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653Pages.h"
#include "unloaders/iso/ISOLookups.h"

#include <QEvent>

#include <type_traits>

namespace {

const QString kBeneficiariesSql_Order653Page = QStringLiteral(
    "select * from beneficiary_order_beneficiaries where doc_id = :doc_id order by beneficiary_order_beneficiaries_id");
// Reads the intermediaries of the whole document at once. Those of one beneficiary are picked out
// later by a filter, so changing the beneficiary needs no new query.
const QString kIntermediariesSql_Order653Page =
    QStringLiteral("select * from beneficiary_order_intermediaries where doc_id = :doc_id "
                   "order by beneficiary_order_beneficiaries_id, beneficiary_order_intermediaries_id");
const QString kAccountSql_Order653Page = QStringLiteral("select * from accounts where person_code = :p0");
// The identifier's readable name joins account and section: account A1 with section S2 is shown as
// "A1 / S2".
const QString kIdentifiersSql_Order653Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
// The parameters are filled in the order of the values given to SetBoundLookup: :p0 is the
// deponent, :p1 the account.
const QString kSectionSql_Order653Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
// Both the key of a beneficiary row and the column by which an intermediary row points to its
// beneficiary; the filter relies on the name being the same in both tables.
const QString kBeneficiaryKey_Order653Page = QStringLiteral("beneficiary_order_beneficiaries_id");
// The depository's own code: an instruction to another receiver offers only
// the securities of the income-payment groups.
const QString kDepository_Order653Page = QStringLiteral("KVB000000000");

const QString kSectionIdCaption_Order653Page = QStringLiteral("Идентификатор раздела");
const QString kAccountCaption_Order653Page = QStringLiteral("Номер счета депо");
const QString kSectionCaption_Order653Page = QStringLiteral("Номер субсчета депо");

// Trimmed, so that an edit holding nothing but spaces counts as empty in the account rules.
QString Text_Order653Page(QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

// The errors of a check that reports under no page become the page's.
template <class Check>
void AsPageErrors(TfrmOrder653View1& page, Check check)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The position is remembered before the check runs, so that the errors added from there on get
    // this page's index and those reported earlier keep theirs.
    checker.RememberErrorIndex();
    check();
    checker.ChangePageIndex(page.PageIndex);
    checker.ForgetErrorIndex();
}

// Holds no state: the page comes as an argument of each call, so one constant object can serve
// several open pages.
class TOrder653PageRules final : public IPageRules
{
public:
    // A changed deponent renews the lookups and stops there, because the account checks depend on
    // the account and the identifier alone. A changed account narrows the section lookup and then
    // declares the checks again; a changed section or identifier does the latter without touching
    // a lookup.
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        // The cast is unchecked: this rules object may be attached only to a description opened as
        // TfrmOrder653View1.
        auto& page = static_cast<TfrmOrder653View1&>(described);
        // Handled before the test for Changed below, which would drop the CodeChosen event.
        if (control == QLatin1String("SecurityCodeCodeEdit") && event == TControlEvent::CodeChosen) {
            page.SecurityCodeChosen(circumstances);
            return;
        }
        if (event != TControlEvent::Changed)
            return;
        if (control == QLatin1String("DeponentCodeEdit"))
            page.SetDeponentLookups();
        else if (control == QLatin1String("AccountCodeEdit"))
            page.SetSectionLookup();
        else if (control != QLatin1String("SectionCodeEdit") && control != QLatin1String("SectionIdentCodeEdit"))
            return;
        // The body being read shows its values one by one: the checks wait for all.
        if (page.OpeningBody() || control == QLatin1String("DeponentCodeEdit"))
            return;
        page.DeclareAccountChecks();
        page.MarkEdits();
    }

    void Defaulted(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder653View1&>(described);
        // Only a newly inserted order gets the initiator as its deponent, and only into a null
        // field. An existing order saved without a deponent stays as it is, and without a
        // parameter store nothing is filled.
        if (page.tblOrder().Active() && page.tblOrder().State() == dsInsert && page.DocParamStore)
            page.SetFieldIfNull(QStringLiteral("deponent"), page.DocParamStore->GetPBNS(QStringLiteral("Initiator")));
    }

    // In the order the checks are reported: the account, then the
    // corporate action, the option, and the beneficiaries.
    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder653View1&>(described);
        page.DeclareAccountChecks();
        const auto required = [&](const char* column, const char* caption) {
            page.AddRequiredCheck(QString::fromLatin1(column), QString::fromUtf8(caption));
        };
        required("total_quantity", "Суммарное количество раскрытых ц/б бумаг в поручении");
        required("action_type", "Тип КД");
        required("reference", "Референс КД");
        required("fixation_date", "Дата фиксации");
        required("security_code", "Код ценной бумаги");
        // Being filled is not enough: the code must also be found in its lookup.
        page.AddCheck(QStringLiteral("security_code"), QStringLiteral("Код ценной бумаги"), ctCodeEditFound);
        required("isin", "ISIN");
        required("option_number", "Номер варианта");
        page.AddLengthCheck(QStringLiteral("option_number"), QStringLiteral("Номер варианта"), 3);
        page.AddOnlyNumeralsCheck(QStringLiteral("option_number"), QStringLiteral("Номер варианта"));
        required("option_type", "Признак варианта КД");
        // The list belongs to no column of the body, so the demand for at least one beneficiary is
        // given to the frame, whose own check CrossCheck runs later.
        page.BeneficiariesFrame->SetMinEntries(1);
        page.BeneficiariesFrame->SetMinEtriesConstraintViolatedMsg(NoBeneficiariesMessage());
    }

    // Checks what depends on several fields, on the lists or on the request. The order of the
    // calls is the order in which the errors are added: account, option number, request,
    // beneficiaries, total.
    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder653View1&>(described);
        CheckAccount(page);
        AsPageErrors(page, [&] {
            CheckAllowedChars(page.Control(QStringLiteral("OptionNumberEdit")), QStringLiteral("0123456789"),
                              QStringLiteral("Номер варианта"), QString());
        });
        CheckAgainstRequest(page);
        AsPageErrors(page, [&] { page.BeneficiariesFrame->SyntaxCheck(); });
        QWidget* total = page.Control(QStringLiteral("TotalQuantityEdit"));
        // Must come before the total is read. The sum of the rows is always renewed, but the
        // body's total is written only in an editable, modified order. So in an untouched order
        // with rows of 100 and 50 and a stored total of 140, the sum is 150, the total stays 140,
        // and the difference is reported.
        page.RecalcTotal();
        const QString totalText = page.BodyText(QStringLiteral("total_quantity"));
        if (TotalQuantityDiffers(totalText, page.SumQuantity()))
            page.AddError(TotalQuantityMismatchMessage(), total);
        if (TotalQuantityTooLarge(totalText))
            page.AddError(TotalQuantityTooLargeMessage(), total);
    }

private:
    static void CheckAccount(TfrmOrder653View1& page)
    {
        const QString sectionId = Text_Order653Page(page.SectionIdentCodeEdit);
        const QString account = Text_Order653Page(page.AccountCodeEdit);
        const bool deponent = !Text_Order653Page(page.DeponentCodeEdit).isEmpty();
        // When the account and the identifier may not stand together, both are reported, because
        // the page cannot tell which one was meant. The section is added only when it is filled.
        if (BeneficiaryAccountRules(!account.isEmpty(), !sectionId.isEmpty()).conflict) {
            page.AddError(NotToBeFilledMessage(kSectionIdCaption_Order653Page), page.SectionIdentCodeEdit);
            page.AddError(NotToBeFilledMessage(kAccountCaption_Order653Page), page.AccountCodeEdit);
            if (!Text_Order653Page(page.SectionCodeEdit).isEmpty())
                page.AddError(NotToBeFilledMessage(kSectionCaption_Order653Page), page.SectionCodeEdit);
        }
        if (sectionId.isEmpty() && account.isEmpty())
            page.AddErrorForControls(IdentifierOrAccountMessage(), {page.SectionIdentCodeEdit, page.AccountCodeEdit});
        // The lookup is bound to the deponent, so an identifier it does not find is not the
        // deponent's. Without a deponent there is no owner to compare with and the test is
        // skipped.
        if (!sectionId.isEmpty() && deponent && !page.SectionIdentCodeEdit->Find())
            page.AddError(SectionIdNotOwnMessage(sectionId), page.SectionIdentCodeEdit);
        if (account.isEmpty())
            return;
        // One error at most for the account here. The clearing group is looked at when the account
        // passed the ownership test, or when no deponent is given to test it against, and only
        // while no section identifier is filled.
        if (deponent && !page.AccountCodeEdit->Find())
            page.AddError(AccountNotOwnMessage(account), page.AccountCodeEdit);
        else if (sectionId.isEmpty() && GetAccountGroupOfAccount(account, {kClearingAccountGroup}) == kClearingAccountGroup)
            page.AddError(ClearingAccountMessage(account), page.AccountCodeEdit);
    }

    static void CheckAgainstRequest(TfrmOrder653View1& page)
    {
        const QString number = page.BodyText(QStringLiteral("outgoing_number"));
        // Searched anew: the identifier found on leaving the edit is missing when a saved order
        // has just been opened, and the number in the body may have changed since.
        page.FindRequest(number);
        // Zero or less means that no request was found. An empty number is allowed and ends the
        // comparison quietly; a number without a request is an error.
        if (page.SourceCA313DocId() <= 0) {
            if (!number.isEmpty())
                page.AddError(RequestNotFoundMessage(number), page.OutgoingNumberEdit);
            return;
        }
        const std::optional<TDisclosureRequestHead> request = ReadDisclosureRequestHead(page.SourceCA313DocId());
        if (!request)
            return;
        // Collects the page's values in the same structure as the request's, so that one function
        // can compare them field by field.
        TDisclosureRequestHead shown;
        shown.receiver = Text_Order653Page(page.DeponentCodeEdit);
        shown.account = Text_Order653Page(page.AccountCodeEdit);
        shown.accountEuroclear = Text_Order653Page(page.Control(QStringLiteral("AccountEuroclearEdit")));
        shown.actionType = Text_Order653Page(page.ActionTypeCodeEdit);
        shown.reference = Text_Order653Page(page.Control(QStringLiteral("ReferenceEdit")));
        const TKVBBatchQuery& body = page.tblOrder();
        // A null date, or one that is not meaningful, leaves fixationDate at its initial value
        // instead of being compared as a real day.
        if (body.Active() && !body.IsEmpty() && !body.FieldByName(QStringLiteral("fixation_date")).IsNull())
            shown.fixationDate = MeaningfulDate(body.FieldByName(QStringLiteral("fixation_date")).AsDateTime());
        for (const TRequestMismatch& mismatch : CompareWithRequest(shown, *request)) {
            QWidget* control = nullptr;
            // Picks the control to which the error is tied. A new TRequestField value needs a case
            // here, otherwise its error is added with no control.
            switch (mismatch.field) {
            case TRequestField::Deponent: control = page.DeponentCodeEdit; break;
            case TRequestField::Account: control = page.AccountCodeEdit; break;
            case TRequestField::AccountEuroclear: control = page.Control(QStringLiteral("AccountEuroclearEdit")); break;
            case TRequestField::ActionType: control = page.ActionTypeCodeEdit; break;
            case TRequestField::Reference: control = page.Control(QStringLiteral("ReferenceEdit")); break;
            case TRequestField::FixationDate: control = page.Control(QStringLiteral("FixationDateDateEdit")); break;
            }
            page.AddError(mismatch.text, control);
        }
    }
};

} // namespace

// The object is created at the first call, so a page table initialised earlier than this file's
// own constants can already take its address.
const IPageRules& Order653PageRules()
{
    static const TOrder653PageRules rules;
    return rules;
}

TfrmOrder653View1::TfrmOrder653View1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // Takes the control's class from the member's own type, so a call gives only the member and
    // the name. The name must match a control of that class in the description, as the constructor
    // uses several of these members straight away.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(OutgoingNumberEdit, "OutgoingNumberEdit");
    find(DeponentCodeEdit, "DeponentCodeEdit");
    find(SectionIdentCodeEdit, "SectionIdentCodeEdit");
    find(AccountCodeEdit, "AccountCodeEdit");
    find(SectionCodeEdit, "SectionCodeEdit");
    find(ActionTypeCodeEdit, "ActionTypeCodeEdit");
    find(SecurityCodeCodeEdit, "SecurityCodeCodeEdit");
    find(OptionTypeCodeEdit, "OptionTypeCodeEdit");
    find(BeneficiariesFrame, "BeneficiariesFrame");
    find(IntermediariesFrame, "IntermediariesFrame");
    // The fixed lists of Table A and Table B, ordered by code.
    ActionTypeCodeEdit->SetSQLText(CodeNameListSql(CorporateActionEventTypes()));
    OptionTypeCodeEdit->SetSQLText(CodeNameListSql(CorporateActionOptionTypes()));
    Control<TDBBCDStringEdit>(QStringLiteral("TotalQuantityEdit"))->SetPositiveOnly(true);
    OutgoingNumberEdit->installEventFilter(this);
    // The lists need the frames found above, so they are created after them. They are tied to
    // their statements here; OpenFrames gives them a document.
    FBeneficiaries = std::make_unique<TPageRowList>(*BeneficiariesFrame, QStringLiteral("BeneficiariesQuery"),
                                                    kBeneficiaryKey_Order653Page, kBeneficiariesSql_Order653Page);
    FIntermediaries = std::make_unique<TPageRowList>(*IntermediariesFrame, QStringLiteral("IntermediariesQuery"),
                                                     QStringLiteral("beneficiary_order_intermediaries_id"),
                                                     kIntermediariesSql_Order653Page);
    // Run after a beneficiary is added, changed or deleted: another row may be current now, so the
    // filter is renewed, and the quantities may differ, so the total is.
    const auto recalc = [this](QObject*) {
        FilterIntermediaries();
        RecalcTotal();
    };
    BeneficiariesFrame->OnAfterInsert = recalc;
    BeneficiariesFrame->OnAfterUpdate = recalc;
    BeneficiariesFrame->OnAfterDelete = recalc;
    // An old zero date is no date: it is stored as NULL.
    tblOrder().BeforePost = [](TDataSet& body) {
        TField& date = body.FieldByName(QStringLiteral("fixation_date"));
        if (!date.IsNull() && !MeaningfulDate(date.AsDateTime()))
            date.Clear();
    };
}

TfrmOrder653View1::~TfrmOrder653View1()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // The filter, the frame callbacks and the query handlers lead back to this page, so they are
    // taken off before the data is closed; a late call would reach a page half destroyed.
    OutgoingNumberEdit->removeEventFilter(this);
    BeneficiariesFrame->OnAfterInsert = nullptr;
    BeneficiariesFrame->OnAfterUpdate = nullptr;
    BeneficiariesFrame->OnAfterDelete = nullptr;
    tblOrder().BeforePost = nullptr;
    // BeneficiariesQuery goes through the list object, hence the test that it exists.
    if (FBeneficiaries)
        BeneficiariesQuery().AfterScroll = nullptr;
    // An exception that leaves a destructor ends the program, so a failure to close is held here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrder653View1::BeneficiariesQuery() const
{
    return FBeneficiaries->Rows();
}

TKVBBatchQuery& TfrmOrder653View1::IntermediariesQuery() const
{
    return FIntermediaries->Rows();
}

// Gives an empty string when the body is closed or has no row, so callers can treat "no order" and
// "not filled" alike.
QString TfrmOrder653View1::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    return body.Active() && !body.IsEmpty() ? body.FieldByName(column).AsString().trimmed() : QString();
}

bool TfrmOrder653View1::eventFilter(QObject* watched, QEvent* event)
{
    // Entered and left as the user moves the focus: the edit writes its text
    // into the body only after it has seen the focus go.
    if (watched == OutgoingNumberEdit && event->type() == QEvent::FocusIn)
        OutgoingNumberEditEnter();
    else if (watched == OutgoingNumberEdit && event->type() == QEvent::FocusOut)
        OutgoingNumberEditExit();
    // The event is passed on in both cases: the edit must still see the focus change to do its own
    // work.
    return TfrmDescribedPage::eventFilter(watched, event);
}

void TfrmOrder653View1::SetDeponentLookups()
{
    const QString deponent = DeponentCodeEdit->Text();
    AccountCodeEdit->SetBoundLookup(kAccountSql_Order653Page, {deponent});
    AccountCodeEdit->CaptionDialog = QStringLiteral("Счета депонента %1").arg(deponent);
    SectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql_Order653Page, {deponent});
    SectionIdentCodeEdit->CaptionDialog = QStringLiteral("Идентификаторы разделов депонента %1").arg(deponent);
    // The section lookup is bound to the deponent as well as the account, so it has to be renewed
    // here too. A change of account alone needs just this last step.
    SetSectionLookup();
}

void TfrmOrder653View1::SetSectionLookup()
{
    const QString deponent = DeponentCodeEdit->Text();
    const QString account = AccountCodeEdit->Text();
    SectionCodeEdit->SetBoundLookup(kSectionSql_Order653Page, {deponent, account});
    SectionCodeEdit->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(deponent, account);
}

void TfrmOrder653View1::DeclareAccountChecks()
{
    const QString sectionId = QStringLiteral("section_id");
    const QString account = QStringLiteral("account");
    const QString section = QStringLiteral("section");
    // This runs again at each change of the account, section or identifier, so the earlier checks
    // are removed first; otherwise they would pile up, and a field disabled before would stay so
    // after the other one was cleared.
    DeleteChecksOfFields({sectionId, account, section});
    // Reads the controls and not the body, so the rules follow what the page shows.
    const TBeneficiaryAccountRules rules = BeneficiaryAccountRules(!Text_Order653Page(AccountCodeEdit).isEmpty(),
                                                                   !Text_Order653Page(SectionIdentCodeEdit).isEmpty());
    if (rules.sectionIdDisabled)
        AddDisabledCheck(sectionId, kSectionIdCaption_Order653Page);
    if (rules.accountDisabled)
        AddDisabledCheck(account, kAccountCaption_Order653Page);
    if (rules.sectionDisabled)
        AddDisabledCheck(section, kSectionCaption_Order653Page);
    // The length checks are declared whichever fields the rules disable.
    AddLengthCheck(sectionId, kSectionIdCaption_Order653Page, kSectionIdLength);
    AddLengthCheck(account, kAccountCaption_Order653Page, kAccountLength);
    AddLengthCheck(section, kSectionCaption_Order653Page, kSectionLength);
}

void TfrmOrder653View1::FilterIntermediaries()
{
    // May be called before the lists exist or are open, and then does nothing.
    if (!FBeneficiaries || !FIntermediaries)
        return;
    TKVBBatchQuery& beneficiaries = BeneficiariesQuery();
    TKVBBatchQuery& intermediaries = IntermediariesQuery();
    if (!beneficiaries.Active() || !intermediaries.Active())
        return;
    // No beneficiary: no intermediaries are shown.
    const int key = beneficiaries.IsEmpty() ? 0 : beneficiaries.FieldByName(kBeneficiaryKey_Order653Page).AsInteger();
    // The filter is switched off while its text is replaced. With beneficiary 42 current it reads
    // "beneficiary_order_beneficiaries_id = 42"; with no beneficiary the key is 0, which relies on
    // no intermediary being stored under 0.
    intermediaries.SetFiltered(false);
    intermediaries.SetFilter(kBeneficiaryKey_Order653Page + QStringLiteral(" = ") + QString::number(key));
    intermediaries.SetFiltered(true);
}

void TfrmOrder653View1::RecalcTotal()
{
    TKVBBatchQuery& beneficiaries = BeneficiariesQuery();
    QStringList quantities;
    if (beneficiaries.Active()) {
        // Adding up moves the current beneficiary, on which the shown intermediaries depend, so
        // the place is kept and taken again if the row still exists.
        const TBookmark here = beneficiaries.GetBookmark();
        for (beneficiaries.First(); !beneficiaries.Eof(); beneficiaries.Next())
            quantities << beneficiaries.FieldByName(QStringLiteral("quantity")).AsString();
        if (beneficiaries.BookmarkValid(here))
            beneficiaries.GotoBookmark(here);
    }
    // Kept even when the body is not written below, because CrossCheck compares the stored total
    // with it. With the beneficiaries closed it is the sum of an empty list.
    FSumQuantity = SumOfQuantities(quantities);
    // OpenFrames calls this too: without the test for a modified order, merely opening one with a
    // differing total would change it.
    if (OrderReadOnly() || !tblOrder().Active() || tblOrder().IsEmpty() || !IsModified())
        return;
    const QString sum = FSumQuantity.toString(0);
    // An equal total is not written again, so the body is not put in edit for nothing.
    if (tblOrder().FieldByName(QStringLiteral("total_quantity")).AsString().trimmed() == sum)
        return;
    if (!BeginEditBody())
        return;
    tblOrder().FieldByName(QStringLiteral("total_quantity")).SetAsString(sum);
    tblOrder().Post();
}

void TfrmOrder653View1::OutgoingNumberEditEnter()
{
    // Kept to tell on leaving whether the number was really changed.
    FOutgoingNumberBeforeEdit = OutgoingNumberEdit->text();
}

void TfrmOrder653View1::FindRequest(const QString& number)
{
    // -1 stands for no request, also when the number is blank or the body is closed, so an earlier
    // find does not linger.
    FSourceCA313DocId = number.trimmed().isEmpty() || !tblOrder().Active() ? -1 : FindCA313ReportDocId(number.trimmed());
}

void TfrmOrder653View1::OutgoingNumberEditExit()
{
    const TKVBBatchQuery& body = tblOrder();
    const QString number = OutgoingNumberEdit->text();
    // An unchanged number fetches nothing. Otherwise just passing through the edit would overwrite
    // what the user corrected after the first fill.
    if (!body.Active() || body.IsEmpty() || OrderReadOnly() || number == FOutgoingNumberBeforeEdit)
        return;
    // The edit writes its text into the body after this: the body takes it
    // now, as the row the request fills.
    if (!BeginEditBody())
        return;
    // Remembered at once, so that leaving again with the same number does not repeat the fill.
    FOutgoingNumberBeforeEdit = number;
    if (tblOrder().FieldByName(QStringLiteral("outgoing_number")).AsString() != number)
        tblOrder().FieldByName(QStringLiteral("outgoing_number")).SetAsString(number);
    FindRequest(number);
    // Without a request the other fields keep their values; the unknown number is reported later
    // by CheckAgainstRequest.
    if (FSourceCA313DocId <= 0)
        return;
    const std::optional<TDisclosureRequestFill> fill = ReadDisclosureRequestFill(FSourceCA313DocId);
    if (!fill)
        return;
    TKVBBatchQuery& row = tblOrder();
    // Everything the request gives is cleared first, so that the lookups and
    // the checks follow the new deponent and account from a clean page.
    ClearFields(DisclosureFillColumns());
    MarkEdits();
    // A value the request lacks is skipped, so its column stays cleared instead of getting an
    // empty string. The calls go from deponent to account to section, because the lookups of the
    // later ones are narrowed by the earlier.
    const auto set = [&row](const char* column, const QString& value) {
        if (!value.isEmpty())
            row.FieldByName(QString::fromLatin1(column)).SetAsString(value);
    };
    set("deponent", fill->deponent);
    set("section_id", fill->sectionId);
    set("account", fill->account);
    set("section", fill->section);
    set("account_euroclear", fill->accountEuroclear);
    set("action_type", fill->actionType);
    set("reference", fill->reference);
    // The request gives a day without a time; the column gets midnight of that day.
    if (fill->fixationDate)
        row.FieldByName(QStringLiteral("fixation_date")).SetAsDateTime(QDateTime(*fill->fixationDate, QTime(0, 0)));
    set("security_code", fill->securityCode);
    set("isin", fill->isin);
    set("option_number", fill->optionNumber);
    set("option_type", fill->optionType);
    // Declared once the values are in, so the checks rest on the final account and identifier and
    // not on a state halfway through the fill.
    DeclareAccountChecks();
    MarkEdits();
}

void TfrmOrder653View1::SecurityCodeChosen(TChangeCircumstances circumstances)
{
    // Only a choice by the user, from the dialog or by fast find, brings the ISIN along; with
    // other circumstances the stored ISIN is left alone.
    if (circumstances != ccAfterDialog && circumstances != ccDueToFastFind)
        return;
    TKVBBatchQuery& body = tblOrder();
    // The row must already be in edit: this method does not start an edit itself.
    if (OrderReadOnly() || !body.Active() || !RowBeingEdited(body))
        return;
    TakeFromDirectory(*SecurityCodeCodeEdit, body, QStringLiteral("isin_code"), QStringLiteral("isin"));
}

// Opens both lists before anything links them: the beneficiaries frame is given the
// intermediaries' rows, and the scroll handler uses both queries. The intermediaries frame itself
// is set to view only.
void TfrmOrder653View1::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    FBeneficiaries->Open(ADocID, readOnly);
    FIntermediaries->Open(ADocID, readOnly);
    BeneficiariesFrame->SetIntermediariesDataSet(&IntermediariesQuery());
    IntermediariesFrame->SetViewOnly(true);
    BeneficiariesQuery().AfterScroll = [this](TDataSet&) { FilterIntermediaries(); };
    // Called once by hand, as the handler was set after the rows had been opened.
    FilterIntermediaries();
    const QString receiver = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
    // Without a parameter store the receiver is empty, which differs from the depository's code
    // and so counts as another receiver.
    InitSecurityCodeEdit(*SecurityCodeCodeEdit, receiver != kDepository_Order653Page, QString(), 0);
    SetDeponentLookups();
    RecalcTotal();
}

bool TfrmOrder653View1::ValidCheck(QString& ErrorText)
{
    if (!TfrmDescribedPage::ValidCheck(ErrorText))
        return false;
    // The total's limit is tested here as well as in CrossCheck: there it adds an error to the
    // list, here it makes the validity check fail with that text. A total that merely differs from
    // the sum does not fail it.
    if (TotalQuantityTooLarge(BodyText(QStringLiteral("total_quantity")))) {
        ErrorText = TotalQuantityTooLargeMessage();
        return false;
    }
    return true;
}

void TfrmOrder653View1::UpdateEdit()
{
    // The body, the beneficiaries, then every intermediary (the filter off).
    // When a later step fails, the transaction takes back what was written
    // before it; the pending changes are put back for the next save.
    std::vector<TKVBBatchQuery*> pending;
    // Closed queries have no pending changes to keep and are left out.
    for (TKVBBatchQuery* rows : {&tblOrder(), &BeneficiariesQuery(), &IntermediariesQuery()})
        if (rows->Active())
            pending.push_back(rows);
    // Taken before the first save, while the changes of the three row sets are still pending.
    TBatchState before(pending);
    try {
        TfrmDescribedPage::UpdateEdit();
        FBeneficiaries->Save();
        IntermediariesQuery().SetFiltered(false);
        FIntermediaries->Save();
    } catch (...) {
        // The pending rows are restored first and then filtered, so the page again shows the
        // current beneficiary's intermediaries; the exception goes on to the caller.
        before.Restore();
        FilterIntermediaries();
        throw;
    }
    FilterIntermediaries();
}

void TfrmOrder653View1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FBeneficiaries->Cancel();
    FIntermediaries->Cancel();
    // Comes after both lists are cancelled, since the current beneficiary may be another one now;
    // the sum is then taken from the restored rows.
    FilterIntermediaries();
    RecalcTotal();
}

void TfrmOrder653View1::CloseData()
{
    // The body closes before its lists. The tests below let this run when a list was not created,
    // as the destructor also allows for.
    TfrmDescribedPage::CloseData();
    if (FBeneficiaries)
        FBeneficiaries->Close();
    if (FIntermediaries)
        FIntermediaries->Close();
}

bool TfrmOrder653View1::IsModified()
{
    // A change in either list counts as a change of the order. RecalcTotal depends on this: a new
    // quantity in a beneficiary row lets the total be written although the body itself was not
    // touched.
    return TfrmDescribedPage::IsModified() || FBeneficiaries->Modified() || FIntermediaries->Modified();
}
