#pragma once

#include <QString>

// The registrar's report on credited securities (document kind RESTREP): its
// kind, counter, statuses, body table restr_reports, its document category
// with columns and filters, the kind in the corporate-action lists, and the
// width of the owner-list import's owner id. Versions 65, 66 and 68 run it;
// a repeated run rewrites only the category's list query and columns.
void RegisterRestrReports();

// A counter row's date for "now": the current date and time of the clock.
QString CounterDateNow();
