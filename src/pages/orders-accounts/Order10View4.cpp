/*
 * Adds to the transfer order page a mark kept in promise_ch and a list of encumbrances that can be
 * edited only while the mark is set. Opening the body points the list at the document, hands it
 * the target section and account type, and last locks or frees it by the mark; later choices of
 * the user hand those values over again. Clicking the mark frees the list, or empties and locks it
 * once the user agrees. Saving, cancelling and the syntax check run the parent's version first and
 * the list's after it.
 */
#include "pages/orders-accounts/Order10View4.h"

#include "core/MsgDialogs.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/EncumbrancesList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kPromise = QStringLiteral("promise_ch");
const QString kFlagSet = QStringLiteral("Y");
const QString kFlagCleared = QStringLiteral(" ");

// A code chosen by the user: in the dialog or as he typed.
bool ChosenByUser(TChangeCircumstances circumstances)
{
    // Code changes from other circumstances are passed over by the handlers below; on opening,
    // OpenBodyOrder hands the list its values itself.
    return circumstances == ccAfterDialog || circumstances == ccDueToFastFind;
}

} // namespace

TfrmOrder10View4::TfrmOrder10View4(QWidget* parent) : TfrmOrder10View3(parent)
{
    // A cleared mark is stored as a blank, which the body must read as it is
    // to tell it from a mark never set.
    tblOrder().SetTrimStringFields(false);
    pnEncumbrancesFlag = new QWidget(this);
    pnEncumbrancesFlag->setObjectName(QStringLiteral("pnEncumbrancesFlag"));
    auto* flag = new QHBoxLayout(pnEncumbrancesFlag);
    flag->setContentsMargins(0, 0, 0, 0);
    EncumbrancesFrameEnableCheckBox = new TDBCheckBox(pnEncumbrancesFlag);
    EncumbrancesFrameEnableCheckBox->setObjectName(QStringLiteral("EncumbrancesFrameEnableCheckBox"));
    EncumbrancesFrameEnableCheckBox->setText(QStringLiteral("Ценные бумаги обременены обязательствами"));
    EncumbrancesFrameEnableCheckBox->ValueChecked = kFlagSet;
    EncumbrancesFrameEnableCheckBox->ValueUnchecked = kFlagCleared;
    EncumbrancesFrameEnableCheckBox->SetDataSource(nullptr, kPromise);
    flag->addWidget(EncumbrancesFrameEnableCheckBox);
    flag->addStretch();
    InsertBelowAfter(pnMain(), pnEncumbrancesFlag);

    pnEncumbrances = new QWidget(this);
    pnEncumbrances->setObjectName(QStringLiteral("pnEncumbrances"));
    auto* list = new QVBoxLayout(pnEncumbrances);
    list->setContentsMargins(0, 0, 0, 0);
    EncumbrancesListFrame = new TEncumbrancesListFrame(pnEncumbrances);
    EncumbrancesListFrame->setObjectName(QStringLiteral("EncumbrancesListFrame"));
    EncumbrancesListFrame->SetOrderType(QStringLiteral("10"));
    list->addWidget(EncumbrancesListFrame);
    // Placed relative to the flag panel, so the flag panel has to be inserted first.
    InsertBelowAfter(pnEncumbrancesFlag, pnEncumbrances);

    connect(EncumbrancesFrameEnableCheckBox, &QCheckBox::clicked, this,
            &TfrmOrder10View4::EncumbrancesFrameEnableCheckBoxClick);
    // The section alone has changed, so the account type, which is worked out from the depositor
    // and the account, is left as it is.
    edAccount2_part2->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (ChosenByUser(circumstances))
            SetEncumbranceSection();
    };
    // One handler for both edits, since the account type depends on the depositor's code and the
    // account together.
    const auto accountChosen = [this](QObject*, TChangeCircumstances circumstances) {
        if (!ChosenByUser(circumstances))
            return;
        SetEncumbranceSection();
        SetEncumbranceAccountType();
    };
    edDeponent2->OnCodeChange = accountChosen;
    edDeponent2_code->OnCodeChange = accountChosen;
}

TfrmOrder10View4::~TfrmOrder10View4() = default;

bool TfrmOrder10View4::FlagSet() const
{
    // The field is read only when the body is open and has a row; a closed or empty body counts as
    // having no mark.
    const TKVBBatchQuery& body = tblOrder();
    return body.Active() && !body.IsEmpty() && body.FieldByName(kPromise).AsString() == kFlagSet;
}

