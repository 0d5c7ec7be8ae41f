/*
 * Streams an XML file through libxml2's push parser in 256 KB pieces and turns its SAX2 events
 * back into text, without building an element tree. Parse sets up the parser context, a session
 * and a handler; the C callbacks reach the session through the context's _private field and pass
 * names and characters to the handler, which keeps a stack of open elements and a text buffer. The
 * handler's three function members append to Text and call the virtual hooks. An exception from a
 * hook is stored in the session, the parser is stopped, and Parse raises the exception again after
 * freeing the context.
 */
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
    // Both pointers are borrowed: the handler lives on the stack of Parse, which also frees the
    // context.
    TSAXCommonHandler* handler = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    // Once set, it makes Guard skip later callbacks, so the first exception is the one reported.
    std::exception_ptr failure;
    int failureLine = 0;
    int failureColumn = 0;
    // Keyed by address, not by content, which holds as long as the context and its name dictionary
    // live.
    QHash<const xmlChar*, QString> names; // the parser interns names: one text per name

    const QString& Name(const xmlChar* localName)
    {
        auto found = names.find(localName);
        if (found == names.end())
            found = names.insert(localName, FromXmlChars(localName));
        return *found;
    }

    // An exception must not travel through libxml2's C frames, so it is caught here together with
    // the position the parser has reached at that moment.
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
            // This also sets disableSAX, one of the signs on which the reading loop in Parse ends.
            xmlStopParser(ctxt);
        }
    }
};

// The callback argument is the parser context itself, because Parse creates the parser with null
// user data. _private must be set before the first chunk is fed.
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

// Prefix, namespace and attributes are ignored, so "a:Item" and "Item" both arrive as "Item".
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

// The text is not null-terminated, so its length in bytes goes along with it.
void onCharacters(void* context, const xmlChar* text, int length)
{
    TSaxSession& s = SessionOf(context);
    s.Guard([&] { s.handler->Characters(reinterpret_cast<const char*>(text), length); });
}

// Starts from libxml2's full SAX2 table, which keeps its handling of declarations, and replaces
// the content callbacks that would otherwise build a tree.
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
    // CDATA joins the ordinary text and is escaped later: "<![CDATA[a<b]]>" ends up as "a&lt;b".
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

// The text without characters below code 32, trimmed, with "&", "<" and ">"
// escaped, made in one pass: it is done for every value of a file of a
// million elements.
QString CleanText(const QString& text)
{
    // For "  a\n&b " the two loops cut the outer spaces, then the line feed (10) is dropped and
    // the ampersand escaped, which gives "a&amp;b". Spaces inside the text stay.
    const QChar* chars = text.constData();
    const auto dropped = [](QChar c) { return c.unicode() < 32 || c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && dropped(chars[begin]))
        ++begin;
    while (end > begin && dropped(chars[end - 1]))
        --end;
    QString clean;
    clean.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = chars[i];
        switch (c.unicode()) {
        case '&': clean += QLatin1String("&amp;"); break;
        case '<': clean += QLatin1String("&lt;"); break;
        case '>': clean += QLatin1String("&gt;"); break;
        default:
            if (c.unicode() >= 32)
                clean += c;
            break;
        }
    }
    return clean;
}

} // namespace

void TSAXCommonHandler::StartDocument()
{
    FText.clear();
}

void TSAXCommonHandler::StartElement(const QString& name)
{
    // The flag is cleared before the call, so a parent is announced at its first child and not at
    // later ones.
    if (!FStack.empty() && FStack.back().noChildYet) {
        FStack.back().noChildYet = false;
        if (OnParentStart)
            OnParentStart(FStack.back().name);
    }
    FStack.push_back({name, true});
}

// Bytes are gathered undecoded until the element ends, so a multi-byte character split between two
// calls is still read whole.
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
        const QString text = QString::fromUtf8(FText);
        FText.resize(0); // its room is kept for the next element
        if (OnTextElement)
            OnTextElement(name, CleanText(text));
    } else if (OnParentEnd) {
        OnParentEnd(name);
    }
}

void TSAXCommonReader::ProcessNode(const QString&, bool)
{
}

void TSAXCommonReader::ProcessText(const QString&, const QString&)
{
}

void TSAXCommonReader::Parse(const QString& fileName)
{
    Text.clear();
    LastHookError.clear();
    const auto guarded = [this](const auto& call) {
        try {
            call();
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            LastHookError = own ? own->message() : QString::fromUtf8(e.what());
            throw;
        }
    };
    const auto hook = [this, &guarded](const QString& name, bool isEnd) {
        guarded([&] { ProcessNode(name, isEnd); });
    };
    TSAXCommonHandler handler;
    // Appended piece by piece into Text's own room, which the hook keeps
    // when it empties Text.
    const auto open = [this](const QString& name) {
        Text += QLatin1Char('<');
        Text += name;
        Text += QLatin1Char('>');
    };
    const auto close = [this](const QString& name) {
        Text += QLatin1String("</");
        Text += name;
        Text += QLatin1Char('>');
    };
    // The element is complete in Text before ProcessText runs, so the hook may take Text and empty
    // it.
    handler.OnTextElement = [&open, &close, &guarded, this](const QString& name, const QString& value) {
        open(name);
        Text += value;
        close(name);
        guarded([&] { ProcessText(name, value); });
    };
    // The hook runs before the tag is written. For <a><b>1</b></a> it first sees Text without
    // "<a>", and at the end, if it took nothing in between, "<a><b>1</b></a>".
    handler.OnParentStart = [&open, &hook](const QString& name) {
        hook(name, false);
        open(name);
    };
    handler.OnParentEnd = [&close, &hook](const QString& name) {
        close(name);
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
    // With no initial bytes given, the encoding is detected from the first chunk. The name serves
    // the parser as the document's URL; the bytes come from QFile.
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, url.constData());
    if (!ctxt)
        throw std::bad_alloc();
    session.ctxt = ctxt;
    ctxt->_private = &session;
    // Entities are substituted, so their text arrives through onCharacters, and network access is
    // barred.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_BIG_LINES);

    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    bool failed = false;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        // End of file (0) and a read error (-1) both lead to a last call without bytes, which
        // makes the parser check that the document is complete.
        const bool last = n <= 0;
        const int status = xmlParseChunk(ctxt, chunk.constData(), last ? 0 : int(n), last ? 1 : 0);
        failed = status != 0 || session.failure || capture.Refused() || ctxt->disableSAX;
        if (failed || last)
            break;
    }
    failed = failed || !ctxt->wellFormed;
    // The position must be read before the context is freed; it is used below when the captured
    // error has no line.
    const int line = xmlSAX2GetLineNumber(ctxt);
    const int column = xmlSAX2GetColumnNumber(ctxt);
    // xmlFreeParserCtxt does not free the document that onStartDocument created.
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
    const QString text = LastHookError + QLatin1Char('\r') + ParserText(error);
    // A hook's own exception goes on as what it is, with where the parse stopped
    // added to its text: callers tell refusals apart by their class.
    if (session.failure) {
        // The stored exception is changed in place and rethrown, so its derived class survives.
        // One that is not an Exception falls through to the plain Exception below.
        try {
            std::rethrow_exception(session.failure);
        } catch (Exception& own) {
            own.SetMessage(text);
            throw;
        } catch (...) {
        }
    }
    throw Exception(text);
}
