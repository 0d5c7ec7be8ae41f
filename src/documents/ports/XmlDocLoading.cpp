#include "documents/ports/XmlDocLoading.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart[] = "Загрузка XML документов";

class MissingXmlDocLoading final : public IXmlDocLoading
{
public:
    // Has no return statement, so it relies on RaiseMissingPart never coming back.
    int LoadDocFromXMLFile(const QString&, bool, const QString&, const QString&) override { RaiseMissingPart(kPart); }
    void CheckXMLFileAgainstXSD(const QString&, const QString&) override { RaiseMissingPart(kPart); }
};

} // namespace

ZELT_DEFINE_PORT(IXmlDocLoading, MissingXmlDocLoading, XmlDocLoading, SetXmlDocLoading)
