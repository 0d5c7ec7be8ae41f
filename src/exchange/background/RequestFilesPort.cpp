#include "exchange/background/RequestFilesPort.h"

#include "exchange/background/RequestFiles.h"

namespace {

class TExchangeDepositoryRequests final : public IDepositoryRequests
{
public:
    void SendDepositoryRequest(TZeltRequestType type, const TMissedHashes& missed) override
    {
        // Only the repeat list carries the packages; the port's empty map of
        // the other kinds is no information.
        ::SendDepositoryRequest(type, type == TZeltRequestType::zrtRepeatList ? &missed : nullptr);
    }
};

} // namespace

void InstallDepositoryRequestsPort()
{
    static TExchangeDepositoryRequests requests;
    SetDepositoryRequests(&requests);
}
