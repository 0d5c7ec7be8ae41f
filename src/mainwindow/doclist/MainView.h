#pragma once

#include "documents/codes/ZeltUtils.h"
#include "mainwindow/doclist/DocCategoryTree.h"
#include "mainwindow/doclist/ListTexts.h"
#include "mainwindow/doclist/LoadedDocumentText.h"

#include <QColor>
#include <QDate>
#include <QSqlDatabase>
#include <QWidget>

#include <array>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TDocListModel;
class TFiltereddxDBGrid;
class TfrmFilterDoc;

// What the list window asks of the window around it.
class IDocListHost
{
public:
    virtual ~IDocListHost() = default;
    // The document of the open edit window; 0 while none is open.
    virtual int EditedDocId() = 0;
    // Lets the commands follow the current document and the selection.
    virtual void RefreshDocActions(int docId, bool useGroupSelection) = 0;
    // The count panel of the status bar.
    virtual void SetCountText(const QString& text) = 0;
    // The row colour of a status code.
    virtual QColor StatusColour(const QString& statusCode) = 0;
    // Opens the current document; previews it instead with preview.
    virtual void OpenCurrentDocument(bool preview) = 0;
    // The filter command's check mark.
    virtual void SetFilterChecked(bool checked) = 0;
    // How many list windows are open.
    virtual int ListWindowCount() = 0;
    // Starts the counting of unread documents (also on category changes and the refresh timer).
    virtual void StartUnreadCount() = 0;
    // The window's command of that name for the context menu; nullptr when it has none.
    virtual QAction* CommandAction(const QString& name) = 0;
    // Reads the status colours again (the rows are drawn in them).
    virtual void ReloadStatusColours() = 0;
};

// The document list window ("Поручения и Отчеты"): the category tree, above
// the grid the header with the keep-status and period choosers, the filter
// pane of the category and the grid of its documents.
class TfrmMainView : public QWidget
{
    Q_OBJECT

public:
    TfrmMainView(const QSqlDatabase& connection, IDocListHost& host, QWidget* parent = nullptr);
    ~TfrmMainView() override;

    // Where the layouts go (default: the profile's ".grd" file).
    void SetLayoutFileName(const QString& fileName) { FLayoutFile = fileName; }
    // Reads the view settings and restores the choosers (at creation).
    void LoadSettings();
    // Rebuilds the category tree and shows the selected category (at show time and after maintenance).
    void ShowCategories();

    // The keep-status and period condition (cached until a chooser changes).
    QString GetFilterLine();
    QString FilterLine() { return GetFilterLine(); }
    int SelCount() const;
    // Runs the list with the frame's conditions and this window's / with this window's only.
    void FilterOn(bool clearSort);
    void FilterOf(bool clearSort);
    // Reads the list again, keeping the current row.
    void Requery();
    // The edited document alone while an edit window is open, else the selected documents, else the current one.
    TIntArray GetSelectedDocIDs();
    // Selects the category and locates the document.
    void SetPosition(int docId, int categoryId);
    // Shows a document a load has just made: selects the most specific
    // category that lists it (the current one among equals), turns the
    // keep status and period choosers to where it is listed, and makes it
    // the current row.
    TLoadedDocumentPlace ShowLoadedDocument(int docId);
    void StartRefreshListTimer(bool start);
    // The current row becomes the current document (unless an edit window holds one), the
    // commands follow it, and an open preview pane shows it (or why it cannot).
    void RefreshDocSt();
    void ShowFilters(bool visible);
    void ShowPreview(bool visible, bool setDefaultHeight);
    // Saves the list as a spreadsheet file (the caption as pre-header).
    void ExportList(const QString& fileName);
    // The column chooser ("Доступные поля"): every column but the hidden status one, checked when shown.
    void ColumnsCustomizing(const QPoint& at);
    // The grid's context menu as it stands (built anew each time it opens): "Документы" with the
    // copy of the main window's "create" drop-down first, then the list's own commands.
    void FillContextMenu(QMenu& menu);
    // Sorts by the grid column as a header click does.
    void HeaderClicked(int column);

