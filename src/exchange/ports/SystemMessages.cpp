#include "exchange/ports/SystemMessages.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingSystemMessages final : public ISystemMessages
{
public:
    // Typed messages end here too, because the inherited AddTypedMessage drops the type and calls
    // AddMessage.
    void AddMessage(const QString&) override
    {
        throw Exception(QStringLiteral("Журнал системных сообщений (AddSystemMessage) не подключен к программе"));
    }
};

MissingSystemMessages gMissing_SystemMessages;
TPortSlot<ISystemMessages> gSlot_SystemMessages(gMissing_SystemMessages);

} // namespace

ISystemMessages& SystemMessages()
{
    return gSlot_SystemMessages.Get();
}

ISystemMessages* SetSystemMessages(ISystemMessages* messages)
{
    return gSlot_SystemMessages.Set(messages);
}
