#pragma once

#include "import/DocumentImporters.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TDbfTable;
class TXMLDocHelper;

// One record of a notice of acceptance or refusal of an order.
struct TReceiptRecord {
    QString RegNum;
    QString DocNum;
    QString Rejected;
    QString ContragCode;
    QDateTime RegDate;
    QDateTime CreateDate;
    QString DepositoryCode;
};

// The depository's notices of acceptance (the order's registration number
// and time) or refusal (the cause) of the participant's orders, as a DBF
// table of records or an XML document of one record: each moves its order to
// ACCEPT or NACCEPT where the order's road allows, links the notice file to
// it and moves the sale agreement the order came from forward.
class TOrderImporter : public TDocImporter
{
public:
    TOrderImporter();
    ~TOrderImporter() override;

    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    // "OrdersImportDir" with a delimiter.
    QString ImportDir() override;
    QString GetDocTypeName() override;

    // The order the record answers: by its local creation date, else by its
    // creation date in UTC preferring an ISO 20022 order; -1 when none.
    static int FindOrder(const TReceiptRecord& Record);
    // The file becomes the order's one ANS_ORDER file.
    static void LinkAnswerFile(int OrderId, int FileId);

private:
    std::vector<TReceiptRecord> ReadRecords();
    TReceiptRecord ReadXmlRecord();
    TReceiptRecord ReadDbfRecord() const;
    void ApplyRecord(int OrderId, const TReceiptRecord& Record);

    QString FFileName;
    std::unique_ptr<TDbfTable> FDataSet;
    std::unique_ptr<TXMLDocHelper> FXML;
    bool FisXML = false;
};

// The sale agreement the order was made from (doc_doc AGR_ORD); -1 when
// there is none or more than one.
int GetAgreementOfOrder(int OrderId);
// Moves the agreement forward for a notice (TINPROGRESS when positive, else
// AGREED) or an execution report (TFINISHED, else AGREED); never back. -1: nothing.
void RaiseAgreementStatus(int AgreementId, bool Positive, bool Notice);
