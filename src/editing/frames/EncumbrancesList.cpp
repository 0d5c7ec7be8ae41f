/*
 * Shows and edits the encumbrances of one document through three queries: the encumbrances, their
 * bases and the pledgees' documents. SetDataSet opens them for the id in the index list.
 * ApplyDetailFilter then narrows the two detail queries to the current encumbrance, while
 * RefillCaches copies their unfiltered rows, so that the grid can show document columns for rows
 * other than the current one. Changes stay in the queries until FixChanges writes them or
 * CancelEdit drops them. The syntax check works on one row at a time and relies on the detail
 * filter following that row.
 */
#include "editing/frames/EncumbrancesList.h"

#include "core/data/DU.h"
#include "core/data/DataSetCache.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/EncumbranceForm.h"
#include "editing/frames/EncumbranceRules.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace {

const QString kKeyField_EncumbrancesList = QStringLiteral("encum_id");
const QString kDocIdKey = QStringLiteral("doc_id");

// The detail rows are read under the names their inner lists edit; each
// alias is written back to its column.
const QString kBasesSql = QStringLiteral(
    "select encum_base_id, encum_id, doc_id, eb_kvb_code kvb_code, eb_partad_code partad_code, eb_doc_name doc_name, "
    "eb_ddoc_num ddoc_num, eb_ddoc_date ddoc_date from encumbrances_bases where doc_id = :doc_id "
    "order by encum_base_id");
const QString kRegDocsSql = QStringLiteral(
    "select encum_reg_doc_id, encum_id, doc_id, erd_doc_type doc_type, erd_doc_ser doc_ser, erd_doc_num doc_num, "
    "erd_doc_date doc_date, erd_org org, erd_doc_place doc_place, erd_doc_type_name doc_type_name, erd_person_type "
    "person_type from encumbrances_reg_docs where doc_id = :doc_id order by encum_reg_doc_id");
// The four document columns have no column of their own: they show the
// pledgee's document from the cache, in columns the query only selects.
const QString kEncumbrancesSql = QStringLiteral(
    "select e.*, cast(null as varchar(254)) as doc_type, cast(null as varchar(254)) as doc_num, "
    "cast(null as varchar(254)) as doc_date, cast(null as varchar(254)) as org from encumbrances e "
    "where e.doc_id = :doc_id order by e.encum_id");

const QString kPledgeeText =
    QStringLiteral("Должен быть указан либо Код залогодержателя, либо Тип лица, Наименование и Удостоверяющий документ");
const QString kSectionKindText =
    QStringLiteral("Для типа счета \"%1\" и типа раздела \"%2\" указан недопустимый вид обременения \"%3\"");
const QString kAccountKindText =
    QStringLiteral("Для типа счета \"%1\" и кода операции \"%2\" указан недопустимый вид обременения \"%3\"");
const QString kBaseKindText =
    QStringLiteral("Для кода основания операции \"%1\" и операции \"%2\" указан недопустимый вид обременения \"%3\"");
const QString kSectionCodeText =
    QStringLiteral("Депозитарный код залогодержателя не совпадает с кодом, указанным в коде раздела");

// Pairs the name a detail query gives a field with the table column it is written to, such as
// kvb_code with eb_kvb_code. The names must match the aliases in the select texts above.
struct TAlias
{
    const char* field;
    const char* column;
};

const TAlias kBaseAliases[] = {{"kvb_code", "eb_kvb_code"},   {"partad_code", "eb_partad_code"},
                               {"doc_name", "eb_doc_name"},   {"ddoc_num", "eb_ddoc_num"},
                               {"ddoc_date", "eb_ddoc_date"}};
const TAlias kRegDocAliases[] = {{"doc_type", "erd_doc_type"},
                                 {"doc_ser", "erd_doc_ser"},
                                 {"doc_num", "erd_doc_num"},
                                 {"doc_date", "erd_doc_date"},
                                 {"org", "erd_org"},
                                 {"doc_place", "erd_doc_place"},
                                 {"doc_type_name", "erd_doc_type_name"},
                                 {"person_type", "erd_person_type"}};

