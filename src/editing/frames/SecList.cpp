/*
 * Keeps the securities lines of one order document in a batch query, shows them in a grid and
 * edits them one at a time in the modal line editor. OpenSecList comes first: it stores the
 * document, list type, direction and quantity rule that later adding, editing and checking rely
 * on. Button clicks pass through RunCommand to the add, edit and delete methods, which change the
 * query's current row. Posted and deleted rows stay in the batch until Store writes them.
 * SyntaxCheck reports errors to the shared order checker without writing the batch.
 */
#include "editing/frames/SecList.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "editing/checks/DataSetCheckItem.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/ListButton.h"
#include "editing/frames/SecLineEditor.h"
#include "editing/frames/SecListLayouts.h"
#include "editing/ports/OpenDocParams.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDeleteQuestion_SecList = QStringLiteral("Вы уверены, что хотите удалить строку ?");
const QString kNoLimitText = QStringLiteral("Необходимо указать строку предупреждения");
const QString kEmptyList = QStringLiteral("Список бумаг не должен быть пустым");
const QString kRepeatedCode = QStringLiteral("Повторно указан код бумаги ");
const QString kCodeNotFound = QStringLiteral("Код бумаги не найден в справочнике");

// The name column is an expression of the query: shown, never written.
const QString kShortNameField = QStringLiteral("short_name");

// The order type of the document open in the edit window (empty without one).
QString OpenOrderType()
{
    // Without an open document there is no parameter store, so the result is an empty string
    // rather than an error.
    TParamStore* params = GetOpenDocParamStore();
    return params ? params->GetPBNS(QStringLiteral("OrderType")) : QString();
}

// An appended row counts as editing too, which lets EditSecLine treat new and existing lines
// alike.
bool IsEditing(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

} // namespace

// Wires the query, grid and buttons once; no data is read until OpenSecList sets the connection
// and the statement.
TfrmSecList::TfrmSecList(QWidget* parent)
    : TFrame(parent)
    , m_tblSecList(std::make_unique<TKVBBatchQuery>())
    , m_ds(std::make_unique<TDataSource>(m_tblSecList.get()))
{
    setObjectName(QStringLiteral("frmSecList"));
    TKVBBatchQuery& q = *m_tblSecList;
    q.SetName(QStringLiteral("tblSecList"));
    // Posts and deletes collect in the batch, so the user's edits reach the table together when
    // Store calls UpdateBatch.
    q.SetLockType(ltBatchOptimistic);
    // order_sec declares no unique key: its lines are told apart by the
    // identity the insert gives them.
    q.SetKeyFields(QStringLiteral("order_sec_id"));
    // Both handlers only raise the flag; Store lowers it after the batch is written. A line added
    // and then deleted therefore still leaves the list modified.
    q.AfterPost = [this](TDataSet&) { FModified = true; };
    q.AfterDelete = [this](TDataSet&) { FModified = true; };
    // A list opened again reads the names afresh.
    q.AfterClose = [this](TDataSet&) { FCashedSecurities.clear(); };

    auto* rows = new QHBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    FiltereddxDBGrid1 = new TFiltereddxDBGrid(this);
    FiltereddxDBGrid1->setObjectName(QStringLiteral("FiltereddxDBGrid1"));
    rows->addWidget(FiltereddxDBGrid1);
    auto* buttonPanel = new QWidget(this);
    buttonPanel->setFixedWidth(34);
    rows->addWidget(buttonPanel);
    auto* buttons = new QVBoxLayout(buttonPanel);
    buttons->setContentsMargins(3, 0, 3, 0);
    buttons->setSpacing(3);
    bt_Add = MakeListButton(buttonPanel, QStringLiteral("bt_Add"), QStringLiteral("Добавить"),
                        QStyle::SP_FileDialogNewFolder);
    bt_Edit = MakeListButton(buttonPanel, QStringLiteral("bt_Edit"), QStringLiteral("Редактировать"),
                         QStyle::SP_FileDialogDetailedView);
    bt_Del = MakeListButton(buttonPanel, QStringLiteral("bt_Del"), QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    buttons->addWidget(bt_Add);
    buttons->addWidget(bt_Edit);
    buttons->addWidget(bt_Del);
    buttons->addStretch();

    // Lines are entered in the line editor only; the grid shows and selects them.
    FiltereddxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FiltereddxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FiltereddxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The captions are long: they wrap onto a second line of the header.
    QHeaderView* header = FiltereddxDBGrid1->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(2 * header->fontMetrics().lineSpacing() + 6);
    FiltereddxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    FiltereddxDBGrid1->SetDataSet(m_tblSecList.get());

    // The three buttons and the double click share RunCommand, so an exception in a command is
    // reported there and does not escape into Qt's signal delivery.
    connect(bt_Add, &QToolButton::clicked, this, [this] { RunCommand(&TfrmSecList::bt_AddClick); });
    connect(bt_Edit, &QToolButton::clicked, this, [this] { RunCommand(&TfrmSecList::bt_EditClick); });
    connect(bt_Del, &QToolButton::clicked, this, [this] { RunCommand(&TfrmSecList::bt_DelClick); });
    connect(FiltereddxDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand(&TfrmSecList::bt_EditClick); });
    // The columns have to be laid out again whenever the grid's link to the data changes;
    // ApplyColumns returns at once if the query is closed or the grid has no model.
    connect(FiltereddxDBGrid1, &TFiltereddxDBGrid::DataLinkChanged, this, [this] { ApplyColumns(); });
    UpdateButtons();
}

