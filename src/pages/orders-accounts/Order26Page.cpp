/*
 * Runs a transfer page with separate source and target sides and a list of securities. Code shared
 * by both sides works through a small record of that side's columns and edits, chosen by a flag.
 * Changes in the edits reach the rules object, which has the page rebind dictionaries and
 * redeclare checks; a final cross-check covers what spans several fields. The body and the
 * securities rows are separate data, so opening, saving, cancelling and closing handle both.
 */
#include "pages/orders-accounts/Order26Page.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/forms/PageRowList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "pages/orders-accounts/Order10Rules.h"
#include "pages/orders-accounts/Order26Pages.h"
#include "pages/orders-accounts/Order26Rules.h"
#include "pages/orders-accounts/Order26SecuritiesFrame.h"

#include <QLineEdit>

#include <type_traits>

namespace {

const QString kAccountSql_Order26Page = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_Order26Page = QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
const QString kIdentifiersSql_Order26Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
// The added short_name is null for every row read, giving the row set a column that order26_sec
// itself does not supply. Sorting by the key keeps the lines in a stable order.
const QString kLinesSql = QStringLiteral("select s.*, cast(null as varchar(254)) as short_name from order26_sec s "
                                         "where s.doc_id = :doc_id order by s.order26_sec_id");
const QString kIdentifierCaption_Order26Page = QStringLiteral("Идентификатор раздела");
const QString kAccountCaption = QStringLiteral("Счет депо");
const QString kSectionCaption = QStringLiteral("Раздел счета депо");

QString Trimmed_Order26Page(QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

// The columns and edits of one side.
struct TSide
{
    // The edits are borrowed from the page and the names are literals, so the record is cheap to
    // make on each call. It is usable only after the constructor has found the page's controls.
    const char* identifierField;
    const char* accountField;
    const char* sectionField;
    TDBCodeEdit* identifier;
    TDBCodeEdit* account;
    TDBCodeEdit* section;
};

// Single place where a side's columns meet its edits; the lookups, the checks and the cross-check
// all go through it, so a mismatch here would affect each of them.
TSide SideOf(const TOrder26View1Frame& page, bool source)
{
    if (source)
        return {"section_id", "dep_acc_c", "sec_c", page.SectionIdentCodeEdit, page.edAccount1, page.edSection1};
    return {"corr_sec_id", "corr_acc_c", "corr_sec_c", page.CorSectionIdentCodeEdit, page.edAccount2, page.edSection2};
}

class TOrder26PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (event != TControlEvent::Changed)
            return;
        auto& page = static_cast<TOrder26View1Frame&>(described);
        // The side is read from the control's name: "edAccount1" and "edSection1" are source,
        // "edAccount2" is target. The identifier edits carry no digit, so the source one is
        // compared in full, and "CorSectionIdentCodeEdit" falls to the target. Unrelated controls
        // such as "edBase" fall there too, which merely redeclares the target checks.
        const bool source = control.contains(QLatin1Char('1')) || control == QLatin1String("SectionIdentCodeEdit");
        // A new depositor changes what can be chosen, not which fields are filled, so no checks
        // are redeclared.
        if (control.startsWith(QLatin1String("edDeponent"))) {
            page.SetDepositorLookups(source);
            return;
        }
        // Done before the loading test below, so the section dictionary follows the account even
        // while the body is being read.
        if (control.startsWith(QLatin1String("edAccount")))
            page.SetSectionLookup(source);
        // The body being read shows its values one by one: the checks wait for all.
        if (page.OpeningBody())
            return;
        source ? page.DeclareSourceChecks() : page.DeclareTargetChecks();
        page.MarkEdits();
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TOrder26View1Frame&>(described);
        page.DeclareSourceChecks();
        page.DeclareTargetChecks();
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TOrder26View1Frame&>(described);
        // Rebinds both sides from the depositors just loaded. The section dictionaries are
        // included, as SetDepositorLookups ends by setting them.
        for (bool source : {true, false})
            page.SetDepositorLookups(source);
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TOrder26View1Frame&>(described);
        // The stored value is weighed: a code edit shows what it holds in capitals.
        for (const char* name : {"edAccount1", "edAccount2", "edSection1", "edSection2", "edDealReference"}) {
            // The description's field supplies both the column to read and the caption for the
            // message. The result is dereferenced directly, so every name in this list must exist
            // in the page's description.
            const TFieldDesc& field = *page.Description().Field(QString::fromLatin1(name));
            const TKVBBatchQuery& body = page.tblOrder();
            // With no open body or no row there is nothing to read, and the value counts as empty
            // text.
            const QString value = body.Active() && !body.IsEmpty()
                                      ? body.FieldByName(QString::fromLatin1(field.column)).AsString()
                                      : QString();
            if (!Order26TextAllowed(value))
                page.AddError(Order26InvalidCharsMessage(QString::fromUtf8(field.caption)),
                              page.Control(QString::fromLatin1(name)));
        }
        for (bool source : {true, false}) {
            const TSide side = SideOf(page, source);
            const QString identifier = Trimmed_Order26Page(side.identifier);
            const QString account = Trimmed_Order26Page(side.account);
            if (Order26SideEmpty(identifier, account, Trimmed_Order26Page(side.section)))
                page.AddErrorForControls(SectionSideEmptyMessage(), {side.identifier, side.account, side.section});
            // The same function that drives the field checks is asked again, for its conflict flag
            // alone; DeclareSideChecks does not act on that flag, so this is where it becomes an
            // error.
            if (Order26SideChecks(!account.isEmpty(), !identifier.isEmpty()).accountConflict)
                page.AddError(Order26AccountConflictMessage(), side.account);
        }
        QWidget* base = page.edBase;
        // Number and date have no members on the page and are fetched by name, unlike edBase.
        QWidget* number = page.Control(QStringLiteral("edBaseNumber"));
        QWidget* date = page.Control(QStringLiteral("edBaseDate"));
        if (Order26BasisIncomplete(Trimmed_Order26Page(base), Trimmed_Order26Page(number), Trimmed_Order26Page(date)))
            page.AddErrorForControls(Order26BasisMessage(), {base, number, date});
        // The list reports under no page; its errors are this page's.
        TOrderSyntaxChecker& checker = OrderSyntaxChecker();
        // The order matters: the position is remembered before the list adds its errors, so that
        // the page index is changed for those and not for errors reported earlier, and it is
        // forgotten once that is done.
        checker.RememberErrorIndex();
        page.frmSecurities->SyntaxCheck();
        checker.ChangePageIndex(page.PageIndex);
        checker.ForgetErrorIndex();
    }

};

} // namespace