// A grid column: its field, its fixed caption (empty: set by the order
// type), its width and the characters it takes.
struct TColumnDef
{
    const char* field;
    const char* caption;
    // Zero means that SetUpGrid leaves the width alone.
    int width;
};

// The order of the entries is the order of the columns in the grid, left to right. A field missing
// here stays hidden. The three entries with an empty caption get theirs from ColumnCaption, which
// answers for them before it searches this table.
const TColumnDef kColumns[] = {
    {"encum_code", "Код вида обременения", 123},
    {"encum_narr", "", 131},
    {"encum_restr", "Сведения об условиях обременения", 142},
    {"encum_pled_code", "Код залогодержателя", 120},
    {"encum_pled_name", "", 212},
    {"doc_type", "Тип документа", 100},
    {"doc_num", "Номер документа", 100},
    {"doc_date", "Дата документа", 100},
    {"org", "", 150},
    {"encum_id", "Код обременения", 0},
};

// The fields whose text SetDataSet redirects to the cache; the query itself returns nulls for
// them.
const QStringList kDocumentColumns = {QStringLiteral("doc_type"), QStringLiteral("doc_num"),
                                      QStringLiteral("doc_date"), QStringLiteral("org")};

// Orders whose pledgee is named as a person of the order rather than a pledgee.
bool IsPersonOrder_EncumbrancesList(const QString& orderType)
{
    return orderType == QLatin1String("16/1") || orderType == QLatin1String("16")
        || orderType == QLatin1String("10");
}

// A closed query, an empty one and an unknown field give the same empty text, so callers cannot
// tell these cases apart from an empty value.
QString FieldText_EncumbrancesList(const TKVBBatchQuery& query, const QString& fieldName)
{
    if (!query.Active() || query.IsEmpty())
        return {};
    const TField* field = query.FindField(fieldName);
    return field ? field->AsString() : QString();
}

// Deletes the rows of one encumbrance; an empty id names no rows.
void DeleteDetailRows(TKVBBatchQuery& query, const QString& encumId)
{
    if (!query.Active() || encumId.isEmpty())
        return;
    query.CheckBrowseMode();
    query.SetFiltered(false);
    // The id goes into the filter unquoted, so it has to be numeric: id 17 gives "encum_id=17".
    query.SetFilter(QStringLiteral("%1=%2").arg(kKeyField_EncumbrancesList, encumId));
    query.SetFiltered(true);
    // Each deletion takes a row out of the filtered view, so the loop ends when the encumbrance
    // has none left. The filter stays on afterwards, and the query shows nothing until another
    // filter is applied.
    while (!query.IsEmpty()) {
        query.First();
        query.Delete();
    }
}

void SetUpDetailQuery(TKVBBatchQuery& query, const char* name, const QString& key, const TAlias* aliases,
                      int aliasCount)
{
    query.SetName(QString::fromLatin1(name));
    query.SetLockType(ltBatchOptimistic);
    query.SetKeyFields(key);
    // Without this mapping a change to an alias such as doc_name would have no table column to go
    // to, since the table knows it as eb_doc_name.
    for (int i = 0; i < aliasCount; ++i)
        query.SetFieldColumn(QString::fromLatin1(aliases[i].field), QString::fromLatin1(aliases[i].column));
}

} // namespace

