/*
 * Builds the read-only pages that show an owner-list notification: its title, rests, bank
 * requisites, list format and the heading of the registered list. Constant tables describe the
 * panels and controls, and the OpenBodyOrder of a page lets the base class open the body row, then
 * fills grids and labels found by name. The title page puts the notification's id into the
 * parameter store, where the other pages read it through AdviceDocId. Queries belong to the page
 * and are kept under the name of their grid, so a grid has to be detached before its query is
 * replaced or destroyed.
 */
#include "pages/corporate-actions/ownerlists/OwnerListAdvicePages.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/OrderEditorFactory.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The Make functions share one signature because the field tables hold them as .make pointers. The
// widget comes back as a plain QWidget, and the pages get its real class again through
// Control<T>() by the name in the table.
QWidget* MakeAdviceGrid(QWidget* parent)
{
    auto* grid = new TFiltereddxDBGrid(parent);
    grid->setMinimumHeight(90);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}
// The label starts empty. Its text is set by the page that looks it up by name, and word wrap lets
// long sentences such as the main rests caption break within the page width.
QWidget* MakeAdviceLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}
QWidget* MakeAdviceCaption(QWidget* parent)
{
    return new TframeOLAdviceCaption(parent);
}
// Read-only blocks typing but still lets the user scroll and copy, which matters because the
// height is capped at 60 pixels and longer text does not fit.
QWidget* MakeTrustMemo(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setMaximumHeight(60);
    return memo;
}
QWidget* MakeRubleFrame(QWidget* parent)
{
    return new TfrmRubleRequisitions2(parent);
}
QWidget* MakeCurrencyFrame(QWidget* parent)
{
    return new TfrmCurrencyReq2(parent);
}

// --- the notification ---

const TPanelDesc kTitlePanels[] = {
    {.name = "pnKind", .kind = Row, .order = 20},
    {.name = "pnSupplement", .kind = Row, .order = 30, .hidden = true},
    {.name = "pnMain", .kind = Column, .order = 40},
    {.name = "pnListType", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnFinish", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnTransfer", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnSecurities", .kind = Column, .caption = "Ценные бумаги", .order = 50},
    {.name = "pnCoupon", .kind = Column, .caption = "Детали корпоративного действия", .order = 60, .hidden = true},
    {.name = "pnMeeting", .kind = Column, .caption = "Детали корпоративного действия", .order = 70, .hidden = true},
    {.name = "pnDividends", .kind = Column, .caption = "Детали корпоративного действия", .order = 80,
     .hidden = true},
    {.name = "pnAddInfo", .kind = Column, .caption = "Дополнительная информация", .order = 90},
};

// The names here are the keys for the lookups in TfrmOLAdviceTitle, and those of the grids also
// serve as keys of FLists, so a rename must be made in both places. Entries with a column show a
// field of the body row and are read-only; Frame entries have no column and are filled by code.
const TFieldDesc kTitleFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeAdviceCaption},
    {.name = "lbAdviceText", .kind = Frame, .panel = "pnKind", .order = 10, .make = MakeAdviceLabel},
    {.name = "lbAdviceKind", .kind = Frame, .panel = "pnKind", .order = 20, .make = MakeAdviceLabel},
    {.name = "lbSupplement", .kind = Frame, .panel = "pnSupplement", .order = 10, .make = MakeAdviceLabel},
    {.name = "edRDCode", .column = "r_d_code", .caption = "Тип списка", .panel = "pnListType", .order = 10,
     .length = 4, .readOnly = true},
    {.name = "edRDName", .column = "r_d_name", .caption = " ", .panel = "pnListType", .order = 20, .length = 255,
     .stretch = true, .readOnly = true},
    {.name = "edFinishDat", .column = "finish_dat", .caption = "Дата и время окончания приема поручений  в КВБ",
     .kind = Date, .panel = "pnFinish", .order = 10, .readOnly = true},
    {.name = "edTFinishDa", .column = "tfinish_da", .caption = " ", .panel = "pnFinish", .order = 20, .length = 8,
     .readOnly = true},
    {.name = "lbTransfer", .kind = Frame, .panel = "pnTransfer", .order = 10, .make = MakeAdviceLabel},
    {.name = "edBaseOn", .column = "base_on", .caption = "Основание", .panel = "pnBase", .order = 10,
     .length = 128, .stretch = true, .readOnly = true},
    {.name = "grSecurities", .kind = Frame, .panel = "pnSecurities", .order = 10, .make = MakeAdviceGrid},
    {.name = "grCoupon", .kind = Frame, .panel = "pnCoupon", .order = 10, .make = MakeAdviceGrid},
    {.name = "grMeeting", .kind = Frame, .panel = "pnMeeting", .order = 10, .make = MakeAdviceGrid},
    {.name = "grDividends", .kind = Frame, .panel = "pnDividends", .order = 10, .make = MakeAdviceGrid},
    {.name = "edAddInfo", .column = "add_info", .panel = "pnAddInfo", .order = 10, .length = 232, .stretch = true,
     .readOnly = true},
};

// --- the rests ---

const TPanelDesc kRestPanels[] = {
    {.name = "pnRest1", .kind = Column, .order = 20},
    {.name = "pnRest2", .kind = Column, .caption = "В том числе, обремененных обязательствами:", .order = 30},
    {.name = "pnRest3", .kind = Column,
     .caption = "Операции зачисления на счет \"Ценные бумаги до выяснения\", по которым \r\nне предоставлены/не "
                "исполнены поручения депо Депонента на прием ценных бумаг",
     .order = 40},
    {.name = "pnRest4", .kind = Column, .caption = "Изменение остатков в связи с зачислением / списанием ценных бумаг",
     .order = 50},
    {.name = "pnRest5", .kind = Column, .caption = "Нераскрытые остатки на счетах депо в КВБ", .order = 60},
    {.name = "pnTrust", .kind = Column, .caption = "Дополнительная информация", .order = 70},
};

