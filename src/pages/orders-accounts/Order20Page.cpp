/*
 * Controls a page that moves securities between two sections of one account. A stateless rules
 * object receives the page's events and calls back into the page, which rebinds its dictionaries
 * and replaces its field checks. Pages without section identifiers rebind when an edit is entered;
 * pages with them rebind on changes and also recompute which fields are required or disabled. On
 * saving, the source account and depositor are copied into the receiving columns before the
 * inherited write.
 */
#include "pages/orders-accounts/Order20Page.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/ControlRoutines.h"
#include "pages/orders-accounts/Order10Rules.h"
#include "pages/orders-accounts/Order20Pages.h"
#include "pages/orders-accounts/Order20Rules.h"

namespace {

// The values given to SetBoundLookup fill :p0 and :p1 in order, so depositor comes first and
// account second.
const QString kSectionSql_Order20Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
// There is no account condition: an identifier is chosen among the depositor's sections on any
// account, which is why the label shows account and section together.
const QString kIdentifiersSql_Order20Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
const QString kIdentifierCaption_Order20Page = QStringLiteral("Идентификатор раздела");
const QString kSectionCaption_Order20Page = QStringLiteral("Раздел счета депо");

// Text of nothing but blanks counts as empty wherever the rules ask whether an edit is filled.
QString Trimmed_Order20Page(QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

// One instance serves every page that uses these rules, so anything remembered between events has
// to live in the page, not here.
class TOrder20PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked. It holds because the descriptions naming these rules are
        // registered with TfrmOrder20Page; attaching the rules to another page class would break
        // it.
        auto& page = static_cast<TfrmOrder20Page&>(described);
        if (!page.HasIdentifiers()) {
            // The dictionaries are narrowed as the edits are entered.
            if (event != TControlEvent::Entered)
                return;
            // Binding on entry means each dictionary is built from whatever the other edits hold
            // at that moment, so a depositor changed earlier is picked up without handling its
            // change.
            if (control == QLatin1String("edDeponent1"))
                page.SetDeponent1AccountLookup();
            else if (control == QLatin1String("edAccount1_part2"))
                page.SetAccount1SectionLookup();
            else if (control == QLatin1String("edAccount2_part2"))
                page.SetTargetSectionLookup();
            return;
        }
        // With identifiers they follow the changes, and so do the sides' checks.
        if (event != TControlEvent::Changed)
            return;
        // Every one of these queries has the depositor as :p0, so all four are rebound. The checks
        // stay as they are, because they depend on the account, section and identifier being
        // filled, not on the depositor.
        if (control == QLatin1String("edDeponent1_code")) {
            page.SetDeponent1AccountLookup();
            page.SetIdentifierLookups();
            page.SetAccount1SectionLookup();
            page.SetTargetSectionLookup();
            return;
        }
        // Despite its name, edDeponent1 holds the account code; the depositor is in
        // edDeponent1_code.
        const bool account = control == QLatin1String("edDeponent1");
        if (account) {
            page.SetAccount1SectionLookup();
            page.SetTargetSectionLookup();
        }
        // While the body is loading, dictionaries are still rebound above, but the checks weigh
        // several edits together and would be computed from a half-filled page.
        if (page.OpeningBody())
            return;
        // Both sides are recomputed: the account is an input of each, and the source section is an
        // input of the target's checks.
        if (account || control == QLatin1String("edAccount1_part2")) {
            page.SetSourceSectionChecks();
            page.SetTargetSectionChecks();
            page.MarkEdits();
        } else if (control == QLatin1String("SectionIdentCodeEdit")) {
            // The source identifier enters into the source checks alone, so the target side is
            // left untouched.
            page.SetSourceSectionChecks();
            page.MarkEdits();
        }
    }

