#include "xml/SAXReader.h"

#include "core/Exceptions.h"
#include "core/text/StrUtils.h"
#include "xml/XmlParser.h"

#include <QFile>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <exception>

namespace {

// Ties the C callbacks of one parse to the handler, with the first exception
// a callback raised (the parser is stopped at once, never unwound through).
struct TSaxSession
{
    TSAXCommonHandler* handler = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    std::exception_ptr failure;
    int failureLine = 0;
    int failureColumn = 0;
    QHash<const xmlChar*, QString> names; // the parser interns names: one text per name

    const QString& Name(const xmlChar* localName)
    {
        auto found = names.find(localName);
        if (found == names.end())
            found = names.insert(localName, FromXmlChars(localName));
        return *found;
    }

    template <class F>
    void Guard(F&& call)
    {
        if (failure)
            return;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
            failureLine = xmlSAX2GetLineNumber(ctxt);
            failureColumn = xmlSAX2GetColumnNumber(ctxt);
            xmlStopParser(ctxt);
        }
    }
};

TSaxSession& SessionOf(void* context)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    return *static_cast<TSaxSession*>(ctxt->_private);
}

void onStartDocument(void* context)
{
    xmlSAX2StartDocument(context); // keeps the DTD's entity declarations for the parser
    TSaxSession& s = SessionOf(context);
    s.Guard([&] { s.handler->StartDocument(); });
}

void onStartElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                    int, const xmlChar**)
{
    TSaxSession& s = SessionOf(context);
    s.Guard([&] { s.handler->StartElement(s.Name(localName)); });
}

void onEndElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*)
{
    TSaxSession& s = SessionOf(context);
    s.Guard([&] { s.handler->EndElement(s.Name(localName)); });
}

void onCharacters(void* context, const xmlChar* text, int length)
{
    TSaxSession& s = SessionOf(context);
    s.Guard([&] { s.handler->Characters(reinterpret_cast<const char*>(text), length); });
}

xmlSAXHandler ContentHandler()
{
    xmlSAXHandler sax;
    xmlSAXVersion(&sax, 2);
    sax.startDocument = onStartDocument;
    sax.startElementNs = onStartElement;
    sax.endElementNs = onEndElement;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.ignorableWhitespace = onCharacters;
    sax.reference = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    return sax;
}

QString ParserText(const TXMLParseError& error)
{
    return EXMLParse(error).message();
}

} // namespace

void TSAXCommonHandler::StartDocument()
{
    FText.clear();
}

void TSAXCommonHandler::StartElement(const QString& name)
{
    if (!FStack.empty() && FStack.back().noChildYet) {
        FStack.back().noChildYet = false;
        if (OnParentStart)
            OnParentStart(FStack.back().name);
    }
    FStack.push_back({name, true});
}

void TSAXCommonHandler::Characters(const char* utf8, int length)
{
    FText.append(utf8, length);
}

void TSAXCommonHandler::EndElement(const QString& name)
{
    if (FStack.empty() || FStack.back().name != name)
        return;
    const TOpenElement top = FStack.back();
    FStack.pop_back();
    if (top.noChildYet) {
        QString text = QString::fromUtf8(FText);
        FText.clear();
        text.removeIf([](QChar c) { return c.unicode() < 32; });
        if (OnTextElement)
            OnTextElement(name, XmlEscape(text.trimmed()));
    } else if (OnParentEnd) {
        OnParentEnd(name);
    }
}

void TSAXCommonReader::ProcessNode(const QString&, bool)
{
}

void TSAXCommonReader::Parse(const QString& fileName)
{
    Text.clear();
    LastHookError.clear();
    const auto hook = [this](const QString& name, bool isEnd) {
        try {
            ProcessNode(name, isEnd);
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            LastHookError = own ? own->message() : QString::fromUtf8(e.what());
            throw;
        }
    };
    TSAXCommonHandler handler;
    handler.OnTextElement = [this](const QString& name, const QString& value) {
        Text += QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
    };
    handler.OnParentStart = [this, &hook](const QString& name) {
        hook(name, false);
        Text += QLatin1Char('<') + name + QLatin1Char('>');
    };
    handler.OnParentEnd = [this, &hook](const QString& name) {
        Text += QStringLiteral("</") + name + QLatin1Char('>');
        hook(name, true);
    };

    TXmlErrorCapture capture;
    TXMLParseError error;
    error.Url = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error.ErrorCode = XML_IO_LOAD_ERROR;
        error.Reason = QStringLiteral("файл не открывается: %1").arg(file.errorString());
        throw Exception(LastHookError + QLatin1Char('\r') + ParserText(error));
    }

    const TOutsideDataGuard guard;
    xmlSAXHandler sax = ContentHandler();
    TSaxSession session;
    session.handler = &handler;
    const QByteArray url = QFile::encodeName(fileName);
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, url.constData());
    if (!ctxt)
        throw std::bad_alloc();
    session.ctxt = ctxt;
    ctxt->_private = &session;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_BIG_LINES);

    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    bool failed = false;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        const bool last = n <= 0;
        const int status = xmlParseChunk(ctxt, chunk.constData(), last ? 0 : int(n), last ? 1 : 0);
        failed = status != 0 || session.failure || capture.Refused() || ctxt->disableSAX;
        if (failed || last)
            break;
    }
    failed = failed || !ctxt->wellFormed;
    const int line = xmlSAX2GetLineNumber(ctxt);
    const int column = xmlSAX2GetColumnNumber(ctxt);
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    if (!failed)
        return;

    if (session.failure) {
        error.ErrorCode = XML_ERR_USER_STOP;
        error.Reason = LastHookError;
        error.Line = session.failureLine;
        error.LinePos = session.failureColumn;
        if (LastHookError.isEmpty()) // not the hook: the handler itself
            std::rethrow_exception(session.failure);
    } else {
        error = capture.Failure(XML_ERR_INTERNAL_ERROR, QStringLiteral("документ не разобран"), fileName);
        if (error.Line == 0) {
            error.Line = line;
            error.LinePos = column;
        }
    }
    throw Exception(LastHookError + QLatin1Char('\r') + ParserText(error));
}
