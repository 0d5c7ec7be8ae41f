/*
 * Edits one depo account of a client and keeps its rules. The constructor builds the controls with
 * column names only; SetDataSet then chooses the type lookup by the kind of client, binds the row,
 * fills blank fields and hooks up the exemption list. The tax flag in the row governs whether that
 * list is enabled and whether it must hold documents. The row, the client and the exemptions
 * belong to the current owner list data, which is asked for afresh at each use and may be absent.
 * InitializeForm saves the account there and CancelEdit restores it.
 */
#include "directories/items/AccountItem.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/OwnerListData.h"
#include "directories/items/TaxExemptionItem.h"
#include "directories/requisites/CustomList.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>
#include <memory>

// Starts with "and", so it can only follow another condition. The codes repeat those in
// IsNaturalPersonAccountType; the two must change together.
const QString sNaturalPersonAccountTypes = QStringLiteral(" and kvb_code in ('01', '03', '09') ");
const QString sAccountKeyError = QStringLiteral("номер счета в рамках клиента должен быть уникальным");
const QString sAccountCodeMissing = QStringLiteral("\nномер счета депо должен быть заполнен");
const QString sTaxExemptionDocumentMissing =
    QStringLiteral("При наличии налоговых льгот необходимо указание документа основания");
const QString sTaxExemptionClearQuestion = QStringLiteral(
    "Снятие флажка приведет к удалению документов, указанных в блоке \"Основания для налоговых льгот\".\rВы "
    "настаиваете на снятии флажка?");

namespace {

// The list's column, the handler set in SetDataSet and its removal in the destructor all find the
// field by this one name.
const QString kTaxExemptionName = QStringLiteral("tax_exemption_name");

} // namespace

bool IsNaturalPersonAccountType(const QString& accountType)
{
    // Spaces around the code are ignored, but the leading zero counts: "01 " is accepted and "1"
    // is not.
    const QString type = accountType.trimmed();
    return type == QLatin1String("01") || type == QLatin1String("03") || type == QLatin1String("09");
}

