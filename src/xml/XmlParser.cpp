#include "xml/XmlParser.h"

#include "xml/OutsideXml.h"

#include "core/text/FormatText.h"
#include "xml/XmlArena.h"
#include "xml/XmlNames.h"

#include <QFile>

#include <algorithm>

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

thread_local TXmlErrorCapture* t_capture = nullptr;
thread_local int t_outsideDataDepth = 0;
xmlExternalEntityLoader g_nextLoader = nullptr;

void routeStructuredError(void*, xmlErrorPtr error)
{
    if (error && t_capture)
        t_capture->AddError(*error);
}

// libxslt reports through one process-wide function; the text goes to the
// capture of the thread that reports it.
void routeGenericText(void*, const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (t_capture)
        t_capture->AddText(QString::fromUtf8(buffer));
}

bool isNetworkAddress(const char* url)
{
    const QString u = QString::fromUtf8(url).trimmed();
    const qsizetype colon = u.indexOf(QLatin1Char(':'));
    if (colon <= 1) // no scheme, or a drive letter
        return false;
    const QString scheme = u.left(colon).toLower();
    return scheme != QLatin1String("file");
}

// While outside data is read, whatever it asks to load (an external entity,
// parameter entity or DTD) is refused; the documents themselves are handed to
// the parser as bytes and never pass here. Nothing is ever fetched from the
// network. Schemas and stylesheets of the program's own load their includes
// and imports from local files.
xmlParserInputPtr guardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (t_outsideDataDepth > 0 || (url && isNetworkAddress(url))) {
        if (TXmlErrorCapture* capture = TXmlErrorCapture::Current())
            capture->AddRefusal(QString::fromUtf8(url ? url : id ? id : ""));
        return nullptr;
    }
    return g_nextLoader(url, id, ctxt);
}

int readFromFile(void* context, char* buffer, int length)
{
    const qint64 n = static_cast<QFile*>(context)->read(buffer, length);
    return n < 0 ? -1 : int(n);
}

int closeNothing(void*)
{
    return 0;
}

// The parse's outcome: the document, or nullptr with the error filled in.
xmlDocPtr finishParse(xmlDocPtr doc, const TXmlErrorCapture& capture, const QString& url, TXMLParseError& error)
{
    if (doc && !capture.Refused()) {
        error = TXMLParseError();
        return doc;
    }
    xmlFreeDoc(doc);
    error = capture.Failure(XML_ERR_INTERNAL_ERROR, QStringLiteral("документ не разобран"), url);
    return nullptr;
}

// The document type declaration of a document read with RefuseDocTypeOption:
// refused, and the parse stopped, when it names an external subset or an
// internal one follows; a bare one is recorded as libxml2 does. The line of a
// refusal is kept in the context's private pointer.
void refuseDocType(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    const bool internalSubset = ctxt->input && ctxt->input->cur && *ctxt->input->cur == '[';
    if (externalId == nullptr && systemId == nullptr && !internalSubset) {
        xmlSAX2InternalSubset(context, name, externalId, systemId);
        return;
    }
    *static_cast<int*>(ctxt->_private) = ctxt->input ? std::max(ctxt->input->line, 1) : 1;
    xmlStopParser(ctxt);
}

// The context's options without the program's own, its handler refusing a
// document type declaration when asked (the line of a refusal goes to refusedAt).
int prepareContext(xmlParserCtxtPtr ctxt, int options, int* refusedAt)
{
    if ((options & RefuseDocTypeOption) != 0 && ctxt->sax) {
        ctxt->sax->internalSubset = refuseDocType;
        ctxt->_private = refusedAt;
    }
    return options & ~RefuseDocTypeOption;
}

// The parse's outcome; a refused declaration fails it whatever libxml2 made.
xmlDocPtr finishOutsideParse(xmlDocPtr doc, int refusedAt, const TXmlErrorCapture& capture, const QString& url,
                             TXMLParseError& error)
{
    if (refusedAt == 0)
        return finishParse(doc, capture, url, error);
    xmlFreeDoc(doc);
    error = TXMLParseError();
    error.ErrorCode = XML_ERR_DOCTYPE_NOT_FINISHED;
    error.Reason = QString::fromUtf16(DocTypeRefusal);
    error.Url = url;
    error.Line = refusedAt;
    return nullptr;
}

} // namespace

EXMLParse::EXMLParse(const TXMLParseError& error)
    : Exception(FormatText(QStringLiteral("Ошибка разбора XML документа:\rКод ошибки %x\rПричина \"%s\"\rФайл \"%s\"\r"
                                          "Строка %d\rСимвол %d\r"),
                           {error.ErrorCode, error.Reason, error.Url, error.Line, error.LinePos}))
    , NativeMessage(error.Reason)
    , FileName(error.Url)
    , LineNo(error.Line)
    , LinePos(error.LinePos)
    , ErrorCode(error.ErrorCode)
{
}

void InitXmlLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstallXmlArenas();
        xmlInitParser();
        g_nextLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(guardedLoader);
        xsltSetGenericErrorFunc(nullptr, routeGenericText);
    });
}

TOutsideDataGuard::TOutsideDataGuard()
{
    InitXmlLibraries();
    ++t_outsideDataDepth;
}

TOutsideDataGuard::~TOutsideDataGuard()
{
    --t_outsideDataDepth;
}

