/*
 * Builds the pages of a corporate action: its notification, current rests, requisites, list
 * format, registered list, unregistered data and documents. Five of them reuse a notification
 * page's description and class, with another id, table and caption, while the unregistered data
 * and the documents have descriptions of their own. On opening, a page works out the corporate
 * action and its notification from the document id or the shared document parameters, then opens
 * its lists under the names of their grids. Several pages pass values on through those parameters,
 * so AdviceDocID has to be stored before the inherited opening that reads it. Button and grid
 * handlers act on the current record of a list, which is why reloads put the position back
 * afterwards.
 */
#include "pages/corporate-actions/ownerlists/OwnerListCorpActPages.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/reference/CorpActionOrders.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/controls/WaitCursor.h"
#include "ownerlists/editor/OlErrors.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/services/CorpActionQueries.h"
#include "ownerlists/unloader/ShareholdersXml.h"
#include "pages/corporate-actions/ownerlists/OwnerListRestCorrection.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The cells take no typing; a change to a row goes through a page's own handler, as ToggleCompared
// does for the check mark.
QWidget* MakeCorpActGrid(QWidget* parent)
{
    auto* grid = new TFiltereddxDBGrid(parent);
    grid->setMinimumHeight(120);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}
QWidget* MakeCorpActCaption(QWidget* parent)
{
    return new TframeOLAdviceCaption(parent);
}
QWidget* MakeUnregCombo(QWidget* parent)
{
    return new QComboBox(parent);
}
// The object names are the contract with TfrmOLCorpActDocs, whose constructor finds the buttons by
// them and uses the pointers straight away. A name changed here must be changed there as well.
QWidget* MakeDocsButtons(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        // Names are plain Latin identifiers, while the captions are Cyrillic and therefore go
        // through fromUtf8.
        const char* name;
        const char* text;
    } buttons[] = {{"btnOpen", "Открыть"},
                   {"btnPrintDoc", "Печать"},
                   {"btnPreview", "Просмотр"},
                   {"btCorrectRests", "Исправить остатки"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), box);
        button->setObjectName(QString::fromLatin1(b.name));
        row->addWidget(button);
    }
    row->addStretch();
    return box;
}

// This table and the next four are deltas: CorpActDescriptionOf takes id, base, table and
// tabCaption from them and leaves the panels and fields to the base description.
const TPageTable kCorpActTitle{
    .id = "ol_corpact_title", .base = "ol_advice_title", .table = "ol_corp_actions", .tabCaption = "Уведомление"};
const TPageTable kCorpActRest{
    .id = "ol_corpact_rest", .base = "ol_advice_rest", .table = "ol_corp_actions", .tabCaption = "Актуальные остатки"};
const TPageTable kCorpActReqv{.id = "ol_corpact_reqv",
                              .base = "ol_advice_reqv",
                              .table = "ol_corp_actions",
                              .tabCaption = "Банковские реквизиты"};
const TPageTable kCorpActFormat{
    .id = "ol_corpact_format", .base = "ol_advice_format", .table = "ol_corp_actions", .tabCaption = "Формат списка"};
const TPageTable kCorpActList{.id = "ol_corpact_list",
                              .base = "ol_advice_list",
                              .table = "ol_corp_actions",
                              .tabCaption = "Зарегистрированный в КВБ список"};
// The widget starts empty, without even a layout; the constructor of TfrmOLCorpActList gives it
// one and fills it.
QWidget* MakeRegisteredHolder(QWidget* parent)
{
    return new QWidget(parent);
}
// The registered lists under the heading.
const TFieldDesc kCorpActListHolder{.name = "pnRegistered", .kind = Frame, .order = 20, .make = MakeRegisteredHolder,
                                    .stretch = true};

const TPanelDesc kUnregPanels[] = {
    {.name = "pnUnreg", .kind = Row, .order = 20},
};
// The names are looked up by TfrmOLCorpActUnregListView, and the grid's name also serves as the
// key of its opened rows.
const TFieldDesc kUnregFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeCorpActCaption},
    {.name = "cbUnregisterList", .caption = "Перечень незарегистрированных \r\nвладельцев по распоряжению",
     .kind = Frame, .panel = "pnUnreg", .order = 10, .make = MakeUnregCombo},
    {.name = "grdUnregisterList", .kind = Frame, .order = 30, .make = MakeCorpActGrid, .stretch = true},
};
// With no base named, the table must list its panels and fields in full.
const TPageTable kCorpActUnreg{.id = "ol_corpact_unreg",
                               .table = "ol_corp_actions",
                               .tabCaption = "Незарегистрированные данные",
                               .panels = kUnregPanels,
                               .fields = kUnregFields};

const TFieldDesc kDocsFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeCorpActCaption},
    {.name = "pnButtons", .kind = Frame, .order = 20, .make = MakeDocsButtons},
    {.name = "grDocs", .kind = Frame, .order = 30, .make = MakeCorpActGrid, .stretch = true},
};
const TPageTable kCorpActDocs{
    .id = "ol_corpact_docs", .table = "ol_corp_actions", .tabCaption = "Документы по КД", .fields = kDocsFields};

