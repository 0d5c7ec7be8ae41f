#pragma once

#include <QString>
#include <QStringList>

// The file and folder dialogs through which the document manager asks the
// user for files. Filters are written "caption|masks|caption|masks". The
// program installs the dialogs at start; until then every call fails naming
// what is missing.
class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    // The files chosen to open (several when allowed); empty when cancelled.
    virtual QStringList OpenFiles(const QString& filter, const QString& folder, bool several) = 0;
    // The same, started on the filter filterIndex (from 1), which then holds
    // the filter chosen. Dialogs that cannot tell leave the index as it was.
    virtual QStringList OpenFilesWithFilter(const QString& filter, const QString& folder, bool several, int& filterIndex)
    {
        Q_UNUSED(filterIndex);
        return OpenFiles(filter, folder, several);
    }
    // The one file chosen to open in a dialog of the title; empty when cancelled.
    virtual QString OpenFileTitled(const QString& title, const QString& filter, const QString& folder)
    {
        Q_UNUSED(title);
        const QStringList files = OpenFiles(filter, folder, false);
        return files.isEmpty() ? QString() : files.first();
    }
    // The name chosen to save under, with an overwrite prompt; empty when
    // cancelled. filterIndex: the chosen filter, from 1. The default
    // extension (without dot) completes a name given without one.
    virtual QString SaveFile(const QString& proposedName, const QString& filter, const QString& defaultExt,
                             const QString& folder, int& filterIndex) = 0;
    // The folder chosen; empty when cancelled.
    virtual QString SelectFolder(const QString& caption, const QString& folder) = 0;
};

IFileDialogs& FileDialogs();
// Installs the dialogs (null: none) and returns the ones installed before.
IFileDialogs* SetFileDialogs(IFileDialogs* dialogs);
