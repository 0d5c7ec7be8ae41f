/*
 * Edits one resource distribution together with its deal groups, which live in a separate dataset.
 * The format given at construction decides which controls exist; the others stay null, so later
 * code tests the format or the pointer. SetInitiator comes before SetDataSet, which binds the
 * lookups, filters the groups to the row and remembers them for a cancel. Changes in the edits
 * redeclare the checks that depend on filled values, and SyntaxCheck adds the rules that span
 * several fields. In a batch check the values come from the dataset and the lookups are left
 * alone.
 */
#include "pages/orders-operations/marking/Order18MARKMarkupForm.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-operations/marking/Order18MARKAgreementsFrame.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// These column names are also the keys of FEdits, which is how Shown and the error reports get
// from a column to its control.
const QString kAccount_Order18MARKMarkup = QStringLiteral("acc_code");
const QString kSection_Order18MARKMarkup = QStringLiteral("section_code");
const QString kSecurity_Order18MARKMarkup = QStringLiteral("security_code");
const QString kQuantity_Order18MARKMarkup = QStringLiteral("quantity1");
const QString kPriority_Order18MARKMarkup = QStringLiteral("priority");
const QString kMarkType_Order18MARKMarkup = QStringLiteral("mark_type");
const QString kRule_Order18MARKMarkup = QStringLiteral("rule");
const QString kAccDelivery_Order18MARKMarkup = QStringLiteral("acc_delivery");
const QString kSecDelivery_Order18MARKMarkup = QStringLiteral("sec_delivery");
const QString kSectionId_Order18MARKMarkup = QStringLiteral("mark_section_id");
const QString kCorrSectionId_Order18MARKMarkup = QStringLiteral("mark_corr_sec_id");

const QString kAccountCaption_Order18MARKMarkup = QStringLiteral("Счёт депо");
const QString kSectionCaption_Order18MARKMarkup = QStringLiteral("Раздел счета депо");
const QString kSecurityCaption_Order18MARKMarkup = QStringLiteral("Код ценной бумаги");
const QString kAccDeliveryCaption_Order18MARKMarkup = QStringLiteral("Счёт депо поставки");
const QString kSecDeliveryCaption_Order18MARKMarkup = QStringLiteral("Раздел счёта депо поставки");
const QString kSectionIdCaption_Order18MARKMarkup = QStringLiteral("Идентификатор раздела");
const QString kCorrSectionIdCaption_Order18MARKMarkup = QStringLiteral("Идентификатор раздела поставки");

// The participant's accounts, his sections of one account, all his sections by identifier.
const QString kAccountsSql_Order18MARKMarkup =
    QStringLiteral("select account_code, account_type from accounts where person_code = :p0 order by account_code");
// Takes two values in this order, the initiator and then the account; both section lookups, source
// and delivery, pass them so.
const QString kSectionsSql_Order18MARKMarkup =
    QStringLiteral("select section_code, section_type from sections where person_code = :p0 and account_code = :p1 "
                   "order by section_code");
// The joined name lets one text show where an identifier belongs: account A with section B reads
// "A / B".
const QString kIdentifiersSql_Order18MARKMarkup =
    QStringLiteral("select section_id, account_code || ' / ' || section_code as section_id_name, account_code, "
                   "section_code from sections where person_code = :p0 order by section_id");

const PageBuilder::TLookupColumn kAccountColumns_Order18MARKMarkup[] = {
    {.field = "account_type", .caption = "Тип счёта"}};
const PageBuilder::TLookupColumn kSectionColumns_Order18MARKMarkup[] = {
    {.field = "section_type", .caption = "Тип раздела"}};
const PageBuilder::TLookupColumn kIdentifierColumns_Order18MARKMarkup[] = {
    {.field = "account_code", .caption = "Номер счета"}, {.field = "section_code", .caption = "Номер раздела"}};