// Prepares the queries, handlers and grid but opens nothing: that waits for SetDataSet, when the
// document's id is known.
TEncumbrancesListFrame::TEncumbrancesListFrame(QWidget* parent)
    : TfrmCustomList(parent)
    , FEncumbrancesQuery(std::make_unique<TKVBBatchQuery>())
    , FOrderDocBasesQuery(std::make_unique<TKVBBatchQuery>())
    , FPersonRegDocsQuery(std::make_unique<TKVBBatchQuery>())
    , FDocBasesCache(std::make_unique<TDataSetCache>())
    , FRegDocCache(std::make_unique<TDataSetCache>())
    , FOwnIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("EncumbrancesListFrame"));
    SetLabelCaption(QStringLiteral("Сведения об обременении ценных бумаг"));
    SetEditDialogClass(DirectoryItemClassOf<TEncumbranceForm>());
    SetIDFieldName(kKeyField_EncumbrancesList);
    // The base class gets a plain pointer; this frame keeps ownership of the index list.
    SetIndexList(FOwnIndexList.get());

    FEncumbrancesQuery->SetName(QStringLiteral("EncumbrancesQuery"));
    FEncumbrancesQuery->SetLockType(ltBatchOptimistic);
    FEncumbrancesQuery->SetKeyFields(kKeyField_EncumbrancesList);
    SetUpDetailQuery(*FOrderDocBasesQuery, "OrderDocBasesQuery", QStringLiteral("encum_base_id"), kBaseAliases,
                     int(std::size(kBaseAliases)));
    SetUpDetailQuery(*FPersonRegDocsQuery, "PersonRegDocsQuery", QStringLiteral("encum_reg_doc_id"),
                     kRegDocAliases, int(std::size(kRegDocAliases)));
    // A detail row belongs to the document the list was opened for.
    for (TKVBBatchQuery* query : {FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()})
        query->AfterInsert = [this](TDataSet& d) {
            // Entries have the form name=value, and the name is compared without regard to case.
            // With "doc_id=42" in the list a new detail row gets 42; with no such entry its doc_id
            // is left untouched.
            for (const QString& entry : std::as_const(*IndexList()))
                if (entry.section(QLatin1Char('='), 0, 0).compare(kDocIdKey, Qt::CaseInsensitive) == 0) {
                    d.FieldByName(kDocIdKey).SetAsInteger(IndexList()->GetIndex(kDocIdKey));
                    break;
                }
        };
    // The detail queries are brought back to the current encumbrance before a deletion, as the
    // filter may have been switched off or left on another row.
    OnBeforeDelete = [this](QObject*) { ApplyDetailFilter(); };

    EncumFramePopupMenu = new QMenu(this);
    EncumFramePopupMenu->setObjectName(QStringLiteral("EncumFramePopupMenu"));
    CustomizeColumnsMenuItem = EncumFramePopupMenu->addAction(QStringLiteral("Выбрать поля"));
    CustomizeColumnsMenuItem->setObjectName(QStringLiteral("CustomizeColumnsMenuItem"));
    connect(CustomizeColumnsMenuItem, &QAction::triggered, this, [this] { CustomizeColumnsMenuItemClick(); });
    grid->SetPopupMenu(EncumFramePopupMenu);
    grid->SetShowTooltips(stIfNeed);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    SetHeaderMinRowCount(1);
    // A change of the grid's data link can bring new columns, so their order, captions and
    // visibility are applied again.
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, [this] { SetUpGrid(); });
}

TEncumbrancesListFrame::~TEncumbrancesListFrame()
{
    try {
        // The layout is saved only while the query is open, since without data the grid has no
        // columns of this list to describe. The catch below also matters because an exception
        // leaving a destructor ends the program.
        if (FEncumbrancesQuery->Active())
            SaveGridSettings(QStringLiteral("ORDER_%1_ENCUMBRANCE_GRD").arg(FOrderType), GetGridSettingsFileName());
    } catch (...) {
        // A layout that cannot be kept is not worth a failing close.
    }
    // The queries are members and are destroyed right after this body, while the base part with
    // its grid still exists. The grid is detached and the handlers that capture this frame are
    // dropped first, so that nothing reaches back into freed objects.
    OnBeforeDelete = nullptr;
    grid->SetDataSet(nullptr);
    FOrderDocBasesQuery->AfterInsert = nullptr;
    FPersonRegDocsQuery->AfterInsert = nullptr;
}

void TEncumbrancesListFrame::SetOrderType(const QString& code)
{
    FOrderType = code;
    // Harmless before the list is open, because SetUpGrid returns early then; SetDataSet calls it
    // again with the order type stored here.
    SetUpGrid();
}

