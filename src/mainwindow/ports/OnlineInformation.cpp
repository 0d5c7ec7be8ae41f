/*
 * Gives the online information windows their web service through the slot. Until one is installed,
 * requests and answer readers alike throw the same message, so a failed request cannot pass for an
 * account without balances.
 */
#include "mainwindow/ports/OnlineInformation.h"

#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "documents/ports/PortSlot.h"

namespace {

const char kMissing_OnlineInformation[] = "Веб-сервис депозитария (подсистема обмена с депозитарием) не подключён к программе";

class MissingOnlineInformation final : public IOnlineInformation
{
public:
    QString GetRests(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        Missing();
    }
    QString GetRcCreditorAssets(const QString&, const QString&, const QString&, const QString&) override { Missing(); }
    // Throws before lastPage is written: a caller looping over pages leaves by the exception, not
    // by the flag.
    QString GetDepoClients(const QString&, int, bool&) override { Missing(); }
    std::unique_ptr<TKVBClientDataSet> ParseRestsXML(const QString&) override { Missing(); }
    void FillAssetsTableFromXML(TDataSet&, const QString&, const QString&) override { Missing(); }

private:
    // Being noreturn, it also serves the overrides that would have to return a string or a table.
    [[noreturn]] static void Missing() { throw Exception(QString::fromUtf8(kMissing_OnlineInformation)); }
};

MissingOnlineInformation gMissing_OnlineInformation;
TPortSlot<IOnlineInformation> gSlot_OnlineInformation(gMissing_OnlineInformation);

} // namespace

IOnlineInformation& OnlineInformation()
{
    return gSlot_OnlineInformation.Get();
}

IOnlineInformation* SetOnlineInformation(IOnlineInformation* service)
{
    return gSlot_OnlineInformation.Set(service);
}
