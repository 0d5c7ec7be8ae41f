/*
 * Edits one SWIFT setting of order 97 and checks it, either for the row the user has open or, in a
 * batch check, from the dataset alone. Build lays out the controls, SetDataSet gives a new row its
 * starting values and binds the lookups, and SetChecks declares the field checks, to which
 * SyntaxCheck adds the errors of Order97SwiftErrors. They read values through Shown, which chooses
 * between control and dataset. A change of account or type rebinds the lookups that depend on it.
 */
#include "pages/orders-operations/reports97/Order97SwiftReportForm.h"

#include "core/data/DataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-operations/reports97/Order97Lookups.h"

#include <QGridLayout>
#include <QGroupBox>

namespace {

// These names serve as dataset columns, as keys of the declared checks and as keys of FEdits.
// Order97SwiftErrors writes the same names as literals, so renaming one here alone would leave its
// errors without a control.
const QString kPriority_Order97Swift = QStringLiteral("s_priority");
const QString kProlong_Order97Swift = QStringLiteral("s_prolong");
const QString kAccount_Order97Swift = QStringLiteral("s_depo_acc_c");
const QString kSection_Order97Swift = QStringLiteral("s_sec_c");
const QString kDirection_Order97Swift = QStringLiteral("s_direction");
const QString kReportType_Order97Swift = QStringLiteral("s_report_type");
const QString kOrderType_Order97Swift = QStringLiteral("s_instr_type");
const QString kSwiftType_Order97Swift = QStringLiteral("s_swift_type");
const QString kOperType_Order97Swift = QStringLiteral("s_oper_type");
const QString kSubstitute_Order97Swift = QStringLiteral("s_sabst_swift_type");

const QString kNotFound_Order97Swift = QStringLiteral("Не найдено в справочнике");

} // namespace

TOrder97SwiftReportForm::TOrder97SwiftReportForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order97SwiftReportForm"));
    setWindowTitle(QStringLiteral("Особенности отправки SWIFT отчетов"));
    SetHelpIndex(QStringLiteral("O97_SWIFT"));
    Build();
    Prepare();
}

TOrder97SwiftReportForm::~TOrder97SwiftReportForm() = default;

