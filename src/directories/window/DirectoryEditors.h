#pragma once

#include "directories/window/DirectoryTypes.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDataSet;
class TDirectory;
class TfrmDirectoryItemBase;

// Makes the item editor of a type's rows, owned by the directory window.
using TItemEditorFactory = std::function<TfrmDirectoryItemBase*(QWidget* owner)>;
// Makes the plug-in directory of a type on the thread's connection.
using TPluginFactory = std::function<std::unique_ptr<TDirectory>(const QSqlDatabase& connection)>;

// The editor or plug-in of one type. A type served by neither is shown view-only.
struct TDirectoryEditorRow
{
    TItemEditorFactory editor;
    TPluginFactory plugin;
    // The statement of the rows where the item editor gives it (the payment
    // requisites); empty: the type's own.
    std::function<QString(TfrmDirectoryItemBase& editor)> selectText;
    // What the opened rows need beyond the type's own columns (texts of derived columns).
    std::function<void(TDataSet& rows)> afterOpen;
};

// The row of the type: a test's replacement when one is set, else the program's.
TDirectoryEditorRow DirectoryEditorRow(TDirectoryType type);

// Puts a row of the caller's in place of the type's (an empty row: the
// program's again) and answers the one set before; tests put fake editors in.
TDirectoryEditorRow SetDirectoryEditorRow(TDirectoryType type, TDirectoryEditorRow row);

// True when the type is served by a plug-in directory, whether or not the
// plug-in is there yet.
bool IsPluginDirectory(TDirectoryType type);
