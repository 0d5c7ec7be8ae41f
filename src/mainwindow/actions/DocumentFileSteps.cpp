/*
 * Carries out the file steps of the main window's commands. Opening, printing, loading, erasing
 * and exporting are passed straight to the document manager. The remaining methods work on stored
 * rows themselves: one moves a status on, two look up the id of a related document.
 */
#include "mainwindow/actions/DocumentFileSteps.h"

#include "core/data/DBLib.h"
#include "documents/manager/DocManager.h"
#include "documents/rows/DocumentRows.h"

void TDocumentModelFileSteps::ViewDoc(int docId)
{
    DocManager().ViewDoc(docId, false, false);
}

void TDocumentModelFileSteps::PrintDoc(const TIntArray& docs)
{
    DocManager().PrintDoc(docs);
}

void TDocumentModelFileSteps::PrintDoc(int docId, bool preview, bool alone)
{
    DocManager().PrintDoc(docId, preview, alone);
}

bool TDocumentModelFileSteps::DownloadDoc(int docId)
{
    return DocManager().DownloadDoc(docId);
}

bool TDocumentModelFileSteps::ImportDoc(int docId)
{
    return DocManager().ImportDoc(docId);
}

// The outcome is kept by the document manager, so it must be read before another import replaces
// it.
TImportOutcome TDocumentModelFileSteps::LastImport()
{
    return DocManager().LastImport();
}

void TDocumentModelFileSteps::EraseDocs(const TIntArray& docs)
{
    DocManager().EraseDocs(docs);
}

void TDocumentModelFileSteps::ExportToXML(const TIntArray& docs)
{
    DocManager().ExportToXML(docs);
}

void TDocumentModelFileSteps::RdNonPaymentReport(int docId)
{
    DocManager().RdNonPaymentReport(docId);
}

// The status is tested first, so the setting is read only for a document in dsEdit. The value must
// be exactly "YES", in capitals; otherwise the status stays as it is.
void TDocumentModelFileSteps::MarkExportedWhenSet(int docId)
{
    if (GetDocStatus(docId) == TDocStatus::dsEdit && GetControlVar(QStringLiteral("SYS"), QStringLiteral("USEEXPORT")) == QLatin1String("YES"))
        SetDocStatus(docId, TDocStatus::dsExport);
}

int TDocumentModelFileSteps::ReportOrderDocId(int docId)
{
    return GetParamValue(QStringLiteral("select order_doc_id from reports where doc_id = :P0"), {docId}).toInt();
}

// Goes from the current version of the notification to the type and number it refers to, then
// looks for a current transit document with both. The number alone would not do, since the type is
// matched as well.
int TDocumentModelFileSteps::RelatedIsoMessageDocId(int docId)
{
    // The %1 stands for the message table, so one text serves both kinds of message.
    const QString search = QStringLiteral(
        "select d.doc_id from tranzit_docs cur "
        "join iso_trzt_processing_notifications pn on pn.tranzit_doc_id = cur.tranzit_doc_id "
        "join %1 m on m.iso_notify_type = pn.related_iso_notify_type "
        "join tranzit_docs td on td.tranzit_doc_id = m.tranzit_doc_id and td.is_current = 'Y' "
        "join documents d on d.doc_id = td.doc_id and d.doc_num = pn.related_doc_num "
        "where cur.doc_id = :P0 and cur.is_current = 'Y'");
    // The same search runs over both tables in one union. The second half has its :P0 renamed to
    // :P1, so each half has a parameter of its own, and docId is therefore passed twice.
    return GetParamValue(search.arg(QStringLiteral("iso_trzt_meeting_notifications")) + QStringLiteral(" union ")
                             + search.arg(QStringLiteral("iso_trzt_voting_instructions")).replace(QLatin1String(":P0"), QLatin1String(":P1")),
                         {docId, docId})
        .toInt();
}