// Lookups that depend on the initiator or on another field get an empty statement here and are
// bound in SetDataSet. The change handlers are set last, once the controls they use exist.
void TOrder97SwiftReportForm::Build()
{
    const auto group = [this](const char* name, const char* caption) {
        QGroupBox* box = PageBuilder::GroupBox(pnBody, QString::fromLatin1(name), QString::fromUtf8(caption));
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(2, 1);
        Body()->addWidget(box);
        return grid;
    };
    QGridLayout* order = group("gbOrder", "Порядок обработки");
    PriorityEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("PriorityEdit"), kPriority_Order97Swift, 3, 0);
    PageBuilder::GridRow(*order, QStringLiteral("Приоритет"), PriorityEdit);
    // Texts and values come from the same array and pair up by position, so the user picks "Нет"
    // and the field stores "N".
    ProlongComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("ProlongComboBox"), kProlong_Order97Swift,
                                            O97ComboTexts(kO97Prolong), O97ComboValues(kO97Prolong));
    PageBuilder::GridRow(*order, QStringLiteral("Продолжить обработку"), ProlongComboBox);

    QGridLayout* conditions = group("gbConditions", "Условия поиска");
    AccountCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("AccountCodeEdit"), kAccount_Order97Swift,
                                            {.length = 12,
                                             .codeField = QStringLiteral("ACCOUNT_CODE"),
                                             .nameField = QStringLiteral("ACCOUNT_TYPE"),
                                             .dialogCaption = QStringLiteral("Счета инициатора"),
                                             .sql = {},
                                             .notFound = kNotFound_Order97Swift,
                                             .codeCaption = QStringLiteral("Счёт"),
                                             .nameCaption = QStringLiteral("Тип счёта")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Номер счёта депо"), AccountCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("AccountNameEdit"), AccountCodeEdit));
    // SectionLookup binds this one, since the sections offered depend on the chosen account as
    // well as on the initiator.
    SectionCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("SectionCodeEdit"), kSection_Order97Swift,
                                            {.length = 17,
                                             .codeField = QStringLiteral("SECTION_CODE"),
                                             .nameField = QStringLiteral("SECTION_TYPE"),
                                             .dialogCaption = QStringLiteral("Разделы инициатора"),
                                             .sql = {},
                                             .notFound = kNotFound_Order97Swift,
                                             .codeCaption = QStringLiteral("Раздел счёта"),
                                             .nameCaption = QStringLiteral("Тип раздела")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Раздел счета депо"), SectionCodeEdit);
    DirectionComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("DirectionComboBox"), kDirection_Order97Swift,
                                              O97ComboTexts(kO97Directions), O97ComboValues(kO97Directions));
    PageBuilder::GridRow(*conditions, QStringLiteral("Направление"), DirectionComboBox);
    // The lookups of report type and order type are each bound with the other's value, so
    // TypeLookups handles them together.
    ReportTypeCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("ReportTypeCodeEdit"), kReportType_Order97Swift,
                                               {.length = 5,
                                                .codeField = QStringLiteral("order_type_id"),
                                                .nameField = QStringLiteral("name"),
                                                .dialogCaption = QStringLiteral("Типы отчетов"),
                                                .sql = {},
                                             .notFound = kNotFound_Order97Swift,
                                                .codeCaption = QStringLiteral("Тип")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Тип отчета/документа"), ReportTypeCodeEdit);
    OrderTypeCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("OrderTypeCodeEdit"), kOrderType_Order97Swift,
                                              {.length = 8,
                                               .codeField = QStringLiteral("order_type_id"),
                                               .nameField = QStringLiteral("order_name"),
                                               .dialogCaption = QStringLiteral("Типы поручений"),
                                               .sql = {},
                                             .notFound = kNotFound_Order97Swift,
                                               .codeCaption = QStringLiteral("Тип"),
                                               .keepCase = true});
    PageBuilder::GridRow(*conditions, QStringLiteral("Тип поручения"), OrderTypeCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("OrderTypeNameEdit"), OrderTypeCodeEdit));
    // This statement takes no other field into account, so a SWIFT type that does not fit the
    // report type can be picked; Order97SwiftErrors reports it.
    SwiftTypeCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("SwiftTypeCodeEdit"), kSwiftType_Order97Swift,
                                              {.length = 5,
                                               .codeField = QStringLiteral("code"),
                                               .nameField = QStringLiteral("name"),
                                               .dialogCaption = QStringLiteral("Типы SWIFT сообщений"),
                                               .sql = O97SwiftTypesSql(),
                                               .notFound = kNotFound_Order97Swift,
                                               .codeCaption = QStringLiteral("Тип")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Тип SWIFT сообщения"), SwiftTypeCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("SwiftTypeNameEdit"), SwiftTypeCodeEdit));

    QGridLayout* actions = group("gbActions", "Действия");
    OperTypeComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("OperTypeComboBox"), kOperType_Order97Swift,
                                             O97ComboTexts(kO97SwiftOperTypes), O97ComboValues(kO97SwiftOperTypes));
    PageBuilder::GridRow(*actions, QStringLiteral("Тип действия"), OperTypeComboBox);
    SabstSwiftTypeCodeEdit =
        PageBuilder::CodeEdit(pnBody, QStringLiteral("SabstSwiftTypeCodeEdit"), kSubstitute_Order97Swift,
                              {.length = 5,
                               .codeField = QStringLiteral("code"),
                               .nameField = QStringLiteral("name"),
                               .dialogCaption = QStringLiteral("Типы SWIFT сообщений"),
                               .sql = O97SubstituteSwiftTypesSql(),
                               .notFound = kNotFound_Order97Swift,
                               .codeCaption = QStringLiteral("Тип")});
    PageBuilder::GridRow(*actions, QStringLiteral("Тип замещающего SWIFT сообщения"), SabstSwiftTypeCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("SabstSwiftTypeNameEdit"), SabstSwiftTypeCodeEdit));

    // Links each column to its control, for Shown and for placing errors. A column left out would
    // make Shown read the dataset instead of the control and give its errors a null widget.
    FEdits = {{kPriority_Order97Swift, PriorityEdit},           {kProlong_Order97Swift, ProlongComboBox},
              {kAccount_Order97Swift, AccountCodeEdit},         {kSection_Order97Swift, SectionCodeEdit},
              {kDirection_Order97Swift, DirectionComboBox},     {kReportType_Order97Swift, ReportTypeCodeEdit},
              {kOrderType_Order97Swift, OrderTypeCodeEdit},     {kSwiftType_Order97Swift, SwiftTypeCodeEdit},
              {kOperType_Order97Swift, OperTypeComboBox},       {kSubstitute_Order97Swift, SabstSwiftTypeCodeEdit}};
    SetOnChange(AccountCodeEdit, [this] { AccountChanged(); });
    // Skipped during a batch check and outside ovsPresent, when Shown reads the dataset and not
    // the controls, so there is no typed value to rebind from.
    SetOnChange(ReportTypeCodeEdit, [this] {
        if (!InBatchSyntaxCheck() && State() == ovsPresent)
            TypeLookups();
    });
    SetOnChange(OrderTypeCodeEdit, [this] {
        if (!InBatchSyntaxCheck() && State() == ovsPresent)
            TypeLookups();
    });
}

