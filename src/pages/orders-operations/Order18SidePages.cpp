// The rules of the marking parameters (18par) and of the obligations 18/Y and
// 18/Z: the lookups narrowed to the chosen depositor and account, the typed
// codes bound to the statements, never written into them; each side's
// account, section and identifier checks; the codes' characters.
#include "core/MsgDialogs.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/frames/SecList.h"
#include "pages/orders-operations/Order18Page.h"

namespace {

// The placeholders follow the order in which callers list the values: the depositor first, then
// the account where a statement has :p1.
const QString kAccountSql_Order18Side = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_Order18Side =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
// Narrowed by the depositor alone, because an identifier is chosen while the account is empty. The
// extra column section_id_name shows where the section belongs, as "A1 / S1" for account A1 and
// section S1.
const QString kIdentifierSql_Order18Side = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");

QString Text_Order18Side(const TfrmDescribedPage& page, const QString& name)
{
    // A control the page lacks reads as empty text, so the rules treat it as a field not filled
    // in.
    QWidget* control = page.Control(name);
    return control ? GetTextFromComponent(control) : QString();
}

// The edit's text outside the allowed set is an error under the caption.
void CheckChars_Order18Side(TfrmDescribedPage& page, const QString& name, const QString& allowed,
                            const QString& caption)
{
    // Empty text passes the test, so an absent control brings no error and AddError is not reached
    // with a null control.
    if (!Order18TextAllowed(Text_Order18Side(page, name), allowed))
        page.AddError(Order18InvalidCharsMessage(caption), page.Control(name));
}

void SetLookup_Order18Side(TfrmDescribedPage& page, const QString& name, const QString& sql,
                           std::vector<QVariant> values, const QString& caption)
{
    // A name without such an edit on the page is passed over, which lets one rule class serve
    // pages with different sets of edits.
    if (auto* edit = page.Control<TDBCodeEdit>(name)) {
        edit->SetBoundLookup(sql, std::move(values));
        edit->CaptionDialog = caption;
    }
}

// A typed code its dictionary lacks is told of on leaving; the value stays.
void WarnNotFound_Order18Side(TfrmDescribedPage& page, const QString& name)
{
    auto* edit = page.Control<TDBCodeEdit>(name);
    if (edit && !edit->Text().isEmpty() && !edit->Found())
        MsgWarning(Order18TypeNotFoundWarning(), edit);
}

// --- the marking parameters ---

class TOrder18MarkingRules : public IPageRules
{
public:
    // The rules object holds this flag and nothing else. The methods are const and read the page's
    // current values on each call, because one object is shared by the pages of its kind.
    explicit TOrder18MarkingRules(bool identifier) : m_identifier(identifier) {}

    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (event != TControlEvent::Changed)
            return;
        // The depositor narrows every lookup here, the account narrows the sections alone. The
        // depositor plays no part in the exclusion between account, section and identifier, so
        // changing it needs no new checks.
        if (control == QLatin1String("DeponentCodeEdit")) {
            SetLookups(page);
        } else if (control == QLatin1String("AccountCodeEdit")) {
            SetSectionLookup(page);
            Redeclare(page);
        } else if (control == QLatin1String("SectionCodeEdit") || control == QLatin1String("SectionIdentCodeEdit")) {
            Redeclare(page);
        }
    }

    // The opened body may already hold a depositor and an account, so the lookups are narrowed at
    // once instead of waiting for an edit to change.
    void BodyOpened(TfrmDescribedPage& page) const override { SetLookups(page); }

    // Passing false makes this the declaring pass; CrossCheck runs the same method with true, the
    // reporting pass. Sharing one method keeps the conditions of both passes identical.
    void ChecksDeclared(TfrmDescribedPage& page) const override { SetWithdrawalAccountChecks(page, TOrder18Disabler(page, false)); }