// The notification pages' own descriptions are the bases of the deltas.
TPageDescription CorpActDescriptionOf(const QString& id)
{
    // The two complete tables are tried first and read directly; only the remaining ids go on to
    // the deltas.
    const TPageTable* const own[] = {&kCorpActUnreg, &kCorpActDocs};
    for (const TPageTable* table : own)
        if (id == QLatin1String(table->id))
            return ReadPageDescription(own, id);
    const struct
    {
        const TPageTable* delta;
    } deltas[] = {{&kCorpActTitle}, {&kCorpActRest}, {&kCorpActReqv}, {&kCorpActFormat}, {&kCorpActList}};
    for (const auto& d : deltas)
        if (id == QLatin1String(d.delta->id)) {
            // A copy of the notification page's description is taken and then relabelled. Whatever
            // is not overwritten here, the controls above all, follows any change made to the base
            // page.
            TPageDescription description = OwnerListAdviceDescription(QString::fromLatin1(d.delta->base));
            description.id = id;
            description.table = QString::fromLatin1(d.delta->table);
            description.tabCaption = QString::fromUtf8(d.delta->tabCaption);
            // Only the registered list needs an extra control. Its page constructor looks up
            // pnRegistered by name, so the page cannot be built from the base description alone.
            if (d.delta == &kCorpActList)
                description.fields.push_back(kCorpActListHolder);
            return description;
        }
    // An unknown id is an error and not an empty page. RegisterOwnerListCorpActPages builds its
    // descriptions through this function, so a mistyped id there fails during registration.
    throw EPageDescriptionError(QStringLiteral("Нет описания страницы \"%1\"").arg(id));
}

// A column that the query lacks reads as an empty text, the same as a blank value, so callers can
// compare the result directly. A misspelt column name therefore gives no error, only an empty
// text.
QString CorpActText(const TDataSet& rows, const char* name)
{
    const TField* field = rows.FindField(QString::fromLatin1(name));
    return field ? field->AsString().trimmed() : QString();
}

// Rows of a list drawn in a colour of their own.
class TRowColourDelegate final : public QStyledItemDelegate
{
public:
    // The grid becomes the delegate's parent because setItemDelegate does not take ownership; this
    // way both go together and the m_grid reference stays valid. The marked function is given
    // dataset rows counted from 0, not rows of the view.
    TRowColourDelegate(TFiltereddxDBGrid& grid, std::function<bool(int)> marked, QColor colour)
        : QStyledItemDelegate(&grid), m_grid(grid), m_marked(std::move(marked)), m_colour(colour)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The inherited call fills in the palette, so the colours have to be set after it or they
        // would be lost.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_marked(m_grid.DataSetRow(index)))
            return;
        option->palette.setColor(QPalette::Text, m_colour);
        // The second role keeps the colour visible while the row is selected.
        option->palette.setColor(QPalette::HighlightedText, m_colour);
    }

private:
    TFiltereddxDBGrid& m_grid;
    std::function<bool(int)> m_marked;
    QColor m_colour;
};

// The dataset rows (from 0) whose field reads "Y".
QSet<int> RowsFlagged(TDataSet* rows, const char* field)
{
    // Walks the whole dataset and then returns to the record it started from, so a caller's
    // position survives. A null or empty dataset gives an empty set.
    QSet<int> found;
    if (!rows || rows->IsEmpty())
        return found;
    const int keep = rows->RecNo();
    for (rows->First(); !rows->Eof(); rows->Next())
        if (CorpActText(*rows, field).toUpper() == QLatin1String("Y"))
            found.insert(rows->RecNo() - 1);
    // Record numbers count from 1 and the result from 0, so a flag on record 3 is stored as 2, the
    // number that DataSetRow gives for the same row.
    rows->SetRecNo(keep);
    return found;
}

} // namespace

// --- the notification ---

int TfrmOLCorpActTitle::ResolveAdviceDocId(int docId) const
{
    // The opened document is the corporate action's own, not the notification, so the
    // notification's id has to be looked up.
    return GetCorpActionAdviceDocId(docId);
}

// --- the rests ---

TfrmOLCorpActRest::TfrmOLCorpActRest(TPageDescription description, QWidget* parent)
    : TfrmOLAdviceRest(std::move(description), parent)
{
    for (const char* name : {"grRest1", "grRest4"}) {
        TFiltereddxDBGrid* grid = Grid(QString::fromLatin1(name));
        // The lambda below runs long after the loop has ended, so it holds its own copy of the
        // list's name.
        const QString key = QString::fromLatin1(name);
        QObject::connect(grid, &QAbstractItemView::clicked, this, [this, key](const QModelIndex&) { ToggleCompared(key); });
    }
    TFiltereddxDBGrid* main = Grid(QStringLiteral("grRest1"));
    // RowChanged is asked each time a row is styled, so after a change it is enough to refresh the
    // set and repaint; the delegate stays the same.
    main->setItemDelegate(new TRowColourDelegate(*main, [this](int row) { return RowChanged(row); }, Qt::red));
    main->OnGetTooltip = [this](TFiltereddxDBGrid& grid, int row, int, QString& text, bool& show) {
        // The tooltip passes a row of the grid while the changed rows are kept by dataset row,
        // hence the conversion. For other rows text and show are left as they came in.
        const int dataSetRow = grid.DataSetRow(row);
        if (RowChanged(dataSetRow)) {
            text = RowTooltip(dataSetRow);
            show = true;
        }
    };
}

int TfrmOLCorpActRest::CorpActionId() const
{
    const int id = IntParam(QStringLiteral("CorpActionID"));
    // The shared parameter is preferred and the lookup by document serves only while it is unset
    // or not positive. The result can still be 0 or less, which OpenBodyOrder checks for.
    return id > 0 ? id : GetCorpActionIdByDocId(DocID);
}

QString TfrmOLCorpActRest::SetSqlOrder()
{
    return QStringLiteral("select * from ol_corp_actions where doc_id = %1").arg(DocID);
}

