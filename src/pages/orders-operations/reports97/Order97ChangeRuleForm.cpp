/*
 * Edits one rule row in two modes: bound to its controls, or in a batch pass where the same checks
 * run on row after row with nothing bound. SetInitiator comes first, then SetDataSet, which
 * filters the address rows to the rule and either binds and snapshots them or just declares the
 * checks. Every later decision reads its values through Shown, which picks control or dataset by
 * mode. User changes redeclare the dependent checks and lookups, leaving a combo may delete
 * addresses, and CancelEdit rebuilds them from the snapshot.
 */
#include "pages/orders-operations/reports97/Order97ChangeRuleForm.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/reports97/Order97Lookups.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>

namespace {

// Each name serves both as the dataset column and as the key for checks and for FEdits, so a
// control, its checks and its errors meet only while all of them use the same constant.
const QString kPriority_Order97Rule = QStringLiteral("priority");
const QString kProlong_Order97Rule = QStringLiteral("prolong");
const QString kAccount_Order97Rule = QStringLiteral("depo_acc_c");
const QString kSection_Order97Rule = QStringLiteral("sec_c");
const QString kDirection_Order97Rule = QStringLiteral("direction");
const QString kGroup_Order97Rule = QStringLiteral("report_group");
const QString kReportType_Order97Rule = QStringLiteral("report_type");
const QString kOrderType_Order97Rule = QStringLiteral("instr_type");
const QString kOperType_Order97Rule = QStringLiteral("oper_type");
const QString kReceiver_Order97Rule = QStringLiteral("reciv_new");
const QString kSendMode_Order97Rule = QStringLiteral("send_mode");
const QString kBic_Order97Rule = QStringLiteral("reciv_bic");
const QString kNoEncrypt_Order97Rule = QStringLiteral("no_encrypt");
// The address rows carry this column too: SetDataSet filters on it and RestoreEmails writes it
// back. The filter text there spells the name out, so both places must change together.
const QString kKey_Order97Rule = QStringLiteral("order_change_rule_id");

const QString kNotFound_Order97Rule = QStringLiteral("Не найдено в справочнике");

// Callers take the texts and the values from the same table, which keeps the two lists equally
// long and in the same order.
TDBComboBox* Combo_Order97Rule(QWidget* parent, const char* name, const QString& field, const QStringList& texts,
                               const QStringList& values)
{
    return PageBuilder::ComboBox(parent, QString::fromLatin1(name), field, texts, values);
}

} // namespace

// The index list must exist before any SetDataSet call, since that fills it. The form stays its
// owner; the address frame only receives the raw pointer.
TOrder97ChangeRuleForm::TOrder97ChangeRuleForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
    , FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("Order97ChangeRuleForm"));
    setWindowTitle(QStringLiteral("Изменение стандартного порядка формирования и отправки отчетов"));
    SetHelpIndex(QStringLiteral("O97_RULE"));
    Build();
    Prepare();
}

// Defined here because the header only forward-declares TIndexList, and unique_ptr needs the
// complete type to destroy it.
TOrder97ChangeRuleForm::~TOrder97ChangeRuleForm() = default;

