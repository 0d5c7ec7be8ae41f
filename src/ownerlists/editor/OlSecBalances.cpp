/*
 * Shows a shareholder's security balances and lets the quantity of the current one be changed.
 * Three columns have no stored text to show: their functions are registered with FTextColumns in
 * the constructor and find the name or flag from the line's code or id. Apply() is called again
 * whenever rows are connected. EditItem() edits the row in place through RunQuantityDialog and
 * restores the quantity itself on refusal. SyntaxCheck() looks over all rows and wants at least
 * one quantity that is not zero.
 */
#include "ownerlists/editor/OlSecBalances.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/Bcd.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OISecBalancesTotaltem.h"
#include "ownerlists/editor/RowTextColumns.h"
#include "ownerlists/model/DBOrder62.h"

#include <QModelIndex>
#include <QToolButton>

#include <utility>

namespace {

const QString kBalanceId = QStringLiteral("ol_sec_balance_id");
const QString kBalanceCode = QStringLiteral("proprietary_security_code");
const QString kTotalQuantity = QStringLiteral("total_quantity");
// Columns the list does not show otherwise carry the computed texts.
const QString kBalanceNameColumn = QStringLiteral("security_type");
const QString kBalanceBlockedColumn = QStringLiteral("security_classification");
const QString kBalanceFrozenColumn = QStringLiteral("security_category");

bool ZeroQuantity(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && value == 0.0;
}

} // namespace

TfrmOlSecBalances::TfrmOlSecBalances(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOlSecBalances"));
    SetLabelCaption(QStringLiteral("Количество ценных бумаг"));
    SetHeaderMinRowCount(2);
    bt_Edit->setToolTip(QStringLiteral("Редактировать"));
    bt_Add->hide();
    bt_Del->hide();
    AddColumn(kBalanceId, QStringLiteral("ID"), ftInteger, 0);
    AddColumn(kBalanceCode, QStringLiteral("Код ценной бумаги"), ftString, 15);
    AddColumn(QStringLiteral("state_reg_num"), QStringLiteral("Рег.номер"), ftString, 15);
    AddColumn(kBalanceNameColumn, QStringLiteral("Краткое наименование"), ftString, 25);
    AddColumn(kTotalQuantity, QStringLiteral("Количество"), ftFloat, 15);
    AddColumn(kBalanceBlockedColumn, QStringLiteral("Есть обременения"), ftString, 15);
    AddColumn(kBalanceFrozenColumn, QStringLiteral("Есть ЦБ в поставке"), ftString, 15);
    // The captions are longer than their shares of a narrow frame: they are shown whole.
    SetColumnsFitCaptions(true);
    FTextColumns = new TRowTextColumns(*grid);
    FTextColumns->Add(kBalanceNameColumn, [this](const QModelIndex& index) {
        // The current document is looked up on each call rather than kept, so the column follows a
        // change of document and is blank when there is none.
        TDBOrder62* doc = CurrentDBOrder62();
        return doc ? doc->GetSecurityName(TRowTextColumns::LineText(*grid, index, kBalanceCode)) : QString();
    });
    const std::pair<QString, int> flags[] = {{kBalanceBlockedColumn, int(o62Blocked)},
                                             {kBalanceFrozenColumn, int(o62Frozen)}};
    for (const auto& flag : flags) {
        // The set number is copied for the lambda, which outlives the local flags array.
        const int set = flag.second;
        FTextColumns->Add(flag.first, [this, set](const QModelIndex& index) {
            TDBOrder62* doc = CurrentDBOrder62();
            return doc ? BalanceFlag(*doc, set, TRowTextColumns::LineText(*grid, index, kBalanceId)) : QString();
        });
    }
    RunQuantityDialog = [this](TfrmDirectoryItemBase& dialog) { return dialog.EditItem(this); };
}