TfrmAccountItem::TfrmAccountItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmAccountItem"));
    setWindowTitle(QStringLiteral("Счет депо клиента"));
    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edAccountType = new TDBCodeEdit(pnBody);
    edAccountType->setObjectName(QStringLiteral("edAccountType"));
    edAccountType->SetDataSource(nullptr, QStringLiteral("account_type"));
    Edit1 = new QLineEdit(pnBody);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    auto edit = [this](const char* name, const char* field, int maxLength = 0) {
        auto* e = new TkvbDBEdit(pnBody);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(nullptr, QString::fromLatin1(field));
        // A length of 0 leaves the edit's own limit as it is.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    edAccount = edit("edAccount", "account_code", 20);
    edBaseNum = edit("edBaseNum", "base_num", 35);
    edBaseDate = new TkvbDBDateEdit(pnBody);
    edBaseDate->setObjectName(QStringLiteral("edBaseDate"));
    edBaseDate->SetDataSource(nullptr, QStringLiteral("base_date"));
    DBEdit3 = edit("DBEdit3", "object_name", 120);
    RxDBComboBox1 = new TDBComboBox(pnBody);
    RxDBComboBox1->setObjectName(QStringLiteral("RxDBComboBox1"));
    RxDBComboBox1->addItems({QString(), QStringLiteral("Да - депонент уполномочен клиентом получать доход"),
                             QStringLiteral("Нет - депонент не уполномочен клиентом получать доход")});
    // Pairs with the items by position: the second item stores "Y", the third "N", the first an
    // empty string. Adding or moving an item means changing both lists.
    RxDBComboBox1->Values = {QString(), QStringLiteral("Y"), QStringLiteral("N")};
    RxDBComboBox1->SetDataSource(nullptr, QStringLiteral("authorizat_receipt"));
    RxDBComboBox2 = new TDBComboBox(pnBody);
    RxDBComboBox2->setObjectName(QStringLiteral("RxDBComboBox2"));
    RxDBComboBox2->addItems({QStringLiteral("Да - допустимо перечисление дохода через расчетный счет КВБ"),
                             QStringLiteral("Нет - не допустимо перечисление дохода через расчетный счет КВБ")});
    // There is no empty entry here, since SetDataSet turns a blank transfer_income into "N" for an
    // editable row.
    RxDBComboBox2->Values = {QStringLiteral("Y"), QStringLiteral("N")};
    RxDBComboBox2->SetDataSource(nullptr, QStringLiteral("transfer_income"));
    cbTaxExemption = new TDBCheckBox(pnBody);
    cbTaxExemption->setObjectName(QStringLiteral("cbTaxExemption"));
    cbTaxExemption->setText(QStringLiteral("Налоговые льготы"));
    cbTaxExemption->ValueChecked = QStringLiteral("Y");
    cbTaxExemption->ValueUnchecked = QStringLiteral("N");
    cbTaxExemption->SetDataSource(nullptr, QStringLiteral("tax_concession"));
    edAddInfo = new TDBMemo(pnBody);
    edAddInfo->setObjectName(QStringLiteral("edAddInfo"));
    edAddInfo->SetDataSource(nullptr, QStringLiteral("add_info"));
    edAddInfo->setMaximumHeight(60);

    AddEditRow(*rows, QStringLiteral("Тип счета депо"), edAccountType, Edit1);
    AddEditRow(*rows, QStringLiteral("Номер счета депо"), edAccount);
    AddEditRow(*rows, QStringLiteral("Номер депозитарного \r\nдоговора"), edBaseNum);
    AddEditRow(*rows, QStringLiteral("Дата заключения"), edBaseDate);
    AddEditRow(*rows, QStringLiteral("Название объекта \r\nдоверительного управления"), DBEdit3);
    AddEditRow(*rows, QStringLiteral("Полномочия ном.держателя \r\nна получение дохода"), RxDBComboBox1);
    AddEditRow(*rows, QStringLiteral("Перечисление дохода \r\nчерез расчетный счет КВБ"), RxDBComboBox2);
    rows->addWidget(cbTaxExemption, rows->rowCount(), 0, 1, 2);
    frmTaxExemption = new TfrmCustomList(pnBody);
    frmTaxExemption->setObjectName(QStringLiteral("frmTaxExemption"));
    Body()->addWidget(frmTaxExemption);
    auto* tail = new QGridLayout;
    Body()->addLayout(tail);
    AddEditRow(*tail, QStringLiteral("Доп. информация"), edAddInfo);

    // An account code is unique within one client, not in the whole table; sAccountKeyError is the
    // text for a breach of this.
    FKeyFields = QStringLiteral("account_code;owner_list_id");
    edAccountType->OnCodeChange = [this](QObject*, TChangeCircumstances) { AccountTypeChanged(); };
    // The signal is clicked and not toggled: setChecked in TaxExemptionClicked does not emit it,
    // so putting the flag back asks no second question.
    connect(cbTaxExemption, &QCheckBox::clicked, this, [this](bool checked) { TaxExemptionClicked(checked); });
    // Comes last, when the controls, the key fields and the handlers are in place.
    Prepare();
}

TfrmAccountItem::~TfrmAccountItem()
{
    // The handler of the shared table's field must not outlive the editor.
    if (TDBOwnerList* data = CurrentDBOwnerList())
        if (TField* name = data->tblTaxExemption()->FindField(kTaxExemptionName))
            name->OnGetText = nullptr;
}

void TfrmAccountItem::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    frmTaxExemption->SetLabelCaption(QStringLiteral("Основания для налоговых льгот"));
    frmTaxExemption->SetHeaderMinRowCount(1);
    frmTaxExemption->SetEditDialogClass(DirectoryItemClassOf<TfrmTaxExemptionItem>());
    frmTaxExemption->AddColumn(QStringLiteral("tax_exemption"), QStringLiteral("Тип документа"), ftString, 20);
    // The name column is the clarifying name's field, shown as the name of
    // the code while the row has no clarifying name.
    frmTaxExemption->AddColumn(kTaxExemptionName, QStringLiteral("Наименование типа документа"), ftString, 40);
    frmTaxExemption->AddColumn(QStringLiteral("comment"), QStringLiteral("Комментарий"), ftString, 40);
    frmTaxExemption->SetIDFieldName(QStringLiteral("tax_exemption_id"));
    // Emptied first, so that a repeated initialization keeps no names of codes that have gone from
    // the dictionary.
    FDocTypes.clear();
    std::unique_ptr<TKVBQuery> names = OpenParamQuery(
        QStringLiteral("SELECT kvb_code, display_value FROM v_partad_dicts where partad_dict_id = 'TAXD' "
                       "order by display_order"),
        {}, {});
    // The codes are trimmed here and again in TaxExemptionName, so padding on either side does not
    // break the match.
    for (; !names->Eof(); names->Next())
        FDocTypes.insert(names->FBNS(QStringLiteral("kvb_code")).trimmed(),
                         names->FBNS(QStringLiteral("display_value")));
    if (TDBOwnerList* data = CurrentDBOwnerList()) {
        frmTaxExemption->SetIndexList(data->IndexList());
        // The counterpart of RestoreAccount in CancelEdit: the state saved here is what a
        // cancelled edit goes back to.
        data->SaveAccount();
    }
}

