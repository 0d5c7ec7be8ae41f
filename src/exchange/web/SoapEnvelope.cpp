/*
 * Turns a call into a SOAP envelope and an answer's envelope back into a result, using libxml2
 * trees that live only for the duration of one function. Writing builds the tree top down and
 * dumps it to bytes, moving attachment contents out into the caller's list and leaving references
 * in their place. Reading goes down from the root through Body to its first element, which is
 * either a fault that ends in an exception or a wrapper whose "return" child is read field by
 * field. The small node helpers serve mainly the reading side and copy names and texts into Qt
 * types, so nothing returned points into a freed tree.
 */
#include "exchange/web/SoapEnvelope.h"

#include "exchange/web/SoapLayer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

const xmlChar* X_SoapEnvelope(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Joins the text of the node and its descendants. libxml2 hands over an allocated copy, which has
// to be released here once QString has converted it.
QString Text_SoapEnvelope(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

QByteArray LocalName(const xmlNode* node) { return QByteArray(reinterpret_cast<const char*>(node->name)); }

// An element without a namespace gives an empty array, so it can be compared like the others.
QByteArray NamespaceOf(const xmlNode* node)
{
    return node->ns != nullptr && node->ns->href != nullptr ? QByteArray(reinterpret_cast<const char*>(node->ns->href))
                                                             : QByteArray();
}

// Compares the namespace URI and not the prefix, so a peer may choose its own prefix. A null node
// is simply no match, which lets callers pass the result of a failed lookup.
bool Is_SoapEnvelope(const xmlNode* node, const char* ns, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE && LocalName(node) == name && NamespaceOf(node) == ns;
}

// Skips whitespace text and comments between elements. A null parent is allowed and gives null,
// which RaiseFault relies on when a fault has no detail.
const xmlNode* FirstElement(const xmlNode* parent)
{
    for (const xmlNode* child = parent != nullptr ? parent->children : nullptr; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

// Matches by local name in whatever namespace, and the first match wins. Unlike FirstElement it
// needs a non-null parent.
const xmlNode* ChildNamed(const xmlNode* parent, const char* name)
{
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && LocalName(child) == name)
            return child;
    return nullptr;
}

// Never returns: it throws either through the registered raiser or at the end. The texts are
// copied into the detail first, because the caller's document is freed while the exception
// unwinds.
[[noreturn]] void RaiseFault(const xmlNode* fault)
{
    TSoapFaultDetail detail;
    if (const xmlNode* code = ChildNamed(fault, "faultcode"))
        detail.FaultCode = Text_SoapEnvelope(code);
    if (const xmlNode* text = ChildNamed(fault, "faultstring"))
        detail.FaultString = Text_SoapEnvelope(text);
    const xmlNode* detailElement = ChildNamed(fault, "detail");
    // The first element inside the detail identifies the fault type; its namespace and local name
    // together form the key for the raiser lookup.
    if (const xmlNode* type = FirstElement(detailElement)) {
        if (const TSoapFaultRaiser raiser = SoapFaultRaiser(NamespaceOf(type), LocalName(type))) {
            for (const xmlNode* field = type->children; field != nullptr; field = field->next)
                if (field->type == XML_ELEMENT_NODE)
                    detail.Fields.insert(QString::fromUtf8(LocalName(field)), Text_SoapEnvelope(field));
            raiser(detail);
        }
    }
    // Reached when the detail is absent or has no registered raiser, and also if a raiser returns
    // without throwing.
    throw ERemotableException(detail.FaultString, detail.FaultCode);
}

// The attachment id that the element's href names, without its scheme: "cid:part1@soap" becomes
// "part1@soap". A value without that prefix is kept as it stands.
QByteArray Reference(const xmlNode* element)
{
    xmlChar* href = xmlGetProp(element, X_SoapEnvelope("href"));
    QByteArray id = href != nullptr ? QByteArray(reinterpret_cast<const char*>(href)) : QByteArray();
    xmlFree(href);
    return id.startsWith("cid:") ? id.mid(4) : id;
}

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

} // namespace

QByteArray WriteRequestEnvelope(const TSoapCall& call, QList<TSoapAttachment>& attachments)
{
    TDocPtr doc(xmlNewDoc(X_SoapEnvelope("1.0")));
    xmlNode* envelope = xmlNewDocNode(doc.get(), nullptr, X_SoapEnvelope("Envelope"), nullptr);
    xmlDocSetRootElement(doc.get(), envelope);
    xmlNs* env = xmlNewNs(envelope, X_SoapEnvelope(soap::EnvelopeNamespace), X_SoapEnvelope("SOAP-ENV"));
    xmlSetNs(envelope, env);
    xmlNode* body = xmlNewChild(envelope, env, X_SoapEnvelope("Body"), nullptr);
    xmlNode* operation = xmlNewChild(body, nullptr, X_SoapEnvelope(call.Operation.constData()), nullptr);
    // xmlNewChild with a null namespace inherits the parent's, here the envelope's, so the
    // operation must be given the service namespace explicitly.
    xmlSetNs(operation, xmlNewNs(operation, X_SoapEnvelope(soap::ServiceNamespace), X_SoapEnvelope("NS1")));
    for (const TSoapParam& param : call.Params) {
        // Parameters are unqualified: made apart, so that they take no namespace from their parent.
        xmlNode* element = xmlAddChild(operation, xmlNewDocNode(doc.get(), nullptr, X_SoapEnvelope(param.Name.constData()), nullptr));
        if (param.IsAttachment) {
            // Numbering follows the size of the list, so ids stay distinct within a call: with an
            // empty list the first attachment is "part1@soap" and the next "part2@soap".
            const QByteArray id = "part" + QByteArray::number(attachments.size() + 1) + "@soap";
            xmlNewProp(element, X_SoapEnvelope("href"), X_SoapEnvelope(("cid:" + id).constData()));
            attachments.append({id, param.Attachment});
        } else if (!param.Text.isEmpty()) {
            // A text node holds the raw characters, and markup such as "&" or "<" is escaped when
            // the document is dumped. An empty text adds no node, so the parameter still appears
            // as an empty element.
            xmlAddChild(element, xmlNewDocText(doc.get(), X_SoapEnvelope(param.Text.toUtf8().constData())));
        }
    }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
    // The bytes are copied before xmlFree releases the buffer that libxml2 allocated for the dump.
    const QByteArray out(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return out;
}

TSoapResult ReadResponseEnvelope(const QByteArray& envelope, const QList<TSoapAttachment>& attachments)
{
    // NONET keeps the parser from fetching anything over the network. Text that cannot be parsed
    // gives a null document, then a null root, and so ends in the "not an envelope" error below.
    TDocPtr doc(xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!Is_SoapEnvelope(root, soap::EnvelopeNamespace, "Envelope"))
        throw ESOAPDomConvertError(QStringLiteral("Ответ вебсервиса не является конвертом SOAP"));
    const xmlNode* body = nullptr;
    // Only direct children of the Envelope are considered, and the loop stops at the first Body.
    for (const xmlNode* child = root->children; child != nullptr && body == nullptr; child = child->next)
        if (Is_SoapEnvelope(child, soap::EnvelopeNamespace, "Body"))
            body = child;
    if (body == nullptr)
        throw ESOAPDomConvertError(QStringLiteral("В ответе вебсервиса нет элемента Body"));
    const xmlNode* wrapper = FirstElement(body);
    // The fault check comes before the search for "return", since a fault has no such child and
    // would otherwise be reported as a missing result.
    if (Is_SoapEnvelope(wrapper, soap::EnvelopeNamespace, "Fault"))
        RaiseFault(wrapper);
    const xmlNode* result = wrapper != nullptr ? ChildNamed(wrapper, "return") : nullptr;
    if (result == nullptr)
        throw ESOAPDomConvertError(QStringLiteral("В ответе вебсервиса нет результата операции"));
    TSoapResult out;
    for (const xmlNode* field = result->children; field != nullptr; field = field->next) {
        if (field->type != XML_ELEMENT_NODE)
            continue;
        const QByteArray name = LocalName(field);
        // The presence of href decides whether a field is an attachment or a text. When a name
        // repeats, the later field replaces the earlier one in its map.
        if (xmlHasProp(field, X_SoapEnvelope("href")) != nullptr) {
            const QByteArray id = Reference(field);
            auto found = std::find_if(attachments.begin(), attachments.end(),
                                      [&id](const TSoapAttachment& a) { return a.ContentId == id; });
            if (found == attachments.end())
                throw ESOAPDomConvertError(QStringLiteral("В ответе вебсервиса нет вложения «%1»")
                                               .arg(QString::fromUtf8(id)));
            out.Attachments.insert(name, found->Data);
        } else {
            out.Fields.insert(name, Text_SoapEnvelope(field));
        }
    }
    return out;
}
