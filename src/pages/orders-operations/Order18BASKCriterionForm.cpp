/*
 * Builds the editor of one basket criterion and checks that criterion before it is accepted. The
 * constructor creates the controls and their lookups, SetDataSet binds a row, and SetChecks
 * declares the simple checks that SyntaxCheck then extends with comparisons against the security
 * directory and the other rows. Errors go into the shared order checker's list, and success is
 * judged by whether that list has grown. Control events also write to the row: choosing a rule may
 * clear the discount, and choosing a security fills in its ISIN.
 */
#include "pages/orders-operations/Order18BASKCriterionForm.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "pages/orders-operations/Order18CollateralRules.h"
#include "pages/orders-operations/Order18Rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Shared by the control bindings, the declared checks and the direct field access, which must all
// name the same field.
const QString kPriority_Order18BASKCriterion = QStringLiteral("priority");
const QString kRule_Order18BASKCriterion = QStringLiteral("rule");
const QString kDiscount_Order18BASKCriterion = QStringLiteral("discount");
const QString kNotFound_Order18BASKCriterion = QStringLiteral("Не найден в справочнике");
const QString kSecurityCaption_Order18BASKCriterion = QStringLiteral("Код ценной бумаги");
// The security dialog's columns after the code and the name.
const PageBuilder::TLookupColumn kSecurityColumns_Order18BASKCriterion[] = {
    {.field = "isin_code", .caption = "ISIN"},
    {.field = "issue_type", .caption = "Вид ц.б."},
    {.field = "issuer_code", .caption = "Эмитент"},
};

// The event handlers below ask this before they write, because a row that is only being browsed
// must not be changed by them.
bool Editing_Order18BASKCriterion(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

// Adds to the checker shared by the whole order, so the list can already hold errors from
// elsewhere.
void Report_Order18BASKCriterion(const QString& text, QWidget* control)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, kNoPage, control);
}

} // namespace