// No query is given here, because it needs the initiator's code, which is not known while the form
// is being built; PersonLookups binds it later.
TDBCodeEdit* AccountEdit_Order18MARKMarkup(QWidget* parent, const QString& name, const QString& field)
{
    return PageBuilder::CodeEdit(parent, name, field,
                                 {.length = 12,
                                  .codeField = QStringLiteral("account_code"),
                                  .nameField = QStringLiteral("account_type"),
                                  .dialogCaption = QStringLiteral("Счета депонента"),
                                  .notFound = QString(),
                                  .codeCaption = QStringLiteral("Счёт"),
                                  .nameCaption = QStringLiteral("Тип счёта")});
}

// The sections depend on the chosen account, so the query is bound by AccountCodeEdChange or
// DeliverySectionLookup and bound again when that account changes.
TDBCodeEdit* SectionEdit_Order18MARKMarkup(QWidget* parent, const QString& name, const QString& field)
{
    return PageBuilder::CodeEdit(parent, name, field,
                                 {.length = 17,
                                  .codeField = QStringLiteral("section_code"),
                                  .nameField = QStringLiteral("section_type"),
                                  .dialogCaption = QStringLiteral("Разделы"),
                                  .notFound = QString(),
                                  .codeCaption = QStringLiteral("Раздел счёта"),
                                  .nameCaption = QStringLiteral("Тип раздела")});
}

// Serves the source and the delivery identifier alike. The joined name goes to the name edit
// beside the code, while the lookup has the account and the section as columns of their own.
TDBCodeEdit* IdentifierEdit_Order18MARKMarkup(QWidget* parent, const QString& name, const QString& field)
{
    return PageBuilder::CodeEdit(parent, name, field,
                                 {.length = 8,
                                  .codeField = QStringLiteral("section_id"),
                                  .nameField = QStringLiteral("section_id_name"),
                                  .dialogCaption = QStringLiteral("Идентификаторы разделов"),
                                  .notFound = QString(),
                                  .codeCaption = QStringLiteral("Идентификатор"),
                                  .hideName = true,
                                  .columns = kIdentifierColumns_Order18MARKMarkup});
}

} // namespace

TOrder18MARKMarkupForm::TOrder18MARKMarkupForm(QWidget* parent) : TOrder18MARKMarkupForm(parent, TMarkFormat::V1) {}

TOrder18MARKMarkupForm::TOrder18MARKMarkupForm(QWidget* parent, TMarkFormat format)
    : TfrmDirectoryItemBase(parent)
    , FFormat(format)
    , FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("Order18MARKMarkupForm"));
    setWindowTitle(QStringLiteral("Распределение ресурсов"));
    // FFormat must be set by now, since Build chooses the controls by it; the index list is
    // created earlier still, as SetDataSet writes to it without a test.
    Build();
    Prepare();
}

TOrder18MARKMarkupForm::~TOrder18MARKMarkupForm() = default;

