/*
 * Lets the user cover liabilities with securities in three linked grids: liabilities, usable
 * balances and the basket. Opening the page creates temporary work tables, and the grids read them
 * through read-only queries; edits go through TBasketWorkTables, after which RefreshGrids rereads
 * everything. Scrolling the liabilities reopens the other two grids for the current row. Changes
 * stay in the work tables until UpdateEdit commits them, and orders are made only from what is
 * committed. CloseData closes the queries and then drops the tables.
 */
#include "pages/transit/basket/BsktCalcBodyPage.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FilteredGrid.h"
#include "exchange/web/WSUtils.h"
#include "pages/transit/basket/BasketOrderMaker.h"
#include "pages/transit/basket/FormQuantityEdit.h"
#include "pages/transit/basket/WarningRowDelegate.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// The layout made here must stay a QVBoxLayout, because the page's constructor casts to that type
// before adding its controls. Zero margins let the splitters reach the edges of the panel.
QWidget* NewBasketPageHost(QWidget* parent)
{
    auto* frame = new QWidget(parent);
    new QVBoxLayout(frame);
    frame->layout()->setContentsMargins(0, 0, 0, 0);
    return frame;
}

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Window positions are read and written under this name, so changing it would make the page ignore
// layouts already saved.
const char kPageName_BsktCalcBody[] = "FrameBsktCalcBody";

const TPanelDesc kBodyPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
};

// The page's controls are laid out by the page itself: three grids in splitters.
const TFieldDesc kBodyFields[] = {
    {.name = "frmBasket", .kind = Frame, .panel = "pnMain", .order = 10,
     .make = NewBasketPageHost,
     .stretch = true},
};

const TPageTable kBodyPage{.id = "bsktcalc_body",
                           .table = "clc_basket_calc",
                           .tabCaption = "Обязательства и корзина",
                           .panels = kBodyPanels,
                           .fields = kBodyFields};

const TPageTable* const kTables_BsktCalcBody[] = {&kBodyPage};

// Pairs a field of a grid's query with its caption. A field without an entry is hidden by
// ApplyColumns, and an entry whose field is not in the query has no effect.
struct TColumnDesc
{
    const char* field;
    const char* caption;
};

const TColumnDesc kLiabilityColumns[] = {{"pay_sum", "Сумма обязательств"},
                                         {"credit_sum", "Нетто позиция по величине кредита"},
                                         {"depo_acc_code", "Счет"},
                                         {"section_code", "Раздел"},
                                         {"bskt_sum", "Сумма корзины"}};
const TColumnDesc kRestColumns[] = {{"security_code", "Код ц.б. в Депозитарии"},
                                    {"depo_acc_code", "Счет депо"},
                                    {"section_code", "Раздел счета"},
                                    {"rest_full", "Остаток (всего)"},
                                    {"rest_for_use", "Остаток (доступная часть)"},
                                    {"rest_sum", "Стоимость остатка (доступная часть)"}};
const TColumnDesc kBasketColumns[] = {{"security_code", "Код ц.б. в Депозитарии"},
                                      {"depo_acc_code", "Счет депо"},
                                      {"section_code", "Раздел счета"},
                                      {"quantity", "Остаток (включаемая часть)"},
                                      {"cost", "Стоимость остатка (включаемой части)"}};

// The captions of the columns shown; the other fields (ids, the warning mark) hidden.
template <size_t N>
void ApplyColumns(TKVBADOQuery& query, const TColumnDesc (&columns)[N])
{
    // Every field is hidden first and shown again only on a match, so a column added to the SQL
    // stays invisible until it gets an entry in the table. The order of columns follows the query,
    // not the table. Names are compared without regard to case.
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField& field = query.Fields(i);
        field.SetVisible(false);
        for (const TColumnDesc& column : columns)
            if (field.FieldName().compare(QString::fromLatin1(column.field), Qt::CaseInsensitive) == 0) {
                field.SetVisible(true);
                field.SetDisplayLabel(QString::fromUtf8(column.caption));
            }
    }
}

