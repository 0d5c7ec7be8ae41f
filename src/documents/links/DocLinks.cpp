/*
 * Keeps typed links between documents in doc_doc and information rows about a document in
 * docs_info. Links are stored under a text code taken from one table, which adding, checking and
 * looking up share. Information rows are written either directly, by AddDocsInfo, or through
 * database functions, by the routines with Proc in their names.
 */
#include "documents/links/DocLinks.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/codes/CodeTable.h"
#include "documents/lookups/BoundValues.h"
#include "documents/lookups/HelperQuery.h"

namespace {

// The codes stand in the order of TDocRelationType, starting at its first value. The assertion
// below catches a missing or extra code (last value 8, so 9 codes), but not two codes that changed
// places.
const auto kRelationCodes_DocLinks = MakeCodeTable(drtAgreementOrder, "AGR_ORD", "CRDL_DOC", "BSKT_ORD", "ACPT_TRZ",
                                          "RPZA_DOC", "ORD_TRZT", "ORD_CURR", "DOC_REP", "RPZA_PRN");
static_assert(kRelationCodes_DocLinks.size() == drtRepozitPrinted + 1);

} // namespace

QString DocRelationTypeToCode(TDocRelationType relation)
{
    return kRelationCodes_DocLinks.Code(relation);
}

void AddDocLink(int doc1Id, int doc2Id, TDocRelationType relation)
{
    if (DocLinkExists(doc1Id, doc2Id, relation))
        return;
    ExecParamSQL(QStringLiteral("insert into doc_doc (DOC1_ID, DOC2_ID, Relation_Type) values (:P0, :P1, :P2)"),
                 {doc1Id, doc2Id, DocRelationTypeToCode(relation)});
}

bool DocLinkExists(int doc1Id, int doc2Id, TDocRelationType relation)
{
    return !OpenHelperQuery(QStringLiteral("select 1 from doc_doc "
                                           "where DOC1_ID = :P0 and DOC2_ID = :P1 and Relation_Type = :P2"),
                            {doc1Id, doc2Id, DocRelationTypeToCode(relation)})
                .IsEmpty();
}

int GetLinkedDoc(int doc1Id, TDocRelationType relation)
{
    // An aggregate without grouping yields one row even when nothing matches, so coalesce can turn
    // the null maximum into -1. With links to 12 and 40 the result is 40.
    TKVBQuery& query =
        OpenHelperQuery(QStringLiteral("select coalesce(max(DOC2_ID), -1) as doc2_id from doc_doc "
                                       "where DOC1_ID = :P0 and Relation_Type = :P1"),
                        {doc1Id, DocRelationTypeToCode(relation)});
    return query.FBNI(QStringLiteral("doc2_id"));
}

// Takes the text before the type, while the Proc routines take the type first; both are strings,
// so a swapped call still compiles.
void AddDocsInfo(int docId, const QString& infoText, const QString& infoType, const QDateTime& infoDate)
{
    // Has to precede the insert: run afterwards, it would match the new row as well and leave the
    // type with no latest row.
    ExecParamSQL(QStringLiteral("update docs_info set last_info = 'N' where doc_id = :P0 and info_type = :P1"),
                 {docId, infoType});
    ExecParamSQL(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                                "values (:P0, :P1, :P2, :P3, 'Y')"),
                 {docId, infoType, DateTimeOrNull(infoDate), OneLine(infoText)});
}

// The database function is run by selecting it, with its arguments passed by name, so the names
// here must match its parameters.
void AddDocsInfoProc(int docId, const QString& infoType, const QString& infoText, int insertFlag)
{
    if (docId <= 0)
        return;
    ExecParamSQL(QStringLiteral("select p_docs_info_add(doc_id => :P0, info_type => :P1, info_text => :P2, "
                                "f_insert => :P3)"),
                 {docId, TextOrNull(infoType), TextOrNull(infoText), insertFlag});
}

void AddDocsInfoProcDated(int docId, const QString& infoType, const QString& infoText, int insertFlag,
                          const QDateTime& infoDate)
{
    if (docId <= 0)
        return;
    ExecParamSQL(QStringLiteral("select p_docs_info_add(doc_id => :P0, info_type => :P1, info_text => :P2, "
                                "f_insert => :P3, info_date => :P4)"),
                 {docId, TextOrNull(infoType), TextOrNull(infoText), insertFlag, DateTimeOrNull(infoDate)});
}

void DeleteDocsInfoProc(int docId, const QString& infoType, const QString& infoText)
{
    if (docId <= 0)
        return;
    ExecParamSQL(QStringLiteral("select p_docs_info_delete(doc_id => :P0, info_type => :P1, info_text => :P2)"),
                 {docId, TextOrNull(infoType), TextOrNull(infoText)});
}
