/*
 * Runs the editor window of one document: it fills a parameter store shared with the pages, puts
 * each page of the document's view list on a tab, and passes tool bar, menu, check, save and close
 * actions on to those pages. EditOrder has to run first, because the store it fills decides the
 * read-only state, the tool bars, the caption and the settings key. A save goes through the syntax
 * checks and the pages' validity checks before all pages are written in one transaction. Closing
 * passes through done(), which saves first and keeps the window open when that is refused or
 * fails.
 */
#include "editing/window/EditOrder.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "documents/codes/ZeltTypesExt.h"
#include "documents/files/ExchangeXml.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/OrderFormatCheck.h"
#include "documents/orderlist/ProxyQuery.h"
#include "documents/reference/AdviceProvision.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/reference/CrediDealStatus.h"
#include "documents/reference/ReferenceQuery.h"
#include "documents/reference/RepozitCheckInfo.h"
#include "documents/rights/DocRights.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/controls/TabOrder.h"
#include "editing/controls/WaitCursor.h"
#include "editing/forms/FitControlHeights.h"
#include "editing/ports/MainWindowActions.h"
#include "editing/window/BaseOrderView.h"
#include "editing/window/EditOrderCommands.h"
#include "editing/window/EditOrderRules.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The copy of a directory item keeps the main window's action, its tag and
// whether the page or the main menu lets it show.
const char* const kSourceAction = "zeltSourceAction";
const char* const kTag_EditOrder = "zeltTag";
const char* const kAllowed = "zeltAllowed";

// Null for a separator, which is stored with a null action, so callers test the result.
QAction* SourceOf(const QAction* copy)
{
    return copy->property(kSourceAction).value<QAction*>();
}

// The permission is kept apart from the visible flag because ShowDirectoriesMenu works out the
// visibility anew from it and from the source action's present state.
void SetAllowed(QAction* copy, bool allowed)
{
    copy->setProperty(kAllowed, allowed);
    copy->setVisible(allowed);
}

} // namespace

// Builds the window without pages; these come with EditOrder. BuildToolBars has to precede
// ConnectCommands, which finds the buttons and menu items by their object names.
TfrmEditOrder::TfrmEditOrder(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FDocParamStore(std::make_unique<TParamStore>())
{
    setObjectName(QStringLiteral("frmEditOrder"));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* dock = new QWidget(this);
    dock->setObjectName(QStringLiteral("dMain"));
    dMain = new QHBoxLayout(dock);
    dMain->setContentsMargins(2, 2, 2, 2);
    dMain->setSpacing(2);
    layout->addWidget(dock);
    dRepo = new QWidget(this);
    dRepo->setObjectName(QStringLiteral("dRepo"));
    new QHBoxLayout(dRepo);
    dRepo->hide();
    layout->addWidget(dRepo);

    auto* panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);
    layout->addWidget(panel, 1);
    // The tab widget signals after the switch, so leaving the old page and entering the new one
    // both happen here; the page being left is known only from FCurrentTab.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        PageControl1Changing();
        PageControl1Change();
    });

    FCommands = std::make_unique<TEditOrderCommands>(*this);
    BuildToolBars();
    ConnectCommands();
    // This button has no default action to follow, so its enabled state is copied once from the
    // main window's action.
    btnCreateAgrRelatedOrder->setEnabled(MainActionEnabled(QStringLiteral("acCreateAgrOrder")));
}

TfrmEditOrder::~TfrmEditOrder()
{
    // The pages go first: they hold the parameter store.
    if (BodyViewList) {
        // Left to the base class the pages would outlive FDocParamStore, which as a member is
        // destroyed before QDialog deletes its children. Deleting a page also takes it out of its
        // scroll area, so it is not deleted twice.
        for (TfrmBaseOrderView* page : *BodyViewList)
            delete page;
        BodyViewList.reset();
    }
    OrderSyntaxChecker().FreeErrorListWindow();
}

// ---------------------------------------------------------------------------
// Tool bars

