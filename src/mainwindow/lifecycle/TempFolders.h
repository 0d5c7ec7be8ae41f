#pragma once

#include <QString>

// True for a folder name that the program gives its report working folders
// under the setting report_templates ("tmp_<process id>[_<n>]", "GS642[-<n>]").
bool IsReportWorkingFolderName(const QString& name);

// The temporary folders at the end of the program: the program's report
// working folders under report_templates go (the folder itself and whatever
// else the user keeps there stay); everything in the TempDir folder goes,
// the folder and its "offer.xsl" staying.
void ClearTempFolders();
