#pragma once

// The depository's web service as the workstation declares it: the
// interface Wtv with its operations in the service's order and the data
// types that travel in its messages (all qualified by soap::ServiceNamespace).

#include "exchange/web/SoapLayer.h"

#include <QByteArray>
#include <QString>

#include <memory>

class THTTPRIO;

namespace wtv {

// A text result with the service's own error fields (not read: errors come as faults).
struct packageIdList {
    QString packageIdList;
    qint32 errorCode = 0;
    QString errorDesc;
};

struct package {
    QString packageBody;
    qint32 errorCode = 0;
    QString errorDesc;
};

// The usual answer: its text is in the field data.
struct data {
    qint32 faultcode = 0;
    QString faultstring;
    QString data;
};

// A page of a list: "N" (in any letter case) in lastPage means that more pages follow.
struct pageData : data {
    QString lastPage;
};

struct outObj {
    qint32 errorCode = 0;
    QString errorDesc;
};

// The bytes of one attachment; owned with the object.
struct InAttachment {
    QByteArray data;
};

// An optional text that remembers whether it was set.
class TOptionalText
{
public:
    const QString& value() const { return m_value; }
    bool specified() const { return m_specified; }
    void set(const QString& value)
    {
        m_value = value;
        m_specified = true;
    }

private:
    QString m_value;
    bool m_specified = false;
};

struct faultInfo2 {
    qint32 errorCode = 0;
    TOptionalText errorDesc;
};

// The service's fault: the message is the fault string, errorCode and
// errorDesc come from the fault's detail (errorDesc marked as not set when
// the detail has none).
class FaultInfo : public ERemotableException
{
public:
    explicit FaultInfo(QString message, QString faultCode = QString())
        : ERemotableException(std::move(message), std::move(faultCode))
    {
    }
    qint32 errorCode = 0;
    TOptionalText errorDesc;
};

// The operations of the service. PersonCode is the participant's own code.
class Wtv
{
public:
    virtual ~Wtv() = default;
    virtual std::unique_ptr<data> GetRests(const QString& PersonCode, const QString& DepositCode,
                                           const QString& SearchPersonCode, const QString& AccountCode,
                                           const QString& SectionCode, const QString& SecurityCode) = 0;
    virtual std::unique_ptr<data> GetOrderState(const QString& PersonCode, const QString& DepositCode,
                                                const QString& RegNo) = 0;
    virtual std::unique_ptr<data> GetPackageList(const QString& PersonCode, const QString& Date) = 0;
    virtual std::unique_ptr<data> GetPackageListExt(const QString& PersonCode, const QString& Date,
                                                    const QString& LastSequenceId, qint32 RecordCount) = 0;
    virtual std::unique_ptr<InAttachment> GetPackage(const QString& PersonCode, const QString& PackageId,
                                                     qint32 PartNumber, qint32 PartsQuantity) = 0;
    virtual std::unique_ptr<data> InitTransferIn(const QString& PersonCode, const QString& PackageFileName) = 0;
    virtual std::unique_ptr<data> PutPackage(const QString& PersonCode, const QString& PackageId, qint32 PartNumber,
                                             qint32 PartsQuantity, const QByteArray& PackageBody) = 0;
    virtual std::unique_ptr<data> PutPackageExt(const QString& PersonCode, const QString& PackageFileName,
                                                const QByteArray& PackageBody) = 0;
    virtual std::unique_ptr<outObj> GetTransferResult(const QString& PersonCode, const QString& PackageId) = 0;
    virtual std::unique_ptr<data> GetRestsRepo(const QString& PersonCode, const QString& AccountCode,
                                               const QString& CorrSecTypeCode) = 0;
    virtual std::unique_ptr<data> GetMarkedRests(const QString& PersonCode, const QString& DepositCode,
                                                 const QString& SearchPersonCode, const QString& AccountCode,
                                                 const QString& SectionCode, const QString& SecurityCode,
                                                 const QString& ActiveType) = 0;
    virtual std::unique_ptr<data> GetRcCreditorAssets(const QString& PersonCode, const QString& DebitorCode,
                                                      const QString& CreditorCode, const QString& CreditorFiCode,
                                                      const QString& RateNoMore) = 0;
    virtual std::unique_ptr<data> GetSUOPrices(const QString& PersonCode, const QString& AccountCode,
                                               const QString& SecurityCode) = 0;
    virtual std::unique_ptr<InAttachment> ConvertReposDoc(const QString& mode, const QByteArray& inputPackage,
                                                          const QString& partId) = 0;
    virtual std::unique_ptr<pageData> GetDepoClients(const QString& PersonCode, const QString& KvbCode,
                                                     qint32 PageNum) = 0;
    virtual std::unique_ptr<data> GetApplicationVersion(const QString& PersonCode,
                                                        const QString& ApplicationName) = 0;
};

// The interface over the caller, which it owns from then on.
std::unique_ptr<Wtv> GetWtv(std::unique_ptr<THTTPRIO> caller);

} // namespace wtv
