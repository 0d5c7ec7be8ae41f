#include "documents/ports/EditOrderRuler.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingEditOrderRuler final : public IEditOrderRuler
{
public:
    bool ViewOrderForm(int, bool) override { Missing(); }
    bool SyntaxCheck(int, bool) override { Missing(); }
    bool SaveAndCloseEditForm(bool) override { Missing(); }
    bool AssignedEditOrder() override { Missing(); }
    void CloseEditOrder() override { Missing(); }
    void SetEditOrderResult(int) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе"));
    }
};

MissingEditOrderRuler gMissing;
TPortSlot<IEditOrderRuler> gSlot(gMissing);

} // namespace

IEditOrderRuler& EditOrderRuler()
{
    return gSlot.Get();
}

IEditOrderRuler* SetEditOrderRuler(IEditOrderRuler* ruler)
{
    return gSlot.Set(ruler);
}