// Creates the controls in the order they appear, then registers them in FEdits, then connects the
// handlers. The handlers reach across to other controls, so connecting has to stay after the last
// one is created.
void TOrder97ChangeRuleForm::Build()
{
    // Adds a titled box to the body and returns its grid. Column 2, counted from 0, takes the
    // spare width.
    const auto group = [this](const char* name, const char* caption) {
        QGroupBox* box = PageBuilder::GroupBox(pnBody, QString::fromLatin1(name), QString::fromUtf8(caption));
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(2, 1);
        Body()->addWidget(box);
        return grid;
    };
    QGridLayout* order = group("gbOrder", "Порядок обработки");
    PriorityEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("PriorityEdit"), kPriority_Order97Rule, 3, 0);
    PageBuilder::GridRow(*order, QStringLiteral("Приоритет"), PriorityEdit);
    ProlongComboBox = Combo_Order97Rule(pnBody, "ProlongComboBox", kProlong_Order97Rule, O97ComboTexts(kO97Prolong),
                                        O97ComboValues(kO97Prolong));
    PageBuilder::GridRow(*order, QStringLiteral("Продолжить обработку"), ProlongComboBox);

    QGridLayout* conditions = group("gbConditions", "Условия поиска");
    // The query is left out because it depends on the initiator, which is not known yet during
    // construction; SetDataSet binds it once the row is there.
    AccountCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("AccountCodeEdit"), kAccount_Order97Rule,
                                            {.length = 12,
                                             .codeField = QStringLiteral("ACCOUNT_CODE"),
                                             .nameField = QStringLiteral("ACCOUNT_TYPE"),
                                             .dialogCaption = QStringLiteral("Счета инициатора"),
                                             .sql = {},
                                             .notFound = kNotFound_Order97Rule,
                                             .codeCaption = QStringLiteral("Счёт"),
                                             .nameCaption = QStringLiteral("Тип счёта")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Номер счёта депо"), AccountCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("AccountNameEdit"), AccountCodeEdit));
    // No query here either: the sections offered depend on the initiator and on the account
    // entered, so SectionLookup binds them on opening and again after each account change.
    SectionCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("SectionCodeEdit"), kSection_Order97Rule,
                                            {.length = 17,
                                             .codeField = QStringLiteral("SECTION_CODE"),
                                             .nameField = QStringLiteral("SECTION_TYPE"),
                                             .dialogCaption = QStringLiteral("Разделы инициатора"),
                                             .sql = {},
                                             .notFound = kNotFound_Order97Rule,
                                             .codeCaption = QStringLiteral("Раздел счёта"),
                                             .nameCaption = QStringLiteral("Тип раздела")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Номер раздела / субсчета депо"), SectionCodeEdit);
    DirectionComboBox = Combo_Order97Rule(pnBody, "DirectionComboBox", kDirection_Order97Rule,
                                          O97ComboTexts(kO97Directions), O97ComboValues(kO97Directions));
    PageBuilder::GridRow(*conditions, QStringLiteral("Направление"), DirectionComboBox);
    // Unlike the account and section lists, this one depends on nothing in the row, so its query
    // is fixed at construction.
    ReportGroupCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("ReportGroupCodeEdit"), kGroup_Order97Rule,
                                                {.length = 2,
                                                 .codeField = QStringLiteral("report_group_code"),
                                                 .nameField = QStringLiteral("report_group_name"),
                                                 .dialogCaption = QStringLiteral("Группы отчетов"),
                                                 .sql = Order97ReportGroupsSql(),
                                                 .notFound = kNotFound_Order97Rule,
                                                 .codeCaption = QStringLiteral("Группа"),
                                                 .nameCaption = QStringLiteral("Наименование")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Группа отчетов/документов"), ReportGroupCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("ReportGroupNameEdit"), ReportGroupCodeEdit));
    // The report types offered depend on the order type entered; ReportTypeLookup supplies the
    // query.
    ReportTypeCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("ReportTypeCodeEdit"), kReportType_Order97Rule,
                                               {.length = 5,
                                                .codeField = QStringLiteral("order_type_id"),
                                                .nameField = QStringLiteral("name"),
                                                .dialogCaption = QStringLiteral("Типы отчетов"),
                                                .sql = {},
                                             .notFound = kNotFound_Order97Rule,
                                                .codeCaption = QStringLiteral("Тип"),
                                                .nameCaption = QStringLiteral("Наименование")});
    PageBuilder::GridRow(*conditions, QStringLiteral("Тип отчета/документа"), ReportTypeCodeEdit);
    // The counterpart of the report type: OrderTypeLookup binds the list from the report type
    // entered. This is the one code edit here that sets keepCase.
    OrderTypeCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("OrderTypeCodeEdit"), kOrderType_Order97Rule,
                                              {.length = 8,
                                               .codeField = QStringLiteral("order_type_id"),
                                               .nameField = QStringLiteral("order_name"),
                                               .dialogCaption = QStringLiteral("Типы поручений"),
                                               .sql = {},
                                             .notFound = kNotFound_Order97Rule,
                                               .codeCaption = QStringLiteral("Тип"),
                                               .nameCaption = QStringLiteral("Наименование"),
                                               .keepCase = true});
    PageBuilder::GridRow(*conditions, QStringLiteral("Тип поручения"), OrderTypeCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("OrderTypeNameEdit"), OrderTypeCodeEdit));

    QGridLayout* actions = group("gbActions", "Действия");
    OperTypeComboBox = Combo_Order97Rule(pnBody, "OperTypeComboBox", kOperType_Order97Rule,
                                         O97ComboTexts(kO97OperTypes), O97ComboValues(kO97OperTypes));
    PageBuilder::GridRow(*actions, QStringLiteral("Тип действия"), OperTypeComboBox);
    RecivNewCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("RecivNewCodeEdit"), kReceiver_Order97Rule,
                                             {.length = 12,
                                              .codeField = QStringLiteral("person_code"),
                                              .nameField = QStringLiteral("short_name"),
                                              .dialogCaption = QStringLiteral("Возможные получатели"),
                                              .sql = O97PersonsSql(),
                                              .notFound = kNotFound_Order97Rule});
    PageBuilder::GridRow(*actions, QStringLiteral("Новый получатель"), RecivNewCodeEdit,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("RecivNewNameEdit"), RecivNewCodeEdit));
    SendModeComboBox = Combo_Order97Rule(pnBody, "SendModeComboBox", kSendMode_Order97Rule,
                                         O97ComboTexts(kO97SendModes), O97ComboValues(kO97SendModes));
    PageBuilder::GridRow(*actions, QStringLiteral("Способ отправки"), SendModeComboBox);

    OrderEmailFrame = new TOrderEmailFrame(pnBody);
    OrderEmailFrame->SetEMailIsRequired(true);
    OrderEmailFrame->SetEMailMaxLen(60);
    Body()->addWidget(OrderEmailFrame, 1);

    auto* options = new QGridLayout();
    RecivBICEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("RecivBICEdit"), kBic_Order97Rule, 11);
    PageBuilder::GridRow(*options, QStringLiteral("BIC получателя"), RecivBICEdit);
    NoEncryptComboBox = Combo_Order97Rule(pnBody, "NoEncryptComboBox", kNoEncrypt_Order97Rule,
                                          O97ComboTexts(kO97NoEncrypt), O97ComboValues(kO97NoEncrypt));
    PageBuilder::GridRow(*options, QStringLiteral("Без шифрования"), NoEncryptComboBox);
    options->setColumnStretch(2, 1);
    Body()->addLayout(options);

    // Shown and ControlOf find controls through this map. A bound control missing from it would
    // have its typed but not yet stored text overlooked by the checks, and its errors would be
    // listed without a control. The addresses are not a single field and are handled in ControlOf
    // instead.
    FEdits = {{kPriority_Order97Rule, PriorityEdit},       {kProlong_Order97Rule, ProlongComboBox},
              {kAccount_Order97Rule, AccountCodeEdit},     {kSection_Order97Rule, SectionCodeEdit},
              {kDirection_Order97Rule, DirectionComboBox}, {kGroup_Order97Rule, ReportGroupCodeEdit},
              {kReportType_Order97Rule, ReportTypeCodeEdit}, {kOrderType_Order97Rule, OrderTypeCodeEdit},
              {kOperType_Order97Rule, OperTypeComboBox},   {kReceiver_Order97Rule, RecivNewCodeEdit},
              {kSendMode_Order97Rule, SendModeComboBox},   {kBic_Order97Rule, RecivBICEdit},
              {kNoEncrypt_Order97Rule, NoEncryptComboBox}};

    SetOnChange(AccountCodeEdit, [this] { AccountChanged(); });
    SetOnChange(ReportGroupCodeEdit, [this] { ReportGroupChanged(); });
    SetOnChange(ReportTypeCodeEdit, [this] { ReportTypeChanged(); });
    SetOnChange(OrderTypeCodeEdit, [this] { OrderTypeChanged(); });
    // QComboBox emits activated only for a choice made by the user, so filling the combo from the
    // dataset does not run these handlers.
    connect(OperTypeComboBox, &QComboBox::activated, this, [this] { OperTypeChanged(); });
    connect(SendModeComboBox, &QComboBox::activated, this, [this] { SendModeChanged(); });
    // The work done on leaving these two combos hangs on their FocusOut events, which eventFilter
    // picks up.
    OperTypeComboBox->installEventFilter(this);
    SendModeComboBox->installEventFilter(this);
}

