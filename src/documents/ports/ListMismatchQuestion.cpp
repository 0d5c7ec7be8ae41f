#include "documents/ports/ListMismatchQuestion.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingListMismatchQuestion final : public IListMismatchQuestion
{
public:
    bool Ask(const QString&) override { RaiseMissingPart("Запрос по расхождениям описи"); }
};

} // namespace

ZELT_DEFINE_PORT(IListMismatchQuestion, MissingListMismatchQuestion, ListMismatchQuestion, SetListMismatchQuestion)