    // What tests and the main window read.
    QTreeWidget* Tree() const { return tvCategories; }
    QTableView* Grid() const;
    // The same grid: its group panel, its lines and their ordering.
    TFiltereddxDBGrid* FilteredGrid() const { return grdDocs; }
    TDocListModel* Model() const { return FModel; }
    QComboBox* DocStatusBox() const { return cbDocStatus; }
    QComboBox* DocPeriodBox() const { return cbDocPeriod; }
    QDateEdit* FromDateEdit() const { return edFrom; }
    QDateEdit* ToDateEdit() const { return edTo; }
    QLabel* HeaderLabel() const { return lbHeader; }
    const TDocCategoryItem* SelectedCategory() const;
    std::vector<TDocCategoryItem>& Categories() { return FCategories; }
    TfrmFilterDoc* FilterFrame() const { return var_FilterDoc; }
    int CurrentDocID() const { return FCurrentDocID; }
    // The pane under the grid into which the current document is previewed.
    QWidget* PreviewPane() const { return pnPreview; }
    // Runs RefreshDocSt once the cursor has rested (250 ms after the last move or selection change).
    QTimer* RefreshDocStTimer() const { return FRefreshDocStTimer; }
    // Stores the collapsed nodes and the selected node.
    void SaveTreeState();
    // Writes the grid layout of the selected category when it changed.
    void SaveGridLayout();
    // Marks the layout changed (a column moved, hidden or resized).
    void SetGridLayoutChanged() { FGridLayoutChanged = true; }

signals:
    // The current category changed (after its list was run).
    void CategoryShown(int categoryId);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void BuildContextMenu();
    void CategoryChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void AttachFilterFrame();
    void RunList(const QString& conditions, bool clearSort);
    void BuildColumns();
    void LoadGridLayout();
    void UpdateHeaderText();
    void UpdateCount();
    void KeepStatusChanged(int index);
    void PeriodChanged();
    void RestorePeriodOfKeepStatus(int keepIndex);
    void StorePeriodOfKeepStatus(int keepIndex);
    void SaveViewSettings();
    // Divides the splitter's width by FTreePercent.
    void ApplyTreePercent();
    void OpenCurrent();
    // Previews the current document in the pane; a document that cannot be
    // shown gets its reason there instead, once, with no message box.
    void ShowCurrentPreview();
    void ShowPreviewRefusal(const QString& reason);
    // The setting SQLCommandTimeout as the time limit of the list's statements (logged).
    void ApplyCommandTimeout();
    // Reads whether cut cells show their whole text as a tooltip (ShowGridHints).
    void ApplyGridHints();
    // The save dialog of "Сохранить список документов", then the export.
    void AskAndExportList();
    // Makes the document's row current when the list holds it.
    void ReturnToDocument(int docId);
    // The category that lists the document, as ShowLoadedDocument picks it; nullptr for none.
    const TDocCategoryItem* CategoryListing(int docId);
    QVariant RowData(int row, int column, int role) const;
    // The list's row of a line of the grid (-1 for a group's head) and the grid's line of a row.
    int DocRow(const QModelIndex& line) const;
    QModelIndex LineOf(int row) const;
    // Sorts the statement by the column in the mark's direction and marks the header.
    bool SortByColumn(int column, TSortMark mark);
    // A grouped list holds every row: its groups are whole.
    void ReadAllWhenGrouped();
    QString GridSection() const;

    QSqlDatabase FConnection;
    IDocListHost& FHost;
    QString FLayoutFile;

    QSplitter* spMain = nullptr;
    QTreeWidget* tvCategories = nullptr;
    QLabel* lbHeader = nullptr;
    QComboBox* cbDocStatus = nullptr;
    QComboBox* cbDocPeriod = nullptr;
    QDateEdit* edFrom = nullptr;
    QDateEdit* edTo = nullptr;
    QWidget* pnFilter = nullptr;
    QWidget* pnFilterToolBar = nullptr;
    QWidget* pnFilterHost = nullptr;
    TFiltereddxDBGrid* grdDocs = nullptr;
    QWidget* pnPreview = nullptr;
    QMenu* pmGrid = nullptr;
    TDocListModel* FModel = nullptr;
    QTimer* FRefreshDocStTimer = nullptr;
    QTimer* FRefreshListTimer = nullptr;

    std::vector<TDocCategoryItem> FCategories;
    TfrmFilterDoc* var_FilterDoc = nullptr;
    std::vector<TSortMark> FSortMarks;
    std::vector<QString> FSortColumns;
    QString FHeaderText;
    bool FGridLayoutChanged = false;
    bool FRestoringFilterValues = false;
    bool FLoadingSettings = false;
    bool FFilterSettingsChanged = true;
    QString FFilterLine;
    int FDocStatusComboboxItemIndex = 0;
    struct TPeriodMemory
    {
        int period = 0;
        QDate from, to;
    };
    std::array<TPeriodMemory, 3> FPeriods;
    int FCurrentDocID = 0;
    // The document whose preview failed and whose reason the pane shows; 0 for none.
    int FPreviewRefusedDocID = 0;
    // The check mark of "Сохранять автоматически", the user's property AUTOSAVEGRIDLAYOUT.
    bool FAutoSaveGridLayout = false;
    bool FShowGridHints = false;
    bool FRefreshListStarted = false;
    // The tree's share of the splitter's width, in percent.
    double FTreePercent = 15.0;
};
