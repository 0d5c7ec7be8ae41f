#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "ownerlists/editor/OwnerTreeRules.h"

#include <QHash>
#include <QString>

#include <memory>

class QAction;
class QGroupBox;
class QScrollArea;
class QStandardItem;
class QToolBar;
class QTreeView;
class TDBOrder62;
class TFrameDornelAddInfoF;
class TReminder;
class TfrmOLAnketa;
class TfrmOlAccount;
class TfrmOlBank;
class TfrmOlShareholderTable;
class TfrmOlSummary;
class TframeOlAllSecBalancesF;

// The register lists and shareholders of an owner list as its tree reads them.
QList<TTreeRegisterList> TreeRegisterLists(TDBOrder62& doc);

// The modal window in which the owner list of the current owner-list document
// (CurrentDBOrder62) is built: a tree of folders by register-list category
// with the owners in them, the current owner's questionnaire, account, bank
// requisites and balances beside it, and the commands on the owners. It
// changes only the document's row sets; the page that opened it saves them,
// or restores its save points when the user cancels a changed list. The
// directory commands write into the directory of owners.
class TfrmO62_OwnerList : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmO62_OwnerList(QWidget* parent = nullptr);
    ~TfrmO62_OwnerList() override;

    bool FormReadOnly() const { return FFormReadOnly; }
    // Set: " [Только просмотр]" follows the caption; the buttons follow.
    void SetFormReadOnly(bool readOnly);
    const QString& ContragC() const { return FContragC; }
    void SetContragC(const QString& code) { FContragC = code; }
    bool ArmEditMode() const { return FArmEditMode; }

    // Focuses the owner whose shareholder id is PageIndex.
    void OpenPage(int PageIndex) override;
    // The folder type of the focused node's top folder; raises
    // "FocusedFolderType: неизвестная корневая папка" outside the folders.
    TRegisterListCategory FocusedFolderType() const;
    // The picture of the current shareholder by its change flags.
    TTVIconType GetShareholderIcon() const;
    // The tree built anew from the document.
    void ShowTree();
    TTreeManager& Manager() const { return *FManager; }
    // The check alone, as a page runs it on a hidden window.
    bool CheckOnly() { return SyntaxCheck(); }
    TTreeNodeKind FocusedNodeKind() const;

    void btEditClick();
    void btDelClick();
    void btSpellCheckClick();
    void btnPrevClick();
    void btShowErrorsClick();
    void tbPutOwnersClick();
    void tbGetOwnersClick();
    void tbEditModeClick();
    void tbImportListClick();
    void btNewClick();

    QToolBar* Toolbar972 = nullptr;
    QToolBar* Toolbar971 = nullptr;
    QToolBar* Toolbar973 = nullptr;
    QAction* ToolbarButton976 = nullptr;
    QAction* ToolbarButton977 = nullptr;
    QAction* btNew = nullptr;
    QAction* btEdit = nullptr;
    QAction* btDel = nullptr;
    QAction* btSpellCheck = nullptr;
    QAction* btnPrev = nullptr;
    QAction* btShowErrors = nullptr;
    QAction* tbPutOwners = nullptr;
    QAction* tbGetOwners = nullptr;
    QAction* tbImportList = nullptr;
    QAction* tbEditMode = nullptr;
    QTreeView* tlClients = nullptr;
    TfrmOlSummary* frmOlSummary = nullptr;
    QScrollArea* sbPersonInfo = nullptr;
    QGroupBox* GB_Bank = nullptr;
    TfrmOlBank* frmOlBank = nullptr;
    QGroupBox* gpAccount = nullptr;
    TfrmOlAccount* frmOlAccount = nullptr;
    TfrmOLAnketa* frmOLAnketa = nullptr;
    TFrameDornelAddInfoF* FrameDornelAddInfoF1 = nullptr;
    TframeOlAllSecBalancesF* frmOlSecBalances = nullptr;
    TfrmOlShareholderTable* frmOlShareholderTable = nullptr;

protected:
    void InitializeForm() override;
    void FormShow() override;
    bool IsDataChanged() override;
    bool SyntaxCheck() override;
    void FixChanges() override;

private:
    TDBOrder62& Doc() const;
    void BuildLayout();
    QAction* AddButton(QToolBar* bar, const char* name, const QString& caption, const QString& hint);
    // Posts the current owner's pending edits and ends the manual editing.
    void CommitPerson();
    void ShowFocusedNode();
    // The check's entries from `first` on are this owner's: pointed to him in
    // the tree and prefixed with his code and account.
    void NameClientIssues(int first, int shareholderId, const QString& code, const QString& account);
    // The frames back from checking, the reminder running again when shown.
    void FinishFramesCheck();
    void SetButtons();
    void SetPersonPanelReadOnly(bool readOnly);
    // The document's register list and shareholder of the focused owner; False without one.
    bool LocateFocusedPerson();
    void RebuildAndFocus(int shareholderId);
    void ShareholderTableDblClick();
    // The header's text of the field; empty without a header row.
    QString HeaderText(const char* field) const;
    void ImportDbf(const QString& fileName);
    // A registrar's file, or an owner-list file with its corporate-action
    // reference, merged into the registrar's list.
    void MergeRegistrarFile(const QString& fileName);

    int FPrevShareholderID = 0;
    QStandardItem* FPrevNode = nullptr;
    std::unique_ptr<TTreeManager> FManager;
    QHash<QStandardItem*, TRegisterListCategory> FFolders;
    bool FFormReadOnly = false;
    QString FContragC;
    bool FArmEditMode = false;
    // Shown to the user: a window made only to check the list asks nothing when it goes.
    bool FShown = false;
    std::unique_ptr<TReminder> FReminder;
};
