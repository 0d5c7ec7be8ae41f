/*
 * Edits one depo account with its type and agreement details, and opens the directory of its
 * sections. The account type governs the managing attorney flag: a new type is first put into the
 * row, then the checks are refreshed against it. Deleting an account also deletes its sections in
 * a second batch query, which is created when first needed. Saving writes both in one transaction,
 * and cancelling drops the pending changes of both.
 */
#include "directories/editors/DirectoryItemAccount.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "directories/window/ShowDirectory.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTypeCaption = QStringLiteral("Тип счета");
const QString kCodeCaption = QStringLiteral("Счет депо");
const QString kAttorneyField = QStringLiteral("managing_attorney");

} // namespace

TfrmDirectoryItemAccount::TfrmDirectoryItemAccount(QWidget* parent, QSqlDatabase db)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db))
{
    setObjectName(QStringLiteral("frmDirectoryItemAccount"));
    setWindowTitle(QStringLiteral("Счет депо"));
    // Resolved at once, because the sections query and the transaction use this connection
    // directly.
    if (!FDb.isValid() && DU)
        FDb = DU->prior();

    auto* grid = new QGridLayout;
    edAccountCode = new TkvbDBEdit(pnBody);
    edAccountCode->setObjectName(QStringLiteral("edAccountCode"));
    edAccountCode->SetDataSource(nullptr, QStringLiteral("ACCOUNT_CODE"));
    edAccountCode->setMaxLength(12);
    edAccType = new TDBCodeEdit(pnBody);
    edAccType->setObjectName(QStringLiteral("edAccType"));
    edAccType->SetDataSource(nullptr, QStringLiteral("ACCOUNT_TYPE"));
    edAccType->CaptionDialog = QStringLiteral("Типы счетов");
    edAccType->NameNotFoundStr = QStringLiteral("Тип счета не определен");
    edAccType->SetSQLText(QStringLiteral("select * from account_types"));
    edAccType->Columns.Clear();
    AddCodeEditColumn(*edAccType, QStringLiteral("ACCOUNT_TYPE"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*edAccType, QStringLiteral("DESCRIPTION"), QStringLiteral("Наименование"), -75);
    edAccType->SetMaxLength(12);
    edAccTypeName = PageBuilder::NameEdit(pnBody, QStringLiteral("edAccTypeName"), edAccType);
    edHiddenPersonCode = new TkvbDBEdit(pnBody);
    edHiddenPersonCode->setObjectName(QStringLiteral("edHiddenPersonCode"));
    edHiddenPersonCode->SetDataSource(nullptr, QStringLiteral("person_code"));
    // Bound to the row but not shown; the sections button and the deletion read the person code
    // from the row itself, not from this edit.
    edHiddenPersonCode->hide();
    cbManagingAttorney = new TDBCheckBox(pnBody);
    cbManagingAttorney->setObjectName(QStringLiteral("cbManagingAttorney"));
    cbManagingAttorney->setText(QStringLiteral("Управление Поверенным"));
    cbManagingAttorney->SetDataSource(nullptr, kAttorneyField);
    grid->addWidget(PageBuilder::Caption(pnBody, kCodeCaption, edAccountCode), 0, 0);
    grid->addWidget(edAccountCode, 0, 1);
    grid->addWidget(PageBuilder::Caption(pnBody, kTypeCaption, edAccType), 1, 0);
    grid->addWidget(edAccType, 1, 1);
    grid->addWidget(edAccTypeName, 1, 2);
    grid->addWidget(cbManagingAttorney, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    auto* agreement = new QGroupBox(QStringLiteral("  Реквизиты договора счета депо с КВБ  "), pnBody);
    agreement->setObjectName(QStringLiteral("pnAgreement"));
    auto* agr = new QGridLayout(agreement);
    edAgrName = new TDBCodeEdit(agreement);
    edAgrName->setObjectName(QStringLiteral("edAgrName"));
    edAgrName->SetDataSource(nullptr, QStringLiteral("AGR_NAME"));
    edAgrName->CaptionDialog = QStringLiteral("Названия договоров");
    edAgrName->SetSQLText(QStringLiteral("select * from bases"));
    // The columns are cleared first so that the dialog has just the two added here.
    edAgrName->Columns.Clear();
    AddCodeEditColumn(*edAgrName, QStringLiteral("BASE"), QStringLiteral("Код"), -50);
    // Both columns show the same field, so the code and the name of an agreement are one text.
    AddCodeEditColumn(*edAgrName, QStringLiteral("BASE"), QStringLiteral("Наименование"), -50);
    edAgrName->SetCharCase(ecNormal);
    edAgrName->SetMaxLength(255);
    edAgrNum = new TkvbDBEdit(agreement);
    edAgrNum->setObjectName(QStringLiteral("edAgrNum"));
    edAgrNum->SetDataSource(nullptr, QStringLiteral("AGR_NUM"));
    edAgrDate = new TkvbDBDateEdit(agreement);
    edAgrDate->setObjectName(QStringLiteral("edAgrDate"));
    edAgrDate->SetDataSource(nullptr, QStringLiteral("AGR_DATE"));
    agr->addWidget(PageBuilder::Caption(agreement, QStringLiteral("Наименование"), edAgrName), 0, 0);
    agr->addWidget(edAgrName, 0, 1, 1, 3);
    agr->addWidget(PageBuilder::Caption(agreement, QStringLiteral("Номер "), edAgrNum), 1, 0);
    agr->addWidget(edAgrNum, 1, 1);
    agr->addWidget(PageBuilder::Caption(agreement, QStringLiteral("Дата"), edAgrDate), 1, 2, Qt::AlignRight);
    agr->addWidget(edAgrDate, 1, 3);
    agr->setColumnStretch(1, 1);
    Body()->addWidget(agreement);

    auto* buttons = new QHBoxLayout;
    btnSections = new QPushButton(QStringLiteral("Разделы ..."), pnBody);
    btnSections->setObjectName(QStringLiteral("btnSections"));
    buttons->addWidget(btnSections);
    buttons->addStretch();
    Body()->addLayout(buttons);
    Body()->addStretch();

    connect(btnSections, &QPushButton::clicked, this, [this] { btnSectionsClick(); });
    // The circumstances are ignored: whether the type was typed or picked in the dialog, the
    // managing attorney flag has to follow it.
    edAccType->OnCodeChange = [this](QObject*, TChangeCircumstances) { edAccTypeChange(); };
    Prepare();
}

TfrmDirectoryItemAccount::~TfrmDirectoryItemAccount() = default;

void TfrmDirectoryItemAccount::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    // Set after the base call, so that this key is the one that stands.
    FKeyFields = QStringLiteral("account_code");
}

// Returns the text untrimmed, and an empty one when there is no open dataset with a row or the
// field is missing. Callers that care about blanks trim it themselves.
QString TfrmDirectoryItemAccount::FieldText(const char* name) const
{
    const TDataSet* row = DataSource()->DataSet();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmDirectoryItemAccount::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("account_type"), kTypeCaption);
    AddRequiredCheck(QStringLiteral("account_code"), kCodeCaption);
    Checks().AddCheck(QStringLiteral("account_code"), kCodeCaption, 12);
    // Called here as well as declared checks, so that whenever the checks are built the flag's
    // state matches the type of the row bound at that moment.
    ApplyManagingAttorneyRule();
}