    void SetWithdrawalAccountChecks(TfrmDescribedPage& page, const TOrder18Disabler& disable) const
    {
        // Without the identifier there is no exclusion to declare or report, and the length checks
        // below are not added either.
        if (!m_identifier)
            return;
        const QString account = QStringLiteral("acc_out");
        const QString section = QStringLiteral("section_out");
        const QString identifier = QStringLiteral("section_id");
        const QString accountCaption = QStringLiteral("Счет депо для вывода");
        const QString sectionCaption = QStringLiteral("Раздел счета депо для вывода");
        const QString identifierCaption = QStringLiteral("Идентификатор раздела для вывода");
        if (!disable.Reporting()) {
            // This runs again after each change of the three edits, so the earlier checks go
            // first; otherwise they would pile up and a field could keep a rule from its former
            // state. The deletion must precede the additions, and the reporting pass leaves the
            // declared checks alone.
            page.DeleteChecksOfFields({identifier, account, section});
            page.AddLengthCheck(account, accountCaption, 12);
            page.AddLengthCheck(section, sectionCaption, 17);
            page.AddOnlyNumeralsCheck(identifier, identifierCaption);
        }
        // A section without an account is enough to forbid the identifier. With account "A1" typed
        // and the rest empty, the identifier alone is disabled; with an identifier also present,
        // all three are, so the reporting pass covers both sides of the conflict.
        const TOrder18SideChecks checks = Order18MarkingSideChecks(
            !Text_Order18Side(page, QStringLiteral("AccountCodeEdit")).isEmpty()
                || !Text_Order18Side(page, QStringLiteral("SectionCodeEdit")).isEmpty(),
            !Text_Order18Side(page, QStringLiteral("SectionIdentCodeEdit")).isEmpty());
        if (checks.identifierDisabled)
            disable(QStringLiteral("SectionIdentCodeEdit"), identifier, identifierCaption);
        if (checks.accountDisabled)
            disable(QStringLiteral("AccountCodeEdit"), account, accountCaption);
        if (checks.sectionDisabled)
            disable(QStringLiteral("SectionCodeEdit"), section, sectionCaption);
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        const QString accountCaption = QStringLiteral("Счет депо для вывода");
        // The reporting pass reads the edits as they stand now. On a page without the identifier
        // it returns at once, and the checks below still apply.
        SetWithdrawalAccountChecks(page, TOrder18Disabler(page, true));
        const QString sectionCaption = QStringLiteral("Раздел счета депо для вывода");
        CheckChars_Order18Side(page, QStringLiteral("DeponentCodeEdit"), kOrder18WideChars, QStringLiteral("Депонент"));
        CheckChars_Order18Side(page, QStringLiteral("AccountCodeEdit"), kOrder18CodeChars, accountCaption);
        CheckChars_Order18Side(page, QStringLiteral("SectionCodeEdit"), kOrder18CodeChars, sectionCaption);
        // Both empty passes, so an identifier may stand alone. An account without a section, or
        // the reverse, is one error tied to both edits.
        if (Order18PairIncomplete(Text_Order18Side(page, QStringLiteral("AccountCodeEdit")),
                                  Text_Order18Side(page, QStringLiteral("SectionCodeEdit"))))
            page.AddErrorForControls(Order18PairMessage(accountCaption, sectionCaption),
                                     {page.Control(QStringLiteral("AccountCodeEdit")),
                                      page.Control(QStringLiteral("SectionCodeEdit"))});
    }

private:
    void SetLookups(TfrmDescribedPage& page) const
    {
        const QString depositor = Text_Order18Side(page, QStringLiteral("DeponentCodeEdit"));
        SetLookup_Order18Side(page, QStringLiteral("AccountCodeEdit"), kAccountSql_Order18Side, {depositor},
                              QStringLiteral("Счета депонента %1").arg(depositor));
        // The identifier depends on the depositor and not on the account, so it is set here and
        // not again when the account changes.
        if (m_identifier)
            SetLookup_Order18Side(page, QStringLiteral("SectionIdentCodeEdit"), kIdentifierSql_Order18Side,
                                  {depositor}, QStringLiteral("Идентификаторы разделов"));
        // The section lookup is bound to the depositor too, so a new depositor must renew it even
        // if the account stays the same.
        SetSectionLookup(page);
    }

    static void SetSectionLookup(TfrmDescribedPage& page)
    {
        // Both values are read afresh, since this also runs alone when the account changes.
        const QString depositor = Text_Order18Side(page, QStringLiteral("DeponentCodeEdit"));
        const QString account = Text_Order18Side(page, QStringLiteral("AccountCodeEdit"));
        SetLookup_Order18Side(page, QStringLiteral("SectionCodeEdit"), kSectionSql_Order18Side, {depositor, account},
                              QStringLiteral("Разделы депонента %1, на счёте %2").arg(depositor, account));
    }

