/*
 * Describes and runs the two editor pages of a deposit account extract. The page description is
 * held in tables of panels and fields, while the classes add what tables cannot say: computed
 * amounts, a composed file name and a row created on demand. The container frame owns the flow: it
 * opens the tranzit_4fkotch row, listens to its data changes and passes them to the deposit frame,
 * which recalculates totals from its own query of operations. Both frames work on that one row,
 * and FInRename keeps the container's own writes from re-entering its change handler. Whether the
 * file page holds files decides if the row is created, checked and saved at all.
 */
#include "pages/transit/fkextract/FkotchPages.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/TranzitLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFileTable.h"
#include "pages/transit/fkextract/FkExtractRules.h"
#include "pages/transit/fkextract/FkotchOperations.h"


namespace {

using namespace FkExtractRules;

// %1 takes the caption from the field's description, so the message names the field exactly as the
// page shows it.
const QString kFormatError_FkotchPages = QStringLiteral("Значение поля не соответствует допустимому формату поля <%1>");

// The common settings of the four amount edits; the sign is the one thing the two makers below
// vary.
TBCDStringEdit* AmountEdit(QWidget* parent, bool positiveOnly)
{
    auto* edit = new TBCDStringEdit(parent);
    edit->SetPrecision(14);
    edit->SetScale(2);
    edit->SetPositiveOnly(positiveOnly);
    edit->BCDThousandSeparator = QLatin1Char(' ');
    edit->SetShowGroupSeparated(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// The amounts are stored as text and shown grouped: their edits are not bound.
QWidget* MakePositiveAmount(QWidget* parent)
{
    return AmountEdit(parent, true);
}

// Used for the outgoing balance, which is computed and can fall below zero. The edit has to be
// able to show such a value; CrossCheck then reports it as an error.
QWidget* MakeSignedAmount(QWidget* parent)
{
    return AmountEdit(parent, false);
}

// The frame gets its query, index list and change handler later, from the deposit block's
// ContentPlaced and OpenBodyOrder.
QWidget* MakeOperationList(QWidget* parent)
{
    auto* list = new TFkotchAccountOperationListFrame(parent);
    list->setMinimumHeight(240);
    return list;
}

// --- the description ---

const TPanelDesc kFkotchPanels[] = {
    {.name = "FileInfoBlock", .kind = TPanelKind::Column, .caption = "Блок информации о файле", .order = 10},
    {.name = "pnFileName", .parent = "FileInfoBlock", .order = 10},
    {.name = "pnSenderDocId", .parent = "FileInfoBlock", .order = 20},
    {.name = "SenderBlock", .kind = TPanelKind::Column, .caption = "Блок данных об отправителе документа", .order = 20},
    {.name = "pnSender", .parent = "SenderBlock", .order = 10},
    {.name = "ReceiverBlock", .kind = TPanelKind::Column, .caption = "Блок данных о получателе документа", .order = 30},
    {.name = "pnReceiver", .parent = "ReceiverBlock", .order = 10},
    {.name = "DepositBlock", .kind = TPanelKind::Column, .caption = "Выписка по депозитным счетам Федерального казначейства",
     .order = 40},
    {.name = "pnInstitution", .parent = "DepositBlock", .order = 10},
    {.name = "pnAccount", .parent = "DepositBlock", .order = 20},
    {.name = "pnBalances", .parent = "DepositBlock", .order = 30},
    {.name = "pnTotals", .parent = "DepositBlock", .order = 40},
    {.name = "pnExecutor", .parent = "DepositBlock", .order = 50},
};

// Control names are keys here: ContentPlaced finds the amount edits and the list by them, and
// CrossCheck attaches its errors through them, so a rename has to be made in those places too.
// Several read-only fields are filled by code: doc_name by RenameFile, part_code and acc_owner by
// FollowSender, records by Recalculate.
const TFieldDesc kFkotchFields[] = {
    // file information
    {.name = "DocumentNameEdit", .column = "doc_name", .caption = "Наименование файла", .panel = "pnFileName",
     .order = 10, .length = 128, .stretch = true, .readOnly = true},
    {.name = "SenderDocIdEdit", .column = "sender_doc_id", .caption = "Уникальный номер документа отправителя",
     .panel = "pnSenderDocId", .order = 10, .length = 50, .stretch = true, .required = TRequired::Declared},
    // sender and receiver
    {.name = "DocumentSenderNameEdit", .column = "sender_name", .caption = "Наименование Участника", .panel = "pnSender",
     .order = 10, .length = 50, .stretch = true, .required = TRequired::Declared},
    {.name = "DocumentSenderIdEdit", .column = "sender_id", .caption = "ЭДО-код Участника", .panel = "pnSender",
     .order = 20, .length = 12, .required = TRequired::Declared},
    {.name = "DocumentReceiverNameEdit", .column = "receiver_name", .caption = "Наименование Участника",
     .panel = "pnReceiver", .order = 10, .length = 50, .stretch = true, .required = TRequired::Declared},
    {.name = "DocumentReceiverIdEdit", .column = "receiver_id", .caption = "ЭДО-код Участника", .panel = "pnReceiver",
     .order = 20, .length = 12, .required = TRequired::Declared},
    // the extract proper
    {.name = "CreditInstitutionCodeEdit", .column = "part_code", .caption = "Код кредитной организации в системе ИПТС",
     .panel = "pnInstitution", .order = 10, .length = 12, .readOnly = true},
    {.name = "CreditInstitutionNameEdit", .column = "acc_owner", .caption = "Наименование кредитной организации",
     .panel = "pnInstitution", .order = 20, .length = 250, .stretch = true, .readOnly = true},
    {.name = "CreditInstitutionAccountEdit", .column = "account", .caption = "Лицевой счет кредитной организации",
     .panel = "pnAccount", .order = 10, .length = 20, .required = TRequired::Declared},
    {.name = "CreditInstitutionAccountNameEdit", .column = "acc_name", .caption = "Наименование счета кредитной организации",
     .panel = "pnAccount", .order = 20, .length = 250, .stretch = true, .required = TRequired::Declared},
    {.name = "AccountIncomeBalanceEdit", .column = "in_balance", .caption = "Входящий остаток по счету",
     .kind = TFieldKind::Frame, .panel = "pnBalances", .order = 10, .make = MakePositiveAmount,
     .required = TRequired::Declared},
    {.name = "AccountOutcomeBalanceEdit", .column = "out_balance", .caption = "Исходящий остаток по счету",
     .kind = TFieldKind::Frame, .panel = "pnBalances", .order = 20, .make = MakeSignedAmount,
     .required = TRequired::Declared},
    {.name = "ExtractDate", .column = "select_date", .caption = "Дата выписки", .kind = TFieldKind::Date,
     .panel = "pnBalances", .order = 30, .required = TRequired::Declared, .readOnly = true},
    {.name = "DebetSumTotalEdit", .column = "total_sum_debet", .caption = "Общая сумма операций по дебету",
     .kind = TFieldKind::Frame, .panel = "pnTotals", .order = 10, .make = MakePositiveAmount,
     .required = TRequired::Declared},
    {.name = "CreditSumTotalEdit", .column = "total_sum_credit", .caption = "Общая сумма операций по кредиту",
     .kind = TFieldKind::Frame, .panel = "pnTotals", .order = 20, .make = MakePositiveAmount,
     .required = TRequired::Declared},
    {.name = "RecordsAmountEdit", .column = "records", .caption = "Количество записей информации",
     .kind = TFieldKind::Decimal, .panel = "pnTotals", .order = 30, .precision = 5, .scale = 0, .readOnly = true},
    {.name = "ImplementerNameEdit", .column = "executor_name", .caption = "Имя исполнителя, создавшего документ",
     .panel = "pnExecutor", .order = 10, .length = 50, .stretch = true, .required = TRequired::Declared},
    {.name = "ImplementerPhoneFaxEmailEdit", .column = "executor_phone", .caption = "Телефон/факс/email исполнителя",
     .panel = "pnExecutor", .order = 20, .length = 50, .stretch = true, .required = TRequired::Declared},
    {.name = "AccountOperationListFrame", .kind = TFieldKind::Frame, .panel = "DepositBlock", .order = 60,
     .make = MakeOperationList, .stretch = true},
};

// The texts of fixed length: a value of another length is reported on its edit.
struct TFixedLength
{
    // The name of a field in kFkotchFields; its column and caption are taken from there.
    const char* control;
    int length;
};

// Each control must be described in kFkotchFields with a column, because CrossCheck reads the
// value through that description. The lengths repeat the field's own length there (12, 12 and 20),
// so change both together.
const TFixedLength kFixedLengths[] = {
    {"DocumentSenderIdEdit", 12},
    {"DocumentReceiverIdEdit", 12},
    {"CreditInstitutionAccountEdit", 20},
};

// The extract settings carried from one extract to the next.
struct TCarriedSetting
{
    // The column of tranzit_4fkotch the value is saved from.
    const char* column;
    // The key in the parameter store.
    const char* setting;
};

// BodySaved writes these settings and CreateExtractRow reads the same four keys back into
// TCarried. A setting added here reaches the next extract only when it is added there as well.
const TCarriedSetting kCarriedExtract[] = {
    {"account", kLastAccount},
    {"acc_name", kLastAccountName},
    {"executor_name", kLastExecutorName},
    {"executor_phone", kLastExecutorPhone},
};

// What the extract page leaves to code: the checks that read a value's form,
// and the settings a saved extract leaves for the next one.
class TFkotchExtractRules final : public IPageRules
{
public:
    // Reads the values from the row, not from the controls, so an amount still being typed is not
    // seen until its edit is left. Errors are added to the shared syntax checker with the page
    // index and the control they belong to; nothing is returned.
    void CrossCheck(TfrmDescribedPage& page) const override
    {
        const TKVBBatchQuery& body = page.tblOrder();
        // A document made of a ready file has no row, and then there is nothing to check.
        if (!body.Active() || body.IsEmpty())
            return;
        const auto text = [&body](const char* column) { return body.FieldByName(QLatin1String(column)).AsString(); };
        const auto error = [&page](const QString& message, const char* control) {
            OrderSyntaxChecker().AddErrorInList(etError, message, page.PageIndex, page.Control(QLatin1String(control)));
        };
        if (HasForbiddenChars(text("doc_name")))
            error(QStringLiteral("Поле \"Наименование файла\" содержит недопустимые символы (\\/:*?\"<>|)"),
                  "DocumentNameEdit");
        for (const TFixedLength& fixed : kFixedLengths) {
            const TFieldDesc* field = page.Description().Field(QLatin1String(fixed.control));
            if (WrongLength(text(field->column), fixed.length))
                error(kFormatError_FkotchPages.arg(QString::fromUtf8(field->caption)), fixed.control);
        }
        // The value is checked here because its edit accepts a minus sign.
        if (NegativeBalance(text("out_balance")))
            error(QStringLiteral("Значение поля \"%1\" отрицательное").arg(QStringLiteral("Исходящий остаток по счету")),
                  "AccountOutcomeBalanceEdit");
    }

    // Stores the values as they stand, empty ones included: an extract saved with an empty
    // executor_phone replaces the phone remembered before, and the next new extract starts without
    // one.
    void BodySaved(TfrmDescribedPage& page) const override
    {
        const TKVBBatchQuery& body = page.tblOrder();
        TParamStore* store = ParamStore();
        if (!store || !body.Active() || body.IsEmpty())
            return;
        for (const TCarriedSetting& carried : kCarriedExtract)
            store->SetPBNS(QLatin1String(carried.setting), body.FieldByName(QLatin1String(carried.column)).AsString());
    }
};

// The page table keeps a pointer to this object, so it has to live as long as the program does. It
// has no state, and pages pass themselves in.
const TFkotchExtractRules kFkotchExtractRules;

// The id is the same text as kFKExtractTreePage below: one selects the description, the other
// registers the page.
const TPageTable kFkotchExtractTable{
    .id = "trz_treeNavigated_FKextract",
    .table = "tranzit_4fkotch",
    .tabCaption = "Выписка по депозитным счетам",
    .panels = kFkotchPanels,
    .fields = kFkotchFields,
    .rules = &kFkotchExtractRules,
};

// Used twice: to register the file page, and by the container frame to find that page among the
// open ones.
const QString kFKExtractPage = QStringLiteral("trz_FKextract");
const QString kFKExtractTreePage = QStringLiteral("trz_treeNavigated_FKextract");

} // namespace

TPageDescription FkotchExtractPageDescription()
{
    const TPageTable* const tables[] = {&kFkotchExtractTable};
    return ReadPageDescription(tables, QString::fromLatin1(kFkotchExtractTable.id));
}

// --- the extract proper ---

TFkotchExtractDepositFrame::TFkotchExtractDepositFrame(QWidget* parent)
    : TTreeNavigatedBaseFrame(parent), FIndexList(std::make_unique<TIndexList>())
{
    // The query comes from the base class; the pointer is only borrowed, and nothing here deletes
    // it.
    FOperations = &AddQuery();
}

// Defined here because the header only forward-declares TIndexList, and destroying the unique_ptr
// needs the complete type.
TFkotchExtractDepositFrame::~TFkotchExtractDepositFrame() = default;

// Looks up the controls built from the description and connects them. It must run before the body
// is opened or recalculated, since the other methods use these pointers without testing them.
void TFkotchExtractDepositFrame::ContentPlaced()
{
    AccountIncomeBalanceEdit = findChild<TBCDStringEdit*>(QStringLiteral("AccountIncomeBalanceEdit"));
    AccountOutcomeBalanceEdit = findChild<TBCDStringEdit*>(QStringLiteral("AccountOutcomeBalanceEdit"));
    DebetSumTotalEdit = findChild<TBCDStringEdit*>(QStringLiteral("DebetSumTotalEdit"));
    CreditSumTotalEdit = findChild<TBCDStringEdit*>(QStringLiteral("CreditSumTotalEdit"));
    RecordsAmountEdit = findChild<TDBBCDStringEdit*>(QStringLiteral("RecordsAmountEdit"));
    AccountOperationListFrame = findChild<TFkotchAccountOperationListFrame*>(QStringLiteral("AccountOperationListFrame"));
    // Stops at once when the description and the code disagree on a name, instead of failing later
    // on a null pointer.
    if (!AccountIncomeBalanceEdit || !AccountOutcomeBalanceEdit || !DebetSumTotalEdit || !CreditSumTotalEdit
        || !RecordsAmountEdit || !AccountOperationListFrame)
        throw EPageDescriptionError(QStringLiteral("Блок выписки описан без своих полей"));
    RecordsAmountEdit->setAlignment(Qt::AlignLeft);
    AccountOperationListFrame->SetIndexList(FIndexList.get());
    // Adding, editing or deleting an operation changes the totals, so the list calls back into the
    // recalculation.
    AccountOperationListFrame->OnRecordChanged = [this] { Recalculate(); };
    const std::pair<TBCDStringEdit*, const char*> amounts[] = {
        {AccountIncomeBalanceEdit, "in_balance"}, {AccountOutcomeBalanceEdit, "out_balance"},
        {DebetSumTotalEdit, "total_sum_debet"},   {CreditSumTotalEdit, "total_sum_credit"},
    };
    // The amount edits are not bound to the row, so leaving one is the moment its value is stored.
    for (const auto& [edit, column] : amounts)
        connect(edit, &TCustomBCDEdit::Exited, this, [this, edit, column] { AmountEditExit(edit, column); });
}

// Gives an empty string both for an empty field and when there is no row; callers that need to
// tell these apart must ask BodyEditable.
QString TFkotchExtractDepositFrame::Text(const char* column) const
{
    const TKVBBatchQuery& body = Container()->tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    return body.FieldByName(QLatin1String(column)).AsString();
}

// The gate for every write of this block to the row: the frame must be editable, the query open
// with a row in it, and its lock type not read-only.
bool TFkotchExtractDepositFrame::BodyEditable() const
{
    const TKVBBatchQuery& body = Container()->tblOrder();
    return !FReadOnly && body.Active() && !body.IsEmpty() && body.LockType() != ltReadOnly;
}

// Does nothing when the text is unchanged, so an equal value does not put the row into edit state
// or raise a data change.
void TFkotchExtractDepositFrame::SetText(const char* column, const QString& value)
{
    if (!BodyEditable() || Text(column) == value)
        return;
    TKVBBatchQuery& body = Container()->tblOrder();
    // Only a row being browsed needs Edit; one just appended by the container is already in insert
    // state and is written directly.
    if (body.State() == dsBrowse)
        body.Edit();
    body.FieldByName(QLatin1String(column)).SetAsString(value);
}

// Opens the operations after the base has opened the block, because the document id and the
// read-only flag are used below. The query is closed before its connection and text are replaced,
// and the list receives it only once it is open.
void TFkotchExtractDepositFrame::OpenBodyOrder()
{
    TTreeNavigatedBaseFrame::OpenBodyOrder();
    BeginMarkEdits();
    TKVBBatchQuery& operations = *FOperations;
    operations.Close();
    operations.SetConnection(ThreadDU().prior());
    operations.SetSQLText(QStringLiteral("select * from tranzit_4fkotch_account_operations "
                                         "where tranzit_doc_id = :TranzitDocId order by account_operation_id"));
    SetTranzitDocIdParam(operations);
    operations.SetLockType(FReadOnly ? ltReadOnly : ltBatchOptimistic);
    operations.Open();
    FIndexList->SetIndex(QStringLiteral("tranzit_doc_id"), FTranzitDocID);
    AccountOperationListFrame->SetDataSet(&operations);
    AccountOperationListFrame->SetReadOnly(FReadOnly);
    ShowAmounts();
    // Unbound edits do not follow the row's read-only state, so it is set on each of them by hand.
    for (TBCDStringEdit* edit : {AccountIncomeBalanceEdit, AccountOutcomeBalanceEdit, DebetSumTotalEdit, CreditSumTotalEdit})
        edit->setReadOnly(FReadOnly);
    EndMarkEdits();
}

void TFkotchExtractDepositFrame::ShowAmounts()
{
    const std::pair<TBCDStringEdit*, const char*> amounts[] = {
        {AccountIncomeBalanceEdit, "in_balance"}, {AccountOutcomeBalanceEdit, "out_balance"},
        {DebetSumTotalEdit, "total_sum_debet"},   {CreditSumTotalEdit, "total_sum_credit"},
    };
    for (const auto& [edit, column] : amounts) {
        // This runs on each data change the container handles, so refreshing the focused edit
        // would overwrite what the user is typing. Its value is stored when the edit is left.
        if (edit->hasFocus())
            continue;
        const std::optional<TBcd> value = AmountOf(Text(column));
        // Text that gives no amount clears the edit, so a missing value is not shown as a zero.
        if (value)
            edit->SetBcdValue(*value);
        else
            edit->clear();
    }
}

// Compares amounts as numbers, not as text: if the row holds the same amount written differently,
// it stays untouched. When no amount can be read from the row, the edit's value is written even if
// the user typed nothing.
void TFkotchExtractDepositFrame::AmountEditExit(TBCDStringEdit* edit, const char* column)
{
    if (!BodyEditable())
        return;
    const std::optional<TBcd> stored = AmountOf(Text(column));
    if (!stored || *stored != edit->BcdValue())
        SetText(column, StoredAmount(edit->BcdValue()));
    // Of the four amounts only the incoming balance feeds the calculation. A total or outgoing
    // balance typed by hand is stored, but the next recalculation replaces it if it differs from
    // the computed value.
    if (qstrcmp(column, "in_balance") == 0)
        Recalculate();
}

// Collects the code and sum of each operation, lets Totals compute the results, and writes back
// those that differ. The incoming balance is read from the row, so AmountEditExit has to store it
// before calling this. With the operations query closed, the totals are computed over an empty
// list.
void TFkotchExtractDepositFrame::Recalculate()
{
    if (!BodyEditable())
        return;
    TKVBBatchQuery& operations = *FOperations;
    QVector<TOperation> rows;
    if (operations.Active()) {
        // The walk keeps the list on the operation it stands on.
        const int current = operations.RecNo();
        for (operations.First(); !operations.Eof(); operations.Next())
            rows.append({operations.FieldByName(QStringLiteral("line_code")).AsString(),
                         operations.FieldByName(QStringLiteral("oper_sum")).AsString()});
        // A record number that is not positive marks no row to return to.
        if (current > 0)
            operations.SetRecNo(current);
    }
    const TTotals totals = Totals(Text("in_balance"), rows);
    if (Text("records") != QString::number(totals.records))
        SetText("records", QString::number(totals.records));
    const std::pair<const char*, TBcd> computed[] = {
        {"total_sum_debet", totals.debit},
        {"total_sum_credit", totals.credit},
        {"out_balance", totals.outBalance},
    };
    // Compared as numbers for the same reason as in AmountEditExit: recalculating unchanged
    // operations leaves the row as it was.
    for (const auto& [column, value] : computed) {
        const std::optional<TBcd> stored = AmountOf(Text(column));
        if (!stored || *stored != value)
            SetText(column, StoredAmount(value));
    }
    // Shows the amounts even when no field was written and no data change came.
    ShowAmounts();
}

// The operations live in a query of their own, so the list is asked in addition to the base.
bool TFkotchExtractDepositFrame::IsModified()
{
    return TTreeNavigatedBaseFrame::IsModified() || AccountOperationListFrame->Modified();
}

bool TFkotchExtractDepositFrame::SyntaxCheck()
{
    // The fields are the page's, checked by its description; the block checks its operations.
    const bool listed = AccountOperationListFrame->SyntaxCheck();
    // The list has already been checked by now, so a failure in the base check cannot hide errors
    // in the operations; both sets are reported together.
    return TTreeNavigatedBaseFrame::SyntaxCheck() && listed;
}

// --- the extract page ---

TFkotchContainerFrame::TFkotchContainerFrame(TPageDescription description, QWidget* parent)
    : TTreeNavigateContainerFrame(std::move(description), parent)
{
    setObjectName(QStringLiteral("FkotchContainerFrame"));
    TableName = QStringLiteral("tranzit_4fkotch");
}

TFkotchContainerFrame::~TFkotchContainerFrame()
{
    // The handler captures this object. Clearing it keeps a change raised while the base class is
    // being destroyed from reaching members that are already gone.
    ds().OnDataChange = nullptr;
}

QString TFkotchContainerFrame::SetSqlOrder()
{
    // The transit id is an integer the page read itself.
    return QStringLiteral("select * from tranzit_4fkotch where tranzit_doc_id = %1").arg(FTranzitDocId);
}

// Each name is that of a top-level panel in kFkotchPanels. Three blocks need nothing beyond the
// base frame; the deposit block has its own class and is remembered for ShowAmounts.
void TFkotchContainerFrame::CreateDocumentFrames()
{
    AddDocumentFrame<TTreeNavigatedBaseFrame>(QStringLiteral("FileInfoBlock"));
    AddDocumentFrame<TTreeNavigatedBaseFrame>(QStringLiteral("SenderBlock"));
    AddDocumentFrame<TTreeNavigatedBaseFrame>(QStringLiteral("ReceiverBlock"));
    FDeposit = AddDocumentFrame<TFkotchExtractDepositFrame>(QStringLiteral("DepositBlock"));
}

// False also when the document has no file page. When true, the page creates no row, passes its
// checks and skips saving.
bool TFkotchContainerFrame::HasFiles() const
{
    return FFileListPage && !FFileListPage->Files().Entries().empty();
}

// Opens the row and, if the document may be changed, puts it into edit state at once. An empty
// result is left empty here; CreateExtractRow decides afterwards whether a row is needed.
void TFkotchContainerFrame::OpenContainerBody(int ADocID)
{
    // The row is made by the page itself, only for a document without files.
    DocID = ADocID;
    TKVBBatchQuery& body = tblOrder();
    body.Close();
    body.SetConnection(ThreadDU().prior());
    body.SetSQLText(SetSqlOrder());
    ds().BindControls(this);
    body.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    body.Open();
    if (!OrderReadOnly() && !body.IsEmpty())
        body.Edit();
    SetChecks();
    // Reset last, so that nothing done while opening counts as a change by the user.
    Modified = false;
}

void TFkotchContainerFrame::OpenBodyOrder(int ADocID)
{
    // Found before anything else, because CreateExtractRow below relies on HasFiles. The cast
    // gives null if the page is of another class, which then counts as having no files.
    FFileListPage = BodyList && BodyList->ViewExists(kFKExtractPage)
                        ? dynamic_cast<TfrmTranzitFilePage*>(BodyList->VBN(kFKExtractPage))
                        : nullptr;
    TTreeNavigateContainerFrame::OpenBodyOrder(ADocID);
    // Attached after the base has opened everything, so this handler does not run on a half-opened
    // page.
    ds().OnDataChange = [this] { dsDataChange(); };
    CreateExtractRow();
}

// Called on opening and again on each entry to the page, so a document whose files were removed
// meanwhile gets its row then. The test for an empty body makes repeated calls harmless: a second
// row is not added. The new row stays unposted until UpdateEdit.
void TFkotchContainerFrame::CreateExtractRow()
{
    TKVBBatchQuery& body = tblOrder();
    if (HasFiles() || OrderReadOnly() || !body.Active() || !body.IsEmpty())
        return;
    const QString ownCode = GetOwnCode();
    const QString ownName =
        GetParamValue(QStringLiteral("select short_name from persons where person_code = :P0"), {ownCode}).toString();
    TParamStore* store = ParamStore();
    const auto carried = [store](const char* setting) {
        return store ? store->GetPBNS(QLatin1String(setting)) : QString();
    };
    // The order must match the members of TCarried: account, account name, executor name, executor
    // phone. Without a store all four are empty.
    const TCarried previous{carried(kLastAccount), carried(kLastAccountName), carried(kLastExecutorName),
                            carried(kLastExecutorPhone)};
    // Each assignment can raise a data change; the flag holds the handler off until the row is
    // complete, so no name is composed from half of the values.
    FInRename = true;
    body.Append();
    for (const auto& [column, value] : NewExtractRow(FTranzitDocId, Clock::now(), ownCode, ownName, previous))
        body.FieldByName(column).SetValue(value);
    FInRename = false;
    // Remembers the starting values, so the first unrelated change is not taken for a new sender
    // or date.
    FSeenSender = body.FieldByName(QStringLiteral("sender_name")).AsString();
    FSeenSelectDate = body.FieldByName(QStringLiteral("select_date")).AsString();
}

// Composes the name from the sender's name, the extract date without its time, and the document's
// date with its time. A changed doc_date alone does not lead here; SyntaxCheck calls this after
// setting it.
void TFkotchContainerFrame::RenameFile()
{
    TKVBBatchQuery& body = tblOrder();
    if (!CanEditBody() || body.IsEmpty())
        return;
    const QString name = FileName(body.FieldByName(QStringLiteral("sender_name")).AsString(),
                                  body.FieldByName(QStringLiteral("select_date")).AsDateTime().date(),
                                  body.FieldByName(QStringLiteral("doc_date")).AsDateTime());
    // Writing the name raises a data change, which would otherwise re-enter dsDataChange. The flag
    // is cleared at the end, not restored, so do not call this while an outer step still depends
    // on it.
    FInRename = true;
    if (body.FieldByName(QStringLiteral("doc_name")).AsString() != name)
        body.FieldByName(QStringLiteral("doc_name")).SetAsString(name);
    FInRename = false;
}

// The target fields are read-only on the page, so the user changes them by changing the sender: a
// new sender_id goes to part_code, a new sender_name to acc_owner.
void TFkotchContainerFrame::FollowSender()
{
    TKVBBatchQuery& body = tblOrder();
    if (!CanEditBody() || body.IsEmpty())
        return;
    const std::pair<const char*, const char*> follows[] = {{"sender_id", "part_code"}, {"sender_name", "acc_owner"}};
    for (const auto& [from, to] : follows) {
        const QString value = body.FieldByName(QLatin1String(from)).AsString();
        // Equal values are skipped, so a change to some other field does not write these again.
        if (body.FieldByName(QLatin1String(to)).AsString() == value)
            continue;
        if (body.State() == dsBrowse)
            body.Edit();
        body.FieldByName(QLatin1String(to)).SetAsString(value);
    }
}

// Handles each change of the row in three steps: copy the sender, refresh the amounts, then rename
// the file if needed. A new executor_phone, for example, leaves sender_name and select_date as
// last seen, so the method ends before renaming.
void TFkotchContainerFrame::dsDataChange()
{
    TKVBBatchQuery& body = tblOrder();
    if (FInRename || !body.Active() || body.IsEmpty())
        return;
    // Guards the copying alone. It is lifted before RenameFile, which sets and clears the same
    // flag itself.
    FInRename = true;
    FollowSender();
    FInRename = false;
    if (FDeposit)
        FDeposit->ShowAmounts();
    const QString sender = body.FieldByName(QStringLiteral("sender_name")).AsString();
    const QString selectDate = body.FieldByName(QStringLiteral("select_date")).AsString();
    if (sender == FSeenSender && selectDate == FSeenSelectDate)
        return;
    // Stored before renaming, so the same sender and date are not handled a second time.
    FSeenSender = sender;
    FSeenSelectDate = selectDate;
    RenameFile();
}

void TFkotchContainerFrame::OnPageEnter()
{
    TTreeNavigateContainerFrame::OnPageEnter();
    // Files may have been added or removed on the file page since the last visit, so the state is
    // worked out anew on each entry.
    if (!OrderReadOnly() && FFileListPage)
        setEnabled(!HasFiles());
    CreateExtractRow();
}

TErrorType TFkotchContainerFrame::SyntaxCheck(int ADocID)
{
    // A document of a ready file has no extract to check.
    if (HasFiles() || !tblOrder().Active() || tblOrder().IsEmpty())
        return OrderSyntaxChecker().CheckResult();
    if (CanEditBody()) {
        // The document's date becomes the moment of the check, and the name is composed from it,
        // so the order of these two lines matters. The base check then sees the final name; each
        // check of an editable extract may therefore change it.
        tblOrder().FieldByName(QStringLiteral("doc_date")).SetValue(Clock::now());
        RenameFile();
    }
    return TTreeNavigateContainerFrame::SyntaxCheck(ADocID);
}

bool TFkotchContainerFrame::ValidCheck(QString& ErrorText)
{
    // A document of a ready file has no extract row to name.
    const TKVBBatchQuery& body = tblOrder();
    if (HasFiles() || !body.Active() || body.IsEmpty())
        return true;
    // A name made only of spaces counts as empty.
    if (body.FieldByName(QStringLiteral("doc_name")).AsString().trimmed().isEmpty()) {
        ErrorText = QStringLiteral("Наименование файла не может быть пустым.");
        return false;
    }
    return true;
}

// Saves in a fixed order: adjust the name, post the row, let the base save, then return to edit
// state. With files present even the base save is skipped.
void TFkotchContainerFrame::UpdateEdit()
{
    if (HasFiles())
        return;
    TKVBBatchQuery& body = tblOrder();
    if (CanEditBody() && !body.IsEmpty()) {
        TField& name = body.FieldByName(QStringLiteral("doc_name"));
        // NameOnSave may change the name; it is written only if it differs, with the change
        // handler held off so that the name is not composed again.
        const QString saved = NameOnSave(name.AsString());
        if (saved != name.AsString()) {
            FInRename = true;
            name.SetAsString(saved);
            FInRename = false;
        }
    }
    // A row still in edit or insert state is posted first, so that the base saves its completed
    // values.
    if (body.Active() && (body.State() == dsEdit || body.State() == dsInsert))
        body.Post();
    TTreeNavigateContainerFrame::UpdateEdit();
    // Restores the state OpenContainerBody left, so the user can go on editing after a save.
    if (body.Active() && !body.IsEmpty() && !OrderReadOnly())
        body.Edit();
}

// --- the file page of the extract ---

TTranzitExtractForFK::TTranzitExtractForFK(TPageDescription description, QWidget* parent)
    : TfrmTranzitFilePage(std::move(description), parent)
{
}

bool TTranzitExtractForFK::VisibleForThisDoc(int DocID)
{
    return GetDocType(DocID) == dtTranzit;
}

// The file table is used when there are files and no extract row. One attached file without a row
// gives true; a file accompanied by a row gives false, as does a document without files. The flag
// is worked out only here, so adding a file later does not change it until the page is opened
// again.
void TTranzitExtractForFK::OpenBodyOrder(int ADocID)
{
    TfrmTranzitFilePage::OpenBodyOrder(ADocID);
    // Without a parameter store the lookup is made with id 0.
    const int tranzitDocId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocId"), 0) : 0;
    FFileTableInUse = !Files().Entries().empty() && !HasFKExtract(tranzitDocId);
    frmFiles->setEnabled(FFileTableInUse);
    frmFiles->setVisible(FFileTableInUse);
}

void TTranzitExtractForFK::OnPageEnter()
{
    TfrmTranzitFilePage::OnPageEnter();
    // The base enables the table by the document; a composed extract has none.
    if (!FFileTableInUse)
        frmFiles->setEnabled(false);
}

// The base check comes first and its message is kept. The number of files is then judged together
// with whether the table is in use at all.
bool TTranzitExtractForFK::ValidCheck(QString& ErrorText)
{
    if (!TfrmTranzitFilePage::ValidCheck(ErrorText))
        return false;
    if (!FileCountValid(FFileTableInUse, int(Files().Entries().size()))) {
        ErrorText = QString::fromUtf8(kOneFileRequired);
        return false;
    }
    return true;
}

// These four columns are added to the base's checks under the captions given here.
void TTranzitExtractForFK::SetChecks()
{
    TfrmTranzitFilePage::SetChecks();
    AddReadOnlyCheck(QStringLiteral("STORE_IN_KVB"), QStringLiteral("Хранить в КВБ"));
    AddReadOnlyCheck(QStringLiteral("ENCRYPTED"), QStringLiteral("\"Закрытый конверт\""));
    AddReadOnlyCheck(QStringLiteral("TRANSFER_AGENT_CONTRACT"), QStringLiteral("Через трансфер-агента"));
    AddReadOnlyCheck(QStringLiteral("MAX_DELIVERY_TIME"), QStringLiteral("Действителен до"));
}

// Must run before either page is requested from the registry. The extract page finds the file page
// by the name registered here, so both belong together.
void RegisterFkExtractPages()
{
    OrderEditorFactoryRegistry().RegisterEditorOnce(kFKExtractPage,
                                                    DescribedPageClass<TTranzitExtractForFK>(TranzitFilePageDescription()));
    OrderEditorFactoryRegistry().RegisterEditorOnce(kFKExtractTreePage,
                                                    DescribedPageClass<TFkotchContainerFrame>(FkotchExtractPageDescription()));
}