QToolButton* TfrmEditOrder::AddButton(QToolBar* bar, const char* name, const QString& caption, const QString& hint)
{
    // The object name is more than a label: ConnectCommands looks the button up by it. An empty
    // hint falls back to the caption.
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint.isEmpty() ? caption : hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// AddButton appends one action for the new widget, so the bar's last action belongs to this
// button. Hiding that action is what hides a widget on a tool bar; hiding the button itself would
// not last.
QToolButton* TfrmEditOrder::AddActionButton(QToolBar* bar, const char* name, const char* actionName)
{
    QToolButton* button = AddButton(bar, name, QString(), QString());
    // Without the main window's action the button has nothing to do or show.
    if (QAction* action = MainWindowActions().Action(QString::fromLatin1(actionName)))
        button->setDefaultAction(action);
    else
        bar->actions().constLast()->setVisible(false);
    return button;
}

void TfrmEditOrder::BuildToolBars()
{
    // Each bar is appended to the row as it is made, so the order of the calls below is the order
    // on the screen.
    auto bar = [this](const char* name, bool visible) {
        auto* toolBar = new QToolBar(this);
        toolBar->setObjectName(QString::fromLatin1(name));
        toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolBar->setVisible(visible);
        dMain->addWidget(toolBar);
        return toolBar;
    };
    tbOkCancel = bar("tbOkCancel", true);
    btnOk = AddButton(tbOkCancel, "btnOk", QStringLiteral("OK"), QStringLiteral("OK"));
    btCancel = AddButton(tbOkCancel, "btCancel", QStringLiteral("Отмена"), QStringLiteral("Отмена"));
    // Both buttons end in the overridden done(), where it is decided whether to save and whether
    // the window may close.
    connect(btnOk, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btCancel, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });

    tbActions = bar("tbActions", true);
    btnSyntaxCheck = AddActionButton(tbActions, "btnSyntaxCheck", "acSyntaxCheck");
    AddActionButton(tbActions, "btnProcessingDone", "acProcessingDone");
    AddActionButton(tbActions, "btnEditDone", "acEditDone");
    AddActionButton(tbActions, "btnCheckDone", "acCheckDone");
    AddActionButton(tbActions, "btnSignDoc", "acSignDoc");

    // The document commands of these bars come with the commands that create
    // documents from the open one.
    tbCorpAction = bar("tbCorpAction", false);
    QToolButton* create62 = AddButton(tbCorpAction, "btnCreateOrder62", QStringLiteral("Сформировать список"), {});
    auto* pmCreateOrder62 = new QMenu(create62);
    pmCreateOrder62->setObjectName(QStringLiteral("pmCreateOrder62"));
    pmCreateOrder62->addAction(QStringLiteral("Новый"))->setObjectName(QStringLiteral("miCreateOrder62"));
    pmCreateOrder62->addAction(QStringLiteral("По зарегистрированному"))
        ->setObjectName(QStringLiteral("miCreateOrder62FromRegister"));
    create62->setMenu(pmCreateOrder62);
    // The button has no command of its own; a press opens the menu at once.
    create62->setPopupMode(QToolButton::InstantPopup);
    AddButton(tbCorpAction, "btnCreateOrder62FromErrors", QStringLiteral("Дораскрытие по ошибкам"),
              QStringLiteral("Формирование списка по незарегистрированным клиентам и клиентам с ошибками"));
    AddButton(tbCorpAction, "btnCreateOrder63", QStringLiteral("Аннулировать Список"),
              QStringLiteral("Аннулирование зарегистрированного в КВБ списка владельцев ценных бумаг"));
    AddButton(tbCorpAction, "btnAsAdvice", QStringLiteral("Уведомление о согласии"),
              QStringLiteral("Новое уведомление о согласии"));
    btnNoList = AddButton(tbCorpAction, "btnNoList", QStringLiteral("Списка нет"), {});
    btnNoList->setCheckable(true);

    tbAgreement = bar("tbAgreement", false);
    AddActionButton(tbAgreement, "btnEditAgreement", "acEditAgrement");
    AddActionButton(tbAgreement, "btnAgreeAgreement", "acAgreeAgrement");
    AddActionButton(tbAgreement, "btnAgreementSettletd", "acAgreementSettletd");
    btnCreateAgrRelatedOrder = AddButton(tbAgreement, "btnCreateAgrRelatedOrder", QStringLiteral("Создать поручение"),
                                         QStringLiteral("Создание поручения на основе договора"));

    tbPrintDoc = bar("tbPrintDoc", false);
    AddActionButton(tbPrintDoc, "btnPrintDoc", "acPrintDoc");
    tbTrzt = bar("tbTrzt", true);
    AddActionButton(tbTrzt, "btnAgreeTrzt", "acAgreeTrzt");
    tbSpvbRepo = bar("tbSpvbRepo", false);
    AddButton(tbSpvbRepo, "btnCreateBasketCalc", QStringLiteral("Начать подбор корзины"), {});
    tbOrder = bar("tbOrder", true);
    AddButton(tbOrder, "btnCreateCurrencyControl", QStringLiteral("Приложить документы"),
              QStringLiteral("Приложить документы по валютному контролю"));

    tbDirectories = bar("tbDirectories", true);
    btnDirectories = AddButton(tbDirectories, "btnDirectories", QStringLiteral("Справочники"), {});
    pmDirectories = new QMenu(btnDirectories);
    pmDirectories->setObjectName(QStringLiteral("pmDirectories"));
    btnDirectories->setMenu(pmDirectories);
    btnDirectories->setPopupMode(QToolButton::InstantPopup);
    // The entries are brought up to date just before the menu appears. Exceptions are caught here
    // because they must not travel through Qt's event handling.
    connect(pmDirectories, &QMenu::aboutToShow, this, [this] {
        try {
            btnDirectoriesClick();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });
    // The stretch closes the row and keeps the bars to the left. ShowToolBars therefore inserts a
    // bar at an index; one appended later would land behind the stretch.
    dMain->addStretch(1);

    // The undo order's bar waits in its own hidden dock until a deal in default shows it.
    tbRepo = new QToolBar(dRepo);
    tbRepo->setObjectName(QStringLiteral("tbRepo"));
    tbRepo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dRepo->layout()->addWidget(tbRepo);
    AddButton(tbRepo, "btCreateUndoOrder", QStringLiteral("Поручение на отмену зачисления расч.актива"),
              QStringLiteral("Создать поручение на отмену зачисления расчетного актива"));
}

void TfrmEditOrder::ConnectCommands()
{
    // A command's failure is shown and the window stays as it was.
    const auto run = [](const std::function<void()>& command) {
        try {
            command();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    };
    using TCommand = void (TEditOrderCommands::*)();
    // Makes a slot of a member function of the commands object. FCommands is read when the slot
    // runs, not when it is connected.
    const auto slot = [this, run](TCommand command) {
        return [this, run, command] { run([this, command] { (FCommands.get()->*command)(); }); };
    };
    connect(findChild<QAction*>(QStringLiteral("miCreateOrder62")), &QAction::triggered, this,
            slot(&TEditOrderCommands::btnCreateOrder62Click));
    connect(findChild<QAction*>(QStringLiteral("miCreateOrder62FromRegister")), &QAction::triggered, this,
            slot(&TEditOrderCommands::miCreateOrder62FromRegisterClick));
    // A plain button needs only a row here. The name must be the one given to AddButton, as the
    // lookup below goes by it.
    static const struct
    {
        const char* button;
        TCommand command;
    } buttons[] = {
        {"btnCreateOrder62FromErrors", &TEditOrderCommands::btnCreateOrder62FromErrorsClick},
        {"btnCreateOrder63", &TEditOrderCommands::btnCreateOrder63Click},
        {"btnAsAdvice", &TEditOrderCommands::btnAsAdviceClick},
        {"btnCreateAgrRelatedOrder", &TEditOrderCommands::btnCreateAgrRelatedOrderClick},
        {"btnCreateBasketCalc", &TEditOrderCommands::btnCreateBasketCalcClick},
        {"btCreateUndoOrder", &TEditOrderCommands::btCreateUndoOrderClick},
        {"btnCreateCurrencyControl", &TEditOrderCommands::btnCreateCurrencyControlClick},
    };
    for (const auto& b : buttons)
        connect(findChild<QToolButton*>(QLatin1String(b.button)), &QToolButton::clicked, this, slot(b.command));
    // A checkable button has already flipped when clicked arrives. The variable starts as the
    // state before the press and is overwritten only if the command returns: pressed is true, kept
    // is false, and an exception leaves the button unchecked again. Otherwise the command's answer
    // decides.
    connect(btnNoList, &QToolButton::clicked, this, [this, run](bool pressed) {
        bool kept = !pressed;
        run([&] { kept = FCommands->btnNoListClick(pressed); });
        btnNoList->setChecked(kept);
    });
}

// ---------------------------------------------------------------------------
// Loading

int TfrmEditOrder::DocumentID() const
{
    // The store is the one place the id is kept; 0 is the fallback as long as FillDocParams has
    // not set it.
    return FDocParamStore->GetPBNID(QStringLiteral("DocID"), 0);
}

bool TfrmEditOrder::DocReadOnly() const
{
    return FDocParamStore->GetPBNB(QStringLiteral("ReadOnly"));
}

// Puts into the store what the tool bars, the caption, the settings key and the pages read later,
// so it has to run before all of them.
void TfrmEditOrder::FillDocParams(int DocID)
{
    TParamStore& p = *FDocParamStore;
    p.SetPBNI(QStringLiteral("DocID"), DocID);
    p.SetPBNS(QStringLiteral("DocNum"), GetDocNum(DocID));
    p.SetPBND(QStringLiteral("DocDate"), GetDocDate(DocID).date());
    const QString status = GetDocStatusCode(DocID);
    const QString kind = GetDocTypeCode(DocID);
    p.SetPBNS(QStringLiteral("DocStatus"), status);
    p.SetPBNS(QStringLiteral("DocType"), kind);
    p.SetPBNB(QStringLiteral("SetDefaultValue"), FSetDefaultValue);
    // Without a program parameter store the document counts as not archived.
    const TZELTParamStore* program = ParamStore();
    const bool archive = program && program->GetPBNB(QStringLiteral("IS_ARCHIVE"));
    bool readOnly = EditOrderReadOnly(DocStatusFromCode(status), archive, HasPermission(QStringLiteral("CREATE")),
                                      DocTypeFromCode(kind));
    p.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
    p.SetPBNS(QStringLiteral("DocKeepStatus"), GetDocKeepStatusCode(DocID));
    const int orderDescId = GetOrderDescId(DocID);
    p.SetPBNI(QStringLiteral("OrderDescID"), orderDescId);
    const QString orderType = FirstText(
        QStringLiteral("select order_type_id from order_descriptors where order_desc_id = :P0"), {orderDescId});
    p.SetPBNS(QStringLiteral("OrderType"), orderType);
    // The second step of the read-only decision: it starts from the first result and needs the
    // order type, which is known only now. The store's value is then overwritten, so DocReadOnly()
    // gives the final one.
    readOnly = EditOrderReadOnlyByKind(readOnly, GetDocTypeExtByCode(kind, orderType));
    p.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
}

// Takes the kind, status and order type from the store, so it must follow FillDocParams.
// EditOrderToolBars makes the choice of bars; this method only carries it out.
void TfrmEditOrder::ShowToolBars(int DocID)
{
    const TParamStore& p = *FDocParamStore;
    const TDocType kind = DocTypeFromCode(p.GetPBNS(QStringLiteral("DocType")));
    const TDocStatus status = DocStatusFromCode(p.GetPBNS(QStringLiteral("DocStatus")));
    const QString orderType = p.GetPBNS(QStringLiteral("OrderType"));
    // The deal status is looked up for this kind only; for others the left side already settles
    // the answer.
    const bool inDefault = kind == dtCrdDead && GetCrediDealStatus(DocID) == cdsDefault;
    const TEditOrderToolBars bars = EditOrderToolBars(kind, status, orderType, inDefault);
    tbTrzt->setVisible(bars.trzt);
    tbSpvbRepo->setVisible(bars.spvbRepo);
    tbOrder->setVisible(bars.order);
    if (bars.repo) {
        // Inserting moves the bar out of the hidden dock into the visible row. In the row as built
        // tbDirectories has index 8, so the bar goes in at 9, just before the stretch.
        dMain->insertWidget(dMain->indexOf(tbDirectories) + 1, tbRepo);
        tbRepo->show();
    }
    tbCorpAction->setVisible(bars.corpAction);
    if (bars.corpAction) {
        tbActions->hide();
        // A tool bar shows its widgets through their actions.
        for (QAction* item : tbOkCancel->actions())
            if (tbOkCancel->widgetForAction(item) == btCancel)
                item->setVisible(false);
        // Both start from the present status. done() writes a new status only when the two differ
        // by then, so equal values mean nothing is to be changed.
        CACurrDocStatus = status;
        CANewDocStatus = status;
        const bool noList = GetOLAdviceProvision(GetCorpActionAdviceDocId(DocID)) == pOnlyForSomeCat &&
                            status == TDocStatus::dsOLNotRequired;
        // Shown as pressed only when the advice provision and the status both say so. setChecked
        // does not emit clicked, so the command behind the button is not run.
        btnNoList->setChecked(noList);
        // Right after the OK button, which stands alone now.
        dMain->insertWidget(dMain->indexOf(tbOkCancel) + 1, tbCorpAction);
    }
    // The check button is detached from the main window's action before it is disabled. A tool
    // button takes its enabled state from its default action whenever that action changes, which
    // would undo the setEnabled(false).
    if (kind == dtRepozit2 && DocReadOnly() && orderType == QLatin1String("CM001")) {
        if (QAction* action = btnSyntaxCheck->defaultAction())
            btnSyntaxCheck->removeAction(action);
        btnSyntaxCheck->setDefaultAction(nullptr);
        btnSyntaxCheck->setEnabled(false);
        btCancel->setEnabled(false);
    }
}

// The steps depend on each other: the store is filled before the tool bars and pages read it, and
// the pages are built before the caption and the settings, which are also handed to the pages.
void TfrmEditOrder::EditOrder(int DocID)
{
    const TWaitCursor wait;
    FModified = false;
    FShowListError = false;
    FillDocParams(DocID);
    ShowToolBars(DocID);
    TOrderFormatCheck::UpdateOrderTemplate(DocID, false);
    BuildPages(DocID);
    // Without pages the caption, the directories menu and the stored settings are left alone.
    if (!BodyViewList || BodyViewList->Count() == 0)
        return;
    SetCaption(DocID);
    MainWindowActions().RefreshDocActions(DocID);
    BuildDirectoriesMenu();
    ReadSettings();
    // BuildPages leaves the last tab current. Going back to the first with signals blocked keeps
    // that page from getting an OnPageExit it had no entry for; the entry of the first page is
    // then called by hand, which also covers a window with one tab, where the index does not
    // change.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(0);
    FCurrentTab = 0;
    PageControl1Change();
}

void TfrmEditOrder::BuildPages(int DocID)
{
    // A view list that is already there is kept; the factory is asked only when there is none.
    if (!BodyViewList)
        BodyViewList = OrderEditorFactoryRegistry().GetOrderViewList(DocID);
    if (!BodyViewList)
        return;
    // Adding and selecting tabs would otherwise run the exit and entry hooks of pages that are
    // still being built.
    const QSignalBlocker block(PageControl1);
    for (TfrmBaseOrderView* page : *BodyViewList) {
        // The store and the list are handed over before OpenBodyOrder so that they are in place
        // while the page opens.
        page->DocParamStore = FDocParamStore.get();
        page->BodyList = BodyViewList.get();
        page->OpenBodyOrder(DocID);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        const int index = PageControl1->addTab(scroll, page->TabName);
        PageControl1->setCurrentIndex(index);
        // Tabs are added in the order of the list, so a tab's index equals the page's place in it.
        // PageAt relies on this, and the checks find the tab of a page through PageIndex.
        page->PageIndex = index;
        scroll->setWidget(page);
        // The scroll area resizes the page to its viewport. A page that does not lay out its own
        // content needs a minimum height, or it would be squeezed to the visible part and no
        // scroll bar would appear.
        if (!page->ContentLaidOut())
            page->setMinimumHeight(FitControlHeights(page));
        page->Showing();
    }
}

// Collects the facts and leaves the wording to EditOrderCaption. Three kinds need an extra lookup,
// made only for the kind in question.
void TfrmEditOrder::SetCaption(int DocID)
{
    const TParamStore& p = *FDocParamStore;
    TEditOrderCaptionFacts f;
    f.kind = DocTypeFromCode(p.GetPBNS(QStringLiteral("DocType")));
    f.orderType = p.GetPBNS(QStringLiteral("OrderType"));
    f.refinedKind = GetDocTypeExtByCode(p.GetPBNS(QStringLiteral("DocType")), f.orderType);
    f.docNum = p.GetPBNS(QStringLiteral("DocNum"));
    f.docDate = p.GetPBNS(QStringLiteral("DocDate"));
    f.readOnly = DocReadOnly();
    // FillDocParams does not set Reference, AGREED or TranzitType. EditOrder calls this method
    // after BuildPages, so a value that a page puts into the store while opening is seen here.
    f.reference = p.GetPBNS(QStringLiteral("Reference"));
    f.agreed = p.GetPBNB(QStringLiteral("AGREED"));
    if (f.kind == dtTranzit)
        GetTranzitDocTypeCaption(TTranzitDocType(p.GetPBNID(QStringLiteral("TranzitType"), ttNone)), false,
                                 f.tranzitCaption);
    if (f.kind == dtRepozit2)
        f.orderName = FirstText(QStringLiteral("select order_name from order_codes where order_type_id = :P0"),
                                {f.orderType});
    if (f.kind == dtRepozit2Anketa)
        f.anketaType = TRpz2AnketaDoc::GetAnketaType(DocID);
    // With an empty caption the window keeps the title it has.
    const QString caption = EditOrderCaption(f);
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

// ---------------------------------------------------------------------------
// Directories

void TfrmEditOrder::BuildDirectoriesMenu()
{
    // The menu gets its own copies of the main window's items, so a page can narrow them without
    // touching the originals. clear() also deletes the copies of an earlier call, as the menu owns
    // them.
    pmDirectories->clear();
    for (const TDirectoryMenuItem& item : MainWindowActions().DirectoryMenuItems()) {
        QAction* copy = item.action ? pmDirectories->addAction(item.action->text()) : pmDirectories->addSeparator();
        copy->setProperty(kTag_EditOrder, item.tag);
        copy->setProperty(kSourceAction, QVariant::fromValue(item.action));
        // The item with kDirectoryUpdateTag starts out denied even if the main menu shows it; a
        // page can still admit it by listing its tag.
        SetAllowed(copy, item.visible && item.tag != kDirectoryUpdateTag);
        if (item.action)
            connect(copy, &QAction::triggered, this, [this, copy] {
                try {
                    miFakeItemClick(copy);
                } catch (const std::exception& e) {
                    ReportException(e);
                }
            });
    }
}

void TfrmEditOrder::FilterDirectoriesMenu(const TfrmBaseOrderView& page)
{
    if (page.EnabledMenuItemsArray.isEmpty())
        return;
    // A page that lists tags starts from nothing: all entries are denied, then the first copy with
    // each listed tag is allowed again. With the tags 5 and 8 listed, at most two entries remain.
    // Whether the main window shows them is weighed later, in ShowDirectoriesMenu.
    const QList<QAction*> items = pmDirectories->actions();
    for (QAction* copy : items)
        SetAllowed(copy, false);
    for (const int tag : page.EnabledMenuItemsArray)
        for (QAction* copy : items)
            if (copy->property(kTag_EditOrder).toInt() == tag) {
                SetAllowed(copy, true);
                break;
            }
}

void TfrmEditOrder::ShowDirectoriesMenu()
{
    // What the main window allows now and what the page allows.
    for (QAction* copy : pmDirectories->actions()) {
        const QAction* source = SourceOf(copy);
        // A separator has no source and follows its permission alone.
        copy->setVisible(copy->property(kAllowed).toBool() && (!source || source->isVisible()));
    }
}

// The order counts: the main window's actions are updated first because ShowDirectoriesMenu copies
// their visibility.
void TfrmEditOrder::btnDirectoriesClick()
{
    MainWindowActions().UpdateDirectoryActions(true);
    FocusPageControl();
    ShowDirectoriesMenu();
}

// Runs the main window's action, then tells all pages and not just the active one, since a changed
// directory may matter to any of them. trigger() runs directly connected slots before it returns,
// so the pages hear of it afterwards.
void TfrmEditOrder::miFakeItemClick(QAction* item)
{
    QAction* source = SourceOf(item);
    if (!source)
        return;
    source->trigger();
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList)
            page->OnDirectoryChanged(source);
}

// ---------------------------------------------------------------------------
// Pages

TfrmBaseOrderView* TfrmEditOrder::PageAt(int index) const
{
    // Null for an index outside the list, such as the -1 a tab widget without tabs reports.
    // Callers test for it.
    if (!BodyViewList || index < 0 || index >= BodyViewList->Count())
        return nullptr;
    return BodyViewList->GetItem(index);
}

TfrmBaseOrderView* TfrmEditOrder::ActivePage() const
{
    return PageAt(PageControl1->currentIndex());
}

void TfrmEditOrder::PageControl1Changing()
{
    // Clearing the focus lets the edited field finish its input before the page is told that it is
    // left. FCurrentTab still names the old tab at this point and is moved on last.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (TfrmBaseOrderView* previous = PageAt(FCurrentTab))
        previous->OnPageExit();
    FCurrentTab = PageControl1->currentIndex();
}

void TfrmEditOrder::PageControl1Change()
{
    TfrmBaseOrderView* page = ActivePage();
    if (!page)
        return;
    FilterDirectoriesMenu(*page);
    page->OnPageEnter();
}

// Switches with signals blocked, so of the usual change handling only the entry hook runs.
// FCurrentTab is set by hand, or the next switch would send OnPageExit to the wrong page.
void TfrmEditOrder::OpenPage(int PageIndex)
{
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(PageIndex);
    }
    FCurrentTab = PageControl1->currentIndex();
    if (TfrmBaseOrderView* page = ActivePage())
        page->OnPageEnter();
}

// Taking the focus from a field makes its exit handling run, so a value still being typed counts
// before a save, a check or a directory. Nothing happens while the window is hidden or the tab
// widget takes no focus.
void TfrmEditOrder::FocusPageControl()
{
    if (isVisible() && PageControl1->isEnabled() && PageControl1->focusPolicy() != Qt::NoFocus)
        PageControl1->setFocus();
}

// ---------------------------------------------------------------------------
// Saving and checking

bool TfrmEditOrder::IsDocModified()
{
    // The pages are asked first, so their IsModified runs even when FModified alone would settle
    // the answer.
    return PagesModified() || FModified;
}

// The call stands on the left of the "or", so each page is asked even after one has said yes; the
// other way round the pages behind it would be skipped.
bool TfrmEditOrder::PagesModified()
{
    bool modified = false;
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList)
            modified = page->IsModified() || modified;
    return modified;
}