// The digit in grRest1 to grRest5 equals the rest_type of the rows shown there, and the grid sits
// in the panel with the same digit. OpenBodyOrder relies on this pairing when it loads the lists
// and hides empty panels.
const TFieldDesc kRestFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeAdviceCaption},
    {.name = "lbRest1", .kind = Frame, .panel = "pnRest1", .order = 10, .make = MakeAdviceLabel},
    {.name = "lbUpdated", .kind = Frame, .panel = "pnRest1", .order = 20, .make = MakeAdviceLabel},
    {.name = "grRest1", .kind = Frame, .panel = "pnRest1", .order = 30, .make = MakeAdviceGrid},
    {.name = "grRest2", .kind = Frame, .panel = "pnRest2", .order = 10, .make = MakeAdviceGrid},
    {.name = "grRest3", .kind = Frame, .panel = "pnRest3", .order = 10, .make = MakeAdviceGrid},
    {.name = "grRest4", .kind = Frame, .panel = "pnRest4", .order = 10, .make = MakeAdviceGrid},
    {.name = "grRest5", .kind = Frame, .panel = "pnRest5", .order = 10, .make = MakeAdviceGrid},
    {.name = "mmTrust", .kind = Frame, .panel = "pnTrust", .order = 10, .make = MakeTrustMemo},
};

// --- the requisites ---

const TPanelDesc kReqvPanels[] = {
    {.name = "pnReqv", .kind = Column, .caption = "Банковские реквизиты получателя дохода", .order = 20},
};

// Both requisites frames stand in one panel, one under the other; RequisitesScrolled leaves just
// one of them visible, by the currency of the current row.
const TFieldDesc kReqvFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeAdviceCaption},
    {.name = "lbUpdated", .kind = Frame, .panel = "pnReqv", .order = 10, .make = MakeAdviceLabel},
    {.name = "grReqv", .kind = Frame, .panel = "pnReqv", .order = 20, .make = MakeAdviceGrid},
    {.name = "frmRuble", .kind = Frame, .panel = "pnReqv", .order = 30, .make = MakeRubleFrame},
    {.name = "frmCurrency", .kind = Frame, .panel = "pnReqv", .order = 40, .make = MakeCurrencyFrame},
};

// --- the format ---

const TPanelDesc kFormatPanels[] = {
    {.name = "pnFormat", .kind = Column, .caption = "Формат списка владельцев ценных бумаг", .order = 20},
};

// The single grid stretches, as the list of fields is the whole content of this page below the
// heading.
const TFieldDesc kFormatFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeAdviceCaption},
    {.name = "grFormat", .kind = Frame, .panel = "pnFormat", .order = 10, .make = MakeAdviceGrid, .stretch = true},
};

// --- the registered list's heading ---

const TFieldDesc kListFields[] = {
    {.name = "frmCaption", .kind = Frame, .order = 10, .make = MakeAdviceCaption},
};

// All the page tables name ol_advice as their table, so the id is what tells them apart. It has to
// equal the id passed to OwnerListAdviceDescription at registration.
const TPageTable kAdviceTitle{.id = "ol_advice_title",
                              .table = "ol_advice",
                              .tabCaption = "Уведомление",
                              .panels = kTitlePanels,
                              .fields = kTitleFields};
const TPageTable kAdviceRest{.id = "ol_advice_rest",
                             .table = "ol_advice",
                             .tabCaption = "Остатки ЦБ",
                             .panels = kRestPanels,
                             .fields = kRestFields};
const TPageTable kAdviceReqv{.id = "ol_advice_reqv",
                             .table = "ol_advice",
                             .tabCaption = "Банковские реквизиты",
                             .panels = kReqvPanels,
                             .fields = kReqvFields};
const TPageTable kAdviceFormat{.id = "ol_advice_format",
                               .table = "ol_advice",
                               .tabCaption = "Формат списка",
                               .panels = kFormatPanels,
                               .fields = kFormatFields};
// This page has no panels and just the heading frame, which TfrmOLAdviceList fills from the body
// row.
const TPageTable kAdviceList{
    .id = "ol_advice_list", .table = "ol_advice", .tabCaption = "Зарегистрированный в КВБ список", .fields = kListFields};

// The lookup by id goes through this array, so a new page needs an entry here as well as a line in
// RegisterOwnerListAdvicePages. The pointers stay valid for the whole run because the tables are
// constants at namespace level.
const TPageTable* const kTables_OwnerListAdvicePages[] = {&kAdviceTitle, &kAdviceRest, &kAdviceReqv, &kAdviceFormat,
                                                          &kAdviceList};

// A field that the query does not return gives an empty string, not an error, so a misspelt name
// shows up just as a blank. Names must be written as the columns are, for example "outer_refe".
// Spaces at both ends are cut.
QString AdviceFieldText(const TDataSet& rows, const char* name)
{
    const TField* field = rows.FindField(QString::fromLatin1(name));
    return field ? field->AsString().trimmed() : QString();
}

// Drops the time of day: 5 March 2024 14:30 becomes "05.03.2024". A missing field and a NULL both
// give an empty string, so no made-up date is shown.
QString AdviceDateText(const TDataSet& rows, const char* name)
{
    const TField* field = rows.FindField(QString::fromLatin1(name));
    if (!field || field->IsNull())
        return {};
    return field->AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

// A list's column shows its text through the function of its row.
void ShowColumnAs(TDataSet* rows, const char* name, std::function<QString(const TDataSet& row)> text)
{
    // The list may be absent and the column may be missing from its query; in both cases nothing
    // is changed.
    if (!rows)
        return;
    // The handler receives the field and passes on its dataset, so the text can be put together
    // from other columns of the current record. It lives on the field object of this query: after
    // a list is opened anew it has to be set again.
    if (TField* field = rows->FindField(QString::fromLatin1(name)))
        field->OnGetText = [text = std::move(text)](const TField& f, bool) { return text(f.DataSet()); };
}

// The lambda keeps just the pointer to the name, not a copy of the characters, so the name must
// outlive the query. The callers pass string literals, which do.
void ShowDateColumn(TDataSet* rows, const char* name)
{
    ShowColumnAs(rows, name, [name](const TDataSet& row) { return AdviceDateText(row, name); });
}

} // namespace

