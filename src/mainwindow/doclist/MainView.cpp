/*
 * Shows a tree of document categories beside a grid of the selected category's documents, with
 * choosers, a filter panel and a preview pane. A category or chooser change goes through
 * AttachFilterFrame to FilterOn or FilterOf and on to RunList, which opens the statement and
 * builds the columns; LoadGridLayout then lays the stored widths, sort and groups over them.
 * FCurrentDocID carries the current document across such reopenings. FGridLayoutChanged marks a
 * layout still to be saved, and FLoadingSettings and FRestoringFilterValues keep chooser changes
 * made by the code from running the list.
 */
#include "mainwindow/doclist/MainView.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Dm.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/manager/DocManager.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridRowsModel.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/actions/MenuLayout.h"
#include "mainwindow/doclist/DatePeriods.h"
#include "mainwindow/doclist/DocListModel.h"
#include "mainwindow/doclist/FilterFrame.h"
#include "mainwindow/doclist/RowStyle.h"
#include "mainwindow/doclist/UnreadCounter.h"
#include "mainwindow/export/ExportAuxiliaryClasses.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// LoadSettings and SaveViewSettings must use the same name, or the stored values are not found
// again.
const char kFormName[] = "TfrmMainView";
// Also the smallest width of the grid's sections, since a larger minimum would not let the read
// mark be this narrow.
constexpr int kReadMarkWidth = 20;

// The read-mark pictures: 0 the header's, 1 unread, 2 read.
QPixmap ReadMarkPicture(int index)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The index picks from three colours and must stay within 0 to 2.
    const QColor colours[] = {QColor(90, 90, 90), QColor(0, 0, 255), QColor(170, 170, 170)};
    p.setPen(colours[index]);
    p.setBrush(index == 1 ? colours[1] : Qt::NoBrush);
    p.drawRect(1, 3, 10, 7);
    p.drawLine(1, 3, 6, 7);
    p.drawLine(11, 3, 6, 7);
    return picture;
}

// The tree's share of the list window's width in percent, as the layout keeps
// it: with decimals, so that a restart finds it as it was left; a whole number
// of an older layout reads the same. Anything else gives the default 15.
constexpr double kDefaultTreePercent = 15.0;
double TreePercentOf(const QString& stored)
{
    bool ok = false;
    const double percent = stored.trimmed().toDouble(&ok);
    return ok && percent > 0 && percent < 100 ? percent : kDefaultTreePercent;
}

// The width the tree needs to show every category's name whole: at its depth,
// with its picture, in bold (as a category with unread documents is drawn)
// and with room for its count.
int CategoryNamesWidth(QTreeWidget& tree)
{
    QFont bold = tree.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int icon = tree.style()->pixelMetric(QStyle::PM_SmallIconSize);
    int widest = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        // A decorated root level takes one indentation for its own arrow. With an indentation of
        // 20 and an icon of 16, a child of a top item has depth 2 and its text starts after 56
        // pixels.
        int depth = tree.rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        widest = qMax(widest, depth * tree.indentation() + icon
                                  + metrics.horizontalAdvance((*it)->text(0) + QStringLiteral(" (99)")));
    }
    // Beyond the widest name there must be room for the frame on both sides and for a scroll bar,
    // or the bar would cover the end of the name when it appears.
    return widest + 2 * tree.frameWidth() + tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
}

int UserID()
{
    return ParamStore() ? ParamStore()->GetPBNID(QStringLiteral("UserID"), 0) : 0;
}

} // namespace

// BuildWidgets comes first, because the calls after it use the panes and the model it makes. No
// list is run here: LoadSettings fills the choosers and ShowCategories reads the tree and runs the
// first list. They are needed in that order, or the first list runs with the choosers' starting
// values.
TfrmMainView::TfrmMainView(const QSqlDatabase& connection, IDocListHost& host, QWidget* parent)
    : QWidget(parent), FConnection(connection), FHost(host), FLayoutFile(GetGridSettingsFileName())
{
    setObjectName(QStringLiteral("frmMainView"));
    setWindowTitle(QStringLiteral("Поручения и Отчеты"));
    BuildWidgets();
    BuildContextMenu();
    ShowPreview(false, true);
    pnFilter->hide();
    ApplyCommandTimeout();
    if (Dm) {
        try {
            // A property that cannot be read is logged and leaves the flag as it was, so that the
            // window still opens.
            FAutoSaveGridLayout = Dm->GetUserProp(QStringLiteral("AUTOSAVEGRIDLAYOUT")) == QLatin1String("YES");
        } catch (const Exception& e) {
            LogMsg(e.message());
        }
    }
}

TfrmMainView::~TfrmMainView()
{
    // The filter frames outlive the windows. Detached here, the frame is not deleted with this
    // window's children, and another window can still show it.
    if (var_FilterDoc)
        var_FilterDoc->setParent(nullptr);
    // The choosers can still be read here: child widgets are deleted later, by the base class's
    // destructor.
    SaveViewSettings();
}

