#include "xml/XslTransform.h"

#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <QFileInfo>

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace {

// Stylesheets keep their CDATA as text and their whitespace, as XSLT wants them.
constexpr int StylesheetParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES;

xsltSecurityPrefsPtr securityPrefs()
{
    static xsltSecurityPrefsPtr prefs = [] {
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        return p;
    }();
    return prefs;
}

bool namesAFile(const QString& xslTemplate)
{
    return !xslTemplate.contains(QLatin1Char('<')) && QFileInfo(xslTemplate).isFile();
}

bool isXsltElement(const xmlNode* node, const char* localName)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, XSLT_NAMESPACE)
           && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(localName));
}

} // namespace

TXslStylesheet::TXslStylesheet(const QString& xslTemplate)
{
    TXmlErrorCapture capture;
    TXMLParseError error;
    xmlDocPtr doc = namesAFile(xslTemplate)
                        ? ParseXmlFile(xslTemplate, error, StylesheetParseOptions)
                        : ParseXmlMemory(xslTemplate.toUtf8(), QString(), "UTF-8", error, StylesheetParseOptions);
    if (!doc)
        throw EXMLParse(error);
    m_style = xsltParseStylesheetDoc(doc);
    if (!m_style) {
        xmlFreeDoc(doc);
        throw Exception(QStringLiteral("Ошибка в XSL: %1").arg(capture.Messages()));
    }
}

TXslStylesheet::~TXslStylesheet()
{
    xsltFreeStylesheet(m_style);
}

QString TXslStylesheet::OutputEncoding() const
{
    const xmlNode* root = xmlDocGetRootElement(m_style->doc);
    if (!isXsltElement(root, "stylesheet") && !isXsltElement(root, "transform"))
        return QString();
    for (const xmlNode* child = FirstChildElement(root); child; child = NextElement(child))
        if (isXsltElement(child, "output"))
            return TakeXmlString(xmlGetNoNsProp(child, reinterpret_cast<const xmlChar*>("encoding")));
    return QString();
}

xmlDocPtr TXslStylesheet::Transform(xmlDocPtr doc) const
{
    TXmlErrorCapture capture;
    xsltTransformContextPtr context = xsltNewTransformContext(m_style, doc);
    if (!context)
        throw std::bad_alloc();
    xsltSetCtxtSecurityPrefs(securityPrefs(), context);
    xmlDocPtr result = xsltApplyStylesheetUser(m_style, doc, nullptr, nullptr, nullptr, context);
    const bool failed = !result || context->state != XSLT_STATE_OK;
    xsltFreeTransformContext(context);
    if (failed) {
        xmlFreeDoc(result);
        throw Exception(QStringLiteral("Ошибка XSL-преобразования: %1").arg(capture.Messages()));
    }
    return result;
}

QByteArray TXslStylesheet::TransformToBytes(xmlDocPtr doc) const
{
    xmlDocPtr result = Transform(doc);
    xmlChar* bytes = nullptr;
    int length = 0;
    const int written = xsltSaveResultToString(&bytes, &length, result, m_style);
    xmlFreeDoc(result);
    const QByteArray out(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
    xmlFree(bytes);
    if (written < 0)
        throw Exception(QStringLiteral("Ошибка XSL-преобразования: результат не записан"));
    return out;
}