// Hides all fields first and then shows the listed ones, so service columns of a "select *" stay
// out of sight. With null rows the grid is simply emptied.
void ShowAdviceColumns(TFiltereddxDBGrid& grid, TDataSet* rows, std::initializer_list<TAdviceColumn> columns)
{
    if (rows) {
        for (int i = 0; i < rows->FieldCount(); ++i)
            rows->Fields(i).SetVisible(false);
        // A column the query does not return is skipped. The captions are UTF-8 because they hold
        // Russian text, while field names are plain Latin.
        for (const TAdviceColumn& column : columns)
            if (TField* field = rows->FindField(QString::fromLatin1(column.field))) {
                field->SetVisible(true);
                field->SetDisplayLabel(QString::fromUtf8(column.caption));
            }
    }
    // Visibility and captions are settled before the rows are attached, so the grid builds its
    // columns from the final state. Arranging comes after, since it needs the model that the
    // attached rows provide.
    grid.SetDataSet(rows);
    QStringList order;
    for (const TAdviceColumn& column : columns)
        order << QString::fromLatin1(column.field);
    ArrangeAdviceColumns(grid, order);
}

void ArrangeAdviceColumns(TFiltereddxDBGrid& grid, const QStringList& fields)
{
    // Without rows or a model there are no sections to move; ShowAdviceColumns reaches this point
    // with null rows too.
    if (!grid.DataSet() || !grid.model())
        return;
    // The columns stand in the order named, whatever the order of the statement's fields.
    QHeaderView* header = grid.horizontalHeader();
    // Counts just the columns found, so a name without a column leaves no gap. With model columns
    // a, b, c and the order c, x, a, column c goes to place 0, x is passed over and a goes to
    // place 1, giving c, a, b.
    int place = 0;
    for (const QString& name : fields)
        for (int i = 0; i < grid.model()->columnCount(); ++i) {
            // A column may have no field behind it, hence the null check. Names are compared
            // without regard to case because the database may return them in another case than the
            // list uses.
            const TField* field = grid.ColumnField(i);
            if (field && field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                // moveSection works with visual positions, while i is a model index. The current
                // visual index is asked for each time because earlier moves have already shifted
                // the sections.
                header->moveSection(header->visualIndex(i), place++);
                break;
            }
        }
    // The minimum is set before the resize so that a column with very short contents does not
    // shrink below 60 pixels.
    header->setMinimumSectionSize(60);
    header->resizeSections(QHeaderView::ResizeToContents);
}

// --- the heading ---

TframeOLAdviceCaption::TframeOLAdviceCaption(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCaption"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    lbReference = new QLabel(this);
    lbReference->setObjectName(QStringLiteral("lbReference"));
    QFont bold = lbReference->font();
    bold.setBold(true);
    lbReference->setFont(bold);
    outer->addWidget(lbReference);
    auto* form = new QFormLayout;
    edFixingDate = new QLabel(this);
    edFixingDate->setFont(bold);
    auto* fixing = new QHBoxLayout;
    fixing->addWidget(edFixingDate);
    fixing->addWidget(new QLabel(QStringLiteral("на конец операционного дня по московскому времени"), this), 1);
    form->addRow(QStringLiteral("Дата фиксации списка"), fixing);
    edIssuer = new QLabel(this);
    form->addRow(QStringLiteral("Эмитент/Управляющая компания"), edIssuer);
    edType = new QLabel(this);
    form->addRow(QStringLiteral("Тип корпоративного действия"), edType);
    outer->addLayout(form);
    pnInvestment = new QWidget(this);
    auto* investment = new QFormLayout(pnInvestment);
    investment->setContentsMargins(0, 0, 0, 0);
    edInvestment = new QLabel(pnInvestment);
    investment->addRow(QStringLiteral("Название ПИФ"), edInvestment);
    // Starts hidden. The title page shows it when the notification names an investment fund; the
    // other pages here leave it as it is.
    pnInvestment->setVisible(false);
    outer->addWidget(pnInvestment);
    pnLinked = new QWidget(this);
    auto* linked = new QVBoxLayout(pnLinked);
    linked->setContentsMargins(0, 0, 0, 0);
    // The cast holds because MakeAdviceGrid creates a TFiltereddxDBGrid and merely returns it as a
    // QWidget. If the factory made another class, this line would have to change with it.
    grLinked = static_cast<TFiltereddxDBGrid*>(MakeAdviceGrid(pnLinked));
    grLinked->setObjectName(QStringLiteral("grLinked"));
    // MakeAdviceGrid has set the minimum height to 90, so the same maximum fixes the grid at
    // exactly 90 pixels.
    grLinked->setMaximumHeight(90);
    linked->addWidget(grLinked);
    outer->addWidget(pnLinked);
}

TframeOLAdviceCaption::~TframeOLAdviceCaption()
{
    // The members, FLinked among them, are destroyed before the QWidget base deletes its child
    // widgets. The grid is detached here so that it does not outlive its rows while still pointing
    // at them.
    grLinked->SetDataSet(nullptr);
}

void TframeOLAdviceCaption::ShowBody(const TDataSet& body)
{
    // A closed or empty body clears the labels, so the heading of a document opened earlier does
    // not linger. The id -1 means that no corporate action is known.
    if (!body.Active() || body.IsEmpty()) {
        FCorpActionId = -1;
        lbReference->clear();
        edFixingDate->clear();
        edIssuer->clear();
        edType->clear();
        edInvestment->clear();
        return;
    }
    const TField* id = body.FindField(QStringLiteral("corp_action_id"));
    // A missing column and a NULL both give -1, the same mark as for an empty body.
    FCorpActionId = id && !id->IsNull() ? id->AsInteger() : -1;
    lbReference->setText(AdviceReferenceCaption(AdviceFieldText(body, "reference"), AdviceFieldText(body, "outer_refe")));
    edFixingDate->setText(AdviceDateText(body, "fixing_dat"));
    // Code and name are joined by two spaces. If one of them is empty the spaces remain, as with a
    // code "ABC" and no name, which gives "ABC" and two trailing spaces.
    edIssuer->setText(AdviceFieldText(body, "issuer_cod") + QStringLiteral("  ") + AdviceFieldText(body, "issuer_nam"));
    edType->setText(AdviceFieldText(body, "c_t_code") + QStringLiteral("  ") + AdviceFieldText(body, "c_t_name"));
    edInvestment->setText(AdviceFieldText(body, "investment"));
}