// The handlers capture this, and the grid points at the query. Both ties are cut first because the
// grid is a child widget, destroyed by the base class only after the query member is gone.
TfrmSecList::~TfrmSecList()
{
    m_tblSecList->AfterPost = nullptr;
    m_tblSecList->AfterDelete = nullptr;
    m_tblSecList->AfterClose = nullptr;
    FiltereddxDBGrid1->SetDataSet(nullptr);
}

void TfrmSecList::RunCommand(void (TfrmSecList::*command)())
{
    // Catches what derives from std::exception and shows it to the user; anything else passes
    // through.
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

QStringList TfrmSecList::ExtraColumns() const
{
    // Adds a typed null column as a placeholder, so that the query has a field for the name. Its
    // text comes from the handler set in SetUpFields, not from the table.
    return {QStringLiteral("cast(null as varchar(254)) as ") + kShortNameField};
}

void TfrmSecList::OpenSecList(int _DocID, TSecListType secListType, const QString& secDir,
                              TQuantityRestriction Quantityrestriction)
{
    // These values outlive the call: new lines are stamped with the document and direction, and
    // the list type picks columns, panels, lookups and checks.
    FDocId = _DocID;
    FListType = secListType;
    fSecDir = secDir;
    FQuantityRestriction = Quantityrestriction;

    TKVBBatchQuery& q = tblSecList();
    // Closing comes before the new connection and statement, and also empties the name cache
    // through AfterClose.
    q.Close();
    q.SetConnection(ThreadDU().prior());
    QString sql = QStringLiteral("select s.*, ") + ExtraColumns().join(QStringLiteral(", "))
                  + QStringLiteral(" from order_sec s where s.doc_id = :doc_id");
    // The direction condition and its parameter depend on the same test and must stay paired. With
    // an empty direction the statement has no :sec_dir and lines of every direction are listed.
    if (!secDir.isEmpty())
        sql += QStringLiteral(" and (s.SEC_DIR = :sec_dir)");
    sql += QStringLiteral(" order by s.order_sec_id");
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("doc_id")).Value = _DocID;
    if (!secDir.isEmpty())
        q.ParamByName(QStringLiteral("sec_dir")).Value = secDir;
    q.Open();
    // Fields and columns can be set up only on the open query; both methods do nothing on a closed
    // one.
    SetUpFields();
    ApplyColumns();
    UpdateButtons();
}

void TfrmSecList::SetUpFields()
{
    // Gives the placeholder name column its displayed text, worked out from the SEC_CODE of the
    // row being shown.
    TKVBBatchQuery& q = tblSecList();
    if (!q.Active())
        return;
    if (TField* name = q.FindField(kShortNameField))
        name->OnGetText = [this](const TField& field, bool) {
            return SecurityShortName(field.DataSet().FieldByName(QStringLiteral("SEC_CODE")).AsString());
        };
}

QString TfrmSecList::SecurityShortName(const QString& code)
{
    // The grid asks for this text again and again as it paints, so each code is queried once and
    // then answered from the cache. An unknown code is cached as well, with the "not found" text
    // as its name.
    const auto cached = FCashedSecurities.constFind(code);
    if (cached != FCashedSecurities.constEnd())
        return *cached;
    TKVBADOQuery q(ThreadDU().prior());
    q.SetSQLText(QStringLiteral("select short_name from securities where security_c = :code"));
    q.ParamByName(QStringLiteral("code")).Value = code;
    q.Open();
    const QString name = q.IsEmpty() ? kCodeNotFound : q.FieldByName(QStringLiteral("short_name")).AsString();
    FCashedSecurities.insert(code, name);
    return name;
}

