/*
 * Lets the user choose, part by part, between fresh data and the registered data of an owner. The
 * block first snapshots the registered row in Initialize. A switch then turns a button click into
 * a Y or N flag, and its ApplyChoice fetches the data anew or puts the matching snapshot back.
 * UpdateDifference follows, to set what may be edited and to mark differing texts. The switches
 * keep a reference to the block and plain button pointers, so both must outlive them.
 */
#include "ownerlists/editor/DirectorySwitches.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/WaitCursor.h"
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"
#include "ownerlists/model/DBOrder62.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <utility>

namespace {

QString SwitchEditText(const TCodeEdit* edit)
{
    return edit ? edit->Text().trimmed() : QString();
}

void SetSwitchEditReadOnly(QWidget* edit, bool readOnly)
{
    // A null edit gives null in both casts and falls through the three tests. The two text classes
    // stay selectable when read-only; another kind of widget is disabled instead.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setReadOnly(readOnly);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
        text->setReadOnly(readOnly);
    else if (edit)
        edit->setEnabled(!readOnly);
}

} // namespace

TDirectoryChoiceBlock::TDirectoryChoiceBlock(TDBOrder62& order, TCodeEdit* clientEdit, TCodeEdit* accountTypeEdit,
                                             TCodeEdit* accountCodeEdit, QWidget* addInfo)
    : FOrder(order), FClientEdit(clientEdit), FAccountTypeEdit(accountTypeEdit), FAccountCodeEdit(accountCodeEdit),
      FAddInfo(addInfo)
{
}

QString TDirectoryChoiceBlock::ClientCode() const
{
    return SwitchEditText(FClientEdit);
}

QString TDirectoryChoiceBlock::AccountType() const
{
    return SwitchEditText(FAccountTypeEdit);
}

QString TDirectoryChoiceBlock::AccountCode() const
{
    return SwitchEditText(FAccountCodeEdit);
}

void TDirectoryChoiceBlock::Initialize(QWidget* control)
{
    TKVBADOClientDataSet& holders = FOrder.tblShareholders();
    // The three Save calls take no row argument and depend on the current row. Without this step
    // back the changed row would be stored as the registered state.
    holders.Prior();
    StoredSHBalance = FOrder.SaveSecBalances();
    StoredSHAnket = FOrder.SaveShareholder();
    StoredSHBankProp = FOrder.SaveBankProp();
    // Cleared first, so that a null control leaves it empty, which ShowDifference takes as nothing
    // to compare.
    StoredMarkValues.clear();
    if (control)
        SaveFrameTexts(control, StoredMarkValues);
    holders.Next();
    ShowDifference();
}

void TDirectoryChoiceBlock::ShowDifference()
{
    if (DiffPnlBody && !StoredMarkValues.isEmpty())
        MarkDifferenceInFrame(DiffPnlBody, StoredMarkValues, true);
}

TChangeDataSwitch::TChangeDataSwitch(QAbstractButton* btChange, QAbstractButton* btNotChange, const QString& fieldName,
                                     TDirectoryChoiceBlock& block)
    : FbtChange(btChange), FbtNotChange(btNotChange), FFieldName(fieldName), FDirectoryChoiceBlock(block)
{
    FbtChange->setCheckable(true);
    FbtNotChange->setCheckable(true);
    // Auto-exclusive buttons of one parent release each other, so Changed can judge the pair by
    // FbtChange alone.
    FbtChange->setAutoExclusive(true);
    FbtNotChange->setAutoExclusive(true);
    QObject::connect(FbtChange, &QAbstractButton::clicked, FbtChange, [this] { ButtonClick(); });
    QObject::connect(FbtNotChange, &QAbstractButton::clicked, FbtNotChange, [this] { ButtonClick(); });
    ShowFlag();
    // A descendant shows its own part of the difference once it is made.
    TChangeDataSwitch::UpdateDifference();
}

TChangeDataSwitch::~TChangeDataSwitch()
{
    // The lambdas capture this but are tied to the buttons, so without this they could run on a
    // destroyed switch.
    QObject::disconnect(FbtChange, nullptr, FbtChange, nullptr);
    QObject::disconnect(FbtNotChange, nullptr, FbtNotChange, nullptr);
}

bool TChangeDataSwitch::Changed() const
{
    return FbtChange->isChecked();
}

void TChangeDataSwitch::ShowFlag()
{
    const TField* flag = FDirectoryChoiceBlock.Order().tblShareholders().FindField(FFieldName);
    // A missing column counts as unchanged, and so does an empty value or a small "y"; " Y "
    // counts as changed. The setChecked below emits no clicked signal, so ButtonClick is not
    // entered again.
    const bool change = flag && flag->AsString().trimmed() == QLatin1String("Y");
    (change ? FbtChange : FbtNotChange)->setChecked(true);
}

