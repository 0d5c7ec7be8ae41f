#include "xml/XslTransform.h"

#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <mutex>

#include <libxml/parserInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace {

// Stylesheets keep their CDATA as text and their whitespace, as XSLT wants them.
constexpr int StylesheetParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES;

// The stylesheet at work on this thread (parsed, compiled or run): the folder
// whose files it may read (its own folder with a trailing separator; empty for
// a stylesheet given as text, which may read none), and whether it tried to
// read another.
class TReadScope;
thread_local TReadScope* t_readScope = nullptr;

class TReadScope
{
public:
    explicit TReadScope(const QString& folder) : Folder(folder), m_outer(t_readScope) { t_readScope = this; }
    ~TReadScope() { t_readScope = m_outer; }
    TReadScope(const TReadScope&) = delete;
    TReadScope& operator=(const TReadScope&) = delete;

    // The reasons of the reads refused (kept here: the parser's own error
    // capture of a nested parse is gone by the time they are reported).
    QString Refusals() const { return m_refusals.join(QLatin1Char('\n')); }
    bool Refused() const { return !m_refusals.isEmpty(); }
    void Refuse(const QString& path)
    {
        const QString reason =
            QStringLiteral("таблица стилей не может читать файл «%1»: допускаются только файлы её собственной папки")
                .arg(path);
        if (!m_refusals.contains(reason))
            m_refusals << reason;
    }

    const QString& Folder;

private:
    TReadScope* m_outer;
    QStringList m_refusals;
};

// True when the stylesheet at work may read the file: its real place (links
// and ".." resolved) lies below the stylesheet's folder. Without a stylesheet
// at work nothing is read. A refusal is noted, with its reason for the error.
bool mayRead(const QString& path)
{
    if (path.isEmpty())
        return true; // names no file: nothing is read
    bool inside = false;
    if (t_readScope && !t_readScope->Folder.isEmpty()) {
        const QFileInfo info(path);
        QString real = info.canonicalFilePath();
        if (real.isEmpty()) {
            // Not there: where it would be, through the real parent folder.
            const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
            real = QDir::cleanPath((parent.isEmpty() ? info.absolutePath() : parent) + QLatin1Char('/')
                                   + info.fileName());
        }
        inside = real.startsWith(t_readScope->Folder);
    }
    if (!inside && t_readScope)
        t_readScope->Refuse(path);
    return inside;
}

int checkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* path)
{
    return mayRead(QString::fromUtf8(path ? path : "")) ? 1 : 0;
}

// The local file an address names; empty when it names none (another scheme).
QString localFileOf(const char* url)
{
    const QString text = QString::fromUtf8(url);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 1 || text.startsWith(QLatin1Char('/')))
        return text;
    if (text.left(colon).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return QString();
    const QUrl parsed(text);
    return parsed.isLocalFile() ? parsed.toLocalFile() : parsed.path();
}

xmlExternalEntityLoader g_outerLoader = nullptr;

// Whatever libxml2 loads for a stylesheet at work (an external entity, a DTD,
// an imported stylesheet, a document() source) comes from its own folder.
xmlParserInputPtr stylesheetLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (t_readScope && url) {
        const QString file = localFileOf(url);
        if (!file.isEmpty() && !mayRead(file))
            return nullptr;
    }
    return g_outerLoader(url, id, ctxt);
}

xsltSecurityPrefsPtr securityPrefs()
{
    static xsltSecurityPrefsPtr prefs = [] {
        InitXmlLibraries();
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_FILE, checkRead);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        // Imports and includes are checked with the default preferences while
        // a stylesheet is compiled.
        xsltSetDefaultSecurityPrefs(p);
        g_outerLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(stylesheetLoader);
        return p;
    }();
    return prefs;
}

// The folder a stylesheet file's imports, includes and documents come from.
QString readableFolderOf(const QString& xslFile)
{
    const QString folder = QFileInfo(QFileInfo(xslFile).canonicalFilePath()).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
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
    securityPrefs();
    const bool fromFile = namesAFile(xslTemplate);
    if (fromFile)
        m_readableFolder = readableFolderOf(xslTemplate);
    const TReadScope scope(m_readableFolder);
    TXmlErrorCapture capture;
    TXMLParseError error;
    xmlDocPtr doc = fromFile
                        ? ParseXmlFile(xslTemplate, error, StylesheetParseOptions)
                        : ParseXmlMemory(xslTemplate.toUtf8(), QString(), "UTF-8", error, StylesheetParseOptions);
    if (!doc) {
        if (scope.Refused())
            throw Exception(QStringLiteral("Ошибка в XSL: %1").arg(scope.Refusals()));
        throw EXMLParse(error);
    }
    m_style = xsltParseStylesheetDoc(doc);
    if (scope.Refused()) {
        if (m_style)
            xsltFreeStylesheet(m_style);
        else
            xmlFreeDoc(doc);
        m_style = nullptr;
        throw Exception(QStringLiteral("Ошибка в XSL: %1").arg(scope.Refusals()));
    }
    if (!m_style) {
        if (m_style)
            xsltFreeStylesheet(m_style);
        else
            xmlFreeDoc(doc);
        m_style = nullptr;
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
    const TReadScope scope(m_readableFolder);
    TXmlErrorCapture capture;
    xsltTransformContextPtr context = xsltNewTransformContext(m_style, doc);
    if (!context)
        throw std::bad_alloc();
    xsltSetCtxtSecurityPrefs(securityPrefs(), context);
    xmlDocPtr result = xsltApplyStylesheetUser(m_style, doc, nullptr, nullptr, nullptr, context);
    const bool failed = !result || context->state != XSLT_STATE_OK || scope.Refused();
    xsltFreeTransformContext(context);
    if (failed) {
        xmlFreeDoc(result);
        // Only the refusal is told: what libxslt adds names the same file.
        throw Exception(QStringLiteral("Ошибка XSL-преобразования: %1")
                            .arg(scope.Refused() ? scope.Refusals() : capture.Messages()));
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