    void Redeclare(TfrmDescribedPage& page) const
    {
        // Without the identifier no check depends on which edits are filled, so there is nothing
        // to renew. While the body is opening, the edits may be only partly filled, and checks
        // built from them would describe a passing state.
        if (!m_identifier || page.OpeningBody())
            return;
        ChecksDeclared(page);
        // Marking comes after the redeclaration, so that it works from the new checks and not the
        // old ones.
        page.MarkEdits();
    }

    // Whether the page has the section identifier edit, and with it the exclusion checks and the
    // identifier lookup.
    bool m_identifier;
};

// --- 18/Y ---

class TOrder18YRules : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The warning waits until the edit is left: during typing, an unfinished code would be
        // missing from the dictionary too.
        if (event == TControlEvent::Left && control == QLatin1String("ObligationTypeCodeEdit"))
            WarnNotFound_Order18Side(page, control);
        else if (event == TControlEvent::Changed && control == QLatin1String("DeponentCodeEdit"))
            BodyOpened(page);
    }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        // The cast is not checked at run time, so these rules may be attached only to a
        // TfrmOrder18Page. A page without a securities list is passed over.
        if (TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList())
            list->SetDeponentCode(Text_Order18Side(page, QStringLiteral("DeponentCodeEdit")));
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        CheckChars_Order18Side(page, QStringLiteral("DeponentCodeEdit"), kOrder18WideChars, QStringLiteral("Депонент"));
        CheckChars_Order18Side(page, QStringLiteral("ContractorCodeEdit"), kOrder18WideChars,
                               QStringLiteral("Контрагент"));
        const QString depositor = Text_Order18Side(page, QStringLiteral("DeponentCodeEdit"));
        // The comparison is exact, unlike Order18PartiesEqual: "Abc" and "ABC" count as different
        // here. Two empty codes are not reported.
        if (!depositor.isEmpty() && depositor == Text_Order18Side(page, QStringLiteral("ContractorCodeEdit")))
            page.AddErrorForControls(Order18YSameCodesMessage(), {page.Control(QStringLiteral("DeponentCodeEdit")),
                                                                  page.Control(QStringLiteral("ContractorCodeEdit"))});
    }
};

// --- 18/Z ---

// One side's edits and columns.
struct TZSide_Order18Side
{
    // True for the depositor's side. It selects the captions and decides which side's code goes to
    // the securities list.
    bool party;
    // The edits are named by control and the checks by column, so a side carries both names. Plain
    // Latin-1 strings keep the table constant; they become QString at the point of use.
    const char* person;
    const char* account;
    const char* section;
    const char* identifier;
    const char* accountColumn;
    const char* sectionColumn;
    const char* identifierColumn;
};
// The loops below treat both sides through this table, so a rule added in a loop applies to party
// and counterparty alike.
const TZSide_Order18Side kZSides_Order18Side[] = {
    {true, "edDeponentC", "edDepAccC", "edSecC", "SectionIdentCodeEdit", "dep_acc_c", "sec_c", "section_id"},
    {false, "edConCode", "edCorrAccC", "edConSecC", "CorSectionIdentCodeEdit", "con_acc_c", "con_sec_c",
     "corr_sec_id"},
};