void TfrmOLCorpActRest::OpenRests(const QString& grid, int restType)
{
    // The left joins keep a rest whose provision or profit code has no entry in display_values;
    // its description is then empty. Sorting ends with ol_carest_id, so rows with equal account
    // and security keep their sequence when ToggleCompared reads the list again. The grid's name
    // is the key under which List finds these rows later.
    OpenList(grid,
             QStringLiteral("select r.*, coalesce(v.display_value, '') as provision_desc, "
                            "coalesce(p.display_value, '') as profit_desc from ol_corp_action_rests r "
                            "left join display_values v on v.group_id = 'OL' and v.field_name = 'provision' and "
                            "v.field_value = r.provision "
                            "left join display_values p on p.group_id = 'OL' and p.field_name = 'profit_typ' and "
                            "p.field_value = r.profit_typ "
                            "where r.corp_action_id = :P0 and r.rest_type = :P1 order by r.depo_acc_c, r.security_c, "
                            "r.ol_carest_id"),
             {CorpActionId(), QString::number(restType)});
    ShowAccounts(grid);
}

// Hooks the display of the account and the check column. Only the shown text changes: AsString
// still gives the stored "Y" or "N", which is what ToggleCompared works with. It is called after
// each opening and again after the requery that follows a toggle.
void TfrmOLCorpActRest::ShowAccounts(const QString& grid)
{
    TKVBQuery* rows = List(grid);
    if (!rows)
        return;
    // The section is read from the same dataset as the account, so the two parts come from one
    // record.
    if (TField* account = rows->FindField(QStringLiteral("depo_acc_c")))
        account->OnGetText = [](const TField& f, bool) {
            return AccountText(f.AsString(), CorpActText(f.DataSet(), "section_code"));
        };
    if (TField* compared = rows->FindField(QStringLiteral("compared")))
        compared->OnGetText = [](const TField& f, bool) {
            // Anything but "Y", an empty value included, shows as an unchecked box.
            return f.AsString().trimmed().toUpper() == QLatin1String("Y") ? QStringLiteral("☑") : QStringLiteral("☐");
        };
}

void TfrmOLCorpActRest::MarkChangedRows()
{
    // The set holds row numbers, not ids, so it goes stale when the list is read again and must be
    // rebuilt then. If the list is not open, RowsFlagged gets null and the set becomes empty.
    FChangedRows = RowsFlagged(List(QStringLiteral("grRest1")), "rest_change");
    // The model has not changed as far as the view knows, so the repaint has to be asked for.
    Grid(QStringLiteral("grRest1"))->viewport()->update();
}

QString TfrmOLCorpActRest::RowTooltip(int dataSetRow) const
{
    return RowChanged(dataSetRow) ? RestChangedTooltip() : QString();
}

void TfrmOLCorpActRest::OpenBodyOrder(int ADocID)
{
    // The table is named before the inherited opening and the tab caption after it, so the caption
    // set here is the one that remains.
    TableName = QStringLiteral("ol_corp_actions");
    TfrmOLAdviceRest::OpenBodyOrder(ADocID);
    TabName = QStringLiteral("Актуальные остатки");
    QString reportNum;
    QDateTime reportDate;
    const int corpAction = CorpActionId();
    // The report is looked up only for a valid corporate action; on success the call fills
    // reportNum and reportDate. The label also stays hidden when a report was found but its number
    // is blank.
    const bool stored = corpAction > 0 && GetCorpActionReportNum(corpAction, reportNum, reportDate);
    if (auto* updated = Control<QLabel>(QStringLiteral("lbUpdated"))) {
        updated->setText(stored ? RestsUpdatedCaption(reportNum, reportDate.date()) : QString());
        updated->setVisible(stored && !reportNum.trimmed().isEmpty());
    }
    // The main and the changes lists carry the check column.
    for (const char* name : {"grRest1", "grRest4"}) {
        TKVBQuery* rows = List(QString::fromLatin1(name));
        if (TField* compared = rows ? rows->FindField(QStringLiteral("compared")) : nullptr) {
            compared->SetVisible(true);
            // One column has two meanings to the user: "Сверено" on the main rests and
            // "Обработано" on the list of changes.
            compared->SetDisplayLabel(QLatin1String(name) == QLatin1String("grRest1") ? QStringLiteral("Сверено")
                                                                                    : QStringLiteral("Обработано"));
        }
        if (TField* account = rows ? rows->FindField(QStringLiteral("depo_acc_c")) : nullptr)
            account->SetDisplayLabel(QStringLiteral("Номер счета/субсчета депо в КВБ"));
        // The grid is unbound and bound again so that it takes up the visibility and labels just
        // set on the fields. If rows is null, it simply stays unbound.
        Grid(QString::fromLatin1(name))->SetDataSet(nullptr);
        Grid(QString::fromLatin1(name))->SetDataSet(rows);
    }
    // The order is applied last because it works on the columns the grid shows, and those were
    // renewed by the binding above.
    ArrangeAdviceColumns(*Grid(QStringLiteral("grRest1")),
                         {QStringLiteral("provision_desc"), QStringLiteral("depo_acc_c"), QStringLiteral("security_c"),
                          QStringLiteral("short_name"), QStringLiteral("state_regi"), QStringLiteral("rest"),
                          QStringLiteral("compared"), QStringLiteral("profit_typ")});
    ArrangeAdviceColumns(*Grid(QStringLiteral("grRest4")),
                         {QStringLiteral("depo_acc_c"), QStringLiteral("kvb_date"), QStringLiteral("security_c"),
                          QStringLiteral("short_name"), QStringLiteral("state_regi"), QStringLiteral("contr_d_id"),
                          QStringLiteral("reestr_dat"), QStringLiteral("orders_typ"), QStringLiteral("rest"),
                          QStringLiteral("compared")});
    // Comes after the lists are open, since the flags are read from the rows of grRest1.
    MarkChangedRows();
}