void TfrmDirectoryItemAccount::ApplyManagingAttorneyRule()
{
    // The earlier check is dropped first: after a change from a type that forbids the flag to one
    // that allows it, the read-only mark would otherwise remain.
    Checks().DelChecks(kAttorneyField, nullptr);
    if (ManagingAttorneyAllowed(FieldText("account_type")))
        return;
    TDataSet* row = DataSource()->DataSet();
    // The flag is cleared just in a row already being edited or inserted, so that merely viewing
    // an account does not change it. For a type that forbids the flag, "Y" becomes "N" in an
    // edited row and stays "Y" in a browsed one; both get the read-only check.
    if (row && (row->State() == dsEdit || row->State() == dsInsert)) {
        TField& flag = row->FieldByName(kAttorneyField);
        if (flag.AsString() == QLatin1String("Y"))
            flag.SetAsString(QStringLiteral("N"));
    }
    SetCheck(kAttorneyField, QStringLiteral("Управление Поверенным"), ctReadOnly);
}

void TfrmDirectoryItemAccount::edAccTypeChange()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return;
    // The dialog and the typing tell of the new type before the field holds it.
    TField& type = row->FieldByName(QStringLiteral("account_type"));
    // Writing is skipped when the field already holds the text, so that no edit is started without
    // a change, and when the row or the edit does not allow one.
    if (type.Text() != edAccType->Text() && row->CanModify() && !edAccType->ReadOnly()) {
        if (row->State() == dsBrowse)
            row->Edit();
        type.SetText(edAccType->Text());
    }
    // Comes after the field is written, since the managing attorney rule reads the type from the
    // row and not from the edit.
    RefreshChecks();
}

