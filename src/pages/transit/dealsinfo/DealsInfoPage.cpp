/*
 * Shows the heading row of one transit version and edits its liabilities through a temporary copy.
 * Opening reads the transit id first, then the body, then rebuilds the copy that the list and its
 * filter work on. Edits gather in a batch; saving posts the open row, sends the batch to the copy
 * and lets a database function carry the copy over to the stored table. A read-only document skips
 * that whole path. FTranzitDocId ties the body query, the copy and the commit together.
 */
#include "pages/transit/dealsinfo/DealsInfoPage.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "directories/requisites/CustomList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FltPanel.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "pages/transit/dealsinfo/DealsInfoItem.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// These panels and the two frames placed in pnMain share one scale of order numbers: parties 10,
// heading 20, liabilities 30, filter 40.
const TPanelDesc kDealsInfoPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnParties", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnHeader", .kind = Row, .parent = "pnMain", .order = 20},
};

const char kPersonsSql_DealsInfo[] = "select * from q_persons";

const TFieldDesc kDealsInfoFields[] = {
    // The parties are the document's parameters, shown only.
    {.name = "edSender", .caption = "Отправитель", .kind = Code, .panel = "pnParties", .order = 10, .length = 12,
     .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты", .sql = kPersonsSql_DealsInfo,
     .notFound = "Депонент не найден", .nameEdit = "edSenderName", .readOnly = true},
    {.name = "edRecipient", .caption = "Получатель", .kind = Code, .panel = "pnParties", .order = 20, .length = 12,
     .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты", .sql = kPersonsSql_DealsInfo,
     .notFound = "Депонент не найден", .nameEdit = "edRecipientName", .readOnly = true},
    {.name = "edParticipantCode", .column = "participant_code", .caption = "Код участника", .panel = "pnHeader",
     .order = 10, .length = 12, .required = TRequired::Declared},
    {.name = "frmLiabilities", .kind = Frame, .panel = "pnMain", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmCustomList(parent); }, .stretch = true},
    {.name = "pnlFilter", .kind = Frame, .panel = "pnMain", .order = 40,
     .make = [](QWidget* parent) -> QWidget* { return new TFltPanel(parent); }},
};

const TPageTable kPage_DealsInfo{.id = "deals_info",
                                 .table = "clc_di_header",
                                 .tabCaption = "Обязательства",
                                 .panels = kDealsInfoPanels,
                                 .fields = kDealsInfoFields};

const TPageTable* const kTables_DealsInfo[] = {&kPage_DealsInfo};

const QString kTranzitDocId_DealsInfo = QStringLiteral("tranzit_doc_id");

} // namespace

TPageDescription DealsInfoPageDescription()
{
    return ReadPageDescription(kTables_DealsInfo, QStringLiteral("deals_info"));
}