void TOrder18MARKMarkupForm::Build()
{
    // True for each format but V1, so a V3 form gets the controls of V2 and the two identifiers on
    // top of them.
    const bool v2 = FFormat != TMarkFormat::V1;
    const bool v3 = FFormat == TMarkFormat::V3;
    auto* grid = new QGridLayout();
    PriorityEd = PageBuilder::DecimalEdit(pnBody, QStringLiteral("PriorityEd"), kPriority_Order18MARKMarkup,
                                          v2 ? 6 : 20, 0);
    PageBuilder::GridRow(*grid, QStringLiteral("Приоритет"), PriorityEd);
    if (v2) {
        QStringList texts, values;
        for (const TMarkChoice& choice : kOrder18MarkTypes) {
            texts << QString::fromUtf8(choice.text);
            values << QString::fromUtf8(choice.value);
        }
        MarkTypeCombo = PageBuilder::ComboBox(pnBody, QStringLiteral("MarkTypeCombo"), kMarkType_Order18MARKMarkup,
                                              texts, values);
        PageBuilder::GridRow(*grid, QStringLiteral("Тип маркирования"), MarkTypeCombo);
        RuleRadioGroup = PageBuilder::Named<TDBRadioGroup>(pnBody, QStringLiteral("RuleRadioGroup"));
        RuleRadioGroup->SetDataSource(nullptr, kRule_Order18MARKMarkup);
        texts.clear();
        values.clear();
        for (const TMarkChoice& choice : kOrder18MarkRulesChoice) {
            texts << QString::fromUtf8(choice.text);
            values << QString::fromUtf8(choice.value);
        }
        RuleRadioGroup->SetItems(texts, values);
        // The buttons are searched for after SetItems has been given the choices; before that
        // there would be no buttons for these choices to connect to.
        for (QRadioButton* button : RuleRadioGroup->findChildren<QRadioButton*>())
            connect(button, &QRadioButton::toggled, this, [this](bool on) {
                // Moving from one rule to another toggles two buttons, the old one off and the new
                // one on. Reacting to the second alone redeclares the delivery checks once per
                // change.
                if (on)
                    ValueChanged(false, true);
            });
        PageBuilder::GridRow(*grid, QStringLiteral("Правило"), RuleRadioGroup);
    }
    if (v3) {
        MarkSectionIdEd = IdentifierEdit_Order18MARKMarkup(pnBody, QStringLiteral("MarkSectionIdEd"),
                                                           kSectionId_Order18MARKMarkup);
        PageBuilder::GridRow(*grid, kSectionIdCaption_Order18MARKMarkup, MarkSectionIdEd,
                             PageBuilder::NameEdit(pnBody, QStringLiteral("MarkSectionIdName"), MarkSectionIdEd));
    }
    AccountCodeEd = AccountEdit_Order18MARKMarkup(pnBody, QStringLiteral("AccountCodeEd"), kAccount_Order18MARKMarkup);
    PageBuilder::GridRow(*grid, kAccountCaption_Order18MARKMarkup, AccountCodeEd);
    SectionCodeEd = SectionEdit_Order18MARKMarkup(pnBody, QStringLiteral("SectionCodeEd"), kSection_Order18MARKMarkup);
    PageBuilder::GridRow(*grid, kSectionCaption_Order18MARKMarkup, SectionCodeEd);
    SecurityCodeEd = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("SecurityCodeEd"), kSecurity_Order18MARKMarkup,
        {.length = 12,
         .codeField = QStringLiteral("security_c"),
         .nameField = QStringLiteral("short_name"),
         .dialogCaption = QStringLiteral("Ценные бумаги"),
         .sql = QStringLiteral("select security_c, short_name from v_securities order by security_c"),
         .notFound = QString(),
         .codeCaption = QStringLiteral("Код ц.б."),
         .nameCaption = QStringLiteral("Краткое наименование")});
    PageBuilder::GridRow(*grid, kSecurityCaption_Order18MARKMarkup, SecurityCodeEd,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("SecurityNameEd"), SecurityCodeEd, 240));
    if (v3) {
        MarkCorrSecIdEd = IdentifierEdit_Order18MARKMarkup(pnBody, QStringLiteral("MarkCorrSecIdEd"),
                                                           kCorrSectionId_Order18MARKMarkup);
        PageBuilder::GridRow(*grid, kCorrSectionIdCaption_Order18MARKMarkup, MarkCorrSecIdEd,
                             PageBuilder::NameEdit(pnBody, QStringLiteral("MarkCorrSecIdName"), MarkCorrSecIdEd));
    }
    if (v2) {
        AccDeliveryEd =
            AccountEdit_Order18MARKMarkup(pnBody, QStringLiteral("AccDeliveryEd"), kAccDelivery_Order18MARKMarkup);
        PageBuilder::GridRow(*grid, kAccDeliveryCaption_Order18MARKMarkup, AccDeliveryEd);
        SecDeliveryEd =
            SectionEdit_Order18MARKMarkup(pnBody, QStringLiteral("SecDeliveryEd"), kSecDelivery_Order18MARKMarkup);
        PageBuilder::GridRow(*grid, kSecDeliveryCaption_Order18MARKMarkup, SecDeliveryEd);
    }
    QuantityEd = PageBuilder::DecimalEdit(pnBody, QStringLiteral("QuantityEd"), kQuantity_Order18MARKMarkup, 20, 0);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество"), QuantityEd);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    AgreementsFrame = new TOrder18MARKAgreementsFrame(pnBody);
    Body()->addWidget(AgreementsFrame, 1);

    // The map copies the pointers, so it is filled after the last control is made. Controls that
    // the format lacks are entered as null: in V1 the rule, for instance, maps to null and Shown
    // then reads the dataset.
    FEdits = {{kAccount_Order18MARKMarkup, AccountCodeEd},     {kSection_Order18MARKMarkup, SectionCodeEd},
              {kSecurity_Order18MARKMarkup, SecurityCodeEd},   {kQuantity_Order18MARKMarkup, QuantityEd},
              {kPriority_Order18MARKMarkup, PriorityEd},       {kMarkType_Order18MARKMarkup, MarkTypeCombo},
              {kRule_Order18MARKMarkup, RuleRadioGroup},       {kAccDelivery_Order18MARKMarkup, AccDeliveryEd},
              {kSecDelivery_Order18MARKMarkup, SecDeliveryEd}, {kSectionId_Order18MARKMarkup, MarkSectionIdEd},
              {kCorrSectionId_Order18MARKMarkup, MarkCorrSecIdEd}};
    // The quantity has a handler of its own in all formats, because it decides on the account
    // checks and on the security check together.
    SetOnChange(QuantityEd, [this] { QuantityEdChange(); });
    SetOnChange(AccountCodeEd, [this] { AccountCodeEdChange(); });
    // In V3 both the source side and the delivery side can be given by an identifier or by an
    // account with its section. A change in one of these edits redeclares the checks of its own
    // side and leaves the other side as it is.
    if (v3) {
        SetOnChange(SectionCodeEd, [this] { ValueChanged(true, false); });
        SetOnChange(MarkSectionIdEd, [this] { ValueChanged(true, false); });
        SetOnChange(SecDeliveryEd, [this] { ValueChanged(false, true); });
        SetOnChange(MarkCorrSecIdEd, [this] { ValueChanged(false, true); });
    }
    // A new delivery account changes the list of sections to choose from in V2 and V3 alike; only
    // V3 also redeclares the delivery checks for it.
    if (v2)
        SetOnChange(AccDeliveryEd, [this] {
            DeliverySectionLookup();
            if (FFormat == TMarkFormat::V3)
                ValueChanged(false, true);
        });
}

