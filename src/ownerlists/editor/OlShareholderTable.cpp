/*
 * Presents the shareholders of an owner list in a grid with fixed columns, some computed.
 * TOlShareholderColumns sits between the grid's own data set model and the view: it passes on row
 * changes and builds each cell from the bound data set. The frame needs InitializeSHTableFrame()
 * before OpenCurrentOL(), which shows a private clone, while OpenCorpActionShareholders() shows a
 * clone belonging to the given document. Both end in Show(), which binds the columns, applies the
 * filter and connects the rows. Texts computed for one shareholder are cached and shared by
 * several columns.
 */
#include "ownerlists/editor/OlShareholderTable.h"

#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "ownerlists/model/DBOrder62.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

const QList<TOlShareholderColumns::TColumn>& TOlShareholderColumns::Columns()
{
    // The list order is the order on screen. The frame hides columns counted from the end, so a
    // new visible column has to go before the plain helper columns. One field may serve several
    // entries: ol_shareholder_id feeds both flags and a column of its own.
    static const QList<TColumn> columns = {
        {"Код клиента", "sh_dtl_code", ckField},
        {"Код клиента в списке", "shareholder_code", ckField},
        {"Краткое наименование / имя", "short_name", ckField},
        {"Тип лица", "individual_or_entity", ckField},
        {"ОГРН", "ogrn", ckField},
        {"ИНН", "inn", ckField},
        {"Счет депо", "account_code", ckField},
        {"Тип счета депо", "account_type", ckField},
        {"Код ценной бумаги. Количество", "add_info", ckBalance},
        {"Статус налогоплательщика", "tax_status_code", ckField},
        {"Налоговые льготы", "tax_exempt_indicator", ckYesNo},
        {"Перечисление дохода через расчетный счет КВБ", "payment_from_nominee", ckYesNo},
        {"Есть обременения", "ol_shareholder_id", ckBlocked},
        {"Есть ЦБ в поставке", "ol_shareholder_id", ckFrozen},
        {"Операция", "shareholder_category", ckOperation},
        {"shareholder_category", "shareholder_category", ckField},
        {"ol_shareholder_id", "ol_shareholder_id", ckField},
    };
    return columns;
}

TOlShareholderColumns::TOlShareholderColumns(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // Cleared before the reset ends, because views read the cells again as soon as it does.
        CalculatedSH_ID = -1;
        endResetModel();
    });
    // Begin and end signals are passed on in pairs, so the view learns of the change both before
    // and after the source's rows move. The parent is ignored because the table is flat.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A changed row may change the texts computed for its shareholder.
        CalculatedSH_ID = -1;
        // The whole width of the changed rows is reported, since one source field can stand behind
        // several columns here and the column numbers of the two models differ.
        emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
    });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
}

// Keeps plain pointers to the data set and document and does not own them, so both must outlive
// their use here. The cached texts are dropped because the same id can mean other texts in another
// document.
void TOlShareholderColumns::Bind(TDataSet* dataSet, const TDBOrder62* doc, bool greyDelCategory)
{
    beginResetModel();
    m_dataSet = dataSet;
    m_doc = doc;
    m_greyDel = greyDelCategory;
    CalculatedSH_ID = -1;
    endResetModel();
}

const TShareholderTexts& TOlShareholderColumns::Texts(int shareholderId)
{
    // One shareholder's texts are kept, so the balance, blocked and frozen cells of a line cost
    // one calculation. The returned reference points to that single cache and changes with the
    // next call for another id. Without a document the texts are empty.
    if (shareholderId != CalculatedSH_ID) {
        m_texts = m_doc ? ShareholderTexts(*m_doc, shareholderId) : TShareholderTexts();
        CalculatedSH_ID = shareholderId;
    }
    return m_texts;
}

QString TOlShareholderColumns::FieldText(int row, const char* field) const
{
    // Reads by row number, not from the current record. A missing data set or field gives empty
    // text.
    const TField* found = m_dataSet ? m_dataSet->FindField(QLatin1String(field)) : nullptr;
    return found ? m_dataSet->DisplayTextAt(row, found->Index()).trimmed() : QString();
}

QString TOlShareholderColumns::Text(int row, int column)
{
    const TColumn& c = Columns().at(column);
    switch (c.kind) {
    case ckField:
    // Needs no calculation of its own: the text comes from the handler that AttachFieldTexts()
    // puts on add_info.
    case ckBalance:
        return FieldText(row, c.field);
    case ckYesNo:
        return YesNoShownText(FieldText(row, c.field));
    case ckOperation:
        return OperationText(FieldText(row, c.field));
    case ckBlocked:
    case ckFrozen: {
        // The id is read from the row itself; text that is not a number becomes 0.
        const TShareholderTexts& texts = Texts(FieldText(row, "ol_shareholder_id").toInt());
        return c.kind == ckBlocked ? texts.blocked : texts.frozen;
    }
    }
    return QString();
}

