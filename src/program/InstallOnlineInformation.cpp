/*
 * Puts an implementation behind the online information port. Queries are forwarded to the web
 * service client, and the parsing of XML into data sets goes to the exchange's free functions; the
 * adapter keeps no state of its own.
 */
#include "program/InstallOnlineInformation.h"

#include "core/data/KVBClientDataSet.h"
#include "exchange/web/WSUtils.h"
#include "exchange/web/WSXmlUtils.h"
#include "mainwindow/ports/OnlineInformation.h"

namespace {

// Each call goes through GetWebService, which refuses a channel other than
// "web" and rebinds to a changed WS_URL.
class TWebServiceInformation final : public IOnlineInformation
{
public:
    QString GetRests(const QString& depositCode, const QString& deponentCode, const QString& accountCode,
                     const QString& sectionCode, const QString& securityCode) override
    {
        return GetWebService().GetRests(depositCode, deponentCode, accountCode, sectionCode, securityCode);
    }
    QString GetRcCreditorAssets(const QString& debtorCode, const QString& creditorCode, const QString& securityCode,
                                const QString& rateNoMore) override
    {
        return GetWebService().GetRcCreditorAssets(debtorCode, creditorCode, securityCode, rateNoMore);
    }
    // The caller's lastPage is passed on by reference, so a value the client writes reaches the
    // caller directly.
    QString GetDepoClients(const QString& clientCode, int pageNum, bool& lastPage) override
    {
        return GetWebService().GetDepoClients(clientCode, pageNum, lastPage);
    }
    // The caller owns the returned data set. The :: is needed because the member has the same name
    // as the free function.
    std::unique_ptr<TKVBClientDataSet> ParseRestsXML(const QString& xml) override { return ::ParseRestsXML(xml); }
    void FillAssetsTableFromXML(TDataSet& table, const QString& xml, const QString& tableName) override
    {
        ::FillAssetsTableFromXML(table, xml, tableName);
    }
};

} // namespace

void InstallOnlineInformation()
{
    // Static, so the address handed to the port stays valid after this function returns.
    static TWebServiceInformation service;
    SetOnlineInformation(&service);
}