TOrder18BASKCriterionForm::TOrder18BASKCriterionForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order18BASKCriterionForm"));
    setWindowTitle(QStringLiteral("Требования к ц/б корзины"));
    auto* grid = new QGridLayout();
    PriorityEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("PriorityEdit"), kPriority_Order18BASKCriterion, 6, 0);
    RuleRadioGroup = PageBuilder::Named<TDBRadioGroup>(pnBody, QStringLiteral("RuleRadioGroup"));
    RuleRadioGroup->SetDataSource(nullptr, kRule_Order18BASKCriterion);
    // Texts and stored values are paired by position: the first item stores "Y", the second "N".
    RuleRadioGroup->SetItems({QStringLiteral("Включить"), QStringLiteral("Исключить")},
                             {QStringLiteral("Y"), QStringLiteral("N")});
    // Two columns: the items side by side.
    if (QLayout* old = RuleRadioGroup->layout()) {
        // A widget takes a new layout only once the old one is gone. Deleting a layout leaves its
        // widgets alive, as they belong to the group, so the buttons collected here can be placed
        // again.
        const QList<QRadioButton*> buttons = RuleRadioGroup->findChildren<QRadioButton*>();
        delete old;
        auto* row = new QHBoxLayout(RuleRadioGroup);
        row->setContentsMargins(4, 2, 4, 2);
        for (QRadioButton* button : buttons) {
            row->addWidget(button);
            connect(button, &QRadioButton::toggled, this, [this](bool on) {
                // Switching the choice toggles two buttons, one off and one on; reacting to the
                // one turned on updates the discount once.
                if (on)
                    UpdateDiscountState();
            });
        }
    }
    // The statement must keep returning isin_code, issue_type and issuer_code: besides being
    // dialog columns, they are read by SyntaxCheck, and the ISIN also by
    // SecurityCodeCodeEditChange.
    SecurityCodeCodeEdit = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("SecurityCodeCodeEdit"), QStringLiteral("security_code"),
        {.length = 12,
         .codeField = QStringLiteral("security_c"),
         .nameField = QStringLiteral("short_name"),
         .dialogCaption = QStringLiteral("Ценные бумаги"),
         .sql = QStringLiteral("select security_c, short_name, isin_code, issue_type, issuer_code from v_securities "
                               "order by 1"),
         .notFound = kNotFound_Order18BASKCriterion,
         .codeCaption = QStringLiteral("Код ц.б."),
         .nameCaption = QStringLiteral("Краткое наименование"),
         .columns = kSecurityColumns_Order18BASKCriterion});
    auto* securityName = PageBuilder::NameEdit(pnBody, QStringLiteral("SecurityNameEdit"), SecurityCodeCodeEdit, 240);
    // The kinds come from a dictionary table holding several dictionaries, so the statement
    // narrows it to SCLS.
    SecurityTypeCodeEdit = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("SecurityTypeCodeEdit"), QStringLiteral("security_type"),
        {.length = 4,
         .codeField = QStringLiteral("code"),
         .nameField = QStringLiteral("display_value"),
         .dialogCaption = QStringLiteral("Вид ценной бумаги"),
         .sql = QStringLiteral("select partad_code as code, display_value from v_partad_dicts where "
                               "partad_dict_id = 'SCLS' order by 1"),
         .notFound = QString()});
    auto* typeName = PageBuilder::NameEdit(pnBody, QStringLiteral("SecurityTypeNameEdit"), SecurityTypeCodeEdit, 240);
    IssuerCodeCodeEdit = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("IssuerCodeCodeEdit"), QStringLiteral("issuer_code"),
        {.length = 12,
         .codeField = QStringLiteral("person_code"),
         .nameField = QStringLiteral("short_name"),
         .dialogCaption = QStringLiteral("Эмитенты"),
         .sql = QStringLiteral("select person_code, short_name from issuers order by 1"),
         .notFound = kNotFound_Order18BASKCriterion,
         .codeCaption = QStringLiteral("Код эмитента")});
    auto* issuerName = PageBuilder::NameEdit(pnBody, QStringLiteral("IssuerNameEdit"), IssuerCodeCodeEdit, 240);
    IssuerCountryCodeEdit = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("IssuerCountryCodeEdit"), QStringLiteral("issuer_country"),
        {.length = 2,
         .codeField = QStringLiteral("country_code"),
         .nameField = QStringLiteral("short_name"),
         .dialogCaption = QStringLiteral("Страны"),
         .sql = QStringLiteral("select country_code, short_name from countries order by 1"),
         .notFound = QString()});
    auto* countryName = PageBuilder::NameEdit(pnBody, QStringLiteral("IssuerCountryNameEdit"), IssuerCountryCodeEdit, 240);
    IsinEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("IsinEdit"), QStringLiteral("security_isin"), 12);
    PageBuilder::KeepUpperCase(IsinEdit);
    NominalCurrencyCodeEdit = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("NominalCurrencyCodeEdit"), QStringLiteral("nominal_cur"),
        {.length = 3,
         .codeField = QStringLiteral("currency_code"),
         .nameField = QStringLiteral("name"),
         .dialogCaption = QStringLiteral("Валюта"),
         .sql = QStringLiteral("select currency_code, name from currencies order by 1"),
         .notFound = QString()});
    auto* currencyName =
        PageBuilder::NameEdit(pnBody, QStringLiteral("NominalCurrencyNameEdit"), NominalCurrencyCodeEdit, 240);
    // Whether this edit accepts input depends on the chosen rule; UpdateDiscountState decides it.
    DiscountEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("DiscountEdit"), kDiscount_Order18BASKCriterion, 10, 6);
    PriceTypesPriorityEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("PriceTypesPriorityEdit"),
                                                   QStringLiteral("price_types_priority"), 62, kOrder18PriceTypeChars);
    PageBuilder::GridRow(*grid, QStringLiteral("Приоритет"), PriorityEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Включение в корзину"), RuleRadioGroup);
    PageBuilder::GridRow(*grid, kSecurityCaption_Order18BASKCriterion, SecurityCodeCodeEdit, securityName);
    PageBuilder::GridRow(*grid, QStringLiteral("Вид ценной бумаги"), SecurityTypeCodeEdit, typeName);
    PageBuilder::GridRow(*grid, QStringLiteral("Код эмитента"), IssuerCodeCodeEdit, issuerName);
    PageBuilder::GridRow(*grid, QStringLiteral("Страна эмитента"), IssuerCountryCodeEdit, countryName);
    PageBuilder::GridRow(*grid, QStringLiteral("ISIN"), IsinEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Валюта номинала"), NominalCurrencyCodeEdit, currencyName);
    PageBuilder::GridRow(*grid, QStringLiteral("Дисконт"), DiscountEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Приоритет типа цены"), PriceTypesPriorityEdit);
    // The third column, where the names stand, takes the spare width, so the code edits keep their
    // size when the dialog is widened.
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    // Attached once all the controls exist, since the handlers reach for them through members.
    SecurityCodeCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances) { SecurityCodeCodeEditChange(); };
    connect(NominalCurrencyCodeEdit, &TCodeEdit::CodeExit, this, [this] { NominalCurrencyCodeEditExit(); });
    Prepare();
}

TOrder18BASKCriterionForm::~TOrder18BASKCriterionForm()
{
    // The handler captures this form. The destructor's body runs before the child widgets are
    // destroyed, so a code change during their teardown finds no handler to call.
    SecurityCodeCodeEdit->OnCodeChange = nullptr;
}

void TOrder18BASKCriterionForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Follows the base binding, because the discount's state depends on the rule and the data set
    // now in place.
    UpdateDiscountState();
}