// Runs the exit handler first and then passes the event on to the base, so the combo still gets
// its normal focus handling.
bool TOrder97ChangeRuleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == OperTypeComboBox)
            OperTypeExit();
        else if (watched == SendModeComboBox)
            SendModeExit();
    }
    return TfrmDirectoryItemBase::eventFilter(watched, event);
}

// Call this before SetDataSet, which uses both values for the account and section lookups and the
// address filter. The dataset is not owned and may be null; the code that uses it tests for that
// first.
void TOrder97ChangeRuleForm::SetInitiator(const QString& initiatorCode, TDataSet* emails)
{
    FInitiatorCode = initiatorCode;
    FEmailDataSet = emails;
}

// The value is kept for the life of the form, so a batch pass over many rows reads the
// configuration once. A configuration given through SetConfig beforehand prevents the read
// altogether.
const TO97Config& TOrder97ChangeRuleForm::Config()
{
    if (!FConfig)
        FConfig = ReadO97Config();
    return *FConfig;
}

// Gives the current value of a field. With the editor open, a code or text control answers with
// what it displays, which may be newer than the dataset. Combos, batch passes and every state
// other than ovsPresent read the dataset field. An unknown field, or a missing or inactive
// dataset, gives an empty string.
QString TOrder97ChangeRuleForm::Shown(const QString& field) const
{
    const auto* control = dynamic_cast<const IEditControl*>(FEdits.value(field));
    if (control && !InBatchSyntaxCheck() && State() == ovsPresent) {
        // A combo shows its text; the field holds the value chosen.
        if (!dynamic_cast<const TDBComboBox*>(FEdits.value(field)))
            return control->ShownText();
    }
    TDataSet* d = DataSource()->DataSet();
    const TField* f = d && d->Active() ? d->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

// Finds the widget an error should point to. A field without a control gives nullptr, since
// QHash::value returns a default for an unknown key.
QWidget* TOrder97ChangeRuleForm::ControlOf(const QString& field) const
{
    if (field == kO97AddressList)
        return OrderEmailFrame->GetGrid();
    return FEdits.value(field);
}

// Gives 0 when no active dataset is attached, so callers need no test of their own.
int TOrder97ChangeRuleForm::RuleId() const
{
    TDataSet* d = DataSource()->DataSet();
    return d && d->Active() ? d->FieldByName(kKey_Order97Rule).AsInteger() : 0;
}

// The order matters: defaults go into a new row before the base binds it, the address filter needs
// the rule's id from the bound row, and the lookups need the values that binding has made
// available. A batch pass skips the defaults, the snapshot and the control setup, but still moves
// the filter so that addresses are counted for the right rule.
void TOrder97ChangeRuleForm::SetDataSet(TDataSet* DataSet)
{
    const bool bind = !InBatchSyntaxCheck();
    if (bind && DataSet && DataSet->Active()) {
        // A rule the list has just appended takes its defaults before the controls show it.
        const bool editing = DataSet->State() == dsEdit || DataSet->State() == dsInsert;
        // The row counts as new only by the judgement of Order97IsNewRow, from the edit state and
        // the stored priority. An existing rule opened for editing must not have its values
        // replaced by defaults.
        if (Order97IsNewRow(editing, DataSet->FieldByName(kPriority_Order97Rule).AsInteger())) {
            const TO97NewRule rule = Order97NewRule(DataSet->RecordCount());
            DataSet->FieldByName(kPriority_Order97Rule).SetAsInteger(rule.priority);
            DataSet->FieldByName(kProlong_Order97Rule).SetAsString(rule.prolong);
            DataSet->FieldByName(kGroup_Order97Rule).SetAsString(rule.reportGroup);
            DataSet->FieldByName(kOperType_Order97Rule).SetAsString(rule.operType);
            DataSet->FieldByName(kSendMode_Order97Rule).SetAsString(rule.sendMode);
            DataSet->FieldByName(kBic_Order97Rule).Clear();
        }
    }
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet || !DataSet->Active())
        return;
    // Both keys are kept apart from the row because RestoreEmails needs them after the base has
    // already cancelled the edit.
    FIndexList->SetIndex(kKey_Order97Rule, RuleId());
    FIndexList->SetIndex(QStringLiteral("doc_id"), DataSet->FieldByName(QStringLiteral("doc_id")).AsInteger());
    if (FEmailDataSet && FEmailDataSet->Active()) {
        // Any edit still pending on an address is settled before the filter moves to another rule.
        FEmailDataSet->CheckBrowseMode();
        // For a rule with id 17 the filter reads "order_change_rule_id = 17". Deleting, counting
        // and restoring addresses all work on the rows this filter leaves.
        FEmailDataSet->SetFilter(QStringLiteral("order_change_rule_id = %1").arg(RuleId()));
        FEmailDataSet->SetFiltered(true);
        if (bind) {
            // The snapshot is taken after filtering, so it holds this rule's addresses alone, and
            // before the frame gets the dataset, so it holds them as they were before any editing.
            RememberEmails();
            OrderEmailFrame->SetIndexList(FIndexList.get());
            OrderEmailFrame->SetDataSet(FEmailDataSet);
        }
    }
    if (bind) {
        // The priority is shown but not typed here; for a new rule it comes from the defaults set
        // above.
        PriorityEdit->setReadOnly(true);
        // The initiator is passed as a parameter of the query, not pasted into its text.
        AccountCodeEdit->SetBoundLookup(O97AccountsSql(), {FInitiatorCode});
        AccountCodeEdit->CaptionDialog = QStringLiteral("Счета инициатора %1").arg(FInitiatorCode);
        SectionLookup();
        ReportTypeLookup();
        OrderTypeLookup();
        // Comes after binding because it overrides the frame's read-only and enabled state
        // according to the row's send mode.
        AddressesFollowSendMode();
    } else {
        // The checks that follow the row's values are declared for each row the list walks.
        DeclareDependentChecks(true);
    }
}

