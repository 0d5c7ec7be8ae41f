#pragma once

#include "../RolledBackOutcome.h"
#include "../UpdateTestSupport.h"

#include <QSqlDatabase>
#include <QString>

// What writes of document-type codes, their category links and their grants
// leave and raise, for comparing two ways of writing them: the rows they add
// to doc_type_code_reference, doc_category_doc_type_codes and
// s_users_doc_rights in the order of their ids, and how many links and
// grants there are. Where the writes fail (and their transaction is rolled
// back), the ids they drew are compared by their order only: a failed piece
// draws them once more when its statements run again one by one.
inline TRolledBackOutcome DocTypeCodeOutcome(const QSqlDatabase& db)
{
    const QString state = QStringLiteral(
        "with r as (select *, row_number() over (order by rec_id) as n from doc_type_code_reference "
        "           where rec_id > %1),"
        " l as (select *, row_number() over (order by rec_id) as n from doc_category_doc_type_codes where rec_id > %2),"
        " u as (select *, row_number() over (order by rec_id) as n from s_users_doc_rights where rec_id > %3) "
        "select concat_ws(E'\\n',"
        " (select string_agg(concat_ws('|', %4, doc_type, coalesce(order_type_id, '<null>'), name), ';' order by rec_id) from r),"
        " (select string_agg(concat_ws('|', %5, doc_category_id, %7), ';' order by rec_id) from l),"
        " (select string_agg(concat_ws('|', %6, group_id, %7), ';' order by rec_id) from u),"
        " (select count(*) from s_users_doc_rights), (select count(*) from doc_category_doc_type_codes))");
    const auto highest = [&](const char* table) {
        return valueDirect(db, QStringLiteral("select max(rec_id) from %1").arg(QLatin1String(table))).toInt();
    };
    const int references = highest("doc_type_code_reference");
    const int links = highest("doc_category_doc_type_codes");
    const int grants = highest("s_users_doc_rights");
    const auto stateWith = [&](const char* ids, const char* referenceIds) {
        const QString id = QLatin1String(ids);
        return state.arg(references).arg(links).arg(grants).arg(id, id, id, QLatin1String(referenceIds));
    };
    // A reference made by the writes by its place among them.
    const QString orderedState =
        stateWith("n", "coalesce('new ' || (select r.n from r where r.rec_id = doc_type_code_rec_id), doc_type_code_rec_id::text)");
    const QString restart = QStringLiteral("select setval(pg_get_serial_sequence('doc_type_code_reference', 'rec_id'), %1), "
                                           "setval(pg_get_serial_sequence('doc_category_doc_type_codes', 'rec_id'), %2), "
                                           "setval(pg_get_serial_sequence('s_users_doc_rights', 'rec_id'), %3)")
                                .arg(references)
                                .arg(links)
                                .arg(grants);
    return TRolledBackOutcome{db, restart, stateWith("rec_id", "doc_type_code_rec_id"), orderedState};
}