TFrameDealsInfo::TFrameDealsInfo(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FIndexList(std::make_unique<TIndexList>())
    , FLiabilities(std::make_unique<TKVBBatchQuery>())
{
    // Controls are found by the names given in kDealsInfoFields, so a name changed there must be
    // changed here too.
    edSender = Control<TDBCodeEdit>(QStringLiteral("edSender"));
    edRecipient = Control<TDBCodeEdit>(QStringLiteral("edRecipient"));
    frmLiabilities = Control<TfrmCustomList>(QStringLiteral("frmLiabilities"));
    pnlFilter = Control<TFltPanel>(QStringLiteral("pnlFilter"));
    frmLiabilities->SetLabelCaption(QStringLiteral("Перечень обязательств"));
    // Batch changes are written to the temporary copy, with its rows told apart by id, and not to
    // clc_di_liability.
    FLiabilities->SetUniqueTable(QStringLiteral("pg_temp.tmp_di_liability"));
    FLiabilities->SetKeyFields(QStringLiteral("id"));
}

TFrameDealsInfo::~TFrameDealsInfo()
{
    Unhook();
    // The filter lets go of the grid before the data under it is closed.
    pnlFilter->SetGrid(nullptr);
    // An exception leaving a destructor would end the program, so it is stopped here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// A null sum shows as empty text. With a comma as the local separator, a stored
// 12.5000000000000000 shows as 12,5; text that does not parse as a number is shown as stored,
// apart from its separator.
QString TFrameDealsInfo::SumFieldGetText(const TField& field, bool)
{
    if (field.IsNull())
        return QString();
    bool ok = false;
    const TBcd value = TBcd::fromString(field.AsString(), &ok);
    return DotToDecimalSeparator(ok ? value.toString() : field.AsString());
}

// Text that normalizes to nothing stores null, not zero. For example, "1 234,5" is stored as
// 1234.5.
void TFrameDealsInfo::SumFieldSetText(TField& field, const QString& text)
{
    const QString plain = NormalizeNumberText(text, QLatin1Char('.'));
    if (plain.isEmpty())
        field.Clear();
    else
        field.SetAsString(plain);
}

QString TFrameDealsInfo::SetSqlOrder()
{
    // The transit id is an integer the page read itself.
    return QStringLiteral("select * from clc_di_header where tranzit_doc_id = %1").arg(FTranzitDocId);
}

void TFrameDealsInfo::OpenBodyOrder(int ADocID)
{
    // Read before the base opens the body, because the body query, the default values and the
    // liabilities copy all use this id.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    // The parties are the document's, shown only.
    edSender->SetReadOnly(true);
    edRecipient->SetReadOnly(true);
    // Filling the controls is not an edit by the user, so both flags are cleared once everything
    // is open.
    Modified = false;
    frmLiabilities->SetModified(false);
}

void TFrameDealsInfo::SetDefaultValue()
{
    TKVBBatchQuery& body = tblOrder();
    // Only a newly inserted heading that has no transit id yet gets one; a row already stored
    // keeps its own.
    if (body.State() == dsInsert && body.FieldByName(kTranzitDocId_DealsInfo).IsNull())
        body.FieldByName(kTranzitDocId_DealsInfo).SetAsInteger(FTranzitDocId);
    TfrmDescribedPage::SetDefaultValue();
}

void TFrameDealsInfo::OpenFrames(int)
{
    const bool readOnly = OrderReadOnly();
    TKVBBatchQuery& rows = *FLiabilities;
    // Closed first, since on a second opening the query still reads the table about to be dropped.
    rows.Close();
    // The copy lives on the connection the body is read on, for the page's life.
    ExecParamSQL(QStringLiteral("drop table if exists pg_temp.tmp_di_liability"), {});
    // The drop above lets this run again on the same connection, where the name would otherwise be
    // taken. The ids are copied from the stored rows, so the commit can tell changed rows from new
    // ones.
    ExecParamSQL(QStringLiteral("create temp table tmp_di_liability (id integer primary key, tranzit_doc_id integer, "
                                "depo_acc_code varchar(12), section_code varchar(17), pay_sum numeric(38,16), "
                                "credit_sum numeric(38,16))"),
                 {});
    ExecParamSQL(QStringLiteral("insert into pg_temp.tmp_di_liability (id, tranzit_doc_id, depo_acc_code, section_code, "
                                "pay_sum, credit_sum) select id, tranzit_doc_id, depo_acc_code, section_code, pay_sum, "
                                "credit_sum from clc_di_liability where tranzit_doc_id = cast(:P0 as integer)"),
                 {FTranzitDocId});
    // A temporary table is visible only to the session that created it, so the rows must be read
    // on that connection.
    rows.SetConnection(ThreadDU().prior());
    rows.SetSQLText(QStringLiteral("select * from tmp_di_liability order by id"));
    // The lock type also steers saving: UpdateEdit leaves a read-only list alone.
    rows.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    rows.Open();
    for (const char* sum : {"pay_sum", "credit_sum"}) {
        TField& field = rows.FieldByName(QString::fromLatin1(sum));
        field.OnGetText = &TFrameDealsInfo::SumFieldGetText;
        field.OnSetText = &TFrameDealsInfo::SumFieldSetText;
    }

    FIndexList->SetIndex(kTranzitDocId_DealsInfo, FTranzitDocId);
    frmLiabilities->SetIndexList(FIndexList.get());
    frmLiabilities->SetCounterId(QStringLiteral("di_liability_id"));
    frmLiabilities->SetIDFieldName(QStringLiteral("id"));
    frmLiabilities->SetEditDialogClass(DirectoryItemClassOf<TfrmDealsInfoItem>());
    frmLiabilities->AddColumn(QStringLiteral("pay_sum"), QStringLiteral("Сумма обязательств"), ftString, 30);
    frmLiabilities->AddColumn(QStringLiteral("depo_acc_code"), QStringLiteral("Счет"), ftString, 50);
    frmLiabilities->AddColumn(QStringLiteral("section_code"), QStringLiteral("Раздел"), ftString, 50);
    frmLiabilities->AddColumn(QStringLiteral("credit_sum"), QStringLiteral("Нетто позиция по величине кредита"),
                              ftString, 30);
    frmLiabilities->SetDataSet(&rows);
    frmLiabilities->SetReadOnly(readOnly);
    pnlFilter->SetGrid(frmLiabilities->GetGrid());
}

void TFrameDealsInfo::UpdateEdit()
{
    TfrmDescribedPage::UpdateEdit();
    TKVBBatchQuery& rows = *FLiabilities;
    if (rows.Active() && rows.LockType() != ltReadOnly) {
        // A row still being edited is not part of the batch until posted; without this the last
        // change typed would be lost.
        if (rows.State() == dsEdit || rows.State() == dsInsert)
            rows.Post();
        rows.UpdateBatch();
        // Runs after UpdateBatch because it works from the temporary table. If rows 1, 2 and 3 are
        // stored and the user deletes 2, the batch removes 2 from the copy, and this call then
        // removes it from clc_di_liability.
        ExecParamSQL(QStringLiteral("select p_commit_liability(:P0)"), {FTranzitDocId});
    }
    frmLiabilities->SetModified(false);
}

void TFrameDealsInfo::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FLiabilities->Active()) {
        // The open row's edit is dropped first, then the changes already posted to the batch.
        FLiabilities->Cancel();
        FLiabilities->CancelBatch();
    }
    frmLiabilities->SetModified(false);
}

