/*
 * Answers small database questions about stored repository documents and maps questionnaire order
 * types to the type and purpose of the documents that change them. The list of body tables is
 * loaded once under a mutex and then shared; the search for a document's order type walks it,
 * probing one table after another until a row turns up. Both public fill methods go through one
 * helper, which builds the display and value lists in step.
 */
#include "documents/lookups/RepozitLookups.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/reference/ParticipantLookups.h"

#include <QRegularExpression>

#include <memory>
#include <mutex>
#include <utility>

TRepozitDocBodyTableList::TRepozitDocBodyTableList()
{
    // A body table shared by several order types comes back once, so GetRepozitDocOrderType probes
    // it once.
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select distinct od.body_table from order_descriptors od "
                       "join order_codes oc on oc.order_type_id = od.order_type_id "
                       "where oc.doc_type = 'REPOZIT' and od.body_table is not null "
                       "and od.body_table not like '%status_advice%'"),
        {});
    for (query->First(); !query->Eof(); query->Next())
        append(query->FBNS(QStringLiteral("body_table")));
}

const TRepozitDocBodyTableList& RepozitDocBodyTables()
{
    static std::mutex mutex;
    static std::unique_ptr<TRepozitDocBodyTableList> list;
    // The lock covers the check and the load, so two first callers cannot both build the list. If
    // the query raises, the pointer stays null and the next call tries again. The returned
    // reference outlives the lock because the list is not replaced after that.
    const std::lock_guard<std::mutex> lock(mutex);
    if (!list)
        list = std::make_unique<TRepozitDocBodyTableList>();
    return *list;
}

QString GetRepozitDocOrderType(int docId)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString& table : RepozitDocBodyTables()) {
        // The name is stored data that goes into the statement's text: only a
        // plain identifier is taken.
        if (!identifier.match(table).hasMatch())
            continue;
        const int rows = GetParamValue(QStringLiteral("select count(*) from %1 where doc_id = :P0").arg(table), {docId},
                                       {ftInteger})
                             .toInt();
        // The minimum is taken over text, so "1000" would come before "355".
        if (rows > 0)
            return GetParamValue(QStringLiteral("select min(order_type_id::text) from order_descriptors "
                                                "where body_table = :P0"),
                                 {table})
                .toString();
    }
    return QString();
}

bool DocRowExists(const QString& sql, int docId)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {docId}, {ftInteger});
    return !query->Eof();
}

QString GetRepozitMsgAction(int docId)
{
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select msgAction from repozit_docs where doc_id = :P0"), {docId}, {ftInteger});
    // More than one row gives "-1" as well, not just a missing one.
    if (query->RecordCount() != 1)
        return QStringLiteral("-1");
    return query->FBNS(QStringLiteral("msgAction"));
}

QString GetOwnRepozitCode()
{
    return GetOwnCode();
}

int TRepozitAnketaDoc::GetRegisterDocId(int anketaDocId)
{
    const QVariant id = GetParamValue(QStringLiteral("select register_doc_id from repozit_ankets where doc_id = :P0"),
                                      {anketaDocId}, {ftInteger});
    // A row whose register_doc_id is null also ends as -1.
    return id.isNull() ? -1 : id.toInt();
}

int GetAnketaChangeOrderType(int anketaOrderType)
{
    // Only 357 and 359 change number, to 361 and 363; the others map to themselves. The change
    // types 361 and 363 are not accepted as input.
    static const std::pair<int, int> changes[] = {{355, 355}, {357, 361}, {359, 363}, {377, 377}, {385, 385}};
    for (const auto& [anketa, change] : changes)
        if (anketaOrderType == anketa)
            return change;
    throw Exception(QStringLiteral("Не удалось определить тип документа на изменение анкеты"));
}

QString GetAnketaChangePurpose(int changeOrderType)
{
    // Keyed by the result of GetAnketaChangeOrderType, not by the questionnaire's own type: 357
    // must first become 361, which gives RERE, while 357 passed here directly raises.
    static const std::pair<int, const char*> purposes[] = {
        {355, "RERE"}, {361, "RERE"}, {363, "RERE"}, {385, "RERE"}, {377, "REGI"}};
    for (const auto& [change, purpose] : purposes)
        if (changeOrderType == change)
            return QLatin1String(purpose);
    throw Exception(QStringLiteral("Не удалось определить назначение документа на изменение анкеты"));
}

namespace {

void FillRepozitCodeLists(QStringList& items, QStringList& values, const QString& sql, const QVariantList& bound,
                          bool addEmpty)
{
    // Entry i of items belongs to entry i of values, so every step below adds to both. The
    // clearing comes before the query: if that raises, the old entries are already gone.
    items.clear();
    values.clear();
    if (addEmpty) {
        items << QString();
        values << QString();
    }
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, bound);
    for (query->First(); !query->Eof(); query->Next()) {
        const QString code = query->FBNS(QStringLiteral("code"));
        items << code + QStringLiteral(" - ") + query->FBNS(QStringLiteral("display_value"));
        values << code;
    }
}

} // namespace

void FillCodeLists(QStringList& items, QStringList& values, const QString& sql, bool addEmpty)
{
    FillRepozitCodeLists(items, values, sql, {}, addEmpty);
}

QString RepozitDictSql()
{
    // The statement sets no order, so the entries appear as the server returns them.
    return QStringLiteral("select code, display_value from v_repozit_dicts where dict_id = :P0");
}

void FillRepozitDictLists(QStringList& items, QStringList& values, const QString& dictId, bool addEmpty)
{
    FillRepozitCodeLists(items, values, RepozitDictSql(), {dictId}, addEmpty);
}