class TOrder18ZRules : public IPageRules
{
public:
    // The flag chooses between two regimes: with identifiers, the account and the identifier
    // exclude each other; without them, the account and the section require each other.
    explicit TOrder18ZRules(bool identifiers) : m_identifiers(identifiers) {}

    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The obligation type belongs to neither side, so the loop over the sides has nothing to
        // do for it.
        if (event == TControlEvent::Left && control == QLatin1String("edObligationType")) {
            WarnNotFound_Order18Side(page, control);
            return;
        }
        for (const TZSide_Order18Side& side : kZSides_Order18Side) {
            const auto is = [&control](const char* name) { return control == QLatin1String(name); };
            if (event == TControlEvent::Changed && is(side.person)) {
                // Both statements are bound to the person, so a new code renews both lookups.
                SetAccountLookup(page, side);
                SetSectionLookup(page, side);
                // The securities list follows the depositor's side; a change of the counterparty
                // leaves it alone.
                if (side.party)
                    if (TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList())
                        list->SetDeponentCode(Text(page, side.person));
            } else if (event == TControlEvent::Changed && is(side.account)) {
                SetSectionLookup(page, side);
                Redeclare(page, side);
            } else if (event == TControlEvent::Changed && (is(side.section) || is(side.identifier))) {
                Redeclare(page, side);
            } else if (event == TControlEvent::Left && !m_identifiers && (is(side.account) || is(side.section))) {
                // Without identifiers Redeclare does nothing, so the mutual requirement is renewed
                // here, when an edit is left and not at each keystroke. It goes through the page's
                // SetChecks because that branch of SetSideChecks adds checks without deleting
                // earlier ones.
                page.SetChecks();
                page.MarkEdits();
            }
        }
    }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        for (const TZSide_Order18Side& side : kZSides_Order18Side) {
            SetAccountLookup(page, side);
            SetSectionLookup(page, side);
        }
        // This comes after the loop, once, because the list takes the depositor of the party
        // alone.
        if (TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList())
            list->SetDeponentCode(Text(page, "edDeponentC"));
    }

    void PageEntered(TfrmDescribedPage& page) const override
    {
        // The checks depend on which edits are filled, so they are built again from the current
        // values on entry, and the marks follow them.
        page.SetChecks();
        page.MarkEdits();
    }

    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        for (const TZSide_Order18Side& side : kZSides_Order18Side)
            SetSideChecks(page, side, TOrder18Disabler(page, false));
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        // Without identifiers this reports nothing: the required checks were already declared on
        // the columns.
        for (const TZSide_Order18Side& side : kZSides_Order18Side)
            SetSideChecks(page, side, TOrder18Disabler(page, true));
        CheckChars_Order18Side(page, QStringLiteral("edDeponentC"), kOrder18WideChars, QStringLiteral("Депонент:"));
        CheckChars_Order18Side(page, QStringLiteral("edConCode"), kOrder18WideChars, QStringLiteral("Контрагент:"));
        for (const TZSide_Order18Side& side : kZSides_Order18Side) {
            // The captions are the same for both sides; the control passed along tells which edit
            // is meant.
            CheckChars_Order18Side(page, QString::fromLatin1(side.account), kOrder18CodeChars,
                                   QStringLiteral("Счет депо:"));
            CheckChars_Order18Side(page, QString::fromLatin1(side.section), kOrder18CodeChars,
                                   QStringLiteral("Раздел счета депо:"));
        }
        CheckChars_Order18Side(page, QStringLiteral("edExposureNum"), kOrder18WideChars,
                               QStringLiteral("Референс обязательства"));
        // The shared checks report under no page; their errors are this page's.
        TOrderSyntaxChecker& checker = OrderSyntaxChecker();
        // The index is remembered before the shared checks run, so that ChangePageIndex can assign
        // this page to the errors they add. Moving a shared check outside this bracket would leave
        // its errors without the page.
        checker.RememberErrorIndex();
        for (const TZSide_Order18Side& side : kZSides_Order18Side) {
            CheckDepoAccountEdit(page.Control(QString::fromLatin1(side.account)));
            CheckSectionEdit(page.Control(QString::fromLatin1(side.section)));
        }
        checker.ChangePageIndex(page.PageIndex);
        checker.ForgetErrorIndex();
        const QString depositor = Text(page, "edDeponentC");
        // Letter case counts here as on 18/Y, though the text is the one that goes with
        // Order18PartiesEqual. The error is tied to the depositor's edit alone.
        if (!depositor.isEmpty() && depositor == Text(page, "edConCode"))
            page.AddError(Order18PartiesEqualMessage(), page.Control(QStringLiteral("edDeponentC")));
        // The set holds digits and capital letters, so a type typed in lower case is an error
        // here, while one merely absent from the dictionary brings just the warning on leaving.
        CheckChars_Order18Side(page, QStringLiteral("edObligationType"), kOrder18CodeChars,
                               QStringLiteral("Тип обязательства"));
    }

