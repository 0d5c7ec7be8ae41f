#pragma once

#include "import/DocumentImporters.h"

#include <QDateTime>

#include <memory>

class TXMLDocHelper;

// The depository's receipt for a FATCA/CRS questionnaire package ("Квитанция
// КВБ", root Batch_FATCA): kept as a transit document of its own, it gives the
// questionnaire its registration data and the result of its processing. A
// questionnaire refused, or whose assigned status was changed, is final: later
// receipts are kept but change nothing.
class TFATCATicketImporter : public TDocImporter
{
public:
    // The receipt as read.
    struct TTicketInfo
    {
        QString PackageName;
        QDateTime CreateDate;
        QString RegNumber;
        QDateTime RegDate;
        QString ResponseCode;
        QString ResponseName;
        QDateTime ResponseDate;
        QString Status;
        QString CRSStatus;
        QString Reason;
        QString Comment;
    };

    TFATCATicketImporter();
    ~TFATCATicketImporter() override;

    // One file that loads as XML with the root Batch_FATCA.
    bool ItsMyDocs(TFileList& Files) override;
    // A receipt that lacks its parts or names no known questionnaire is
    // logged and writes nothing; a date that is no date raises.
    void ImportDoc(TFileList& Files) override;
    QString GetDocTypeName() override;

    const TTicketInfo& TicketInfo() const { return FTicketInfo; }

private:
    bool IsTicketFile(const QString& fileName);
    void ReadTicket();
    void FindTicketAnketa();
    void SaveTicket();
    void UpdateTicketAnketa();
    void SetResult(const QString& code, const QString& name);

    TTicketInfo FTicketInfo;
    QString FFileName;
    int FFileId = 0;
    std::unique_ptr<TXMLDocHelper> FXML;
    int FDocID = 0;
    int FTranzitDocID = 0;
    QString FCurrentResponseName;
    bool FIsStatusAssigned = false;
    bool FRegInfoIsNull = false;
    bool FBreakImport = false;
};
