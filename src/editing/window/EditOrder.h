#pragma once

#include "documents/codes/ZeltUtils.h"
#include "editing/checks/SyntaxChecker.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QHBoxLayout;
class TOrderViewList;
class TEditOrderCommands;
class TParamStore;
class TfrmBaseOrderView;

// The one window in which a document is viewed, edited and checked: tool bars
// over a page control whose tabs are the document's pages. It fills the
// document's parameter store, hands it to every page and drives the pages
// together: saving, undoing, checking, leaving and entering a page, a change
// of a directory, and the window's position. It takes no lock: the document
// manager holds the document's edit lock around it.
class TfrmEditOrder : public QDialog, public ICheckedForm
{
    Q_OBJECT

public:
    using TDropFileNotifyEvent = std::function<void(const QString& fileName)>;

    explicit TfrmEditOrder(QWidget* parent = nullptr);
    ~TfrmEditOrder() override;

    // Loads the document: its parameters, tool bars, pages, caption, the main
    // window's actions and the directory menu, and the stored position.
    void EditOrder(int DocID);
    // Saves every page in one transaction; False when the user cancelled,
    // chose to correct errors or a page's validity test failed. A read-only
    // document raises; a failed write raises with every page as before.
    bool Save(bool ClickOk);
    // Every page drops its changes.
    void UndoSave();
    // Checks every visible page; when anything was found the user chooses
    // between correcting (CorrectErrors) and going on.
    void GetCheckErrorList(bool& ThereAreMistakes, bool& CorrectErrors);
    // False when the check found errors and the user chose to correct them.
    bool ContinueOperation();
    // ICheckedForm: activates the tab and enters its page.
    void OpenPage(int PageIndex) override;

    // The document parameters shared with the pages.
    TParamStore& GetDocParamStore() const { return *FDocParamStore; }
    // The "DocID" parameter; 0 when it is empty.
    int DocumentID() const;
    // The window-level modified flag (set by the caller for a new document).
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // Pages may fill default values.
    bool SetDefaultValue() const { return FSetDefaultValue; }
    void SetSetDefaultValue(bool value) { FSetDefaultValue = value; }
    // Show the error list when the window is next activated.
    bool ShowListError() const { return FShowListError; }
    void SetShowListError(bool value) { FShowListError = value; }
    // The document was saved during this window's life.
    bool DocSaved() const { return FDocSaved; }
    // The last save stopped at a page's validity test.
    bool LastSaveFailedValidity() const { return FbError; }
    // The handler of a file dropped on the window.
    void SetOnDropFileExecute(TDropFileNotifyEvent handler);
    // Files are accepted exactly when set and a handler is assigned.
    void SetDropFileEnable(bool value);

    // The corporate action's status when opened, and the one the corporate
    // action tool bar chose (written when the window closes with OK).
    TDocStatus CACurrDocStatus = TDocStatus::dsUnknown;
    TDocStatus CANewDocStatus = TDocStatus::dsUnknown;

    // The commands of the tool bars that create documents or choose a status.
    TEditOrderCommands& Commands() const { return *FCommands; }

    // The pages in tab order; null before EditOrder built them.
    TOrderViewList* Pages() const { return BodyViewList.get(); }
    QTabWidget* PageControl1 = nullptr;
    QMenu* pmDirectories = nullptr;

    QToolBar* tbOkCancel = nullptr;
    QToolBar* tbActions = nullptr;
    QToolBar* tbCorpAction = nullptr;
    QToolBar* tbAgreement = nullptr;
    QToolBar* tbPrintDoc = nullptr;
    QToolBar* tbTrzt = nullptr;
    QToolBar* tbSpvbRepo = nullptr;
    QToolBar* tbOrder = nullptr;
    QToolBar* tbDirectories = nullptr;
    QToolBar* tbRepo = nullptr;
    QToolButton* btnOk = nullptr;
    QToolButton* btCancel = nullptr;
    QToolButton* btnSyntaxCheck = nullptr;
    QToolButton* btnNoList = nullptr;
    QToolButton* btnCreateAgrRelatedOrder = nullptr;
    QToolButton* btnDirectories = nullptr;

    // Closing (FormClose): an unsaved change is saved or given up as the
    // user answers; the window stays open when that fails or is cancelled.
    void done(int r) override;

    // Lets the main window prepare its directory actions (the drop-down's opening).
    void btnDirectoriesClick();
    // A copied directory item was chosen: its action runs, then every page
    // reloads its dictionaries.
    void miFakeItemClick(QAction* item);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildToolBars();
    QToolButton* AddActionButton(QToolBar* bar, const char* name, const char* actionName);
    QToolButton* AddButton(QToolBar* bar, const char* name, const QString& caption, const QString& hint);
    void ConnectCommands();
    void FillDocParams(int DocID);
    void ShowToolBars(int DocID);
    void BuildPages(int DocID);
    void SetCaption(int DocID);
    void BuildDirectoriesMenu();
    void FilterDirectoriesMenu(const TfrmBaseOrderView& page);
    void ShowDirectoriesMenu();
    void PageControl1Changing();
    void PageControl1Change();
    TfrmBaseOrderView* PageAt(int index) const;
    TfrmBaseOrderView* ActivePage() const;
    void FocusPageControl();
    bool IsDocModified();
    // True when any page holds a change of the user's.
    bool PagesModified();
    // Reports, as an error of the first page, the schema fault of the saved order's exchange file.
    void CheckExchangeSchema();
    bool DocReadOnly() const;
    void WriteAllPages();
    void ReadSettings();
    void SaveSettings();
    QString SettingsKey() const;

    std::unique_ptr<TParamStore> FDocParamStore;
    std::unique_ptr<TOrderViewList> BodyViewList;
    std::unique_ptr<TEditOrderCommands> FCommands;
    QHBoxLayout* dMain = nullptr;
    QWidget* dRepo = nullptr;
    TDropFileNotifyEvent FOnDropFileExecute;
    QPointer<QWidget> FFocusBeforeClose;
    int FCurrentTab = -1;
    bool FShowListError = false;
    bool FbError = false;
    bool FModified = false;
    bool FSetDefaultValue = true;
    bool FDocSaved = false;
    bool FDropFileEnable = false;
};
