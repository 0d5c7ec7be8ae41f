// The web service's answer as the signed transport reads it: the input is the
// value of the answer's Content-Type header, a line feed, and the answer's
// body. It is split into the envelope and its attachments and handed to the
// converter that checks the depository's signature and reads the result. The
// crypto facade is replaced by a fixed test key: digests are SHA-256 and a
// signature is the HMAC-SHA-256 of the signed text under that key.
//
// Whatever is refused raises Exception. An answer that is read must be signed,
// which is checked here on its own, with libxml2's exclusive canonical form:
// the envelope's Body (its direct child, in the SOAP namespace) is a fault of
// that namespace as its only child, or else the envelope's Header carries a
// SignedInfo of the signature namespace that holds a Reference naming the
// Body's id with the digest of the Body, beside a SignatureValue that is the
// test key's signature of that SignedInfo. How the signature is wrapped in the
// Header is not judged here: only whether the answer is the key's.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "exchange/web/KVBHTTPRIO.h"
#include "exchange/web/SoapLayer.h"
#include "exchange/web/SoapMime.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

const QByteArray kTestKey = QByteArrayLiteral("the depository's test key");

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray Signature(const QByteArray& text)
{
    return QMessageAuthenticationCode::hash(text, kTestKey, QCryptographicHash::Sha256);
}

bool Named(const xmlNode* node, const char* name, const char* ns)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns
           && xmlStrEqual(node->ns->href, BAD_CAST ns);
}

// The only child element of that name and namespace; null when there is none or more.
xmlNode* OnlyChild(const xmlNode* parent, const char* name, const char* ns)
{
    xmlNode* found = nullptr;
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (!Named(child, name, ns))
            continue;
        if (found)
            return nullptr;
        found = child;
    }
    return found;
}

QByteArray Text(const xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    const QByteArray out(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return out;
}

int InSubtree(void* top, xmlNodePtr node, xmlNodePtr parent)
{
    const xmlNode* n = (node == nullptr || node->type == XML_NAMESPACE_DECL) ? parent : node;
    for (; n; n = n->parent)
        if (n == top)
            return 1;
    return 0;
}

// The exclusive canonical form of the element and all below it.
QByteArray Canonical(xmlDoc* doc, xmlNode* element)
{
    xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
    QByteArray out;
    if (xmlC14NExecute(doc, InSubtree, element, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, buffer) >= 0)
        out = QByteArray(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)),
                         qsizetype(xmlOutputBufferGetSize(buffer)));
    xmlOutputBufferClose(buffer);
    return out;
}

// The first SignedInfo of the signature namespace below the node.
xmlNode* SignedInfoIn(xmlNode* node)
{
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (Named(child, "SignedInfo", wssec::DsNamespace))
            return child;
        if (xmlNode* found = SignedInfoIn(child))
            return found;
    }
    return nullptr;
}

// Why the answer should not have been read; empty when it is signed or a fault.
QString Unsigned(const QByteArray& envelope)
{
    using Doc = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;
    const Doc doc(xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  xmlFreeDoc);
    const char* soapNs = soap::EnvelopeNamespace;
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!Named(root, "Envelope", soapNs))
        return QStringLiteral("no SOAP envelope");
    xmlNode* body = OnlyChild(root, "Body", soapNs);
    if (!body)
        return QStringLiteral("no single Body in the envelope");
    int elements = 0;
    xmlNode* first = nullptr;
    for (xmlNode* child = body->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && elements++ == 0)
            first = child;
    if (elements == 1 && Named(first, "Fault", soapNs))
        return QString();
    xmlNode* info = SignedInfoIn(OnlyChild(root, "Header", soapNs));
    if (!info)
        return QStringLiteral("no signature in the Header");
    xmlChar* id = xmlGetNsProp(body, BAD_CAST "Id", BAD_CAST wssec::WsuNamespace);
    const QByteArray bodyId = id ? QByteArray(reinterpret_cast<const char*>(id)) : QByteArray();
    xmlFree(id);
    if (bodyId.isEmpty())
        return QStringLiteral("the Body has no id");
    xmlNode* reference = nullptr;
    for (xmlNode* child = info->children; child; child = child->next) {
        if (!Named(child, "Reference", wssec::DsNamespace))
            continue;
        xmlChar* uri = xmlGetProp(child, BAD_CAST "URI");
        if (uri && QByteArray(reinterpret_cast<const char*>(uri)) == '#' + bodyId)
            reference = child;
        xmlFree(uri);
    }
    if (!reference)
        return QStringLiteral("no Reference names the Body");
    const xmlNode* digest = OnlyChild(reference, "DigestValue", wssec::DsNamespace);
    if (!digest || QByteArray::fromBase64(Text(digest).trimmed()) != Digest(Canonical(doc.get(), body)))
        return QStringLiteral("the Reference does not hold the Body's digest");
    const xmlNode* value = nullptr;
    for (const xmlNode* sibling = info->parent->children; sibling && !value; sibling = sibling->next)
        if (sibling->type == XML_ELEMENT_NODE && xmlStrEqual(sibling->name, BAD_CAST "SignatureValue"))
            value = sibling;
    if (!value || QByteArray::fromBase64(Text(value).trimmed()) != Signature(Canonical(doc.get(), info)))
        return QStringLiteral("the SignedInfo is not signed by the key");
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd < 0)
        return 0;
    const QByteArray contentType = input.left(lineEnd);
    const QByteArray body = input.mid(lineEnd + 1);

    TKVBOPToSoapDomConvert converter;
    converter.Soap().OnDoHash = Digest;
    // One valid signature by the fixed key, which stands for the depository's.
    converter.Soap().OnCheckSign = [](const QByteArray& text, const QByteArray& signature) {
        TSignCheckArray checks(1);
        checks[0].KeyId = QStringLiteral("fuzz");
        checks[0].Status = signature == Signature(text) ? 0u : 1u;
        return checks;
    };
    converter.Soap().OnIsDepositoryKey = [](const TSignCheck& check) { return check.KeyId == QStringLiteral("fuzz"); };
    converter.Soap().OnDoSign = [](const QByteArray& text, QByteArray& signature) { signature = Signature(text); };
    QByteArray envelope;
    QList<TSoapAttachment> attachments;
    try {
        ReadSoapMessage(contentType, body, envelope, attachments);
        (void)converter.ProcessResponse(envelope, attachments);
    } catch (const Exception&) {
        return 0;
    }
    const QString why = Unsigned(envelope);
    if (!why.isEmpty())
        fuzz::Fail(QStringLiteral("an answer was read that is not signed: ") + why);
    return 0;
}