// Makes the widgets first and connects the choosers, the buttons and the grid's signals near the
// end. Filling a combo box makes its first item current, and a handler connected earlier would run
// on half-built widgets.
void TfrmMainView::BuildWidgets()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    spMain = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(spMain);

    tvCategories = new QTreeWidget(spMain);
    tvCategories->setHeaderHidden(true);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));

    auto* right = new QWidget(spMain);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);

    auto* header = new QWidget(right);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 2, 4, 2);
    lbHeader = new QLabel(header);
    QFont headerFont = lbHeader->font();
    headerFont.setBold(true);
    lbHeader->setFont(headerFont);
    lbHeader->setMinimumWidth(50);
    // Ignored lets the label shrink below its text, so that a long path does not hold the window
    // wide. UpdateHeaderText shortens the text to the width the label gets.
    lbHeader->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerLayout->addWidget(lbHeader, 1);
    cbDocStatus = new QComboBox(header);
    cbDocStatus->addItems(KeepStatusCaptions());
    cbDocPeriod = new QComboBox(header);
    cbDocPeriod->addItems(PeriodCaptions());
    edFrom = new QDateEdit(header);
    edTo = new QDateEdit(header);
    TDatePeriodBack::PrepareDateEdit(edFrom);
    TDatePeriodBack::PrepareDateEdit(edTo);
    TDatePeriodBack::SetFieldDate(edFrom, QDate());
    TDatePeriodBack::SetFieldDate(edTo, QDate());
    headerLayout->addWidget(cbDocStatus);
    headerLayout->addWidget(cbDocPeriod);
    headerLayout->addWidget(edFrom);
    headerLayout->addWidget(edTo);
    edFrom->hide();
    edTo->hide();
    rightLayout->addWidget(header);

    pnFilter = new QWidget(right);
    auto* filterLayout = new QVBoxLayout(pnFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(0);
    pnFilterToolBar = new QWidget(pnFilter);
    auto* bar = new QHBoxLayout(pnFilterToolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    auto* btOff = new QPushButton(QStringLiteral("Снять"), pnFilterToolBar);
    auto* btOn = new QPushButton(QStringLiteral("Применить"), pnFilterToolBar);
    auto* btExport = new QPushButton(QStringLiteral("Выгрузить в Excel"), pnFilterToolBar);
    bar->addWidget(btOff);
    bar->addWidget(btOn);
    bar->addWidget(btExport);
    bar->addStretch(1);
    filterLayout->addWidget(pnFilterToolBar);
    pnFilterHost = new QWidget(pnFilter);
    new QVBoxLayout(pnFilterHost);
    pnFilterHost->layout()->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(pnFilterHost, 1);
    rightLayout->addWidget(pnFilter);

    auto* gridSplit = new QSplitter(Qt::Vertical, right);
    grdDocs = new TFiltereddxDBGrid(gridSplit);
    grdDocs->setObjectName(QStringLiteral("grdDocs"));
    // The list's menu is its own, and it sorts by its statement; the grid groups its lines.
    grdDocs->SetShowFilterMenu(false);
    grdDocs->SetAllowSort(false);
    grdDocs->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDocs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdDocs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDocs->verticalHeader()->hide();
    grdDocs->verticalHeader()->setDefaultSectionSize(grdDocs->fontMetrics().height() + 6);
    grdDocs->horizontalHeader()->setSectionsMovable(true);
    grdDocs->horizontalHeader()->setMinimumSectionSize(kReadMarkWidth);
    grdDocs->horizontalHeader()->setSectionsClickable(true);
    grdDocs->horizontalHeader()->setHighlightSections(false);
    grdDocs->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both are watched because key presses arrive at the grid and tooltip events at its viewport;
    // eventFilter tells them apart by the watched object.
    grdDocs->installEventFilter(this);
    grdDocs->viewport()->installEventFilter(this);
    FModel = new TDocListModel(this);
    FModel->SetConnection(FConnection);
    // The model asks back here for fonts, colours and the read mark, which depend on the grid's
    // selection and on the host's status colours.
    FModel->SetRowDataRole([this](int row, int column, int role) { return RowData(row, column, role); });
    // A Qt view gets a new selection model when its model is set, so the connections to
    // selectionModel() below have to come after this.
    grdDocs->SetSourceModel(FModel);
    // The count follows the first page; the rows read as the user scrolls show until it comes.
    connect(FModel, &TDocListModel::RowsCounted, this, &TfrmMainView::UpdateCount);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TfrmMainView::UpdateCount);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TfrmMainView::UpdateCount);
    connect(FModel, &TDocListModel::CountFailed, this, [](const QString& message) { LogMsg(message); });
    pnPreview = new QWidget(gridSplit);
    pnPreview->setObjectName(QStringLiteral("pnPreview"));
    // What the preview shows fills the pane.
    new QVBoxLayout(pnPreview);
    pnPreview->layout()->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(gridSplit, 1);

    // The tree keeps its share of the width through every resize, also through
    // the narrow sizes the window passes while it is laid out; only the user's
    // drag of the handle changes the share.
    spMain->installEventFilter(this);
    connect(spMain, &QSplitter::splitterMoved, this, [this] {
        // The share is taken of the two panes without the handle, the same base ApplyTreePercent
        // uses. The sum is 0 before the window has a size, and then there is nothing to divide by.
        const QList<int> sizes = spMain->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            FTreePercent = sizes.value(0) * 100.0 / total;
    });

    FRefreshDocStTimer = new QTimer(this);
    FRefreshDocStTimer->setSingleShot(true);
    // Each move of the cursor starts the 250 ms again, so holding an arrow key down refreshes the
    // commands and the preview once, after the last move, and not for each row passed.
    FRefreshDocStTimer->setInterval(250);
    connect(FRefreshDocStTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { RefreshDocSt(); }); });
    // A repeating timer without an interval yet; StartRefreshListTimer sets it from the settings
    // and starts it.
    FRefreshListTimer = new QTimer(this);
    connect(FRefreshListTimer, &QTimer::timeout, this, [this] {
        Requery();
        FHost.StartUnreadCount();
    });

    connect(grdDocs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { FRefreshDocStTimer->start(); });
    connect(grdDocs->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        FRefreshDocStTimer->start();
        UpdateCount();
    });
    connect(grdDocs, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { OpenCurrent(); }); });
    connect(grdDocs->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmMainView::HeaderClicked);
    // These signals come for widths and positions set by the code as well. That is why
    // LoadGridLayout clears the flag as its last step.
    connect(grdDocs->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FGridLayoutChanged = true; });
    connect(grdDocs->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { FGridLayoutChanged = true; });
    // The grouping belongs to the layout; grouped lines are built anew around the current document.
    connect(grdDocs, &TFiltereddxDBGrid::OrderingChanged, this, [this] {
        FGridLayoutChanged = true;
        ReadAllWhenGrouped();
    });
    connect(grdDocs->RowsModel(), &TGridRowsModel::LinesRebuilt, this, [this] {
        if (grdDocs->RowsModel()->IsGrouped() && !grdDocs->currentIndex().isValid())
            ReturnToDocument(FCurrentDocID);
    });
    connect(grdDocs, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { pmGrid->popup(grdDocs->viewport()->mapToGlobal(at)); });
    connect(cbDocStatus, &QComboBox::currentIndexChanged, this, &TfrmMainView::KeepStatusChanged);
    connect(cbDocPeriod, &QComboBox::currentIndexChanged, this, &TfrmMainView::PeriodChanged);
    connect(edFrom, &QDateEdit::dateChanged, this, &TfrmMainView::PeriodChanged);
    connect(edTo, &QDateEdit::dateChanged, this, &TfrmMainView::PeriodChanged);
    // "Снять" and "Применить": the frame remembers the choice for the next visit.
    auto applyFilter = [this](bool apply) {
        // OldApply lives in the category's frame, so AttachFilterFrame finds the choice again when
        // the user comes back to the category.
        if (var_FilterDoc)
            var_FilterDoc->OldApply = apply;
        // Both ways clear the sort: the list returns to "d.doc_id desc", and BuildColumns takes
        // the marks off the header.
        if (apply)
            FilterOn(true);
        else
            FilterOf(true);
        // Called directly, so that the commands and the preview follow the new list without the
        // timer's delay.
        RefreshDocSt();
        UpdateCount();
    };
    connect(btOff, &QPushButton::clicked, this, [applyFilter] { applyFilter(false); });
    connect(btOn, &QPushButton::clicked, this, [applyFilter] { applyFilter(true); });
    connect(btExport, &QPushButton::clicked, this, [this] { AskAndExportList(); });
}

void TfrmMainView::BuildContextMenu()
{
    pmGrid = new QMenu(this);
    // Filled at each opening, so the menu takes the command actions the host gives at that moment.
    connect(pmGrid, &QMenu::aboutToShow, this, [this] { FillContextMenu(*pmGrid); });
}

void TfrmMainView::FillContextMenu(QMenu& menu)
{
    // The submenus of the last opening go with it.
    qDeleteAll(menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    // clear deletes the actions the menu owns and merely takes out the others, so the host's
    // command actions survive. Submenus are child widgets of their own and had to be deleted
    // before it.
    menu.clear();
    // The document commands, grouped as on the main menu; "-" is a separator.
    static const char* const documents[] = {
        kCreateSubmenu, "acOpenDoc", "-", "acCopyToNewDoc", "-", "acSyntaxCheck", "acCheckInnerSign", "acEditDone",
        "acCheckDone", "acSignDoc", "acAllowSend", "-", "acMarkDocumentRead", "acMarkDocumentUnRead", "-",
        "acProcessingDone", "acRollback", "-", "acSaveToFile", "-", "acMoveToArchive", "acArchiveAllProccessedDocs",
        "acUndoArchive", "-", "acDeleteDoc", "acEraseDoc", "acUndoDeletetion", "-", "acCancelOrder"};
    // A name for which the host has no action is left out without a message, so the lists may name
    // commands a host does not offer.
    const auto addEntry = [this](QMenu& target, const char* name) {
        if (qstrcmp(name, kSeparator) == 0)
            target.addSeparator();
        else if (QAction* action = FHost.CommandAction(QString::fromLatin1(name)))
            target.addAction(action);
    };
    QMenu* docs = menu.addMenu(QStringLiteral("Документы"));
    for (const char* name : documents) {
        if (qstrcmp(name, kCreateSubmenu) == 0) {
            // A copy of every item of the main window's "create" drop-down.
            QMenu* create = docs->addMenu(QString::fromUtf8(kCreateSubmenu));
            for (const char* entry : CreateMenu().entries)
                addEntry(*create, entry);
        } else {
            addEntry(*docs, name);
        }
    }
    menu.addAction(QStringLiteral("Выбрать поля"), this, [this] { ColumnsCustomizing(QCursor::pos()); });
    menu.addAction(QStringLiteral("Сохранить настройки"), this, [this] {
        // SaveGridLayout does nothing while the layout counts as unchanged; the user's explicit
        // request has to write it anyway.
        FGridLayoutChanged = true;
        SaveGridLayout();
    });
    QAction* autoSave = menu.addAction(QStringLiteral("Сохранять автоматически"));
    autoSave->setCheckable(true);
    autoSave->setChecked(FAutoSaveGridLayout);
    autoSave->setVisible(false);
    connect(autoSave, &QAction::triggered, this, [this](bool checked) {
        FAutoSaveGridLayout = checked;
        if (Dm)
            RunGuarded([checked] {
                Dm->SetUserProp(QStringLiteral("AUTOSAVEGRIDLAYOUT"), checked ? QStringLiteral("YES") : QStringLiteral("NO"));
            });
    });
    menu.addAction(QStringLiteral("Сохранить список документов"), this, [this] { AskAndExportList(); });
    menu.addSeparator();
    addEntry(menu, "acViewFilters");
    addEntry(menu, "acAddAttachment");
}

void TfrmMainView::AskAndExportList()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить список документов"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Файлы Excel(*.xls)"), QStringLiteral("Все файлы (*.*)")});
    // A name typed without an extension, such as "list", is saved as "list.xls".
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    RunGuarded([this, file] { ExportList(file); });
}

