/*
 * Lists the securities in delivery under write-off orders, with the code and name of the current
 * balance repeated on each line. These two texts are computed from the open document, while the
 * other columns show the row's own fields. The constructor registers the texts, and SetDataSet
 * applies them after the base has bound the data.
 */
#include "ownerlists/editor/OlFrozen.h"

#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlFrozenItem.h"
#include "ownerlists/editor/RowTextColumns.h"
#include "ownerlists/model/DBOrder62.h"

#include <QModelIndex>

namespace {

// Columns the list does not show otherwise carry the balance's code and name.
const QString kOlFrozenCodeColumn = QStringLiteral("ol_sec_balance_id");
const QString kOlFrozenNameColumn = QStringLiteral("blocked_category");

// Gives an empty text when no document is open or its balances are closed or empty, so a list
// without a balance still draws.
QString FrozenBalanceCode()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc || !doc->tblSecBalances().Active() || doc->tblSecBalances().IsEmpty())
        return {};
    return doc->tblSecBalances().FieldByName(QStringLiteral("proprietary_security_code")).AsString().trimmed();
}

} // namespace

TfrmOlFrozen::TfrmOlFrozen(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOlFrozen"));
    SetLabelCaption(QStringLiteral("Из них ценные бумаги в поставке по поручениям на списание со счета депо"));
    SetHeaderMinRowCount(2);
    SetEditDialogClass(DirectoryItemClassOf<TfrmOlFrozenItem>());
    // The widths are shares of the list and add up to 100: 15 + 25 + 20 + 12 + 15 + 13. A new
    // column needs its share taken from the others.
    AddColumn(kOlFrozenCodeColumn, QStringLiteral("Код ценной бумаги"), ftString, 15);
    AddColumn(kOlFrozenNameColumn, QStringLiteral("Краткое наименование"), ftString, 25);
    AddColumn(QStringLiteral("order_num"), QStringLiteral("Исх. № поручения депо на списание ценных бумаг"), ftString, 20);
    AddColumn(QStringLiteral("order_date"), QStringLiteral("Дата поручения депо"), ftDateTime, 12);
    AddColumn(QStringLiteral("order_reg_num"), QStringLiteral("Рег. номер КВБ"), ftString, 15);
    AddColumn(QStringLiteral("blocked_quantity"), QStringLiteral("Количество"), ftFloat, 13);
    // The captions are longer than their shares of a narrow frame: they are shown whole.
    SetColumnsFitCaptions(true);
    FTextColumns = new TRowTextColumns(*grid);
    // The index is ignored because the code belongs to the balance above the list, not to the
    // line. The document is looked up at each call and not kept, so the text follows whichever one
    // is open.
    FTextColumns->Add(kOlFrozenCodeColumn, [](const QModelIndex&) { return FrozenBalanceCode(); });
    FTextColumns->Add(kOlFrozenNameColumn, [](const QModelIndex&) {
        TDBOrder62* doc = CurrentDBOrder62();
        return doc ? doc->GetSecurityName(FrozenBalanceCode()) : QString();
    });
}

void TfrmOlFrozen::SetDataSet(TDataSet* DataSet)
{
    // Rows are identified by the same key field as the encumbered quantities.
    SetIDFieldName(QStringLiteral("ol_blocked_id"));
    TfrmCustomList::SetDataSet(DataSet);
    FTextColumns->Apply();
}