// True means the caller may go on: nothing was changed, the user declined to save, or the pages
// were written. False means the document stays open: the question was cancelled, the check result
// is to be corrected, or a page is not valid. ClickOk leaves out the question.
bool TfrmEditOrder::Save(bool ClickOk)
{
    FocusPageControl();
    const bool modified = IsDocModified();
    FbError = false;
    if (!modified)
        return true;
    // done() tests for a read-only document before it calls Save, so this guards against other
    // callers.
    if (DocReadOnly())
        throw Exception(QStringLiteral("Попытка сохранить документ только для чтения"));
    if (!ClickOk) {
        const int answer =
            LogMsgBox(QStringLiteral("Данные были изменены. Сохранить?"), nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        // Any answer but yes and cancel counts as no: the pages drop their edits and the caller
        // may go on.
        if (answer != IDYES) {
            UndoSave();
            return true;
        }
    }
    // The syntax checks come first, and the user may choose to go on in spite of their findings.
    // The ValidCheck that follows leaves no such choice: the first page that fails it ends the
    // save.
    if (!ContinueOperation())
        return false;
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList) {
            QString text;
            // A page may refuse with an empty text; then no message is shown here, but the save
            // stops all the same.
            if (!page->ValidCheck(text)) {
                if (!text.isEmpty())
                    LogMsgWarningFmt(QStringLiteral("Документ невозможно сохранить.\r%s"), {text});
                FbError = true;
                return false;
            }
        }
    WriteAllPages();
    // Reached only when WriteAllPages did not throw. Once FDocSaved is set, done() does not save
    // again.
    FModified = false;
    FDocSaved = true;
    return true;
}