void TOrder18BASKCriterionForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kPriority_Order18BASKCriterion, QStringLiteral("Приоритет"));
    AddRequiredCheck(kRule_Order18BASKCriterion, QStringLiteral("Включение в корзину"));
    // This check may report an unknown code by itself, which is why SyntaxCheck looks for the same
    // text before adding its own.
    SetCheck(QStringLiteral("security_code"), kSecurityCaption_Order18BASKCriterion, ctCodeEditFound);
    // Comes after the declarations, so that all three checks are already known.
    MarkEdits();
}

// Reads the bound row rather than the controls. No data set, or a closed one, gives an empty
// string, and trimming makes a value of blanks count as empty in the checks that use it.
QString TOrder18BASKCriterionForm::Value(const char* field) const
{
    TDataSet* d = DataSource()->DataSet();
    return d && d->Active() ? d->FieldByName(QString::fromLatin1(field)).AsString().trimmed() : QString();
}

// Collects every row's priority in list order together with the position of the edited row, and
// leaves the comparison to Order18EarlierRowHolds. Without an active data set the answer is no.
bool TOrder18BASKCriterionForm::PriorityHeldBefore() const
{
    TDataSet* d = DataSource()->DataSet();
    if (!d || !d->Active())
        return false;
    // The rows in the list's order, the edited one with the value it holds now.
    TDataSetClone clone(*d);
    // The bookmark tells which of the clone's rows is the edited one. The rows are read by index
    // from the clone, so the edited data set is not moved.
    const TBookmark current = d->GetBookmark();
    const int column = clone.FieldByName(kPriority_Order18BASKCriterion).Index();
    QStringList priorities;
    // Stays -1 when no row matches the bookmark, which is how a row still being added is
    // recognised.
    int own = -1;
    for (int row = 0; row < clone.RecordCount(); ++row) {
        if (clone.BookmarkAt(row) == current) {
            own = row;
            priorities << Value("priority");
        } else {
            // A null priority is kept as an empty entry, not skipped, so that positions in the
            // list go on matching row numbers.
            priorities << (clone.IsNullAt(row, column) ? QString() : clone.ValueAt(row, column).toString());
        }
    }
    if (own < 0) {
        // A row being added comes after the others.
        own = int(priorities.size());
        // The index is taken before the append and so points at the new last entry: with rows 1,
        // 2, 3 and an added 2, the list is 1, 2, 3, 2 and the own position is 3.
        priorities << Value("priority");
    }
    return Order18EarlierRowHolds(priorities, own);
}