int TOlShareholderColumns::rowCount(const QModelIndex& parent) const
{
    // With no data set bound the table is empty, whatever the source model reports.
    return parent.isValid() || !m_dataSet ? 0 : m_source->rowCount();
}

int TOlShareholderColumns::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Columns().size());
}

QVariant TOlShareholderColumns::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataSet)
        return {};
    // Building a text may refill the cache, which a const method could not do otherwise.
    auto* self = const_cast<TOlShareholderColumns*>(this);
    if (role == Qt::DisplayRole)
        return self->Text(index.row(), index.column());
    // Grey depends on the row's category and on the flag given to Bind(), and the category is not
    // read for an empty data set.
    if (role == Qt::BackgroundRole && !m_dataSet->IsEmpty()
        && IsGreyRow(m_greyDel, FieldText(index.row(), "shareholder_category")))
        return QColor(0xA0, 0xA0, 0xA4);
    return {};
}

QVariant TOlShareholderColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    // The captions are stored as UTF-8 bytes and have to be decoded as such for the Cyrillic text
    // to come out right.
    return QString::fromUtf8(Columns().at(section).caption);
}

TfrmOlShareholderTable::TfrmOlShareholderTable(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmOlShareholderTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlShowReplaceClient = new QWidget(this);
    pnlShowReplaceClient->setObjectName(QStringLiteral("pnlShowReplaceClient"));
    auto* top = new QHBoxLayout(pnlShowReplaceClient);
    top->setContentsMargins(4, 2, 4, 2);
    cbShowReplaceClient = new QCheckBox(QStringLiteral("Показывать заменяемых клиентов"), pnlShowReplaceClient);
    cbShowReplaceClient->setObjectName(QStringLiteral("cbShowReplaceClient"));
    cbShowReplaceClient->setChecked(true);
    top->addWidget(cbShowReplaceClient);
    top->addStretch();
    layout->addWidget(pnlShowReplaceClient);
    grid = new TFiltereddxDBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->SetAllowSort(true);
    layout->addWidget(grid, 1);
    FltPanel1 = new TFltPanel(this);
    FltPanel1->SetGrid(grid);
    layout->addWidget(FltPanel1);
    // The column model listens to the grid's own data set model and then takes its place as the
    // view's source. SetDataSet() on the grid therefore still drives the rows, while the cells
    // come from m_columns.
    m_columns = new TOlShareholderColumns(grid->DataSetModel(), this);
    grid->SetSourceModel(m_columns);
    // Hides from the right: with 17 columns, i = 1 hides column 16, the shareholder id.
    for (int i = 1; i <= TOlShareholderColumns::kHiddenColumns; ++i)
        grid->setColumnHidden(m_columns->columnCount() - i, true);
    connect(cbShowReplaceClient, &QCheckBox::toggled, this, [this] { ApplyFilter(); });
}

TfrmOlShareholderTable::~TfrmOlShareholderTable()
{
    // The filter panel lets the grid go first: letting the rows go tells the
    // panel, which would otherwise make its boxes anew in a window being
    // taken down.
    FltPanel1->SetGrid(nullptr);
    grid->SetDataSet(nullptr);
    ds()->SetDataSet(nullptr);
}

// Prepares the frame for a document and may be called again for another. DBO62 must not be null,
// as its shareholders are cloned at once. Nothing is shown until one of the Open methods runs.
void TfrmOlShareholderTable::InitializeSHTableFrame(TDBOrder62* DBO62, bool IsGreyDelCategory,
                                                   TAfterScroll AfterScroll, TDblClick OnDblClick,
                                                   bool ShowReplaceClient)
{
    FIsGreyDelCategory = IsGreyDelCategory;
    // Removes the handler of an earlier call; without this a double click would run both the old
    // and the new one.
    disconnect(grid, &QAbstractItemView::doubleClicked, this, nullptr);
    if (OnDblClick)
        connect(grid, &QAbstractItemView::doubleClicked, this, [OnDblClick] { OnDblClick(); });
    FAfterScroll = std::move(AfterScroll);
    FDBO62 = DBO62;
    pnlShowReplaceClient->setVisible(ShowReplaceClient);
    // The grid, the data source and FShown let go of the rows first, because assigning a new
    // CloneShareholder destroys the previous clone.
    grid->SetDataSet(nullptr);
    ds()->SetDataSet(nullptr);
    FShown = nullptr;
    CloneShareholder = std::make_unique<TDataSetClone>(DBO62->tblShareholders(), TCloneRows::Held);
    CloneShareholder->AfterScroll = FAfterScroll;
    AttachFieldTexts(*CloneShareholder);
}