// Three captions depend on the order type and are answered first; the others come from the column
// table. An unknown field gives an empty caption.
QString TEncumbrancesListFrame::ColumnCaption(const QString& fieldName) const
{
    const bool person = IsPersonOrder_EncumbrancesList(FOrderType);
    if (fieldName == QLatin1String("encum_pled_name"))
        return person ? QStringLiteral("Наименование юр. лица/ ФИО физ. лица")
                      : QStringLiteral("Полное наименование залогодержателя");
    if (fieldName == QLatin1String("org"))
        return person ? QStringLiteral("Орган, осуществивший выдачу/регистрацию")
                      : QStringLiteral("Орган, (выдавший документ) осуществивший регистрацию");
    if (fieldName == QLatin1String("encum_narr"))
        return person ? QStringLiteral("Наименование обременения") : QStringLiteral("Наименование вида обременения");
    for (const TColumnDef& column : kColumns)
        if (fieldName == QLatin1String(column.field))
            return QString::fromUtf8(column.caption);
    return {};
}

// The key is hidden although it is in the column table, and order type "16/1" also hides the
// pledgee's code and name. Fields outside the table are hidden too.
bool TEncumbrancesListFrame::ColumnVisible(const QString& fieldName) const
{
    if (fieldName == kKeyField_EncumbrancesList)
        return false;
    if (FOrderType == QLatin1String("16/1")
        && (fieldName == QLatin1String("encum_pled_code") || fieldName == QLatin1String("encum_pled_name")))
        return false;
    for (const TColumnDef& column : kColumns)
        if (fieldName == QLatin1String(column.field))
            return true;
    return false;
}

void TEncumbrancesListFrame::SetUpGrid()
{
    TKVBBatchQuery& q = *FEncumbrancesQuery;
    const TDataSetModel* model = grid->DataSetModel();
    // Captions, order and widths can be set only once the grid shows this very query; until then
    // the call does nothing.
    if (!q.Active() || !model || grid->DataSet() != &q)
        return;
    QHeaderView* header = grid->horizontalHeader();
    // Everything is hidden first, so that query fields without an entry in the table do not show
    // up in the grid.
    for (int c = 0; c < header->count(); ++c)
        grid->setColumnHidden(c, true);
    int visual = 0;
    for (const TColumnDef& column : kColumns) {
        const QString name = QString::fromLatin1(column.field);
        const int index = model->ColumnOfField(name);
        TField* field = q.FindField(name);
        // The position counter does not advance for a skipped column, so a missing field leaves no
        // gap.
        if (index < 0 || !field)
            continue;
        field->SetDisplayLabel(ColumnCaption(name));
        // Placing columns from left to right never disturbs those already placed: encum_code goes
        // to position 0, encum_narr to 1, and so on. Hidden columns take a position as well.
        header->moveSection(header->visualIndex(index), visual++);
        grid->setColumnHidden(index, !ColumnVisible(name));
        if (column.width > 0)
            grid->setColumnWidth(index, column.width);
    }
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    grid->viewport()->update();
    header->viewport()->update();
}

// Returns an invalid QVariant when there is no current row; callers test for both null and invalid
// before turning it into text.
QVariant TEncumbrancesListFrame::EncumID() const
{
    const TKVBBatchQuery& q = *FEncumbrancesQuery;
    if (!q.Active() || q.IsEmpty())
        return {};
    return q.FieldByName(kKeyField_EncumbrancesList).Value();
}

QString TEncumbrancesListFrame::PledCode() const
{
    return FieldText_EncumbrancesList(*FEncumbrancesQuery, QStringLiteral("encum_pled_code"));
}

QString TEncumbrancesListFrame::EncumTypeCode() const
{
    return FieldText_EncumbrancesList(*FEncumbrancesQuery, QStringLiteral("encum_code"));
}

QString TEncumbrancesListFrame::PledIndEnt() const
{
    return FieldText_EncumbrancesList(*FEncumbrancesQuery, QStringLiteral("encum_pled_ind_ent"));
}

QString TEncumbrancesListFrame::PledFullName() const
{
    return FieldText_EncumbrancesList(*FEncumbrancesQuery, QStringLiteral("encum_pled_name"));
}

int TEncumbrancesListFrame::RegDocCount() const
{
    return FPersonRegDocsQuery->Active() ? FPersonRegDocsQuery->RecordCount() : 0;
}