// The grid shows the query's visible fields anew: the columns are taken when the grid is given its dataset.
void Rebind(TFiltereddxDBGrid& grid, TKVBADOQuery& query)
{
    grid.SetDataSet(nullptr);
    grid.SetDataSet(&query);
    grid.resizeColumnsToContents();
}

// The new grid is handed back through the reference parameter, the enclosing panel as the result.
// The panel carries a vertical layout to which the caller may append, as the constructor does with
// the note under the balances.
QWidget* Titled(QWidget* parent, const QString& name, const QString& title, TFiltereddxDBGrid*& grid,
                const QString& gridName)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(title, panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    grid = new TFiltereddxDBGrid(panel);
    grid->setObjectName(gridName);
    // Cells cannot be edited in place; quantities change only through the buttons, which keeps the
    // work tables and the grids in step.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid, 1);
    return panel;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TPageDescription BsktCalcBodyPageDescription()
{
    return ReadPageDescription(kTables_BsktCalcBody, QStringLiteral("bsktcalc_body"));
}

TFrameBsktCalcBody::TFrameBsktCalcBody(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FLiability(std::make_unique<TKVBADOQuery>())
    , FRest(std::make_unique<TKVBADOQuery>())
    , FBasket(std::make_unique<TKVBADOQuery>())
    , FRestsSource([](const QString& account, const QString& sectionType) {
        // The default source asks the web service, with a new service object for each call;
        // RefreshRests receives it as a function and does not depend on the service itself.
        TWebService service;
        return service.GetRestsRepo(account, sectionType);
    })
{
    QWidget* frame = Control(QStringLiteral("frmBasket"));
    // The cast relies on NewBasketPageHost having installed a QVBoxLayout on this frame.
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());

    grpParams = new QGroupBox(QStringLiteral("Параметры корзины"), frame);
    grpParams->setObjectName(QStringLiteral("grpParams"));
    auto* params = new QHBoxLayout(grpParams);
    btnGetRepoRest = Button(grpParams, "btnGetRepoRest", QStringLiteral("Обновить остатки"));
    btnCreateOrder = Button(grpParams, "btnCreateOrder", QStringLiteral("Поручения по корзинам"));
    params->addWidget(btnGetRepoRest);
    params->addWidget(btnCreateOrder);
    params->addStretch();
    layout->addWidget(grpParams);

    splLiability = new QSplitter(Qt::Vertical, frame);
    splLiability->setObjectName(QStringLiteral("splLiability"));
    pnlLiability = Titled(splLiability, QStringLiteral("pnlLiability"), QStringLiteral("Перечень обязательств"),
                          grdLiability, QStringLiteral("grdLiability"));
    // A widget created with a splitter as parent becomes its next pane, so the order of creation
    // sets the order on screen: the liabilities on top, then this splitter with balances, buttons
    // and basket from left to right.
    splRest = new QSplitter(Qt::Horizontal, splLiability);
    splRest->setObjectName(QStringLiteral("splRest"));
    pnlRest = Titled(splRest, QStringLiteral("pnlRest"), QStringLiteral("Остатки"), grdRest, QStringLiteral("grdRest"));
    lbRestNote = new QLabel(QStringLiteral("Остатки приведены с учетом допустимости использования для формирования "
                                           "корзины и ограничений, предоставленных Банком России"),
                            pnlRest);
    lbRestNote->setObjectName(QStringLiteral("lbRestNote"));
    lbRestNote->setWordWrap(true);
    pnlRest->layout()->addWidget(lbRestNote);

    pnlBasketButtons = new QWidget(splRest);
    pnlBasketButtons->setObjectName(QStringLiteral("pnlBasketButtons"));
    auto* buttons = new QVBoxLayout(pnlBasketButtons);
    buttons->addStretch();
    btnAddToBasket = Button(pnlBasketButtons, "btnAddToBasket", QStringLiteral(">"));
    btnDeleteFromBasket = Button(pnlBasketButtons, "btnDeleteFromBasket", QStringLiteral("<"));
    btnFillBasket = Button(pnlBasketButtons, "btnFillBasket", QStringLiteral(">>"));
    btnClearBasket = Button(pnlBasketButtons, "btnClearBasket", QStringLiteral("<<"));
    for (QPushButton* button : {btnAddToBasket, btnDeleteFromBasket, btnFillBasket, btnClearBasket}) {
        button->setMaximumWidth(48);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    Titled(splRest, QStringLiteral("pnlBasket"), QStringLiteral("Корзина"), grdBasket, QStringLiteral("grdBasket"));
    // Pane 2 is the basket and pane 1 below is the lower half; they take the extra space when the
    // window grows. Adding a pane earlier would shift these indexes.
    splRest->setStretchFactor(2, 1);
    splLiability->setStretchFactor(1, 1);
    layout->addWidget(splLiability, 1);

    // The delegates get a function rather than the flag's value, so they see the current
    // FPaintBasketGrid each time they ask, without being made again after a refresh.
    for (TFiltereddxDBGrid* grid : {grdLiability, grdRest, grdBasket})
        grid->setItemDelegate(new TWarningRowDelegate(*grid, [this] { return FPaintBasketGrid; }, grid));

    connect(btnGetRepoRest, &QPushButton::clicked, this, &TFrameBsktCalcBody::btnGetRepoRestClick);
    connect(btnCreateOrder, &QPushButton::clicked, this, &TFrameBsktCalcBody::btnCreateOrderClick);
    connect(btnAddToBasket, &QPushButton::clicked, this, &TFrameBsktCalcBody::btnAddToBasketClick);
    connect(btnDeleteFromBasket, &QPushButton::clicked, this, &TFrameBsktCalcBody::btnDeleteFromBasketClick);
    connect(btnFillBasket, &QPushButton::clicked, this, &TFrameBsktCalcBody::btnFillBasketClick);
    connect(btnClearBasket, &QPushButton::clicked, this, &TFrameBsktCalcBody::btnClearBasketClick);
    // From here on each move to another liability reloads the balances and the basket.
    // RefreshGrids takes this hook off and sets it again.
    FLiability->AfterScroll = [this](TDataSet&) { ReopenDetails(); };
}

TFrameBsktCalcBody::~TFrameBsktCalcBody()
{
    // The hooks are released first, so that closing the queries cannot call ReopenDetails on a
    // page being destroyed. An exception must not leave a destructor, as that would end the
    // program, hence the catch around CloseData.
    Unhook();
    FLiability->AfterScroll = nullptr;
    try {
        CloseData();
    } catch (const std::exception&) {
        // A page that cannot close its tables cleanly goes all the same.
    }
}

QString TFrameBsktCalcBody::SetSqlOrder()
{
    return QStringLiteral("select * from clc_basket_calc where doc_id = %1").arg(DocID);
}

void TFrameBsktCalcBody::OpenBodyOrder(int ADocID)
{
    // Set before the base class opens the row, because SetSqlOrder writes DocID into its
    // statement.
    DocID = ADocID;
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    RestoreLayout();
    FShowDateWarning = true;
    // Warning colours stay off until the balances have been fetched in this session;
    // btnGetRepoRestClick switches them on.
    FPaintBasketGrid = false;
    // Once the calculation is processed its orders exist, so refreshing, ordering and the basket
    // buttons are disabled; the grids can still be viewed.
    const bool processed = GetDocStatus(ADocID) == TDocStatus::dsPRCSD;
    btnGetRepoRest->setEnabled(!processed);
    btnCreateOrder->setEnabled(!processed);
    pnlBasketButtons->setEnabled(!processed);

    // The work tables must exist before the queries below are opened, since their statements read
    // them. FTablesMade then allows UpdateEdit to commit and CloseData to drop.
    TBasketWorkTables::Create(ADocID);
    FTablesMade = true;
    // Zero stands for a calculation without a row; the liabilities query is then opened with 0 as
    // its document.
    FDealsInfoDocId = tblOrder().IsEmpty() ? 0 : tblOrder().FieldByName(QStringLiteral("doc_id_deals_info")).AsInteger();
    for (TKVBADOQuery* query : {FLiability.get(), FRest.get(), FBasket.get()}) {
        query->Close();
        // Temporary tables are visible only on the connection that created them, so the queries
        // must run on the thread's own connection.
        query->SetConnection(ThreadDU().prior());
        query->SetReadOnly(true);
    }
    FLiability->SetSQLText(TBasketWorkTables::LiabilitiesSql());
    FRest->SetSQLText(TBasketWorkTables::RestsSql());
    FBasket->SetSQLText(TBasketWorkTables::BasketSql());
    RefreshGrids();
    // Cleared last, so that nothing done while opening counts as a user's change.
    Modified = false;
}

int TFrameBsktCalcBody::CurrentId(const TKVBADOQuery& query) const
{
    // Zero means "no row" for a closed or an empty query; the button handlers stop on it and the
    // reopening code skips its Locate.
    if (!query.Active() || query.IsEmpty())
        return 0;
    return query.FieldByName(QStringLiteral("id")).AsInteger();
}

void TFrameBsktCalcBody::ReopenDetails()
{
    const int liability = CurrentId(*FLiability);
    for (TKVBADOQuery* query : {FRest.get(), FBasket.get()}) {
        // The id is taken before Close, while the query still has a current row. After reopening,
        // the cursor returns to it if the row is still there, so repeated clicks act on the same
        // line.
        const int keep = CurrentId(*query);
        query->Close();
        // Without a current liability the parameter is 0 and both queries are opened with it,
        // instead of keeping the rows of the liability shown before.
        query->ParamByName(QStringLiteral("P0")).Value = liability;
        query->Open();
        if (keep > 0)
            query->Locate(QStringLiteral("id"), keep);
    }
    // Captions and visibility are set after the reopening and before Rebind, because the grid
    // takes its columns at the moment it gets the dataset.
    ApplyColumns(*FRest, kRestColumns);
    ApplyColumns(*FBasket, kBasketColumns);
    Rebind(*grdRest, *FRest);
    Rebind(*grdBasket, *FBasket);
}

void TFrameBsktCalcBody::RefreshGrids()
{
    const int keep = CurrentId(*FLiability);
    // Open and Locate both move the cursor, and with the hook in place each move could reopen the
    // details. It is off during the reload, and ReopenDetails runs once at the end.
    FLiability->AfterScroll = nullptr;
    FLiability->Close();
    FLiability->ParamByName(QStringLiteral("P0")).Value = FDealsInfoDocId;
    FLiability->Open();
    if (keep > 0)
        FLiability->Locate(QStringLiteral("id"), keep);
    ApplyColumns(*FLiability, kLiabilityColumns);
    Rebind(*grdLiability, *FLiability);
    FLiability->AfterScroll = [this](TDataSet&) { ReopenDetails(); };
    ReopenDetails();
}

void TFrameBsktCalcBody::btnGetRepoRestClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const TBasketWorkTables::TRefreshResult result = TBasketWorkTables::RefreshRests(DocID, FRestsSource);
        // The normal cursor comes back before any message is shown, so the user does not answer a
        // dialog under the wait cursor.
        QApplication::restoreOverrideCursor();
        // Turned on before the messages, since the second one tells the user that outdated lines
        // are highlighted. The two results are independent, so both messages may appear.
        FPaintBasketGrid = true;
        if (result.rests == 0)
            LogMsgInfo(QStringLiteral("Отсутствуют данные по ценам для остатков ц.б. на ваших счетах.\n\rЭто может быть "
                                      "в случае, если ц.б. на ваших счетах не вошли в список с ценами от Банка России, "
                                      "либо Банк России не предоставил информацию о ценах на текущий день в целом."));
        if (result.staleLines > 0)
            LogMsgInfo(QStringLiteral("По некоторым из выпусков в корзине остатки уже не актуальны. Соответствующие "
                                      "строки выделены цветом."));
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        LogMsgWarning(QString::fromUtf8(e.what()));
    }
    // Runs after a failure as well: balances received before the error remain in the work tables
    // and the grids have to show them. Modified is not touched, as fetching balances is not
    // counted as an edit of the basket.
    RefreshGrids();
}

