/*
 * Runs the dialog that ties one frozen part of a security balance to a registered debit order. The
 * constructor builds the controls and binds the lookup to the corporate action, account and
 * security current at that moment. Choosing a code leads through OnCodeChange to TakeOrder(),
 * which copies the order's details into the edited row. LinkedText() feeds the lookup's computed
 * column only between edOrderEnter() and edOrderExit(). SyntaxCheck() then tests the row against
 * the document's other frozen rows and against the same lookup.
 */
#include "ownerlists/editor/OlFrozenItem.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/ChoiceOnlyCodeEdit.h"
#include "ownerlists/model/DBOrder62.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kFrozenRegNum = QStringLiteral("order_reg_num");
// Tells the edited row from the other frozen rows when SyntaxCheck() looks for duplicates.
const QString kFrozenId = QStringLiteral("ol_blocked_id");
// The debit orders of one account and security registered in the corporate
// action; "linked_reg_no" is a column whose text is computed.
const char* const kDebitOrdersSql =
    "select ol_carest_id, reg_no, CREATE_DAT, CONTR_D_ID, rest, cast('                      ' as varchar(22)) as "
    "linked_reg_no from ol_corp_action_rests where REST_TYPE = '2' and not (reg_no is null or reg_no = '') "
    "and corp_action_id = :p0 and depo_acc_c = :p1 and security_c = :p2 order by reg_no";
// The shareholders of the corporate action's saved lists whose frozen rows name the order.
const char* const kSavedLinkSql =
    "select sh.sh_dtl_code, sh.short_name from ol_shareholders sh "
    "inner join ol_sec_balances bl on sh.ol_shareholder_id = bl.ol_shareholder_id "
    "inner join ol_blocked b on bl.ol_sec_balance_id = b.ol_sec_balance_id "
    "inner join ol_register_list rl on sh.ol_register_id = rl.ol_register_id "
    "inner join ol_corp_actions co on rl.doc_id = co.doc_id "
    "where b.order_reg_num = :P0 and co.corp_action_id = :P1";

// The header's account wins whenever that table is open, has a row and has the field, even if the
// value is blank. The document's own AccountCode() is used only when one of those conditions
// fails.
QString HeaderAccount(TDBOrder62& doc)
{
    if (const TDataSet* header = doc.tblOrder62(); header && header->Active() && !header->IsEmpty())
        if (const TField* account = header->FindField(QStringLiteral("account_code")))
            return account->AsString().trimmed();
    return doc.AccountCode();
}

// A field the data set lacks reads as empty text, so callers can't tell it from a blank value. The
// trimming matters because order numbers read this way are compared for equality.
QString FrozenText(const TDataSet& rows, const char* field)
{
    const TField* found = rows.FindField(QLatin1String(field));
    return found ? found->AsString().trimmed() : QString();
}

} // namespace

