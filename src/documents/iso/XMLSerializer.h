#pragma once

#include "core/Exceptions.h"
#include "documents/iso/XmlDomDocument.h"

#include <QString>

#include <memory>

class TOrmObject;

// A required element (NodeNameAttribute with Required) missing while reading.
class ERequiredNodeNotFoundException : public Exception
{
public:
    explicit ERequiredNodeNotFoundException(const QString& nodeName);
    // The element name that was required and not found.
    const QString& NodeName() const { return FNodeName; }

private:
    QString FNodeName;
};

// Copies the values of an object graph into an XML DOM document and back,
// guided only by the mapper's class descriptions: the element of an object is
// named by the NodeNameAttribute of its run-time class (or of its nearest
// ancestor that has one; else the class name), each property lies at its
// XMLPathAttribute below that element ("/" between steps; none: the element
// itself), and XMLNotMappedAttribute keeps a property out. A property's
// attributes are its own, else those of the nearest ancestor declaration of the
// same name (one step). Integers, texts, characters and variants are values;
// object properties are nested objects; collections (ISerializableCollection)
// are the repeated elements of their item class's node name; other kinds
// (Boolean, dates, floats ...) take no part beyond their path's elements.
//
// A path step without a prefix matches an element of that local name in no
// namespace or in a default (unprefixed) namespace, so that received documents
// whose header and body each declare their own default namespace are read by
// the plain paths; an element created below one in a default namespace takes
// that namespace.
class TXMLSerializer
{
public:
    // Binds the serializer to the document (not owned; it outlives the serializer).
    explicit TXMLSerializer(TXmlDomDocument& document);
    ~TXMLSerializer();
    TXMLSerializer(const TXMLSerializer&) = delete;
    TXMLSerializer& operator=(const TXMLSerializer&) = delete;

    // Writes the object into the document, the document being the parent of its
    // element: every element of every property path is made (found or created),
    // texts replace node contents, lists replace the item elements that were
    // there before. A DOM failure (an element name XML does not allow, a
    // second document element) raises EXmlDomError.
    void Serialize(TOrmObject& object);
    // Fills the existing object (and the objects it holds) from the document; a
    // property whose element is missing, or whose text does not convert, keeps
    // its value; lists are cleared and filled with new items. A missing
    // required element raises ERequiredNodeNotFoundException (what was read
    // before stays read).
    void Deserialize(TOrmObject& object);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
