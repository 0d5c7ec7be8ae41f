/*
 * Supplies the HTML preview port; until real previews are installed, each of its four calls raises
 * under one shared part name, so the user gets the same message whether a form, a letter or an ISO
 * document was asked for.
 */
#include "documents/ports/XmlPreviews.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart_XmlPreviews[] = "Просмотр HTML документов";

class MissingXmlPreviews final : public IXmlPreviews
{
public:
    void ShowHTMLPreview(const QString&, const QString&, bool, const QString&, const QString&, QObject*) override
    {
        RaiseMissingPart(kPart_XmlPreviews);
    }
    void ShowHTMLFilePreview(const QString&) override { RaiseMissingPart(kPart_XmlPreviews); }
    void CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*) override { RaiseMissingPart(kPart_XmlPreviews); }
    void ShowISODocumentPreview(const QString&, bool, int) override { RaiseMissingPart(kPart_XmlPreviews); }
};

} // namespace

ZELT_DEFINE_PORT(IXmlPreviews, MissingXmlPreviews, XmlPreviews, SetXmlPreviews)
