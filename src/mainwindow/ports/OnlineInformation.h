#pragma once

// The depository's web service as the online information windows ask it: the
// securities balances, the settlement assets of repo deals and the deponent's
// clients, and the readers of their answers. The program installs the
// exchange's web-service client at start; until then every call fails naming
// what is missing.

#include <QString>

#include <memory>

class TDataSet;
class TKVBClientDataSet;

class IOnlineInformation
{
public:
    virtual ~IOnlineInformation() = default;
    // The XML text of the balances of a depo account (section and security may be empty).
    virtual QString GetRests(const QString& depositCode, const QString& deponentCode, const QString& accountCode,
                             const QString& sectionCode, const QString& securityCode) = 0;
    // The XML text of the settlement assets.
    virtual QString GetRcCreditorAssets(const QString& debtorCode, const QString& creditorCode,
                                        const QString& securityCode, const QString& rateNoMore) = 0;
    // One page (numbered from 1) of the deponent's clients; lastPage false while more pages follow.
    virtual QString GetDepoClients(const QString& clientCode, int pageNum, bool& lastPage) = 0;
    // The balances of a GetRests answer as a new in-memory table, the caller's.
    virtual std::unique_ptr<TKVBClientDataSet> ParseRestsXML(const QString& xml) = 0;
    // One row per asset of the answer into the table tableName, whose columns
    // are those of the open dataset table.
    virtual void FillAssetsTableFromXML(TDataSet& table, const QString& xml, const QString& tableName) = 0;
};

// The installed service, or the stand-in that fails.
IOnlineInformation& OnlineInformation();
// Installs the service (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IOnlineInformation* SetOnlineInformation(IOnlineInformation* service);