// Flips the mark in the database and reads the list again, so the grid shows what was really
// stored. It works on the current record of the list. For a checked row that stands out as
// changed, "Y" and "Y" become compared "N" and rest_change "N", and the row loses its red colour.
void TfrmOLCorpActRest::ToggleCompared(const QString& grid)
{
    TKVBQuery* rows = List(grid);
    if (!rows || rows->IsEmpty())
        return;
    // The id is taken before the requery, which is the only way to find the same row again
    // afterwards.
    const int id = rows->FieldByName(QStringLiteral("ol_carest_id")).AsInteger();
    const QString next = ToggledCompared(CorpActText(*rows, "compared"));
    // The change flag is cleared whichever way the mark goes: a click means the user has seen the
    // new rest.
    ExecParamSQL(QStringLiteral("update ol_corp_action_rests set compared = :P0, rest_change = 'N' "
                                "where ol_carest_id = :P1"),
                 {next, id}, {ftString, ftInteger});
    rows->Requery();
    ShowAccounts(grid);
    rows->Locate(QStringLiteral("ol_carest_id"), id);
    // Only the main list is coloured. RowsFlagged puts the record back, so the position found by
    // Locate is kept.
    if (grid == QLatin1String("grRest1"))
        MarkChangedRows();
}

// --- the requisites, the format, the registered list's heading ---

void TfrmOLCorpActReqv::OpenBodyOrder(int ADocID)
{
    // The inherited page finds its notification through the AdviceDocID parameter, so this must be
    // stored before the inherited call. When no notification is found, the parameter is left as it
    // was and is not overwritten with 0.
    const int advice = GetCorpActionAdviceDocId(ADocID);
    if (DocParamStore && advice > 0)
        DocParamStore->SetPBNI(QStringLiteral("AdviceDocID"), advice);
    TfrmOLAdviceReqv::OpenBodyOrder(ADocID);
    if (auto* updated = Control<QLabel>(QStringLiteral("lbUpdated"))) {
        const QString number = GetCorpActionAdviceNum(ADocID);
        updated->setText(RequisitesUpdatedCaption(number, GetCorpActionAdviceDate(ADocID).date()));
        // Without a notification number the caption is empty, and the label is hidden so that it
        // takes no room.
        updated->setVisible(!number.trimmed().isEmpty());
    }
    if (TKVBQuery* reqv = List(QStringLiteral("grReqv")))
        if (TField* account = reqv->FindField(QStringLiteral("depo_acc_c"))) {
            account->SetDisplayLabel(QStringLiteral("Номер счета/субсчета депо"));
            // The sub-account column is section_co in this list, while the rests call it
            // section_code. CorpActText gives an empty text for a wrong name, so mixing them up
            // would silently drop the sub-account.
            account->OnGetText = [](const TField& f, bool) {
                return AccountText(f.AsString(), CorpActText(f.DataSet(), "section_co"));
            };
        }
}

void TfrmOLCorpActFormat::OpenBodyOrder(int ADocID)
{
    // As on the requisites page, the parameter has to be in place before the inherited opening
    // uses it.
    const int advice = GetCorpActionAdviceDocId(ADocID);
    if (DocParamStore && advice > 0)
        DocParamStore->SetPBNI(QStringLiteral("AdviceDocID"), advice);
    TfrmOLAdviceFormat::OpenBodyOrder(ADocID);
}

