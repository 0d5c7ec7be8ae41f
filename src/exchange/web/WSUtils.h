#pragma once

// The client of the depository's web service: one method per operation the
// system uses, each adding the participant's code, calling the signed
// transport, logging the call and turning the service's faults into texts
// for the user. Packages travel in parts of at most 100000 bytes.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace wtv {
class Wtv;
}

// Packages below this size go in one call; no part of a larger one exceeds it.
inline constexpr qint64 WSPartLimit = 100000;

// The sizes of the parts of S bytes: N = S / 100000 rounded up (none for an
// empty package), parts of S / N bytes rounded up, the last one the rest.
QList<qint64> WSPartSizes(qint64 S);

// The text the user sees for an error of the web service that is not the
// service's own fault.
extern const QString WSCommonErrorText;

class TWebService
{
public:
    // Reads the participant's code and binds to WS_URL.
    TWebService();
    ~TWebService();
    TWebService(const TWebService&) = delete;
    TWebService& operator=(const TWebService&) = delete;

    // The address the interface is bound to; setting it logs the address and
    // rebinds unless it is the bound one in other letter case.
    const QString& WEBURL() const { return FWEBURL; }
    void SetWEBURL(const QString& value);
    bool HasInterface() const { return FWtvInterface != nullptr; }
    const QString& PersonCode() const { return FPersonCode; }

    QString GetOrderState(const QString& DepositCode, const QString& RegNo);
    QString GetRests(const QString& DepositCode, const QString& SearchPersonCode, const QString& AccountCode,
                     const QString& SectionCode, const QString& SecurityCode);
    QString GetRestsRepo(const QString& AccountCode, const QString& CorrSecTypeCode);
    QString GetPackageList(const QDateTime& ADate, const QString& ALastSequenceId, int ARecordCount);
    // Fetches the package of FileSize bytes in parts and writes it to FileName
    // (nothing is fetched or written for an empty package).
    void GetPackage(const QString& PackageId, const QString& FileName, qint64 FileSize);
    // Uploads the package file: in one call below 100000 bytes, else in parts.
    void SendPackage(const QString& FileName);
    QString GetRcCreditorAssets(const QString& DebitorCode, const QString& CreditorCode, const QString& FiCode,
                                const QString& RateNoMore);
    // One page of the clients; ALastPage is false when more pages follow.
    QString GetDepoClients(const QString& AKvbCode, int APageNum, bool& ALastPage);
    QString GetApplicationVersion();

private:
    wtv::Wtv& Intf();
    // The common frame: logs the call and turns its failures into the user's
    // texts; WarnFaults also shows a fault of the service as a warning.
    template <class Result>
    Result Call(const QString& name, const std::function<Result()>& body, bool WarnFaults = false);
    void PutPackageExt(const QString& FileName);
    void PutPackageParts(const QString& PackageId, const QString& FileName);

    QString FWEBURL;
    std::unique_ptr<wtv::Wtv> FWtvInterface;
    QString FPersonCode;
    QString FMethodName;
};

// The calling thread's client, made on its first call and freed when the
// thread ends; rebound when WS_URL has changed. Raises "Параметр Web-канал
// должен быть установлен." unless the setting ExchangeMethod is "web", and
// refuses an empty WS_URL. Initialises the crypto facade on every call.
TWebService& GetWebService();
// Frees the calling thread's client now (a thread's end frees it too).
void FreeThreadWebService();