void TfrmMainView::ColumnsCustomizing(const QPoint& at)
{
    QMenu chooser(QStringLiteral("Доступные поля"), this);
    chooser.setTitle(QStringLiteral("Доступные поля"));
    QHeaderView* header = grdDocs->horizontalHeader();
    for (int column = 0; column < FModel->columnCount(); ++column) {
        const QString field = FModel->Fields().fieldName(FModel->ColumnField(column));
        // These two are not the user's to switch: doc_status is hidden and only feeds the row's
        // style, and doc_read_ttt is shown again by LoadGridLayout whatever was stored.
        if (field == QLatin1String("doc_status") || field == QLatin1String("doc_read_ttt"))
            continue;
        QAction* item = chooser.addAction(FModel->headerData(column, Qt::Horizontal).toString());
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(column));
        // Each tick takes effect on the grid at once and marks the layout for saving, so there is
        // nothing to confirm when the menu closes.
        connect(item, &QAction::toggled, this, [this, header, column](bool shown) {
            header->setSectionHidden(column, !shown);
            FGridLayoutChanged = true;
        });
    }
    chooser.exec(at);
}

// ---------------------------------------------------------------------------
// Settings

void TfrmMainView::LoadSettings()
{
    // While this is set, the handlers of the choosers return before they save a layout or run the
    // list. Without it, each restored value would open the list.
    FLoadingSettings = true;
    {
        TWindowPositionStore store(QString::fromLatin1(kFormName), FLayoutFile);
        FTreePercent = TreePercentOf(store.GetPBNS(QStringLiteral("SplitterPercentage")));
        ApplyTreePercent();
        // A stored index outside the three statuses is moved to the nearest one, as it is used
        // below to address FPeriods.
        FDocStatusComboboxItemIndex = qBound(0, store.GetPBNID(QStringLiteral("DocStatusComboboxItemIndex"), 0), 2);
        // Each keep status remembers a period of its own under keys that begin with its code, for
        // example "WORKDocPeriodComboboxItemIndex".
        for (int k = 0; k < 3; ++k) {
            const QString code = KeepStatusCode(k);
            FPeriods[std::size_t(k)].period = store.GetPBNID(code + QStringLiteral("DocPeriodComboboxItemIndex"), 0);
            FPeriods[std::size_t(k)].from = store.GetPBNDD(code + QStringLiteral("DocPeriodFromDate"), QDate());
            FPeriods[std::size_t(k)].to = store.GetPBNDD(code + QStringLiteral("DocPeriodToDate"), QDate());
        }
    }
    cbDocStatus->setCurrentIndex(FDocStatusComboboxItemIndex);
    // Needed as a separate call, because KeepStatusChanged, which does this on a user's change,
    // returns early during loading.
    RestorePeriodOfKeepStatus(FDocStatusComboboxItemIndex);
    // Makes the next GetFilterLine build its text from the restored choosers and not reuse an
    // older one.
    FFilterSettingsChanged = true;
    FLoadingSettings = false;
}

void TfrmMainView::SaveViewSettings()
{
    TWindowPositionStore store(QString::fromLatin1(kFormName), FLayoutFile);
    // Three decimals also bring the default back exactly: "15.000" reads as 15, and
    // ApplyTreePercent compares with that value to tell an untouched share from a chosen one.
    store.SetPBNS(QStringLiteral("SplitterPercentage"), QString::number(FTreePercent, 'f', 3));
    store.SetPBNI(QStringLiteral("DocStatusComboboxItemIndex"), cbDocStatus->currentIndex());
    // FPeriods holds the shown period only once it has been stored there, so this must come before
    // the loop writes the array.
    StorePeriodOfKeepStatus(cbDocStatus->currentIndex());
    for (int k = 0; k < 3; ++k) {
        const QString code = KeepStatusCode(k);
        const TPeriodMemory& m = FPeriods[std::size_t(k)];
        store.SetPBNI(code + QStringLiteral("DocPeriodComboboxItemIndex"), m.period);
        // A null date empties its key.
        store.SetPBND(code + QStringLiteral("DocPeriodFromDate"), m.from);
        store.SetPBND(code + QStringLiteral("DocPeriodToDate"), m.to);
    }
    store.UpdateFile();
}

void TfrmMainView::StorePeriodOfKeepStatus(int keepIndex)
{
    // A combo box without a current item gives -1, which must not address the array.
    if (keepIndex < 0 || keepIndex > 2)
        return;
    TPeriodMemory& m = FPeriods[std::size_t(keepIndex)];
    m.period = cbDocPeriod->currentIndex();
    m.from = TDatePeriodBack::FieldDate(edFrom);
    m.to = TDatePeriodBack::FieldDate(edTo);
}

void TfrmMainView::RestorePeriodOfKeepStatus(int keepIndex)
{
    const TPeriodMemory& m = FPeriods[std::size_t(qBound(0, keepIndex, 2))];
    // The flag keeps PeriodChanged from running the list up to three times, once for each field
    // set below. The former value is put back at the end, so a caller that had set the flag itself
    // does not lose it.
    const bool restoring = FRestoringFilterValues;
    FRestoringFilterValues = true;
    cbDocPeriod->setCurrentIndex(qBound(0, m.period, kOwnPeriod));
    TDatePeriodBack::SetFieldDate(edFrom, m.from);
    TDatePeriodBack::SetFieldDate(edTo, m.to);
    // PeriodChanged does this too, but a combo box whose index stays the same sends no signal.
    edFrom->setVisible(cbDocPeriod->currentIndex() == kOwnPeriod);
    edTo->setVisible(cbDocPeriod->currentIndex() == kOwnPeriod);
    FRestoringFilterValues = restoring;
}

void TfrmMainView::SaveTreeState()
{
    if (!ParamStore())
        return;
    QList<int> collapsed;
    // A category without children also reports that it is not expanded; the count of children
    // keeps such leaves out of the stored text.
    for (const TDocCategoryItem& item : FCategories)
        if (item.node && item.node->childCount() > 0 && !item.node->isExpanded())
            collapsed << item.CategoryID;
    ParamStore()->SetPBNS(QStringLiteral("ColapsedNodes"), EncodeColapsedNodes(collapsed));
    // Without a selected category the stored one stays, to be found at the next start.
    if (const TDocCategoryItem* selected = SelectedCategory())
        ParamStore()->SetPBNI(QStringLiteral("SelectedNode"), selected->CategoryID);
}

QString TfrmMainView::GridSection() const
{
    const TDocCategoryItem* category = SelectedCategory();
    // User 5 and category 12 give "GRD_5_12". The category is the tree's current one at the time
    // of the call, so a layout must be saved or loaded while its own category is selected.
    return QStringLiteral("GRD_%1_%2").arg(UserID()).arg(category ? category->CategoryID : 0);
}

