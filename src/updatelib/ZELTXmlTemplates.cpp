/*
 * Turns the text of the template catalog into typed handles, and gives a template's body with the
 * white space at line edges and between tags removed.
 */
#include "updatelib/ZELTXmlTemplates.h"

#include <QRegularExpression>

QString TXMLIXmlTemplate::Template() const
{
    return NormalizeXmlTemplateText(RawTemplate());
}

TXMLIXmlTemplates GetXmlTemplates(const QString& xmlText)
{
    TXmlCatalogDocument doc = ParseXmlCatalog(xmlText);
    _xmlNode* root = XmlCatalogRoot(doc, "xml-templates");
    // The root pointer belongs to the document, so it is taken before doc is moved into the handle
    // that keeps it alive.
    return TXMLIXmlTemplates(TXmlBoundNode(std::move(doc), root));
}

QString NormalizeXmlTemplateText(const QString& text)
{
    // Without Unicode properties "\s" is ASCII white space only, as the
    // templates were always normalised.
    static const QRegularExpression lineEnds(QStringLiteral("(^[\\s]+)|([\\s]+$)"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression betweenTags(QStringLiteral(">([\\s]+?)<"));
    QString result = text;
    result.replace(lineEnds, QString());
    // "<a>\n  <b>" reaches this step as "<a>\n<b>" and leaves it as "<a><b>".
    result.replace(betweenTags, QStringLiteral("><"));
    return result;
}
