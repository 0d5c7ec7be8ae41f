#include "documents/ports/DocImportServices.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart[] = "Импорт и преобразование документов";

class MissingDocImportServices final : public IDocImportServices
{
public:
    void ImportOrdersFromDBF(const QString&) override { RaiseMissingPart(kPart); }
    // No return follows, so RaiseMissingPart has to leave by throwing; the file name and
    // transformation id stay as passed.
    bool ChooseTransformation(const QString&, QString&, int&) override { RaiseMissingPart(kPart); }
};

} // namespace

ZELT_DEFINE_PORT(IDocImportServices, MissingDocImportServices, DocImportServices, SetDocImportServices)
