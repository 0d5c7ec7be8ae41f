/*
 * Leads system messages to the installed journal; with none installed, writing a message throws,
 * so the text is not silently lost.
 */
#include "documents/ports/SystemMessageJournal.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingSystemMessageJournal final : public ISystemMessageJournal
{
public:
    void AddSystemMessage(const QString&, TSystemMessageType, bool) override
    {
        RaiseMissingPart("Журнал системных сообщений (AddSystemMessage)");
    }
};

} // namespace

ZELT_DEFINE_PORT(ISystemMessageJournal, MissingSystemMessageJournal, SystemMessageJournal, SetSystemMessageJournal)
