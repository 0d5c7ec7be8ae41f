/*
 * Signs outgoing SOAP requests with a WS-Security header and checks the signature of answers,
 * other than faults, before they are read. TKVBHTTPRIO installs a converter that passes the base
 * converter's envelope through TSoap::BuildSoapRequest and gives each answer to CheckSoapResponse
 * first. TSoap holds one parsed document at a time, and node pointers into it end with the next
 * Load. Hashing, signing and checking run through callbacks that the constructor binds to the
 * crypto manager. The digest is taken over the Body, the signature over the SignedInfo that
 * contains the digest.
 */
#include "exchange/web/KVBHTTPRIO.h"

#include "core/log/ZeltLogFile.h"
#include "crypto/CryptoManager.h"
#include "exchange/receivers/DocReceivers.h"
#include "exchange/web/SoapLayer.h"

#include <QList>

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
// The pointer lives only as long as the array. Passing a temporary works because it lasts until
// the end of the full expression, and the libxml2 calls here copy the text.
const xmlChar* X(const QByteArray& text) { return reinterpret_cast<const xmlChar*>(text.constData()); }

QByteArray NodeName(const xmlNode* node)
{
    // libxml2 keeps the local name and the prefix apart; they are joined again here, as in
    // "soap:Body".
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
    // "soap:Envelope" gives "soap"; a name without a colon gives an empty prefix, like a null
    // node.
    return colon < 0 ? QByteArray() : name.left(colon);
}

// The first element of the subtree, in document order, with the node name.
xmlNode* FindByName(xmlNode* node, const QByteArray& name)
{
    // Walks the node and its following siblings, going into each one's children before moving on.
    // Names are compared with their prefix, so this suits the program's own request, whose prefix
    // is known; answers are matched by namespace through Is.
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && NodeName(node) == name)
            return node;
        if (xmlNode* found = FindByName(node->children, name))
            return found;
    }
    return nullptr;
}

xmlNode* FindInDocument(xmlDoc* doc, const QByteArray& name) { return FindByName(doc->children, name); }

xmlNs* NamespaceAttribute(xmlNode* element, const QByteArray& prefix)
{
    // Looks only at declarations on the element itself, not at inherited ones. A default
    // declaration has no prefix and is passed over.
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
        // The text is swapped inside the existing declaration because nodes point at this xmlNs;
        // replacing the structure itself would leave those pointers dangling.
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(X(href));
        return ns;
    }
    return xmlNewNs(element, X(href), X(prefix));
}

// A node not yet in the tree, freed unless released into it.
struct TNodeFree {
    // Covers the time when a failed assertion could leave the function with a half-built node.
    // After release() the tree owns it, and freeing it here as well would be a double free.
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
    // XPath knows only the prefixes registered in its context, so "wsu" has to be bound even if
    // the document declares it.
    xmlXPathRegisterNs(context, X("wsu"), X(wssec::WsuNamespace));
    const QByteArray path = "//*[@wsu:Id=\"" + id.toUtf8() + "\"]";
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(path), context);
    xmlNode* found = nullptr;
    if (result != nullptr && result->nodesetval != nullptr && result->nodesetval->nodeNr > 0)
        found = result->nodesetval->nodeTab[0];
    // The result is freed, but the node found belongs to the document and stays valid.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return found;
}

QByteArray TextOf(const xmlNode* node)
{
    // xmlNodeGetContent returns a new string that the caller must free; it is copied into the
    // array first.
    xmlChar* content = xmlNodeGetContent(node);
    const QByteArray text = content != nullptr ? QByteArray(reinterpret_cast<const char*>(content)) : QByteArray();
    xmlFree(content);
    return text;
}

void ReplaceText(xmlNode* element, const QByteArray& text)
{
    // A child must be unlinked before it is freed, which also moves children on to the next one
    // until none is left. The new text is added as a plain text node, so special characters are
    // escaped when the document is written.
    while (element->children != nullptr) {
        xmlNode* child = element->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    xmlAddChild(element, xmlNewDocText(element->doc, X(text)));
}

bool Is(const xmlNode* node, const char* ns, const char* name)
{
    // The namespace address decides, not the prefix: an answer may call its envelope
    // "soap:Envelope" or "env:Envelope" and match either way.
    return node != nullptr && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X(name)) &&
           node->ns != nullptr && xmlStrEqual(node->ns->href, X(ns));
}

// The element children of the parent; only those named name in the
// namespace ns when name is given.
QList<xmlNode*> Elements(xmlNode* parent, const char* ns = nullptr, const char* name = nullptr)
{
    // Only direct children count, so an element of the right name buried deeper is not taken for
    // one in its proper place.
    QList<xmlNode*> found;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (name == nullptr || Is(child, ns, name)))
            found << child;
    return found;
}