// Call this before SetDataSet, which uses both values. The call itself rebuilds no lookup and sets
// no filter, so a later change of initiator does not reach the account lookups until they are
// bound again. The dataset is kept by pointer and must stay alive while the form works with it.
void TOrder18MARKMarkupForm::SetInitiator(const QString& initiatorCode, TDataSet* agreements)
{
    FInitiatorCode = initiatorCode;
    FAgreementDataSet = agreements;
}

// Gives the value the checks should judge. While the form is present the control's text wins,
// since it can be ahead of the field: a quantity just typed counts as filled although the field
// may still be null. Before that, and in a batch check, the dataset's value is taken.
QString TOrder18MARKMarkupForm::Shown(const QString& field) const
{
    const auto* control = dynamic_cast<const IEditControl*>(FEdits.value(field));
    if (control && !InBatchSyntaxCheck() && State() == ovsPresent)
        return control->ShownText();
    TDataSet* d = DataSource()->DataSet();
    // A closed dataset or a column it does not have reads as an empty string, so the rules see an
    // unfilled value instead of a failure.
    const TField* f = d && d->Active() ? d->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

void TOrder18MARKMarkupForm::PersonLookups()
{
    const QString accounts = QStringLiteral("Счета депонента %1").arg(FInitiatorCode);
    AccountCodeEd->SetBoundLookup(kAccountsSql_Order18MARKMarkup, {FInitiatorCode});
    AccountCodeEd->CaptionDialog = accounts;
    // V1 has no delivery account, and the identifiers in the loop below exist in V3 only, hence
    // the tests for null.
    if (AccDeliveryEd) {
        AccDeliveryEd->SetBoundLookup(kAccountsSql_Order18MARKMarkup, {FInitiatorCode});
        AccDeliveryEd->CaptionDialog = accounts;
    }
    for (TDBCodeEdit* identifier : {MarkSectionIdEd, MarkCorrSecIdEd})
        if (identifier)
            identifier->SetBoundLookup(kIdentifiersSql_Order18MARKMarkup, {FInitiatorCode});
}

void TOrder18MARKMarkupForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The lookups serve a user at the controls, so a batch check skips them. They are bound before
    // the test for an open dataset and so are set even when there is no row.
    if (!InBatchSyntaxCheck())
        PersonLookups();
    if (!DataSet || !DataSet->Active())
        return;
    const int markupId = DataSet->FieldByName(QStringLiteral("order_markup_id")).AsInteger();
    // The two identifiers tell the groups which document and distribution they belong to. The
    // agreements frame gets this list, and RestoreAgreements reads the same values when it writes
    // rows back, so both are set before either is used.
    FIndexList->SetIndex(QStringLiteral("order_markup_id"), markupId);
    FIndexList->SetIndex(QStringLiteral("doc_id"), DataSet->FieldByName(QStringLiteral("doc_id")).AsInteger());
    if (FAgreementDataSet && FAgreementDataSet->Active()) {
        // The filter keeps the group dataset to this distribution: for row 7 it is
        // "order_markup_id = 7". It has to be on before the groups are remembered, and it stays on
        // for RestoreAgreements, which deletes the rows it sees.
        FAgreementDataSet->SetFilter(QStringLiteral("order_markup_id = %1").arg(markupId));
        FAgreementDataSet->SetFiltered(true);
        // The copy is taken before the frame gets the dataset, so it holds the groups as they were
        // before the user could change them.
        RememberAgreements();
        AgreementsFrame->SetIndexList(FIndexList.get());
        AgreementsFrame->SetDataSet(FAgreementDataSet);
        AgreementsFrame->SetReadOnly(ReadOnly());
    }
    if (InBatchSyntaxCheck()) {
        // The checks that follow the row's values are declared for each row the list walks.
        SetMarkupAccountChecks();
        SetMarkupSecurityCheck();
        if (FFormat != TMarkFormat::V1)
            SetDeliveryChecks();
    } else {
        // Both are called directly, so the section lookups match the accounts just loaded without
        // relying on a change event from the edits.
        AccountCodeEdChange();
        DeliverySectionLookup();
    }
}