const IPageRules& Order26PageRules()
{
    static const TOrder26PageRules rules;
    return rules;
}

TOrder26View1Frame::TOrder26View1Frame(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The control type is deduced from the member passed in, so declaring a member with another
    // class changes what is asked of Control without any edit here.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(edDeponent1_code, "edDeponent1_code");
    find(SectionIdentCodeEdit, "SectionIdentCodeEdit");
    find(edAccount1, "edAccount1");
    find(edSection1, "edSection1");
    find(edDeponent2_code, "edDeponent2_code");
    find(CorSectionIdentCodeEdit, "CorSectionIdentCodeEdit");
    find(edAccount2, "edAccount2");
    find(edSection2, "edSection2");
    find(edBase, "edBase");
    find(frmSecurities, "frmSecurities");
    // Comes after the lookups because it dereferences frmSecurities; a description for this page
    // must therefore contain that frame.
    FSecurities = std::make_unique<TPageRowList>(*frmSecurities, QStringLiteral("Order26SecQuery"),
                                                 QStringLiteral("order26_sec_id"), kLinesSql);
}

TOrder26View1Frame::~TOrder26View1Frame()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program. The row list is still alive here,
    // since members are destroyed after this body has run, so CloseData can close both parts.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

void TOrder26View1Frame::SetDepositorLookups(bool source)
{
    TDBCodeEdit* depositorEdit = source ? edDeponent1_code : edDeponent2_code;
    const TSide side = SideOf(*this, source);
    const QString depositor = depositorEdit->Text();
    side.account->SetBoundLookup(kAccountSql_Order26Page, {depositor});
    side.account->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
    side.identifier->SetBoundLookup(kIdentifiersSql_Order26Page, {depositor});
    side.identifier->CaptionDialog = QStringLiteral("Идентификаторы разделов депонента %1").arg(depositor);
    // The section query depends on the depositor too, so a caller changing the depositor needs
    // this one call for all three dictionaries.
    SetSectionLookup(source);
}