// TEncumbrancesFlag uses this count to derive the mark, to decide whether clearing it needs a
// question, and to demand at least one row.
int TEncumbrancesListFrame::EncumCount() const
{
    return FEncumbrancesQuery->Active() ? FEncumbrancesQuery->RecordCount() : 0;
}

void TEncumbrancesListFrame::SetDataSet(TDataSet*)
{
    // The id must already be in the index list, because all three queries are opened for it.
    const int docId = IndexList()->GetIndex(kDocIdKey);
    const auto open = [&](TKVBBatchQuery& query, const QString& sql) {
        // Closing first lets the same frame be opened again for another document, with the new id
        // taken as the parameter.
        query.Close();
        query.SetConnection(ThreadDU().prior());
        query.SetSQLText(sql);
        query.ParamByName(kDocIdKey).Value = docId;
        query.Open();
    };
    open(*FOrderDocBasesQuery, kBasesSql);
    open(*FPersonRegDocsQuery, kRegDocsSql);
    open(*FEncumbrancesQuery, kEncumbrancesSql);
    // The keys and the document's id are never shown in the inner lists.
    for (TKVBBatchQuery* query : {FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()})
        for (const char* name : {"encum_base_id", "encum_reg_doc_id", "encum_id", "doc_id", "person_type"})
            if (TField* field = query->FindField(QString::fromLatin1(name)))
                field->SetVisible(false);
    // The text is looked up by the encum_id of the row being drawn, so every row shows its own
    // pledgee's document and not that of the current row.
    for (const QString& name : kDocumentColumns)
        if (TField* field = FEncumbrancesQuery->FindField(name))
            field->OnGetText = [this, name](const TField& f, bool) {
                return KVBCodeCertColumnGetText(f.DataSet().FieldByName(kKeyField_EncumbrancesList).Value(), name);
            };
    // The caches are filled before the grid is linked, so the document columns have their text
    // from the first drawing. The detail filter comes last, when the base class has its dataset
    // and there may be a current row to filter by.
    RefillCaches();
    TfrmCustomList::SetDataSet(FEncumbrancesQuery.get());
    SetUpGrid();
    ApplyDetailFilter();
}

void TEncumbrancesListFrame::ApplyDetailFilter()
{
    const QVariant id = EncumID();
    const QString text = id.isNull() || !id.isValid() ? QString() : id.toString();
    // Without a current encumbrance both detail queries keep whatever filter they had; they are
    // not emptied.
    if (text.isEmpty())
        return;
    for (TKVBBatchQuery* query : {FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()}) {
        if (!query->Active())
            continue;
        query->SetFiltered(false);
        // With encum_id 17 current, both queries are narrowed to "encum_id=17".
        query->SetFilter(QStringLiteral("%1=%2").arg(kKeyField_EncumbrancesList, text));
        query->SetFiltered(true);
    }
}

