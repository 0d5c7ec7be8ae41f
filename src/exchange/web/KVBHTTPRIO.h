#pragma once

// The signed transport of the depository's web service: every request
// carries a WS-Security header with an XML signature over its Body, made
// with the participant's key, and every answer that is not a fault must carry
// the depository's signature over its Body before it is read.

#include "exchange/web/SoapHTTPRIO.h"
#include "exchange/web/XmlCanonicalizer.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

struct _xmlDoc;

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
// Whether the signature holds a valid signature of the text.
using TCheckSignEvent = std::function<bool(const QByteArray& text, const QByteArray& signature)>;

// Builds signed request envelopes and checks the signed answers. The texts
// are the bytes of the messages (UTF-8) throughout; the crypto work goes
// through the three callbacks, bound to the process's crypto facade.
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
    // text. A SOAP fault is not checked.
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
    TXmlCanonicalizer Canonicalizer;

private:
    struct TDocFree {
        void operator()(_xmlDoc* doc) const;
    };
    void Load(const QByteArray& text);
    QByteArray Hash64(const QByteArray& bytes) const;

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