void TfrmOrder10View4::OpenBodyOrder(int ADocID)
{
    // The parent goes first: the section and account type below are read from its edits, the mark
    // from its body.
    TfrmOrder10View3::OpenBodyOrder(ADocID);
    TEncumbrancesListFrame& list = *EncumbrancesListFrame;
    list.IndexList()->SetIndex(QStringLiteral("doc_id"), ADocID);
    list.SetReadOnly(OrderReadOnly());
    list.SetDataSet(nullptr);
    ClearEncumbranceBACOCode();
    SetEncumbranceSection();
    SetEncumbranceAccountType();
    if (CanEditBody()) {
        TField& promise = tblOrder().FieldByName(kPromise);
        // Only a value that is neither "Y" nor a blank is replaced: with 2 encumbrances it becomes
        // "Y", with 0 a blank. A mark already cleared stays cleared whatever the list holds.
        if (promise.AsString() != kFlagSet && promise.AsString() != kFlagCleared)
            promise.SetAsString(list.EncumCount() > 0 ? kFlagSet : kFlagCleared);
    }
    // Comes after the mark may have been filled in above, as FlagSet reads the stored value.
    list.SetReadOnly(OrderReadOnly() || !FlagSet());
}

void TfrmOrder10View4::SetEncumbranceSection()
{
    const QString section = edAccount2_part2->Text();
    // Section and type are set from one reading of the edit, so they cannot disagree.
    EncumbrancesListFrame->SetSectionCode(section);
    EncumbrancesListFrame->SetSectionType(DepoAccountPrefix(section));
}

void TfrmOrder10View4::SetEncumbranceAccountType()
{
    EncumbrancesListFrame->SetAccountType(GetAccountType(edDeponent2_code->Text(), edDeponent2->Text()));
}

void TfrmOrder10View4::ClearEncumbranceBACOCode()
{
    EncumbrancesListFrame->SetBACOCode(QString());
}

void TfrmOrder10View4::EncumbrancesFrameEnableCheckBoxClick()
{
    if (State() != ovsPresent || OrderReadOnly())
        return;
    TEncumbrancesListFrame& list = *EncumbrancesListFrame;
    // The box has already written its new value to the field, so FlagSet tells the state after the
    // click.
    if (FlagSet()) {
        list.SetReadOnly(false);
        return;
    }
    // With no encumbrances nothing can be lost, so the list is locked without a question.
    if (list.EncumCount() == 0) {
        list.SetReadOnly(true);
        return;
    }
    // The second button, No, is the default, so pressing Enter by habit keeps the encumbrances.
    if (MsgBox(QStringLiteral("Снятие флага приведет к удалению всех обременений.\r\nСнять флаг?"),
               EncumbrancesFrameEnableCheckBox, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        == IDYES) {
        list.Clear();
        list.SetReadOnly(true);
        return;
    }
    // The user refused: the list is left untouched and editable, and the mark is put back if the
    // body can be edited.
    if (BeginEditBody())
        tblOrder().FieldByName(kPromise).SetAsString(kFlagSet);
    // The box wrote the cleared mark itself and takes the field's value for
    // what it shows already: it is shown the mark again.
    EncumbrancesFrameEnableCheckBox->DataChange();
}

TErrorType TfrmOrder10View4::SyntaxCheck(int ADocID)
{
    TErrorType result = TfrmOrder10View3::SyntaxCheck(ADocID);
    ClearEncumbranceBACOCode();
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Counts errors only, so a warning from the list does not turn the result into etError. With 2
    // errors before the list's check and 3 after it, the result is etError; with 2 and 2 the
    // parent's result stands.
    const auto errors = [&checker] {
        int count = 0;
        for (const TErrorInfo& info : checker.ListError())
            count += info.ErrorType() == etError ? 1 : 0;
        return count;
    };
    const int before = errors();
    // These calls bracket the list's check: the index is remembered before it, and PageIndex is
    // applied after it but before the index is forgotten. Keep this order.
    checker.RememberErrorIndex();
    EncumbrancesListFrame->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    if (errors() > before)
        result = etError;
    if (FlagSet() && EncumbrancesListFrame->EncumCount() == 0) {
        AddError(QStringLiteral("Не создано ни одного обременения ценной бумаги"), EncumbrancesListFrame->GetGrid());
        result = etError;
    }
    return result;
}

void TfrmOrder10View4::UpdateEdit()
{
    TfrmOrder10View3::UpdateEdit();
    EncumbrancesListFrame->FixChanges();
}

void TfrmOrder10View4::CancelEdit()
{
    TfrmOrder10View3::CancelEdit();
    EncumbrancesListFrame->CancelEdit();
}

bool TfrmOrder10View4::IsModified()
{
    return TfrmOrder10View3::IsModified() || EncumbrancesListFrame->Modified();
}

int TfrmOrder10View4::GetFormHeight()
{
    int height = TfrmOrder10View3::GetFormHeight();
    for (QWidget* panel : {pnEncumbrancesFlag, pnEncumbrances})
        if (!panel->isHidden())
            height += panel->sizeHint().height();
    return height;
}
