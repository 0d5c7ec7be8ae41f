#include "exchange/ports/OrderListFields.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingOrderListFields final : public IOrderListFields
{
public:
    void FillFields(int) override
    {
        throw Exception(
            QStringLiteral("Заполнение полей списка поручений (OrderListFields) не подключено к программе"));
    }
};

// Defined before the slot that takes it: globals of one source file are constructed in order of
// definition.
MissingOrderListFields gMissing_OrderListFields;
TPortSlot<IOrderListFields> gSlot_OrderListFields(gMissing_OrderListFields);

} // namespace

IOrderListFields& OrderListFields()
{
    return gSlot_OrderListFields.Get();
}

IOrderListFields* SetOrderListFields(IOrderListFields* filler)
{
    return gSlot_OrderListFields.Set(filler);
}
