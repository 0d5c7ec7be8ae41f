/*
 * Small shared helpers for settings, document kinds, report files and numbering. The setting
 * readers tolerate a missing parameter store, answering False or an empty text, while a report
 * without a stored file is an error. Numbered work takes its number first and then runs in a
 * transaction, so a failure has two things to undo.
 */
#include "documents/manager/DocManagerSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"

bool SettingIsYes(const char* name)
{
    const TZELTParamStore* params = ParamStore();
    return params && params->GetPBNB(QLatin1String(name));
}

QString SettingText(const char* name)
{
    const TZELTParamStore* params = ParamStore();
    return params ? params->GetPBNS(QLatin1String(name)) : QString();
}

bool IsInfoLetterKind(TDocType kind)
{
    switch (kind) {
    case dtInfoLetter:
    case dtOwnerListRequest:
    case dtNPTI:
    case dtOwnerNotice:
    case dtInfoLetterRepo:
    case dtInfoLetterBesp:
    case dtInfoLetterMark:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TKVBQuery> OpenReportFileRow(int docId)
{
    std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select f.file_id, r.out_form, d.doc_num from documents d join reports r on r.doc_id = d.doc_id "
                       "join doc_file df on r.doc_id = df.doc_id join files f on df.file_id = f.file_id "
                       "where d.doc_id = :P0 and df.relation_type = 'REPORT' order by f.file_id"),
        {docId});
    // Callers get a query with at least one row; with several files the lowest file_id comes
    // first.
    if (row->IsEmpty())
        throw Exception(QStringLiteral("Не найдено файлов, соответствующих документу"));
    return row;
}

void WithNumber(const QString& counter, const std::function<void(const QString& number)>& work)
{
    TCounterList* counters = GetCounterList();
    // Taken before the transaction begins, so the handler below has to return it explicitly when
    // the work fails.
    const QString number = counters->GetCounter(counter);
    try {
        InThreadTransaction([&] { work(number); });
    } catch (...) {
        try {
            counters->RollbackCounter(counter, number);
        } catch (const Exception&) {
            // The number is lost; the failure that matters is the work's.
        }
        // Rethrows the work's own exception, since the inner handler has already ended.
        throw;
    }
}