void TfrmMainView::SaveGridLayout()
{
    // The columns are read from the open model, so a changed layout has to be saved before the
    // list is opened with another statement.
    if (!SelectedCategory() || !FGridLayoutChanged || !FModel->IsOpen())
        return;
    TINIParamStore store(FLayoutFile, GridSection());
    QHeaderView* header = grdDocs->horizontalHeader();
    QStringList fields, widths;
    // Walks the columns as they stand on the screen, so the place of a name in "Fields" is its
    // visual position. "doc_num,doc_date" with "80,-1" means doc_num first at 80 pixels and
    // doc_date second and hidden.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const int field = FModel->ColumnField(column);
        if (field < 0)
            continue;
        fields << FModel->Fields().fieldName(field);
        widths << QString::number(header->isSectionHidden(column) ? -1 : header->sectionSize(column));
    }
    store.SetPBNS(QStringLiteral("Fields"), fields.join(QLatin1Char(',')));
    store.SetPBNS(QStringLiteral("Widths"), widths.join(QLatin1Char(',')));
    // The sort: "<field>,<1 ascending | 2 descending>"; the groups, outermost first: "<field>,<order>;...".
    const auto fieldOf = [this](int column) { return FModel->Fields().fieldName(FModel->ColumnField(column)); };
    QString sort;
    // SortByColumn leaves one mark at most, so one entry is enough: "doc_date,2" is a descending
    // sort by doc_date.
    for (std::size_t column = 0; column < FSortMarks.size(); ++column)
        if (FSortMarks[column] != TSortMark::None)
            sort = fieldOf(int(column)) + (FSortMarks[column] == TSortMark::Down ? QStringLiteral(",1") : QStringLiteral(",2"));
    QStringList groups;
    for (const TGridSortKey& g : grdDocs->Ordering().groups)
        groups << fieldOf(g.column) + (g.order == soDescending ? QStringLiteral(",2") : QStringLiteral(",1"));
    store.SetPBNS(QStringLiteral("Sort"), sort);
    store.SetPBNS(QStringLiteral("Groups"), groups.join(QLatin1Char(';')));
    store.UpdateFile();
    FGridLayoutChanged = false;
}

void TfrmMainView::LoadGridLayout()
{
    // Works on the columns BuildColumns has just made, so the list must have been run first.
    // Positions and widths come first, then the groups, then the sort, which opens the statement
    // once more.
    if (FModel->IsOpen()) {
        TINIParamStore store(FLayoutFile, GridSection());
        const QStringList fields = store.GetPBNS(QStringLiteral("Fields")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QStringList widths = store.GetPBNS(QStringLiteral("Widths")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QHeaderView* header = grdDocs->horizontalHeader();
        // Names and widths belong together by position; a name without a width is not used.
        for (int i = 0; i < fields.size() && i < widths.size(); ++i) {
            for (int column = 0; column < FModel->columnCount(); ++column) {
                if (FModel->Fields().fieldName(FModel->ColumnField(column)).compare(fields[i], Qt::CaseInsensitive) != 0)
                    continue;
                // Going from left to right leaves the places already filled alone. With columns
                // a,b and "b,a" stored, b moves from 1 to 0, and a then already stands at 1. A
                // stored field the list no longer has matches no column and is passed over.
                header->moveSection(header->visualIndex(column), i);
                const int width = widths[i].toInt();
                // A negative width hides the column; 0, also the result of a text that is no
                // number, shows it with the width BuildColumns gave it.
                header->setSectionHidden(column, width < 0);
                if (width > 0)
                    header->resizeSection(column, width);
            }
        }
        // The read mark keeps its width whatever was stored.
        for (int column = 0; column < FModel->columnCount(); ++column)
            if (FModel->Fields().fieldName(FModel->ColumnField(column)) == QLatin1String("doc_read_ttt")) {
                header->setSectionHidden(column, false);
                header->resizeSection(column, kReadMarkWidth);
                header->setSectionResizeMode(column, QHeaderView::Fixed);
            }
        // The sort and the grouping as they were left.
        const auto ColumnOfField = [this](const QString& name) {
            for (int column = 0; !name.isEmpty() && column < FModel->columnCount(); ++column)
                if (FModel->Fields().fieldName(FModel->ColumnField(column)).compare(name, Qt::CaseInsensitive) == 0)
                    return column;
            return -1;
        };
        std::vector<TGridSortKey> groups;
        for (const QString& entry : store.GetPBNS(QStringLiteral("Groups")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char(','));
            const int column = ColumnOfField(parts.value(0));
            // A group whose field has left the list is dropped and the others keep their order.
            if (column >= 0)
                groups.push_back({column, parts.value(1) == QLatin1String("2") ? soDescending : soAscending});
        }
        // The grid gets groups but no sort of its own, since the rows come sorted from the
        // statement.
        grdDocs->SetOrdering({{-1, soNone}, groups});
        const QStringList sort = store.GetPBNS(QStringLiteral("Sort")).split(QLatin1Char(','));
        const int sortColumn = ColumnOfField(sort.value(0));
        // The sort can be applied only now: the stored field name has to be matched with a column,
        // and the columns are known after the first opening.
        if (sortColumn >= 0 && (sort.value(1) == QLatin1String("1") || sort.value(1) == QLatin1String("2")))
            SortByColumn(sortColumn, sort.value(1) == QLatin1String("1") ? TSortMark::Down : TSortMark::Up);
        ReadAllWhenGrouped();
        if (FModel->rowCount() > 0 && !grdDocs->currentIndex().isValid()) {
            // The first document as the lines show them (a group's head is none).
            for (int line = 0; line < grdDocs->model()->rowCount(); ++line)
                if (grdDocs->DataSetRow(line) >= 0) {
                    grdDocs->setCurrentIndex(grdDocs->model()->index(line, 0));
                    break;
                }
        }
    } else {
        // A list that did not open has no columns for groups to refer to, and the groups of the
        // former category must not stay.
        grdDocs->ClearGrouping();
    }
    // The moves and widths set above raised the flag through the header's signals. Left set, it
    // would have the layout written again although the user changed nothing.
    FGridLayoutChanged = false;
}

// ---------------------------------------------------------------------------
// The tree

void TfrmMainView::ShowCategories()
{
    // Clearing and filling the tree changes the current item several times. With the handler
    // disconnected the list runs once, by the direct call of CategoryChanged further down.
    disconnect(tvCategories, &QTreeWidget::currentItemChanged, this, nullptr);
    // The items hold pointers to tree nodes, so they are dropped together with the nodes.
    FCategories.clear();
    tvCategories->clear();
    FCategories = ReadDocCategories(FConnection);
    BuildCategoryTree(*tvCategories, FCategories);
    ApplyTreePercent();
    if (FCategories.empty()) {
        MsgWarning(QStringLiteral("Нет прав ни на одну категорию документов."));
    } else {
        // The fallback when no category was stored or the user no longer has the stored one.
        tvCategories->setCurrentItem(tvCategories->topLevelItem(0));
        // Both values are read before CategoryChanged, which calls SaveTreeState and writes over
        // them.
        const QString collapsed = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("ColapsedNodes")) : QString();
        const int selected = ParamStore() ? ParamStore()->GetPBNID(QStringLiteral("SelectedNode"), 0) : 0;
        for (TDocCategoryItem& item : FCategories) {
            if (IsColapsedNode(collapsed, item.CategoryID))
                item.node->setExpanded(false);
        }
        for (TDocCategoryItem& item : FCategories)
            if (item.CategoryID == selected) {
                tvCategories->setCurrentItem(item.node);
                break;
            }
        // No previous item is given: there is no category being left whose layout would have to be
        // saved.
        CategoryChanged(tvCategories->currentItem(), nullptr);
    }
    connect(tvCategories, &QTreeWidget::currentItemChanged, this, &TfrmMainView::CategoryChanged);
    if (!FCategories.empty())
        FHost.ReloadStatusColours();
    ApplyGridHints();
    StartRefreshListTimer(true);
}

const TDocCategoryItem* TfrmMainView::SelectedCategory() const
{
    QTreeWidgetItem* node = tvCategories->currentItem();
    if (!node)
        return nullptr;
    // Nodes carry the index of their category, not its id. A negative number becomes a huge
    // unsigned one and fails the range check like any other bad index. The pointer returned is
    // good until ShowCategories fills FCategories again.
    const std::size_t index = std::size_t(node->data(0, Qt::UserRole).toInt());
    return index < FCategories.size() ? &FCategories[index] : nullptr;
}

void TfrmMainView::CategoryChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (previous && previous != current && FGridLayoutChanged) {
        // The layout belongs to the category being left.
        QSignalBlocker block(tvCategories);
        // SaveGridLayout files the layout under the tree's current category, which is already the
        // new one. The old item is therefore made current for the time of the saving, with the
        // signals blocked so that this does not lead back into this method.
        tvCategories->setCurrentItem(previous);
        SaveGridLayout();
        tvCategories->setCurrentItem(current);
    }
    if (!current)
        return;
    // Painting waits until the stored layout is on, so the user does not see the starting widths
    // and the first order in between.
    grdDocs->setUpdatesEnabled(false);
    // Runs the list as well. LoadGridLayout must follow it, because opening a list makes new
    // columns and clears the sort marks.
    AttachFilterFrame();
    LoadGridLayout();
    UpdateHeaderText();
    grdDocs->setUpdatesEnabled(true);
    FHost.StartUnreadCount();
    SaveTreeState();
    RefreshDocSt();
    if (const TDocCategoryItem* category = SelectedCategory())
        emit CategoryShown(category->CategoryID);
}

