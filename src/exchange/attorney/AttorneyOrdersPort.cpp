/*
 * Forwards the document model's attorney interface to the process-wide processor, looked up afresh
 * on each call.
 */
#include "exchange/attorney/AttorneyOrdersPort.h"

#include "documents/ports/AttorneyOrders.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"

namespace {

class TProcessorAttorneyOrders final : public IAttorneyOrders
{
public:
    bool Active() override { return GetAttorneyOrderProcessor().Active(); }
    QString PostmanCode() override { return GetAttorneyOrderProcessor().PostmanCode(); }
    void ProcessTrztDoc(int DocId) override { GetAttorneyOrderProcessor().ProcessTrztDoc(DocId); }
};

} // namespace

void InstallAttorneyOrdersPort()
{
    // Static, because the port is handed only its address and the object must outlive this
    // function.
    static TProcessorAttorneyOrders orders;
    SetAttorneyOrders(&orders);
}
