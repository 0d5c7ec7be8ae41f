#pragma once

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

// Safe parsing of outside XML with libxml2, and the errors it reports.
//
// Every document is read without network access; an external DTD is never
// loaded, and an external entity or parameter entity (a file or an address
// named inside the document) is refused, which fails the parse. Internal
// entities are expanded within libxml2's limits on expansion, so an expansion
// bomb is refused. The same guard stands for every libxml2 user in the process
// (schema includes and stylesheet imports load as documents, never as entities).

// What went wrong in a parse or a validation; ErrorCode 0 means nothing did.
struct TXMLParseError
{
    int ErrorCode = 0; // libxml2's error number
    QString Reason;    // the parser's text
    QString Url;       // the document's file name or address as the parser knew it
    int Line = 0;
    int LinePos = 0;
    QString Element;   // the element (or attribute) a validation error is about, empty when none
};

// A parse or validation error: "Ошибка разбора XML документа:" with the code,
// reason, file, line and position of the parser's error.
class EXMLParse : public Exception
{
public:
    explicit EXMLParse(const TXMLParseError& error);

    QString NativeMessage;
    QString FileName;
    int LineNo = 0;
    int LinePos = 0;
    int ErrorCode = 0;
};

// Parse options of every document read from outside: no network, external
// loads refused (see above), internal entities expanded, whitespace-only text
// between elements dropped, line numbers above 65535 kept.
inline constexpr int SafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS | XML_PARSE_BIG_LINES;

// Sets up libxml2 and libxslt for the process once (the loader guard, the error
// routing); every entry point of this library calls it.
void InitXmlLibraries();

// Collects what libxml2 and libxslt report on the calling thread while it lives
// (captures nest; the innermost one collects).
class TXmlErrorCapture
{
public:
    TXmlErrorCapture();
    ~TXmlErrorCapture();
    TXmlErrorCapture(const TXmlErrorCapture&) = delete;
    TXmlErrorCapture& operator=(const TXmlErrorCapture&) = delete;

    // True when an error (not a warning) or a refused load was reported.
    bool HasError() const { return m_first.ErrorCode != 0; }
    // True when an external load was refused.
    bool Refused() const { return m_refused; }
    // The first refused load, else the first of the most severe errors reported.
    const TXMLParseError& First() const { return m_first; }
    // First(), or when nothing was reported the fallback code and reason; an
    // error without a file names the url.
    TXMLParseError Failure(int fallbackCode, const QString& fallbackReason, const QString& url) const;
    // Every text reported, in order, one a line.
    QString Messages() const { return m_messages.trimmed(); }

    // For the library's own hooks.
    void AddError(const xmlError& error);
    void AddText(const QString& text);
    void AddRefusal(const QString& url);
    // The capture of the calling thread, nullptr when none.
    static TXmlErrorCapture* Current();

private:
    TXMLParseError m_first;
    int m_firstLevel = 0;
    bool m_refused = false;
    QString m_messages;
    TXmlErrorCapture* m_outer;
    xmlStructuredErrorFunc m_savedHandler;
    void* m_savedContext;
};

// While it lives, the calling thread reads outside data: every load that the
// data asks for (an external entity, parameter entity or DTD) is refused.
class TOutsideDataGuard
{
public:
    TOutsideDataGuard();
    ~TOutsideDataGuard();
    TOutsideDataGuard(const TOutsideDataGuard&) = delete;
    TOutsideDataGuard& operator=(const TOutsideDataGuard&) = delete;
};

// Parses the bytes (the encoding given, or else as the document declares it);
// url names the document in errors. nullptr and the error when it is not
// well-formed or asks for an external load; the caller frees the document.
xmlDocPtr ParseXmlMemory(const QByteArray& bytes, const QString& url, const char* encoding, TXMLParseError& error,
                         int options = SafeParseOptions);
// Parses many documents from memory in turn, each as ParseXmlMemory does, with
// one parser context kept between them (the names it has met stay interned):
// for the many small fragments of a big file, each of which would otherwise
// pay for a context of its own.
class TXmlMemoryParser
{
public:
    TXmlMemoryParser();
    ~TXmlMemoryParser();
    TXmlMemoryParser(const TXmlMemoryParser&) = delete;
    TXmlMemoryParser& operator=(const TXmlMemoryParser&) = delete;

    xmlDocPtr Parse(const QByteArray& bytes, const QString& url, const char* encoding, TXMLParseError& error,
                    int options = SafeParseOptions);

private:
    xmlParserCtxtPtr FContext;
};
// Parses the file, read in pieces (never decompressed); as ParseXmlMemory.
xmlDocPtr ParseXmlFile(const QString& fileName, TXMLParseError& error, int options = SafeParseOptions);

// A string that libxml2 allocated, as text; frees it.
QString TakeXmlString(xmlChar* text);
// libxml2's view of UTF-8 bytes.
inline const xmlChar* XmlChars(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}
// Text from libxml2's UTF-8 (empty for nullptr).
inline QString FromXmlChars(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}
