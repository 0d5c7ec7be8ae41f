/*
 * Answers yes-or-no questions about transit documents from the database and checks the names of
 * FATCA archives. The file checks share one query that differs by order type and takes the
 * document's id, while the extract lookups take the id of one version, so the two ids must not be
 * swapped. The name check uses no database.
 */
#include "documents/lookups/TranzitLookups.h"

#include "core/Exceptions.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"

#include <QRegularExpression>

bool HasTranzitFileOfType(const QString& typeCode, int docId)
{
    return ExistsFmt(QStringLiteral("select 1 from tranzit_docs t "
                                    "join order_descriptors od on od.order_desc_id = t.order_desc_id "
                                    "join doc_file df on df.doc_id = t.doc_id and df.relation_type = 'TRNZT_FILE' "
                                    "join files f on f.file_id = df.file_id "
                                    "where t.doc_id = :P0 and t.is_current = 'Y' and od.order_type_id = :P1"),
                     {docId, typeCode});
}

bool HasFKExtractFile(int docId)
{
    return HasTranzitFileOfType(QStringLiteral("4FKOTCH"), docId);
}

bool HasRestr08File(int docId)
{
    return HasTranzitFileOfType(QStringLiteral("4RESTR08"), docId);
}

bool HasFATCAFile(int docId)
{
    return HasTranzitFileOfType(QStringLiteral("FATCA"), docId);
}

bool HasFKExtract(int tranzitDocId)
{
    return !OpenHelperQuery(QStringLiteral("select 1 from tranzit_4fkotch where tranzit_doc_id = :P0"), {tranzitDocId})
                .IsEmpty();
}

// No extract row and an extract with an empty name both come back as an empty string; HasFKExtract
// tells them apart.
QString GetFKExtractDocName(int tranzitDocId)
{
    TKVBQuery& query =
        OpenHelperQuery(QStringLiteral("select doc_name from tranzit_4fkotch where tranzit_doc_id = :P0"), {tranzitDocId});
    return query.IsEmpty() ? QString() : query.FBNS(QStringLiteral("doc_name"));
}

// The wide pattern decides whether the mask applies at all, the narrow one whether the name
// follows it. "report.zip" gives False even with raise set, "FATCA_05_03_2024_14_30.zip" gives
// True, and "FATCA_new.zip" raises or gives False.
bool CheckFATCAFileName(const QString& fileName, bool raise)
{
    const QRegularExpression archive(QStringLiteral(".*FATCA_.+\\.zip$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression mask(
        QStringLiteral(".*FATCA_[0-3][0-9]_[01][0-9]_[0-9]{4}_[0-2][0-9]_[0-5][0-9]\\.zip$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!archive.match(fileName).hasMatch())
        return false;
    if (mask.match(fileName).hasMatch())
        return true;
    if (raise)
        throw Exception(QStringLiteral("Имя файла \"%1\" не соответствует маске \"*FATCA_DD_MM_GGGG_HH_MM.zip\"")
                            .arg(fileName));
    return false;
}
