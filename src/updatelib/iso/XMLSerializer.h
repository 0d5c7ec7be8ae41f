#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class TXmlSerializable;

// One property of an object as the serializer writes it: a text, a nested
// object or a list of objects, at an XML path relative to the object's own
// element ("/" separates nested elements; an empty path is the element itself).
struct TXmlProperty
{
    enum TKind { xpText, xpObject, xpList };
    TKind kind = xpText;
    QString path;
    QString text;
    const TXmlSerializable* object = nullptr;
    QList<const TXmlSerializable*> items;

    static TXmlProperty Text(const QString& path, const QString& text);
    static TXmlProperty Object(const QString& path, const TXmlSerializable* object);
    static TXmlProperty List(const QString& path, QList<const TXmlSerializable*> items);
};

// An object the serializer can write: its element name and its properties in
// declaration order (the class's own first, then those of its ancestors that it
// does not declare again). Properties kept out of XML are simply not listed.
class TXmlSerializable
{
public:
    virtual ~TXmlSerializable() = default;
    virtual QString NodeName() const = 0;
    virtual QList<TXmlProperty> XmlProperties() const = 0;
};

// An XML DOM document of the system's XML library.
class TXmlDomDocument
{
public:
    TXmlDomDocument();
    ~TXmlDomDocument();
    TXmlDomDocument(const TXmlDomDocument&) = delete;
    TXmlDomDocument& operator=(const TXmlDomDocument&) = delete;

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

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Writes objects into a DOM document: the object becomes an element named by
// its node name (the document element when the document has none); each
// property is written at its path below that element, every path segment found
// or created as a child element, so that elements on a path exist even when
// the value stays empty. Texts are element text; a nested object is the element
// of its node name, found or created at its path; a list is one element per
// item, appended at its path after what is there.
class TXMLSerializer
{
public:
    explicit TXMLSerializer(TXmlDomDocument& document);
    void Serialize(const TXmlSerializable& object);

private:
    TXmlDomDocument& m_document;
};

// A moment stored as the workstation's local time (its date and time on the
// workstation's clock, Clock::timeZone()) in XML Schema dateTime form in UTC:
// 10:30 in UTC+3 is "2024-03-01T07:30:00.000Z"; empty for an invalid one.
QString LocalDateTimeToXsdUtc(const class QDateTime& local);
