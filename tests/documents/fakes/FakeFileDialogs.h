/*
 * Answers file and folder prompts at once from values the test sets beforehand, logging what each
 * prompt was asked; the answers stay in force until changed, so repeated prompts get the same one.
 */
#pragma once

#include "documents/ports/FileDialogs.h"
#include "ScopedPort.h"

#include <QStringList>

// Answers with the test's choices and records "Open <filter>",
// "Save <proposed> <filter> <ext>" and "Folder <caption>".
class FakeFileDialogs final : public ScopedPort<IFileDialogs, SetFileDialogs>
{
public:
    QStringList OpenFiles(const QString& filter, const QString&, bool) override
    {
        calls << QStringLiteral("Open %1").arg(filter);
        return openFiles;
    }
    QString SaveFile(const QString& proposedName, const QString& filter, const QString& defaultExt, const QString&,
                     int& filterIndex) override
    {
        // The three texts are substituted in one pass, so a percent marker inside a filter is not
        // expanded.
        calls << QStringLiteral("Save %1 %2 %3").arg(proposedName, filter, defaultExt);
        // The index is written even when saveName is empty.
        filterIndex = saveFilterIndex;
        return saveName;
    }
    QString SelectFolder(const QString& caption, const QString&) override
    {
        calls << QStringLiteral("Folder %1").arg(caption);
        return folder;
    }

    QStringList openFiles;
    QString saveName;
    int saveFilterIndex = 1;
    QString folder;
    QStringList calls;
};