void TfrmSecList::ApplyColumns()
{
    // Lays the grid out for the list type and order type: everything is hidden first, then the
    // known columns are put in order and shown as needed. Fields outside the column table thus
    // stay hidden.
    TKVBBatchQuery& q = tblSecList();
    const TDataSetModel* model = FiltereddxDBGrid1->DataSetModel();
    if (!q.Active() || !model)
        return;
    const TSecListColumns shown = SecListGridColumns(FListType, OpenOrderType());
    QHeaderView* header = FiltereddxDBGrid1->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        FiltereddxDBGrid1->setColumnHidden(c, true);
    // Counts only the columns found in the query. If the second of three is missing, the first and
    // third take positions 0 and 1, leaving no gap.
    int visual = 0;
    for (int c = 0; c < clSecListColumnCount; ++c) {
        const TSecListColumnDef& def = SecListColumn(TSecListColumn(c));
        const QString fieldName = QString::fromLatin1(def.FieldName);
        TField* field = q.FindField(fieldName);
        const int index = model->ColumnOfField(fieldName);
        if (!field || index < 0)
            continue;
        field->SetDisplayLabel(QString::fromUtf8(def.Caption));
        // moveSection works with visual positions, and every earlier move may have shifted this
        // column, so its current position is looked up afresh each time.
        header->moveSection(header->visualIndex(index), visual++);
        // The price types priority column follows its own switch, not the layout's set; the other
        // columns follow the set.
        const bool visible = c == clPriceTypesPriority ? FPriceTypesPriorityVisible : shown.test(size_t(c));
        FiltereddxDBGrid1->setColumnHidden(index, !visible);
    }
}

void TfrmSecList::SetPriceTypesPriorityVisible(bool visible)
{
    FPriceTypesPriorityVisible = visible;
    ApplyColumns();
}

bool TfrmSecList::ColumnVisible(const QString& columnName) const
{
    // Looks the column up by its table name, ignoring letter case, then asks the grid about the
    // matching field. An unknown name, or a field absent from the model, counts as not visible.
    for (int c = 0; c < clSecListColumnCount; ++c) {
        const TSecListColumnDef& def = SecListColumn(TSecListColumn(c));
        if (columnName.compare(QLatin1String(def.Name), Qt::CaseInsensitive) != 0)
            continue;
        const int index = FiltereddxDBGrid1->DataSetModel()->ColumnOfField(QString::fromLatin1(def.FieldName));
        return index >= 0 && !FiltereddxDBGrid1->isColumnHidden(index);
    }
    return false;
}

int TfrmSecList::CountRec() const
{
    return tblSecList().Active() ? tblSecList().RecordCount() : 0;
}

bool TfrmSecList::IsModified() const
{
    const TKVBBatchQuery& q = tblSecList();
    // An open row counts only once a value in it has changed, so merely entering edit state does
    // not make the list modified. Pending batch changes count even when the flag is down.
    return FModified || (q.Active() && ((IsEditing(q) && q.Modified()) || q.HasPendingChanges()));
}

void TfrmSecList::SetReadOnly(bool value)
{
    // Only the buttons are disabled here. A double click still opens the line editor, which
    // receives the flag through the request and shows the row read-only.
    FReadOnly = value;
    UpdateButtons();
}

void TfrmSecList::UpdateButtons()
{
    bt_Add->setEnabled(!FReadOnly);
    bt_Edit->setEnabled(!FReadOnly);
    bt_Del->setEnabled(!FReadOnly);
}

const QString& TfrmSecList::LimitText() const
{
    // Called only once the limit is exceeded, so a limit set without its warning text goes
    // unnoticed until then and raises an exception.
    if (FTextErrorMaxCountRec.isEmpty())
        throw Exception(kNoLimitText);
    return FTextErrorMaxCountRec;
}

void TfrmSecList::AddSecLine()
{
    TKVBBatchQuery& q = tblSecList();
    // The row is appended and given its document and direction before the editor opens. If the
    // editor is not accepted, EditSecLine cancels the row and the new line disappears.
    q.Append();
    q.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(FDocId);
    if (!fSecDir.isEmpty())
        q.FieldByName(QStringLiteral("SEC_DIR")).SetAsString(fSecDir);
    EditSecLine();
}

