/*
 * Connects the document model's corporate-action port to the free query functions. The adapter is
 * a function-local static, so the pointer given to the port stays valid until the program ends.
 */
#include "ownerlists/CorpActionLookupsPort.h"

#include "documents/ports/CorpActionLookups.h"
#include "ownerlists/services/CorpActionQueries.h"

namespace {

class TCorpActionQueries final : public ICorpActionLookups
{
public:
    // The leading :: selects the free function; an unqualified name would find this member first
    // and recurse.
    QString GetCorpActionSingleAccount(int corpActionId) override { return ::GetCorpActionSingleAccount(corpActionId); }
    QString GetCorpActionSecurityCode(int corpActionId) override { return ::GetCorpActionSecurityCode(corpActionId); }
};

} // namespace

void InstallCorpActionLookups()
{
    static TCorpActionQueries lookups;
    SetCorpActionLookups(&lookups);
}
