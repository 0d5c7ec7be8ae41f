/*
 * Stands in for the main window in command tests. An acting request is turned into one line of
 * text appended to calls, so a test can compare what was asked, with which arguments and in which
 * order. The questions about the list window and its selection are answered from the public fields
 * and leave no line. The wait cursor and message processing are accepted and dropped without a
 * trace.
 */
#pragma once

#include "mainwindow/actions/CommandHost.h"

#include <QStringList>

// The window as the commands see it: one list window whose selection the
// test sets; records what the commands ask of it.
class FakeCommandHost final : public IMainCommandHost
{
public:
    bool HasListWindow() override { return hasList; }
    // RequeryList(true) gives "Requery+locate" and RequeryList(false) gives "Requery", so a
    // comparison of whole lines tells the two apart.
    void RequeryList(bool locate) override { calls << (locate ? QStringLiteral("Requery+locate") : QStringLiteral("Requery")); }
    void FocusList() override { calls << QStringLiteral("FocusList"); }
    TIntArray ListSelectedDocIds() override { return selection; }
    void ShowDocInList(int docId, int categoryId) override { calls << QStringLiteral("ShowDocInList %1 %2").arg(docId).arg(categoryId); }
    // Keeps the number of loaded documents and not their ids: an outcome with three ids gives
    // "ShowLoaded 3".
    void ShowLoadedDocuments(const TImportOutcome& outcome) override { calls << QStringLiteral("ShowLoaded %1").arg(outcome.docIds.size()); }
    void StartRefreshListTimer(bool start) override { calls << (start ? QStringLiteral("Timer on") : QStringLiteral("Timer off")); }
    void StartUnreadCountThread() override { calls << QStringLiteral("UnreadCounts"); }
    // The flag is formatted as a number: "Filters 1" when shown, "Filters 0" when hidden.
    void ShowListFilters(bool visible) override { calls << QStringLiteral("Filters %1").arg(visible); }
    void ShowListPreview(bool visible) override { calls << QStringLiteral("Preview %1").arg(visible); }
    void SetWaitCursor(bool) override {}
    void ProcessMessages() override {}
    void ShowSystemMessages() override { calls << QStringLiteral("ShowSystemMessages"); }
    void ShowDictionaryUpdates() override { calls << QStringLiteral("ShowDictionaryUpdates"); }
    void TileWindows(bool horizontally) override { calls << QStringLiteral("Tile %1").arg(horizontally); }
    void MinimizeAllWindows() override { calls << QStringLiteral("MinimizeAll"); }
    void OpenDocumentFile(const QString& fileName) override { calls << QStringLiteral("Open ") + fileName; }
    void OpenUrl(const QString& address) override { calls << QStringLiteral("Url ") + address; }
    void ExitProgram() override { calls << QStringLiteral("Exit"); }

    bool hasList = true;
    TIntArray selection = {1, 2};
    QStringList calls;
};