void TfrmOlShareholderTable::AttachFieldTexts(TDataSet& dataSet)
{
    // The short name is worked out together with the full name from the same record; a data set
    // without a "name" field passes an empty one.
    if (TField* shortName = dataSet.FindField(QStringLiteral("Short_Name")))
        shortName->OnGetText = [](const TField& field, bool) {
            const TField* name = field.DataSet().FindField(QStringLiteral("name"));
            return ShareholderNameText(field.AsString(), name ? name->AsString() : QString());
        };
    if (TField* addInfo = dataSet.FindField(QStringLiteral("add_info")))
        addInfo->OnGetText = [this](const TField& field, bool) {
            const TField* id = field.DataSet().FindField(QStringLiteral("ol_shareholder_id"));
            bool ok = false;
            const int shareholder = id ? id->AsString().toInt(&ok) : 0;
            // Uses the column model's cache, so the balance text shares its calculation with the
            // flag columns. A missing or unreadable id is looked up as 0.
            return m_columns->Texts(ok ? shareholder : 0).balance;
        };
}

// Needs InitializeSHTableFrame() first, since both FDBO62 and CloneShareholder are used unchecked.
// The category and account select register lists, and the filter keeps their shareholders.
void TfrmOlShareholderTable::OpenCurrentOL(const QString& ARegisterCategory, const QString& ARLAccount)
{
    grid->SetDataSet(nullptr);
    ds()->SetDataSet(nullptr);
    const QString filter = RegisterListFilter(RegisterListRows(FDBO62->tblClone(o62RegisterList)), ARegisterCategory,
                                              ARLAccount);
    Show(*CloneShareholder, *FDBO62, filter);
}

void TfrmOlShareholderTable::OpenCorpActionShareholders(TDBOrder62* DBO62, const QString& ARLAccount)
{
    grid->SetDataSet(nullptr);
    ds()->SetDataSet(nullptr);
    // The empty category leaves the account as the only criterion passed on.
    const QString filter = RegisterListFilter(RegisterListRows(DBO62->tblClone(o62RegisterList)), QString(), ARLAccount);
    TDataSet& shareholders = DBO62->tblClone(o62Shareholders);
    // This clone did not go through InitializeSHTableFrame(), so it needs the text handlers here;
    // the AfterScroll callback is not set on it.
    AttachFieldTexts(shareholders);
    Show(shareholders, *DBO62, filter);
}

// The order matters: the columns are bound and the filter is set while the grid is still detached,
// so the view gets rows that are already filtered and a model that knows their data set.
void TfrmOlShareholderTable::Show(TDataSet& dataSet, const TDBOrder62& doc, const QString& filter)
{
    FInitialFilter = filter;
    FShown = &dataSet;
    m_columns->Bind(&dataSet, &doc, FIsGreyDelCategory);
    ApplyFilter();
    grid->SetDataSet(&dataSet);
    ds()->SetDataSet(&dataSet);
}

void TfrmOlShareholderTable::ApplyFilter()
{
    if (!FShown)
        return;
    // The opening filter is kept apart in FInitialFilter, so toggling the check box builds the
    // condition anew each time instead of adding to the last one.
    const QString filter = ShownShareholderFilter(FInitialFilter, cbShowReplaceClient->isChecked());
    FShown->SetFilter(filter);
    // Filtering is switched off for an empty condition, which shows all rows.
    FShown->SetFiltered(!filter.isEmpty());
}

int TfrmOlShareholderTable::CurrentInt(const char* field) const
{
    TDataSet* shown = Tbl();
    // Gives -1 when there is no current row, so callers of RegisterListId() and ShareholderID()
    // have to test for it before using the id.
    if (!shown || !shown->Active() || shown->IsEmpty())
        return -1;
    return shown->FieldByName(QLatin1String(field)).AsInteger();
}

int TfrmOlShareholderTable::RegisterListId() const
{
    return CurrentInt("ol_register_id");
}

int TfrmOlShareholderTable::ShareholderID() const
{
    return CurrentInt("ol_shareholder_id");
}

bool TfrmOlShareholderTable::ListIsEmpty() const
{
    TDataSet* shown = Tbl();
    // Also true before anything has been opened, and when the filter leaves no rows.
    return !shown || !shown->Active() || shown->IsEmpty();
}

TDataSet* TfrmOlShareholderTable::Tbl() const
{
    return FShown;
}