// Runs all the checks without stopping at the first failure, so the user sees every error of the
// row together.
bool TOrder18BASKCriterionForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list may hold errors of other rows already; this count separates them from the ones
    // added below.
    const int before = checker.ListError().Count();
    // The result is not used here, because the errors it lists are counted at the end with the
    // rest.
    TfrmDirectoryItemBase::SyntaxCheck();
    const QString priority = Value("priority");
    if (const auto error = Order18PriorityError(priority))
        Report_Order18BASKCriterion(*error, PriorityEdit);
    // A blank priority is not compared with other rows; its absence is a matter for the declared
    // required check.
    if (!priority.isEmpty() && PriorityHeldBefore())
        Report_Order18BASKCriterion(Order18SamePriorityMessage(), PriorityEdit);
    const QString issuer = Value("issuer_code");
    const QString security = Value("security_code");
    const QString type = Value("security_type");
    const QString isin = Value("security_isin");
    if (!Order18TextAllowed(issuer, kOrder18OwnerChars))
        Report_Order18BASKCriterion(Order18InvalidCharsMessage(QStringLiteral("Код эмитента")), IssuerCodeCodeEdit);
    if (!Order18TextAllowed(security, kOrder18BasketCodeChars))
        Report_Order18BASKCriterion(Order18InvalidCharsMessage(kSecurityCaption_Order18BASKCriterion),
                                    SecurityCodeCodeEdit);
    // Without a security code there is no directory row to compare with, so the kind, issuer and
    // ISIN are not cross-checked.
    if (!security.isEmpty()) {
        // The row's own code is looked up, not the edit's text: the list's
        // check runs over rows this editor may not be showing.
        SecurityCodeCodeEdit->GetInfoWithoutDialogByText(security);
        // Null stands for a code that was not found; the next test treats an inactive dictionary
        // the same way.
        const TDataSet* found = SecurityCodeCodeEdit->Found() ? SecurityCodeCodeEdit->DictionarySQL() : nullptr;
        if (!found || !found->Active()) {
            // The declared check may have told it already: it is told once.
            const QString text = Order18NotFoundMessage(kSecurityCaption_Order18BASKCriterion);
            bool told = false;
            // Starts at the count taken on entry, so the same message left by an earlier row does
            // not silence this row's error.
            for (int i = before; i < checker.ListError().Count() && !told; ++i)
                told = checker.ListError().GetItem(i).Description == text;
            if (!told)
                Report_Order18BASKCriterion(text, SecurityCodeCodeEdit);
        } else {
            // The directory's kind, issuer and ISIN are gathered here to be held against the
            // values entered in the criterion.
            const TOrder18FoundSecurity row{found->FieldByName(QStringLiteral("issue_type")).AsString(),
                                            found->FieldByName(QStringLiteral("issuer_code")).AsString(),
                                            found->FieldByName(QStringLiteral("isin_code")).AsString()};
            for (TOrder18Mismatch mismatch : Order18SecurityMismatches(row, type, issuer, isin)) {
                // Picks the control that disagrees with the security; a mismatch that is neither
                // of kind nor of issuer goes to the ISIN.
                QWidget* other = mismatch == TOrder18Mismatch::Kind     ? static_cast<QWidget*>(SecurityTypeCodeEdit)
                                 : mismatch == TOrder18Mismatch::Issuer ? static_cast<QWidget*>(IssuerCodeCodeEdit)
                                                                        : static_cast<QWidget*>(IsinEdit);
                // Both controls are attached to the error, as either the security or the other
                // value may be the wrong one.
                checker.AddErrorInList(etError, Order18MismatchMessage(mismatch), kNoPage,
                                       QList<QWidget*>{SecurityCodeCodeEdit, other});
            }
        }
    }
    if (const auto error = Order18IsinLengthError(isin))
        Report_Order18BASKCriterion(*error, IsinEdit);
    if (const auto error = Order18DiscountError(Value("discount")))
        Report_Order18BASKCriterion(*error, DiscountEdit);
    if (const auto error = Order18PriceTypesPriorityError(Value("price_types_priority")))
        Report_Order18BASKCriterion(*error, PriceTypesPriorityEdit);
    // Judges the four identifying values together, so it belongs to no single field; the error is
    // attached to the ISIN edit.
    if (const auto error = Order18CriterionIdentityError(security, isin, issuer, type))
        Report_Order18BASKCriterion(*error, IsinEdit);
    // With 2 errors on entry and 3 now the row fails; 2 and 2 passes, whatever the earlier errors
    // were.
    return checker.ListError().Count() == before;
}

