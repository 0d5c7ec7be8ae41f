#include "documents/ports/EditOrderRuler.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingEditOrderRuler final : public IEditOrderRuler
{
public:
    bool ViewOrderForm(int, bool) override { Missing(); }
    bool SyntaxCheck(int, bool) override { Missing(); }
    // Without the page registry there are no pages to lack; the check itself
    // still needs the window, so no document is told checked without it.
    QStringList MissingPages(int) override { return {}; }
    // Without the window nothing is open, so there is nothing to save or close.
    bool SaveAndCloseEditForm(bool) override { return true; }
    bool AssignedEditOrder() override { return false; }
    void CloseEditOrder() override {}
    void SetEditOrderResult(int) override {}

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе"));
    }
};

MissingEditOrderRuler gMissing_EditOrderRuler;
TPortSlot<IEditOrderRuler> gSlot_EditOrderRuler(gMissing_EditOrderRuler);

} // namespace

IEditOrderRuler& EditOrderRuler()
{
    return gSlot_EditOrderRuler.Get();
}

IEditOrderRuler* SetEditOrderRuler(IEditOrderRuler* ruler)
{
    return gSlot_EditOrderRuler.Set(ruler);
}