void TEncumbrancesListFrame::RefillCaches()
{
    TKVBBatchQuery& bases = *FOrderDocBasesQuery;
    TKVBBatchQuery& docs = *FPersonRegDocsQuery;
    // Filling the caches needs the filters off, so their state is remembered and put back
    // afterwards, also when filling throws. The filter text is not touched, so switching it on
    // again shows the same encumbrance as before.
    const bool basesFiltered = bases.Filtered();
    const bool docsFiltered = docs.Filtered();
    const auto restore = [&] {
        if (bases.Active())
            bases.SetFiltered(basesFiltered);
        if (docs.Active())
            docs.SetFiltered(docsFiltered);
    };
    try {
        if (bases.Active()) {
            // With the filter left on, the cache would hold the current encumbrance alone and the
            // document columns of the other grid rows would be blank.
            bases.SetFiltered(false);
            FDocBasesCache->FillCache(&bases, kKeyField_EncumbrancesList);
        }
        if (docs.Active()) {
            docs.SetFiltered(false);
            FRegDocCache->FillCache(&docs, kKeyField_EncumbrancesList);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TEncumbrancesListFrame::FixChanges()
{
    // The encumbrances query stands first in the list, and ApplyUpdatesInOrder takes its order
    // from there; closed queries are left out.
    QList<TKVBBatchQuery*> queries;
    for (TKVBBatchQuery* query : {FEncumbrancesQuery.get(), FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()})
        if (query->Active())
            queries << query;
    // One transaction, details deleted before their encumbrances and new
    // encumbrances written before their details.
    ApplyUpdatesInOrder(queries);
    // After saving, the detail queries show the rows of the whole document until ApplyDetailFilter
    // runs again.
    for (TKVBBatchQuery* query : {FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()})
        if (query->Active())
            query->SetFiltered(false);
}

void TEncumbrancesListFrame::CancelEdit()
{
    for (TKVBBatchQuery* query : {FEncumbrancesQuery.get(), FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()})
        if (query->Active()) {
            // The row still being edited is abandoned first, then the batch of changes already
            // collected in memory is dropped.
            query->Cancel();
            query->CancelBatch();
        }
}

// Empties the three queries in memory; the database changes only when FixChanges runs.
void TEncumbrancesListFrame::Clear()
{
    bool removed = false;
    for (TKVBBatchQuery* query : {FEncumbrancesQuery.get(), FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()}) {
        // The test is on the query's lock type, not on the list's read-only flag, so a list that
        // was merely switched to read-only after opening can still be cleared.
        if (!query->Active() || query->LockType() == ltReadOnly)
            continue;
        // The detail queries lose the rows of every encumbrance.
        query->CheckBrowseMode();
        // The filter goes off before the emptiness test, so rows of other encumbrances are both
        // counted and deleted.
        query->SetFiltered(false);
        removed = removed || !query->IsEmpty();
        DeleteAllRecords(*query);
    }
    // Clearing a list that was already empty does not mark it as modified.
    if (removed) {
        SetModified(true);
        RefillCaches();
    }
    UpdateButtons();
}

// The lock type is changed for closed queries alone. To open a document read-only, call this
// before SetDataSet; afterwards it changes just the list's own flag.
void TEncumbrancesListFrame::SetReadOnly(bool value)
{
    TfrmCustomList::SetReadOnly(value);
    for (TKVBBatchQuery* query : {FEncumbrancesQuery.get(), FOrderDocBasesQuery.get(), FPersonRegDocsQuery.get()})
        if (!query->Active())
            query->SetLockType(value ? ltReadOnly : ltBatchOptimistic);
}

void TEncumbrancesListFrame::BeforeRecordSyntaxCheck()
{
    TfrmCustomList::BeforeRecordSyntaxCheck();
    // SyntaxCheckOneRecord counts the pledgee's documents through RegDocCount, which must see this
    // row's documents and not those of the row checked before.
    ApplyDetailFilter();
}

void TEncumbrancesListFrame::PrepareDialog(TfrmDirectoryItemBase* editor)
{
    // A null editor or one of another class gives null here and is left as it is.
    auto* form = qobject_cast<TEncumbranceForm*>(editor);
    if (!form)
        return;
    form->SetOrderType(FOrderType);
    form->SetIndexList(IndexList());
    form->SetAccountType(FAccountType);
    // The detail queries are filtered before the form receives them, so it starts with the rows of
    // the current encumbrance. The form gets plain pointers; the frame still owns the queries.
    ApplyDetailFilter();
    form->SetOrderDocBasesQuery(FOrderDocBasesQuery.get());
    form->SetPersonRegDocsQuery(FPersonRegDocsQuery.get());
}

void TEncumbrancesListFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base call comes first because it takes the pointer by reference and may change it. The
    // caches are handed over here and not in PrepareDialog, which also serves the dialog used for
    // the syntax check.
    TfrmCustomList::UpdateEditDialog(editor);
    PrepareDialog(editor);
    if (auto* form = qobject_cast<TEncumbranceForm*>(editor)) {
        form->SetRegDocCache(FRegDocCache.get());
        form->SetDocBasesCache(FDocBasesCache.get());
    }
}

void TEncumbrancesListFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    // The order type, account type and detail queries are given to the dialog before its checks
    // are declared on the encumbrances query.
    PrepareDialog(EditDialogForSyntaxCheck);
    if (EditDialogForSyntaxCheck)
        EditDialogForSyntaxCheck->SetChecks(FEncumbrancesQuery.get());
}

void TEncumbrancesListFrame::AfterChange()
{
    TfrmCustomList::AfterChange();
    // The grid draws the document columns from the cache and not from the row, so an accepted edit
    // shows up only after the refill and a repaint.
    RefillCaches();
    grid->viewport()->update();
}

void TEncumbrancesListFrame::DeleteRecord()
{
    // Only the rows of this encumbrance go with it, whatever the detail
    // queries showed before.
    const QVariant id = EncumID();
    // A missing id becomes an empty text, for which DeleteDetailRows does nothing.
    const QString text = id.isNull() || !id.isValid() ? QString() : id.toString();
    DeleteDetailRows(*FOrderDocBasesQuery, text);
    DeleteDetailRows(*FPersonRegDocsQuery, text);
    // The details go first, while the current row still supplies the id, and the caches are
    // refilled so that they no longer hold the deleted rows when the base class removes the
    // encumbrance.
    RefillCaches();
    TfrmCustomList::DeleteRecord();
}

// Runs every rule that applies instead of stopping at the first failure, so one pass can report
// several errors for a row. The result is true only if the base check passed and no rule failed.
bool TEncumbrancesListFrame::SyntaxCheckOneRecord()
{
    bool result = TfrmCustomList::SyntaxCheckOneRecord();
    const auto fail = [&](const QString& text) {
        // The error carries no page index; TEncumbrancesFlag::Check gives it the page's index
        // afterwards.
        OrderSyntaxChecker().AddErrorInList(etError, text, kNoPage, grid);
        result = false;
    };
    const QString kind = EncumTypeCode();
    const QString pledCode = PledCode();
    // The pledgee's code alone is enough; without it the person type, the name and a document are
    // all required. A row with type and name filled in but RegDocCount() 0 therefore fails. Order
    // type "16/1", which hides the pledgee columns, is exempt.
    if (FOrderType != QLatin1String("16/1") && IsPledgeAllowedInOrder(kind, FOrderType, FAccountType)
        && pledCode.isEmpty()
        && (PledIndEnt().isEmpty() || PledFullName().isEmpty() || RegDocCount() == 0))
        fail(kPledgeeText);
    if (!kind.isEmpty()) {
        // Each of the next three rules runs only when the values it compares are known, so an
        // unfilled account, section or base code is not reported here. Order type "36" skips the
        // section rule.
        if (!FAccountType.isEmpty() && !FSectionType.isEmpty() && FOrderType != QLatin1String("36")
            && !IsPledgeAllowedForSection(kind, FAccountType, FSectionType))
            fail(kSectionKindText.arg(FAccountType, FSectionType, kind));
        if (!FAccountType.isEmpty() && !IsPledgeAcceptedForAccount(kind, FOrderType, FAccountType))
            fail(kAccountKindText.arg(FAccountType, FOrderType, kind));
        if (!FBACOCode.isEmpty() && !IsPledgeAcceptedForBase(kind, FOrderType, FBACOCode))
            fail(kBaseKindText.arg(FBACOCode, FOrderType, kind));
    }
    // Twelve characters of the section code are compared, starting with the third:
    // "AB123456789012CD" yields "123456789012". A section code that is empty or too short cannot
    // match a full code and gives the error.
    if (!pledCode.isEmpty() && pledCode != FSectionCode.mid(2, 12))
        fail(kSectionCodeText);
    return result;
}

QString TEncumbrancesListFrame::KVBCodeCertColumnGetText(const QVariant& encumId, const QString& fieldName) const
{
    // A new encumbrance without an id, or a document list with no cached rows, shows blank
    // document columns.
    if (encumId.isNull() || !encumId.isValid() || FRegDocCache->RowCount() == 0)
        return {};
    return FRegDocCache->GetValue(encumId.toString(), fieldName);
}

void TEncumbrancesListFrame::CustomizeColumnsMenuItemClick()
{
    grid->CustomizeColumns();
}