// Reads the configuration on the first call and returns the kept copy afterwards, so checking many
// rows with one form costs one read.
const TO97Config& TOrder97SwiftReportForm::Config()
{
    if (!FConfig)
        FConfig = ReadO97Config();
    return *FConfig;
}

// Gives the text being edited while the user has the row open, and the stored value otherwise.
// Without an active dataset or a matching field the result is an empty string.
QString TOrder97SwiftReportForm::Shown(const QString& field) const
{
    QWidget* widget = FEdits.value(field);
    const auto* control = dynamic_cast<const IEditControl*>(widget);
    // Combo boxes go to the dataset, because they display a caption such as "Направлять" where the
    // rules need the stored "1".
    if (control && !dynamic_cast<const TDBComboBox*>(widget) && !InBatchSyntaxCheck() && State() == ovsPresent)
        return control->ShownText();
    TDataSet* d = DataSource()->DataSet();
    const TField* f = d && d->Active() ? d->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

// A batch check writes no defaults and rebinds no lookups, so checking leaves the row's values
// alone. Outside a batch, FInitiatorCode must be set before the call, since the lookups are bound
// with it.
void TOrder97SwiftReportForm::SetDataSet(TDataSet* DataSet)
{
    const bool bind = !InBatchSyntaxCheck();
    if (bind && DataSet && DataSet->Active()) {
        const bool editing = DataSet->State() == dsEdit || DataSet->State() == dsInsert;
        // The values are written before the base class takes the dataset. With a RecordCount of 3
        // the row gets priority 3, "N" and "1"; on a later call it is no longer new and keeps what
        // the user entered.
        if (Order97IsNewRow(editing, DataSet->FieldByName(kPriority_Order97Swift).AsInteger())) {
            const TO97NewSwiftReport setting = Order97NewSwiftReport(DataSet->RecordCount());
            DataSet->FieldByName(kPriority_Order97Swift).SetAsInteger(setting.priority);
            DataSet->FieldByName(kProlong_Order97Swift).SetAsString(setting.prolong);
            DataSet->FieldByName(kOperType_Order97Swift).SetAsString(setting.operType);
        }
    }
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet || !DataSet->Active())
        return;
    if (bind) {
        // The priority goes with the row's place in the list, so it is shown but not typed here.
        PriorityEdit->setReadOnly(true);
        AccountCodeEdit->SetBoundLookup(O97AccountsSql(), {FInitiatorCode});
        AccountCodeEdit->CaptionDialog = QStringLiteral("Счета инициатора %1").arg(FInitiatorCode);
        SectionLookup();
        TypeLookups();
    } else {
        // Whether the section is open depends on this row's account, so a batch has to settle it
        // again for the dataset passed in.
        SectionCheck();
    }
}