// Fills the list of linked corporate actions by the id of the notification, which on some pages
// differs from the id of the document opened.
void TframeOLAdviceCaption::SetGridDataSet(int adviceDocId)
{
    // The assignment to FLinked destroys the previous query, so the grid has to let go of it
    // first.
    grLinked->SetDataSet(nullptr);
    // In SQL a NULL joined with "||" makes the whole text NULL; coalesce turns it into an empty
    // string, so a type without a name still shows. The joined text gets its own column name
    // because "*" brings the source columns along as well.
    FLinked = OpenParamQuery(QStringLiteral("select coalesce(ca_typ_ln, '') || ' ' || coalesce(ca_nam_ln, '') as "
                                            "ca_fullname_ln, * from ol_advice_detl where doc_id = :P0 "
                                            "order by ol_detl_id"),
                             {adviceDocId}, {ftInteger});
    ShowAdviceColumns(*grLinked, FLinked.get(),
                      {{"ca_ref_ln", "Референс связанного КД (КВБ)"}, {"ca_fullname_ln", "Тип связанного КД (КВБ)"}});
}

// Detach first, then release: the reverse order would leave the grid pointing at a destroyed
// query. A later SetGridDataSet opens the list again.
void TframeOLAdviceCaption::CloseData()
{
    grLinked->SetDataSet(nullptr);
    FLinked.reset();
}

// --- what the pages share ---

TfrmOLAdvicePage::TfrmOLAdvicePage(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The lookup goes by the name in the field tables. The pages check the pointer before they use
    // it, so a description without this frame would still open.
    frmCaption = Control<TframeOLAdviceCaption>(QStringLiteral("frmCaption"));
}

TfrmOLAdvicePage::~TfrmOLAdvicePage()
{
    // Runs while the grids still exist, since the base class deletes the child widgets later.
    // CloseLists needs them to detach the rows before FLists goes.
    CloseLists();
}

// Returns the id the title page has put in the store, and otherwise the page's own document. With
// AdviceDocID 512 the answer is 512; with 0, a negative number or no store it is DocID.
int TfrmOLAdvicePage::AdviceDocId() const
{
    const int advice = IntParam(QStringLiteral("AdviceDocID"));
    return advice > 0 ? advice : DocID;
}

// Without a parameter store the answer is an empty string, so callers need no check of their own.
QString TfrmOLAdvicePage::Param(const QString& name) const
{
    return DocParamStore ? DocParamStore->GetPBNS(name) : QString();
}

// Zero stands for both "no store" and "no such parameter", which is why callers accept just values
// above zero.
int TfrmOLAdvicePage::IntParam(const QString& name) const
{
    return DocParamStore ? DocParamStore->GetPBNID(name, 0) : 0;
}

// Without a store the value is dropped silently, and a page opened by itself still works.
void TfrmOLAdvicePage::SetParam(const QString& name, const QString& value)
{
    if (DocParamStore)
        DocParamStore->SetPBNS(name, value);
}

TFiltereddxDBGrid* TfrmOLAdvicePage::Grid(const QString& name) const
{
    return Control<TFiltereddxDBGrid>(name);
}

// Opens a query and keeps it under the key, which is also the grid's name. The page owns the
// result: the returned pointer is good until the same key is opened again or CloseLists runs. The
// rows are not attached here; ShowAdviceColumns does that after the column texts are set.
TKVBQuery* TfrmOLAdvicePage::OpenList(const QString& key, const QString& sql, const QVariantList& values)
{
    // The old query is destroyed when the slot gets the new one, so the grid is detached
    // beforehand.
    if (TFiltereddxDBGrid* grid = Grid(key))
        grid->SetDataSet(nullptr);
    auto& slot = FLists[key];
    slot = OpenParamQuery(sql, values);
    return slot.get();
}

// Uses find and not the index operator, so asking for a list that was never opened gives null and
// adds no empty entry to FLists.
TKVBQuery* TfrmOLAdvicePage::List(const QString& key) const
{
    const auto found = FLists.find(key);
    return found == FLists.end() ? nullptr : found->second.get();
}

// Detaches all grids before any query is destroyed. A key without a grid of that name is passed
// over, and its query is released with the rest.
void TfrmOLAdvicePage::CloseLists()
{
    for (auto& [key, rows] : FLists)
        if (TFiltereddxDBGrid* grid = Grid(key))
            grid->SetDataSet(nullptr);
    FLists.clear();
}

// The lists and the heading are released before the base class closes the page's own data. After
// this List() gives null for every key until the lists are opened again.
void TfrmOLAdvicePage::CloseData()
{
    CloseLists();
    if (frmCaption)
        frmCaption->CloseData();
    TfrmDescribedPage::CloseData();
}

// --- the notification ---

TfrmOLAdviceTitle::TfrmOLAdviceTitle(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
    // This wording does not depend on the document, so it is set once; the kind of notification
    // next to it is set at each opening.
    if (auto* text = Control<QLabel>(QStringLiteral("lbAdviceText")))
        text->setText(QStringLiteral("Уведомление о корпоративном действии"));
}

// The document opened on this page is itself the notification, so its id passes unchanged. The
// result drives the body query, the lists and the AdviceDocID parameter.
int TfrmOLAdviceTitle::ResolveAdviceDocId(int docId) const
{
    return docId;
}