xmlNode* Child(xmlNode* parent, const char* ns, const char* name)
{
    const QList<xmlNode*> found = Elements(parent, ns, name);
    return found.isEmpty() ? nullptr : found.first();
}

// The value of the attribute (in the namespace ns, or unqualified when ns is null).
QByteArray Attribute(const xmlNode* element, const char* name, const char* ns)
{
    // A missing attribute and an empty one both come back as an empty array, which is why
    // CheckSignature tests the Id for emptiness.
    xmlChar* value = ns != nullptr ? xmlGetNsProp(element, X(name), X(ns)) : xmlGetNoNsProp(element, X(name));
    const QByteArray text = value != nullptr ? QByteArray(reinterpret_cast<const char*>(value)) : QByteArray();
    xmlFree(value);
    return text;
}

// Marked noreturn, so the checks below can use a pointer right after the test for null that calls
// it.
[[noreturn]] void Fail(const char* text) { throw Exception(QString::fromUtf8(text)); }

} // namespace

void TSoap::TDocFree::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

TSoap::TSoap()
    : OnDoSign([](const QByteArray& text, QByteArray& signature) {
          TCryptoManager::Instance().SignStringToStream(text, signature);
      }),
      OnDoHash([](const QByteArray& bytes) { return TCryptoManager::Instance().GetMemHash(bytes); }),
      OnCheckSign([](const QByteArray& text, const QByteArray& signature) {
          TSignCheckArray checks;
          TCryptoManager::Instance().CheckStringSign(text, signature, &checks);
          return checks;
      }),
      OnIsDepositoryKey([](const TSignCheck& check) { return IsDepositoryKey(check); })
{
}

TSoap::~TSoap() = default;

