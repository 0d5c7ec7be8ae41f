// The rules of the creditors' pages of family 18: the basket's name required
// while it has no code, "Не публичная" locked from 18bask_2; the creditor's
// threshold; the selection's section, account and identifier, its lookups
// narrowed to the initiator and the account (the codes bound to the
// statements, never written into them) and the quantities required while no
// sum is given; the codes' characters; each list checked with its page.
#include "core/settings/ParamStores.h"
#include "directories/requisites/CustomList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-operations/Order18CollateralPage.h"
#include "pages/orders-operations/Order18CollateralRules.h"
#include "pages/orders-operations/Order18GETSecuritiesFrame.h"
#include "pages/orders-operations/Order18Rules.h"

#include <QLineEdit>

namespace {

// Reads the text the named control holds now, without blanks at its ends. A control the page lacks
// reads as an empty text, so a rule treats a missing control like one left blank.
QString Text_Order18CollateralRules(const TfrmDescribedPage& page, const char* name)
{
    QWidget* control = page.Control(QString::fromLatin1(name));
    return control ? GetTextFromComponent(control).trimmed() : QString();
}

void CheckChars_Order18CollateralRules(TfrmDescribedPage& page, const char* name, const QString& allowed,
                                       const QString& caption)
{
    // The error is tied to the control as well as to the caption, and the caption is the one the
    // user sees in the message.
    if (!Order18TextAllowed(Text_Order18CollateralRules(page, name), allowed))
        page.AddError(Order18InvalidCharsMessage(caption), page.Control(QString::fromLatin1(name)));
}

// The list reports under no page; its errors are the page's.
void CheckList_Order18CollateralRules(TfrmDescribedPage& page, const char* name)
{
    auto* list = page.Control<TfrmCustomList>(QString::fromLatin1(name));
    if (!list)
        return;
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The order matters: the mark is set before the list is checked and forgotten only after the
    // page index is changed, so that the change concerns the errors the list has just added and
    // not those listed earlier.
    checker.RememberErrorIndex();
    list->SyntaxCheck();
    checker.ChangePageIndex(page.PageIndex);
    checker.ForgetErrorIndex();
}

void KeepUpperCase_Order18CollateralRules(TfrmDescribedPage& page, const char* name)
{
    if (auto* edit = page.Control<QLineEdit>(QString::fromLatin1(name)))
        PageBuilder::KeepUpperCase(edit);
}

// --- the basket ---

class TOrder18BasketRules : public IPageRules
{
public:
    // One rules object serves every page given it, so it holds only this fixed switch; whatever
    // depends on a page is read from the page passed to each method.
    explicit TOrder18BasketRules(bool publicLocked) : m_publicLocked(publicLocked) {}

    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The name's check depends on the code, so it is declared anew when the user leaves the
        // code, not at each keystroke. Nothing is done while the body is being read, and the edits
        // are marked after the change so that the marks follow the new set of checks.
        if (event == TControlEvent::Left && control == QLatin1String("BasketCodeEdit") && !page.OpeningBody()) {
            SetBasketNameCheck(page);
            page.MarkEdits();
        }
    }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        KeepUpperCase_Order18CollateralRules(page, "BasketCodeEdit");
        if (QWidget* flag = page.Control(QStringLiteral("NoPublicCheckBox"))) {
            // The flag is hidden under both variants of the rules; the switch decides only whether
            // it is disabled too.
            flag->setVisible(false);
            if (m_publicLocked)
                flag->setEnabled(false);
        }
    }

    void ChecksDeclared(TfrmDescribedPage& page) const override { SetBasketNameCheck(page); }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        CheckChars_Order18CollateralRules(page, "DeponentCodeEdit", kOrder18OwnerChars,
                                          QStringLiteral("Владелец корзины"));
        CheckChars_Order18CollateralRules(page, "BasketCodeEdit", kOrder18BasketCodeChars,
                                          QStringLiteral("Код корзины"));
        // The list comes last, so its errors follow those of the page's own fields.
        CheckList_Order18CollateralRules(page, "CriteriaFrame");
    }

private:
    static void SetBasketNameCheck(TfrmDescribedPage& page)
    {
        const QString name = QStringLiteral("basket_name");
        // Removing the old check first lets this run any number of times without piling up
        // duplicates, and it is also how the requirement is lifted. With the code empty the name
        // becomes required; once a code such as AB1 is entered and left, the check is deleted here
        // and not added again.
        page.DeleteChecksOfFields({name});
        if (Order18BasketNameRequired(Text_Order18CollateralRules(page, "BasketCodeEdit")))
            page.AddRequiredCheck(name, QStringLiteral("Наименование корзины"));
    }

    bool m_publicLocked;
};

// --- the creditor's questionnaire ---

