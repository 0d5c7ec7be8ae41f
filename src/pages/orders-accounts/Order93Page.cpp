/*
 * Runs the editing page of order 93 in its three formats: the lookups that follow the depositor
 * and the account, the parameter lines and their checks. Control events reach the page through a
 * stateless rules object that calls back its public methods. SyntaxCheck goes through the lines
 * one by one: LineFacts asks the directories, the plain functions of Order93Rules judge, and
 * Report hands their errors to the checker. FFormat, read once from the description's id, decides
 * which steps run. The lines live in a query of their own, so opening, storing, cancelling and the
 * modified test treat them beside the body.
 */
#include "pages/orders-accounts/Order93Page.h"

#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/SecLineChecks.h"
#include "pages/orders-accounts/Order93ParamsFrame.h"
#include "pages/orders-accounts/Order93Pages.h"
#include "pages/orders-accounts/Order93Rules.h"

#include <type_traits>

namespace {

// Columns of the order's body. Its section column is section_co, while the parameter lines name
// theirs section_code, so the two are not interchangeable.
const QString kDepositor_Order93Page = QStringLiteral("DEPONENT_C");
const QString kAccount_Order93Page = QStringLiteral("depo_acc_c");
const QString kSection_Order93Page = QStringLiteral("section_co");

// A statement of one row or none, the values bound in order (:p0, :p1 ...).
bool Finds_Order93Page(const QString& sql, const std::vector<QVariant>& values, QString* first = nullptr)
{
    TKVBADOQuery q(ThreadDU().prior());
    q.SetSQLText(sql);
    // Values go in by position, values[0] to :p0 and values[1] to :p1, so a statement must number
    // its parameters from p0 in the order of the list.
    for (size_t i = 0; i < values.size(); ++i)
        q.ParamByName(QStringLiteral("p%1").arg(i)).Value = values[i];
    q.Open();
    // With no row, first stays as the caller set it; with several, only the first row's first
    // column is read.
    if (q.IsEmpty())
        return false;
    if (first)
        *first = q.Fields(0).AsString();
    return true;
}

class TOrder93PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (event != TControlEvent::Changed)
            return;
        // The cast is unchecked, so these rules may be named only in descriptions whose page
        // derives from TfrmOrder93View1.
        auto& page = static_cast<TfrmOrder93View1&>(described);
        if (control == QLatin1String("ceDeponent")) {
            // This renews the section lookup too, so a new depositor needs no separate call for
            // it.
            page.SetAccountLookup();
            page.HandDepositorToList();
        } else if (control == QLatin1String("ceAccount")) {
            page.SetSectionLookup();
            // While the body is opening, the account changes only because it is being loaded;
            // filling the depositor then would start an edit of an order the user has not touched.
            if (!page.OpeningBody())
                page.FillDepositorOfAccount();
        }
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder93View1&>(described);
        page.SetAccountLookup();
        page.HandDepositorToList();
    }
};

} // namespace

const IPageRules& Order93PageRules()
{
    // Built at the first call: the page table in Order93Pages.cpp takes this address while
    // namespace-scope objects are initialised, and so gets a constructed object whatever the order
    // of the source files.
    static const TOrder93PageRules rules;
    return rules;
}

TfrmOrder93View1::TfrmOrder93View1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // Read back from the base, since the parameter was already moved from in the initialiser list.
    const QString id = Description().id;
    // The part after the underscore is the format: "93_2" gives "2" and so 2. The format tests of
    // this class rest on it, so a new id must keep this shape.
    FFormat = id.section(QLatin1Char('_'), 1, 1).toInt();
    ceDeponent = Control<TDBCodeEdit>(QStringLiteral("ceDeponent"));
    ceAccount = Control<TDBCodeEdit>(QStringLiteral("ceAccount"));
    ceSection = Control<TDBCodeEdit>(QStringLiteral("ceSection"));
    frmo93_changeParams1 = Control<TOrder93ParamsFrame>(QStringLiteral("frmo93_changeParams1"));
}