void TOrder18MARKMarkupForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    SetMarkupAccountChecks();
    AddRequiredCheck(kPriority_Order18MARKMarkup, QStringLiteral("Приоритет"));
    SetMarkupSecurityCheck();
    if (FFormat != TMarkFormat::V1) {
        AddRequiredCheck(kMarkType_Order18MARKMarkup, QStringLiteral("Тип маркирования"));
        SetDeliveryChecks();
    }
    // The marks are refreshed last, when the required and disabled checks are all declared.
    MarkEdits();
}

// Declares the checks of the source account, section and identifier anew for the current values.
// It can be called any number of times, since the old checks of these three fields are dropped
// first; otherwise a field once required would stay required after the quantity or the identifier
// had changed.
void TOrder18MARKMarkupForm::SetMarkupAccountChecks()
{
    TCheckCollection& checks = Checks();
    for (const QString& field : {kSectionId_Order18MARKMarkup, kAccount_Order18MARKMarkup, kSection_Order18MARKMarkup})
        checks.DelChecks(field, nullptr);
    // The rule function gets only whether the quantity, the account and the identifier are filled,
    // not their contents. The lines below turn its answer into checks.
    const TMarkAccountChecks k = Order18MarkAccountChecks(FFormat, Filled(kQuantity_Order18MARKMarkup),
                                                          Filled(kAccount_Order18MARKMarkup),
                                                          Filled(kSectionId_Order18MARKMarkup));
    if (k.accountRequired)
        AddRequiredCheck(kAccount_Order18MARKMarkup, kAccountCaption_Order18MARKMarkup);
    // 12 here and 17 for the section repeat the lengths given to the account and section edits,
    // and the delivery checks use the same pair; change them together.
    checks.AddCheck(kAccount_Order18MARKMarkup, kAccountCaption_Order18MARKMarkup, 12);
    if (k.sectionRequired)
        AddRequiredCheck(kSection_Order18MARKMarkup, kSectionCaption_Order18MARKMarkup);
    checks.AddCheck(kSection_Order18MARKMarkup, kSectionCaption_Order18MARKMarkup, 17);
    // What follows concerns the identifier and the fields it competes with, so the disabled flags
    // are applied in V3 only.
    if (FFormat != TMarkFormat::V3)
        return;
    if (k.identifierDisabled)
        SetCheck(kSectionId_Order18MARKMarkup, kSectionIdCaption_Order18MARKMarkup, ctDisabled);
    if (k.accountDisabled)
        SetCheck(kAccount_Order18MARKMarkup, kAccountCaption_Order18MARKMarkup, ctDisabled);
    if (k.sectionDisabled)
        SetCheck(kSection_Order18MARKMarkup, kSectionCaption_Order18MARKMarkup, ctDisabled);
    SetCheck(kSectionId_Order18MARKMarkup, kSectionIdCaption_Order18MARKMarkup, ctOnlyNumerals);
}