// Reads FAdviceDocId and not DocID, so the id has to be resolved before the body is opened. The id
// is an integer, so it can be put into the text without quoting.
QString TfrmOLAdviceTitle::SetSqlOrder()
{
    return QStringLiteral("select * from ol_advice where doc_id = %1").arg(FAdviceDocId);
}

void TfrmOLAdviceTitle::OpenBodyOrder(int ADocID)
{
    // Must come before the base opening, because SetSqlOrder builds the body query from this
    // field.
    FAdviceDocId = ResolveAdviceDocId(ADocID);
    // From here on AdviceDocId() on a page with the same store returns this id instead of the
    // page's own DocID.
    if (DocParamStore)
        DocParamStore->SetPBNI(QStringLiteral("AdviceDocID"), FAdviceDocId);
    TableName = QStringLiteral("ol_advice");
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    const TDataSet& body = tblOrder();
    const QString addRepNo = AdviceFieldText(body, "add_rep_no");
    // Set at each opening and not just when true, so that a plain notification opened after a
    // supplement hides the panel again.
    Control(QStringLiteral("pnSupplement"))->setVisible(IsSupplementAdvice(addRepNo));
    Control<QLabel>(QStringLiteral("lbSupplement"))
        ->setText(AdviceSupplementCaption(addRepNo, AdviceDateText(body, "add_rep_da")));
    Control<QLabel>(QStringLiteral("lbAdviceKind"))->setText(AdviceKindText(addRepNo));
    const QString code = AdviceFieldText(body, "c_t_code");
    // The values go into the store as text, the corporate action's id too. A missing or empty
    // field overwrites the value of the previous document with an empty string.
    SetParam(QStringLiteral("CorpActionCode"), code);
    SetParam(QStringLiteral("Reference"), AdviceFieldText(body, "reference"));
    SetParam(QStringLiteral("OuterReference"), AdviceFieldText(body, "outer_refe"));
    SetParam(QStringLiteral("CorpActionID"), AdviceFieldText(body, "corp_action_id"));

    ShowAdviceColumns(*Grid(QStringLiteral("grSecurities")),
                      OpenList(QStringLiteral("grSecurities"),
                               QStringLiteral("select * from ol_advice_secur where doc_id = :P0 order by ol_secur_id"),
                               {FAdviceDocId}),
                      {{"security_c", "Депозитарный код ценных бумаг"},
                       {"isin", "ISIN"},
                       {"state_regi", "Регистрационный номер"},
                       {"short_name", "Наименование ценных бумаг"},
                       {"ref_sec", "Референс КД по ц.б."},
                       {"ref_ln_sec", "Референс связанного КД по ц.б."}});
    // One query text serves the coupon, meeting and dividend grids. Each opens it under its own
    // key, because visible columns, captions and text handlers belong to the query's fields and
    // would clash on a shared one. In "sobranie" type "MT", name "Annual" and 20 May 2024 give "MT
    // Annual 20.05.2024"; empty parts leave their separating spaces.
    const QString details =
        QStringLiteral("select coalesce(ca_typ_ln, '') || ' ' || coalesce(ca_nam_ln, '') as ca_fullname_ln, "
                       "coalesce(c_t_code, '') || ' ' || coalesce(c_t_name, '') || ' ' || "
                       "coalesce(to_char(meeting_da, 'DD.MM.YYYY'), '') as sobranie, * from ol_advice_detl "
                       "where doc_id = :P0 order by ol_detl_id");
    TKVBQuery* coupon = OpenList(QStringLiteral("grCoupon"), details, {FAdviceDocId});
    // The handlers have to be set on the new query before ShowAdviceColumns attaches it, so the
    // grid shows dates without a time from the start.
    for (const char* date : {"event_date", "block_date", "unblock_da"})
        ShowDateColumn(coupon, date);
    ShowAdviceColumns(*Grid(QStringLiteral("grCoupon")), coupon,
                      {{"ca_ref_ln", "Референс связанного КД (КВБ)"},
                       {"ca_fullname_ln", "Тип связанного КД (КВБ)"},
                       {"face_value", "Номинал ценной бумаги"},
                       {"face_curr", "Валюта номинала"},
                       {"coupon_num", "Номер купона"},
                       {"corp_curr", "Валюта платежа"},
                       {"coupon_rat", "Ставка купона, %"},
                       {"coupon_val", "Размер купона на 1 ЦБ в валюте платежа"},
                       {"redem_vol", "Величина погашаемой части номинала, %"},
                       {"redem_val", "Величина погашаемой части номинала в валюте платежа"},
                       {"regis_name", "Регистратор / Уполномоченный депозитарий"},
                       {"pay_ag_nam", "Платежный агент"},
                       {"event_date", "Плановая дата выплаты Эмитентом"},
                       {"block_date", "Дата блокировки операций в КВБ"},
                       {"unblock_da", "Дата разблокировки операций в КВБ"}});
    TKVBQuery* meeting = OpenList(QStringLiteral("grMeeting"), details, {FAdviceDocId});
    ShowDateColumn(meeting, "meeting_da");
    ShowAdviceColumns(*Grid(QStringLiteral("grMeeting")), meeting,
                      {{"ca_ref_ln", "Референс связанного КД (КВБ)"},
                       {"ca_fullname_ln", "Тип связанного КД (КВБ)"},
                       {"regis_code", "Реестродержатель"},
                       {"regis_name", "Наименование реестродержателя"},
                       {"meeting_da", "Дата проведения собрания"}});
    ShowAdviceColumns(*Grid(QStringLiteral("grDividends")),
                      OpenList(QStringLiteral("grDividends"), details, {FAdviceDocId}),
                      {{"ca_ref_ln", "Референс связанного КД (КВБ)"},
                       {"ca_fullname_ln", "Тип связанного КД (КВБ)"},
                       {"dividend_p", "Период, за который выплачиваются дивиденды"},
                       {"sobranie", "Собрание, принявшее решение о выплате"},
                       {"receiver_t", "Получатель документов, подтверждающих права номинального держателя"},
                       {"receiver_n", "Получатель документов об освобождении от уплаты налогов"},
                       {"regis_name", "Реестродержатель"}});
    if (frmCaption) {
        frmCaption->ShowBody(body);
        frmCaption->SetGridDataSet(FAdviceDocId);
        frmCaption->pnInvestment->setVisible(!AdviceFieldText(body, "investment").isEmpty());
        // The linked corporate actions already stand in the first columns of the detail grids on
        // this page, so the heading does not repeat them.
        frmCaption->pnLinked->setVisible(false);
    }
    // The body holds a code, and display_values gives the wording for it from the group YESNO.
    const QString transfer = GetParamValue(QStringLiteral("select display_value from display_values where group_id = "
                                                          "'YESNO' and field_name = 'applied' and field_value = :P0"),
                                           {AdviceFieldText(body, "transf_pro")})
                                 .toString();
    Control<QLabel>(QStringLiteral("lbTransfer"))
        ->setText(QStringLiteral("Допустимо перечисление дохода через расчетный счет КВБ: ") + transfer);

    // The linked type is taken from the first detail row, in the same order by ol_detl_id as the
    // grids, so it belongs to the row at the top of them.
    const QString linkedType =
        GetParamValue(QStringLiteral("select ca_typ_ln from ol_advice_detl where doc_id = :P0 order by ol_detl_id "
                                     "limit 1"),
                      {FAdviceDocId}, {ftInteger})
            .toString();
    // The choice weighs the action's own code, the linked type and corp_add_t together. It has a
    // single value, so at most one of the three panels is visible: with Coupon, the meeting and
    // dividend panels are hidden although their lists were opened.
    FPanel = AdviceDetailPanel(code, linkedType, AdviceFieldText(body, "corp_add_t"));
    Control(QStringLiteral("pnCoupon"))->setVisible(FPanel == TAdviceDetailPanel::Coupon);
    Control(QStringLiteral("pnMeeting"))->setVisible(FPanel == TAdviceDetailPanel::Meeting);
    Control(QStringLiteral("pnDividends"))->setVisible(FPanel == TAdviceDetailPanel::Dividends);
    // Comes last because the panels shown or hidden above change how much room the page takes.
    CalcFormHeight();
}