TfrmOrder93View1::~TfrmOrder93View1()
{
    Unhook();
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

QString TfrmOrder93View1::BodyText(const QString& column) const
{
    // A closed body and one without a row both read as empty text, which the section rules take as
    // a field not filled in.
    const TKVBBatchQuery& body = tblOrder();
    return body.Active() && !body.IsEmpty() ? body.FieldByName(column).AsString().trimmed() : QString();
}

void TfrmOrder93View1::SetAccountLookup()
{
    const TOrder93Lookup lookup = Order93AccountLookup(ceDeponent->Text().trimmed());
    ceAccount->SetBoundLookup(lookup.sql, lookup.values);
    ceAccount->CaptionDialog = lookup.caption;
    SetSectionLookup();
}

void TfrmOrder93View1::SetSectionLookup()
{
    // SetAccountLookup calls this in every format, and the first has no section control.
    if (!ceSection)
        return;
    const QString depositor = ceDeponent->Text().trimmed();
    const QString account = ceAccount->Text().trimmed();
    // The second format offers only sections of an account of type L, the third those of whichever
    // account is chosen.
    const TOrder93Lookup lookup = FFormat == 2 ? Order93SectionLookupL(depositor, account)
                                               : Order93SectionLookupOfAccount(depositor, account);
    ceSection->SetBoundLookup(lookup.sql, lookup.values);
    ceSection->CaptionDialog = lookup.caption;
}

void TfrmOrder93View1::FillDepositorOfAccount()
{
    const QString account = ceAccount->Text().trimmed();
    // A depositor already entered is not overwritten. BeginEditBody stands last so that the body
    // is not put into edit when there is nothing to fill.
    if (account.isEmpty() || !ceDeponent->Text().trimmed().isEmpty() || !BeginEditBody())
        return;
    QString depositor;
    if (Finds_Order93Page(Order93DepositorOfAccountSql(), {account}, &depositor))
        tblOrder().FieldByName(kDepositor_Order93Page).SetAsString(depositor);
}

void TfrmOrder93View1::HandDepositorToList()
{
    if (FFormat >= 3)
        frmo93_changeParams1->SetDeponentCode(ceDeponent->Text().trimmed());
}

void TfrmOrder93View1::OpenFrames(int ADocID)
{
    TOrder93ParamsFrame& list = *frmo93_changeParams1;
    // Must come before OpenSecList, because the frame decides by this flag whether to select the
    // description column. The flag is on from format 2, while the column is added to the grid in
    // format 2 alone.
    list.SetWithUseValue(FFormat >= 2);
    list.OpenSecList(ADocID, slOr93, QString(), qrPositive);
    if (OrderReadOnly())
        list.ReadOnlyMode();
    if (FFormat == 3) {
        list.AddColumn(QStringLiteral("field_code"), QStringLiteral("Код параметра"), 0);
    } else {
        list.AddColumn(QStringLiteral("ParamName"), QStringLiteral("Наименование параметра"), 0);
    }
    list.AddColumn(QStringLiteral("field_value"), QStringLiteral("Значение параметра"), 0);
    if (FFormat == 2)
        list.AddColumn(QStringLiteral("use_value"), QStringLiteral("Описание значения"), 0);
}

TErrorType TfrmOrder93View1::SyntaxCheck(int ADocID)
{
    // The return value is not used: the verdict is read from the checker at the end, after the
    // checks below have run.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    TOrder93ParamsFrame& list = *frmo93_changeParams1;
    list.tblSecList().CheckBrowseMode();
    if (list.CountRec() == 0) {
        checker.AddErrorInList(etError, Order93EmptyListMessage(), -1, list.FiltereddxDBGrid1);
        return etError;
    }
    if (FFormat == 1)
        return checker.CheckResult();
    if (FFormat == 2)
        CheckSectionRules();
    // The section rules return nothing and only add errors, whereas a failing line gives etError
    // outright; when the lines pass, the checker's verdict stands.
    const bool linesPassed = CheckLines();
    return linesPassed ? checker.CheckResult() : etError;
}

void TfrmOrder93View1::CheckSectionRules()
{
    const QString depositor = BodyText(kDepositor_Order93Page);
    const QString account = BodyText(kAccount_Order93Page);
    const QString section = BodyText(kSection_Order93Page);
    // True only when the account is found with a type other than L. An unknown account gives false
    // and no error here, and without a section the query is not made.
    const bool notL = !section.isEmpty()
                      && Finds_Order93Page(QStringLiteral("select 1 from accounts where person_code = :p0 and "
                                                          "account_code = :p1 and account_type <> 'L'"),
                                           {depositor, account});
    if (Order93SectionOnNonLAccount(section, notL))
        AddError(Order93SectionOnlyForLMessage(), ceSection);
    // The questionnaire line is sought among the stored lines and then in the open list, since a
    // line just added is not in order_sec until Store has run. Either find is enough.
    const bool questionnaire = Finds_Order93Page(
        QStringLiteral("select 1 from order_sec where doc_id = :p0 and field_code = :p1"),
        {frmo93_changeParams1->DocId(), kOrder93QuestionnaireParam});
    bool questionnaireShown = false;
    const TKVBBatchQuery& lines = frmo93_changeParams1->tblSecList();
    for (int row = 0; row < lines.RecordCount() && !questionnaireShown; ++row)
        questionnaireShown = lines.ValueAt(row, lines.FieldByName(QStringLiteral("field_code")).Index()).toString()
                             == kOrder93QuestionnaireParam;
    if (Order93QuestionnaireWithoutSection(questionnaire || questionnaireShown, section))
        AddError(Order93QuestionnaireMessage(), ceSection);
}

// Collects what Order93LineErrors needs, so that the judgement itself runs without a database. A
// second-format line costs two queries, a third-format line three to five.
TOrder93LineFacts TfrmOrder93View1::LineFacts(const TOrder93Line& line) const
{
    TOrder93LineFacts facts;
    const QString code = line.code.trimmed();
    {
        TKVBADOQuery q(ThreadDU().prior());
        q.SetSQLText(QStringLiteral("select name_param, is_required from o93_change_params o where o.field_code = :p0"));
        q.ParamByName(QStringLiteral("p0")).Value = code;
        q.Open();
        // For an unknown code required stays false and the name empty, so the required-value check
        // does not apply to it.
        if (!q.IsEmpty()) {
            facts.paramFound = true;
            facts.paramName = q.FieldByName(QStringLiteral("name_param")).AsString();
            facts.required = q.FieldByName(QStringLiteral("is_required")).AsString() == QLatin1String("Y");
        }
    }
    {
        TKVBADOQuery q(ThreadDU().prior());
        // Values out of use are left out. A parameter with none in use gets an empty list, which
        // the line check reads as "any value".
        q.SetSQLText(QStringLiteral("select im_value from o93_change_param_values where in_use = 'Y' and field_code = :p0"));
        q.ParamByName(QStringLiteral("p0")).Value = code;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            facts.values << q.FieldByName(QStringLiteral("im_value")).AsString();
    }
    // The remaining facts keep their default of true, meaning nothing to object to.
    if (FFormat < 3)
        return facts;
    if (!line.account.trimmed().isEmpty())
        facts.accountTypeAllowed = Finds_Order93Page(
            QStringLiteral("select 1 from   accounts a join   rmm_depo_acc_type_group r on r.type_code = "
                           "a.account_type where   r.in_use = 'Y' and   r.type_group_code = 'PASS' and   "
                           "a.account_code = :p0"),
            {line.account.trimmed()});
    if (IsIntmParam(code))
        facts.intermediaryKnown =
            Finds_Order93Page(QStringLiteral("select 1 from intermediaries where intm_code = :p0"), {line.value});
    // The kind of object follows from whether and how account and section are filled in; the same
    // code may be admitted for one kind and not for another.
    facts.admittedForObject =
        Finds_Order93Page(QStringLiteral("select 1 from o93_change_params where   change_object_type = :p0 and   "
                                         "field_code = :p1 "),
                          {CalcParamObjectType(line.account.trimmed(), line.section.trimmed()), code});
    return facts;
}

bool TfrmOrder93View1::CheckLines()
{
    TKVBBatchQuery& lines = frmo93_changeParams1->tblSecList();
    std::vector<TOrder93Line> all;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        const auto value = [&](const char* name) {
            return lines.ValueAt(row, lines.FieldByName(QString::fromLatin1(name)).Index()).toString();
        };
        all.push_back({value("DEPO_ACC_C"), value("section_code"), value("field_code"), value("field_value")});
    }
    std::vector<TOrder93LineError> errors;
    // The callback overwrites errors for each line, and the walk stops at the first failure, so
    // errors then belongs to the line at failing. With three lines of which the second fails,
    // failing is 1 and the third is never queried.
    const int failing = Order93FirstFailingLine(int(all.size()), [&](int i) {
        errors = Order93LineErrors(all[size_t(i)], LineFacts(all[size_t(i)]), FFormat >= 3);
        return errors;
    });
    if (failing < 0)
        return true;
    for (const TOrder93LineError& error : errors)
        Report(all[size_t(failing)], error);
    return false;
}