// Declares the fixed checks for the three fields that are required whatever the row holds, then
// those that follow its values. The two sets share no field, so Declare, which deletes a field's
// earlier checks, cannot remove a fixed one.
void TOrder97ChangeRuleForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kProlong_Order97Rule, QStringLiteral("Продолжить обработку"));
    AddRequiredCheck(kGroup_Order97Rule, QStringLiteral("Группа отчетов/документов"));
    AddRequiredCheck(kOperType_Order97Rule, QStringLiteral("Тип действия"));
    // Added on top of the required check: the group must be filled and must also be found in its
    // directory.
    SetCheck(kGroup_Order97Rule, QStringLiteral("Группа отчетов/документов"), ctCodeEditFound);
    if (DataSet && DataSet->Active())
        DeclareDependentChecks(true);
    MarkEdits();
}

// Replaces the checks of one field. Deleting first keeps repeated calls from piling up and keeps
// an old Required from outliving a change to Disabled. Unchanged returns before the deletion, so
// whatever was declared earlier stays in force.
void TOrder97ChangeRuleForm::Declare(const QString& field, const QString& caption, TO97FieldState state)
{
    switch (state) {
    case TO97FieldState::Unchanged:
        return;
    case TO97FieldState::Optional:
        Checks().DelChecks(field, nullptr);
        SetCheck(field, caption, ctEnabled);
        return;
    case TO97FieldState::Required:
        Checks().DelChecks(field, nullptr);
        AddRequiredCheck(field, caption);
        return;
    case TO97FieldState::Disabled:
        Checks().DelChecks(field, nullptr);
        SetCheck(field, caption, ctDisabled);
        return;
    }
}