// --- the rests ---

TfrmOLAdviceRest::TfrmOLAdviceRest(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
    // The names must match kRestFields. OpenBodyOrder uses both pointers without a check, so a
    // rename in the table has to be repeated here.
    lbMainCaption = Control<QLabel>(QStringLiteral("lbRest1"));
    mmTrust = Control<QPlainTextEdit>(QStringLiteral("mmTrust"));
    if (QWidget* updated = Control(QStringLiteral("lbUpdated")))
        updated->setVisible(false);
}

QString TfrmOLAdviceRest::SetSqlOrder()
{
    return QStringLiteral("select * from ol_advice where doc_id = %1").arg(DocID);
}

// Opens the rests of one type into the list of the given grid. The left joins keep a rest whose
// code has no wording and give it an empty text; they expect at most one display_values row per
// code, or the rest would appear twice.
void TfrmOLAdviceRest::OpenRests(const QString& grid, int restType)
{
    // The rows are chosen by the store's DocID when it is above zero, else by the page's own. This
    // is not AdviceDocId(), which the heading uses for the linked actions. The type is bound as
    // text.
    OpenList(grid,
             QStringLiteral("select r.*, coalesce(v.display_value, '') as provision_desc, "
                            "coalesce(p.display_value, '') as profit_desc from ol_advice_rests r "
                            "left join display_values v on v.group_id = 'OL' and v.field_name = 'provision' and "
                            "v.field_value = r.provision "
                            "left join display_values p on p.group_id = 'OL' and p.field_name = 'profit_typ' and "
                            "p.field_value = r.profit_typ "
                            "where r.doc_id = :P0 and r.rest_type = :P1 order by r.depo_acc_c, r.security_c"),
             {IntParam(QStringLiteral("DocID")) > 0 ? IntParam(QStringLiteral("DocID")) : DocID,
              QString::number(restType)});
}