TXmlErrorCapture::TXmlErrorCapture()
    : m_outer(t_capture)
    , m_savedHandler(xmlStructuredError)
    , m_savedContext(xmlStructuredErrorContext)
{
    InitXmlLibraries();
    t_capture = this;
    xmlSetStructuredErrorFunc(nullptr, routeStructuredError);
}

TXmlErrorCapture::~TXmlErrorCapture()
{
    t_capture = m_outer;
    xmlSetStructuredErrorFunc(m_savedContext, m_savedHandler);
}

TXmlErrorCapture* TXmlErrorCapture::Current()
{
    return t_capture;
}

void TXmlErrorCapture::AddError(const xmlError& error)
{
    const QString reason = QString::fromUtf8(error.message ? error.message : "").trimmed();
    AddText(reason);
    if (error.level < XML_ERR_ERROR || m_refused || error.level <= m_firstLevel)
        return;
    m_firstLevel = error.level;
    m_first.ErrorCode = error.code ? error.code : XML_ERR_INTERNAL_ERROR;
    m_first.Reason = reason;
    m_first.Url = QString::fromUtf8(error.file ? error.file : "");
    m_first.Line = error.line;
    m_first.LinePos = error.int2;
    const auto* node = static_cast<const xmlNode*>(error.node);
    if (node && node->type == XML_ATTRIBUTE_NODE)
        node = node->parent;
    m_first.Element = node && node->type == XML_ELEMENT_NODE ? NodeName(node) : QString();
}

TXMLParseError TXmlErrorCapture::Failure(int fallbackCode, const QString& fallbackReason, const QString& url) const
{
    TXMLParseError error = m_first;
    if (error.ErrorCode == 0) {
        error.ErrorCode = fallbackCode;
        error.Reason = fallbackReason;
    }
    if (error.Url.isEmpty())
        error.Url = url;
    return error;
}

void TXmlErrorCapture::AddText(const QString& text)
{
    m_messages += text;
    if (!m_messages.endsWith(QLatin1Char('\n')))
        m_messages += QLatin1Char('\n');
}

void TXmlErrorCapture::AddRefusal(const QString& url)
{
    const QString reason = QStringLiteral("внешний объект «%1» не загружается: ссылки на внешние сущности, DTD и "
                                          "сетевые адреса не допускаются")
                               .arg(url);
    AddText(reason);
    if (m_refused)
        return;
    m_refused = true;
    m_firstLevel = XML_ERR_FATAL;
    m_first = TXMLParseError();
    m_first.ErrorCode = XML_IO_LOAD_ERROR;
    m_first.Reason = reason;
}

xmlDocPtr ParseXmlMemory(const QByteArray& bytes, const QString& url, const char* encoding, TXMLParseError& error,
                         int options)
{
    TXmlErrorCapture capture;
    const TOutsideDataGuard guard;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw std::bad_alloc();
    const QByteArray name = url.toUtf8();
    int refusedAt = 0;
    options = prepareContext(ctxt, options, &refusedAt);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()),
                                      name.isEmpty() ? nullptr : name.constData(), encoding, options);
    xmlFreeParserCtxt(ctxt);
    return finishOutsideParse(doc, refusedAt, capture, url, error);
}

TXmlMemoryParser::TXmlMemoryParser()
{
    InitXmlLibraries();
    FContext = xmlNewParserCtxt();
    if (!FContext)
        throw std::bad_alloc();
}

TXmlMemoryParser::~TXmlMemoryParser()
{
    xmlFreeParserCtxt(FContext);
}

xmlDocPtr TXmlMemoryParser::Parse(const QByteArray& bytes, const QString& url, const char* encoding,
                                  TXMLParseError& error, int options)
{
    TXmlErrorCapture capture;
    const TOutsideDataGuard guard;
    const QByteArray name = url.toUtf8();
    int refusedAt = 0;
    // The handler a refusing parse set stays only for that parse.
    FContext->sax->internalSubset = xmlSAX2InternalSubset;
    options = prepareContext(FContext, options, &refusedAt);
    // Reads with the context reset first, its dictionary kept.
    xmlDocPtr doc = xmlCtxtReadMemory(FContext, bytes.constData(), int(bytes.size()),
                                      name.isEmpty() ? nullptr : name.constData(), encoding, options);
    FContext->_private = nullptr;
    return finishOutsideParse(doc, refusedAt, capture, url, error);
}

xmlDocPtr ParseXmlFile(const QString& fileName, TXMLParseError& error, int options)
{
    TXmlErrorCapture capture;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = TXMLParseError();
        error.ErrorCode = XML_IO_LOAD_ERROR;
        error.Reason = QStringLiteral("файл не открывается: %1").arg(file.errorString());
        error.Url = fileName;
        return nullptr;
    }
    const TOutsideDataGuard guard;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw std::bad_alloc();
    const QByteArray name = QFile::encodeName(fileName);
    int refusedAt = 0;
    options = prepareContext(ctxt, options, &refusedAt);
    xmlDocPtr doc = xmlCtxtReadIO(ctxt, readFromFile, closeNothing, &file, name.constData(), nullptr, options);
    xmlFreeParserCtxt(ctxt);
    return finishOutsideParse(doc, refusedAt, capture, fileName, error);
}

QString TakeXmlString(xmlChar* text)
{
    const QString result = FromXmlChars(text);
    xmlFree(text);
    return result;
}