class TOrder18CreditorRules : public IPageRules
{
public:
    void BodyOpened(TfrmDescribedPage& page) const override
    {
        // The creditor's page names its default basket's code edit as the basket page does, so the
        // same helper serves both.
        KeepUpperCase_Order18CollateralRules(page, "BasketCodeEdit");
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        CheckChars_Order18CollateralRules(page, "DeponentCodeEdit", kOrder18CreditorChars, QStringLiteral("Депонент"));
        CheckChars_Order18CollateralRules(page, "BasketCodeEdit", kOrder18BasketCodeChars,
                                          QStringLiteral("Код корзины ценных бумаг по умолчанию"));
        // The rule returns the finished message, or nothing when the threshold is acceptable, so
        // the text is judged once and the message is added as it stands.
        if (const auto error = Order18CreditorThresholdError(Text_Order18CollateralRules(page, "ThresholdEdit")))
            page.AddError(*error, page.Control(QStringLiteral("ThresholdEdit")));
    }
};

// --- the selection of securities ---

const QString kIdentifierCaption_Order18CollateralRules = QStringLiteral("Идентификатор раздела счёта депо");
// The captions are shared by the declared checks and by the cross check, so that one field is
// named alike in both kinds of error.
const QString kAccountCaption_Order18CollateralRules = QStringLiteral("Счет депо подбора");
const QString kSectionCaption_Order18CollateralRules = QStringLiteral("Код раздела / субсчет подбора");

class TOrder18SelectionRules : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The sum affects only the list's quantities, and only once the user has left it; its
        // other events end here.
        if (control == QLatin1String("SumRequiredEdit")) {
            if (event == TControlEvent::Left)
                UpdateQuantityRequired(page);
            return;
        }
        if (event != TControlEvent::Changed)
            return;
        // This runs even while the body is being read, unlike the checks below, because the
        // section's lookup must follow whatever account is now shown.
        if (control == QLatin1String("AccountCodeEdit"))
            SetSectionLookup(page);
        if (control == QLatin1String("AccountCodeEdit") || control == QLatin1String("SectionCodeEdit")
            || control == QLatin1String("SectionIdentCodeEdit")) {
            // The body being read shows its values one by one: the checks wait for all.
            if (page.OpeningBody())
                return;
            // Account, section and identifier depend on one another, so a change in one of them
            // declares the checks of all three again before the edits are marked.
            SetAccountSectionChecks(page);
            page.MarkEdits();
        }
    }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        // The values are in place by now, so the section's lookup gets the account that was read
        // and the list gets its requirement from the sum that was read.
        SetInitiatorLookups(page);
        SetSectionLookup(page);
        UpdateQuantityRequired(page);
    }

    void PageEntered(TfrmDescribedPage& page) const override
    {
        // The initiator comes from the document's parameters and not from this page, so the
        // lookups are bound again at each entry to take its present value.
        SetInitiatorLookups(page);
        SetSectionLookup(page);
    }

    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        // This covers what the Changed events skipped while the body was being read: the checks
        // are chosen here from the values then shown.
        SetAccountSectionChecks(page);
        UpdateQuantityRequired(page);
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        CheckChars_Order18CollateralRules(page, "AccountCodeEdit", kOrder18AccountChars,
                                          kAccountCaption_Order18CollateralRules);
        CheckChars_Order18CollateralRules(page, "SectionCodeEdit", kOrder18AccountChars,
                                          kSectionCaption_Order18CollateralRules);
        if (Order18SelectionSourceEmpty(Text_Order18CollateralRules(page, "SectionIdentCodeEdit"),
                                        Text_Order18CollateralRules(page, "AccountCodeEdit"),
                                        Text_Order18CollateralRules(page, "SectionCodeEdit")))
            page.AddErrorForControls(Order18SelectionSourceMessage(),
                                     {page.Control(QStringLiteral("SectionIdentCodeEdit")),
                                      page.Control(QStringLiteral("AccountCodeEdit")),
                                      page.Control(QStringLiteral("SectionCodeEdit"))});
        // The requirement is renewed just before the list is checked, so the rows are judged by
        // the sum now shown even if its edit has not been left yet. Swapping these two calls could
        // judge them by an older sum.
        UpdateQuantityRequired(page);
        CheckList_Order18CollateralRules(page, "SecuritiesFrame");
    }