// Fills the pnRegistered holder from top to bottom: the reload strip, the account filter, the
// shareholders and the registration errors. No data is loaded yet, so FDoc is still null and the
// handlers connected at the end have to cope with that.
TfrmOLCorpActList::TfrmOLCorpActList(TPageDescription description, QWidget* parent)
    : TfrmOLAdviceList(std::move(description), parent)
{
    QWidget* holder = Control(QStringLiteral("pnRegistered"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    pnReload = new QWidget(holder);
    pnReload->setObjectName(QStringLiteral("pnReload"));
    auto* reload = new QHBoxLayout(pnReload);
    reload->setContentsMargins(0, 0, 0, 0);
    reload->addWidget(new QLabel(
        QStringLiteral("Зарегистрированный в КВБ список не был обновлен на основе последнего принятого отчета."),
        pnReload));
    btnLoadRegisterList = new QPushButton(QStringLiteral("Обновить зарег. список"), pnReload);
    btnLoadRegisterList->setObjectName(QStringLiteral("btnLoadRegisterList"));
    reload->addWidget(btnLoadRegisterList);
    reload->addStretch();
    // Hidden at first; LoadRegisterList shows it when the corporate action has something to
    // reload.
    pnReload->setVisible(false);
    column->addWidget(pnReload);
    auto* filter = new QHBoxLayout;
    filter->addWidget(
        new QLabel(QStringLiteral("Перечень зарегистрированных владельцев по номеру счета депо в КВБ"), holder));
    cbAccountFilter = new QComboBox(holder);
    cbAccountFilter->setObjectName(QStringLiteral("cbAccountFilter"));
    filter->addWidget(cbAccountFilter);
    filter->addStretch();
    column->addLayout(filter);
    frmShareholders = new TfrmOlShareholderTable(holder);
    // The stretch of 3 here against 1 for the errors gives the shareholders about three quarters
    // of the spare height.
    column->addWidget(frmShareholders, 3);
    column->addWidget(new QLabel(QStringLiteral("Ошибки, обнаруженные при регистрации данных"), holder));
    frmErrors = new TfrmOlErrors(holder);
    column->addWidget(frmErrors, 1);
    QObject::connect(cbAccountFilter, &QComboBox::currentIndexChanged, this, [this](int) { AccountFilterChanged(); });
    QObject::connect(btnLoadRegisterList, &QPushButton::clicked, this, [this] { ReloadRegisterList(); });
}

TfrmOLCorpActList::~TfrmOLCorpActList()
{
    // The document may be registered as the current one outside this page, so it must be withdrawn
    // before the member is destroyed.
    FreeDocument();
}

void TfrmOLCorpActList::FreeDocument()
{
    if (!FDoc)
        return;
    // The handler refers to this page, so it is removed before the document goes and no late
    // scroll can call into it.
    FDoc->tblClone(o62Shareholders).AfterScroll = nullptr;
    // The shared pointer is cleared only if it still names this document; one set elsewhere in the
    // meantime is left alone.
    if (CurrentDBOrder62() == FDoc.get())
        SetCurrentDBOrder62(nullptr);
    FDoc.reset();
}

void TfrmOLCorpActList::OpenBodyOrder(int ADocID)
{
    const int advice = GetCorpActionAdviceDocId(ADocID);
    if (DocParamStore && advice > 0)
        DocParamStore->SetPBNI(QStringLiteral("AdviceDocID"), advice);
    TableName = QStringLiteral("ol_corp_actions");
    TfrmOLAdviceList::OpenBodyOrder(ADocID);
    // The id is only remembered here. The lists themselves are loaded in OnPageEnter, so opening a
    // document does not pay for a page the user never visits.
    FCorpActionId = GetCorpActionIdByDocId(ADocID);
    frmErrors->SetCorpActionId(FCorpActionId);
}

void TfrmOLCorpActList::OnPageEnter()
{
    TfrmOLAdviceList::OnPageEnter();
    // Passing false means the first entry loads the lists and later entries keep the loaded
    // document.
    LoadRegisterList(false);
}

// Creates the document, connects it to the shareholder table, fills the account filter and shows
// the first selection. With force false an existing document is kept; with true it is replaced.
void TfrmOLCorpActList::LoadRegisterList(bool force)
{
    if (!force && FDoc)
        return;
    const TWaitCursor wait;
    // The new document is built before the old one is freed, so if its constructor throws, the
    // page keeps the old document and the shared pointer still names it.
    auto made = std::make_unique<TDBOrder62>(DocID);
    FreeDocument();
    FDoc = std::move(made);
    SetCurrentDBOrder62(FDoc.get());
    frmShareholders->InitializeSHTableFrame(FDoc.get(), true, nullptr, [this] { ShareholderDoubleClicked(); }, false);
    // Moving to another shareholder refreshes the errors below. FreeDocument removes this handler
    // again.
    FDoc->tblClone(o62Shareholders).AfterScroll = [this](TDataSet&) { ShareholderScrolled(); };
    // ReloadRegisterList tests the same condition, so the button is offered only when pressing it
    // has an effect.
    pnReload->setVisible(FCorpActionId > 0 && CorpActionHasCalcAcc(FCorpActionId));
    QStringList accounts;
    TDataSet& lists = FDoc->tblClone(o62RegisterList);
    for (lists.First(); !lists.Eof(); lists.Next())
        if (const TField* account = lists.FindField(QStringLiteral("depo_acc_c")))
            accounts << account->AsString();
    const QStringList entries = AccountFilterEntries(accounts);
    {
        // Clearing, filling and selecting would each signal a new index and open the shareholders
        // anew. The signals are blocked, and the single call after the block does the work once,
        // also when the index ends up unchanged. With no accounts the choice is -1 and the filter
        // text is empty.
        const QSignalBlocker quiet(cbAccountFilter);
        cbAccountFilter->clear();
        cbAccountFilter->addItems(entries);
        cbAccountFilter->setCurrentIndex(AccountFilterChoice(entries));
    }
    AccountFilterChanged();
}

void TfrmOLCorpActList::AccountFilterChanged()
{
    // The combo can signal before the page was first entered, when there is no document to read
    // from.
    if (!FDoc)
        return;
    frmShareholders->OpenCorpActionShareholders(FDoc.get(), cbAccountFilter->currentText());
    // The errors are refreshed explicitly, so they also change when the newly chosen account has
    // no shareholders and there is no row to scroll to.
    ShareholderScrolled();
}

void TfrmOLCorpActList::ShareholderScrolled()
{
    TDataSet* rows = frmShareholders->Tbl();
    // An empty table passes an empty shareholder code, which keeps the previous shareholder's code
    // from being used. The account goes along because the errors are chosen by both values.
    frmErrors->ShowErrorsForShareholder(rows && !rows->IsEmpty() ? CorpActText(*rows, "shareholder_code") : QString(),
                                        cbAccountFilter->currentText());
}

void TfrmOLCorpActList::ShareholderDoubleClicked()
{
    if (!FDoc || frmShareholders->ListIsEmpty())
        return;
    // The table on screen runs on a clone with a position of its own. The selection dialog is
    // given no ids, so the document's own register list and shareholder tables are first moved to
    // the row that was clicked.
    FDoc->tblRegisterList().Locate(QStringLiteral("ol_register_id"), frmShareholders->RegisterListId());
    FDoc->tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), frmShareholders->ShareholderID());
    SelectClientFromDirectory(cdtChangeAllData, true, true,
                              QStringLiteral("Данные о клиенте, зарегистрированном в списке"));
}

