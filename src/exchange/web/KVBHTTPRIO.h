#pragma once

// The signed transport of the depository's web service: every request
// carries a WS-Security header with an XML signature over its Body, made
// with the participant's key, and every answer that is not a SOAP fault must
// carry a signature of one of the depository's keys over its Body before
// anything of it is read.

#include "crypto/SignCheck.h"
#include "exchange/web/SoapHTTPRIO.h"
#include "exchange/web/XmlCanonicalizer.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace wssec {
inline constexpr char WsseNamespace[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr char WsuNamespace[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr char DsNamespace[] = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr char ExcC14NAlgorithm[] = "http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr char SignatureAlgorithm[] = "http://www.w3.org/2001/04/xmldsig-more#gostr34102001-gostr3411";
inline constexpr char DigestAlgorithm[] = "http://www.w3.org/2001/04/xmldsig-more#gostr3411";
inline constexpr char SignedBodyId[] = "KVBRequest";
} // namespace wssec

// Signs the text: the signature's bytes go into the second argument.
using TDoSignEvent = std::function<void(const QByteArray& text, QByteArray& signature)>;
// The hash of the bytes.
using TDoHashEvent = std::function<QByteArray(const QByteArray& bytes)>;
// The check of each signature that the signature block holds over the text
// (none when it holds none or could not be checked).
using TCheckSignEvent = std::function<TSignCheckArray(const QByteArray& text, const QByteArray& signature)>;
// Whether a signature was made with one of the depository's keys.
using TDepositoryKeyEvent = std::function<bool(const TSignCheck& check)>;

// Builds signed request envelopes and checks the signed answers. The texts
// are the bytes of the messages (UTF-8) throughout; the crypto work goes
// through the callbacks, bound to the process's crypto facade and its list
// of the depository's keys.
class TSoap
{
public:
    TSoap();
    ~TSoap();
    TSoap(const TSoap&) = delete;
    TSoap& operator=(const TSoap&) = delete;

    // The signed envelope of the envelope text. An envelope without a prefix,
    // without an Envelope element, or without the element of a reference is
    // refused with EAssertionFailed; without a signing callback the signing
    // fails with "Crypto not initialized".
    QByteArray BuildSoapRequest(const QByteArray& AXml);
    // Checks the answer's envelope; every failure raises Exception with its
    // text. The Body is the Envelope's own child of the SOAP namespace; a
    // Body whose only element is a Fault of that namespace is a fault and is
    // not checked. Any other answer needs, in its Header's Security, a
    // Signature whose SignedInfo holds a Reference naming the Body's wsu:Id
    // with the digest of the Body's canonical form, and a valid signature of
    // that SignedInfo by the depository's keys alone.
    void CheckSoapResponse(const QByteArray& AXml);

    const QStringList& SignReferences() const { return FSignReferences; }
    void SetSignReferences(const QStringList& value) { FSignReferences = value; }
    // The envelope prefix of the last message.
    const QByteArray& EnvNameSpace() const { return FEenvNameSpace; }
    // The DOM of the last message.
    _xmlDoc* XmlDomDocument() const { return FXMLDomDocument.get(); }

    TDoSignEvent OnDoSign;
    TDoHashEvent OnDoHash;
    TCheckSignEvent OnCheckSign;
    TDepositoryKeyEvent OnIsDepositoryKey;
    TXmlCanonicalizer Canonicalizer;

private:
    struct TDocFree {
        void operator()(_xmlDoc* doc) const;
    };
    void Load(const QByteArray& text);
    QByteArray Hash64(const QByteArray& bytes) const;
    // The canonical form of a node of the request being signed.
    QByteArray Canonical(const _xmlNode* node) const;
    void CheckSignature(_xmlNode* header, _xmlNode* body);

    QStringList FSignReferences;
    QByteArray FEenvNameSpace;
    std::unique_ptr<_xmlDoc, TDocFree> FXMLDomDocument;
};

// The converter that signs each request and checks each answer.
class TKVBOPToSoapDomConvert : public TOPToSoapDomConvert
{
public:
    QByteArray InvContextToMsg(const TSoapCall& call, QList<TSoapAttachment>& attachments) override;
    TSoapResult ProcessResponse(const QByteArray& envelope, const QList<TSoapAttachment>& attachments) override;
    TSoap& Soap() { return FSoap; }

private:
    TSoap FSoap;
};

// The caller of the signed transport: logs the size of every request and
// answer and refuses an empty answer.
class TKVBHTTPRIO : public THTTPRIO
{
public:
    TKVBHTTPRIO();
    TKVBOPToSoapDomConvert& KVBConverter() { return FConverter; }

protected:
    void DoBeforeExecute(const QByteArray& methodName, const QByteArray& request) override;
    void DoAfterExecute(const QByteArray& methodName, const QByteArray& response) override;

private:
    TKVBOPToSoapDomConvert FConverter;
};
