/*
 * Lets the user edit one securities line, made of a depo account, a section and a security code,
 * directly in a row of the caller's dataset. EditPaymentReqSec drives it: it keeps a copy of the
 * row, puts the row into editing, binds the dialog through SetDataSet, runs it, and then posts the
 * row or undoes the changes. Inside the dialog the section lookup depends on the account:
 * PrepareSectionLookup rebuilds it when the section edit is entered, and SectionChosen may fill
 * the account from the chosen section.
 */
#include "directories/requisites/PaymentReqSec.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "coreui/ZeltStartup.h"
#include "directories/requisites/PaymentReqRules.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/SecurityCodeEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPaymentReqSec::TPaymentReqSec(QWidget* parent)
    : TfrmBaseDialog(parent), m_ds(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("PaymentReqSec"));
    m_rows = new QGridLayout;
    m_rows->setColumnStretch(2, 1);
    Body()->addLayout(m_rows);
    // The order of the AddCodeRow calls is the order on screen, since each call takes the next
    // free grid row. The label and name box come back through the reference arguments.
    ceDepoAccCode = AddCodeRow(QStringLiteral("Номер счета депо"), QStringLiteral("depo_acc_c"), Label2, Edit2);
    ceDepoAccCode->setObjectName(QStringLiteral("ceDepoAccCode"));
    ceDepoAccCode->NameNotFoundStr = QStringLiteral("Номер счета депо не найден");
    ceSection = AddCodeRow(QStringLiteral("Номер раздела/субсчета депо"), QStringLiteral("section_co"), Label3, Edit3);
    ceSection->setObjectName(QStringLiteral("ceSection"));
    ceSection->SetMaxLength(17);
    ceSection->NameNotFoundStr = QStringLiteral("Номер раздела/субсчета депо не найден");
    edSecCode = AddCodeRow(QStringLiteral("Код ценной бумаги"), QStringLiteral("Security_c"), Label1, Edit1);
    edSecCode->setObjectName(QStringLiteral("edSecCode"));
    edSecCode->NameNotFoundStr = QStringLiteral("Код ценной бумаги не найден");
    ceDepoAccCode->CaptionDialog = QStringLiteral("Счета депо (собственные и доверителей)");
    ceDepoAccCode->Columns.FillUp();
    ceDepoAccCode->SetFieldCode(QStringLiteral("account_code"));
    ceDepoAccCode->SetCaptionCode(QStringLiteral("Номер счета депо"));
    ceDepoAccCode->SetFieldName(QStringLiteral("Short_Name"));
    ceDepoAccCode->SetCaptionName(QStringLiteral("Кр. наименование"));
    // Reached from the edit's signals: nothing may unwind through Qt's delivery.
    connect(ceSection, &TCodeEdit::Entered, this, [this] {
        try {
            PrepareSectionLookup();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });
    ceSection->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        try {
            SectionChosen(circumstances);
        } catch (const std::exception& e) {
            ReportException(e);
        }
    };
}

TPaymentReqSec::~TPaymentReqSec() = default;

TDBCodeEdit* TPaymentReqSec::AddCodeRow(const QString& caption, const QString& fieldName, QLabel*& label,
                                        QLineEdit*& nameBox)
{
    auto* edit = new TDBCodeEdit(pnBody);
    // Only the field name is fixed here; the data source stays null until SetDataSet binds the
    // dialog's controls.
    edit->SetDataSource(nullptr, fieldName);
    edit->setMinimumWidth(130);
    nameBox = new QLineEdit(pnBody);
    nameBox->setMinimumWidth(260);
    edit->SetNameEdit(nameBox);
    label = new QLabel(caption, pnBody);
    label->setBuddy(edit);
    // An empty QGridLayout already reports one row, so the first line lands in row 1. The number
    // is read once, before the widgets are added, because adding them raises rowCount and would
    // spread one line over several rows.
    const int row = m_rows->rowCount();
    m_rows->addWidget(label, row, 0);
    m_rows->addWidget(edit, row, 1);
    m_rows->addWidget(nameBox, row, 2);
    return edit;
}

void TPaymentReqSec::SetDataSet(TDataSet* DataSet, bool RubleRequisitions, bool ReadOnly, const QString& Destination)
{
    m_ds->SetDataSet(DataSet);
    // Binding is done once per dialog; a later call only swaps the dataset behind the same source.
    if (!m_controlsBound) {
        m_ds->BindControls(this);
        m_controlsBound = true;
    }
    FState = ovsPresent;
    FRubleRequisitions = RubleRequisitions;
    FReadOnly = ReadOnly;
    // This must follow both the dataset and FReadOnly, since the method reads the two. The
    // "this->" is needed because the parameter of the same name hides the method.
    SetEnabledOk(!this->ReadOnly());
    FDestination = Destination;
    ceDepoAccCode->SetSQLText(QStringLiteral(
        "SELECT p.short_name, a.account_code\nFROM persons p INNER JOIN (q_contrag INNER JOIN accounts a ON "
        "q_contrag.person_CODE = a.person_code) ON p.person_code = a.person_code"));
}