void TfrmOLCorpActList::ReloadRegisterList()
{
    // The state is asked again at the click, because the strip reflects the moment of the last
    // load.
    if (FCorpActionId <= 0 || !CorpActionHasCalcAcc(FCorpActionId)) {
        MsgWarning(QStringLiteral("Список уже загружен"), this);
        return;
    }
    {
        // The inner block ends this wait cursor before LoadRegisterList starts its own.
        const TWaitCursor wait;
        LoadRegisterListsFromReports(FCorpActionId);
    }
    // Must be forced: the page already holds a document from its first entry, and without true the
    // call would return and leave the old lists on screen.
    LoadRegisterList(true);
}

// --- the unregistered data ---

TfrmOLCorpActUnregListView::TfrmOLCorpActUnregListView(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
    cbUnregisterList = Control<QComboBox>(QStringLiteral("cbUnregisterList"));
    QObject::connect(cbUnregisterList, &QComboBox::currentIndexChanged, this, [this](int) { UnregisterListChanged(); });
    TFiltereddxDBGrid* grid = Grid(QStringLiteral("grdUnregisterList"));
    // Rows already processed are greyed; RowProcessed is asked at each styling, and
    // UnregisterListChanged supplies the set of rows.
    grid->setItemDelegate(new TRowColourDelegate(*grid, [this](int row) { return RowProcessed(row); }, Qt::gray));
}

void TfrmOLCorpActUnregListView::OpenBodyOrder(int ADocID)
{
    TableName = QStringLiteral("ol_corp_actions");
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    if (frmCaption) {
        frmCaption->ShowBody(tblOrder());
        frmCaption->SetGridDataSet(AdviceDocId());
    }
    int corpAction = IntParam(QStringLiteral("CorpActionID"));
    // The shared parameter may not be filled yet when this page is opened first, so the document
    // id serves as the fallback.
    if (corpAction <= 0)
        corpAction = GetCorpActionIdByDocId(ADocID);
    // Blocks the combo's signals until the function returns, so neither clearing nor filling opens
    // the grid. That is why UnregisterListChanged is called by hand at the end.
    const QSignalBlocker quiet(cbUnregisterList);
    cbUnregisterList->clear();
    // The check list has a row per finding, so distinct reduces it to one entry per report: three
    // findings of one report make one line in the combo. Number and date come from the linked
    // order and, where there is none, from the report itself; such entries carry the order id -1.
    // The outer query sorts by the report's document id, highest first, without returning it.
    const std::unique_ptr<TKVBQuery> entries = OpenParamQuery(
        QStringLiteral("select report_id, order_doc_id, num, dt from (select distinct c.report_id, "
                       "coalesce(o.doc_id, -1) as order_doc_id, coalesce(o.contr_d_id, r.order_reg_no) as num, "
                       "coalesce(o.createdate, r.repl_to_da) as dt, r.doc_id as report_doc from ol_corp_action_cklst c "
                       "join reports r on r.doc_id = c.doc_id left join orders o on o.doc_id = r.order_doc_id "
                       "where c.corp_action_id = :P0) e order by report_doc desc, report_id desc"),
        {corpAction}, {ftInteger});
    for (entries->First(); !entries->Eof(); entries->Next()) {
        const TField& date = entries->FieldByName(QStringLiteral("dt"));
        // Each item carries the order's document id and the report id, in that order;
        // UnregisterListChanged reads them back by position.
        cbUnregisterList->addItem(
            UnregisteredEntryText(CorpActText(*entries, "num"),
                                  date.IsNull() ? QString() : date.AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"))),
            QVariantList{entries->FieldByName(QStringLiteral("order_doc_id")).AsInteger(),
                         entries->FieldByName(QStringLiteral("report_id")).AsInteger()});
    }
    if (cbUnregisterList->count() > 0)
        cbUnregisterList->setCurrentIndex(0);
    // Runs for an empty combo as well, so the grid and the shared parameters do not keep the
    // values of the document shown before.
    UnregisterListChanged();
}

void TfrmOLCorpActUnregListView::UnregisterListChanged()
{
    const QVariantList entry = cbUnregisterList->currentData().toList();
    // With nothing selected the data is an empty list and both ids become -1. An item holding 57
    // and 12 opens the rows of report 12 and publishes 57 as ShListOrderDocId.
    const int orderDocId = entry.size() == 2 ? entry[0].toInt() : -1;
    const int reportId = entry.size() == 2 ? entry[1].toInt() : -1;
    // The alias error_code_str only provides an extra text column to display in; its own value, a
    // copy of account_ty, is replaced on screen by the hook below.
    TKVBQuery* rows =
        OpenList(QStringLiteral("grdUnregisterList"),
                 QStringLiteral("select *, account_ty as error_code_str from ol_corp_action_cklst where result = 'E' "
                                "and report_id = :P0 order by ol_cacklst_id"),
                 {reportId});
    if (TField* code = rows->FindField(QStringLiteral("error_code_str")))
        code->OnGetText = [](const TField& f, bool) {
            const TField* error = f.DataSet().FindField(QStringLiteral("error_code"));
            // The null test keeps a row without an error code blank, since ErrorCodeText would
            // turn an empty code into "000".
            return error && !error->IsNull() ? ErrorCodeText(error->AsString()) : QString();
        };
    ShowAdviceColumns(*Grid(QStringLiteral("grdUnregisterList")), rows,
                      {{"shareholde", "Код клиента в списке"},
                       {"name", "Наименование"},
                       {"account_id", "Номер счета депо"},
                       {"account_ty", "Тип счета"},
                       {"error_code_str", "Код ошибки"},
                       {"error_text", "Описание"},
                       {"field_desc", "Наименование поля"},
                       {"field_name", "Имя поля в терминах ПО"}});
    // Taken anew with each list, because the set holds row numbers that mean nothing for another
    // report.
    FProcessedRows = RowsFlagged(rows, "processed");
    QStringList codes;
    for (rows->First(); !rows->Eof(); rows->Next())
        codes << CorpActText(*rows, "shareholde");
    // Collecting the codes leaves the dataset at its end, so it is moved back to the first row for
    // the grid.
    if (!rows->IsEmpty())
        rows->First();
    // The codes and the order id are published as document parameters, so they follow the selected
    // entry each time it changes.
    SetParam(QStringLiteral("ShareholderCodes"), ShareholderCodesText(codes));
    if (DocParamStore)
        DocParamStore->SetPBNI(QStringLiteral("ShListOrderDocId"), orderDocId);
}

void TfrmOLCorpActUnregListView::CloseData()
{
    {
        // An unblocked clear would signal a new index and open a query in the middle of closing.
        const QSignalBlocker quiet(cbUnregisterList);
        cbUnregisterList->clear();
    }
    TfrmOLAdvicePage::CloseData();
}

// --- the documents ---

TfrmOLCorpActDocs::TfrmOLCorpActDocs(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
    btnOpen = findChild<QPushButton*>(QStringLiteral("btnOpen"));
    btnPrintDoc = findChild<QPushButton*>(QStringLiteral("btnPrintDoc"));
    btnPreview = findChild<QPushButton*>(QStringLiteral("btnPreview"));
    btCorrectRests = findChild<QPushButton*>(QStringLiteral("btCorrectRests"));
    btCorrectRests->setToolTip(QStringLiteral("Исправить остатки в соответствии с уведомлением"));
    QObject::connect(btnOpen, &QPushButton::clicked, this, [this] { OpenCurrent(); });
    QObject::connect(Grid(QStringLiteral("grDocs")), &QAbstractItemView::doubleClicked, this, [this] { OpenCurrent(); });
    QObject::connect(btnPrintDoc, &QPushButton::clicked, this, [this] { PrintCurrent(false); });
    QObject::connect(btnPreview, &QPushButton::clicked, this, [this] { PrintCurrent(true); });
    QObject::connect(btCorrectRests, &QPushButton::clicked, this, [this] { CorrectRests(); });
    // Brings the list's record to the clicked row, since the buttons act on the current record and
    // not on the grid's selection. Dataset rows count from 0 and records from 1, so row 4 becomes
    // record 5; a click that maps to no row is ignored.
    QObject::connect(Grid(QStringLiteral("grDocs")), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        TKVBQuery* rows = List(QStringLiteral("grDocs"));
        const int row = Grid(QStringLiteral("grDocs"))->DataSetRow(index);
        if (rows && row >= 0)
            rows->SetRecNo(row + 1);
    });
}

