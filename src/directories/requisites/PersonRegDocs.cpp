/*
 * Keeps the list of a person's documents and fits its captions, columns, entry limits and checks
 * to the kind of the list: "INDV", "LEGL" or the mixed "MIXD". SetRegDocType takes the settings
 * from a table and loads the type names, SetDataSet binds the rows, and both end in
 * ApplyKindColumns, which does nothing until a dataset is open and runs again when the grid's data
 * link changes. For editing, UpdateEditDialog hands the editor the current row's kind, and
 * AfterChange stamps the person type and posts. SyntaxCheck switches the checking editor to each
 * row's kind, gathers the document types in DocumentCounts and turns the counts into errors at the
 * end.
 */
#include "directories/requisites/PersonRegDocs.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSetClone.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/PersonRegDoc.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/ports/OpenDocParam.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {

const QString kKeyField = QStringLiteral("person_reg_doc_id");
const QString kDocType_PersonRegDocs = QStringLiteral("doc_type");
const QString kDocTypeName_PersonRegDocs = QStringLiteral("doc_type_name");
const QString kDocNum = QStringLiteral("doc_num");
const QString kDocDate = QStringLiteral("doc_date");
const QString kOrg = QStringLiteral("org");
const QString kDocPlace = QStringLiteral("doc_place");
const QString kPersonType_PersonRegDocs = QStringLiteral("person_type");
const QString kIndv_PersonRegDocs = QStringLiteral("INDV");
const QString kLegl_PersonRegDocs = QStringLiteral("LEGL");
const QString kMixd = QStringLiteral("MIXD");
const QString kListCaption = QStringLiteral("Удостоверяющие документы");
const QString kNoKindText = QStringLiteral("Не задан тип лица (юридическое или физическое)");
const QString kChangeKindQuestion = QStringLiteral(
    "Изменение типа лица приведет к удалению всех удостоверяющих документов.\r\nИзменить тип лица?");

// What a list of a kind shows and allows.
struct TListKind
{
    const QString& kind;
    int minEntries; // 0: the list's minimum stays
    // Unlike the minimum, this is handed to the list for every known kind, 0 included.
    int maxEntries;
    const char* numberCaption;
    const char* dateCaption;
    const char* orgCaption;
    bool placeVisible;
    bool grouped;
    const char* caption; // null: the list's own
};

// "INDV" and "LEGL" leave the minimum at the constructor's 1 unless it was set otherwise since;
// "MIXD" sets 1 itself and takes at most two rows.
const TListKind kListKinds[] = {
    {kIndv_PersonRegDocs, 0, 1, "Номер документа", "Дата выдачи документа", "Полное наименование органа, выдавшего документ", true,
     false, nullptr},
    {kLegl_PersonRegDocs, 0, 0, "Номер", "Дата регистрации", "Полное наименование органа, осуществившего регистрацию", false, false,
     nullptr},
    {kMixd, 1, 2, "Номер", "Дата выдачи/регистрации",
     "Полное наименование органа, осуществившего регистрацию/выдавшего документ", true, true,
     "Удостоверяющие документы, свидетельства о регистрации и лицензии"},
};

