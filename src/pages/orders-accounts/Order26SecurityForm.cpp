/*
 * Edits one securities line: code, name, ISIN and quantity. The constructor builds the controls,
 * FormCreate sets up the code lookup and SetChecks declares what must be filled. A change of code
 * runs SecurityCodeCodeChange, which brings the line's ISIN into step through
 * Order26IsinAfterCode. The user cannot type the ISIN, so that handler is what keeps it matched to
 * the code.
 */
#include "pages/orders-accounts/Order26SecurityForm.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/ports/OpenDocParam.h"
#include "pages/orders-accounts/Order10Rules.h"
#include "pages/orders-accounts/Order26Rules.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const QString kCode = QStringLiteral("security_c");
const QString kIsin = QStringLiteral("security_isin");
const QString kQuantity = QStringLiteral("security_q");
const QString kCodeCaption = QStringLiteral("Код ценной бумаги");
const QString kIsinCaption = QStringLiteral("Код ISIN");
const QString kQuantityCaption = QStringLiteral("Количество в штуках");

// True for a changed or a newly inserted record, the two states in which the fields may be
// written.
bool Editing(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

} // namespace

TOrder26SecurityForm::TOrder26SecurityForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order26SecurityForm"));
    setWindowTitle(QStringLiteral("Задайте код выпуска и количество бумаг"));
    auto* grid = new QGridLayout();
    edSecurityCode = PageBuilder::BareCodeEdit(pnBody, QStringLiteral("edSecurityCode"), kCode, 12);
    edSecurityName = PageBuilder::NameEdit(pnBody, QStringLiteral("edSecurityName"), edSecurityCode, 300);
    edIsin = PageBuilder::TextEdit(pnBody, QStringLiteral("edIsin"), kIsin, 12);
    edQuantity = PageBuilder::Named<TDBBCDStringEdit>(pnBody, QStringLiteral("edQuantity"));
    // Only the field name is given here; there is no data source yet when the form is being built.
    edQuantity->SetDataSource(nullptr, kQuantity);
    PageBuilder::GridRow(*grid, kCodeCaption, edSecurityCode, edSecurityName);
    PageBuilder::GridRow(*grid, kIsinCaption, edIsin);
    PageBuilder::GridRow(*grid, kQuantityCaption, edQuantity);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    edSecurityCode->OnCodeChange = [this](QObject*, TChangeCircumstances) { SecurityCodeCodeChange(); };
    // Runs last, when all the controls exist and the code hook is in place.
    Prepare();
}

TOrder26SecurityForm::~TOrder26SecurityForm()
{
    // The edit is a child widget and is destroyed by the base classes, after this destructor.
    // Without the hook removed, a late code change could call into a form already partly
    // destroyed.
    edSecurityCode->OnCodeChange = nullptr;
}

void TOrder26SecurityForm::FormCreate()
{
    TfrmDirectoryItemBase::FormCreate();
    const QString receiver = GetOpenDocParam().GetPBNS(QStringLiteral("Receiver"));
    // The flag is true when the receiver is anyone but the depository. The dialog caption is
    // assigned after this call, so it replaces any caption set by it.
    InitSecurityCodeEdit(*edSecurityCode, receiver != kDepositoryReceiver, QString(), 0);
    // The line takes the depository's own code of the security.
    edSecurityCode->CaptionDialog = QStringLiteral("Депозитарные коды ценных бумаг");
}

void TOrder26SecurityForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kCode, kCodeCaption);
    AddRequiredCheck(kQuantity, kQuantityCaption);
    SetCheck(kIsin, kIsinCaption, ctReadOnly);
    MarkEdits();
}

bool TOrder26SecurityForm::SyntaxCheck()
{
    // The base result is kept and the quantity is still tested, so the user sees both kinds of
    // error at once. An empty quantity is not negative and is left to the required check.
    bool result = TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    if (d && d->Active() && Order26QuantityNegative(d->FieldByName(kQuantity).AsString())) {
        OrderSyntaxChecker().AddErrorInList(etError, Order26QuantityMessage(), kNoPage, edQuantity);
        result = false;
    }
    return result;
}

void TOrder26SecurityForm::SecurityCodeCodeChange()
{
    TDataSet* d = DataSource()->DataSet();
    // The ISIN follows the code only when a user edits the line. Changes seen while the form is
    // not yet shown, during a batch check, on a read-only form or outside edit and insert must not
    // write to the record.
    if (State() != ovsPresent || InBatchSyntaxCheck() || !d || ReadOnly() || !Editing(*d))
        return;
    // The lookup's record is used only if the code was found. Otherwise the pointer stays null,
    // which is also how the not-found case reaches the rule below.
    const TDataSet* found = edSecurityCode->Found() ? edSecurityCode->DictionarySQL() : nullptr;
    const QString foundIsin =
        found && found->Active() ? found->FieldByName(QStringLiteral("isin_code")).AsString().trimmed() : QString();
    // With "A" on the line and "B" in the directory the result is "B"; with "A" in both there is
    // no value and nothing is written; for an unknown code the result is an empty string and "A"
    // is cleared.
    const std::optional<QString> isin =
        Order26IsinAfterCode(found != nullptr, foundIsin, d->FieldByName(kIsin).AsString());
    if (!isin)
        return;
    WriteShownCode(*edSecurityCode);
    // Clear leaves the field without a value instead of storing an empty string.
    if (isin->isEmpty())
        d->FieldByName(kIsin).Clear();
    else
        d->FieldByName(kIsin).SetAsString(*isin);
}