// Recomputes the state of the seven fields that depend on others. It only declares; handlers for
// an open editor call MarkEdits afterwards to show the result. An account of blanks alone counts
// as empty and locks the section.
void TOrder97ChangeRuleForm::DeclareDependentChecks(bool fromChecks)
{
    // 1. The account opens the section.
    Declare(kSection_Order97Rule, QStringLiteral("Номер раздела / субсчета депо"),
            Shown(kAccount_Order97Rule).trimmed().isEmpty() ? TO97FieldState::Disabled : TO97FieldState::Optional);
    // 2. The report group.
    const TO97GroupDeps group = Order97GroupDeps(Shown(kGroup_Order97Rule));
    Declare(kReportType_Order97Rule, QStringLiteral("Тип отчета/документа"), group.reportType);
    Declare(kOrderType_Order97Rule, QStringLiteral("Тип поручения"), group.orderType);
    // 3. The action.
    const TO97ActionDeps action = Order97ActionDeps(Shown(kOperType_Order97Rule));
    Declare(kReceiver_Order97Rule, QStringLiteral("Новый получатель"), action.receiver);
    Declare(kSendMode_Order97Rule, QStringLiteral("Способ отправки"), action.sendMode);
    Declare(kNoEncrypt_Order97Rule, QStringLiteral("Без шифрования"), action.noEncrypt);
    // 4. The send mode (the action's lock, when it has one, stands).
    const QString mode = Shown(kSendMode_Order97Rule);
    // The action decides first. If it locks the BIC, the send mode is not consulted; only when it
    // leaves the BIC Unchanged does the mode choose, through one of two rules depending on whether
    // the checks or a change of the send mode asked.
    const TO97FieldState bic = action.bic != TO97FieldState::Unchanged ? action.bic
                               : fromChecks                             ? Order97BicOnChecks(mode)
                                                                        : Order97BicOnSendModeChange(mode);
    Declare(kBic_Order97Rule, QStringLiteral("BIC получателя"), bic);
}