void TFrameBsktCalcBody::RunBasketCommand(const std::function<void()>& command)
{
    try {
        command();
        // Set only when the command returned normally; a command that threw gives a warning and
        // leaves the flag as it was. The grids are reread in both cases.
        Modified = true;
    } catch (const std::exception& e) {
        LogMsgWarning(QString::fromUtf8(e.what()));
    }
    RefreshGrids();
}

void TFrameBsktCalcBody::btnAddToBasketClick()
{
    const int rest = CurrentId(*FRest);
    const int liability = CurrentId(*FLiability);
    // Both ids are read before the dialog opens, and a missing balance or liability ends the click
    // silently.
    if (rest <= 0 || liability <= 0)
        return;
    TFormQuantityEdit dialog(this);
    // The bound is the usable part of the balance, not its full amount: with 500 in total and 300
    // usable, the dialog is given 300.
    dialog.SetMaxQuantity(FRest->FieldByName(QStringLiteral("rest_for_use")).AsString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    RunBasketCommand([&] { TBasketWorkTables::AddToBasket(rest, liability, dialog.Quantity()); });
}

void TFrameBsktCalcBody::btnDeleteFromBasketClick()
{
    const int line = CurrentId(*FBasket);
    const int liability = CurrentId(*FLiability);
    if (line <= 0 || liability <= 0)
        return;
    TFormQuantityEdit dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The lambda may capture by reference because RunBasketCommand calls it at once, while the
    // dialog and the ids are still alive.
    RunBasketCommand([&] { TBasketWorkTables::TakeFromBasket(line, liability, dialog.Quantity()); });
}

void TFrameBsktCalcBody::btnFillBasketClick()
{
    const int liability = CurrentId(*FLiability);
    // Nothing to fill from when no balances are shown; leaving here keeps Modified from being set
    // by a command without effect.
    if (liability <= 0 || !FRest->Active() || FRest->IsEmpty())
        return;
    RunBasketCommand([&] { TBasketWorkTables::FillBasket(liability); });
}

void TFrameBsktCalcBody::btnClearBasketClick()
{
    const int liability = CurrentId(*FLiability);
    if (liability <= 0 || !FBasket->Active() || FBasket->IsEmpty())
        return;
    RunBasketCommand([&] { TBasketWorkTables::ClearBasket(liability); });
}

void TFrameBsktCalcBody::btnCreateOrderClick()
{
    try {
        // The orders are built from the stored baskets, not from the work tables, so pending edits
        // must be saved first. Declining to save ends the operation, because the orders would not
        // match what the grids show.
        if (IsModified()) {
            if (!LogMsgYesNo(QStringLiteral("Данные корзины были изменены! Сохранить?")))
                return;
            UpdateEdit();
        }
        if (!TBasketOrderMaker::HasRights()) {
            LogMsgWarning(QStringLiteral("У Вас нет прав для совершения этой операции."));
            return;
        }
        TBasketOrderMaker maker(DocID);
        // The user is asked because processing closes the calculation: its buttons are disabled
        // afterwards and the remaining baskets can no longer be filled here.
        if (maker.HasUnfilledLiabilities()
            && !LogMsgYesNo(QStringLiteral("Не по всем обязательствам заполнена корзина. Заполнить позже будет "
                                           "невозможно. Формировать поручения по заполненным корзинам?")))
            return;
        // An empty result means there were no stored lines; no order was made and the status did
        // not change, so the window stays open.
        if (maker.MakeOrders(Clock::now().date()).isEmpty())
            return;
        LogMsgInfo(QStringLiteral("Поручения сформированы! Текущий документ будет переоткрыт."));
        // The reopening is requested before this window is closed, while DocID can still be read
        // from the page.
        GetAfterItOpenDoc().AfterItOpenDoc(DocID, false);
        if (auto* window = qobject_cast<QDialog*>(this->window()))
            window->done(QDialog::Rejected);
    } catch (const std::exception& e) {
        LogMsgWarning(QString::fromUtf8(e.what()));
    }
}

void TFrameBsktCalcBody::UpdateEdit()
{
    // The base class saves its own part first. The baskets are then committed only if the work
    // tables exist and the document may be edited; Modified is cleared only when neither step
    // threw.
    TfrmDescribedPage::UpdateEdit();
    if (FTablesMade && !OrderReadOnly())
        TBasketWorkTables::CommitBaskets(DocID);
    Modified = false;
}

void TFrameBsktCalcBody::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    if (!FShowDateWarning || DocID <= 0)
        return;
    // Cleared before the check, so the question is settled once per opening, whatever the answer;
    // later returns to the tab do not repeat the message.
    FShowDateWarning = false;
    const QDate date = GetParamValue(QStringLiteral("select doc_date from documents where doc_id = cast(:P0 as integer)"),
                                     {DocID})
                           .toDateTime()
                           .date();
    // Only a document still in editing with a valid earlier date is reported: one dated yesterday
    // gives the message, one dated today does not.
    if (GetDocStatus(DocID) == TDocStatus::dsEdit && date.isValid() && date < Clock::now().date())
        LogMsgInfo(QStringLiteral("Данный документ был сформирован не сегодня и, возможно, уже потерял актуальность!"));
}