TfrmOlFrozenItem::TfrmOlFrozenItem(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
    , FDoc(CurrentDBOrder62())
{
    setObjectName(QStringLiteral("frmOlFrozenItem"));
    setWindowTitle(QStringLiteral("Ценные бумаги в поставке"));
    QWidget* panel = PageBuilder::GridPanel(pnBody, QStringLiteral("FrozenPanel"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    edSecurityName = PageBuilder::Named<QLineEdit>(panel, QStringLiteral("edSecurityName"));
    edSecurityCode = PageBuilder::Named<QLineEdit>(panel, QStringLiteral("edSecurityCode"));
    for (QLineEdit* edit : {edSecurityName, edSecurityCode})
        edit->setReadOnly(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Краткое наименование"), edSecurityName);
    PageBuilder::GridRow(*grid, QStringLiteral("Код ценной бумаги"), edSecurityCode);
    edOrderNum = PageBuilder::TextEdit(panel, QStringLiteral("edOrderNum"), QStringLiteral("order_num"), 16);
    edOrderNum->SetReadOnly(true);
    PageBuilder::GridRow(*grid, QStringLiteral("№ поручения депо на списание \r\nценных бумаг").replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                         edOrderNum);
    edOrderDate = PageBuilder::DateEdit(panel, QStringLiteral("edOrderDate"), QStringLiteral("order_date"));
    edOrderDate->setEnabled(false);
    PageBuilder::GridRow(*grid, QStringLiteral("Дата поручения депо"), edOrderDate);
    edOrder = PageBuilder::DialogCodeEdit(panel, QStringLiteral("edOrder"), kFrozenRegNum,
                                          QStringLiteral("Поручение депо на списание ценных бумаг"), QString(),
                                          // The code is the registration number, its name the order's own number.
                                          {{"reg_no", "Рег.№"},
                                           {"CONTR_D_ID", "Исх №"},
                                           {"CREATE_DAT", "Дата"},
                                           {"rest", "Количество"},
                                           {"linked_reg_no", "Сопоставлено"}},
                                          18);
    MakeChoiceOnly(*edOrder, *this);
    lbOrder = PageBuilder::NamedCaption(panel, QStringLiteral("lbOrder"), QStringLiteral("Рег. Номер КВБ"), edOrder);
    PageBuilder::PlaceRow(*grid, lbOrder, edOrder);
    edQuantity = PageBuilder::DecimalEdit(panel, QStringLiteral("edQuantity"), QStringLiteral("blocked_quantity"), 32, 14);
    edQuantity->setReadOnly(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество"), edQuantity);
    Body()->addWidget(panel);
    Body()->addStretch();

    // Made without an open owner list (as the program's dialog survey makes
    // it), the dialog shows nothing to choose.
    if (FDoc) {
        edSecurityCode->setText(BalanceCode());
        edSecurityName->setText(FDoc->GetSecurityName(BalanceCode()));
        PrepareOrderLookup();
    }
    connect(edOrder, &TCodeEdit::Entered, this, [this] { edOrderEnter(); });
    connect(edOrder, &TCodeEdit::CodeExit, this, [this] { edOrderExit(); });
    // The lookup must be open and the dialog visible before a code change may touch the row.
    // Without this guard, a code set while the dialog is still hidden would make TakeOrder()
    // overwrite the stored number, date and quantity.
    edOrder->OnCodeChange = [this](QObject*, TChangeCircumstances) {
        if (isVisible() && edOrder->DictionarySQL() && edOrder->DictionarySQL()->Active())
            TakeOrder();
    };
    resize(560, 250);
    Prepare();
}

// Reads the current row of the balances, so the result follows that table's position. It is empty
// without a document or when the table is closed or has no rows.
QString TfrmOlFrozenItem::BalanceCode() const
{
    if (!FDoc)
        return {};
    TDataSet& balances = FDoc->tblSecBalances();
    if (!balances.Active() || balances.IsEmpty())
        return {};
    return balances.FieldByName(QStringLiteral("proprietary_security_code")).AsString().trimmed();
}

void TfrmOlFrozenItem::PrepareOrderLookup()
{
    // The values follow the order of :p0, :p1 and :p2 in kDebitOrdersSql: corporate action,
    // account, security. They are taken once, during construction, so a later move to another
    // balance does not change the lookup. FDoc must be set, which the constructor checks before
    // calling.
    edOrder->SetBoundLookup(QLatin1String(kDebitOrdersSql),
                            {QVariant(FDoc->CorpActionId()), QVariant(HeaderAccount(*FDoc)), QVariant(BalanceCode())});
}

QString TfrmOlFrozenItem::LinkedText(const QString& regNo) const
{
    if (!FDoc || regNo.trimmed().isEmpty())
        return {};
    // The values match :P0 (order number, text) and :P1 (corporate action, integer), and the type
    // list has to keep the same order.
    const std::unique_ptr<TKVBQuery> saved =
        OpenParamQuery(QLatin1String(kSavedLinkSql), {regNo.trimmed(), FDoc->CorpActionId()}, {ftString, ftInteger});
    // One saved row settles the answer: the first one is used, and the open document is then not
    // searched.
    if (!saved->Eof())
        return FrozenText(*saved, "sh_dtl_code") + QLatin1Char(' ') + FrozenText(*saved, "short_name");
    QString text;
    TDataSetClone& frozen = FDoc->tblClone(o62Frozen);
    TDataSetClone& balances = FDoc->tblClone(o62SecBalances);
    TDataSetClone& holders = FDoc->tblClone(o62Shareholders);
    // Follows each matching frozen row to its balance and from there to the shareholder. For
    // example, a row with the wanted number and balance 7 leads to balance 7, whose shareholder 3
    // gives "code name". Rows with a broken link are skipped. The loop does not stop at a match,
    // so with several the last one is returned. The scan leaves all three clones at other
    // positions.
    for (frozen.First(); !frozen.Eof(); frozen.Next()) {
        if (FrozenText(frozen, "order_reg_num") != regNo.trimmed())
            continue;
        if (!balances.Locate(QStringLiteral("ol_sec_balance_id"), frozen.FieldByName(QStringLiteral("ol_sec_balance_id")).Value()))
            continue;
        if (!holders.Locate(QStringLiteral("ol_shareholder_id"), balances.FieldByName(QStringLiteral("ol_shareholder_id")).Value()))
            continue;
        text = FrozenText(holders, "sh_dtl_code") + QLatin1Char(' ') + FrozenText(holders, "short_name");
    }
    return text;
}

void TfrmOlFrozenItem::edOrderEnter()
{
    // The lookup has to be open first, since the handler is put on a field of its data set. The
    // query itself supplies only blanks in that column.
    edOrder->DictionarySQLOpen();
    if (TDataSet* orders = edOrder->DictionarySQL(); orders && orders->Active())
        if (TField* linked = orders->FindField(QStringLiteral("linked_reg_no")))
            linked->OnGetText = [this](const TField& field, bool) {
                return LinkedText(field.DataSet().FieldByName(QStringLiteral("reg_no")).AsString());
            };
}

void TfrmOlFrozenItem::edOrderExit()
{
    if (TDataSet* orders = edOrder->DictionarySQL(); orders && orders->Active())
        if (TField* linked = orders->FindField(QStringLiteral("linked_reg_no")))
            linked->OnGetText = nullptr;
}

void TfrmOlFrozenItem::TakeOrder()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row || !row->Active() || ReadOnly())
        return;
    // A row already being edited or inserted is left in that state; otherwise the assignments
    // below need an edit opened first.
    if (row->State() != dsEdit && row->State() != dsInsert)
        row->Edit();
    const QString code = edOrder->Text();
    // Find() has to come before the order's fields are read, because the values below are taken
    // from the row it stops on. An empty code skips the search and counts as not found.
    const bool found = !code.isEmpty() && edOrder->Find();
    TDataSet* orders = edOrder->DictionarySQL();
    if (found && orders) {
        row->FieldByName(QStringLiteral("order_num")).SetAsString(FrozenText(*orders, "CONTR_D_ID"));
        row->FieldByName(QStringLiteral("order_date")).SetValue(orders->FieldByName(QStringLiteral("CREATE_DAT")).Value());
        // The quantity as the local decimal text the row keeps.
        QString rest = orders->FieldByName(QStringLiteral("rest")).AsString().trimmed();
        // Both separators are turned into the local one, whichever the value came with. With a
        // decimal comma "1250.5" becomes "1250,5" and the second replacement changes nothing; with
        // a decimal point "1250,5" becomes "1250.5".
        rest.replace(QLatin1Char('.'), QLocale().decimalPoint()).replace(QLatin1Char(','), QLocale().decimalPoint());
        row->FieldByName(QStringLiteral("blocked_quantity")).SetAsString(rest);
    } else {
        // Without a matching order the details of the previous choice must not stay beside the new
        // code. The number becomes empty text, while the date and quantity are cleared.
        row->FieldByName(QStringLiteral("order_num")).SetAsString(QString());
        row->FieldByName(QStringLiteral("order_date")).Clear();
        row->FieldByName(QStringLiteral("blocked_quantity")).Clear();
    }
}

void TfrmOlFrozenItem::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Results gathered for the previous row don't apply to the new one. The edits are then marked
    // afresh, except during a batch check.
    Checks().Clear();
    if (!InBatchSyntaxCheck())
        MarkEdits();
}

bool TfrmOlFrozenItem::SyntaxCheck()
{
    bool result = TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* row = DataSource()->DataSet();
    // Without a document or an open row there is nothing to compare with, so only the inherited
    // result counts.
    if (!FDoc || !row || !row->Active())
        return result;
    const QString regNum = FrozenText(*row, "order_reg_num");
    const QVariant id = row->FieldByName(kFrozenId).Value();
    TDataSetClone& frozen = FDoc->tblClone(o62Frozen);
    // An empty number ends the loop at once, so rows still without an order are not reported as
    // duplicates of each other.
    for (frozen.First(); !frozen.Eof() && !regNum.isEmpty(); frozen.Next()) {
        // The row's own copy in the clone carries the same id and is passed over. If row 5 is
        // checked and rows 8 and 9 hold the same number, two errors are added, one for each.
        if (FrozenText(frozen, "order_reg_num") != regNum || frozen.FieldByName(kFrozenId).Value() == id)
            continue;
        OrderSyntaxChecker().AddErrorInList(
            etError,
            QStringLiteral("Списание ценных бумаг %1 по поручению депо %2 сопоставлено нескольким клиентам")
                .arg(BalanceCode(), regNum),
            kNoPage, edOrder);
        result = false;
    }
    // The check can run without the user ever entering edOrder, so the lookup is opened here too.
    edOrder->DictionarySQLOpen();
    TDataSet* orders = edOrder->DictionarySQL();
    bool known = false;
    // A blank number or a lookup that did not open leaves this false, and the row then fails just
    // as with an unknown number.
    if (orders && orders->Active())
        known = !regNum.isEmpty() && orders->Locate(QStringLiteral("reg_no"), regNum);
    if (!known) {
        OrderSyntaxChecker().AddErrorInList(
            etError,
            QStringLiteral("Рег. номер поручения на списание со счета %1 не совпадает с указанными в КД").arg(regNum),
            kNoPage, edOrder);
        result = false;
    }
    return result;
}

QString TfrmOlFrozenItem::ValidCheck()
{
    QString message = TfrmDirectoryItemBase::ValidCheck();
    // Only the order is asked for here, because the number, date and quantity are filled from it
    // and can't be typed in.
    AppendRequiredMessage(message, edOrder, QStringLiteral("Рег. Номер КВБ"));
    return message;
}