void TOrder26View1Frame::SetSectionLookup(bool source)
{
    const TSide side = SideOf(*this, source);
    const QString depositor = (source ? edDeponent1_code : edDeponent2_code)->Text();
    // The account is read now and bound as a value, so the dictionary does not follow later edits
    // by itself; the rules call this again on each account change.
    const QString account = side.account->Text();
    side.section->SetBoundLookup(kSectionSql_Order26Page, {depositor, account});
    side.section->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

void TOrder26View1Frame::DeclareSourceChecks()
{
    DeclareSideChecks(true);
}

void TOrder26View1Frame::DeclareTargetChecks()
{
    DeclareSideChecks(false);
}

void TOrder26View1Frame::DeclareSideChecks(bool source)
{
    const TSide side = SideOf(*this, source);
    const QString identifierField = QString::fromLatin1(side.identifierField);
    const QString accountField = QString::fromLatin1(side.accountField);
    const QString sectionField = QString::fromLatin1(side.sectionField);
    // The old checks of the side's three columns go first, which lets this run after every change
    // without piling up duplicates.
    DeleteChecksOfFields({identifierField, accountField, sectionField});
    const TOrder26SideChecks checks =
        Order26SideChecks(!Trimmed_Order26Page(side.account).isEmpty(), !Trimmed_Order26Page(side.identifier).isEmpty());
    if (checks.identifierDisabled)
        AddDisabledCheck(identifierField, kIdentifierCaption_Order26Page);
    if (checks.sectionRequired)
        AddRequiredCheck(sectionField, kSectionCaption);
    if (checks.sectionDisabled)
        AddDisabledCheck(sectionField, kSectionCaption);
    if (checks.accountDisabled)
        AddDisabledCheck(accountField, kAccountCaption);
    // These three are declared whatever the flags say: digits for the identifier, 12 characters
    // for the account and 17 for the section.
    AddOnlyNumeralsCheck(identifierField, kIdentifierCaption_Order26Page);
    AddLengthCheck(accountField, kAccountCaption, 12);
    AddLengthCheck(sectionField, kSectionCaption, 17);
}

TKVBBatchQuery& TOrder26View1Frame::Securities() const
{
    return FSecurities->Rows();
}

void TOrder26View1Frame::OpenFrames(int ADocID)
{
    // The rows open under the same document id as the body and are told whether the order is
    // read-only. The minimum of one entry, with its message, is what the list's own check in
    // CrossCheck works from.
    FSecurities->Open(ADocID, OrderReadOnly());
    frmSecurities->SetMinEntries(1);
    frmSecurities->SetMinEtriesConstraintViolatedMsg(Order26NoSecuritiesMessage());
}

void TOrder26View1Frame::UpdateEdit()
{
    // The body first, then the lines.
    TfrmDescribedPage::UpdateEdit();
    // Not reached if writing the body throws, so the lines are not saved after a failed body.
    FSecurities->Save();
}

void TOrder26View1Frame::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FSecurities->Cancel();
}

void TOrder26View1Frame::CloseData()
{
    TfrmDescribedPage::CloseData();
    // The row list is created at the end of the constructor; the test lets the page be closed when
    // it does not exist.
    if (FSecurities)
        FSecurities->Close();
}

bool TOrder26View1Frame::IsModified()
{
    // The rows are asked only when the body itself is unchanged; a change in either makes the page
    // modified.
    return TfrmDescribedPage::IsModified() || FSecurities->Modified();
}
