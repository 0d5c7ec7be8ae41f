#pragma once

#include "core/Exceptions.h"

#include <QByteArray>

#include <memory>

// A failing call of the DOM: a text that is no XML document, an element name
// that XML does not allow, a second document element.
ZELT_DECLARE_EXCEPTION(EXmlDomError, Exception);

// An XML DOM document in memory (libxml2), the one the serializer reads and writes.
class TXmlDomDocument
{
public:
    // An empty document, without a document element.
    TXmlDomDocument();
    ~TXmlDomDocument();
    TXmlDomDocument(const TXmlDomDocument&) = delete;
    TXmlDomDocument& operator=(const TXmlDomDocument&) = delete;

    // The document parsed from its text (its encoding as its declaration says,
    // UTF-8 without one); EXmlDomError with the parser's message for a text
    // that is no well-formed document. Nothing is fetched from the network.
    static std::unique_ptr<TXmlDomDocument> FromText(const QByteArray& text);

    // Removes every element without child nodes below the document element,
    // again and again until none is left, so that elements emptied by the
    // removal go as well. The document element itself stays.
    void RemoveEmptyElements();
    // The XML text of the document element, without a declaration.
    QByteArray XmlText() const;
    // The file form: <?xml version="1.0" encoding="utf-8"?> followed by the
    // document, parsed again and written with indentation, UTF-8 without a
    // byte-order mark.
    QByteArray IndentedFileText() const;

    // The libxml2 document (an xmlDocPtr), owned by this object.
    void* Handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