// Kept apart from the account checks because only the quantity and the format matter to it: a
// change of account has no need to touch the security.
void TOrder18MARKMarkupForm::SetMarkupSecurityCheck()
{
    Checks().DelChecks(kSecurity_Order18MARKMarkup, nullptr);
    // The account and the identifier are passed as not filled, since only securityRequired is read
    // from the answer.
    if (Order18MarkAccountChecks(FFormat, Filled(kQuantity_Order18MARKMarkup), false, false).securityRequired)
        AddRequiredCheck(kSecurity_Order18MARKMarkup, kSecurityCaption_Order18MARKMarkup);
}

void TOrder18MARKMarkupForm::SetDeliveryChecks()
{
    if (FFormat == TMarkFormat::V1)
        return;
    TCheckCollection& checks = Checks();
    for (const QString& field : {kAccDelivery_Order18MARKMarkup, kSecDelivery_Order18MARKMarkup,
                                 FFormat == TMarkFormat::V3 ? kCorrSectionId_Order18MARKMarkup
                                                            : kQuantity_Order18MARKMarkup})
        checks.DelChecks(field, nullptr);
    checks.AddCheck(kAccDelivery_Order18MARKMarkup, kAccDeliveryCaption_Order18MARKMarkup, 12);
    checks.AddCheck(kSecDelivery_Order18MARKMarkup, kSecDeliveryCaption_Order18MARKMarkup, 17);
    // The rule goes in by its value, the account and the identifier only as filled or not. Since
    // the rule is read through Shown, a newly chosen button counts at once, before the row is
    // posted.
    const TMarkDeliveryChecks k = Order18MarkDeliveryChecks(FFormat, Shown(kRule_Order18MARKMarkup),
                                                            Filled(kAccDelivery_Order18MARKMarkup),
                                                            Filled(kCorrSectionId_Order18MARKMarkup));
    if (k.accountDisabled)
        SetCheck(kAccDelivery_Order18MARKMarkup, kAccDeliveryCaption_Order18MARKMarkup, ctDisabled);
    if (k.sectionDisabled)
        SetCheck(kSecDelivery_Order18MARKMarkup, kSecDeliveryCaption_Order18MARKMarkup, ctDisabled);
    if (k.quantityDisabled)
        SetCheck(kQuantity_Order18MARKMarkup, QStringLiteral("Количество"), ctDisabled);
    if (FFormat != TMarkFormat::V3)
        return;
    if (k.identifierDisabled)
        SetCheck(kCorrSectionId_Order18MARKMarkup, kCorrSectionIdCaption_Order18MARKMarkup, ctDisabled);
    SetCheck(kCorrSectionId_Order18MARKMarkup, kCorrSectionIdCaption_Order18MARKMarkup, ctOnlyNumerals);
}

// Common end of the change handlers: the flags choose which side is declared again. Changes that
// arrive before the form is present, such as while a row is loading, are ignored here, and so are
// those in a batch check, where SetDataSet declares the checks for each row itself.
void TOrder18MARKMarkupForm::ValueChanged(bool account, bool delivery)
{
    if (State() != ovsPresent || InBatchSyntaxCheck())
        return;
    if (account)
        SetMarkupAccountChecks();
    if (delivery)
        SetDeliveryChecks();
    MarkEdits();
}

