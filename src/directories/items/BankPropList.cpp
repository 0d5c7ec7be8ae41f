/*
 * Lists an owner's bank requisites of both kinds, rouble and currency, and opens each row in the
 * editor of its kind. An add button leaves its kind in FBankPropType; EditItem writes it into a
 * row that has no type yet and then picks the editor from the row. From then on the row's own type
 * decides, both for editing and for the syntax check, where the editor in use is exchanged when
 * the next record is of the other kind.
 */
#include "directories/items/BankPropList.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/RecordUtils.h"
#include "coreui/ZeltStartup.h"
#include "directories/items/BankPropCurItem.h"
#include "directories/items/BankPropRurItem.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/ListButton.h"

#include <QBoxLayout>
#include <QToolButton>

namespace {

const QString kBankPropType = QStringLiteral("bank_prop_type");

} // namespace

TfrmBankPropList::TfrmBankPropList(QWidget* parent) : TfrmCustomList(parent)
{
    // Two add buttons, one per kind, take the place of the list's own.
    bt_Add->setVisible(false);
    btAddRubBankProp = MakeListButton(Panel5, QStringLiteral("btAddRubBankProp"),
                                      QStringLiteral("Добавить рублевые реквизиты"), QStyle::SP_FileDialogNewFolder);
    // The kinds are told apart by their letters.
    btAddRubBankProp->setText(QStringLiteral("Р"));
    btAddRubBankProp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btAddCurBankProp = MakeListButton(Panel5, QStringLiteral("btAddCurBankProp"),
                                      QStringLiteral("Добавить валютные реквизиты"), QStyle::SP_FileDialogNewFolder);
    btAddCurBankProp->setText(QStringLiteral("В"));
    btAddCurBankProp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Places 0 and 1 put the two buttons ahead of the panel's others. Without a box layout they
    // stay where MakeListButton put them.
    if (auto* buttons = qobject_cast<QBoxLayout*>(Panel5->layout())) {
        buttons->insertWidget(0, btAddRubBankProp);
        buttons->insertWidget(1, btAddCurBankProp);
    }
    // Both clicks go through this wrapper, so an exception is reported here and does not escape
    // into Qt's event loop.
    const auto run = [this](void (TfrmBankPropList::*command)()) {
        try {
            (this->*command)();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    };
    connect(btAddRubBankProp, &QToolButton::clicked, this, [run] { run(&TfrmBankPropList::btAddRubBankPropClick); });
    connect(btAddCurBankProp, &QToolButton::clicked, this, [run] { run(&TfrmBankPropList::btAddCurBankPropClick); });
    // Virtual calls made while the base was being constructed could not reach this class's
    // version, so the new buttons get their first state here.
    UpdateButtons();
}

TfrmBankPropList::~TfrmBankPropList() = default;

void TfrmBankPropList::SetDataSets(TKVBBatchQuery* bankProps, TKVBBatchQuery* bankPropAccounts,
                                   TKVBBatchQuery* accounts, TIndexList* indexList)
{
    // The editor functions read FData each time they run. The rouble class set below is only a
    // start: EditItem and BeforeRecordSyntaxCheck choose again by the row.
    FData = TBankPropDataSets{bankProps, bankPropAccounts, accounts, indexList};
    SetIDFieldName(QStringLiteral("bank_prop_id"));
    SetIndexList(indexList);
    SetEditDialogClass(ItemClassOf(bptRuble));
    SetDataSet(bankProps);
}

TDirectoryItemClass TfrmBankPropList::ItemClassOf(TBankPropType kind)
{
    // Any kind but bptCurrency gets the rouble editor, which also takes the INN setting as it
    // stands when the editor is made.
    if (kind == bptCurrency)
        return TDirectoryItemClass{[this](QWidget* parent) -> TfrmDirectoryItemBase* {
                                       auto* editor = new TfrmBankPropCurItem(parent);
                                       editor->SetBankPropData(FData);
                                       return editor;
                                   },
                                   &TfrmBankPropCurItem::NeedSyntaxCheck};
    return TDirectoryItemClass{[this](QWidget* parent) -> TfrmDirectoryItemBase* {
                                   auto* editor = new TfrmBankPropRurItem(parent);
                                   editor->SetBankPropData(FData);
                                   editor->SetMustCheckINN(MustCheckINN());
                                   return editor;
                               },
                               &TfrmBankPropRurItem::NeedSyntaxCheck};
}

TBankPropType TfrmBankPropList::RowKind() const
{
    // Without an open, non-empty dataset or without the type field, an empty type is passed on,
    // and BankPropEditorKind decides what that means.
    const TDataSet* d = ds()->DataSet();
    const TField* type = d && d->Active() && !d->IsEmpty() ? d->FindField(kBankPropType) : nullptr;
    return BankPropEditorKind(type ? type->AsString() : QString());
}

void TfrmBankPropList::Add(TBankPropType kind)
{
    // Stored before the add command runs, because EditItem reads it to fill in the type of a new
    // row.
    FBankPropType = kind;
    bt_AddClick();
}

void TfrmBankPropList::btAddRubBankPropClick()
{
    Add(bptRuble);
}

void TfrmBankPropList::btAddCurBankPropClick()
{
    Add(bptCurrency);
}

bool TfrmBankPropList::EditItem()
{
    TDataSet* d = ds()->DataSet();
    if (d && !IsEditDisabled() && d->CanModify() && !d->IsEmpty()) {
        // Only a blank type is filled in, and only if the row can be put into edit. A row that
        // already has its type keeps it, whichever add button was pressed last.
        TField& type = d->FieldByName(kBankPropType);
        if (type.AsString().trimmed().isEmpty() && TryEdit(*d))
            type.SetAsString(BankPropTypeToCode(FBankPropType));
    }
    // Comes after the type is written, since RowKind reads it back; earlier, a new currency row
    // would be judged by its blank type.
    SetEditDialogClass(ItemClassOf(RowKind()));
    return TfrmCustomList::EditItem();
}

void TfrmBankPropList::BeforeRecordSyntaxCheck()
{
    const TBankPropType kind = RowKind();
    // Set before the editor is looked at, so that an editor prepared again below is made from the
    // class of this record's kind.
    SetEditDialogClass(ItemClassOf(kind));
    TfrmDirectoryItemBase* editor = EditDialogForSyntaxCheck;
    if (!editor)
        return;
    const bool currencyEditor = dynamic_cast<TfrmBankPropCurItem*>(editor) != nullptr;
    // For example, a currency editor left from the last record meets a rouble one: true differs
    // from false, so it is finished and another is prepared. Editors of the right kind are kept.
    if (currencyEditor != (kind == bptCurrency)) {
        FinishSytaxCheck();
        PrepareToSytaxCheck();
    }
    // The member is read again, as the exchange above may have left the local pointer stale. The
    // INN setting is passed for each record because a kept editor may have been made under an
    // earlier one.
    if (auto* rouble = dynamic_cast<TfrmBankPropRurItem*>(EditDialogForSyntaxCheck))
        rouble->SetMustCheckINN(MustCheckINN());
}

void TfrmBankPropList::UpdateButtons()
{
    TfrmCustomList::UpdateButtons();
    // The base may ask for an update before the constructor has made the buttons.
    if (btAddRubBankProp) {
        btAddRubBankProp->setEnabled(CanAdd());
        btAddCurBankProp->setEnabled(CanAdd());
    }
}