void TfrmMainView::AttachFilterFrame()
{
    const TDocCategoryItem* category = SelectedCategory();
    if (!category)
        return;
    try {
        // GetFilterFrame detaches the other frames it meets, so setParent and show are needed at
        // every visit. A category whose frame fails is logged and its list runs without the
        // panel's conditions.
        var_FilterDoc = GetFilterFrame(category->CategoryID, FConnection);
        var_FilterDoc->setParent(pnFilterHost);
        pnFilterHost->layout()->addWidget(var_FilterDoc);
        var_FilterDoc->show();
        FHost.SetFilterChecked(var_FilterDoc->OldVisible);
        pnFilter->setVisible(var_FilterDoc->OldVisible);
    } catch (const Exception& e) {
        LogMsg(e.message());
        var_FilterDoc = nullptr;
    }
    // The sort is cleared in both cases; the callers put the category's stored sort back through
    // LoadGridLayout.
    if (var_FilterDoc && var_FilterDoc->OldApply)
        FilterOn(true);
    else
        FilterOf(true);
    UpdateCount();
}

void TfrmMainView::UpdateHeaderText()
{
    QStringList captions;
    // Climbs from the selected node to the top and puts each caption in front, which gives the
    // order from the root down.
    for (QTreeWidgetItem* node = tvCategories->currentItem(); node; node = node->parent()) {
        const std::size_t index = std::size_t(node->data(0, Qt::UserRole).toInt());
        captions.prepend(index < FCategories.size() ? FCategories[index].Caption : node->text(0));
    }
    const QFontMetrics metrics(lbHeader->font());
    const int width = lbHeader->width();
    FHeaderText = ListHeaderText(captions, [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; });
    lbHeader->setText(FHeaderText);
}

// ---------------------------------------------------------------------------
// Running the list

QString TfrmMainView::GetFilterLine()
{
    // The text is kept until a chooser changes. Code that sets the choosers must also set
    // FFilterSettingsChanged, or the list goes on with the former conditions.
    if (FFilterSettingsChanged || FFilterLine.isEmpty()) {
        FFilterLine = KeepPeriodCondition(cbDocStatus->currentIndex(), cbDocPeriod->currentIndex(),
                                          TDatePeriodBack::FieldDate(edFrom), TDatePeriodBack::FieldDate(edTo),
                                          Clock::now().date());
        FFilterSettingsChanged = false;
    }
    return FFilterLine;
}

void TfrmMainView::FilterOn(bool clearSort)
{
    QString text;
    if (var_FilterDoc) {
        // An error in the panel is logged, and the list still runs with the keep-status and period
        // conditions.
        try {
            var_FilterDoc->GetFilterLine(text);
        } catch (const Exception& e) {
            LogMsg(e.message());
        }
    }
    RunList(text + GetFilterLine(), clearSort);
}

void TfrmMainView::FilterOf(bool clearSort)
{
    RunList(GetFilterLine(), clearSort);
}

void TfrmMainView::RunList(const QString& conditions, bool clearSort)
{
    const TDocCategoryItem* category = SelectedCategory();
    if (!category)
        return;
    // The refresh must not fall into the opening. It is started again at the end when it was
    // running or is meant to run, which also reads the interval afresh.
    const bool timer = FRefreshListTimer->isActive();
    FRefreshListTimer->stop();
    // With the list closed there is no document to return to; ReturnToDocument ignores 0.
    const int remembered = FModel->IsOpen() ? FCurrentDocID : 0;
    grdDocs->setUpdatesEnabled(false);
    // Built before the model is opened, as the order to keep is taken from the statement the model
    // still holds.
    const QString statement = ListStatement(category->SQL, conditions, clearSort ? QString() : FModel->Statement(), clearSort);
    try {
        CheckStoredTextWritten({TStoredTextKind::ListQuery, category->CategoryCode}, category->SQL);
        FModel->Open(statement);
    } catch (const Exception& e) {
        // A category whose statement does not run (or is not written) shows an empty list; the log says why.
        LogMsg(QStringLiteral("%1: %2").arg(category->Caption, e.message()));
        FModel->Close();
    }
    // Also needed after a failure: with the model closed it removes the columns of the former
    // list.
    BuildColumns();
    grdDocs->clearSelection();
    ReturnToDocument(remembered);
    grdDocs->setUpdatesEnabled(true);
    // Editing a period date runs the list at each change; moving the focus then would take the
    // field away from the user in the middle of typing.
    if (!edFrom->hasFocus() && !edTo->hasFocus())
        grdDocs->setFocus();
    if (timer || FRefreshListStarted)
        StartRefreshListTimer(true);
}

