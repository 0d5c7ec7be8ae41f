/*
 * Shows a shareholder's deposit account and tax exemptions, and checks that the account type suits
 * the kind of owner. SetDataSet has to run before the frame is used: it fixes the document version
 * and code type, binds the rows and installs the handler that refreshes the frame when the data
 * changes. The payment field has no data-bound control, so its text is copied by hand, from the
 * row in RefreshNoDBAwareEdits and back to it in PaymentChosen. The owner's kind is read from the
 * current document, not from the bound row.
 */
#include "ownerlists/editor/OlAccount.h"

#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "documents/codes/PartadUtilBase.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckItem.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"
#include "ownerlists/editor/AccountRules.h"
#include "ownerlists/editor/OlTaxExempt.h"
#include "ownerlists/model/DBOrder62.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kPaymentField = QStringLiteral("payment_from_nominee");

// The current shareholder's kind in the open owner list; empty without one.
QString CurrentOwnerKind()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc || !doc->tblShareholders().Active() || doc->tblShareholders().IsEmpty())
        return QString();
    return doc->tblShareholders().FieldByName(QStringLiteral("individual_or_entity")).AsString().trimmed();
}

} // namespace

TfrmOlAccount::TfrmOlAccount(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmOlAccount"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* account = new QGroupBox(QStringLiteral(" Счет депо "), this);
    auto* rows = new QFormLayout(account);
    auto* typeRow = new QHBoxLayout;
    edAccountType = new TDBCodeEdit(account);
    edAccountType->setObjectName(QStringLiteral("edAccountType"));
    // Only the field name is given at construction; the data set arrives later through SetDataSet.
    edAccountType->SetDataSource(nullptr, QStringLiteral("account_type"));
    edAccountType->SetMaxLength(2);
    edAccountType->setMaximumWidth(100);
    edAccountTypeName = new QLineEdit(account);
    edAccountTypeName->setReadOnly(true);
    edAccountTypeName->setFocusPolicy(Qt::NoFocus);
    typeRow->addWidget(edAccountType);
    typeRow->addWidget(edAccountTypeName, 1);
    rows->addRow(QStringLiteral("Тип счета депо"), typeRow);
    edAccountCode = new TkvbDBEdit(account);
    edAccountCode->setObjectName(QStringLiteral("edAccountCode"));
    edAccountCode->SetDataSource(nullptr, QStringLiteral("account_code"));
    rows->addRow(QStringLiteral("Номер счета депо"), edAccountCode);
    edObjectName = new TkvbDBEdit(account);
    edObjectName->setObjectName(QStringLiteral("edObjectName"));
    edObjectName->SetDataSource(nullptr, QStringLiteral("object_name"));
    rows->addRow(QStringLiteral("Название объекта доверительного управления "), edObjectName);
    auto* paymentRow = new QHBoxLayout;
    edPaymentFromNominee = new QComboBox(account);
    edPaymentFromNominee->setObjectName(QStringLiteral("edPaymentFromNominee"));
    // Only the three items mean something: nothing can be typed.
    edPaymentFromNominee->setEditable(false);
    edPaymentFromNominee->addItems(PaymentFromNomineeItems());
    edPaymentFromNomineeV = new QLineEdit(account);
    edPaymentFromNomineeV->setObjectName(QStringLiteral("edPaymentFromNomineeV"));
    edPaymentFromNomineeV->setReadOnly(true);
    paymentRow->addWidget(edPaymentFromNominee);
    paymentRow->addWidget(edPaymentFromNomineeV);
    paymentRow->addStretch();
    rows->addRow(QStringLiteral("Перечисление дохода через расчетный счет КВБ"), paymentRow);
    outer->addWidget(account);

    auto* tax = new QGroupBox(QStringLiteral(" Налоговые льготы "), this);
    auto* taxRows = new QVBoxLayout(tax);
    frmOlTaxExempt = new TfrmOlTaxExempt(tax);
    taxRows->addWidget(frmOlTaxExempt, 1);
    taxRows->addWidget(new QLabel(QStringLiteral("Доп. информация"), tax));
    mmTaxNarrative = new TDBMemo(tax);
    mmTaxNarrative->setObjectName(QStringLiteral("mmTaxNarrative"));
    mmTaxNarrative->SetDataSource(nullptr, QStringLiteral("tax_narrative"));
    mmTaxNarrative->setMaximumHeight(60);
    taxRows->addWidget(mmTaxNarrative);
    outer->addWidget(tax, 1);

    // Qt emits activated for a user's choice and not for setCurrentIndex, so showing a row's value
    // does not write it back.
    connect(edPaymentFromNominee, &QComboBox::activated, this, [this](int index) { PaymentChosen(index); });
    SetViewOnly(true);
}

// Swaps the two payment controls that share one row: the combo box for editing, the read-only line
// for viewing. The other edits are not touched here.
void TfrmOlAccount::SetViewOnly(bool value)
{
    FViewOnly = value;
    edPaymentFromNominee->setVisible(!value);
    edPaymentFromNominee->setEnabled(!value);
    edPaymentFromNomineeV->setVisible(value);
    edPaymentFromNomineeV->setEnabled(value);
}