// Gathers what the editor needs from the list's current state. Lookups are replaced for two list
// types only; for the others they stay unset.
TSecLineEditRequest TfrmSecList::LineEditRequest() const
{
    TSecLineEditRequest request;
    request.Lines = m_tblSecList.get();
    request.ListType = FListType;
    request.Panels = SecListLinePanels(FListType, OpenOrderType(), FPriceTypesPriorityVisible);
    request.Restriction = FQuantityRestriction;
    request.DeponentCode = FDeponentCode;
    request.ReadOnly = FReadOnly;
    const bool withDeponent = !FDeponentCode.isEmpty();
    if (FListType == slOr93) {
        // The passive accounts, of the deponent when one is given.
        TSecLineLookup accounts;
        // The :p0 condition is added only with a deponent, and the parameter list is filled under
        // the same test, so the statement and its values always match.
        accounts.Sql = QStringLiteral(
                           "select a.account_code, a.account_type, a.person_code, p.short_name from accounts a "
                           "join rmm_depo_acc_type_group r on r.type_code = a.account_type "
                           "join persons p on p.person_code = a.person_code "
                           "where r.in_use = 'Y' and r.type_group_code = 'PASS'")
                       + (withDeponent ? QStringLiteral(" and a.person_code = :p0") : QString())
                       + QStringLiteral(" order by a.account_code");
        if (withDeponent)
            accounts.Params = {FDeponentCode};
        request.AccountLookup = accounts;
    } else if (FListType == SlOr18Y) {
        TSecLineLookup accounts;
        if (withDeponent) {
            // Offers the accounts of all entrustors together with the deponent's own; the section
            // lookup below is narrowed to the deponent alone.
            accounts.Sql = QStringLiteral(
                "select a.account_code, a.account_type, a.person_code, p.short_name from accounts a "
                "join persons p on a.person_code = p.person_code "
                "where p.Is_Entrustor = 'Y' or p.person_code = :p0 order by a.person_code, a.account_code");
            accounts.Params = {FDeponentCode};
            TSecLineLookup sections;
            sections.Sql = QStringLiteral("select *, account_code || ' / ' || section_code as section_id_name "
                                          "from sections where person_code = :p0");
            sections.Params = {FDeponentCode};
            request.SectionIdentLookup = sections;
        } else {
            // The editor's own lookup stays, without its button and fast find.
            accounts.ButtonAndFastFind = false;
        }
        request.AccountLookup = accounts;
    }
    return request;
}

void TfrmSecList::EditSecLine()
{
    // Works on the current row, whether browsing or just appended. A row already in insert state
    // is not put into edit again.
    TKVBBatchQuery& q = tblSecList();
    const TSecLineEditRequest request = LineEditRequest();
    if (!FReadOnly && !IsEditing(q))
        q.Edit();
    bool accepted = false;
    try {
        accepted = ShowSecLineEditor(this, request);
    } catch (...) {
        // A failure in the editor must not leave the row half edited, so it is cancelled before
        // the exception goes on to the caller.
        if (IsEditing(q))
            q.Cancel();
        throw;
    }
    // The row is posted only on OK in a writable list. In every other case an open edit is
    // cancelled, even when a read-only editor was closed with OK.
    if (accepted && !FReadOnly)
        q.Post();
    else if (IsEditing(q))
        q.Cancel();
}

void TfrmSecList::DelSecLine()
{
    if (MsgYesNo(kDeleteQuestion_SecList, this))
        tblSecList().Delete();
}

void TfrmSecList::DelAllLines()
{
    // Deletes without asking, unlike DelSecLine. Going to the first row each time avoids relying
    // on where a delete leaves the cursor.
    TKVBBatchQuery& q = tblSecList();
    while (q.Active() && !q.IsEmpty()) {
        q.First();
        q.Delete();
    }
}

void TfrmSecList::bt_AddClick()
{
    // A negative limit means no limit. With a limit of 5, the fifth line is allowed (4 + 1 > 5 is
    // false) and the sixth gets the warning; a limit of 0 refuses every line.
    if (FMaxCountRec >= 0 && CountRec() + 1 > FMaxCountRec) {
        MsgWarning(LimitText(), this);
        return;
    }
    AddSecLine();
}

void TfrmSecList::bt_EditClick()
{
    if (CountRec() > 0)
        EditSecLine();
}

void TfrmSecList::bt_DelClick()
{
    if (CountRec() > 0)
        DelSecLine();
}

void TfrmSecList::Report(int PageIndex, const QString& text)
{
    // Passing the grid along ties the error to this control and page.
    OrderSyntaxChecker().AddErrorInList(etError, text, PageIndex, FiltereddxDBGrid1);
}