    // The depositors of the receiver's dictionary; the initiator's defaults.
    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder20Page&>(described);
        // Without a parameter store, receiver and initiator are both empty text, and the code
        // below goes on with those.
        const QString receiver =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
        const QString initiator =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        const TOrder10DepositorSource source = Order10DepositorSource(receiver);
        // A view name cannot be a bound parameter, so it is inserted into the query text; it comes
        // from Order10DepositorSource.
        page.edDeponent1_code->SetSQLText(QStringLiteral("select person_code, short_name from %1").arg(source.view));
        if (page.CaptionsDictionary())
            page.edDeponent1_code->CaptionDialog = source.caption;
        // The initiator's account is looked up only if the depositor source allows such defaults
        // and the column still needs one. When no account is found the column is left alone
        // instead of being set to empty text.
        if (source.initiatorDefaults && page.NeedDefaultValue(QStringLiteral("DEP_ACC_C"))) {
            const QString account = GetPersonAccountCode(initiator, QStringLiteral("S"));
            if (!account.isEmpty())
                page.tblOrder().FieldByName(QStringLiteral("DEP_ACC_C")).SetAsString(account);
        }
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), initiator);
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder20Page&>(described);
        if (!page.HasIdentifiers())
            return;
        // This check is declared here and not in the section methods: they run again after changes
        // and drop only the checks of their own columns. Edits are marked last, once the full set
        // is in place.
        page.AddRequiredCheck(QStringLiteral("DEPONENT_C"), QStringLiteral("Депонент"));
        page.SetSourceSectionChecks();
        page.SetTargetSectionChecks();
        page.MarkEdits();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder20Page&>(described);
        page.CheckBasePage();
        if (!page.HasIdentifiers())
            return;
        // These texts are tested untrimmed. The allowed set has no space, so a code such as "AB 1"
        // is reported, while an empty edit passes and is left to the required checks.
        const std::pair<QWidget*, QString> coded[] = {
            {page.edDeponent1, QStringLiteral("Счет депо")},
            {page.edDeponent1_code, QStringLiteral("Депонент")},
            {page.edAccount1_part2, kSectionCaption_Order20Page},
            {page.edAccount2_part2, kSectionCaption_Order20Page},
        };
        for (const auto& [edit, caption] : coded)
            if (!Order20TextAllowed(GetTextFromComponent(edit)))
                page.AddError(Order20AllowedCharsMessage(caption), edit);
        const QString sourceId = Trimmed_Order20Page(page.SectionIdentCodeEdit);
        const QString targetId = Trimmed_Order20Page(page.CorSectionIdentCodeEdit);
        if (Order20Incomplete(sourceId, targetId, Trimmed_Order20Page(page.edAccount1_part2),
                              Trimmed_Order20Page(page.edAccount2_part2), Trimmed_Order20Page(page.edDeponent1)))
            page.AddErrorForControls(Order20IncompleteMessage(), {});
        // The order of the conditions keeps the account comparison from running on pages that do
        // not want it or with an identifier missing; a missing one is the completeness rule's
        // concern.
        if (page.WantsOneAccount() && !sourceId.isEmpty() && !targetId.isEmpty()
            && !AreSectionsOfOneAccount(page.edDeponent1_code->Text(), sourceId, targetId))
            page.AddErrorForControls(Order20OneAccountMessage(),
                                     {page.SectionIdentCodeEdit, page.CorSectionIdentCodeEdit});
    }
};

} // namespace

// The object is created on the first call, so the function also works when called while other
// globals are being initialised.
const IPageRules& Order20PageRules()
{
    static const TOrder20PageRules rules;
    return rules;
}

TfrmOrder20Page::TfrmOrder20Page(TPageDescription description, QWidget* parent)
    : TfrmOrder10Page(std::move(description), parent)
{
}

// The target section is looked up on the source account, because the page has no separate
// receiving account to fill in. Account and depositor are read at the time of the call, so it must
// be repeated after either changes.
void TfrmOrder20Page::SetTargetSectionLookup()
{
    const QString depositor = edDeponent1_code->Text();
    const QString account = edDeponent1->Text();
    edAccount2_part2->SetFieldName(QStringLiteral("section_type"));
    edAccount2_part2->SetBoundLookup(kSectionSql_Order20Page, {depositor, account});
    // The two-argument form of arg replaces both marks in one pass, so a "%2" inside the depositor
    // text would not be taken for a mark.
    edAccount2_part2->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

void TfrmOrder20Page::SetIdentifierLookups()
{
    const QString depositor = edDeponent1_code->Text();
    SectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql_Order20Page, {depositor});
    CorSectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql_Order20Page, {depositor});
}

