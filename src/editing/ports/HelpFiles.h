#pragma once

#include <QString>

#include <functional>

// How the dialogs of the editing framework open a help page: the help pages
// live with the documents, above this library, so the program hands over the
// routine that opens one (by its help id).
using THelpFileViewer = std::function<void(const QString& helpId)>;

// Installs the viewer (empty: none) and returns the one installed before.
THelpFileViewer SetHelpFileViewer(THelpFileViewer viewer);
// Opens the page of the id through the installed viewer; without one it raises
// Exception "Просмотр подсказки недоступен".
void OpenHelpPage(const QString& helpId);