// Declares the checks that look at one field; those that compare fields come from
// Order97SwiftErrors. The SWIFT type must be filled and found, while the substitute has no
// required check because a setting may do without it.
void TOrder97SwiftReportForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kProlong_Order97Swift, QStringLiteral("Продолжить обработку"));
    AddRequiredCheck(kSwiftType_Order97Swift, QStringLiteral("Тип SWIFT сообщения"));
    AddRequiredCheck(kOperType_Order97Swift, QStringLiteral("Тип действия"));
    SetCheck(kSwiftType_Order97Swift, QStringLiteral("Тип SWIFT сообщения"), ctCodeEditFound);
    SetCheck(kSubstitute_Order97Swift, QStringLiteral("Тип замещающего SWIFT сообщения"), ctCodeEditFound);
    if (DataSet && DataSet->Active())
        SectionCheck();
    MarkEdits();
}

// A blank account locks the section and a filled one opens it. The old check is removed first, so
// that the answer for an earlier account does not remain beside the new one.
void TOrder97SwiftReportForm::SectionCheck()
{
    Checks().DelChecks(kSection_Order97Swift, nullptr);
    SetCheck(kSection_Order97Swift, QStringLiteral("Раздел счета депо"),
             Shown(kAccount_Order97Swift).trimmed().isEmpty() ? ctDisabled : ctEnabled);
}

// The account may be blank here. The binding holds the value of this moment, so it must be renewed
// when the account changes, as AccountChanged does.
void TOrder97SwiftReportForm::SectionLookup()
{
    BindO97SectionLookup(*SectionCodeEdit, FInitiatorCode, Shown(kAccount_Order97Swift).trimmed());
}

// Crosses the two values: report types are bound with the chosen order type, and order types with
// the chosen report type. A change of either one therefore calls for this method.
void TOrder97SwiftReportForm::TypeLookups()
{
    BindO97ReportTypeLookup(*ReportTypeCodeEdit, Shown(kOrderType_Order97Swift).trimmed());
    BindO97OrderTypeLookup(*OrderTypeCodeEdit, Shown(kReportType_Order97Swift).trimmed());
}

// Acts on a change in the open row and not on values that pass through in a batch. The section's
// lookup and check are renewed before the controls are marked, so the marks follow the new
// account.
void TOrder97SwiftReportForm::AccountChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    SectionLookup();
    SectionCheck();
    MarkEdits();
}

// The base class runs first, then the rules over several fields add their errors. The result is
// whether the shared error list grew, so errors already in it do not make this row fail.
bool TOrder97SwiftReportForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Taken before the base call, so that the errors it lists count too.
    const int before = checker.ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    // Direction, prolonging and action are not copied, because Order97SwiftErrors has no rule for
    // them.
    TO97SwiftValues setting;
    setting.priority = Shown(kPriority_Order97Swift);
    setting.account = Shown(kAccount_Order97Swift);
    setting.section = Shown(kSection_Order97Swift);
    setting.reportType = Shown(kReportType_Order97Swift);
    setting.orderType = Shown(kOrderType_Order97Swift);
    setting.swiftType = Shown(kSwiftType_Order97Swift);
    setting.substituteSwiftType = Shown(kSubstitute_Order97Swift);
    // The column named in the error leads back to its control: "s_priority" gives PriorityEdit.
    for (const TO97Error& error : Order97SwiftErrors(setting, Config()))
        checker.AddErrorInList(etError, error.text, kNoPage, FEdits.value(error.field));
    return checker.ListError().Count() == before;
}
