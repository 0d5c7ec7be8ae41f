#include "documents/ports/XmlPreviews.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart[] = "Просмотр HTML документов";

class MissingXmlPreviews final : public IXmlPreviews
{
public:
    void ShowHTMLPreview(const QString&, const QString&, bool, const QString&, const QString&, QObject*) override
    {
        RaiseMissingPart(kPart);
    }
    void ShowHTMLFilePreview(const QString&) override { RaiseMissingPart(kPart); }
    void CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*) override { RaiseMissingPart(kPart); }
    void ShowISODocumentPreview(const QString&, bool, int) override { RaiseMissingPart(kPart); }
};

} // namespace

ZELT_DEFINE_PORT(IXmlPreviews, MissingXmlPreviews, XmlPreviews, SetXmlPreviews)