bool TfrmDirectoryItemAccount::SyntaxCheck()
{
    // Both checks are run before their results are combined; joining the calls directly with &&
    // would skip the account check once a declared check had failed.
    const bool declared = TfrmDirectoryItemBase::SyntaxCheck();
    const bool account = CheckDepoAccountEdit(edAccountCode);
    return declared && account;
}

void TfrmDirectoryItemAccount::btnSectionsClick()
{
    const QString account = FieldText("account_code");
    if (account.trimmed().isEmpty()) {
        MsgWarning(sAccountSectionsNeedCode, edAccountCode);
        return;
    }
    // The two values must follow the order of the field list, person code first and account code
    // second.
    ShowDirectory(dtSections, QStringLiteral("PERSON_CODE;ACCOUNT_CODE"),
                  AccountSectionsParentValue(FieldText("person_code"), account));
}

bool TfrmDirectoryItemAccount::FormCloseQuery(int& result)
{
    // The edit being typed into gives up its value first.
    btOk->setFocus();
    // Closing without accepting asks about unsaved changes. "Yes" turns the result into an
    // accepted one and goes on to the checks below, "No" cancels the edit and lets the form close,
    // and any other answer keeps it open.
    if (result != QDialog::Accepted && Modified()) {
        switch (MsgBox(QStringLiteral("Данные были изменены. Сохранить?"), this, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            result = QDialog::Accepted;
            break;
        case IDNO:
            CancelEdit();
            return true;
        default:
            return false;
        }
    }
    // Tested before the base class handles the close, so that a missing type or code is reported
    // at its own edit and the form stays open.
    if (edAccType->Text().isEmpty()) {
        MsgWarning(RequiredFieldMessage(kTypeCaption), edAccType);
        return false;
    }
    if (edAccountCode->text().trimmed().isEmpty()) {
        MsgWarning(RequiredFieldMessage(kCodeCaption), edAccountCode);
        return false;
    }
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}

void TfrmDirectoryItemAccount::DeleteCurRecord()
{
    TDataSet* row = DataSource()->DataSet();
    // A row still being inserted has not been saved, so no sections are looked up for it.
    if (row && row->State() != dsInsert && !row->IsEmpty()) {
        if (!FSections) {
            FSections = std::make_unique<TKVBBatchQuery>(FDb);
            FSections->SetSQLText(QStringLiteral("select * from sections"));
        }
        // The query is opened once and kept open, so that deletions from several accounts gather
        // in it until they are saved or cancelled.
        if (!FSections->Active())
            FSections->Open();
        // Done before the base call, because the person and account codes that select the sections
        // are read from the row that call deletes. Both codes are needed: the match is on the
        // pair, not on the account code alone.
        DeleteMatchingRows(*FSections, QStringLiteral("person_code;account_code"),
                           {FieldText("person_code"), FieldText("account_code")});
    }
    TfrmDirectoryItemBase::DeleteCurRecord();
}

void TfrmDirectoryItemAccount::UpdateBatch(TDataSet* DataSet)
{
    std::vector<TKVBBatchQuery*> queries;
    if (auto* rows = dynamic_cast<TKVBBatchQuery*>(DataSet))
        queries.push_back(rows);
    // Sections take part just when a deletion has opened them; otherwise the account rows are
    // written alone.
    const bool sections = FSections && FSections->Active();
    if (sections)
        queries.push_back(FSections.get());
    // The state is captured before anything is written, so that the pending changes can be put
    // back after a failure. A dataset that is not a batch query is still passed to the base class
    // but is not part of this state.
    TBatchState state(queries);
    try {
        TBatchTransaction transaction(FDb);
        TfrmDirectoryItemBase::UpdateBatch(DataSet);
        if (sections)
            FSections->UpdateBatch(arAll);
        // Reached when both writes have succeeded. If either throws, the transaction object is
        // destroyed uncommitted before the handler runs.
        transaction.Commit();
    } catch (...) {
        // The queries may already regard some rows as written, so their pending changes are
        // restored and the save can be tried again; the exception then goes on to the caller.
        state.Restore();
        throw;
    }
}

void TfrmDirectoryItemAccount::CancelBatch(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::CancelBatch(DataSet);
    // Without this, section deletions of a cancelled account deletion would stay pending and be
    // written with the next save.
    if (FSections && FSections->Active())
        FSections->CancelBatch();
}