TErrorType TfrmSecList::SyntaxCheck(int PageIndex, const QString& fVariant)
{
    TKVBBatchQuery& q = tblSecList();
    if (!q.Active())
        return etSuccess;
    // A row still being edited has to be settled before the lines are counted and walked.
    q.CheckBrowseMode();
    // Three list types may be empty. The set differs from the one exempt from the repeated code
    // check: SlOr18 may be empty but not repeat codes, while SlOr18Y needs a line but may repeat
    // them.
    if (FListType != slSection && FListType != SlOr18 && FListType != SlOr18Z && CountRec() == 0) {
        Report(PageIndex, kEmptyList);
        return etError;
    }
    // Here the existing lines are compared, without the extra one bt_AddClick counts: a limit of 5
    // accepts 5 lines and rejects 6.
    if (FMaxCountRec >= 0 && CountRec() > FMaxCountRec) {
        Report(PageIndex, LimitText());
        return etError;
    }
    // The grid stays on its line while the check walks the lines.
    const TBookmark current = q.GetBookmark();
    q.DisableControls();
    // Restoring in a destructor also covers exceptions thrown by the checks. The position is put
    // back before the controls are enabled, so the grid does not follow the walk; a missing or
    // invalid bookmark is skipped.
    struct TRestore
    {
        TKVBBatchQuery& q;
        TBookmark current;
        ~TRestore()
        {
            if (current && q.BookmarkValid(current))
                q.GotoBookmark(current);
            q.EnableControls();
        }
    } restore{q, current};
    CheckRules(PageIndex, fVariant);
    const int before = OrderSyntaxChecker().ListError().Count();
    if (FListType != slSection && FListType != SlOr18Y && FListType != SlOr18Z)
        CheckRepeatedCodes(PageIndex);
    return OrderSyntaxChecker().ListError().Count() > before ? etError : etSuccess;
}

void TfrmSecList::CheckRules(int PageIndex, const QString& fVariant)
{
    // Reads the field rules that belong to the document's order description and the given variant,
    // over the list's own connection, and has them applied to the lines.
    TKVBADOQuery rules(tblSecList().Connection());
    rules.SetSQLText(QStringLiteral(
        "select oc.FIELD_NAME, oc.REQUIRED, oc.LENGTH, oc.CAPTION, oc.CHECK_TYPE from orders o, sec_checks oc "
        "where (o.DOC_ID = :doc_id) and (o.order_desc_id = oc.order_desc_id) and (oc.VARIANT = :variant)"));
    rules.ParamByName(QStringLiteral("doc_id")).Value = FDocId;
    rules.ParamByName(QStringLiteral("variant")).Value = fVariant;
    rules.Open();
    TDataSetCheckItem item(&rules, &tblSecList(), PageIndex, FiltereddxDBGrid1);
    item.DoCheck(this);
}

void TfrmSecList::CheckRepeatedCodes(int PageIndex)
{
    // Moves the query's cursor to the end; SyntaxCheck brings it back.
    TKVBBatchQuery& q = tblSecList();
    // Codes compare as the table does: letter case aside. A line without a
    // code (a parameter line) repeats nothing.
    QSet<QString> seen;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = q.FieldByName(QStringLiteral("SEC_CODE")).AsString();
        if (code.isEmpty())
            continue;
        const QString key = code.toUpper();
        // Each repeat is reported, but not the first occurrence: for AB1, ab1 and AB1 there are
        // two errors, each quoting the code as typed in its line.
        if (seen.contains(key))
            Report(PageIndex, kRepeatedCode + code);
        else
            seen.insert(key);
    }
}

void TfrmSecList::Store()
{
    TKVBBatchQuery& q = tblSecList();
    if (!q.Active())
        return;
    // Settles a row still in edit state, so that its values are part of the batch written below.
    q.CheckBrowseMode();
    // This list type numbers its lines from 1 without gaps, in query order. After the second of
    // four lines is deleted, 1, 3, 4 become 1, 2, 3.
    if (FListType == slSection) {
        q.DisableControls();
        try {
            int number = 0;
            for (q.First(); !q.Eof(); q.Next()) {
                ++number;
                // Lines that already carry the right number are left alone, so they do not become
                // changes in the batch.
                if (q.FieldByName(QStringLiteral("SEC_ID")).AsInteger() == number
                    && !q.FieldByName(QStringLiteral("SEC_ID")).IsNull())
                    continue;
                q.Edit();
                q.FieldByName(QStringLiteral("SEC_ID")).SetAsInteger(number);
                q.Post();
            }
        } catch (...) {
            // The grid must be enabled again on failure too; the exception then leaves before the
            // batch is written, and the list still counts as modified.
            q.EnableControls();
            throw;
        }
        q.EnableControls();
    }
    q.UpdateBatch(arAll);
    // Cleared only after UpdateBatch returns, and after the renumbering, whose posts raise the
    // flag again.
    FModified = false;
}