void TPaymentReqSec::PrepareSectionLookup()
{
    const TSectionLookup lookup = PaymentReqSectionLookup(ceDepoAccCode->Text());
    // Remembered for SectionChosen, which may read account_code from the dictionary only when the
    // statement selected it.
    m_sectionsWithAccount = lookup.withAccount;
    // Columns from the previous entry are dropped first, as that one may have been set up for the
    // other form of the lookup.
    ceSection->Columns.Clear();
    ceSection->Columns.FillUp();
    ceSection->SetFieldCode(QStringLiteral("section_code"));
    // With an account entered the statement returns section_code alone, so it serves as both code
    // and name; the branch below replaces the name with the account.
    ceSection->SetFieldName(QStringLiteral("section_code"));
    if (lookup.withAccount) {
        ceSection->SetCaptionCode(QStringLiteral("Раздел счета"));
        ceSection->SetFieldName(QStringLiteral("account_code"));
        ceSection->SetCaptionName(QStringLiteral("Номер счета депо"));
    }
    ceSection->CaptionDialog = lookup.caption;
    SetBoundLookup(*ceSection, lookup.sql);
}

void TPaymentReqSec::SectionChosen(TChangeCircumstances circumstances)
{
    TDataSet* row = m_ds->DataSet();
    const TDataSet* dictionary = ceSection->DictionarySQL();
    // The line is filled only after a choice in the lookup dialog that listed accounts, from an
    // open dictionary with a row, and while the account is still empty. Typed sections and an
    // account already entered are thus left alone.
    if (circumstances != ccAfterDialog || !m_sectionsWithAccount || FState != ovsPresent || ReadOnly() || !row ||
        !row->CanModify() || !dictionary || !dictionary->Active() || dictionary->IsEmpty() ||
        !ceDepoAccCode->Text().isEmpty())
        return;
    // A row being browsed has to enter editing before its fields can be set; one already in edit
    // or insert stays as it is.
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(QStringLiteral("section_co")).SetAsString(ceSection->Text());
    // Account and section are written together because PaymentReqSecFindings rejects a section
    // without an account.
    row->FieldByName(QStringLiteral("depo_acc_c"))
        .SetAsString(dictionary->FieldByName(QStringLiteral("account_code")).AsString());
}

// The base check's result is kept and not returned early, so the line's own findings are reported
// even when that check fails. A finding without a field is shown on the security code edit, any
// other on the account edit.
bool TPaymentReqSec::SyntaxCheck()
{
    bool result = TfrmBaseDialog::SyntaxCheck();
    const std::vector<TPaymentReqSecFinding> findings =
        PaymentReqSecFindings(edSecCode->Text(), ceDepoAccCode->Text(), ceSection->Text());
    for (const TPaymentReqSecFinding& finding : findings)
        OrderSyntaxChecker().AddErrorInList(etError, finding.text, -1,
                                            finding.field.isEmpty() ? static_cast<QWidget*>(edSecCode)
                                                                    : static_cast<QWidget*>(ceDepoAccCode));
    return result && findings.empty();
}

// A dataset that is missing or closed adds no restriction; FReadOnly alone then decides.
bool TPaymentReqSec::ReadOnly() const
{
    const TDataSet* dataSet = m_ds->DataSet();
    return FReadOnly || (dataSet && dataSet->Active() && dataSet->ReadOnly());
}

bool EditPaymentReqSec(const TPaymentReqSecClass& dialogClass, TDataSet& DataSet, bool ReadOnly,
                       bool RubleRequisitions, const QString& Destination, QWidget* parent)
{
    std::unique_ptr<TPaymentReqSec> dialog(dialogClass(parent));
    // Only dsEdit is remembered: a row still in insert is cancelled on refusal whoever began it.
    const bool wasEditing = DataSet.State() == dsEdit;
    // The copy must be taken before the dialog can touch the row, or it would hold the user's
    // changes instead of the values to restore.
    const QVariant kept = RecordToVarArray(DataSet);
    if (DataSet.State() == dsBrowse && DataSet.CanModify() && !DataSet.IsEmpty())
        DataSet.Edit();
    dialog->SetDataSet(&DataSet, RubleRequisitions, ReadOnly, Destination);
    dialog->setWindowTitle(QStringLiteral("Бумага/Счет/Раздел"));
    InitSecurityCodeEdit(*dialog->edSecCode, false, kPaymentReqSecuritiesFilter, 0);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // The dialog goes before the row is posted or given back: its edits must
    // not follow the row any more.
    dialog.reset();
    // The state is read again because it can change while the dialog runs, for example when
    // SectionChosen starts an edit.
    const TDataSetState state = DataSet.State();
    if (confirmed) {
        // Confirming also posts a row that the caller had already been editing or inserting, so
        // the caller gets it back saved.
        if (state == dsEdit || state == dsInsert)
            DataSet.Post();
    } else if (state == dsInsert || (state == dsEdit && !wasEditing)) {
        // Cancel drops a new row entirely, or undoes an edit begun after this call started. For an
        // edit already open it would also lose the caller's unsaved values, hence the separate
        // branch.
        DataSet.Cancel();
    } else if (state == dsEdit) {
        // The row was being edited before the dialog: its own pending values come back.
        VarArrayToRecord(DataSet, kept);
    }
    return confirmed;
}
