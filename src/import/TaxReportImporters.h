#pragma once

#include "import/ISOReportImporters.h"

#include <QString>

#include <cstdint>

// The depository's tax-disclosure messages: the confirmation of a tax
// movement (GS651), the notice of a tax disclosure (GS642), the status of a
// tax order (GS652) and the status advices of the instructions "65/3" and
// "65/3N" (CA342, CA343). Each is stored as a report with its row of
// tax_disclosure_reports; a notice also becomes a tax-disclosure notification
// document, and a status moves the order it answers.
class TTaxDisclosureReportImporter : public TCorpActionNotifyImporter
{
public:
    QString GetDocTypeName() override;
    bool IsMyReportKind(std::uint8_t Kind) override;
    // "64/2", "65/2", "65/3" and "65/3N" for the notice, the status and the
    // two advices; "67" for the confirmation.
    QString GetReportOrderType(std::uint8_t Kind) override;
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;

private:
    // The notification document of a notice, linked to its report; earlier
    // notifications of the same message go to the archive. Answers its id.
    int CreateTaxDisclosureNotification(TXMLDocHelper& Report, TFileList& Files, int ReportDocId);
    void InsertTaxDisclosureNotification(TXMLDocHelper& Report, int NotificationDocId);
    // The tax orders the status answers: executed unless still "INCO", and linked.
    void LinkTaxOrders(TXMLDocHelper& Report, int ReportDocId);
    // The instruction of the order type the advice answers, linked and moved
    // by the advice's processing status.
    void UpdateInstructionStatus(TXMLDocHelper& Report, int ReportDocId, const QString& OrderType);
};

// The intermediary's request for a tax disclosure of US securities (CA313),
// stored as a report with its row of tax_disclosure_reports.
class TTaxUSDisclosureReportImporter : public TCorpActionNotifyImporter
{
public:
    QString GetDocTypeName() override;
    bool IsMyReportKind(std::uint8_t Kind) override;
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
};