// Unlike the account handler, this one redeclares checks in each format. The delivery checks are
// left out because their rule function does not take the quantity.
void TOrder18MARKMarkupForm::QuantityEdChange()
{
    if (State() != ovsPresent || InBatchSyntaxCheck())
        return;
    SetMarkupAccountChecks();
    SetMarkupSecurityCheck();
    MarkEdits();
}

// Binds the section lookup to the account now shown. It also has to work while SetDataSet is
// loading a row, so it does not ask whether the form is present; ValueChanged makes that test for
// the checks.
void TOrder18MARKMarkupForm::AccountCodeEdChange()
{
    if (InBatchSyntaxCheck())
        return;
    // Trimmed because the account goes into the query as an exact value, where surrounding blanks
    // could keep it from matching.
    const QString account = Shown(kAccount_Order18MARKMarkup).trimmed();
    SectionCodeEd->SetBoundLookup(kSectionsSql_Order18MARKMarkup, {FInitiatorCode, account});
    // With no account chosen there is nothing to name in the title, so the plain one is used.
    SectionCodeEd->CaptionDialog = account.isEmpty()
                                       ? QStringLiteral("Разделы")
                                       : QStringLiteral("Разделы депонента %1, на счёте %2").arg(FInitiatorCode, account);
    if (FFormat == TMarkFormat::V3)
        ValueChanged(true, false);
}

void TOrder18MARKMarkupForm::DeliverySectionLookup()
{
    // SetDataSet calls this for each format, and V1 has no delivery section, so the null test is
    // what lets V1 through.
    if (!SecDeliveryEd || InBatchSyntaxCheck())
        return;
    const QString account = Shown(kAccDelivery_Order18MARKMarkup).trimmed();
    SecDeliveryEd->SetBoundLookup(kSectionsSql_Order18MARKMarkup, {FInitiatorCode, account});
    SecDeliveryEd->CaptionDialog = QStringLiteral("Разделы депонента %1, на счёте %2").arg(FInitiatorCode, account);
}

void TOrder18MARKMarkupForm::Report(const QString& text, const QList<QWidget*>& controls)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, kNoPage, controls);
}

// Runs the declared checks first, then the rules that look at characters or at several fields at
// once. A failure does not stop the run, so the user gets the errors of all steps together.
bool TOrder18MARKMarkupForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The steps below report into this one list, so their own results can be ignored and the
    // growth of the list decides: 2 entries before and 4 after means the distribution has failed.
    const int before = checker.ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    CheckAllowedChars(AccountCodeEd, kOrder18MarkAccountChars, kAccountCaption_Order18MARKMarkup, QString());
    CheckAllowedChars(SectionCodeEd, kOrder18MarkAccountChars, kSectionCaption_Order18MARKMarkup, QString());
    // The rule functions give back an error only when something is wrong; an empty result means
    // the rule is met.
    if (const auto error = Order18MarkPriorityError(Shown(kPriority_Order18MARKMarkup)))
        Report(*error, {PriorityEd});
    // The groups belong to the distribution, so a bad group or an empty list fails the whole form
    // through the shared error list.
    AgreementsFrame->SyntaxCheck();
    if (FFormat != TMarkFormat::V1) {
        CheckAllowedChars(AccDeliveryEd, kOrder18MarkAccountChars, kAccDeliveryCaption_Order18MARKMarkup, QString());
        CheckAllowedChars(SecDeliveryEd, kOrder18MarkAccountChars, kSecDeliveryCaption_Order18MARKMarkup, QString());
        if (const auto error = Order18MarkRuleMissingError(Shown(kRule_Order18MARKMarkup)))
            Report(*error, {RuleRadioGroup});
        // The four values are read once, so the exclusion rule and the delivery section rule judge
        // the same state.
        const TMarkExcludeFields fields{Shown(kQuantity_Order18MARKMarkup), Shown(kAccDelivery_Order18MARKMarkup),
                                        Shown(kSecDelivery_Order18MARKMarkup), Shown(kCorrSectionId_Order18MARKMarkup)};
        // The rules know columns, not controls. This maps the columns of an error to the edits, so
        // that one message can point at several of them.
        const auto controlsOf = [this](const QStringList& columns) {
            QList<QWidget*> controls;
            for (const QString& column : columns)
                controls << FEdits.value(column);
            return controls;
        };
        if (const auto error = Order18MarkExcludeRuleError(FFormat, Shown(kRule_Order18MARKMarkup), fields))
            Report(error->text, controlsOf(error->columns));
        if (const auto error = Order18MarkDeliverySectionError(fields.deliveryAccount, fields.deliverySection))
            Report(error->text, controlsOf(error->columns));
        // Only V3 can name the source by an identifier, so only there are the account and the
        // identifier weighed against each other.
        if (FFormat == TMarkFormat::V3)
            if (const auto error =
                    Order18MarkSourceError(Shown(kAccount_Order18MARKMarkup), Shown(kSectionId_Order18MARKMarkup)))
                Report(error->text, controlsOf(error->columns));
    }
    return checker.ListError().Count() == before;
}

