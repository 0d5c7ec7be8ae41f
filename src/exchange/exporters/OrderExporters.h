#pragma once

#include "exchange/exporters/DocumentExporters.h"

// Orders: each order's XML file with its signature attached, as few packages
// as their file names allow (an order whose file name is already in the
// package waits for the next one); an order's additional file (XML_ADD)
// travels in the same package.
class TOrderExporter : public TDocExporter
{
public:
    using TDocExporter::TDocExporter;
    // The file type's template with the first two characters of the order type as order code.
    QString GetEDFFileName(int docId) override;

protected:
    void ExportDoc() override;
    // The temporary path of the order's XML file.
    QString OrderFileName(int docId) const;
};

// Answers to corporate-action advices (descriptor 202).
class TAdviceExporter : public TOrderExporter
{
public:
    using TOrderExporter::TOrderExporter;
};

// LEI verification requests (descriptor 272), named by the template "LEI_REQ".
class TVerifLEIRequestExporter : public TOrderExporter
{
public:
    using TOrderExporter::TOrderExporter;
    QString GetEDFFileName(int docId) override;
};

// Orders sent through the attorney: they go, with the entrustor's signature
// attached, as "order.zip" of a new transit document addressed to the
// attorney, which is signed and queued for the same run.
class TAttorneyOrderExporter : public TOrderExporter
{
public:
    using TOrderExporter::TOrderExporter;

protected:
    void ExportDoc() override;

private:
    int CreateTranzitDoc();
    void ExportTranzitDoc();
};