void TfrmOlAccount::SetIndexList(TIndexList* list)
{
    FIndexList = list;
    frmOlTaxExempt->SetIndexList(list);
}

void TfrmOlAccount::SetDataSet(TDataSet* dsShareholder, TDataSet* dsTaxExcempt)
{
    TDBOrder62* doc = CurrentDBOrder62();
    FDocVersion = doc ? doc->XMLVersion() : QString();
    FPartadCodeType = pctBoth;
    // For an ORDER document the version is converted and the code type switched. Both must be
    // settled before PrepareAccountTypeLookup, which passes them to the code edit.
    if (GetOpenDocParam().GetPBNS(QStringLiteral("DocType")) == QLatin1String("ORDER")) {
        FDocVersion = PartadVersionToFormat(FDocVersion);
        FPartadCodeType = pctBothKVB;
    }
    TFrameBaseTypeF::SetDataSet(dsShareholder);
    PrepareAccountTypeLookup();
    frmOlTaxExempt->SetDataSet(dsTaxExcempt);
    // The exemptions stay view-only here whatever mode SetViewOnly gives this frame.
    frmOlTaxExempt->SetViewOnly(true);
    // The handler is installed only after the binding and the lookup setup, so the payment
    // controls get their first values from the explicit refresh below.
    ds()->OnDataChange = [this] { dsDataChange(); };
    RefreshNoDBAwareEdits();
}

// Runs again on every data change because the list of allowed account types depends on the current
// owner's kind, which can differ from one shareholder to the next.
void TfrmOlAccount::PrepareAccountTypeLookup()
{
    SetupPartadCodeEdit(*edAccountType, edAccountTypeName, QStringLiteral("Типы счетов"), QStringLiteral("ACCT"), 3,
                        QStringLiteral("PARTAD"), FDocVersion, AccountTypeCondition(CurrentOwnerKind()),
                        FPartadCodeType, false, 2);
}

QString TfrmOlAccount::RowText(const char* field) const
{
    TDataSet* row = ds()->DataSet();
    // A missing, closed or empty row and an unknown field all give an empty string, so callers
    // need no checks of their own.
    const TField* found = row && row->Active() && !row->IsEmpty() ? row->FindField(QLatin1String(field)) : nullptr;
    return found ? found->AsString().trimmed() : QString();
}

void TfrmOlAccount::dsDataChange()
{
    RefreshNoDBAwareEdits();
    PrepareAccountTypeLookup();
}

void TfrmOlAccount::RefreshNoDBAwareEdits()
{
    const QString shown = PaymentFromNomineeText(RowText("payment_from_nominee"));
    m_refreshing = true;
    edPaymentFromNomineeV->setText(shown);
    // findText returns -1 when no item matches, and setting that index leaves the combo box with
    // nothing selected.
    const int item = edPaymentFromNominee->findText(shown);
    edPaymentFromNominee->setCurrentIndex(item);
    m_refreshing = false;
}

void TfrmOlAccount::PaymentChosen(int index)
{
    TDataSet* row = ds()->DataSet();
    if (m_refreshing || !row || !row->Active() || row->IsEmpty())
        return;
    const QString value = PaymentFromNomineeValue(edPaymentFromNominee->itemText(index));
    row->Edit();
    TField& field = row->FieldByName(kPaymentField);
    // A choice that maps to no value clears the field instead of storing an empty string; either
    // way the row is posted at once.
    if (value.isEmpty())
        field.Clear();
    else
        field.SetAsString(value);
    row->Post();
}

bool TfrmOlAccount::SyntaxCheck()
{
    bool result = frmOlTaxExempt->SyntaxCheck();
    // The base check stands left of && so that it runs even after the exemptions have failed; the
    // other way round, its errors would go unreported.
    result = TFrameBaseTypeF::SyntaxCheck() && result;
    const QString error = AccountTypeError(CurrentOwnerKind(), RowText("account_type"));
    if (!error.isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, error, -1, edAccountType);
        result = false;
    }
    return result;
}

// Switches off this frame's data source and the nested exemption frame's together.
// FinishSytaxCheck must follow, or both stay disabled.
void TfrmOlAccount::PrepareToSytaxCheck()
{
    ds()->SetEnabled(false);
    frmOlTaxExempt->ds()->SetEnabled(false);
}

void TfrmOlAccount::FinishSytaxCheck()
{
    ds()->SetEnabled(true);
    frmOlTaxExempt->ds()->SetEnabled(true);
}

void TfrmOlAccount::AssignOwnCheck(TCustomCheckItem* Item)
{
    if (!Item || Item->FieldName().compare(kPaymentField, Qt::CaseInsensitive) != 0)
        return;
    // The check is tied to whichever payment control the current mode shows. isVisibleTo ignores
    // whether the window itself is on screen; with isVisible, a check on a hidden window would
    // pick the read-only line even in edit mode.
    QWidget* control = edPaymentFromNominee->isVisibleTo(this) ? static_cast<QWidget*>(edPaymentFromNominee)
                                                                : static_cast<QWidget*>(edPaymentFromNomineeV);
    Checks().AddCheck(control, Item->FieldName(), Item->Caption, Item->CheckType, Item->CustomErrStr);
}
