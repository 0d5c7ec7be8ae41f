#pragma once

#include "documents/codes/ZeltUtils.h"
#include "documents/manager/ImportOutcome.h"

#include <QString>

// What the main window's commands ask of the window that hosts them: its
// document list windows, the cursor, the windows it opens and its close.
class IMainCommandHost
{
public:
    virtual ~IMainCommandHost() = default;

    // True when a document list window exists.
    virtual bool HasListWindow() = 0;
    // Requeries the active list; with locate it is positioned on the current
    // document and its multiple selection cleared. Raises on failure.
    virtual void RequeryList(bool locate) = 0;
    // Focuses the list grid when it can take the focus.
    virtual void FocusList() = 0;
    // The ids of the documents selected in the active list.
    virtual TIntArray ListSelectedDocIds() = 0;
    // Lets the active list select the category and the document.
    virtual void ShowDocInList(int docId, int categoryId) = 0;
    // Shows the last document a load made in the active list and says in the
    // status line what was loaded, or why nothing was.
    virtual void ShowLoadedDocuments(const TImportOutcome& outcome) = 0;
    // Starts or stops the active list's refresh timer.
    virtual void StartRefreshListTimer(bool start) = 0;
    // Starts the thread that counts the unread documents.
    virtual void StartUnreadCountThread() = 0;
    // Shows or hides the filter pane of the active list.
    virtual void ShowListFilters(bool visible) = 0;
    // Shows or hides the preview pane of the active list (with its default height).
    virtual void ShowListPreview(bool visible) = 0;

    virtual void SetWaitCursor(bool on) = 0;
    // Lets the window process its waiting events.
    virtual void ProcessMessages() = 0;

    virtual void ShowSystemMessages() = 0;
    // The directory-update window.
    virtual void ShowDictionaryUpdates() = 0;
    virtual void TileWindows(bool horizontally) = 0;
    virtual void MinimizeAllWindows() = 0;
    // Opens the file with the desktop's program (a warning when it cannot).
    virtual void OpenDocumentFile(const QString& fileName) = 0;
    // Opens the address in the desktop's browser.
    virtual void OpenUrl(const QString& address) = 0;
    // The exit command: the window's closing sequence.
    virtual void ExitProgram() = 0;
};
