#include "documents/ports/DepositoryRequests.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingDepositoryRequests final : public IDepositoryRequests
{
public:
    void SendDepositoryRequest(TZeltRequestType, const TMissedHashes&) override { Missing("SendDepositoryRequest"); }

private:
    [[noreturn]] static void Missing(const char* what)
    {
        // The method name replaces %1, giving "Запросы в КВБ (SendDepositoryRequest) не подключены
        // к программе"; QLatin1String needs that name to stay Latin-1.
        throw Exception(QStringLiteral("Запросы в КВБ (%1) не подключены к программе").arg(QLatin1String(what)));
    }
};

MissingDepositoryRequests gMissing_DepositoryRequests;
TPortSlot<IDepositoryRequests> gSlot_DepositoryRequests(gMissing_DepositoryRequests);

} // namespace

IDepositoryRequests& DepositoryRequests()
{
    return gSlot_DepositoryRequests.Get();
}

IDepositoryRequests* SetDepositoryRequests(IDepositoryRequests* requests)
{
    return gSlot_DepositoryRequests.Set(requests);
}
