#pragma once

#include <QString>

// Help pages kept in the database (help_files).

// Writes the help page of the id to "help.htm" in the temporary folder (made
// unique with "-N" when it exists) and opens it with the desktop's program;
// an id without a page, or with an empty one, is told as not shipped with
// this version. A file that cannot be written raises.
void ShowHelpFile(const QString& helpId);