void TfrmEditOrder::WriteAllPages()
{
    const int docId = DocumentID();
    // Only pages with an open body take part. The same bodies go into two lists because the
    // helpers below take different pointer types.
    std::vector<TKVBBatchQuery*> bodies;
    QList<TDataSet*> dataSets;
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList)
            if (page->tblOrder().Active()) {
                bodies.push_back(&page->tblOrder());
                dataSets << &page->tblOrder();
            }
    // Comes before the batch state is taken, so that edits still open in a row are part of what a
    // failed save gives back.
    PostPendingEdits(dataSets);
    // The document is saved whole or not at all: a page that fails takes
    // back what the pages before it wrote, and every page keeps its changes
    // for the user to mend and save again.
    TBatchState pending(bodies);
    try {
        // Declared inside the try block, so on an exception the transaction is already ended when
        // the handler below calls Restore.
        TBatchTransaction transaction(ThreadDU().prior());
        if (BodyViewList)
            for (TfrmBaseOrderView* page : *BodyViewList)
                page->UpdateEdit();
        try {
            // The list columns are a convenience of the document list: their
            // failure is logged and the save stands.
            TBatchTransaction columns(ThreadDU().prior());
            FillOrderListFields(docId);
            // Skipped when filling the columns throws. The inner transaction then ends without a
            // commit, while the outer one goes on to the change log.
            columns.Commit();
        } catch (const std::exception& e) {
            LogMsg(QStringLiteral("Не удалось обновить поля списка документов (DocID=%1): %2")
                       .arg(docId)
                       .arg(QString::fromUtf8(e.what())));
        }
        // Written before the commit, so a failure to log the change also takes back the save.
        AddChangeLog(docId, LoggedInUserId(), QStringLiteral("CHANGE"));
        transaction.Commit();
    } catch (...) {
        pending.Restore();
        // Passed on so that the flags in Save stay unset and done() can show the error and keep
        // the window open.
        throw;
    }
    // Cleared only after the commit; after a failure the pages still count as modified and can be
    // saved again.
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList)
            page->Modified = false;
}