TErrorType TFrameDealsInfo::SyntaxCheck(int ADocID)
{
    // The base's result is not used here: its errors are in the shared checker, which is asked at
    // the end, after the list has added its own.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list's rows report under no page; their errors are this page's.
    checker.RememberErrorIndex();
    const bool listPassed = frmLiabilities->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    // A failed list raises the result to at least etError, even when the checker itself holds
    // something milder; a result already more severe is kept.
    return listPassed ? checker.CheckResult() : std::max(checker.CheckResult(), etError);
}

bool TFrameDealsInfo::IsModified()
{
    // The batch is asked as well as the list's flag, so changes waiting in the query count even
    // when the flag is not set.
    return TfrmDescribedPage::IsModified() || frmLiabilities->Modified()
           || (FLiabilities->Active() && FLiabilities->HasPendingChanges());
}

void TFrameDealsInfo::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    // Without document parameters the two party edits keep what they show.
    if (!DocParamStore)
        return;
    edSender->SetCodeStr(DocParamStore->GetPBNS(QStringLiteral("Initiator")));
    edRecipient->SetCodeStr(DocParamStore->GetPBNS(QStringLiteral("Receiver")));
}

void TFrameDealsInfo::CloseData()
{
    TfrmDescribedPage::CloseData();
    // The Active test makes a second call harmless, which matters because the destructor calls
    // this again after a normal close.
    if (FLiabilities && FLiabilities->Active())
        FLiabilities->Close();
}
