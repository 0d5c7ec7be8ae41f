#pragma once

#include "documents/codes/ZeltUtils.h"
#include "documents/manager/ImportOutcome.h"

#include <QString>

// What the main window's commands that open, print, load, save, erase and
// export documents ask of the document model. The program's one is
// TDocumentModelFileSteps; tests may put a recording one in its place.
class IDocumentFileSteps
{
public:
    virtual ~IDocumentFileSteps() = default;

    // The document opened in its window.
    virtual void ViewDoc(int docId) = 0;
    virtual void PrintDoc(const TIntArray& docs) = 0;
    virtual void PrintDoc(int docId, bool preview, bool alone) = 0;
    // True when the document was saved to a file.
    virtual bool DownloadDoc(int docId) = 0;
    virtual bool ImportDoc(int docId) = 0;
    // What the last ImportDoc loaded, also when it raised.
    virtual TImportOutcome LastImport() = 0;
    virtual void EraseDocs(const TIntArray& docs) = 0;
    virtual void ExportToXML(const TIntArray& docs) = 0;
    virtual void RdNonPaymentReport(int docId) = 0;

    // A document saved in EDIT moves to EXPORT while SYS/USEEXPORT is "YES".
    virtual void MarkExportedWhenSet(int docId) = 0;
    // The order a report answers (reports.order_doc_id); 0 for none.
    virtual int ReportOrderDocId(int docId) = 0;
    // The meeting notification or voting instruction a received processing
    // notification refers to; 0 for none.
    virtual int RelatedIsoMessageDocId(int docId) = 0;
};

// The document manager and the stored rows.
class TDocumentModelFileSteps final : public IDocumentFileSteps
{
public:
    void ViewDoc(int docId) override;
    void PrintDoc(const TIntArray& docs) override;
    void PrintDoc(int docId, bool preview, bool alone) override;
    bool DownloadDoc(int docId) override;
    bool ImportDoc(int docId) override;
    TImportOutcome LastImport() override;
    void EraseDocs(const TIntArray& docs) override;
    void ExportToXML(const TIntArray& docs) override;
    void RdNonPaymentReport(int docId) override;
    void MarkExportedWhenSet(int docId) override;
    int ReportOrderDocId(int docId) override;
    int RelatedIsoMessageDocId(int docId) override;
};