void TfrmOLAdviceRest::OpenBodyOrder(int ADocID)
{
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    const TDataSet& body = tblOrder();
    // The position gives the type less one: type 3 is lists[2], which is grRest3 in pnRest3. The
    // order of the entries therefore matters.
    const struct
    {
        const char* grid;
        const char* panel;
    } lists[] = {{"grRest1", "pnRest1"}, {"grRest2", "pnRest2"}, {"grRest3", "pnRest3"},
                 {"grRest4", "pnRest4"}, {"grRest5", "pnRest5"}};
    for (int type = 1; type <= 5; ++type)
        OpenRests(QString::fromLatin1(lists[type - 1].grid), type);

    // The date and time in the caption come from the first rest of type 1. With no such rows both
    // stay empty, and MainRestsCaption gets two empty strings.
    TKVBQuery* main = List(QStringLiteral("grRest1"));
    QString restsDate;
    QString timeOfDay;
    if (main && !main->IsEmpty()) {
        main->First();
        restsDate = AdviceDateText(*main, "f_date");
        timeOfDay = AdviceFieldText(*main, "tf_date");
    }
    lbMainCaption->setText(MainRestsCaption(restsDate, timeOfDay));
    // The column keeps its place under profit_typ but shows the wording with the document's number
    // and date, read from other columns of the same row. The function captures nothing, so it does
    // not depend on the page staying alive.
    ShowColumnAs(main, "profit_typ", [](const TDataSet& row) {
        return ProfitTypeText(AdviceFieldText(row, "profit_desc"), AdviceFieldText(row, "doc_num"),
                              AdviceDateText(row, "doc_date"));
    });
    ShowAdviceColumns(*Grid(QStringLiteral("grRest1")), main,
                      {{"provision_desc", "Предоставление депонентом в КВБ списка владельцев ценных бумаг / "
                                          "учредителей доверительного управления по счету"},
                       {"depo_acc_c", "Номер счета депо в КВБ"},
                       {"security_c", "Депозитарный код ценных бумаг"},
                       {"short_name", "Краткое наименование ценных бумаг"},
                       {"state_regi", "Рег. номер ценных бумаг"},
                       {"rest", "Остаток"},
                       {"profit_typ", "Получение дохода по ценным бумагам"}});
    TKVBQuery* encumbered = List(QStringLiteral("grRest2"));
    // The handler of display_va reads display_va itself. That works as long as AsString returns
    // the stored value and does not go through OnGetText, or the handler would call itself without
    // end.
    ShowColumnAs(encumbered, "display_va", [](const TDataSet& row) {
        return EncumbranceText(AdviceFieldText(row, "display_va"), AdviceFieldText(row, "contr_d_id"),
                               AdviceDateText(row, "create_dat"), AdviceFieldText(row, "reg_no"));
    });
    ShowAdviceColumns(*Grid(QStringLiteral("grRest2")), encumbered,
                      {{"depo_acc_c", "Номер счета депо в КВБ"},
                       {"security_c", "Депозитарный код ценных бумаг"},
                       {"short_name", "Краткое наименование ценных бумаг"},
                       {"state_regi", "Рег. номер ценных бумаг"},
                       {"rest", "Остаток"},
                       {"display_va", "Вид обременения"}});
    TKVBQuery* unclear = List(QStringLiteral("grRest3"));
    // Here reestr_dat shows the registry date together with the operation's number, while in the
    // fourth list the same column shows just the date. Each list has its own query, so the two
    // handlers do not disturb each other.
    ShowColumnAs(unclear, "reestr_dat", [](const TDataSet& row) {
        return RegistryOperationText(AdviceDateText(row, "reestr_dat"), AdviceFieldText(row, "reestr_ope"));
    });
    ShowDateColumn(unclear, "kvb_date");
    ShowAdviceColumns(*Grid(QStringLiteral("grRest3")), unclear,
                      {{"depo_acc_c", "Номер счета депо в КВБ"},
                       {"security_c", "Депозитарный код ценных бумаг"},
                       {"short_name", "Краткое наименование ценных бумаг"},
                       {"state_regi", "Рег. номер"},
                       {"reestr_dat", "Дата/время операции в реестре/другом депозитарии, № операции"},
                       {"kvb_date", "Дата операции в КВБ"},
                       {"base_on", "Основания операции"},
                       {"contragent", "Краткое наименование Контрагента"}});
    TKVBQuery* moved = List(QStringLiteral("grRest4"));
    ShowDateColumn(moved, "kvb_date");
    ShowDateColumn(moved, "reestr_dat");
    // The outgoing number and the date of the order share one column; create_dat is not listed
    // below, so it is seen just as part of this text.
    ShowColumnAs(moved, "contr_d_id", [](const TDataSet& row) {
        return OrderNumDateText(AdviceFieldText(row, "contr_d_id"), AdviceDateText(row, "create_dat"));
    });
    ShowAdviceColumns(*Grid(QStringLiteral("grRest4")), moved,
                      {{"depo_acc_c", "Номер счета депо в КВБ"},
                       {"kvb_date", "Дата исполнения поручения"},
                       {"security_c", "Депозитарный код ценных бумаг"},
                       {"short_name", "Краткое наименование ценных бумаг"},
                       {"state_regi", "Рег. номер"},
                       {"contr_d_id", "Исходящий номер и дата поручения"},
                       {"reestr_dat", "Дата операции в реестре"},
                       {"orders_typ", "Код операции"},
                       {"rest", "Количество"}});
    // No column needs a text of its own here, so the list goes straight to its grid as it was
    // opened.
    ShowAdviceColumns(*Grid(QStringLiteral("grRest5")), List(QStringLiteral("grRest5")),
                      {{"depo_acc_c", "Номер счета депо в КВБ"},
                       {"security_c", "Депозитарный код ценных бумаг"},
                       {"short_name", "Краткое наименование ценных бумаг"},
                       {"state_regi", "Рег. номер"},
                       {"rest", "Суммарный остаток на счете депо"},
                       {"open_rest", "Раскрыто по владельцам"},
                       {"open_hrest", "На счетах владельцев и доверит. управляющих"},
                       {"open_nrest", "Не раскрытый остаток на счетах номин. держ.  3 и более уровня"},
                       {"diff_rest", "Не предоставлены данные по счету депо"}});
    // Starts from 2: the panel of the main rests stays visible even when empty, as it carries the
    // main caption. The others are shown just when their list has rows, and are set again at each
    // opening.
    for (int type = 2; type <= 5; ++type) {
        const TKVBQuery* rows = List(QString::fromLatin1(lists[type - 1].grid));
        Control(QString::fromLatin1(lists[type - 1].panel))->setVisible(rows && !rows->IsEmpty());
    }
    if (frmCaption) {
        frmCaption->ShowBody(body);
        frmCaption->SetGridDataSet(AdviceDocId());
    }
    mmTrust->setPlainText(TrustMemoText(AdviceFieldText(body, "trust_fl")));
    CalcFormHeight();
}

// --- the requisites ---

TfrmOLAdviceReqv::TfrmOLAdviceReqv(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
    frmRuble = Control<TfrmRubleRequisitions2>(QStringLiteral("frmRuble"));
    frmCurrency = Control<TfrmCurrencyReq2>(QStringLiteral("frmCurrency"));
    // The frames are general ones that can be edited elsewhere, so editing is switched off here.
    // They are used without a null check, which ties their names to kReqvFields.
    frmRuble->SetFrameReadOnly(true);
    frmCurrency->SetFrameReadOnly(true);
    if (QWidget* updated = Control(QStringLiteral("lbUpdated")))
        updated->setVisible(false);
}