QString TfrmAccountItem::TaxExemptionName(const QString& code, const QString& clarifyingName) const
{
    // A name of spaces only counts as none: "  " with the code "01 " gives the dictionary name of
    // "01". A code that is not in the dictionary gives an empty string.
    if (!clarifyingName.trimmed().isEmpty())
        return clarifyingName;
    return FDocTypes.value(code.trimmed());
}

QString TfrmAccountItem::Field(const char* name) const
{
    TDataSet* row = DataSource()->DataSet();
    // No row, a closed data set and an unknown column all read as an empty string, so callers
    // cannot tell them from a blank value.
    const TField* field = row && row->Active() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmAccountItem::SetField(const char* name, const QString& value)
{
    TDataSet* row = DataSource()->DataSet();
    if (!row || ReadOnly())
        return;
    TField* field = row->FindField(QString::fromLatin1(name));
    // An equal value is not written, so merely showing a row does not put it into the edit state
    // or make it look changed.
    if (!field || field->AsString() == value)
        return;
    // Only a row being browsed has to be switched to editing; one in edit or insert state keeps
    // its state.
    if (row->State() == dsBrowse)
        row->Edit();
    field->SetAsString(value);
}

bool TfrmAccountItem::OwnerIsLegal() const
{
    TDBOwnerList* data = CurrentDBOwnerList();
    // Without owner data, or without an owner, the client counts as a legal entity. The type
    // lookup is then unrestricted and no type "01" is filled in.
    if (!data || data->tblOwners()->IsEmpty())
        return true;
    return data->tblOwners()->FieldByName(QStringLiteral("person_type")).AsString().trimmed() == QLatin1String("LEGL");
}

void TfrmAccountItem::SetupAccountType(bool legal)
{
    // A list's check binds every row: the dictionary is read once per kind.
    if (m_setupKind == int(legal))
        return;
    // Holds 1 for a legal entity and 0 for any other client; the initial -1 matches neither, so
    // the first call does the setup.
    m_setupKind = int(legal);
    if (legal)
        SetupPartadCodeEdit(*edAccountType, Edit1, QStringLiteral("Типы счетов"), QStringLiteral("ACCT"), 0, QString(),
                            QString(), QString(), pctBoth, false, 12);
    else
        SetupPartadCodeEdit(*edAccountType, Edit1, QStringLiteral("Типы счетов"), QStringLiteral("ACCT"), 3,
                            QStringLiteral("PARTAD"), QStringLiteral("FCDR_13_01"), sNaturalPersonAccountTypes,
                            pctBothKVB, false, 12);
}

void TfrmAccountItem::SetDataSet(TDataSet* DataSet)
{
    const bool legal = OwnerIsLegal();
    // The lookup is set up before the base class binds the row, so that the row's code meets the
    // dictionary of the right kind.
    SetupAccountType(legal);
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet)
        return;
    // A list's check only reads its rows.
    if (InBatchSyntaxCheck())
        return;
    // Only a client that is not a legal entity gets a default type; for a legal entity a blank
    // type stays blank and is caught by the required check.
    if (!legal && Field("account_type").trimmed().isEmpty())
        SetField("account_type", QStringLiteral("01"));
    if (Field("transfer_income").trimmed().isEmpty())
        SetField("transfer_income", QStringLiteral("N"));
    if (Field("tax_concession").trimmed().isEmpty())
        SetField("tax_concession", QStringLiteral("N"));
    if (TDBOwnerList* data = CurrentDBOwnerList()) {
        frmTaxExemption->SetDataSet(data->tblTaxExemption());
        if (TField* name = data->tblTaxExemption()->FindField(kTaxExemptionName))
            name->OnGetText = [this](const TField& field, bool displayText) {
                // Only the displayed text is replaced. Callers that want the value itself get the
                // column as stored, so a name taken from the dictionary is not mistaken for a
                // clarifying one.
                if (!displayText)
                    return field.AsString();
                const TField* code = field.DataSet().FindField(QStringLiteral("tax_exemption"));
                return TaxExemptionName(code ? code->AsString() : QString(), field.AsString());
            };
    }
    FollowTaxFlag();
    MarkEdits();
}