void TSoap::Load(const QByteArray& text)
{
    // Malformed text leaves a null document, which both callers test for. NONET keeps the parser
    // from fetching anything over the network. Whitespace nodes are kept, as dropping them would
    // change the canonical form and with it the digest.
    FXMLDomDocument.reset(xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

QByteArray TSoap::Hash64(const QByteArray& bytes) const
{
    SOAP_ASSERT(OnDoHash, "No hashing callback");
    return OnDoHash(bytes).toBase64();
}

QByteArray TSoap::Canonical(const xmlNode* node) const
{
    // An empty form would still have a hash, so it is refused here before a request is signed over
    // nothing.
    const QByteArray form = Canonicalizer.Canonicalize(node);
    SOAP_ASSERT(!form.isEmpty(), "The signed element has no canonical form");
    return form;
}

QByteArray TSoap::BuildSoapRequest(const QByteArray& AXml)
{
    Load(AXml);
    // Lists the ids of the elements to be signed; here it is the Body alone.
    FSignReferences = QStringList{QString::fromLatin1(wssec::SignedBodyId)};
    xmlDoc* doc = FXMLDomDocument.get();
    SOAP_ASSERT(doc != nullptr, "The request is not an XML document");

    // The prefix is taken from the document's last top-level node and then used to find Header,
    // Envelope and Body by name, so an envelope without a prefix is refused.
    FEenvNameSpace = PrefixOf(doc->last);
    SOAP_ASSERT(!FEenvNameSpace.isEmpty(), "The envelope has no namespace prefix");
    const QByteArray prefix = FEenvNameSpace;

    xmlNode* header = FindInDocument(doc, prefix + ":Header");
    if (header == nullptr) {
        xmlNode* envelope = FindInDocument(doc, prefix + ":Envelope");
        SOAP_ASSERT(envelope != nullptr, "The envelope has no Envelope element");
        // A missing Header is made in the envelope's own namespace and placed before its first
        // child, so that it stands ahead of the Body.
        TLooseNode made(xmlNewDocNode(doc, xmlSearchNs(doc, envelope, X(prefix)), X("Header"), nullptr));
        header = envelope->children != nullptr ? xmlAddPrevSibling(envelope->children, made.release())
                                               : xmlAddChild(envelope, made.release());
    }

    TLooseNode signedInfo(xmlNewDocNode(doc, nullptr, X("SignedInfo"), nullptr));
    // The node is not in the tree yet and has no ancestor to take the prefix from, so it declares
    // "ds" itself. Signature and Security below do the same with theirs.
    xmlNs* ds = xmlNewNs(signedInfo.get(), X(wssec::DsNamespace), X("ds"));
    xmlSetNs(signedInfo.get(), ds);
    NewAlgorithmChild(signedInfo.get(), ds, "CanonicalizationMethod", wssec::ExcC14NAlgorithm);
    NewAlgorithmChild(signedInfo.get(), ds, "SignatureMethod", wssec::SignatureAlgorithm);
    for (const QString& reference : std::as_const(FSignReferences)) {
        xmlNode* ref = NewChild(signedInfo.get(), ds, "Reference");
        xmlNewProp(ref, X("URI"), X(("#" + reference).toUtf8()));
        // The Id and both declarations must be on the Body before its canonical form is hashed
        // below; a later change to the Body would no longer match DigestValue. Without a Body no
        // element gets the Id, and the assertion after the lookup stops the request.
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
        // The digest is the base64 of the hash of the canonical form, the same computation
        // CheckSignature repeats on an answer.
        ReplaceText(digest, Hash64(Canonical(signedElement)));
    }

    TLooseNode signature(xmlNewDocNode(doc, nullptr, X("Signature"), nullptr));
    xmlNs* signatureDs = xmlNewNs(signature.get(), X(wssec::DsNamespace), X("ds"));
    xmlSetNs(signature.get(), signatureDs);
    // The pointer stays usable after release because the node now belongs to the Signature, and
    // through it to the document once the Security is attached.
    xmlNode* info = xmlAddChild(signature.get(), signedInfo.release());
    xmlNode* signatureValue = NewChild(signature.get(), signatureDs, "SignatureValue");

    TLooseNode security(xmlNewDocNode(doc, nullptr, X("Security"), nullptr));
    xmlSetNs(security.get(), xmlNewNs(security.get(), X(wssec::WsseNamespace), X("wsse")));
    xmlAddChild(security.get(), signature.release());
    // Security goes in front of whatever the Header already holds.
    if (header->children != nullptr)
        xmlAddPrevSibling(header->children, security.release());
    else
        xmlAddChild(header, security.release());

    // The SignedInfo is signed in its place: its canonical form is that of a
    // node of the document.
    if (!OnDoSign)
        throw Exception(QStringLiteral("Crypto not initialized"));
    QByteArray signatureBytes;
    // Signed only now, when the digest is filled in: the signature covers SignedInfo, and a change
    // in it afterwards would make it invalid. SignatureValue lies outside SignedInfo, so filling
    // it in does no harm.
    OnDoSign(Canonical(info), signatureBytes);
    ReplaceText(signatureValue, signatureBytes.toBase64());

    xmlChar* text = nullptr;
    int size = 0;
    // This call writes the document without added indentation; extra whitespace inside the Body or
    // SignedInfo would break the digest or the signature.
    xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    const QByteArray out(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return out;
}

void TSoap::CheckSoapResponse(const QByteArray& AXml)
{
    Load(AXml);
    xmlDoc* doc = FXMLDomDocument.get();
    // A text that did not parse and a root that is not a SOAP Envelope are refused with the same
    // message.
    xmlNode* envelope = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    if (envelope == nullptr || !Is(envelope, soap::EnvelopeNamespace, "Envelope"))
        Fail("В ответе от Вебсервиса неверный формат сообщения");
    FEenvNameSpace = PrefixOf(envelope);

    // The Body and the Header are the Envelope's own children, known by their
    // namespace: the same Body the answer's reader reads.
    const QList<xmlNode*> bodies = Elements(envelope, soap::EnvelopeNamespace, "Body");
    if (bodies.isEmpty())
        Fail("В ответе от Вебсервиса не найден элемент Body");
    // A second Body or Header is refused, so there is no doubt which Body the signature was
    // checked for and which one is read afterwards.
    const QList<xmlNode*> headers = Elements(envelope, soap::EnvelopeNamespace, "Header");
    if (bodies.size() > 1 || headers.size() > 1)
        Fail("В ответе от Вебсервиса неверный формат сообщения");
    xmlNode* body = bodies.first();
    // A fault carries no signature: it is read as it came, and a fault is
    // all it can be read as.
    if (const QList<xmlNode*> content = Elements(body);
        content.size() == 1 && Is(content.first(), soap::EnvelopeNamespace, "Fault"))
        return;
    if (headers.isEmpty())
        Fail("В ответе от Вебсервиса не найден элемент Header");
    CheckSignature(headers.first(), body);
}

void TSoap::CheckSignature(xmlNode* header, xmlNode* body)
{
    // Takes the Signature of the first Security block that has one; blocks without it are passed
    // over.
    xmlNode* signature = nullptr;
    for (xmlNode* security : Elements(header, wssec::WsseNamespace, "Security"))
        if ((signature = Child(security, wssec::DsNamespace, "Signature")) != nullptr)
            break;
    xmlNode* signedInfo = signature != nullptr ? Child(signature, wssec::DsNamespace, "SignedInfo") : nullptr;
    if (signedInfo == nullptr)
        Fail("В ответе от вебсервиса не найден элемент SignedInfo");
    // The digest that counts is the one the signature covers, of the
    // reference that names this Body.
    const QByteArray bodyId = Attribute(body, "Id", wssec::WsuNamespace);
    // The reference must name this Body by its Id: for Id "b1" the URI has to be "#b1". The
    // emptiness test matters because otherwise a bare "#" would match a Body without an Id.
    xmlNode* reference = nullptr;
    for (xmlNode* candidate : Elements(signedInfo, wssec::DsNamespace, "Reference"))
        if (!bodyId.isEmpty() && Attribute(candidate, "URI", nullptr) == '#' + bodyId) {
            reference = candidate;
            break;
        }
    if (reference == nullptr)
        Fail("В ответе от вебсервиса подпись не относится к элементу Body");
    xmlNode* digestValue = Child(reference, wssec::DsNamespace, "DigestValue");
    if (digestValue == nullptr)
        Fail("В ответе от вебсервиса не найден элемент DigestValue");
    xmlNode* signatureValue = Child(signature, wssec::DsNamespace, "SignatureValue");
    if (signatureValue == nullptr)
        Fail("В ответе от вебcервиса не найден элемент SignatureValue");

    // The digest is computed from the Body as received and compared as base64 text, so it must
    // match character for character. This ties the Body to SignedInfo; the check that follows ties
    // SignedInfo to the signer.
    const QByteArray bodyForm = Canonicalizer.Canonicalize(body);
    if (bodyForm.isEmpty() || Hash64(bodyForm) != TextOf(digestValue))
        Fail("В ответе от вебсервиса неверно указан хэш");
    SOAP_ASSERT(OnCheckSign && OnIsDepositoryKey, "No signature check callback");
    // The signature is checked over the canonical form of SignedInfo, just as BuildSoapRequest
    // signs it. Without this step a digest recomputed for an altered Body would pass.
    const QByteArray signedForm = Canonicalizer.Canonicalize(signedInfo);
    const TSignCheckArray checks =
        signedForm.isEmpty() ? TSignCheckArray()
                             : OnCheckSign(signedForm, QByteArray::fromBase64(TextOf(signatureValue)));
    if (!AllSignaturesValid(checks))
        Fail("В ответе от вебсервиса неверно указана подпись");
    // A valid signature is not enough: each signer's key must also be the depository's, so one
    // foreign signature beside a right one still refuses the answer.
    for (const TSignCheck& check : checks)
        if (!OnIsDepositoryKey(check))
            Fail("Ответ вебсервиса подписан не ключом КВБ");
}

QByteArray TKVBOPToSoapDomConvert::InvContextToMsg(const TSoapCall& call, QList<TSoapAttachment>& attachments)
{
    // The base class builds the complete envelope first, since the digest can only be taken over
    // the finished Body.
    return FSoap.BuildSoapRequest(TOPToSoapDomConvert::InvContextToMsg(call, attachments));
}

TSoapResult TKVBOPToSoapDomConvert::ProcessResponse(const QByteArray& envelope,
                                                    const QList<TSoapAttachment>& attachments)
{
    // Must come before the base class reads the envelope: a failed check throws, and no result is
    // then built from the answer.
    FSoap.CheckSoapResponse(envelope);
    return TOPToSoapDomConvert::ProcessResponse(envelope, attachments);
}

// The converter is handed over by address and is a member of this object, so it lives as long as
// the object itself.
TKVBHTTPRIO::TKVBHTTPRIO() { SetConverter(&FConverter); }

void TKVBHTTPRIO::DoBeforeExecute(const QByteArray& methodName, const QByteArray& request)
{
    THTTPRIO::DoBeforeExecute(methodName, request);
    LogMsg(QStringLiteral("WS BeforeExecute: Отправлено (байт) =") + QString::number(request.size()));
}

void TKVBHTTPRIO::DoAfterExecute(const QByteArray& methodName, const QByteArray& response)
{
    // An empty answer is raised before the base class sees it, as ESOAPHTTPException, the class on
    // which TWSOrderSender tries an upload again.
    if (response.isEmpty())
        throw ESOAPHTTPException(QStringLiteral("Вебсервис не запущен. Повторите попытку позже!"));
    LogMsg(QStringLiteral("WS AfterExecute: Получено (байт) =") + QString::number(response.size()));
    THTTPRIO::DoAfterExecute(methodName, response);
}