// The comparison is exact, including case. An empty or unknown kind gives null, which callers must
// test for.
const TListKind* FindListKind(const QString& kind)
{
    for (const TListKind& entry : kListKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// Shows the clarifying-name column as the name of the row's document type.
class TDocTypeNameDelegate final : public QStyledItemDelegate
{
public:
    TDocTypeNameDelegate(const TfrmPersonRegDocs& list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}

    // Serves both the painting and the tooltip, so the two show the same text. The type is read
    // from the same row through its field's column; without such a column it counts as empty.
    QString RowText(const QModelIndex& index) const
    {
        const TDataSetModel* model = m_list.grid->DataSetModel();
        const int typeColumn = model ? model->ColumnOfField(m_list.GetDocTypeFieldName()) : -1;
        const QString docType = typeColumn < 0 ? QString() : index.sibling(index.row(), typeColumn).data().toString();
        return m_list.DocTypeName(docType.trimmed(), index.data().toString().trimmed());
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        // Has to follow the base call, which fills in the cell's raw value.
        option->text = RowText(index);
    }

private:
    const TfrmPersonRegDocs& m_list;
};

} // namespace

TfrmPersonRegDocs::TfrmPersonRegDocs(QWidget* parent) : TfrmCustomList(parent)
{
    SetLabelCaption(kListCaption);
    SetHeaderMinRowCount(1);
    // The captions of number, date and body follow the list's kind.
    AddColumn(kDocType_PersonRegDocs, QStringLiteral("Тип документа"), ftString, 8);
    AddColumn(kDocNum, QStringLiteral("Номер"), ftString, 12);
    AddColumn(QStringLiteral("doc_ser"), QStringLiteral("Серия документа"), ftString, 10);
    AddColumn(kDocDate, QStringLiteral("Дата выдачи/регистрации"), ftDateTime, 10);
    AddColumn(kOrg, QStringLiteral("Полное наименование органа, осуществившего регистрацию/выдавшего документ"),
              ftString, 25);
    // The row's own clarifying name is shown there only when its type wants one.
    AddColumn(kDocTypeName_PersonRegDocs, QStringLiteral("Наименование типа документа"), ftString, 20);
    AddColumn(kDocPlace, QStringLiteral("Место выдачи документа"), ftString, 15);
    AddColumn(QStringLiteral("doc_group"), QStringLiteral("Группа"), ftString, 0);
    // Owned by the list through its parent; ApplyKindColumns decides which column uses it.
    clmnDocTypeName = new TDocTypeNameDelegate(*this, this);

    grid->SetShowFilterMenu(false);
    grid->SetShowTooltips(stIfNeed);
    grid->OnGetTooltip = [this](TFiltereddxDBGrid& g, int row, int column, QString& text, bool& show) {
        if (g.itemDelegateForColumn(column) != clmnDocTypeName)
            return;
        text = static_cast<TDocTypeNameDelegate*>(clmnDocTypeName)->RowText(g.model()->index(row, column));
        // The tooltip appears only when the name is wider than its column, measured on the
        // resolved name and not on the field's value.
        show = g.fontMetrics().horizontalAdvance(text) > g.columnWidth(column);
    };
    // The grid takes its columns anew when its dataset opens or is read again.
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmPersonRegDocs::ApplyKindColumns);

    SetMaxEtriesConstraintViolatedMsg(
        QStringLiteral("Для физического лица допускается указание только одного удостоверяющего документа"));
    SetMinEtriesConstraintViolatedMsg(QStringLiteral("Должен быть указан хотя бы один удостоверяющий документ"));
    // The starting minimum; a kind whose table entry has 0 does not touch it.
    SetMinEntries(1);
}

TfrmPersonRegDocs::~TfrmPersonRegDocs()
{
    // A list that never showed rows has no layout worth keeping.
    if (grid->DataSet())
        SaveGridSettings(GridSection(), GetGridSettingsFileName());
}

QString TfrmPersonRegDocs::GridSection()
{
    const TZELTParamStore* params = ParamStore();
    // Layouts are kept per user: user 7 gets "GRDPERSONDOC_7", and without a parameter store the
    // number is 0. Loading and saving both go through this method and so meet at the same section.
    return QStringLiteral("GRDPERSONDOC_%1").arg(params ? params->GetPBNID(QStringLiteral("UserID"), 0) : 0);
}

QString TfrmPersonRegDocs::GetKeyFieldName() const
{
    return kKeyField;
}

TDirectoryItemClass TfrmPersonRegDocs::GetItemEditorClass() const
{
    return DirectoryItemClassOf<TfrmPersonRegDoc>();
}

QString TfrmPersonRegDocs::GetDocTypeFieldName() const
{
    return kDocType_PersonRegDocs;
}

