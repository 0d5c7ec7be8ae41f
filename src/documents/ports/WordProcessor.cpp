#include "documents/ports/WordProcessor.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingWordProcessor final : public IWordProcessor
{
public:
    void OpenDocument(const QString&, bool) override { RaiseMissingPart("Текстовый редактор"); }
};

} // namespace

ZELT_DEFINE_PORT(IWordProcessor, MissingWordProcessor, WordProcessor, SetWordProcessor)