QString TfrmOlSecBalances::BalanceFlag(TDBOrder62& doc, int set, const QString& balanceId)
{
    if (balanceId.trimmed().isEmpty())
        return {};
    try {
        TDataSetClone& rows = doc.tblClone(set);
        bool ok = false;
        // An id that is not a whole number finds no row and gives "Нет", the same as a balance
        // without matching rows. Locate() moves the shared clone when it finds one.
        const int id = balanceId.trimmed().toInt(&ok);
        if (ok && rows.Active() && rows.Locate(kBalanceId, id))
            return QStringLiteral("Да");
    } catch (const std::exception&) {
        // A clone that cannot be read tells nothing of the balance.
    }
    return QStringLiteral("Нет");
}

void TfrmOlSecBalances::ShowDataInGrid(bool value)
{
    // Passing null takes the rows from the grid only; ds() keeps its data set, which is how a
    // later call with true can connect them again.
    grid->SetDataSet(value ? ds()->DataSet() : nullptr);
    if (value)
        FTextColumns->Apply();
}

void TfrmOlSecBalances::SetDataSet(TDataSet* DataSet)
{
    // Named before the inherited call, so the id field is already known when the rows arrive.
    SetIDFieldName(kBalanceId);
    TfrmCustomList::SetDataSet(DataSet);
    FTextColumns->Apply();
}

bool TfrmOlSecBalances::CanEdit()
{
    TDataSet* d = ds()->DataSet();
    return !ViewOnly() && d && d->Active() && !d->IsEmpty();
}

bool TfrmOlSecBalances::EditItem()
{
    TDataSet* d = ds()->DataSet();
    if (ViewOnly() || !d || !d->Active() || d->IsEmpty())
        return false;
    // Has to be read before the dialog opens, because the dialog edits this same row and the old
    // value would be lost.
    const QString old = d->FieldByName(kTotalQuantity).AsString();
    TfrmOISecBalancesTotaltem dialog(this);
    // A row already in edit or insert state is not opened again, and one that can't be modified is
    // still shown in the dialog.
    if (d->State() != dsEdit && d->State() != dsInsert && d->CanModify())
        d->Edit();
    dialog.SetDataSet(d);
    const bool confirmed = RunQuantityDialog(dialog);
    if (confirmed) {
        SetModified(true);
    } else if (d->CanModify()) {
        // The dialog may have ended the edit state before returning, so it is opened again if
        // needed; otherwise the old quantity could not be written.
        if (d->State() != dsEdit && d->State() != dsInsert)
            d->Edit();
        d->FieldByName(kTotalQuantity).SetAsString(old);
    }
    // Runs after both outcomes, so a restored quantity is finished in the same way as a confirmed
    // one.
    d->CheckBrowseMode();
    return confirmed;
}

bool TfrmOlSecBalances::SyntaxCheck()
{
    bool result = TFrameBaseTypeF::SyntaxCheck();
    TDataSet* d = ds()->DataSet();
    bool anyQuantity = false;
    if (d && d->Active()) {
        const int column = d->FieldByName(kTotalQuantity).Index();
        // Values are read by row number, which leaves the current balance where it is. A null is
        // treated as empty text and so as zero.
        for (int row = 0; row < d->RecordCount(); ++row)
            if (!ZeroQuantity(d->IsNullAt(row, column) ? QString() : d->ValueAt(row, column).toString()))
                anyQuantity = true;
    }
    // Also reached when the data set is absent, closed or without rows, since nothing has then set
    // the flag.
    if (!anyQuantity) {
        OrderSyntaxChecker().AddErrorInList(etError,
                                            QStringLiteral("У регистрируемого владельца указан нулевой остаток ценных бумаг"),
                                            kNoPage, grid);
        result = false;
    }
    return result;
}

void TfrmOlSecBalances::PrepareToSytaxCheck()
{
    // The data source stays disabled until FinishSytaxCheck(), so the two calls must come in pairs
    // or the controls remain cut off from the rows.
    ds()->SetEnabled(false);
}

void TfrmOlSecBalances::FinishSytaxCheck()
{
    ds()->SetEnabled(true);
}