void TfrmOrder20Page::SetSourceSectionChecks()
{
    // Earlier checks of these columns are dropped first, so repeated calls replace the set instead
    // of adding to it. Any other check declared for the same columns goes as well.
    DeleteChecksOfFields({QStringLiteral("section_id"), QStringLiteral("DEP_ACC_C"), QStringLiteral("SEC_C")});
    // With account "123456789012" and no identifier, the account must have 12 characters, the
    // section is required with 17, and the identifier is disabled. With only an identifier,
    // account and section are disabled instead.
    const TOrder20SourceChecks checks = Order20SourceChecks(!Trimmed_Order20Page(edDeponent1).isEmpty(),
                                                            !Trimmed_Order20Page(SectionIdentCodeEdit).isEmpty());
    if (checks.identifierDisabled)
        AddDisabledCheck(QStringLiteral("section_id"), kIdentifierCaption_Order20Page);
    if (checks.accountExact) {
        AddLengthCheck(QStringLiteral("DEP_ACC_C"), QStringLiteral("Счет депо"), 12);
        AddLengthCheck(QStringLiteral("SEC_C"), kSectionCaption_Order20Page, 17);
    }
    if (checks.sectionRequired)
        AddRequiredCheck(QStringLiteral("SEC_C"), kSectionCaption_Order20Page);
    if (checks.sectionDisabled)
        AddDisabledCheck(QStringLiteral("SEC_C"), kSectionCaption_Order20Page);
    if (checks.accountDisabled)
        AddDisabledCheck(QStringLiteral("DEP_ACC_C"), QStringLiteral("Счет депо"));
    AddOnlyNumeralsCheck(QStringLiteral("section_id"), kIdentifierCaption_Order20Page);
}

void TfrmOrder20Page::SetTargetSectionChecks()
{
    DeleteChecksOfFields({QStringLiteral("corr_sec_id"), QStringLiteral("COR_SEC_C")});
    // With neither account nor source section filled, the target identifier is required and the
    // target section disabled. Once the account is filled this turns round: the identifier is
    // disabled and the section required.
    const TOrder20TargetChecks checks = Order20TargetChecks(!Trimmed_Order20Page(edDeponent1).isEmpty(),
                                                            !Trimmed_Order20Page(edAccount1_part2).isEmpty());
    if (checks.identifierDisabled)
        AddDisabledCheck(QStringLiteral("corr_sec_id"), kIdentifierCaption_Order20Page);
    if (checks.identifierRequired)
        AddRequiredCheck(QStringLiteral("corr_sec_id"), kIdentifierCaption_Order20Page);
    if (checks.sectionRequired) {
        AddLengthCheck(QStringLiteral("COR_SEC_C"), kSectionCaption_Order20Page, 17);
        AddRequiredCheck(QStringLiteral("COR_SEC_C"), kSectionCaption_Order20Page);
    }
    if (checks.sectionDisabled)
        AddDisabledCheck(QStringLiteral("COR_SEC_C"), kSectionCaption_Order20Page);
    AddOnlyNumeralsCheck(QStringLiteral("corr_sec_id"), kIdentifierCaption_Order20Page);
}

void TfrmOrder20Page::UpdateEdit()
{
    // Typed only, the codes are the edits' texts: those go to the receiving side.
    if (BeginEditBody()) {
        // The values go straight into the body's columns, since the receiving edits are hidden on
        // these pages. If the body cannot be put into editing, the copying is skipped but the
        // inherited save still runs.
        const std::pair<const char*, TDBCodeEdit*> copies[] = {{"COR_ACC_C", edDeponent1},
                                                               {"CORR_CODE", edDeponent1_code}};
        for (const auto& [column, source] : copies) {
            TField& field = tblOrder().FieldByName(QString::fromLatin1(column));
            // An empty source clears the receiving column, so a value stored there earlier does
            // not outlive the source it was copied from.
            if (source->Text().isEmpty())
                field.Clear();
            else
                field.SetAsString(source->Text());
        }
    }
    TfrmOrder10Page::UpdateEdit();
}