void TFrameBsktCalcBody::CloseData()
{
    TfrmDescribedPage::CloseData();
    // The layout is saved while the grids still have their datasets, before the queries are
    // closed.
    StoreLayout();
    for (TKVBADOQuery* query : {FLiability.get(), FRest.get(), FBasket.get()})
        if (query && query->Active())
            query->Close();
    if (FTablesMade) {
        // The flag is reset before Drop, so a second CloseData, such as the one from the
        // destructor, does not try to drop again even if this call throws. The queries are closed
        // above because they read these tables.
        FTablesMade = false;
        TBasketWorkTables::Drop();
    }
}

void TFrameBsktCalcBody::RestoreLayout()
{
    try {
        TWindowPositionStore store(QString::fromLatin1(kPageName_BsktCalcBody));
        const int height = store.GetPBNID(QStringLiteral("pnlLiabilityHeight"), 250);
        const int width = store.GetPBNID(QStringLiteral("pnlRestWidth"), 390);
        // The second pane gets what is left, but at least 100: with a saved height of 250, a
        // splitter of 600 gives 250 and 350, and one of 300 gives 250 and 100. The row below works
        // the same way, with 56 kept for the buttons.
        splLiability->setSizes({height, std::max(100, splLiability->height() - height)});
        splRest->setSizes({width, 56, std::max(100, splRest->width() - width - 56)});
        const QString file = GetGridSettingsFileName();
        // Section names are assigned before loading because they tell each grid where its settings
        // lie in the shared file. StoreLayout skips grids whose name is still empty, that is, when
        // the page was never opened.
        grdLiability->SetIniSectionName(QStringLiteral("FrameBsktCalcBody\\grdLiability"));
        grdRest->SetIniSectionName(QStringLiteral("FrameBsktCalcBody\\grdRest"));
        grdBasket->SetIniSectionName(QStringLiteral("FrameBsktCalcBody\\grdBasket"));
        for (TFiltereddxDBGrid* grid : {grdLiability, grdRest, grdBasket})
            grid->LoadFromIniFile(file);
    } catch (const std::exception&) {
        // A layout that cannot be read leaves the page as it is made.
    }
}

void TFrameBsktCalcBody::StoreLayout()
{
    try {
        TWindowPositionStore store(QString::fromLatin1(kPageName_BsktCalcBody));
        // The sizes of the panels are stored, under the same keys and in the same units that
        // RestoreLayout passes to the splitters.
        store.SetPBNI(QStringLiteral("pnlLiabilityHeight"), pnlLiability->height());
        store.SetPBNI(QStringLiteral("pnlRestWidth"), pnlRest->width());
        store.UpdateFile();
        const QString file = GetGridSettingsFileName();
        for (TFiltereddxDBGrid* grid : {grdLiability, grdRest, grdBasket})
            if (!grid->IniSectionName().isEmpty())
                grid->SaveToIniFile(file);
    } catch (const std::exception&) {
        // A layout that cannot be written is not worth a message on closing.
    }
}