void TfrmPersonRegDocs::SetDataSet(TDataSet* DataSet)
{
    SetEditDialogClass(GetItemEditorClass());
    SetIDFieldName(GetKeyFieldName());
    TfrmCustomList::SetDataSet(DataSet);
    LoadGridSettings(GridSection(), GetGridSettingsFileName());
    // Comes after the saved layout is loaded, so that the kind decides whether the place column
    // shows, whatever the layout held.
    ApplyKindColumns();
}

void TfrmPersonRegDocs::SetRegDocType(const QString& kind)
{
    // Stored even when the table does not know the kind. CurrentRowKind then answers with an empty
    // string, and UpdateEditDialog refuses to open the editor.
    FRegDocType = kind;
    // The lines carry the kind as their prefix, so they are loaded anew with each kind; lines of
    // the former kind would no longer match in DocTypeName.
    FDocTypes = LoadRegDocTypeLines(kind, GetOpenDocParam().GetPBNS(QStringLiteral("Version")),
                                    GetOpenDocParam().GetPBNS(QStringLiteral("SchemaType")));
    // Reset before the lookup, so an unknown kind does not inherit the grouping of the one before.
    FGrouped = false;
    const TListKind* entry = FindListKind(kind);
    if (!entry) {
        MsgInfo(QStringLiteral("В документе не указан тип лица!"), this);
        UpdateButtons();
        return;
    }
    if (entry->minEntries > 0)
        SetMinEntries(entry->minEntries);
    SetMaxEntries(entry->maxEntries);
    FGrouped = entry->grouped;
    // Falling back to the standard caption also removes the longer mixed caption when the list
    // leaves that kind.
    SetLabelCaption(entry->caption ? QString::fromUtf8(entry->caption) : kListCaption);
    ApplyKindColumns();
    UpdateButtons();
}

void TfrmPersonRegDocs::ApplyKindColumns()
{
    const TDataSetModel* model = grid->DataSetModel();
    TDataSet* d = ds()->DataSet();
    if (!model || !d || !d->Active())
        return;
    const int nameColumn = model->ColumnOfField(kDocTypeName_PersonRegDocs);
    // Goes over all columns, because the name field may stand elsewhere after a reload and the
    // column that had the delegate before must lose it.
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setItemDelegateForColumn(c, c == nameColumn ? clmnDocTypeName : nullptr);
    const TListKind* entry = FindListKind(FRegDocType);
    if (!entry)
        return;
    const std::pair<const QString&, const char*> captions[] = {
        {kDocNum, entry->numberCaption}, {kDocDate, entry->dateCaption}, {kOrg, entry->orgCaption}};
    // The captions live in the fields as display labels; a field the dataset lacks is passed over.
    for (const auto& [fieldName, caption] : captions)
        if (TField* field = d->FindField(fieldName))
            field->SetDisplayLabel(QString::fromUtf8(caption));
    const int placeColumn = model->ColumnOfField(kDocPlace);
    if (placeColumn >= 0)
        grid->setColumnHidden(placeColumn, !entry->placeVisible);
    // Repaints the header so that the labels just changed become visible.
    grid->horizontalHeader()->viewport()->update();
}

QString TfrmPersonRegDocs::DocTypeName(const QString& docType, const QString& ownName) const
{
    return RegDocTypeDisplayName(FDocTypes, FRegDocType, docType, ownName);
}