// A read-only form with an editable send mode leaves the frame enabled but read-only, so the
// addresses can still be looked through. If the mode does not allow addresses, the frame is
// disabled as well.
void TOrder97ChangeRuleForm::AddressesFollowSendMode()
{
    const bool editable = Order97AddressesEditable(Shown(kSendMode_Order97Rule));
    OrderEmailFrame->SetReadOnly(ReadOnly() || !editable);
    OrderEmailFrame->setEnabled(editable);
}

void TOrder97ChangeRuleForm::SectionLookup()
{
    BindO97SectionLookup(*SectionCodeEdit, FInitiatorCode, Shown(kAccount_Order97Rule).trimmed());
}

// The report and order types narrow each other: each list is bound from the value of the other
// field. That is why a change in one rebinds only the other's list and never its own.
void TOrder97ChangeRuleForm::ReportTypeLookup()
{
    BindO97ReportTypeLookup(*ReportTypeCodeEdit, Shown(kOrderType_Order97Rule).trimmed());
}

void TOrder97ChangeRuleForm::OrderTypeLookup()
{
    BindO97OrderTypeLookup(*OrderTypeCodeEdit, Shown(kReportType_Order97Rule).trimmed());
}

// Like the other change handlers, it ignores changes that arrive in a batch pass or while the form
// is not in the ovsPresent state, for instance before a row is open. The section list must follow
// the new account, and so must the section's lock.
void TOrder97ChangeRuleForm::AccountChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    SectionLookup();
    DeclareDependentChecks(true);
    MarkEdits();
}

void TOrder97ChangeRuleForm::ReportGroupChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    DeclareDependentChecks(true);
    MarkEdits();
}

// Only the order type list depends on this value; no check is derived from it, so nothing is
// declared anew.
void TOrder97ChangeRuleForm::ReportTypeChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    OrderTypeLookup();
}

void TOrder97ChangeRuleForm::OrderTypeChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    ReportTypeLookup();
}

// The action can lock the receiver, the send mode, the BIC and the encryption choice, so all
// dependent checks are declared again. The addresses are only opened or closed here; deleting them
// waits until the user leaves the combo.
void TOrder97ChangeRuleForm::OperTypeChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    DeclareDependentChecks(true);
    MarkEdits();
    AddressesFollowSendMode();
}

void TOrder97ChangeRuleForm::SendModeChanged()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    // The one call that passes false: the BIC then follows the rule for a send mode just changed
    // by the user instead of the rule for checking a stored row.
    DeclareDependentChecks(false);
    MarkEdits();
    AddressesFollowSendMode();
}

// Removes this rule's addresses from the shared dataset. With nothing to delete it returns early,
// so the form is not marked as changed without cause.
void TOrder97ChangeRuleForm::DeleteEmails()
{
    if (ReadOnly() || !FEmailDataSet || !FEmailDataSet->Active())
        return;
    if (FEmailDataSet->RecordCount() == 0)
        return;
    DeleteO97Emails(*FEmailDataSet, RuleId());
    // This flag is what makes CancelEdit bring the deleted addresses back and IsDataChanged report
    // a change.
    OrderEmailFrame->SetModified(true);
    OrderEmailFrame->AfterChange();
}

// Deleting on exit, not on each choice, lets the user step through the actions without losing
// addresses on the way.
void TOrder97ChangeRuleForm::OperTypeExit()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    if (Order97LeavingActionDeletesAddresses(Shown(kOperType_Order97Rule))) {
        DeleteEmails();
        OrderEmailFrame->SetReadOnly(true);
    }
}

void TOrder97ChangeRuleForm::SendModeExit()
{
    if (InBatchSyntaxCheck() || State() != ovsPresent)
        return;
    if (Order97LeavingSendModeDeletesAddresses(Shown(kSendMode_Order97Rule)))
        DeleteEmails();
    AddressesFollowSendMode();
}