void TfrmMainView::BuildColumns()
{
    // FSortMarks, FSortColumns and the two local lists run in parallel: entry n of each belongs to
    // column n. They are filled together in add and nowhere else, so an index from the header fits
    // all of them.
    FSortMarks.clear();
    FSortColumns.clear();
    std::vector<int> fields;
    QStringList captions;
    const QSqlRecord& record = FModel->Fields();
    if (!FModel->IsOpen()) {
        FModel->SetColumns({}, {});
        return;
    }
    // Columns are configured apart from the statement, so a configured field the statement does
    // not return is skipped. A field without a sort expression is sorted by its own name.
    auto add = [&](const QString& field, const QString& caption, const QString& sort) {
        const int index = record.indexOf(field);
        if (index < 0)
            return;
        fields.push_back(index);
        captions << caption;
        FSortColumns.push_back(sort.isEmpty() ? field : sort);
        FSortMarks.push_back(TSortMark::None);
    };
    // Added ahead of the configured columns because the code depends on them: the first gives the
    // row's style, the second the read mark.
    add(QStringLiteral("doc_status"), QStringLiteral("doc_status"), QStringLiteral("doc_status"));
    add(QStringLiteral("doc_read_ttt"), QString(), QStringLiteral("d.doc_read_ttt"));
    QSqlQuery q(FConnection);
    q.prepare(QStringLiteral("Select * from doc_list_columns where doc_category_id = ? order by orderby, field_name"));
    // RunList has found the selected category before it comes here, so the pointer can be used
    // without a test.
    q.addBindValue(SelectedCategory()->CategoryID);
    bool any = false;
    if (q.exec()) {
        while (q.next()) {
            any = true;
            add(q.value(QStringLiteral("field_name")).toString(), q.value(QStringLiteral("column_name")).toString(),
                q.value(QStringLiteral("sort_column")).toString());
        }
    }
    // A category without configured columns, or a query that fails, shows every field of the
    // statement under its own name. The two fixed fields are left out, since they were added
    // above.
    if (!any) {
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            if (name != QLatin1String("doc_status") && name != QLatin1String("doc_read_ttt"))
                add(name, name, name);
        }
    }
    FModel->SetColumns(fields, captions);
    QHeaderView* header = grdDocs->horizontalHeader();
    // Captions read from their start, so that a narrow column still shows what it holds.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics metrics(header->font());
    const int captionMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    for (int column = 0; column < int(fields.size()); ++column) {
        const QString name = record.fieldName(fields[std::size_t(column)]);
        // Column numbers are used again by the next category. A section fixed for the read mark
        // earlier may now be another column and must be resizable again.
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->setSectionHidden(column, name == QLatin1String("doc_status"));
        if (name == QLatin1String("doc_read_ttt")) {
            FModel->SetHeaderDecoration(column, ReadMarkPicture(0));
            header->resizeSection(column, kReadMarkWidth);
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            continue;
        }
        const int captionWidth = metrics.horizontalAdvance(captions.at(column)) + captionMargin;
        header->resizeSection(column, ColumnStartWidth(name, header->defaultSectionSize(), captionWidth,
                                                       grdDocs->viewport()->width()));
    }
    // The columns are new and carry no mark, so the arrow of the former sort has to go.
    header->setSortIndicatorShown(false);
    UpdateCount();
}

void TfrmMainView::ReturnToDocument(int docId)
{
    // A document the list no longer holds, or that cannot be found, leaves the list where it is.
    if (docId <= 0 || FModel->rowCount() == 0)
        return;
    // Stays -1 when the search throws, which is then treated like a document not found.
    int row = -1;
    try {
        row = FModel->LocateDocId(docId);
    } catch (const Exception&) {
    }
    // The grid may have no line for a row of the model, so the line is tested as well as the row.
    if (row >= 0 && LineOf(row).isValid())
        grdDocs->setCurrentIndex(LineOf(row));
}

void TfrmMainView::ApplyCommandTimeout()
{
    const QString name = QStringLiteral("SQLCommandTimeout");
    // A setting that is absent is no mistake and logs nothing. Only a value that is there gets
    // checked: "30" is applied, "30s" is refused with a message and the model's limit stays.
    if (!ParamStore() || ParamStore()->IndexOfName(name) < 0)
        return;
    bool ok = false;
    const int seconds = ParamStore()->GetPBNS(name).toInt(&ok);
    if (ok) {
        FModel->SetCommandTimeout(seconds);
        LogMsg(QStringLiteral("Установлен нестандартный таймаут выполнения команды в %1 сек. для списка документов").arg(seconds));
    } else {
        LogMsg(QStringLiteral("Попытка установить некорректный таймаут выполнения команды в %1 сек. для списка документов. "
                              "Значение игнорируется")
                   .arg(ParamStore()->GetPBNS(name)));
    }
}

void TfrmMainView::ApplyGridHints()
{
    FShowGridHints = ParamStore() && ParamStore()->GetPBNB(QStringLiteral("ShowGridHints"));
}

void TfrmMainView::Requery()
{
    // Read again at each refresh, so a changed setting acts without a new window.
    ApplyGridHints();
    // A list whose statement failed is closed; the refresh tries to run it anew and so brings it
    // back once the cause is gone.
    if (!FModel->IsOpen()) {
        if (SelectedCategory())
            FilterOf(false);
        return;
    }
    // Kept in a local, because reading the rows again may move the cursor and with it
    // FCurrentDocID.
    const int remembered = FCurrentDocID;
    try {
        FModel->Requery();
    } catch (const Exception& e) {
        LogMsg(e.message());
    }
    ReturnToDocument(remembered);
    UpdateCount();
}

void TfrmMainView::HeaderClicked(int column)
{
    if (column < 0 || column >= int(FSortMarks.size()) || !FModel->IsOpen())
        return;
    // Clicks on one column go from no mark to Down, then Up, then Down again. The layout counts as
    // changed only when the sorted list did open; LoadGridLayout calls SortByColumn directly, so
    // restoring a sort does not pass here.
    if (SortByColumn(column, NextSortMark(FSortMarks[std::size_t(column)])))
        FGridLayoutChanged = true;
}

