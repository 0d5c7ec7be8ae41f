#pragma once

#include "import/XMLReportImporter.h"

// The importers of the depository's ISO 20022 messages. Each takes the
// report kinds of its messages, stores the message through the common step,
// writes the message's own rows and moves the orders it answers.

// Corporate-action notifications: the base of most ISO importers, answering
// "67" as the order type; its own kinds never occur, and its body and order
// steps do nothing.
class TCorpActionNotifyImporter : public TISOReportImporter
{
public:
    QString GetDocTypeName() override;
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    void UpdateRelatedOrders(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    bool IsMyReportKind(std::uint8_t Kind) override;
    QString GetReportOrderType(std::uint8_t Kind) override;
};

// Meeting notifications (kinds that never occur).
class TMeetingNotifyImporter : public TCorpActionNotifyImporter
{
public:
    bool IsMyReportKind(std::uint8_t Kind) override;
};

// Statuses of corporate-action instructions (a kind that never occurs).
class TCA341Importer : public TCorpActionNotifyImporter
{
public:
    QString GetDocTypeName() override;
    bool IsMyReportKind(std::uint8_t Kind) override;
};

// Acceptance or rejection of instructions (a kind that never occurs).
class TAcceptanceRejectionInstructionImporter : public TCorpActionNotifyImporter
{
public:
    QString GetDocTypeName() override;
    bool IsMyReportKind(std::uint8_t Kind) override;
};

// Rejections (AM021) and system events (SN041) answering a verification
// request (AC023), instructions and meeting instructions.
class TProcessingNotifyImporter : public TCorpActionNotifyImporter
{
public:
    QString GetDocTypeName() override;
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    void UpdateRelatedOrders(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    bool IsMyReportKind(std::uint8_t Kind) override;
};

// The identification verification report (AC024) answering an AC023 request.
class TIdentVerifReportImporter : public TCorpActionNotifyImporter
{
public:
    QString GetDocTypeName() override;
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    void UpdateRelatedOrders(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    bool IsMyReportKind(std::uint8_t Kind) override;
};

// The main attributes change advice (GS037): columns of the report's row.
class TMainAttributesChangeAdviceImporter : public TISOReportImporter
{
public:
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    void UpdateRelatedOrders(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    bool IsMyReportKind(std::uint8_t Kind) override;
    QString GetReportOrderType(std::uint8_t Kind) override;
};

// The movement confirmation MSCLM: columns of the report's row.
class TMSCLMImporter : public TISOReportImporter
{
public:
    void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    void UpdateRelatedOrders(TXMLDocHelper& Report, TFileList& Files, int DocId) override;
    bool IsMyReportKind(std::uint8_t Kind) override;
    QString GetReportOrderType(std::uint8_t Kind) override;
};

// Messages of forms the workstation no longer takes: an "UNSPPRTD" document,
// the files into the bad-documents folder and a message in the receive log.
class TUnsupportedDocsImporter : public TCorpActionNotifyImporter
{
public:
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
    int ImportReport(TXMLDocHelper& Report, TFileList& Files) override;
    bool IsMyReportKind(std::uint8_t Kind) override;

private:
    // The journaled package's file name of the received file; empty when none.
    static QString GetPackageFileName(int FileId);
};