private:
    static QString Text(const TfrmDescribedPage& page, const char* name)
    {
        return Text_Order18Side(page, QString::fromLatin1(name));
    }

    void SetAccountLookup(TfrmDescribedPage& page, const TZSide_Order18Side& side) const
    {
        const QString person = Text(page, side.person);
        SetLookup_Order18Side(page, QString::fromLatin1(side.account), kAccountSql_Order18Side, {person},
                              QStringLiteral("Счета депонента %1").arg(person));
        // The identifiers are narrowed by the person as well, so their lookup is renewed together
        // with the accounts.
        if (m_identifiers)
            SetLookup_Order18Side(page, QString::fromLatin1(side.identifier), kIdentifierSql_Order18Side, {person},
                                  QStringLiteral("Идентификаторы разделов"));
    }

    static void SetSectionLookup(TfrmDescribedPage& page, const TZSide_Order18Side& side)
    {
        // The person and the account come from the same side, so one side's sections are not
        // narrowed by the other side's account.
        const QString person = Text(page, side.person);
        const QString account = Text(page, side.account);
        SetLookup_Order18Side(page, QString::fromLatin1(side.section), kSectionSql_Order18Side, {person, account},
                              QStringLiteral("Разделы депонента %1, на счете %2").arg(person, account));
    }

    void Redeclare(TfrmDescribedPage& page, const TZSide_Order18Side& side) const
    {
        if (!m_identifiers || page.OpeningBody())
            return;
        // One side is enough: its checks read its own edits alone, so the other side's stay valid.
        SetSideChecks(page, side, TOrder18Disabler(page, false));
        page.MarkEdits();
    }

    void SetSideChecks(TfrmDescribedPage& page, const TZSide_Order18Side& side, const TOrder18Disabler& disable) const
    {
        const QString accountColumn = QString::fromLatin1(side.accountColumn);
        const QString sectionColumn = QString::fromLatin1(side.sectionColumn);
        const QString accountCaption = Order18SideCaption(side.party, QStringLiteral("Счет депо:"));
        const QString sectionCaption = Order18SideCaption(side.party, QStringLiteral("Раздел счета депо:"));
        const bool accountFilled = !Text(page, side.account).isEmpty();
        if (!m_identifiers) {
            // The requirement is left to the declared checks, so the reporting pass has nothing to
            // add in this regime.
            if (disable.Reporting())
                return;
            // A section with no account gives accountRequired, which the empty account then fails.
            // With both filled both are required and both are met; with both empty neither check
            // is added.
            const TOrder18SideChecks checks = Order18ObligationSideChecks(accountFilled, !Text(page, side.section).isEmpty());
            if (checks.accountRequired)
                page.AddRequiredCheck(accountColumn, accountCaption);
            if (checks.sectionRequired)
                page.AddRequiredCheck(sectionColumn, sectionCaption);
            return;
        }
        const QString identifierColumn = QString::fromLatin1(side.identifierColumn);
        const QString identifierCaption = Order18SideCaption(
            side.party, side.party ? QStringLiteral("Идентификатор раздела стороны")
                                   : QStringLiteral("Идентификатор раздела контрагента"));
        if (!disable.Reporting()) {
            // Changes of the side's edits lead here repeatedly, so the three columns start anew
            // before the numerals check and the disabled rules are added.
            page.DeleteChecksOfFields({identifierColumn, accountColumn, sectionColumn});
            page.AddOnlyNumeralsCheck(identifierColumn, identifierCaption);
        }
        // With both empty the section is disabled, since its lookup needs an account. Typing an
        // account opens the section and disables the identifier; typing an identifier instead
        // disables the account and the section.
        const TOrder18SideChecks checks =
            Order18IdentifierSideChecks(accountFilled, !Text(page, side.identifier).isEmpty());
        if (checks.identifierDisabled)
            disable(QString::fromLatin1(side.identifier), identifierColumn, identifierCaption);
        if (checks.accountDisabled)
            disable(QString::fromLatin1(side.account), accountColumn, accountCaption);
        if (checks.sectionDisabled)
            disable(QString::fromLatin1(side.section), sectionColumn, sectionCaption);
    }

    // Whether the page has section identifier edits; it decides which of the two regimes
    // SetSideChecks follows.
    bool m_identifiers;
};

} // namespace

const IPageRules& Order18MarkingRules(bool identifier)
{
    // Built on the first call and kept until the program ends, so a page may hold the reference.
    // Since pages share the object, data of a single page must not be stored in it.
    static const TOrder18MarkingRules withIdentifier(true), without(false);
    return identifier ? withIdentifier : without;
}

const IPageRules& Order18YRules()
{
    static const TOrder18YRules rules;
    return rules;
}

const IPageRules& Order18ZRules(bool identifiers)
{
    // The argument must match the page's edits: the wrong object would apply the other regime to
    // the accounts and sections.
    static const TOrder18ZRules withIdentifiers(true), without(false);
    return identifiers ? withIdentifiers : without;
}
