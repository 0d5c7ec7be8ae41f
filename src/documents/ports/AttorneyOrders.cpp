#include "documents/ports/AttorneyOrders.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingAttorneyOrders final : public IAttorneyOrders
{
public:
    // Without the exchange nothing is sent through an attorney.
    bool Active() override { return false; }
    // Goes with Active() being false: asking for the code gives an empty string, not an exception.
    QString PostmanCode() override { return QString(); }
    void ProcessTrztDoc(int) override { Missing("ProcessTrztDoc"); }

private:
    // Puts the calling method's name into the message in place of %1.
    [[noreturn]] static void Missing(const char* what)
    {
        throw Exception(QStringLiteral("Обработка поручений через Поверенного (%1) не подключена к программе").arg(QLatin1String(what)));
    }
};

MissingAttorneyOrders gMissing_AttorneyOrders;
TPortSlot<IAttorneyOrders> gSlot_AttorneyOrders(gMissing_AttorneyOrders);

} // namespace

IAttorneyOrders& AttorneyOrders()
{
    return gSlot_AttorneyOrders.Get();
}

IAttorneyOrders* SetAttorneyOrders(IAttorneyOrders* orders)
{
    return gSlot_AttorneyOrders.Set(orders);
}
