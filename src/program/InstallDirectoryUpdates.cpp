/*
 * Registers a function that applies a directory-update file for users with the EDITDIRECTORY right
 * and turns a failure reported as an Exception into a logged warning.
 */
#include "program/InstallDirectoryUpdates.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "core/startup/SchemaVersionCheck.h"
#include "documents/rights/DocRights.h"
#include "mainwindow/dictupdate/Updater.h"

void InstallDirectoryUpdates()
{
    // Nothing is applied here: the right is checked when the function runs, not at registration.
    SetDictionaryUpdateApplier([](const QString& fileName, const QString& centre) {
        if (!HasPermission(QStringLiteral("EDITDIRECTORY"))) {
            LogMsgWarning(QStringLiteral("У вас нет прав для выполнения этой операции."));
            return;
        }
        // A failed update changes nothing; the user is told why and the program starts.
        try {
            ApplyDictionaryUpdateFile(fileName, centre);
        } catch (const Exception& e) {
            LogMsgWarning(e.message());
        }
    });
}
