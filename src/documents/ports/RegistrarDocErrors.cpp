/*
 * Supplies the writer of registrar check results, or a fallback that throws instead of answering
 * 0, which would read as no errors found.
 */
#include "documents/ports/RegistrarDocErrors.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingRegistrarDocErrors final : public IRegistrarDocErrors
{
public:
    int WriteTo(int, const QString&, TXMLDocHelper&, _xmlNode*) override
    {
        RaiseMissingPart("Результаты проверки документов регистратора");
    }
};

} // namespace

ZELT_DEFINE_PORT(IRegistrarDocErrors, MissingRegistrarDocErrors, RegistrarDocErrors, SetRegistrarDocErrors)
