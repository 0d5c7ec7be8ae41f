#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

#include <functional>
#include <memory>

class TKVBQuery;

// Small helpers that several of the document manager's units share.

// True when the Boolean setting of the parameter store is "yes".
bool SettingIsYes(const char* name);
// The text of the setting; empty without a parameter store.
QString SettingText(const char* name);
// The kinds shown and printed through the file that came with them:
// information letters, owner-list requests, NPTI, owner notices.
bool IsInfoLetterKind(TDocType kind);
// The report's stored archive: file_id, out_form and the document's doc_num;
// raises "Не найдено файлов, соответствующих документу" without one.
std::unique_ptr<TKVBQuery> OpenReportFileRow(int docId);
// Runs the work in one transaction of the calling thread with the next
// number of the counter; when the work fails the number goes back (while it
// is still the counter's last) and the failure passes on.
void WithNumber(const QString& counter, const std::function<void(const QString& number)>& work);