void TfrmOLCorpActDocs::OpenBodyOrder(int ADocID)
{
    TableName = QStringLiteral("ol_corp_actions");
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    if (frmCaption) {
        frmCaption->ShowBody(tblOrder());
        frmCaption->SetGridDataSet(AdviceDocId());
    }
    int corpAction = IntParam(QStringLiteral("CorpActionID"));
    if (corpAction <= 0)
        corpAction = GetCorpActionIdByDocId(ADocID);
    SetList(corpAction);
}

void TfrmOLCorpActDocs::OnPageEnter()
{
    TfrmOLAdvicePage::OnPageEnter();
    const int corpAction = IntParam(QStringLiteral("CorpActionID"));
    // The parameter may have been changed by another page since the opening. The list is read
    // again only if it names another corporate action than the one shown.
    if (corpAction > 0 && corpAction != FListCorpActionId)
        SetList(corpAction);
}

void TfrmOLCorpActDocs::SetList(int corpActionId)
{
    // Remembered even when the id is not valid, so that OnPageEnter compares against the latest
    // request. CorrectRests also takes its corporate action from here.
    FListCorpActionId = corpActionId;
    if (corpActionId < 1)
        return;
    QString reference = Param(QStringLiteral("Reference"));
    if (reference.isEmpty())
        reference = GetCorpActionReference(corpActionId);
    // The order matters: the reports are looked up through the ids of the orders. Both results are
    // comma-separated texts, which the query splits into arrays.
    const QString orders = GetOwnerListOrderDocIds(reference, QString());
    const QString reports = GetCorpActionReportDocIds(orders, reference, QString());
    // Reports and orders are read by separate halves joined with union all, the reports from :P0
    // and the orders from :P1. The second half is matched by position and takes its column names
    // from the first, so a column added to one half needs a partner in the same place in the
    // other. Orders have no form and give an empty text there. The final "order by 1" sorts the
    // joined list by doc_id.
    TKVBQuery* rows = OpenList(
        QStringLiteral("grDocs"),
        QStringLiteral(
            "select d.doc_id, d.doc_type, t.description as doc_type_name, s.description as doc_status_name, d.doc_date as reg_date, d.doc_num::text as doc_num, "
            "coalesce(r.order_reg_no, '') || ' ' || coalesce(to_char(r.order_reg_date_sgd, 'DD.MM.YYYY'), '') "
            "as order_num_date, r.order_t_id::text as op_code, r.order_t_n::text as op_name, r.out_form::text as out_form, k.description as keep_status_name "
            "from documents d join reports r on r.doc_id = d.doc_id "
            "left join doc_status s on s.doc_status = d.doc_status left join doc_types t on t.doc_type = d.doc_type "
            "left join doc_keep_status k on k.keep_status = d.keep_status "
            "where d.doc_id = any(string_to_array(:P0, ',')::integer[]) "
            "union all "
            "select d.doc_id, d.doc_type, t.description as doc_type_name, s.description as doc_status_name, d.doc_date, "
            "coalesce(o.reg_n::text, ''), coalesce(o.contr_d_id, '') || ' ' || "
            "coalesce(to_char(o.createdate, 'DD.MM.YYYY'), ''), od.order_type_id::text, oc.order_name::text, '', "
            "k.description from documents d join orders o on o.doc_id = d.doc_id "
            "join order_descriptors od on od.order_desc_id = o.order_desc_id "
            "left join order_codes oc on oc.order_type_id = od.order_type_id "
            "left join doc_status s on s.doc_status = d.doc_status left join doc_types t on t.doc_type = d.doc_type "
            "left join doc_keep_status k on k.keep_status = d.keep_status "
            "where d.doc_id = any(string_to_array(:P1, ',')::integer[]) order by 1"),
        {reports, orders});
    ShowAdviceColumns(*Grid(QStringLiteral("grDocs")), rows,
                      {{"doc_type_name", "Тип документа"},
                       {"doc_status_name", "Состояние документа"},
                       {"reg_date", "Дата регистрации"},
                       {"doc_num", "Рег.№ КВБ"},
                       {"order_num_date", "Исх.№ и дата поручения"},
                       {"op_code", "Код операции"},
                       {"op_name", "Наименование операции"},
                       {"out_form", "Форма"},
                       {"keep_status_name", "Статус хранения"}});
}

