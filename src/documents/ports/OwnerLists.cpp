#include "documents/ports/OwnerLists.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingOwnerLists final : public IOwnerLists
{
public:
    void DeleteFullOrder(int) override { Missing(); }
    void DeleteRegisterLists(int) override { Missing(); }
    void MoveRegisterList(int, int) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Модель списков владельцев (TDBOrder62) не подключена к документам"));
    }
};

MissingOwnerLists gMissing;
TPortSlot<IOwnerLists> gSlot(gMissing);

} // namespace

IOwnerLists& OwnerLists()
{
    return gSlot.Get();
}

IOwnerLists* SetOwnerLists(IOwnerLists* lists)
{
    return gSlot.Set(lists);
}