void TChangeDataSwitch::ButtonClick()
{
    if (FReadOnly) {
        // The click has already pressed a button by now, so the pair is put back from the stored
        // flag.
        ShowFlag();
        MsgInfo(QStringLiteral("Документ не может быть изменён"));
        return;
    }
    ApplyChoice();
    UpdateDifference();
}

void TChangeDataSwitch::ApplyChoice()
{
    TKVBADOClientDataSet& holders = FDirectoryChoiceBlock.Order().tblShareholders();
    if (!holders.CanModify() || holders.IsEmpty())
        return;
    // A row that is already being edited or inserted stays in that state for whoever began it;
    // Edit and Post are paired here just for a browsed row.
    const bool browsing = holders.State() != dsEdit && holders.State() != dsInsert;
    if (browsing)
        holders.Edit();
    holders.FieldByName(FFieldName).SetValue(Changed() ? QStringLiteral("Y") : QStringLiteral("N"));
    if (browsing)
        holders.Post();
}

void TChangeDataSwitch::UpdateDifference()
{
    FDirectoryChoiceBlock.ShowDifference();
}

TAnketSwitch::TAnketSwitch(QAbstractButton* btChange, QAbstractButton* btNotChange, const QString& fieldName,
                           TDirectoryChoiceBlock& block)
    : TChangeDataSwitch(btChange, btNotChange, fieldName, block)
{
    TDBOrder62& order = block.Order();
    // Read before UpdateDifference, which uses it. The call in the base constructor could not
    // reach this class's override.
    FDisabledAddInfo = order.FormatCheck().GetDisabledAddInfo(order.tblShareholders());
    UpdateDifference();
}

void TAnketSwitch::ApplyChoice()
{
    TChangeDataSwitch::ApplyChoice();
    TDBOrder62& order = FDirectoryChoiceBlock.Order();
    const TWaitCursor wait;
    if (Changed()) {
        order.CopyOnePersonIntoDocumentAndUpdateAccounts(FDirectoryChoiceBlock.ClientCode());
        order.CopyAddInfoFromDirectory(FDirectoryChoiceBlock.ClientCode(), FDisabledAddInfo);
    } else {
        order.RestoreSavedShareholderAnket(FDirectoryChoiceBlock.StoredSHAnket);
        order.ClearDisabledFieldListShareholder();
    }
}

void TAnketSwitch::UpdateDifference()
{
    // With the change button down and FDisabledAddInfo false the argument is false, so the edit
    // opens; if either condition fails it is locked.
    SetSwitchEditReadOnly(FDirectoryChoiceBlock.AddInfo(), !Changed() || FDisabledAddInfo);
    TChangeDataSwitch::UpdateDifference();
}

void TBankPropSwitch::ApplyChoice()
{
    TChangeDataSwitch::ApplyChoice();
    TDBOrder62& order = FDirectoryChoiceBlock.Order();
    if (Changed()) {
        order.CopyOnePersonIntoDocumentAndUpdateAccounts(FDirectoryChoiceBlock.ClientCode());
    } else {
        order.RestoreBankProp(FDirectoryChoiceBlock.StoredSHBankProp);
        order.ClearDisabledFieldListShareholder();
    }
}

TQuantitySwitch::TQuantitySwitch(QAbstractButton* btChange, QAbstractButton* btNotChange, const QString& fieldName,
                                 TDirectoryChoiceBlock& block, std::function<void(bool viewOnly)> setViewOnly)
    : TChangeDataSwitch(btChange, btNotChange, fieldName, block), FSetViewOnly(std::move(setViewOnly))
{
    // FSetViewOnly is filled after the base constructor ends, so the frames get their first state
    // from this call.
    UpdateDifference();
}

void TQuantitySwitch::ApplyChoice()
{
    TChangeDataSwitch::ApplyChoice();
    TDBOrder62& order = FDirectoryChoiceBlock.Order();
    if (Changed())
        order.ShareholderRefreshRest();
    else
        order.RestoreSecBalances(FDirectoryChoiceBlock.StoredSHBalance,
                                 order.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger());
}

void TQuantitySwitch::UpdateDifference()
{
    // Only a group the dialog has not hidden decides what the frames allow.
    const QWidget* group = FbtChange->parentWidget();
    // Qt also reports a child that was not yet shown as hidden, so isHidden alone would skip
    // groups still under construction. The attribute narrows the test to groups hidden by an
    // explicit call.
    const bool groupShown = group && !(group->testAttribute(Qt::WA_WState_ExplicitShowHide) && group->isHidden());
    if (FSetViewOnly && groupShown)
        FSetViewOnly(!Changed());
    TChangeDataSwitch::UpdateDifference();
}