void TfrmOLAdviceReqv::OpenBodyOrder(int ADocID)
{
    // The notification's row heads the page.
    TableName = QStringLiteral("ol_advice");
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    // A list already open under this key is reused, and the query runs just when there is none.
    // CloseData empties FLists, so the opening after it reads the requisites anew.
    TKVBQuery* reqv = List(QStringLiteral("grReqv"));
    if (!reqv)
        reqv = OpenList(QStringLiteral("grReqv"),
                        QStringLiteral("select r.* from ol_advice_reqv r where r.doc_id = :P0 order by r.ol_reqv_id"),
                        {AdviceDocId()});
    ShowAdviceColumns(*Grid(QStringLiteral("grReqv")), reqv,
                      {{"depo_acc_c", "Номер счета депо"},
                       {"pay_name", "Получатель"},
                       {"bank_name", "Банк получателя"},
                       {"pay_accoun", "Счет получателя"}});
    // The grid and both frames share one query and so one current record; moving that record is
    // enough to change what the frames show.
    frmRuble->SetDataSet(reqv);
    frmCurrency->SetDataSet(reqv);
    // The grid's selection model is made anew with its rows: follow the current one.
    QObject::disconnect(FScroll);
    FScroll = QObject::connect(Grid(QStringLiteral("grReqv"))->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex& index) {
                         // The list is looked up again at each move and not captured, since the
                         // query may have been replaced or closed after the connection was made.
                         TKVBQuery* rows = List(QStringLiteral("grReqv"));
                         const int row = Grid(QStringLiteral("grReqv"))->DataSetRow(index);
                         // Grid rows count from 0 and records from 1, so row 0 becomes record 1. A
                         // negative row means that the index points at no record, and the current
                         // one is then kept.
                         if (rows && row >= 0)
                             rows->SetRecNo(row + 1);
                         RequisitesScrolled();
                     });
    if (!reqv->IsEmpty())
        reqv->First();
    // Called directly because an empty list, or a selection that does not change, sends no signal,
    // and the choice of the frame must be made even then.
    RequisitesScrolled();
    if (frmCaption) {
        frmCaption->ShowBody(tblOrder());
        frmCaption->SetGridDataSet(AdviceDocId());
    }
}

// Picks the frame by the currency of the current record, so the record has to be moved before this
// is called.
void TfrmOLAdviceReqv::RequisitesScrolled()
{
    const TKVBQuery* reqv = List(QStringLiteral("grReqv"));
    // With no list or no rows the rouble frame is shown as the default. Testing emptiness first
    // keeps the currency from being read where there is no record.
    const bool rouble = !reqv || reqv->IsEmpty() ||
                        RequisitesFrameFor(AdviceFieldText(*reqv, "currency_c")) == TRequisitesFrame::Rouble;
    frmRuble->setVisible(rouble);
    frmCurrency->setVisible(!rouble);
}

// --- the format ---

TfrmOLAdviceFormat::TfrmOLAdviceFormat(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
}

void TfrmOLAdviceFormat::OpenBodyOrder(int ADocID)
{
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    // The column named order is in quotes because the bare word is an SQL keyword. Rows with an
    // equal order fall back to ol_field_id, so their sequence stays the same between openings.
    TKVBQuery* fields =
        OpenList(QStringLiteral("grFormat"),
                 QStringLiteral("select * from ol_advice_fields where doc_id = :P0 order by \"order\", ol_field_id"),
                 {AdviceDocId()});
    // The lambda copies the pointer held by the loop variable, so each column reads its own field.
    // The literals last for the whole run, longer than the query.
    for (const char* code : {"jury_res", "pers_res", "jury_nres", "pers_nres"})
        ShowColumnAs(fields, code, [code](const TDataSet& row) { return FormatCodeText(AdviceFieldText(row, code)); });
    ShowAdviceColumns(*Grid(QStringLiteral("grFormat")), fields,
                      {{"reg_field_", "Наименование полей"},
                       {"jury_res", "Юр.лица - резиденты"},
                       {"pers_res", "Физ.лица - резиденты"},
                       {"jury_nres", "Юр.лица - нерезиденты"},
                       {"pers_nres", "Физ.лица - нерезиденты"},
                       {"block_name", "Наименование блока"}});
    if (frmCaption) {
        frmCaption->ShowBody(tblOrder());
        frmCaption->SetGridDataSet(AdviceDocId());
    }
}

// --- the registered list's heading ---

TfrmOLAdviceList::TfrmOLAdviceList(TPageDescription description, QWidget* parent)
    : TfrmOLAdvicePage(std::move(description), parent)
{
}

// The body row gives the heading its texts, and the linked actions come by the notification's id,
// which may differ from ADocID.
void TfrmOLAdviceList::OpenBodyOrder(int ADocID)
{
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    if (frmCaption) {
        frmCaption->ShowBody(tblOrder());
        frmCaption->SetGridDataSet(AdviceDocId());
    }
}

// The id has to be one of those in kTables_OwnerListAdvicePages, written exactly as there.
TPageDescription OwnerListAdviceDescription(const QString& id)
{
    return ReadPageDescription(kTables_OwnerListAdvicePages, id);
}

void RegisterOwnerListAdvicePages(TOrderEditorFactory& registry)
{
    // The same id is given twice on each line below, once as the registry key and once to find the
    // description. The two must agree, or a page class would be built from the panels of another
    // page and miss the controls it looks up by name.
    const auto add = [&registry](const char* id, TOrderViewClass page) {
        registry.RegisterEditorOnce(QString::fromLatin1(id), std::move(page));
    };
    add("ol_advice_title", DescribedPageClass<TfrmOLAdviceTitle>(OwnerListAdviceDescription(QStringLiteral("ol_advice_title"))));
    add("ol_advice_rest", DescribedPageClass<TfrmOLAdviceRest>(OwnerListAdviceDescription(QStringLiteral("ol_advice_rest"))));
    add("ol_advice_reqv", DescribedPageClass<TfrmOLAdviceReqv>(OwnerListAdviceDescription(QStringLiteral("ol_advice_reqv"))));
    add("ol_advice_format",
        DescribedPageClass<TfrmOLAdviceFormat>(OwnerListAdviceDescription(QStringLiteral("ol_advice_format"))));
    add("ol_advice_list", DescribedPageClass<TfrmOLAdviceList>(OwnerListAdviceDescription(QStringLiteral("ol_advice_list"))));
}
