#include "documents/ports/CorpActionLookups.h"

#include "documents/ports/PortDefinition.h"

namespace {

// An empty answer would make an order 63 without its account or security
// that nobody notices, so without the lookups the question fails.
class MissingCorpActionLookups final : public ICorpActionLookups
{
public:
    QString GetCorpActionSingleAccount(int) override { Missing(); }
    QString GetCorpActionSecurityCode(int) override { Missing(); }

private:
    [[noreturn]] static void Missing() { RaiseMissingPart("Средство поиска по корпоративным действиям (списки владельцев)"); }
};

} // namespace

ZELT_DEFINE_PORT(ICorpActionLookups, MissingCorpActionLookups, CorpActionLookups, SetCorpActionLookups)
