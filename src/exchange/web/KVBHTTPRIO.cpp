#include "exchange/web/KVBHTTPRIO.h"

#include "core/log/ZeltLogFile.h"
#include "crypto/CryptoManager.h"
#include "exchange/web/SoapLayer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

// A refusal of the program's own request, naming this unit and the line.
#define SOAP_ASSERT(condition, what)                                                                   \
    do {                                                                                               \
        if (!(condition))                                                                              \
            throw EAssertionFailed(QStringLiteral("%1 (%2, line %3)")                                  \
                                       .arg(QStringLiteral(what), QStringLiteral("KVBHTTPRIO.cpp"))    \
                                       .arg(__LINE__));                                                \
    } while (false)

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const xmlChar* X(const QByteArray& text) { return reinterpret_cast<const xmlChar*>(text.constData()); }

QByteArray NodeName(const xmlNode* node)
{
    QByteArray name(reinterpret_cast<const char*>(node->name));
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        name = QByteArray(reinterpret_cast<const char*>(node->ns->prefix)) + ':' + name;
    return name;
}

QByteArray PrefixOf(const xmlNode* node)
{
    if (node == nullptr)
        return QByteArray();
    const QByteArray name = NodeName(node);
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? QByteArray() : name.left(colon);
}

// The first element of the subtree, in document order, with the node name.
xmlNode* FindByName(xmlNode* node, const QByteArray& name)
{
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && NodeName(node) == name)
            return node;
        if (xmlNode* found = FindByName(node->children, name))
            return found;
    }
    return nullptr;
}

xmlNode* FindInDocument(xmlDoc* doc, const QByteArray& name) { return FindByName(doc->children, name); }