int TfrmOLCorpActDocs::CurrentDocId() const
{
    const TKVBQuery* rows = List(QStringLiteral("grDocs"));
    // 0 stands for no current document, and OpenCurrent and PrintCurrent stop on it.
    return rows && !rows->IsEmpty() ? rows->FieldByName(QStringLiteral("doc_id")).AsInteger() : 0;
}

bool TfrmOLCorpActDocs::CurrentIsNotification() const
{
    const TKVBQuery* rows = List(QStringLiteral("grDocs"));
    return rows && !rows->IsEmpty() && CorpActText(*rows, "doc_type").toUpper() == QLatin1String("OLADVICE");
}

void TfrmOLCorpActDocs::OpenCurrent()
{
    const int doc = CurrentDocId();
    if (doc <= 0)
        return;
    const TKVBQuery* rows = List(QStringLiteral("grDocs"));
    const QString type = CorpActText(*rows, "doc_type").toUpper();
    // Reports and notifications are shown as a print preview and leave this window open. Other
    // documents open in an editor in place of the current one, so the user is asked first.
    if (type == QLatin1String("REPORT") || type == QLatin1String("OLADVICE")) {
        DocManager().PrintDoc(doc, true, true);
        return;
    }
    if (!MsgYesNo(QStringLiteral("Текущий документ будет закрыт. Продолжить?"), this))
        return;
    // The request to open is made before the close, because closing the owner form ends this
    // page's own window.
    GetAfterItOpenDoc().AfterItOpenDoc(doc, false);
    CloseOwnerForm();
}

void TfrmOLCorpActDocs::PrintCurrent(bool preview)
{
    const int doc = CurrentDocId();
    if (doc <= 0)
        return;
    DocManager().PrintDoc(doc, preview, true);
    TKVBQuery* rows = List(QStringLiteral("grDocs"));
    // The list is read again because its status columns may differ after printing; Locate then
    // returns to the same document.
    rows->Requery();
    rows->Locate(QStringLiteral("doc_id"), doc);
}

void TfrmOLCorpActDocs::CorrectRests()
{
    const bool notification = CurrentIsNotification();
    // The question is put only when a notification is selected, and its default button is the
    // second one, so pressing Enter by habit does not start the update. Any other row, and also an
    // answer of No, ends in the refusal message below.
    const bool yes = notification && MsgYesNo(RestCorrectionQuestion(), this,
                                              MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (!RestCorrectionGoesOn(notification, yes)) {
        MsgWarning(RestCorrectionRefusal(), this);
        return;
    }
    CorrectRestsFromAdvice(FListCorpActionId, DocID, CurrentDocId());
    // Reopens the same document after the correction, so that its pages are loaded again with the
    // updated rests.
    GetAfterItOpenDoc().AfterItOpenDoc(DocID, false);
    CloseOwnerForm();
}

TPageDescription OwnerListCorpActDescription(const QString& id)
{
    return CorpActDescriptionOf(id);
}

// Ties each page id to its class and description. An id appears twice in a line, as the registry
// key and as the description to build, and the two must agree: the page constructors look up their
// controls by the names in that description.
void RegisterOwnerListCorpActPages(TOrderEditorFactory& registry)
{
    const auto add = [&registry](const char* id, TOrderViewClass page) {
        registry.RegisterEditorOnce(QString::fromLatin1(id), std::move(page));
    };
    // Descriptions are built right here and not when a page is first opened.
    const auto d = [](const char* id) { return CorpActDescriptionOf(QString::fromLatin1(id)); };
    add("ol_corpact_title", DescribedPageClass<TfrmOLCorpActTitle>(d("ol_corpact_title")));
    add("ol_corpact_rest", DescribedPageClass<TfrmOLCorpActRest>(d("ol_corpact_rest")));
    add("ol_corpact_reqv", DescribedPageClass<TfrmOLCorpActReqv>(d("ol_corpact_reqv")));
    add("ol_corpact_format", DescribedPageClass<TfrmOLCorpActFormat>(d("ol_corpact_format")));
    add("ol_corpact_list", DescribedPageClass<TfrmOLCorpActList>(d("ol_corpact_list")));
    add("ol_corpact_docs", DescribedPageClass<TfrmOLCorpActDocs>(d("ol_corpact_docs")));
    add("ol_corpact_unreg", DescribedPageClass<TfrmOLCorpActUnregListView>(d("ol_corpact_unreg")));
}