// Errors are collected in the shared checker, and the result compares counts before and after.
// With 3 errors already listed from earlier rows, ending at 3 gives true and ending at 5 gives
// false, so other rows do not affect this one.
bool TOrder97ChangeRuleForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    const int before = checker.ListError().Count();
    // The values may have changed since the last declaration, and the base must run against checks
    // that fit the present ones.
    DeclareDependentChecks(true);
    TfrmDirectoryItemBase::SyntaxCheck();
    TO97RuleValues rule;
    rule.priority = Shown(kPriority_Order97Rule);
    rule.account = Shown(kAccount_Order97Rule);
    rule.section = Shown(kSection_Order97Rule);
    rule.reportGroup = Shown(kGroup_Order97Rule);
    rule.reportType = Shown(kReportType_Order97Rule);
    rule.orderType = Shown(kOrderType_Order97Rule);
    rule.sendMode = Shown(kSendMode_Order97Rule);
    rule.bic = Shown(kBic_Order97Rule);
    // The filter from SetDataSet makes this the count for this rule; without an active address
    // dataset it is 0.
    rule.addressCount = FEmailDataSet && FEmailDataSet->Active() ? FEmailDataSet->RecordCount() : 0;
    for (const TO97Error& error : Order97RuleErrors(rule, Config()))
        checker.AddErrorInList(etError, error.text, kNoPage, ControlOf(error.field));
    // Individual addresses are checked only if there are some. An empty list is left to
    // Order97RuleErrors, which receives the count.
    if (FEmailDataSet && FEmailDataSet->Active() && FEmailDataSet->RecordCount() > 0) {
        OrderEmailFrame->SetIndexList(FIndexList.get());
        // In a batch pass SetDataSet has not attached the frame, so it is attached here; an open
        // editor already has it and is not bound a second time.
        if (OrderEmailFrame->ds()->DataSet() != FEmailDataSet)
            OrderEmailFrame->SetDataSet(FEmailDataSet);
        OrderEmailFrame->SyntaxCheck();
    }
    // Kept last so that an error in the BIC itself is listed after those of the addresses.
    if (const auto error = Order97BicError(rule.bic))
        checker.AddErrorInList(etError, error->text, kNoPage, ControlOf(error->field));
    return checker.ListError().Count() == before;
}

// Needs an active address dataset already filtered to the rule, which its caller ensures. The old
// snapshot is cleared first, because the same form can be given another row.
void TOrder97ChangeRuleForm::RememberEmails()
{
    FEmailList.clear();
    TDataSet& d = *FEmailDataSet;
    for (d.First(); !d.Eof(); d.Next())
        FEmailList.emplace_back(d.FieldByName(QStringLiteral("email_id")).AsInteger(),
                                d.FieldByName(QStringLiteral("email_name")).AsString());
    d.First();
}

// Deletes every row under the filter and appends the snapshot again. If the rule opened with 2
// addresses and the user added 1, 3 rows go and 2 come back. An empty snapshot leaves the rule
// without addresses.
void TOrder97ChangeRuleForm::RestoreEmails()
{
    if (!FEmailDataSet || !FEmailDataSet->Active())
        return;
    TDataSet& d = *FEmailDataSet;
    d.CheckBrowseMode();
    while (d.RecordCount() > 0) {
        d.First();
        d.Delete();
    }
    for (const auto& [id, address] : FEmailList) {
        d.Append();
        // The remembered id is written back, so a restored address keeps its identity instead of
        // appearing as a new one.
        d.FieldByName(QStringLiteral("email_id")).SetAsInteger(id);
        // The keys come from the index list, not from the rule's row, which the base may have left
        // or dropped in cancelling.
        d.FieldByName(kKey_Order97Rule).SetAsInteger(FIndexList->GetIndex(kKey_Order97Rule));
        d.FieldByName(QStringLiteral("doc_id")).SetAsInteger(FIndexList->GetIndex(QStringLiteral("doc_id")));
        d.FieldByName(QStringLiteral("email_name")).SetAsString(address);
        d.Post();
    }
    d.First();
}

// The rebuild is skipped when the frame reports no change. Clearing the flag afterwards keeps
// IsDataChanged from reporting addresses that are already back in place.
void TOrder97ChangeRuleForm::CancelEdit()
{
    TfrmDirectoryItemBase::CancelEdit();
    if (OrderEmailFrame->Modified()) {
        RestoreEmails();
        OrderEmailFrame->SetModified(false);
    }
}

// The addresses are in a dataset of their own, so the frame's flag is needed to notice an edit
// that touched only them.
bool TOrder97ChangeRuleForm::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || OrderEmailFrame->Modified();
}