xmlNode* FirstElement(xmlNode* parent)
{
    for (xmlNode* child = parent != nullptr ? parent->children : nullptr; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

xmlNs* NamespaceAttribute(xmlNode* element, const QByteArray& prefix)
{
    for (xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next)
        if (ns->prefix != nullptr && prefix == reinterpret_cast<const char*>(ns->prefix))
            return ns;
    return nullptr;
}

// Sets the declaration xmlns:<prefix> on the element (replacing its value
// when it stands there already); answers it.
xmlNs* SetNamespaceAttribute(xmlNode* element, const QByteArray& prefix, const char* href)
{
    if (xmlNs* ns = NamespaceAttribute(element, prefix)) {
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(X(href));
        return ns;
    }
    return xmlNewNs(element, X(href), X(prefix));
}

// A node not yet in the tree, freed unless released into it.
struct TNodeFree {
    void operator()(xmlNode* node) const { xmlFreeNode(node); }
};
using TLooseNode = std::unique_ptr<xmlNode, TNodeFree>;

xmlNode* NewChild(xmlNode* parent, xmlNs* ns, const char* name)
{
    return xmlNewChild(parent, ns, X(name), nullptr);
}

xmlNode* NewAlgorithmChild(xmlNode* parent, xmlNs* ns, const char* name, const char* algorithm)
{
    xmlNode* child = NewChild(parent, ns, name);
    xmlNewProp(child, X("Algorithm"), X(algorithm));
    return child;
}

xmlNode* ElementWithId(xmlDoc* doc, const QString& id)
{
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(context, X("wsu"), X(wssec::WsuNamespace));
    const QByteArray path = "//*[@wsu:Id=\"" + id.toUtf8() + "\"]";
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(path), context);
    xmlNode* found = nullptr;
    if (result != nullptr && result->nodesetval != nullptr && result->nodesetval->nodeNr > 0)
        found = result->nodesetval->nodeTab[0];
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return found;
}

QByteArray TextOf(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QByteArray text = content != nullptr ? QByteArray(reinterpret_cast<const char*>(content)) : QByteArray();
    xmlFree(content);
    return text;
}

void ReplaceText(xmlNode* element, const QByteArray& text)
{
    while (element->children != nullptr) {
        xmlNode* child = element->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    xmlAddChild(element, xmlNewDocText(element->doc, X(text)));
}

// Drops the declaration xmlns:<prefix> that stands on the element; it is
// kept alive with the document, as nodes may still refer to it.
void RemoveNamespaceAttribute(xmlNode* element, const QByteArray& prefix)
{
    for (xmlNs** link = &element->nsDef; *link != nullptr; link = &(*link)->next) {
        xmlNs* ns = *link;
        if (ns->prefix != nullptr && prefix == reinterpret_cast<const char*>(ns->prefix)) {
            *link = ns->next;
            ns->next = element->doc->oldNs;
            element->doc->oldNs = ns;
            return;
        }
    }
}

[[noreturn]] void Fail(const char* text) { throw Exception(QString::fromUtf8(text)); }

} // namespace

void TSoap::TDocFree::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

TSoap::TSoap()
    : OnDoSign([](const QByteArray& text, QByteArray& signature) {
          TCryptoManager::Instance().SignStringToStream(text, signature);
      }),
      OnDoHash([](const QByteArray& bytes) { return TCryptoManager::Instance().GetMemHash(bytes); }),
      OnCheckSign([](const QByteArray& text, const QByteArray& signature) {
          return TCryptoManager::Instance().CheckStringSign(text, signature);
      })
{
}

TSoap::~TSoap() = default;

void TSoap::Load(const QByteArray& text)
{
    FXMLDomDocument.reset(xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

QByteArray TSoap::Hash64(const QByteArray& bytes) const
{
    SOAP_ASSERT(OnDoHash, "No hashing callback");
    return OnDoHash(bytes).toBase64();
}

QByteArray TSoap::BuildSoapRequest(const QByteArray& AXml)
{
    Load(AXml);
    FSignReferences = QStringList{QString::fromLatin1(wssec::SignedBodyId)};
    xmlDoc* doc = FXMLDomDocument.get();
    SOAP_ASSERT(doc != nullptr, "The request is not an XML document");

    FEenvNameSpace = PrefixOf(doc->last);
    SOAP_ASSERT(!FEenvNameSpace.isEmpty(), "The envelope has no namespace prefix");
    const QByteArray prefix = FEenvNameSpace;

    xmlNode* header = FindInDocument(doc, prefix + ":Header");
    if (header == nullptr) {
        xmlNode* envelope = FindInDocument(doc, prefix + ":Envelope");
        SOAP_ASSERT(envelope != nullptr, "The envelope has no Envelope element");
        TLooseNode made(xmlNewDocNode(doc, xmlSearchNs(doc, envelope, X(prefix)), X("Header"), nullptr));
        header = envelope->children != nullptr ? xmlAddPrevSibling(envelope->children, made.release())
                                               : xmlAddChild(envelope, made.release());
    }

    TLooseNode signedInfo(xmlNewDocNode(doc, nullptr, X("SignedInfo"), nullptr));
    xmlNs* ds = xmlNewNs(signedInfo.get(), X(wssec::DsNamespace), X("ds"));
    xmlSetNs(signedInfo.get(), ds);
    NewAlgorithmChild(signedInfo.get(), ds, "CanonicalizationMethod", wssec::ExcC14NAlgorithm);
    NewAlgorithmChild(signedInfo.get(), ds, "SignatureMethod", wssec::SignatureAlgorithm);
    for (const QString& reference : std::as_const(FSignReferences)) {
        xmlNode* ref = NewChild(signedInfo.get(), ds, "Reference");
        xmlNewProp(ref, X("URI"), X(("#" + reference).toUtf8()));
        if (xmlNode* body = FindInDocument(doc, prefix + ":Body")) {
            xmlNs* wsu = SetNamespaceAttribute(body, "wsu", wssec::WsuNamespace);
            xmlSetNsProp(body, wsu, X("Id"), X(reference.toUtf8()));
            SetNamespaceAttribute(body, prefix, soap::EnvelopeNamespace);
        }
        xmlNode* signedElement = ElementWithId(doc, reference);
        SOAP_ASSERT(signedElement != nullptr, "The signed element is missing");
        xmlNode* transforms = NewChild(ref, ds, "Transforms");
        NewAlgorithmChild(transforms, ds, "Transform", wssec::ExcC14NAlgorithm);
        NewAlgorithmChild(ref, ds, "DigestMethod", wssec::DigestAlgorithm);
        xmlNode* digest = NewChild(ref, ds, "DigestValue");
        ReplaceText(digest, Hash64(Canonicalizer.Canonicalize(signedElement)));
    }

    TLooseNode signature(xmlNewDocNode(doc, nullptr, X("Signature"), nullptr));
    xmlNs* signatureDs = xmlNewNs(signature.get(), X(wssec::DsNamespace), X("ds"));
    xmlSetNs(signature.get(), signatureDs);
    xmlNode* info = xmlAddChild(signature.get(), signedInfo.release());
    xmlNode* signatureValue = NewChild(signature.get(), signatureDs, "SignatureValue");
    if (!OnDoSign)
        throw Exception(QStringLiteral("Crypto not initialized"));
    QByteArray signatureBytes;
    OnDoSign(Canonicalizer.Canonicalize(info), signatureBytes);
    ReplaceText(signatureValue, signatureBytes.toBase64());

    TLooseNode security(xmlNewDocNode(doc, nullptr, X("Security"), nullptr));
    xmlSetNs(security.get(), xmlNewNs(security.get(), X(wssec::WsseNamespace), X("wsse")));
    xmlAddChild(security.get(), signature.release());
    if (header->children != nullptr)
        xmlAddPrevSibling(header->children, security.release());
    else
        xmlAddChild(header, security.release());

    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    const QByteArray out(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return out;
}

void TSoap::CheckSoapResponse(const QByteArray& AXml)
{
    Load(AXml);
    xmlDoc* doc = FXMLDomDocument.get();
    if (doc == nullptr || doc->last == nullptr)
        Fail("В ответе от Вебсервиса неверный формат сообщения");
    FEenvNameSpace = PrefixOf(doc->last);
    SOAP_ASSERT(!FEenvNameSpace.isEmpty(), "The answer's envelope has no namespace prefix");
    const QByteArray prefix = FEenvNameSpace;

    xmlNode* body = FindInDocument(doc, prefix + ":Body");
    if (body == nullptr)
        Fail("В ответе от Вебсервиса не найден элемент Body");
    // A fault carries no signature: it is read as it came.
    if (const xmlNode* first = FirstElement(body); first != nullptr && NodeName(first) == prefix + ":Fault")
        return;

    xmlNode* header = FindInDocument(doc, prefix + ":Header");
    if (header == nullptr)
        Fail("В ответе от Вебсервиса не найден элемент Header");
    const QByteArray sig = PrefixOf(FirstElement(FirstElement(header)));
    const QByteArray sigPrefix = sig.isEmpty() ? QByteArray() : sig + ':';

    xmlNode* signedInfo = FindInDocument(doc, sigPrefix + "SignedInfo");
    if (signedInfo == nullptr)
        Fail("В ответе от вебсервиса не найден элемент SignedInfo");
    if (!sig.isEmpty() && NamespaceAttribute(signedInfo, sig) == nullptr)
        SetNamespaceAttribute(signedInfo, sig, wssec::DsNamespace);
    xmlNode* digestValue = FindInDocument(doc, sigPrefix + "DigestValue");
    if (digestValue == nullptr)
        Fail("В ответе от вебсервиса не найден элемент DigestValue");
    xmlNode* signatureValue = FindInDocument(doc, sigPrefix + "SignatureValue");
    if (signatureValue == nullptr)
        Fail("В ответе от вебcервиса не найден элемент SignatureValue");
    body = FindInDocument(doc, prefix + ":Body");
    if (body == nullptr)
        Fail("В ответе от вебсервиса не найден элемент Body");
    if (NamespaceAttribute(body, prefix) == nullptr)
        SetNamespaceAttribute(body, prefix, soap::EnvelopeNamespace);

    // The payload goes into the digest escaped, as a standard canonical form has it.
    if (xmlNode* data = FindInDocument(doc, "data")) {
        RemoveNamespaceAttribute(data, "xsd");
        QByteArray text = TextOf(data);
        text.replace('&', "&amp;").replace('>', "&gt;").replace('<', "&lt;");
        ReplaceText(data, text);
    }

    if (Hash64(Canonicalizer.Canonicalize(body)) != TextOf(digestValue))
        Fail("В ответе от вебсервиса неверно указан хэш");
    const QByteArray signature = QByteArray::fromBase64(TextOf(signatureValue));
    SOAP_ASSERT(OnCheckSign, "No signature check callback");
    if (!OnCheckSign(Canonicalizer.Canonicalize(signedInfo), signature))
        Fail("В ответе от вебсервиса неверно указана подпись");
}

QByteArray TKVBOPToSoapDomConvert::InvContextToMsg(const TSoapCall& call, QList<TSoapAttachment>& attachments)
{
    return FSoap.BuildSoapRequest(TOPToSoapDomConvert::InvContextToMsg(call, attachments));
}

TSoapResult TKVBOPToSoapDomConvert::ProcessResponse(const QByteArray& envelope,
                                                    const QList<TSoapAttachment>& attachments)
{
    FSoap.CheckSoapResponse(envelope);
    return TOPToSoapDomConvert::ProcessResponse(envelope, attachments);
}

TKVBHTTPRIO::TKVBHTTPRIO() { SetConverter(&FConverter); }

void TKVBHTTPRIO::DoBeforeExecute(const QByteArray& methodName, const QByteArray& request)
{
    THTTPRIO::DoBeforeExecute(methodName, request);
    LogMsg(QStringLiteral("WS BeforeExecute: Отправлено (байт) =") + QString::number(request.size()));
}

void TKVBHTTPRIO::DoAfterExecute(const QByteArray& methodName, const QByteArray& response)
{
    if (response.isEmpty())
        throw ESOAPHTTPException(QStringLiteral("Вебсервис не запущен. Повторите попытку позже!"));
    LogMsg(QStringLiteral("WS AfterExecute: Получено (байт) =") + QString::number(response.size()));
    THTTPRIO::DoAfterExecute(methodName, response);
}