void TfrmEditOrder::UndoSave()
{
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList)
            page->CancelEdit();
}

// ThereAreMistakes is set when the run ends with anything but etSuccess, CorrectErrors when the
// user then chose to mend the document instead of continuing. Both are reset first, so the
// caller's old values do not matter.
void TfrmEditOrder::GetCheckErrorList(bool& ThereAreMistakes, bool& CorrectErrors)
{
    FocusPageControl();
    ThereAreMistakes = false;
    CorrectErrors = false;
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Has to come before the first page reports. It also starts a new run for the descriptor rule
    // memo, which then forgets what the last run had learnt.
    checker.BeginChecking(this);
    if (BodyViewList) {
        const TWaitCursor wait;
        const int active = PageControl1->currentIndex();
        // Puts the user's tab back even if a check throws. It needs a blocker of its own: locals
        // are destroyed in reverse order, so the one declared after it is already gone when this
        // destructor runs.
        struct TRestoreTab
        {
            QTabWidget* tabs;
            int index;
            ~TRestoreTab()
            {
                const QSignalBlocker block(tabs);
                tabs->setCurrentIndex(index);
            }
        } restore{PageControl1, active};
        const QSignalBlocker block(PageControl1);
        for (TfrmBaseOrderView* page : *BodyViewList) {
            // A page whose tab is hidden takes no part in the check.
            if (!PageControl1->isTabVisible(page->PageIndex))
                continue;
            PageControl1->setCurrentIndex(page->PageIndex);
            // The returned value is not used; the findings gather in the checker, which is asked
            // for the overall result below.
            page->SyntaxCheck(DocumentID());
        }
        CheckExchangeSchema();
    }
    if (checker.CheckResult() != etSuccess) {
        ThereAreMistakes = true;
        CorrectErrors = !checker.ShowErrorListAndContinue();
    }
}

