/*
 * Lets the user bind a depo account, chosen by type and number, to a set of bank requisites.
 * SetBankPropData supplies the datasets and fills both boxes from the owner's accounts, leaving
 * out those AccountBoundToOtherBankProp reports as taken. The numbers depend on the chosen type,
 * so they are rebuilt whenever the number box gets the focus. SyntaxCheck then tests the row
 * itself against the same datasets, because a stored or typed value need not come from the lists.
 */
#include "directories/items/BankPropAccountItem.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"

#include <QEvent>
#include <QGridLayout>

namespace {

const QString kAccountType = QStringLiteral("account_type");
const QString kAccountCode = QStringLiteral("account_code");
const QString kAccountTypeCaption = QStringLiteral("Тип счета депо");
const QString kAccountCodeCaption = QStringLiteral("Номер счета депо");
const QString kBoundToOther = QStringLiteral(
    "К введенным банковским реквизитам привязан счет депо, сопоставленный другим банковским реквизитам.");
const QString kNotOwnersAccount = QStringLiteral(
    "К банковским реквизитам привязан счет депо / тип счета депо, отсутствующий в \"Счетах депо клиента\".");

// A null, closed or empty dataset and a missing column all read as empty text, so callers can pass
// any of the datasets without testing it first.
QString RowText(const TDataSet* d, const QString& field)
{
    if (!d || !d->Active() || d->IsEmpty())
        return QString();
    const TField* f = d->FindField(field);
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

TfrmBankPropAccountItem::TfrmBankPropAccountItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Счет депо"));
    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edAccountType = new TDBComboBox(pnBody);
    edAccountType->setObjectName(QStringLiteral("edAccountType"));
    // The box knows its column but has no source yet; FillChoiceLists therefore tests DataSource()
    // before asking the boxes to reload.
    edAccountType->SetDataSource(nullptr, kAccountType);
    AddEditRow(*rows, kAccountTypeCaption, edAccountType);
    edAccountCode = new TDBComboBox(pnBody);
    edAccountCode->setObjectName(QStringLiteral("edAccountCode"));
    edAccountCode->SetDataSource(nullptr, kAccountCode);
    AddEditRow(*rows, kAccountCodeCaption, edAccountCode);
    // Without the filter, eventFilter would not see the focus arrive and the numbers would stay
    // those of the previously chosen type.
    edAccountCode->installEventFilter(this);

    // A failed query must not keep the dialog from opening. The map is cleared on failure so that
    // a partly read list does not mix names with bare codes.
    try {
        const std::unique_ptr<TKVBQuery> names = OpenParamQuery(
            QStringLiteral("select field_value, display_value from display_values where group_id = 'owner_list' and "
                           "field_name = 'account_type'"),
            {});
        for (names->First(); !names->Eof(); names->Next())
            FTypeNames.insert(names->Fields(0).AsString().trimmed(), names->Fields(1).AsString());
    } catch (const std::exception&) {
        // Without the names the types are offered by their codes.
        FTypeNames.clear();
    }
    Prepare();
}

TfrmBankPropAccountItem::~TfrmBankPropAccountItem() = default;

// The datasets are read again on each refill and check, so they must stay valid while the dialog
// is in use.
void TfrmBankPropAccountItem::SetBankPropData(const TBankPropDataSets& data)
{
    FData = data;
    FillChoiceLists();
}

// The index alone is not enough: in an editable box the text may differ from the current item.
// When they agree, the code is taken from Values at the same index; otherwise the typed text
// itself serves as the type.
QString TfrmBankPropAccountItem::ChosenType() const
{
    const int index = edAccountType->currentIndex();
    if (index >= 0 && index < edAccountType->Values.size() &&
        edAccountType->itemText(index) == edAccountType->currentText())
        return edAccountType->Values.at(index);
    const QString shown = edAccountType->currentText().trimmed();
    // Before the box is bound the row's own type is the one chosen.
    return shown.isEmpty() ? RowText(FData.BankPropAccounts, kAccountType) : shown;
}

QString TfrmBankPropAccountItem::BankPropCurrency() const
{
    return RowText(FData.BankProps, QStringLiteral("currency_c"));
}

// Gives -1 when the row is absent or has no id yet.
int TfrmBankPropAccountItem::BindingId() const
{
    const TDataSet* d = FData.BankPropAccounts;
    if (!d || !d->Active() || d->IsEmpty())
        return -1;
    const TField* f = d->FindField(QStringLiteral("bank_prop_acc_id"));
    return f && !f->IsNull() ? f->AsInteger() : -1;
}

// The number box is emptied before the accounts are tested, so it offers nothing when they are
// closed. The type box is not cleared: types collect over the calls, and only new ones are added.
void TfrmBankPropAccountItem::FillChoiceLists()
{
    edAccountCode->clear();
    if (!FData.Accounts || !FData.Accounts->Active())
        return;
    const QString currency = BankPropCurrency();
    const int bindingId = BindingId();
    const QString chosenType = ChosenType();
    QStringList codes;
    // The owner's accounts are walked on a second cursor: the dataset keeps its row.
    TDataSetClone accounts(*FData.Accounts);
    for (accounts.First(); !accounts.Eof(); accounts.Next()) {
        const QString type = RowText(&accounts, kAccountType);
        const QString code = RowText(&accounts, kAccountCode);
        // Skipped before either list is touched, so a type whose accounts are all taken is not
        // added.
        if (AccountBoundToOtherBankProp(FData, code, type, currency, bindingId))
            continue;
        if (!edAccountType->Values.contains(type)) {
            // Values and the box items must grow together, since ChosenType uses the item's index
            // to look up the code.
            edAccountType->Values << type;
            edAccountType->addItem(AccountTypeChoiceText(type, FTypeNames.value(type)));
        }
        if (!codes.contains(code) && type.compare(chosenType, Qt::CaseInsensitive) == 0)
            codes << code;
    }
    edAccountCode->addItems(codes);
    // The boxes show the row's values again among their new items.
    if (edAccountType->DataSource())
        edAccountType->DataChange();
    if (edAccountCode->DataSource())
        edAccountCode->DataChange();
}

// The event still goes on to the base class, so the box takes the focus as usual after the refill.
bool TfrmBankPropAccountItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edAccountCode && event->type() == QEvent::FocusIn)
        FillChoiceLists();
    return TfrmDirectoryItemBase::eventFilter(watched, event);
}

void TfrmBankPropAccountItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kAccountType, kAccountTypeCaption);
    AddRequiredCheck(kAccountCode, kAccountCodeCaption);
}

// The number must match exactly, the type in any letter case. Closed accounts give False, which
// SyntaxCheck reports as an account the owner does not have.
bool TfrmBankPropAccountItem::OwnerHasAccount(const QString& code, const QString& type) const
{
    if (!FData.Accounts || !FData.Accounts->Active())
        return false;
    TDataSetClone accounts(*FData.Accounts);
    for (accounts.First(); !accounts.Eof(); accounts.Next())
        if (RowText(&accounts, kAccountCode) == code &&
            RowText(&accounts, kAccountType).compare(type, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Both tests run, so one row can get both errors, and a failure of the base check is kept even if
// they pass. The editor must already be bound, because the row is read through its data source.
bool TfrmBankPropAccountItem::SyntaxCheck()
{
    bool result = TfrmDirectoryItemBase::SyntaxCheck();
    const TDataSet* row = DataSource()->DataSet();
    const QString code = RowText(row, kAccountCode);
    const QString type = RowText(row, kAccountType);
    // An empty field is the required check's to report.
    if (code.isEmpty() || type.isEmpty())
        return result;
    if (AccountBoundToOtherBankProp(FData, code, type, BankPropCurrency(), BindingId())) {
        OrderSyntaxChecker().AddErrorInList(etError, kBoundToOther, kNoPage, edAccountCode);
        result = false;
    }
    if (!OwnerHasAccount(code, type)) {
        OrderSyntaxChecker().AddErrorInList(etError, kNotOwnersAccount, kNoPage, edAccountCode);
        result = false;
    }
    return result;
}

// A box that is not editable can show only its own items; made editable, it can also show a row
// value that the lists leave out.
void TfrmBankPropAccountItem::PrepareToSytaxCheck()
{
    edAccountType->setEditable(true);
    edAccountCode->setEditable(true);
    TfrmDirectoryItemBase::PrepareToSytaxCheck();
}