// A list of one kind answers with that kind at once; only a mixed list looks at its rows. Example:
// in a mixed list with one identity document, a new row without a type gives "LEGL"; in an empty
// mixed list the answer is "INDV".
QString TfrmPersonRegDocs::CurrentRowKind()
{
    if (FRegDocType == kIndv_PersonRegDocs || FRegDocType == kLegl_PersonRegDocs)
        return FRegDocType;
    if (FRegDocType != kMixd)
        return QString();
    TDataSet* d = ds()->DataSet();
    if (!d || !d->Active())
        return kIndv_PersonRegDocs;
    if (!d->IsEmpty()) {
        const QString kind = RegDocTypeDictionary(d->FieldByName(GetDocTypeFieldName()).AsString().trimmed());
        if (!kind.isEmpty())
            return kind;
    }
    // A row of no known type (a new one) is the person's identity document
    // unless another row is that already.
    TDataSetClone rows(*d);
    // The scan goes by row number over a clone, so the list's own dataset is not stepped through.
    // Each filled type costs a query until the first identity document is found.
    const int column = rows.FieldByName(GetDocTypeFieldName()).Index();
    for (int row = 0; row < rows.RecordCount(); ++row)
        if (!rows.IsNullAt(row, column) && IsIndvDocType(rows.ValueAt(row, column).toString().trimmed()))
            return kLegl_PersonRegDocs;
    return kIndv_PersonRegDocs;
}

// More than a question: on a yes it deletes the documents and marks the list modified. It does not
// assign the new kind, so after true the caller still has to pass it to SetRegDocType. False also
// covers a kind equal to the present one.
bool TfrmPersonRegDocs::CanChangeLeglOrIndv(const QString& newKind)
{
    if (ReadOnly() || newKind == FRegDocType)
        return false;
    if (Empty())
        return true;
    // The second button, No, is the default, so a hasty Enter does not delete the documents.
    if (!MsgYesNo(kChangeKindQuestion, this, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2))
        return false;
    ClearList();
    SetModified(true);
    UpdateButtons();
    return true;
}

// Replaces the rows instead of adding to them; an empty source leaves an empty list. The source
// must be a different dataset from the list's own, which is emptied first, and its cursor ends up
// past the last row.
void TfrmPersonRegDocs::CopyDataFromDataSet(TDataSet& source)
{
    TDataSet& d = *ds()->DataSet();
    d.CheckBrowseMode();
    // Ends only once the dataset is empty, so it relies on DeleteRecord removing a row on each
    // pass.
    while (!IsDataSetEmpty(d))
        DeleteRecord();
    for (source.First(); !source.Eof(); source.Next()) {
        d.Insert();
        try {
            // The copy comes first, because the keys and the person type set below must replace
            // the values it brought from the source.
            CopyRecord(d, source);
            // The parent keys of the owner's lists, as a new row takes them.
            if (IndexList()) {
                for (const QString& entry : std::as_const(*IndexList())) {
                    // An entry has the form "name=...", and only the part before the "=" names the
                    // field.
                    const QString name = entry.section(QLatin1Char('='), 0, 0);
                    // The row's own key is left out here, since it gets a fresh number from the
                    // counter below.
                    if (name.compare(GetKeyFieldName(), Qt::CaseInsensitive) == 0)
                        continue;
                    if (TField* field = d.FindField(name))
                        field->SetAsInteger(IndexList()->GetIndex(name));
                }
            }
            // A new number keeps the copy from sharing its key with the source row.
            d.FieldByName(GetKeyFieldName()).SetAsInteger(GetCounterList()->GetNextID(kKeyField));
            d.FieldByName(kPersonType_PersonRegDocs).SetAsString(FPersonType);
            d.Post();
        } catch (...) {
            // No half-copied row is left behind.
            d.Cancel();
            // The error goes on to the caller; rows posted before it stay in the list.
            throw;
        }
    }
    UpdateButtons();
}

bool TfrmPersonRegDocs::CanAdd()
{
    return !FRegDocType.isEmpty() && TfrmCustomList::CanAdd();
}

void TfrmPersonRegDocs::FillOtherFields()
{
    // With the type empty, CurrentRowKind of a mixed list decides by the other rows.
    ds()->DataSet()->FieldByName(GetDocTypeFieldName()).Clear();
}