void TfrmEditOrder::CheckExchangeSchema()
{
    // The pages check what they show field by field; the file an order leaves
    // with must also keep to its format's schema. Only the saved order can be
    // written: with changes not yet saved, the save's own check comes after.
    if (BodyViewList->Count() == 0 || IsDocModified()
        || DocTypeFromCode(FDocParamStore->GetPBNS(QStringLiteral("DocType"))) != dtOrder)
        return;
    // An empty text means no fault. A fault concerns the whole document, so it is listed under the
    // first page with no control attached.
    const QString fault = ExchangeXmlFault(DocumentID());
    if (!fault.isEmpty())
        OrderSyntaxChecker().AddErrorInList(etError, fault, BodyViewList->GetItem(0)->PageIndex,
                                            static_cast<QWidget*>(nullptr));
}

// Refuses only when there are mistakes and the user wants to correct them. Mistakes the user
// accepted give mistakes = true and correct = false, and the answer is true.
bool TfrmEditOrder::ContinueOperation()
{
    bool mistakes = false;
    bool correct = false;
    GetCheckErrorList(mistakes, correct);
    return !(mistakes && correct);
}

// ---------------------------------------------------------------------------
// Closing, settings and window events

void TfrmEditOrder::done(int r)
{
    // OK, Cancel, Escape and the title bar's close button all arrive here. Clearing the focus lets
    // the edited field finish before the test for changes; the field is remembered so that it gets
    // the focus back if the window stays open.
    FFocusBeforeClose = focusWidget();
    if (FFocusBeforeClose)
        FFocusBeforeClose->clearFocus();
    bool close = true;
    try {
        // Cancelling asks only about what was changed on the pages: a document
        // nobody touched, a new one too, is left without a question.
        const bool changed = r == QDialog::Accepted ? IsDocModified() : PagesModified();
        // Save is called with true for OK, which leaves out its question, and with false for
        // Cancel, which asks. With only FModified set, Cancel finds no changed page and closes at
        // once, while OK saves.
        if (!FDocSaved && !DocReadOnly() && changed && !Save(r == QDialog::Accepted))
            close = false;
        // Comes after the save, so a refused or failed save leaves the status as it was. Cancel
        // does not write it at all.
        if (close && r == QDialog::Accepted && CANewDocStatus != CACurrDocStatus &&
            DocTypeFromCode(FDocParamStore->GetPBNS(QStringLiteral("DocType"))) == dtOLCorpActions)
            SetDocStatus(DocumentID(), CANewDocStatus);
    } catch (const std::exception& e) {
        // The window stays open with the error shown, the pages as they were.
        ReportException(e);
        close = false;
    }
    if (!close) {
        if (FFocusBeforeClose)
            FFocusBeforeClose->setFocus();
        return;
    }
    // Failing to keep the window's position is no reason to hold the window open, so it is only
    // logged.
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        LogMsg(QString::fromUtf8(e.what()));
    }
    QDialog::done(r);
}