private:
    static QString Initiator(const TfrmDescribedPage& page)
    {
        // Without a parameter store the initiator is an empty text. The lookups still bind it, so
        // their condition on the person stays in force and is not dropped.
        return page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")).trimmed() : QString();
    }

    static void SetInitiatorLookups(TfrmDescribedPage& page)
    {
        const QString initiator = Initiator(page);
        if (auto* account = page.Control<TDBCodeEdit>(QStringLiteral("AccountCodeEdit"))) {
            account->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {initiator});
            account->CaptionDialog = QStringLiteral("Счета депонента %1").arg(initiator);
        }
        if (auto* identifier = page.Control<TDBCodeEdit>(QStringLiteral("SectionIdentCodeEdit"))) {
            // The statement builds section_id_name, the field that the page's table names as the
            // identifier's name. An account 100 with a section 20, for example, gives "100 / 20".
            identifier->SetBoundLookup(QStringLiteral("select *, account_code || ' / ' || section_code section_id_name "
                                                      "from sections where person_code = :p0 "),
                                       {initiator});
            identifier->CaptionDialog = QStringLiteral("Идентификаторы разделов депонента %1").arg(initiator);
        }
    }

    static void SetSectionLookup(TfrmDescribedPage& page)
    {
        const QString initiator = Initiator(page);
        const QString account = Text_Order18CollateralRules(page, "AccountCodeEdit");
        if (auto* section = page.Control<TDBCodeEdit>(QStringLiteral("SectionCodeEdit"))) {
            // Both values are bound by position, the initiator as :p0 and the account as :p1, so
            // the list must keep this order. An empty account is bound too, and the lookup does
            // not widen to all sections of the initiator.
            section->SetBoundLookup(
                QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                {initiator, account});
            section->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(initiator, account);
        }
    }

    static void SetAccountSectionChecks(TfrmDescribedPage& page)
    {
        // These are the columns of the body, not the names of the controls, because checks are
        // declared and deleted by field.
        const QString identifier = QStringLiteral("section_id");
        const QString account = QStringLiteral("dep_acc_c");
        const QString section = QStringLiteral("sec_c");
        // This takes away every check of the three fields, including the numeral and length
        // checks, which is why those are added again below on each call. Leaving out the deletion
        // would keep a field disabled or required after the value that caused it was cleared.
        page.DeleteChecksOfFields({identifier, account, section});
        // The first argument tells whether the account is filled and the second whether the
        // identifier is. Both are plain booleans, so swapping them would compile and choose the
        // wrong checks.
        const TOrder18SelectionChecks checks =
            Order18SelectionChecks(!Text_Order18CollateralRules(page, "AccountCodeEdit").isEmpty(),
                                   !Text_Order18CollateralRules(page, "SectionIdentCodeEdit").isEmpty());
        if (checks.identifierDisabled)
            page.AddDisabledCheck(identifier, kIdentifierCaption_Order18CollateralRules);
        if (checks.sectionRequired)
            page.AddRequiredCheck(section, kSectionCaption_Order18CollateralRules);
        if (checks.accountDisabled)
            page.AddDisabledCheck(account, kAccountCaption_Order18CollateralRules);
        if (checks.sectionDisabled)
            page.AddDisabledCheck(section, kSectionCaption_Order18CollateralRules);
        // From here on the checks do not depend on which fields are filled. The lengths 8, 12 and
        // 17 repeat those in the page's field table, and the two places must be changed together.
        page.AddOnlyNumeralsCheck(identifier, kIdentifierCaption_Order18CollateralRules);
        page.AddLengthCheck(identifier, kIdentifierCaption_Order18CollateralRules, 8);
        page.AddLengthCheck(account, kAccountCaption_Order18CollateralRules, 12);
        page.AddLengthCheck(section, kSectionCaption_Order18CollateralRules, 17);
    }

    static void UpdateQuantityRequired(TfrmDescribedPage& page)
    {
        // An empty sum makes the quantities required, as the rows are then the only measure of
        // what to select; a sum such as 1000.00 lifts that. The flag is passed on in both cases,
        // so an earlier requirement does not linger.
        if (auto* list = page.Control<TOrder18GETSecuritiesFrame>(QStringLiteral("SecuritiesFrame")))
            list->SetQuantityRequired(Order18QuantityRequired(Text_Order18CollateralRules(page, "SumRequiredEdit")));
    }
};

} // namespace

const IPageRules& Order18BasketRules(bool publicLocked)
{
    // Function-local statics are built on the first call, so the page tables, themselves
    // initialised at namespace scope in another source file, can take these addresses whatever the
    // order of initialisation. The objects last until the program ends, and both variants are made
    // together whichever is asked for.
    static const TOrder18BasketRules locked(true), open(false);
    return publicLocked ? locked : open;
}

const IPageRules& Order18CreditorRules()
{
    // Also a local static, for the same reason: the creditor's table stores the address during its
    // own initialisation.
    static const TOrder18CreditorRules rules;
    return rules;
}

const IPageRules& Order18SelectionRules()
{
    // The selection's table keeps this address, so the object must outlive every page made from
    // it.
    static const TOrder18SelectionRules rules;
    return rules;
}
