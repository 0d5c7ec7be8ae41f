/*
 * Replaces the file work on documents in command tests with lines of text in calls. Steps that
 * take one document go through Record, which adds the id, while those that take a list of
 * documents leave their bare name. The import outcome and the two id lookups answer with fixed
 * empty or zero values and are not recorded.
 */
#pragma once

#include "mainwindow/actions/DocumentFileSteps.h"

#include <QStringList>

// The file steps as the commands see them: records each with its document
// ("ViewDoc 7"); the ones that answer answer True or 0.
class FakeDocumentFileSteps final : public IDocumentFileSteps
{
public:
    void ViewDoc(int d) override { Record(QStringLiteral("ViewDoc"), d); }
    void PrintDoc(const TIntArray&) override { calls << QStringLiteral("PrintDoc"); }
    // The flags are dropped: PrintDoc for document 7 gives "PrintDoc 7", while the list overload
    // gives "PrintDoc" without ids.
    void PrintDoc(int d, bool, bool) override { Record(QStringLiteral("PrintDoc"), d); }
    bool DownloadDoc(int d) override { return Record(QStringLiteral("DownloadDoc"), d); }
    bool ImportDoc(int d) override { return Record(QStringLiteral("ImportDoc"), d); }
    TImportOutcome LastImport() override { return {}; }
    void EraseDocs(const TIntArray&) override { calls << QStringLiteral("EraseDocs"); }
    void ExportToXML(const TIntArray&) override { calls << QStringLiteral("ExportToXML"); }
    void RdNonPaymentReport(int d) override { Record(QStringLiteral("RdNonPaymentReport"), d); }
    void MarkExportedWhenSet(int d) override { Record(QStringLiteral("MarkExportedWhenSet"), d); }
    int ReportOrderDocId(int) override { return 0; }
    int RelatedIsoMessageDocId(int) override { return 0; }

    QStringList calls;

private:
    // The fixed true is what DownloadDoc and ImportDoc pass on as success; the void steps ignore
    // it.
    bool Record(const QString& name, int doc)
    {
        calls << QStringLiteral("%1 %2").arg(name).arg(doc);
        return true;
    }
};