bool TfrmMainView::SortByColumn(int column, TSortMark mark)
{
    if (column < 0 || column >= int(FSortMarks.size()) || !FModel->IsOpen() || mark == TSortMark::None)
        return false;
    // Only the order of the running statement is exchanged, so the filter conditions in it stay in
    // force.
    const QString statement = SortedStatement(FModel->Statement(), FSortColumns[std::size_t(column)], mark);
    const int remembered = FCurrentDocID;
    try {
        FModel->Open(statement);
    } catch (const Exception& e) {
        LogMsg(e.message());
        return false;
    }
    // Marks are changed after the opening has succeeded, so a failed sort leaves the header with
    // its former arrow. Clearing all of them first keeps a single column marked.
    std::fill(FSortMarks.begin(), FSortMarks.end(), TSortMark::None);
    FSortMarks[std::size_t(column)] = mark;
    grdDocs->horizontalHeader()->setSortIndicatorShown(true);
    grdDocs->horizontalHeader()->setSortIndicator(column, mark == TSortMark::Down ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The rows have to be complete and grouped before the document's line is looked for.
    ReadAllWhenGrouped();
    ReturnToDocument(remembered);
    UpdateCount();
    return true;
}

void TfrmMainView::ReadAllWhenGrouped()
{
    // Groups built over the first page alone would hold only the documents read so far. An
    // ungrouped list keeps reading page by page, and a counted one needs no second reading.
    if (!grdDocs->RowsModel()->IsGrouped() || !FModel->IsOpen() || FModel->Counted())
        return;
    try {
        FModel->CountNow();
    } catch (const Exception& e) {
        LogMsg(e.message());
    }
}

QTableView* TfrmMainView::Grid() const
{
    return grdDocs;
}

int TfrmMainView::DocRow(const QModelIndex& line) const
{
    // Lines of the grid and rows of the model differ once there are groups: a group's head is a
    // line without a row and gives a negative number here. LineOf goes the other way and gives an
    // invalid index when there is no line.
    return grdDocs->DataSetRow(line);
}

QModelIndex TfrmMainView::LineOf(int row) const
{
    const int line = grdDocs->LineOfDataSetRow(row);
    return line < 0 ? QModelIndex() : grdDocs->model()->index(line, 0);
}

// ---------------------------------------------------------------------------
// Choosers

void TfrmMainView::KeepStatusChanged(int index)
{
    // Comes before everything else, as the callers that set these flags restore the period and the
    // conditions themselves.
    if (FLoadingSettings || FRestoringFilterValues)
        return;
    FFilterSettingsChanged = true;
    // Has to precede AttachFilterFrame, which opens the list again and replaces the columns the
    // layout is read from.
    SaveGridLayout();
    // The combo box already shows the new status here. FDocStatusComboboxItemIndex still names the
    // old one, and the period fields on the screen belong to that.
    StorePeriodOfKeepStatus(FDocStatusComboboxItemIndex);
    FDocStatusComboboxItemIndex = index;
    // Sets the period fields without running the list, so the change of status costs one run, by
    // the next call.
    RestorePeriodOfKeepStatus(index);
    AttachFilterFrame();
    LoadGridLayout();
}

void TfrmMainView::PeriodChanged()
{
    const bool own = cbDocPeriod->currentIndex() == kOwnPeriod;
    edFrom->setVisible(own);
    edTo->setVisible(own);
    // Stands before the test below, so the conditions are also built anew after dates restored by
    // the code.
    FFilterSettingsChanged = true;
    if (FLoadingSettings || FRestoringFilterValues)
        return;
    SaveGridLayout();
    // Remembers the new period for the shown status at once; a later change of status then finds
    // it.
    StorePeriodOfKeepStatus(cbDocStatus->currentIndex());
    AttachFilterFrame();
    LoadGridLayout();
}

// ---------------------------------------------------------------------------
// Current document, selection, opening

void TfrmMainView::RefreshDocSt()
{
    // A refresh still waiting would only repeat this one.
    FRefreshDocStTimer->stop();
    // While a document is being edited, the current id stays as it is, whatever line the cursor
    // stands on.
    if (SelectedCategory() && FHost.EditedDocId() <= 0) {
        const QModelIndex current = grdDocs->currentIndex();
        // On a group's head or in an empty list the id becomes 0, which stands for no document.
        FCurrentDocID = DocRow(current) >= 0 ? FModel->Value(DocRow(current), QStringLiteral("doc_id")).toInt() : 0;
        // The commands act on the document under the cursor.
        SetCurrentDocID(FCurrentDocID);
    }
    FHost.RefreshDocActions(FCurrentDocID, true);
    if (pnPreview->isVisible())
        ShowCurrentPreview();
}

void TfrmMainView::ShowCurrentPreview()
{
    // A document whose page could not be shown keeps its reason in the pane
    // until another one is current: the refresh timer asks nothing again.
    const int docId = CurrentDocID();
    if (docId > 0 && docId == FPreviewRefusedDocID)
        return;
    // Forgotten as soon as another document is tried, so a return to the refused one asks for its
    // page again.
    FPreviewRefusedDocID = 0;
    try {
        DocManager().ShowPreview(pnPreview);
    } catch (const std::exception& e) {
        FPreviewRefusedDocID = docId;
        ShowPreviewRefusal(QString::fromUtf8(e.what()));
    }
}

void TfrmMainView::ShowPreviewRefusal(const QString& reason)
{
    // findChildren gives a list of its own, so deleting while walking it is fine. Direct children
    // are enough, as deeper widgets go with their parents.
    for (QWidget* child : pnPreview->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto* label = new QLabel(reason, pnPreview);
    label->setObjectName(QStringLiteral("lbPreviewRefusal"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pnPreview->layout()->addWidget(label);
}

int TfrmMainView::SelCount() const
{
    // A group's head is no document.
    const QModelIndexList lines = grdDocs->selectionModel()->selectedRows();
    return int(std::count_if(lines.begin(), lines.end(), [this](const QModelIndex& line) { return DocRow(line) >= 0; }));
}

TIntArray TfrmMainView::GetSelectedDocIDs()
{
    // A document being edited comes before the list: the commands then act on it alone, whatever
    // is selected.
    const int edited = FHost.EditedDocId();
    if (edited > 0)
        return {edited};
    TIntArray ids;
    // The selection counts from two documents on. Below that the line under the cursor decides,
    // even if it is not the selected one; a group's head there gives an empty result.
    if (SelCount() > 1) {
        for (const QModelIndex& line : grdDocs->selectionModel()->selectedRows())
            if (DocRow(line) >= 0)
                ids << FModel->Value(DocRow(line), QStringLiteral("doc_id")).toInt();
        return ids;
    }
    const int current = DocRow(grdDocs->currentIndex());
    if (current >= 0)
        ids << FModel->Value(current, QStringLiteral("doc_id")).toInt();
    return ids;
}

void TfrmMainView::SetPosition(int docId, int categoryId)
{
    for (TDocCategoryItem& item : FCategories) {
        if (item.CategoryID != categoryId)
            continue;
        // For another category this runs CategoryChanged before it returns, so the list searched
        // next is already the new one. An id that is not in the tree changes nothing.
        tvCategories->setCurrentItem(item.node);
        ReturnToDocument(docId);
        grdDocs->scrollTo(grdDocs->currentIndex());
        RefreshDocSt();
        return;
    }
}

const TDocCategoryItem* TfrmMainView::CategoryListing(int docId)
{
    auto lists = [&](const TDocCategoryItem& item) {
        if (item.SQL.trimmed().isEmpty())
            return false;
        QSqlQuery q(FConnection);
        // A statement that fails counts as not listing the document, so one broken category does
        // not stop the search.
        return q.exec(DocInCategoryStatement(item.SQL, docId)) && q.next() && q.value(0).toBool();
    };
    auto depth = [](const TDocCategoryItem& item) {
        int level = 0;
        for (QTreeWidgetItem* node = item.node; node && node->parent(); node = node->parent())
            ++level;
        return level;
    };
    // The most specific category that lists it; of equally specific ones the
    // user's current category, so that a load into it leaves the user there.
    const TDocCategoryItem* selected = SelectedCategory();
    const TDocCategoryItem* found = selected && lists(*selected) ? selected : nullptr;
    // The depth is compared before the database is asked, so only deeper categories cost a query
    // once one is found. With the selected category at depth 1 listing the document, its siblings
    // are not asked, and a category at depth 2 that lists it wins. Between others of equal depth
    // the first in FCategories stays.
    for (const TDocCategoryItem& item : FCategories)
        if (item.node && &item != selected && (!found || depth(item) > depth(*found)) && lists(item))
            found = &item;
    return found;
}

TLoadedDocumentPlace TfrmMainView::ShowLoadedDocument(int docId)
{
    TLoadedDocumentPlace place;
    QString keepStatus;
    {
        QSqlQuery q(FConnection);
        q.prepare(QStringLiteral("select doc_num, doc_date, keep_status from documents where doc_id = ?"));
        q.addBindValue(docId);
        // A document that cannot be read gives an empty place, and the view stays where it is.
        if (!q.exec() || !q.next())
            return place;
        place.number = q.value(0).toString().trimmed();
        place.date = q.value(1).toDate();
        keepStatus = q.value(2).toString().trimmed().toUpper();
    }
    const TDocCategoryItem* category = CategoryListing(docId);
    if (!category)
        return place;
    place.category = category->Caption;
    if (tvCategories->currentItem() != category->node)
        tvCategories->setCurrentItem(category->node);
    // Changing the chooser runs KeepStatusChanged, which opens the list and restores the period of
    // that status. The period can therefore be judged only after this loop. A status without a
    // matching code leaves the chooser alone.
    for (int keep = 0; keep < 3; ++keep)
        if (KeepStatusCode(keep) == keepStatus && cbDocStatus->currentIndex() != keep)
            cbDocStatus->setCurrentIndex(keep);
    const int period = PeriodIndexShowing(cbDocPeriod->currentIndex(), TDatePeriodBack::FieldDate(edFrom),
                                          TDatePeriodBack::FieldDate(edTo), Clock::now().date(), place.date);
    if (period != cbDocPeriod->currentIndex())
        cbDocPeriod->setCurrentIndex(period);
    ReturnToDocument(docId);
    grdDocs->scrollTo(grdDocs->currentIndex());
    RefreshDocSt();
    // RefreshDocSt has taken the id from the line under the cursor, so this is false when the list
    // does not show the document, for example because the filter panel's conditions exclude it.
    place.current = FCurrentDocID == docId;
    return place;
}

void TfrmMainView::OpenCurrent()
{
    // A double click can come before the 250 ms of the timer are over; without this the document
    // opened would be the one current before.
    RefreshDocSt();
    if (FModel->rowCount() == 0)
        return;
    // Documents other than reports go to the host with false; for a report the setting and its
    // output form decide.
    bool preview = false;
    if (FCurrentDocID > 0 && GetDocType(FCurrentDocID) == dtReport) {
        const bool onGrid = ParamStore() && ParamStore()->GetPBNB(QStringLiteral("OpenReportOnGrid"));
        preview = !OpensReportFromList(onGrid, GetReportOutForm(FCurrentDocID));
    }
    FHost.OpenCurrentDocument(preview);
}

void TfrmMainView::ApplyTreePercent()
{
    // Not positive while the window has no size yet; the resize event brings the call again.
    const int available = spMain->contentsRect().width() - spMain->handleWidth();
    if (available <= 0)
        return;
    // With 1000 pixels the default gives 150. Names that need 260 widen the tree to 260, and names
    // that need 700 only to 500.
    int tree = qRound(available * FTreePercent / 100.0);
    // The default share widens to show the longest category name whole, up to
    // half the window; a share the user chose stays as it is.
    if (FTreePercent == kDefaultTreePercent)
        tree = qMin(qMax(tree, CategoryNamesWidth(*tvCategories)), available / 2);
    spMain->setSizes({tree, available - tree});
}

bool TfrmMainView::eventFilter(QObject* watched, QEvent* event)
{
    // Before the splitter lays its panes out in the new width.
    if (watched == spMain && event->type() == QEvent::Resize)
        ApplyTreePercent();
    if (watched == grdDocs->viewport() && event->type() == QEvent::ToolTip) {
        // "Подсказки для длинных полей": a cell's whole text, only where the column cuts it.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grdDocs->indexAt(help->pos());
        const QString text = index.isValid() ? index.data().toString() : QString();
        const QRect cell = grdDocs->visualRect(index);
        // For an empty place in the grid the text is empty, so an older tooltip is hidden.
        if (FShowGridHints && !text.isEmpty() && CellTextIsCut(grdDocs->fontMetrics().horizontalAdvance(text), cell.width()))
            QToolTip::showText(help->globalPos(), text, grdDocs->viewport(), cell);
        else
            QToolTip::hideText();
        // Handled in either case, or the view would go on to show a tooltip of its own.
        return true;
    }
    if (watched == grdDocs && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is not among those tested, so Enter on the number pad opens the
        // document too, while combinations with Shift, Ctrl or Alt go on to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            RunGuarded([this] { OpenCurrent(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMainView::UpdateCount()
{
    FHost.SetCountText(ListCountText(FModel->IsOpen(), SelCount(), FModel->rowCount(), FModel->Counted()));
}

QVariant TfrmMainView::RowData(int row, int column, int role) const
{
    const int statusField = FModel->FieldIndex(QStringLiteral("doc_status"));
    // Without the status field, as in a closed list, there is nothing to style the row by.
    if (statusField < 0)
        return QVariant();
    const int readField = FModel->FieldIndex(QStringLiteral("doc_read_ttt"));
    const QString readMark = readField >= 0 ? FModel->Value(row, readField).toString() : QString();
    // The second test matters when the list has no read field: readField is then -1, and a column
    // without a field must not pass for it.
    const bool isReadColumn = FModel->ColumnField(column) == readField && readField >= 0;
    if (isReadColumn && role == Qt::DecorationRole)
        return ReadMarkPicture(readMark == QLatin1String("Y") ? 2 : 1);
    // The row is one of the model, while selection and cursor are kept by grid lines, so it is
    // translated first. The line under the cursor counts as selected even when it is not part of
    // the selection.
    const QModelIndex line = LineOf(row);
    const bool selected = (line.isValid() && grdDocs->currentIndex().row() == line.row()) ||
                          (line.isValid() && grdDocs->selectionModel()->isRowSelected(line.row(), QModelIndex()));
    const bool highlight = ParamStore() && ParamStore()->GetPBNB(QStringLiteral("HighlightStatuses"));
    const TRowStyle style = DecideRowStyle(selected, readMark, FModel->Value(row, statusField).toString(), highlight,
                                           [this](const QString& code) { return FHost.StatusColour(code); });
    switch (role) {
    case Qt::FontRole:
        if (style.bold) {
            QFont font = grdDocs->font();
            font.setBold(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        return style.text.isValid() ? QVariant(style.text) : QVariant();
    case Qt::BackgroundRole:
        return style.background.isValid() ? QVariant(style.background) : QVariant();
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------
// Panes, timers, export, close

void TfrmMainView::ShowFilters(bool visible)
{
    if (var_FilterDoc) {
        // Kept in the frame, so each category opens with its panel as it was left.
        var_FilterDoc->OldVisible = visible;
        // A tool bar of 30 and a frame of 65 give 110. The height differs by category, because the
        // frame counts only the panels it shows.
        pnFilter->setFixedHeight(pnFilterToolBar->sizeHint().height() + var_FilterDoc->OptimalHeight() + 15);
    }
    pnFilter->setVisible(visible);
}

void TfrmMainView::ShowPreview(bool visible, bool setDefaultHeight)
{
    pnPreview->setVisible(visible);
    // The default height is meant for a pane being opened; for a hidden one the flag has no
    // effect.
    if (visible && setDefaultHeight) {
        auto* split = qobject_cast<QSplitter*>(pnPreview->parentWidget());
        if (split) {
            const int total = split->height();
            // The second size is the remainder, so rounding loses no pixel: 500 is split into 335
            // and 165.
            split->setSizes({total * 67 / 100, total - total * 67 / 100});
        }
    }
    // A pane just opened shows the current document at once.
    if (visible && SelectedCategory())
        RefreshDocSt();
}

void TfrmMainView::StartRefreshListTimer(bool start)
{
    // Kept even if the setting is 0 and no timer starts: RunList then comes here again after each
    // list and picks up a value set in the meantime.
    FRefreshListStarted = start;
    FRefreshListTimer->stop();
    const int minutes = ParamStore() ? ParamStore()->GetPBNID(QStringLiteral("RefreshList"), 0) : 0;
    if (start && minutes != 0) {
        // The setting is in minutes, the timer in milliseconds: 5 gives 300000.
        FRefreshListTimer->setInterval(minutes * 60000);
        FRefreshListTimer->start();
    }
}

void TfrmMainView::ExportList(const QString& fileName)
{
    // The file holds the whole list, not only the rows read so far.
    FModel->CountNow();
    // On the screen the read mark is a picture under an empty caption. For the export its column
    // gets a caption and more width, and both are put back afterwards. A list without this column
    // is exported as it stands.
    const int readColumn = [&] {
        for (int c = 0; c < FModel->columnCount(); ++c)
            if (FModel->Fields().fieldName(FModel->ColumnField(c)) == QLatin1String("doc_read_ttt"))
                return c;
        return -1;
    }();
    QHeaderView* header = grdDocs->horizontalHeader();
    const int oldWidth = readColumn >= 0 ? header->sectionSize(readColumn) : 0;
    QStringList captions;
    for (int c = 0; c < FModel->columnCount(); ++c)
        captions << FModel->headerData(c, Qt::Horizontal).toString();
    if (readColumn >= 0) {
        QStringList exported = captions;
        exported[readColumn] = QStringLiteral("Прочитано");
        std::vector<int> fields;
        for (int c = 0; c < FModel->columnCount(); ++c)
            fields.push_back(FModel->ColumnField(c));
        // The same fields in the same order: only the caption changes, and readColumn still names
        // the same column for the widths set below.
        FModel->SetColumns(fields, exported);
        header->setSectionResizeMode(readColumn, QHeaderView::Interactive);
        header->resizeSection(readColumn, 70);
        ExportGridToExcel(*grdDocs, fileName, true, windowTitle());
        FModel->SetColumns(fields, captions);
        header->resizeSection(readColumn, oldWidth);
        header->setSectionResizeMode(readColumn, QHeaderView::Fixed);
    } else {
        ExportGridToExcel(*grdDocs, fileName, true, windowTitle());
    }
}

void TfrmMainView::closeEvent(QCloseEvent* event)
{
    // Saved before the test below, so the tree's state is written even when the window refuses to
    // close.
    SaveTreeState();
    StopUnreadCountThread();
    // The last list window stays.
    if (FHost.ListWindowCount() <= 1) {
        event->ignore();
        return;
    }
    // A count still running is of no use to a closed window, so it is ended before the close goes
    // on.
    FModel->CancelCount();
    QWidget::closeEvent(event);
}
