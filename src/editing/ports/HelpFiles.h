#pragma once

#include <QString>

#include <functional>

// How the dialogs of the editing framework open a help page (by its help id):
// the pages kept in the database (ShowHelpFile) unless a test puts a viewer of
// its own in their place.
using THelpFileViewer = std::function<void(const QString& helpId)>;

// Installs the viewer (empty: the pages kept in the database) and returns the one installed before.
THelpFileViewer SetHelpFileViewer(THelpFileViewer viewer);
// Opens the page of the id through the installed viewer.
void OpenHelpPage(const QString& helpId);
