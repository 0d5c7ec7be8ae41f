#pragma once

// The collective-investment transfer instruction the tests load, copy and
// write: a file with every block of the document (tests/fixtures/frci), and
// the rows a transit version keeps of it as one text without their ids.

#include <QFile>
#include <QString>

// The document of the chain's descriptor 139 in the collective-investment
// registrar format (doc_versions row 34).
constexpr int kFRCIInstructionVersion = 34;

// The fixture instruction's text (no XML declaration).
inline QString FRCIInstructionText()
{
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/frci/instruction.xml"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A statement giving the body row and every detail row of
// the transit version %1 as one text: each row without its own id and
// without the ids it is hung by, named by the block code of the person it
// belongs to (a security's codes, which point to the transit document, by
// "document"); a consultant also by the first name of its higher consultant
// within the same version ("elsewhere" when its parent is another version's).
inline QString FRCIInstructionRowsSql()
{
    return QStringLiteral(
        "select concat_ws(E'\\n', (select 'body ' || (to_jsonb(b) - 'tranzit_doc_id')::text from pg_InstToDeliver b where b.tranzit_doc_id = %1), "
        "(select string_agg(t, E'\\n' order by t) from ("
        "select 'person ' || (to_jsonb(p) - array['person_dtl_id', 'tranzit_doc_id', 'parent_person_dtl_id'])::text "
        "|| ' under ' || coalesce((select q.name_first from pg_person_dtl_info q where q.person_dtl_id = "
        "p.parent_person_dtl_id and q.tranzit_doc_id = p.tranzit_doc_id), case when p.parent_person_dtl_id is null "
        "then '-' else 'elsewhere' end) as t from pg_person_dtl_info p where p.tranzit_doc_id = %1 "
        "union all select 'document of ' || p.block_type_code || ' ' || (to_jsonb(d) - array['person_reg_doc_id', "
        "'person_id'])::text from person_reg_docs d join pg_person_dtl_info p on p.person_dtl_id = d.person_id "
        "where p.tranzit_doc_id = %1 "
        "union all select 'id of ' || coalesce(p.block_type_code, case when i.ref_id = i.tranzit_doc_id then 'document' "
        "when i.ref_id = -1 then 'nobody' else 'elsewhere' end) || ' ' || (to_jsonb(i) - array['pg_id_id', "
        "'tranzit_doc_id', 'ref_id'])::text from pg_id i left join pg_person_dtl_info p on p.person_dtl_id = i.ref_id "
        "and p.tranzit_doc_id = i.tranzit_doc_id and i.block_type_code not like '__SI_' where i.tranzit_doc_id = %1 "
        "union all select 'address of ' || p.block_type_code || ' ' || (to_jsonb(a) - array['pg_address_id', "
        "'person_dtl_id'])::text from pg_address a join pg_person_dtl_info p on p.person_dtl_id = a.person_dtl_id "
        "where p.tranzit_doc_id = %1 "
        "union all select 'account ' || (to_jsonb(a) - array['pg_account_id', 'tranzit_doc_id'])::text "
        "from pg_account a where a.tranzit_doc_id = %1 "
        "union all select 'based ' || (to_jsonb(b) - array['based_info_id', 'tranzit_doc_id'])::text "
        "from pg_based_info b where b.tranzit_doc_id = %1) x))");
}

// A statement giving the consultant rows of the transit version %1 from the
// lowest to the highest as "first name > first name of its higher one > ...",
// one chain a line; a chain that comes back to a row ends with "...".
inline QString FRCIConsultantChainsSql()
{
    return QStringLiteral(
        "with recursive chain(start, id, parent, path, seen, looped) as ("
        "select p.person_dtl_id, p.person_dtl_id, p.parent_person_dtl_id, coalesce(p.name_first, '?'), "
        "array[p.person_dtl_id], false from pg_person_dtl_info p where p.tranzit_doc_id = %1 and "
        "p.block_type_code = 'IDCT1' and not exists (select 1 from pg_person_dtl_info c where "
        "c.parent_person_dtl_id = p.person_dtl_id) "
        "union all select c.start, q.person_dtl_id, q.parent_person_dtl_id, c.path || case when q.person_dtl_id = "
        "any(c.seen) then ' > ...' else ' > ' || coalesce(q.name_first, '?') end, c.seen || q.person_dtl_id, "
        "q.person_dtl_id = any(c.seen) from chain c join pg_person_dtl_info q on q.person_dtl_id = c.parent "
        "where not c.looped) "
        "select coalesce(string_agg(path, E'\\n' order by start), '') from chain c where c.parent is null or c.looped "
        "or not exists (select 1 from pg_person_dtl_info q where q.person_dtl_id = c.parent)");
}