// Called on binding and on each choice of a rule, to bring the discount edit, and if needed its
// stored value, into line with the rule.
void TOrder18BASKCriterionForm::UpdateDiscountState()
{
    TDataSet* d = DataSource()->DataSet();
    // The rule is taken from the radio group, not from the data set's field.
    const bool locked = Order18DiscountLocked(RuleRadioGroup->Value());
    // A stored discount is cleared only in a writable row under edit, so opening a locked
    // criterion for viewing leaves its data alone. The null test avoids touching a field that is
    // already empty.
    if (locked && d && d->Active() && !ReadOnly() && Editing_Order18BASKCriterion(*d)
        && !d->FieldByName(kDiscount_Order18BASKCriterion).IsNull())
        d->FieldByName(kDiscount_Order18BASKCriterion).Clear();
    DiscountEdit->setEnabled(!locked);
    // A read-only form keeps the edit enabled but not writable, unless the rule locks it, when it
    // is disabled too.
    DiscountEdit->setReadOnly(locked || ReadOnly());
}

// Copies the ISIN of a newly chosen security into the row, so the two agree when SyntaxCheck
// compares them.
void TOrder18BASKCriterionForm::SecurityCodeCodeEditChange()
{
    TDataSet* d = DataSource()->DataSet();
    // SyntaxCheck looks codes up through this same edit, so the batch test keeps such a lookup
    // from writing into the row. The remaining conditions leave only a found code in a writable
    // row that is being edited.
    if (State() != ovsPresent || InBatchSyntaxCheck() || !d || ReadOnly() || !Editing_Order18BASKCriterion(*d)
        || !SecurityCodeCodeEdit->Found())
        return;
    const TDataSet* found = SecurityCodeCodeEdit->DictionarySQL();
    if (!found || !found->Active())
        return;
    const QString isin = found->FieldByName(QStringLiteral("isin_code")).AsString().trimmed();
    // An ISIN that already agrees ends the handler here, before anything is written.
    if (isin == d->FieldByName(QStringLiteral("security_isin")).AsString().trimmed())
        return;
    WriteShownCode(*SecurityCodeCodeEdit);
    // The directory wins over an ISIN typed earlier; if the directory has none, the row's value is
    // emptied as well.
    d->FieldByName(QStringLiteral("security_isin")).SetAsString(isin);
}

void TOrder18BASKCriterionForm::NominalCurrencyCodeEditExit()
{
    // A blank currency is accepted. An unknown one brings a warning as the edit is left, but
    // nothing here changes the value.
    if (!NominalCurrencyCodeEdit->Text().isEmpty() && !NominalCurrencyCodeEdit->Found())
        MsgWarning(Order18NotFoundMessage(QStringLiteral("Валюта номинала")), NominalCurrencyCodeEdit);
}