void TfrmAccountItem::FollowTaxFlag()
{
    // Anything but exactly "Y", a blank included, disables the list.
    frmTaxExemption->setEnabled(Field("tax_concession") == QLatin1String("Y"));
}

void TfrmAccountItem::TaxExemptionClicked(bool checked)
{
    // The flag goes into the row before the question is asked, so refusing has to put back both
    // the field and the check box.
    SetField("tax_concession", checked ? QStringLiteral("Y") : QStringLiteral("N"));
    if (!checked && !frmTaxExemption->Empty()) {
        // No is the default button, and any answer but Yes keeps the documents.
        if (MsgBox(sTaxExemptionClearQuestion, cbTaxExemption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            SetField("tax_concession", QStringLiteral("Y"));
            cbTaxExemption->setChecked(true);
        } else if (TDBOwnerList* data = CurrentDBOwnerList()) {
            data->DeleteTaxExemptions();
            // The rows were deleted through the owner data and not through the list, so the list
            // has to be told, or IsDataChanged would miss the change.
            frmTaxExemption->SetModified(true);
        }
    }
    FollowTaxFlag();
}

void TfrmAccountItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("account_type"), QStringLiteral("Тип счета депо"));
    AddRequiredCheck(QStringLiteral("account_code"), QStringLiteral("Номер счета депо"));
    AddRequiredCheck(QStringLiteral("transfer_income"), QStringLiteral("Перечисление дохода через расчетный счет КВБ"));
    // Being filled is not enough: the code must also be found by the type lookup.
    SetCheck(QStringLiteral("account_type"), QStringLiteral("Тип счета депо"), ctCodeEditFound);
    // The name belongs to type "03" alone. The test reads the type at the time of the call, which
    // is why AccountTypeChanged has the checks built again.
    if (DataSet->FieldByName(QStringLiteral("account_type")).AsString().trimmed() != QLatin1String("03"))
        AddDisabledCheck(QStringLiteral("object_name"));
}

void TfrmAccountItem::AccountTypeChanged()
{
    // A type that changes while no row is present, or while a list is being checked, must not
    // rebuild the checks.
    if (State() != ovsPresent || InBatchSyntaxCheck())
        return;
    RefreshChecks();
}

bool TfrmAccountItem::SyntaxCheck()
{
    bool ok = true;
    // During a list's check SetDataSet returns before it binds the exemption list, so the list's
    // own check has no rows of this account to look at.
    if (!InBatchSyntaxCheck())
        ok = frmTaxExemption->SyntaxCheck();
    // The base check stands first in the expression so that it runs even when the list has already
    // failed: ok false and a base result of true still give false, but the errors of both are
    // collected.
    ok = TfrmDirectoryItemBase::SyntaxCheck() && ok;
    if (Field("tax_concession") == QLatin1String("Y")) {
        // The exemptions follow the current account, also while a list's
        // check walks the accounts.
        TDBOwnerList* data = CurrentDBOwnerList();
        const bool none = data ? data->tblTaxExemption()->IsEmpty() : frmTaxExemption->Empty();
        if (none) {
            OrderSyntaxChecker().AddErrorInList(etError, sTaxExemptionDocumentMissing, -1, frmTaxExemption->grid);
            ok = false;
        }
    }
    return ok;
}

QString TfrmAccountItem::GetKeyErrorText()
{
    return sAccountKeyError;
}

QString TfrmAccountItem::ValidCheck()
{
    // Tested before the base class's checks, so a missing number gets its own message. A number of
    // spaces only counts as missing.
    if (Field("account_code").trimmed().isEmpty())
        return sAccountCodeMissing;
    return TfrmDirectoryItemBase::ValidCheck();
}

bool TfrmAccountItem::IsDataChanged()
{
    const bool changed = TfrmDirectoryItemBase::IsDataChanged() || frmTaxExemption->Modified();
    // The owner data's flag is only ever raised here. After an earlier change, an untouched
    // account gives false || true, so the data stays modified although this method returns false.
    if (TDBOwnerList* data = CurrentDBOwnerList())
        data->SetModified(changed || data->Modified());
    return changed;
}

void TfrmAccountItem::CancelEdit()
{
    TfrmDirectoryItemBase::CancelEdit();
    // The saved account is brought back only if something was modified, and after the base class
    // has cancelled its own edit.
    if (TDBOwnerList* data = CurrentDBOwnerList(); data && Modified())
        data->RestoreAccount();
}