void TfrmPersonRegDocs::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    const QString kind = CurrentRowKind();
    // Stops before the editor is touched, as it could not choose a panel without a kind.
    if (kind.isEmpty())
        throw Exception(kNoKindText);
    if (auto* docEditor = dynamic_cast<TfrmPersonRegDoc*>(editor)) {
        // Kind and view-only state must reach the editor before its SetDataSet, so they are passed
        // ahead of the base call. An editor of another class gets the base handling alone.
        docEditor->SetRegDocTypeStr(kind);
        docEditor->SetMode(FMode);
        docEditor->SetViewOnly(ReadOnly());
    }
    TfrmCustomList::UpdateEditDialog(editor);
}

void TfrmPersonRegDocs::AfterChange()
{
    TDataSet* d = ds()->DataSet();
    // Nothing is written or posted unless a row is being edited or inserted in a dataset that can
    // be modified.
    if (!d || (d->State() != dsEdit && d->State() != dsInsert) || !d->CanModify())
        return;
    TField& personType = d->FieldByName(kPersonType_PersonRegDocs);
    // Writes only a differing value, so an equal person type is not assigned again; the post below
    // happens either way.
    if (personType.AsString() != FPersonType)
        personType.SetAsString(FPersonType);
    d->Post();
}

void TfrmPersonRegDocs::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    if (auto* editor = dynamic_cast<TfrmPersonRegDoc*>(EditDialogForSyntaxCheck)) {
        // The mode goes in before the kind, because the checks set up for the kind may depend on
        // it.
        editor->SetMode(FMode);
        PassKindToCheckingEditor(CurrentRowKind());
    }
}

void TfrmPersonRegDocs::PassKindToCheckingEditor(const QString& kind)
{
    auto* editor = dynamic_cast<TfrmPersonRegDoc*>(EditDialogForSyntaxCheck);
    // Neighbouring rows of the same kind keep the checks already built.
    if (!editor || editor->RegDocTypeStr() == kind)
        return;
    // The order matters: the former kind's checks are removed first, then the new kind is set, and
    // only then are checks made for it. Otherwise checks of both kinds would apply to the row.
    editor->Checks().Clear();
    editor->SetRegDocTypeStr(kind);
    editor->SetChecks(ds()->DataSet());
}

void TfrmPersonRegDocs::BeforeRecordSyntaxCheck()
{
    // Each row of a mixed list is checked as the kind of document it is.
    PassKindToCheckingEditor(CurrentRowKind());
}

bool TfrmPersonRegDocs::SyntaxCheckOneRecord()
{
    const QString docType = ds()->DataSet()->FieldByName(GetDocTypeFieldName()).AsString().trimmed();
    // A missing key starts at 0, so the first row of a type counts as 1. Rows without a type are
    // not counted.
    if (!docType.isEmpty())
        ++DocumentCounts[docType];
    // Counting does not judge the row; SyntaxCheck judges the totals once the rows are through.
    return true;
}

bool TfrmPersonRegDocs::SyntaxCheck()
{
    TDataSet* d = ds()->DataSet();
    // Prepares only when no checking editor exists yet. If the caller has prepared one, finishing
    // is left to the caller too.
    const bool prepare = !EditDialogForSyntaxCheck && d && d->Active() && EditDialogClass().IsSet();
    if (prepare) {
        d->CheckBrowseMode();
        PrepareToSytaxCheck();
    }
    bool result = true;
    // Cleared on every run, or a second check would add to the counts of the first and report
    // repeats that are not there.
    DocumentCounts.clear();
    try {
        result = TfrmCustomList::SyntaxCheck();
    } catch (...) {
        // The preparation made here is undone on failure as well, before the error goes on.
        if (prepare)
            FinishSytaxCheck();
        throw;
    }
    if (prepare)
        FinishSytaxCheck();
    // A type that may appear once only fails the list as well.
    const QStringList errors = RegDocCountErrors(DocumentCounts, FCheckForOGRN);
    for (const QString& error : errors)
        OrderSyntaxChecker().AddErrorInList(etError, error, kNoPage, grid);
    // Rows that pass one by one can still fail together: two rows of type "STIC" give a count of
    // 2, one error and the result false.
    return result && errors.isEmpty();
}
