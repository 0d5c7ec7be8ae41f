#pragma once

#include "documents/ports/DocViewHost.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/WordProcessor.h"

#include <functional>

class QMainWindow;

// The file and folder dialogs of the desktop.
class TWidgetFileDialogs final : public IFileDialogs
{
public:
    QStringList OpenFiles(const QString& filter, const QString& folder, bool several) override;
    QStringList OpenFilesWithFilter(const QString& filter, const QString& folder, bool several, int& filterIndex) override;
    QString OpenFileTitled(const QString& title, const QString& filter, const QString& folder) override;
    QString SaveFile(const QString& proposedName, const QString& filter, const QString& defaultExt,
                     const QString& folder, int& filterIndex) override;
    QString SelectFolder(const QString& caption, const QString& folder) override;
};

// Filters written "caption|masks|caption|masks" as the desktop's dialogs
// take them: "caption (mask mask)" on lines of their own.
QString DialogFilter(const QString& filter);

// The word processor's stand-in: the file opened with the desktop's program.
class TDesktopWordProcessor final : public IWordProcessor
{
public:
    void OpenDocument(const QString& fileName, bool print) override;
};

// The main window as viewing and printing documents needs it.
class TMainWindowViewHost final : public IDocViewHost
{
public:
    // fillFields fills the list columns of a loaded order.
    TMainWindowViewHost(QMainWindow& window, std::function<void(int docId)> fillFields);

    void ShowDocInMainView(int docId, int categoryId) override;
    QObject* LentToolBar(const QString& name) override;
    void CloseToolBarForm(const QString& name) override;
    void ShowFilePanel(const QString& fileName, QObject* host) override;
    void FillOrderListFields(int docId) override;
    void SetWaitCursor(bool on) override;

private:
    QMainWindow& m_window;
    std::function<void(int docId)> m_fillFields;
};
