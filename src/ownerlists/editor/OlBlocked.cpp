/*
 * Lists encumbered quantities and fills three columns with computed texts. The security's code and
 * name come from the current balance of the open document, and the kind is looked up by the line's
 * ol_blocked_id in a clone of the encumbrances. SetDataSet works out from the document's format
 * whether the kind column is shown and then applies the texts. UpdateEditDialog hands the same
 * balance texts and the order 62 flag to the row's editor.
 */
#include "ownerlists/editor/OlBlocked.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/BlockTypeRules.h"
#include "ownerlists/editor/OlBlockedItem.h"
#include "ownerlists/editor/RowTextColumns.h"
#include "ownerlists/model/DBOrder62.h"

#include <QModelIndex>

namespace {

const QString kOlBlockedId = QStringLiteral("ol_blocked_id");
// Columns the list does not show otherwise carry the computed texts.
const QString kOlBlockedCodeColumn = QStringLiteral("ol_sec_balance_id");
const QString kOlBlockedNameColumn = QStringLiteral("blocked_category");
const QString kOlBlockedKindColumn = QStringLiteral("order_num");

// The text depends on the current balance and not on the list's line, so all lines show the same
// one. "name" gives the security's name, any other argument its code; without a document or a
// balance the text is empty.
QString BalanceText(const char* field)
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        return {};
    TDataSet& balances = doc->tblSecBalances();
    if (!balances.Active() || balances.IsEmpty())
        return {};
    const QString code = balances.FieldByName(QStringLiteral("proprietary_security_code")).AsString().trimmed();
    return QLatin1String(field) == QLatin1String("name") ? doc->GetSecurityName(code) : code;
}

} // namespace

TfrmOlBlocked::TfrmOlBlocked(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOlBlocked"));
    SetLabelCaption(QStringLiteral("Из них обременено обязательствами"));
    SetHeaderMinRowCount(1);
    // As the balances and the securities in delivery beside it: captions whole, scrolled sideways.
    SetColumnsFitCaptions(true);
    SetEditDialogClass(DirectoryItemClassOf<TfrmOlBlockedItem>());
    // The column has zero width but must stay, as the kind text reads the line's key from it.
    AddColumn(kOlBlockedId, QStringLiteral("ID"), ftInteger, 0);
    AddColumn(kOlBlockedCodeColumn, QStringLiteral("Код ценной бумаги"), ftString, 20);
    AddColumn(kOlBlockedNameColumn, QStringLiteral("Краткое наименование"), ftString, 40);
    AddColumn(kOlBlockedKindColumn, QStringLiteral("Вид обременения"), ftString, 20);
    AddColumn(QStringLiteral("blocked_quantity"), QStringLiteral("Количество"), ftFloat, 20);
    FTextColumns = new TRowTextColumns(*grid);
    FTextColumns->Add(kOlBlockedCodeColumn, [](const QModelIndex&) { return BalanceText("code"); });
    FTextColumns->Add(kOlBlockedNameColumn, [](const QModelIndex&) { return BalanceText("name"); });
    FTextColumns->Add(kOlBlockedKindColumn, [this](const QModelIndex& index) {
        TDBOrder62* doc = CurrentDBOrder62();
        bool ok = false;
        // A key that is not a number, such as an empty text, fails the conversion and gives an
        // empty kind instead of a search for 0.
        const int id = TRowTextColumns::LineText(*grid, index, kOlBlockedId).toInt(&ok);
        return doc && ok && FKindColumnShown ? BlockTypeOfBlocked(*doc, id) : QString();
    });
}

QString TfrmOlBlocked::BlockTypeOfBlocked(TDBOrder62& doc, int blockedId)
{
    // The clone walks every encumbrance, whatever blocked row the list stands on.
    TDataSetClone& kinds = doc.tblClone(o62BlockType);
    // An inactive clone and a row without encumbrances both give an empty text.
    if (!kinds.Active() || !kinds.Locate(kOlBlockedId, blockedId))
        return {};
    return kinds.FieldByName(QStringLiteral("block_type_code")).AsString().trimmed();
}

void TfrmOlBlocked::SetDataSet(TDataSet* DataSet)
{
    SetIDFieldName(kOlBlockedId);
    TfrmCustomList::SetDataSet(DataSet);
    QString version = OpenDocumentBlockFormat();
    // The document's own XML version is the fallback when no block format is given.
    if (version.isEmpty() && CurrentDBOrder62())
        version = PartadVersionToFormat(CurrentDBOrder62()->XMLVersion());
    FKindColumnShown = BlockKindEditedInPlace(PartadVersionFromText(version));
    // With the kind shown, the widths are 20 + 40 + 20 + 20 = 100; without it this column drops to
    // 0 and the others keep their shares.
    SetColumnWidthPercent(kOlBlockedKindColumn, FKindColumnShown ? 20 : 0);
    FTextColumns->Apply();
}

void TfrmOlBlocked::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    TfrmCustomList::UpdateEditDialog(editor);
    // An editor of another class, or a null one, is left as the base made it.
    auto* item = qobject_cast<TfrmOlBlockedItem*>(editor);
    if (!item)
        return;
    item->SetForOrder62(FForOrder62);
    item->SetSecurityCode(BalanceText("code"));
    item->SetSecurityName(BalanceText("name"));
}