void TfrmOrder93View1::Report(const TOrder93Line& line, const TOrder93LineError& error)
{
    QWidget* grid = frmo93_changeParams1->FiltereddxDBGrid1;
    const int page = error.pageTab ? PageIndex : -1;
    switch (error.target) {
    case TOrder93ErrorTarget::Line:
        // The values and the column names pair up by position, so both lists must keep the same
        // order.
        OrderSyntaxChecker().AddErrorInList(etError, error.text, {line.account, line.section, line.code, line.value},
                                            QStringLiteral("depo_acc_c;section_code;field_code;field_value"), page,
                                            grid);
        break;
    case TOrder93ErrorTarget::Code:
        OrderSyntaxChecker().AddErrorInList(etError, error.text, {line.code}, QStringLiteral("field_code"), page,
                                            grid);
        break;
    case TOrder93ErrorTarget::List:
        OrderSyntaxChecker().AddErrorInList(etError, error.text, page, grid);
        break;
    }
}

void TfrmOrder93View1::UpdateEdit()
{
    // The body first, then the lines.
    TfrmDescribedPage::UpdateEdit();
    frmo93_changeParams1->Store();
    // Closed only after storing: if Store throws, this is not reached and the list stays open with
    // its lines.
    frmo93_changeParams1->tblSecList().Close();
}

void TfrmOrder93View1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    TKVBBatchQuery& lines = frmo93_changeParams1->tblSecList();
    // UpdateEdit leaves the list closed, so a cancel after it has no lines to give up.
    if (lines.Active()) {
        lines.Cancel();
        lines.CancelBatch();
        lines.Close();
    }
}

bool TfrmOrder93View1::IsModified()
{
    // The lines are stored apart from the body, so a change in them alone must also count as a
    // modified order.
    return TfrmDescribedPage::IsModified() || frmo93_changeParams1->IsModified();
}