// Expects an open dataset already filtered to the distribution. The copy is emptied first, because
// the form can be given one row after another and must not mix their groups.
void TOrder18MARKMarkupForm::RememberAgreements()
{
    FAgreementList.clear();
    TDataSet& d = *FAgreementDataSet;
    for (d.First(); !d.Eof(); d.Next())
        FAgreementList.emplace_back(d.FieldByName(QStringLiteral("order_agr_id")).AsInteger(),
                                    d.FieldByName(QStringLiteral("code")).AsString());
    // The walk ends past the last row, so the cursor is put back to the first one for the frame.
    d.First();
}

// Replaces the current groups with the remembered ones instead of working out the differences. If
// A and B were remembered and the user removed A and added C, then B and C are deleted and A and B
// are appended again.
void TOrder18MARKMarkupForm::RestoreAgreements()
{
    if (!FAgreementDataSet || !FAgreementDataSet->Active())
        return;
    TDataSet& d = *FAgreementDataSet;
    // Settles a row still being edited or inserted, so that the deletion starts with nothing
    // pending.
    d.CheckBrowseMode();
    // Each pass deletes the first row until none is left. The count covers this distribution's
    // rows because the filter from SetDataSet is still on; without it the groups of other
    // distributions would go too.
    while (d.RecordCount() > 0) {
        d.First();
        d.Delete();
    }
    for (const auto& [id, code] : FAgreementList) {
        d.Append();
        // Only the identifier and the code were remembered; the document and the distribution are
        // the same for all the groups and come from the index list.
        d.FieldByName(QStringLiteral("doc_id")).SetAsInteger(FIndexList->GetIndex(QStringLiteral("doc_id")));
        d.FieldByName(QStringLiteral("order_markup_id"))
            .SetAsInteger(FIndexList->GetIndex(QStringLiteral("order_markup_id")));
        // The row gets its old identifier back, so a cancelled edit leaves the groups with the
        // identifiers they had.
        d.FieldByName(QStringLiteral("order_agr_id")).SetAsInteger(id);
        d.FieldByName(QStringLiteral("code")).SetAsString(code);
        d.Post();
    }
    d.First();
}

void TOrder18MARKMarkupForm::CancelEdit()
{
    TfrmDirectoryItemBase::CancelEdit();
    // The base cancels the distribution's own row, while the groups are in another dataset and
    // have to be put back separately. The flag is cleared afterwards, or IsDataChanged would go on
    // reporting a change that has been undone.
    if (AgreementsFrame->Modified()) {
        RestoreAgreements();
        AgreementsFrame->SetModified(false);
    }
}

bool TOrder18MARKMarkupForm::IsDataChanged()
{
    // A change in the groups alone leaves the distribution's row untouched, so the base cannot see
    // it; the frame's flag makes it count.
    return TfrmDirectoryItemBase::IsDataChanged() || AgreementsFrame->Modified();
}