// Windows of one order type share their settings: order type CM001 gives order_view_CM001.
QString TfrmEditOrder::SettingsKey() const
{
    return QStringLiteral("order_view_") + FDocParamStore->GetPBNS(QStringLiteral("OrderType"));
}

void TfrmEditOrder::ReadSettings()
{
    TWindowPositionStore store(SettingsKey());
    store.ReadData();
    // With no stored position the window keeps the geometry it has.
    if (store.PositionStored()) {
        const TRect r = store.WindowPosition();
        setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
    if (BodyViewList)
        for (TfrmBaseOrderView* page : *BodyViewList)
            page->ReadFrameSettings(store);
}

void TfrmEditOrder::SaveSettings()
{
    // A window that got no pages never read its settings, so it does not overwrite the stored ones
    // either.
    if (!BodyViewList || BodyViewList->Count() == 0)
        return;
    TWindowPositionStore store(SettingsKey());
    const QRect g = geometry();
    // The edges are left plus width and top plus height, not QRect's right() and bottom(), which
    // are one less. A left of 100 and a width of 900 store 1000, and ReadSettings gets 1000 - 100
    // = 900 back; with right() the window would shrink by a pixel each time.
    store.SetWindowPosition({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    // The pages add their settings to the same store, so WriteData has to come last.
    for (TfrmBaseOrderView* page : *BodyViewList)
        page->SaveFrameSettings(store);
    store.WriteData();
}

// The tab order is arranged here and not in the constructor, because the pages' controls do not
// exist that early.
void TfrmEditOrder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ArrangeTabOrder(this);
}

bool TfrmEditOrder::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && FShowListError) {
        // The request holds for one activation; clearing it at once keeps later activations from
        // showing the list again.
        FShowListError = false;
        // Once the activation is over: the list replaces a window that may be
        // the one losing the activation.
        QTimer::singleShot(0, this, [] { OrderSyntaxChecker().ShowErrorListWindow(); });
    }
    return QDialog::event(event);
}

// Drops are taken only when they are enabled and a handler is set. Both setters work this out
// anew, so they can be called in either order, and an empty handler turns drops off.
void TfrmEditOrder::SetOnDropFileExecute(TDropFileNotifyEvent handler)
{
    FOnDropFileExecute = std::move(handler);
    setAcceptDrops(FDropFileEnable && FOnDropFileExecute);
}

void TfrmEditOrder::SetDropFileEnable(bool value)
{
    FDropFileEnable = value;
    setAcceptDrops(FDropFileEnable && FOnDropFileExecute);
}

void TfrmEditOrder::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmEditOrder::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    // Of several dropped files only the first is passed on. For a URL that is not a local file
    // toLocalFile gives an empty string, so the handler has to expect one.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !FOnDropFileExecute)
        return;
    // A failing handler is reported here, as its exception must not leave a Qt event handler.
    try {
        FOnDropFileExecute(urls.first().toLocalFile());
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
