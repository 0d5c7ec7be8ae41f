// The tests' SOAP peer: the depository's web service as the tests need it,
// over HTTPS on loopback.
//
//   zelt_soappeer CERT KEY PORTFILE
//
// Every session of a test is a path of its own:
//   POST /s/<session>        a SOAP call (bare envelope or multipart/related);
//                            its signature is checked as the depository does,
//                            and the answer is signed with the depository's key
//   POST /control/<session>  lines "name=value" (a name ending in "64" takes
//                            base64) that choose how the session answers:
//                            answer (ok, garbage, wrong-digest, wrong-signature,
//                            split-digest, no-header, no-signedinfo, no-digest,
//                            no-signaturevalue, no-body, empty-body, zero, and
//                            the forgeries: fault-in-header and foreign-fault,
//                            unsigned; borrowed-signature, the signed header
//                            of the answer with another Body and that Body's
//                            digest before the signature; lastpage-as-text,
//                            the element lastPage made text after signing),
//                            signer (a test PKI key, dep1 by default),
//                            participant (whose certificate checks the
//                            requests, p2001 by default), data, lastPage,
//                            data:<n> and lastPage:<n> (what GetDepoClients
//                            answers for its page n, else data and lastPage),
//                            package (what GetPackage serves), list:<date>:<id>
//                            (what GetPackageListExt answers for that day and
//                            starting sequence id, else data), faultOn (an
//                            operation, or "PutPackage:<part>", or
//                            "GetOrderState:<RegNo>", or
//                            "GetDepoClients:<PageNum>"), fault (info,
//                            nodesc, plain, or http: no SOAP fault but a
//                            bare HTTP error 503), faultCode (the fault's
//                            errorCode, 17 by default)
//   GET /record/<session>    what the session received, one line per event:
//                            "call <operation> check=<ok or the failure>
//                            agent=<User-Agent> person=<PersonCode>", then
//                            "args <operation> <name>=<value>|..." (an
//                            attachment as "<n bytes>"), then what the call did
#include "SoapPeerChecks.h"
#include "TestPki.h"

#include "exchange/web/SoapMime.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>

namespace {

const QByteArray EnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
const QByteArray ServiceNs = "urn:zelt:depository:webservice";
const QByteArray WsuNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const QByteArray DsNs = "http://www.w3.org/2000/09/xmldsig#";
// The start tag of an answer's Body: the signature's reference names its id.
const QByteArray BodyStart = "<SOAP-ENV:Body xmlns:wsu=\"" + WsuNs + "\" wsu:Id=\"KVBResponse\">";

// A package on its way in. The parts are keyed by their number, so they may come in any order and
// a part sent again replaces the earlier one. The quantity is the one named by the latest
// PutPackage.
struct Upload {
    QString name;
    int parts = 0;
    QMap<int, QByteArray> received;
};

// All that the peer remembers for one session path: the chosen settings, unfinished uploads and
// the record of events. Tests that use different session names do not disturb each other.
struct Session {
    QMap<QString, QByteArray> settings;
    QMap<QString, Upload> uploads;
    int nextUpload = 1;
    QStringList record;

    // The fallback serves only names that were never set. A setting given an empty value returns
    // that empty value.
    QByteArray setting(const QString& name, const QByteArray& fallback = QByteArray()) const
    {
        return settings.value(name, fallback);
    }
};

struct Reply {
    int status = 200;
    QByteArray contentType = "text/xml; charset=UTF-8";
    QByteArray body;
};

// The ampersand must be replaced first. For "a<b" the result is "a&lt;b"; with "&" replaced last
// it would become "a&amp;lt;b". Quotes are left as they are, so the result suits element text, not
// attribute values.
QByteArray Escape(const QString& text)
{
    return text.toUtf8().replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The kind "info" gives an error code and a description, "nodesc" the code alone, and any other
// kind a fault without detail. Faults are sent unsigned.
QByteArray Fault(const QByteArray& kind, const QString& text, const QByteArray& code = "17")
{
    QByteArray detail;
    if (kind == "info" || kind == "nodesc") {
        detail = "<detail><NS1:FaultInfo xmlns:NS1=\"" + ServiceNs + "\"><errorCode>" + code + "</errorCode>" +
                 (kind == "info" ? "<errorDesc>" + Escape(QStringLiteral("Описание: ") + text) + "</errorDesc>"
                                 : QByteArray()) +
                 "</NS1:FaultInfo></detail>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + EnvNs +
           "\"><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>" + Escape(text) +
           "</faultstring>" + detail + "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Searches depth first in document order, through the node, its descendants and its following
// siblings. Only the local name is compared, whatever the namespace, so the first of several
// elements with one name wins. A null node gives null.
xmlNode* Find(xmlNode* node, const char* name)
{
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name))
            return node;
        if (xmlNode* found = Find(node->children, name))
            return found;
    }
    return nullptr;
}

// The exclusive canonical form of the first element of that name in the document text.
QByteArray Canonical(const QByteArray& xml, const char* name)
{
    // The whole document is parsed, not a cut-out fragment, because the element may use prefixes
    // declared on its ancestors. Text that does not parse gives an empty result.
    xmlDoc* doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    const QByteArray out = doc != nullptr ? peer::ExclusiveC14N(doc, Find(xmlDocGetRootElement(doc), name)) : QByteArray();
    xmlFreeDoc(doc);
    return out;
}

QByteArray Unsigned(const QByteArray& header, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + EnvNs + "\">" + header +
           body + "</SOAP-ENV:Envelope>";
}

// The signed answer; mutation spoils it the way a scenario asks.
QByteArray SignedAnswer(const QByteArray& body, const QByteArray& mutation, const QString& signer)
{
    const TestPki& pki = TestPki::instance();
    // The answer starts as a template with two placeholders, which must be filled in this order:
    // the digest of Body first, then the signature. The signature covers SignedInfo, and the
    // digest stands inside it.
    QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + EnvNs +
        "\"><SOAP-ENV:Header><wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
        "oasis-200401-wss-wssecurity-secext-1.0.xsd\"><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
        "<ds:SignedInfo><ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
        "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#gostr34102001-gostr3411\"/>"
        "<ds:Reference URI=\"#KVBResponse\"><ds:Transforms><ds:Transform "
        "Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></ds:Transforms><ds:DigestMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#gostr3411\"/><ds:DigestValue>@DIGEST@</ds:DigestValue>"
        "</ds:Reference></ds:SignedInfo><ds:SignatureValue>@SIGNATURE@</ds:SignatureValue></ds:Signature>"
        "</wsse:Security></SOAP-ENV:Header>" +
        body + "</SOAP-ENV:Envelope>";
    QByteArray bodyBytes = Canonical(text, "Body");
    // The extra space goes into the hashed bytes only, so the text stays well formed and its
    // signature valid while the digest does not match the Body.
    if (mutation == "wrong-digest")
        bodyBytes += ' ';
    QByteArray digest = peer::Gost94(bodyBytes).toBase64();
    // The line break is put in before signing, so the signature covers the broken digest text and
    // still holds. A reader has to ignore white space in the base64 to accept it.
    if (mutation == "split-digest")
        digest.insert(digest.size() / 2, "\n");
    text.replace("@DIGEST@", digest);
    QByteArray signedInfo = Canonical(text, "SignedInfo");
    // Here the digest is right, but the signature was made over SignedInfo plus a space.
    if (mutation == "wrong-signature")
        signedInfo += ' ';
    text.replace("@SIGNATURE@", peer::SignDetached(signedInfo, pki.cert(signer), pki.key(signer)).toBase64());
    // These names are changed after signing, in start and end tags alike, so the answer stays
    // well-formed XML and merely lacks the element a reader looks for.
    static const QMap<QByteArray, QPair<QByteArray, QByteArray>> renames = {
        {"no-header", {"SOAP-ENV:Header", "SOAP-ENV:Headers"}},
        {"no-signedinfo", {"ds:SignedInfo", "ds:SignedData"}},
        {"no-digest", {"ds:DigestValue", "ds:DigestData"}},
        {"no-signaturevalue", {"ds:SignatureValue", "ds:SignatureData"}},
        {"no-body", {"SOAP-ENV:Body", "SOAP-ENV:Bodies"}},
    };
    if (renames.contains(mutation))
        text.replace(renames[mutation].first, renames[mutation].second);
    // The depository signed an element; the text that spells it has the same
    // characters but another canonical form.
    if (mutation == "lastpage-as-text")
        text.replace("<lastPage>", "&lt;lastPage&gt;").replace("</lastPage>", "&lt;/lastPage&gt;");
    return text;
}

// The signed header of the answer with the body given, and before the
// signature a digest of that body that no signature covers.
QByteArray BorrowedSignature(const QByteArray& genuineBody, const QByteArray& body, const QString& signer)
{
    // The genuine Body stands word for word in the signed answer, so it can be swapped as plain
    // bytes. The digest and signature already in the header still belong to the genuine one.
    QByteArray text = SignedAnswer(genuineBody, "ok", signer);
    text.replace(genuineBody, body);
    // The digest is taken after the swap and so fits the Body now in the text. Placed at the start
    // of the header, it is the first DigestValue in document order, while the one inside
    // SignedInfo no longer fits that Body.
    const QByteArray digest = peer::Gost94(Canonical(text, "Body")).toBase64();
    text.replace("<SOAP-ENV:Header>", "<SOAP-ENV:Header><x:Note xmlns:x=\"urn:zelt:forged\"><ds:DigestValue xmlns:ds=\"" +
                                          DsNs + "\">" + digest + "</ds:DigestValue></x:Note>");
    return text;
}

QByteArray Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// Serves one request per connection: Accept hooks up the socket, Read collects bytes until the
// request is complete, Handle picks the path's meaning, and Call answers SOAP. All of it runs in
// the event loop of one thread, so buffers and sessions need no locks.
class Peer : public QObject
{
public:
    Peer(const QString& certFile, const QString& keyFile)
    {
        QFile cert(certFile), key(keyFile);
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(cert.readAll()));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        // Clients are not asked for a certificate on the TLS level; who sent a call is checked by
        // the signature in the message.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(config);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &Peer::Accept);
    }
    // Port 0 lets the system pick a free port, so several peers can run side by side. Port() tells
    // the real number only after this has succeeded.
    bool Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return m_server.serverPort(); }

private:
    void Accept()
    {
        // The loop empties the queue, since more than one connection may be waiting when the
        // signal is handled.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket* socket)
    {
        // A request may arrive in several pieces. Each call appends what is there and returns
        // until the headers and then the body are complete, leaving the bytes for the next
        // readyRead.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Lines are split at "\n" alone; trimming then removes the "\r". Header names are stored
        // in lower case because their case carries no meaning in HTTP.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        QMap<QByteArray, QByteArray> headers;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // A missing Content-Length counts as 0, which suits the GET for a record. The 4 added
        // below is the length of the blank line's "\r\n\r\n": headers of 100 bytes and a body of
        // 50 need 154 bytes.
        const qsizetype length = headers.value("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> request = lines[0].trimmed().split(' ');
        const QByteArray body = buffer.mid(end + 4, length);
        // The reference named buffer ends its life here and must not be used below. The request
        // line and body were copied out before.
        m_buffers.remove(socket);
        const Reply reply = Handle(request.value(0), request.value(1), headers, body);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Error") +
                         "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " +
                         QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(out);
        // Closing waits until the written bytes have been sent. It also matches the "Connection:
        // close" header, so a client opens a new connection for its next call.
        socket->disconnectFromHost();
    }

    Reply Handle(const QByteArray& method, const QByteArray& path, const QMap<QByteArray, QByteArray>& headers,
                 const QByteArray& body)
    {
        // The leading slash makes the first part empty: "/s/abc" splits into "", "s" and "abc", so
        // part 1 is the kind of request and part 2 the session.
        const QList<QByteArray> parts = path.split('/');
        const QString id = QString::fromUtf8(parts.value(2));
        // The session comes into being with the first request that names it, so a call needs no
        // control request before it and then works with the defaults.
        Session& session = m_sessions[id];
        if (parts.value(1) == "control" && method == "POST") {
            for (const QByteArray& line : body.split('\n')) {
                // Only the first "=" separates, so a value may hold further ones, such as base64
                // padding. Lines without a name before the "=" are skipped.
                const qsizetype eq = line.indexOf('=');
                if (eq <= 0)
                    continue;
                QString name = QString::fromUtf8(line.left(eq));
                QByteArray value = line.mid(eq + 1);
                // With "data64=..." the setting is stored as "data". Values with line breaks have
                // to come this way, because the body is split into lines first. Settings not named
                // in the request keep their values.
                if (name.endsWith(QLatin1String("64"))) {
                    name.chop(2);
                    value = QByteArray::fromBase64(value);
                }
                session.settings.insert(name, value);
            }
            return {200, "text/plain", "ok"};
        }
        if (parts.value(1) == "record")
            return {200, "text/plain; charset=UTF-8", session.record.join(QLatin1Char('\n')).toUtf8()};
        if (parts.value(1) != "s" || method != "POST")
            return {404, "text/plain", "unknown"};
        return Call(session, headers, body);
    }

    // Works in a fixed order: check the signature, read the parameters, record the call, refuse it
    // or raise the fault asked for, then carry out the operation and build the answer. Refused and
    // faulted calls thus appear in the record but change no upload.
    Reply Call(Session& session, const QMap<QByteArray, QByteArray>& headers, const QByteArray& message)
    {
        QByteArray envelope;
        QList<TSoapAttachment> attachments;
        ReadSoapMessage(headers.value("content-type"), message, envelope, attachments);
        const QString participant = QString::fromUtf8(session.setting(QStringLiteral("participant"), "p2001"));
        const QString check = peer::CheckRequest(envelope, TestPki::instance().cert(participant));

        xmlDoc* doc = xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr, XML_PARSE_NONET);
        xmlNode* bodyElement = doc != nullptr ? Find(xmlDocGetRootElement(doc), "Body") : nullptr;
        xmlNode* operation = bodyElement != nullptr ? bodyElement->children : nullptr;
        // Steps over white space and comments in the Body to reach the element that names the
        // operation.
        while (operation != nullptr && operation->type != XML_ELEMENT_NODE)
            operation = operation->next;
        const QString op = operation != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(operation->name))
                                                : QString();
        QMap<QString, QString> params;
        QMap<QString, QByteArray> attached;
        QStringList args; // "name=text" or "name=<n bytes>", in the order they came
        for (xmlNode* p = operation != nullptr ? operation->children : nullptr; p != nullptr; p = p->next) {
            if (p->type != XML_ELEMENT_NODE)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(p->name));
            // A parameter with href points to an attachment. Its first four characters, "cid:",
            // are cut off to get the content id. Such a parameter goes into attached and not into
            // params.
            if (xmlChar* href = xmlGetProp(p, BAD_CAST "href")) {
                const QByteArray cid = QByteArray(reinterpret_cast<const char*>(href)).mid(4);
                xmlFree(href);
                for (const TSoapAttachment& a : std::as_const(attachments))
                    if (a.ContentId == cid)
                        attached.insert(name, a.Data);
                // If no attachment has the id, the value is empty and is recorded as "<0 bytes>".
                args << QStringLiteral("%1=<%2 bytes>").arg(name).arg(attached.value(name).size());
            } else {
                xmlChar* text = xmlNodeGetContent(p);
                params.insert(name, QString::fromUtf8(reinterpret_cast<const char*>(text)));
                xmlFree(text);
                args << name + QLatin1Char('=') + params.value(name);
            }
        }
        // The node pointers above are invalid from here on; the operation's name, parameters and
        // arguments were copied into Qt types before.
        xmlFreeDoc(doc);
        session.record << QStringLiteral("call %1 check=%2 agent=%3 person=%4")
                              .arg(op, check.isEmpty() ? QStringLiteral("ok") : check,
                                   QString::fromUtf8(headers.value("user-agent")), params.value(QStringLiteral("PersonCode")));
        session.record << QStringLiteral("args %1 %2").arg(op, args.join(QLatin1Char('|')));
        if (!check.isEmpty())
            return {500, "text/xml; charset=UTF-8", Fault("plain", QStringLiteral("Request refused: ") + check)};

        const QByteArray faultOn = session.setting(QStringLiteral("faultOn"));
        // The parameter that tells apart the calls of one operation: a fault may be asked for one of them.
        static const QMap<QString, QString> distinguishing = {{QStringLiteral("PutPackage"), QStringLiteral("PartNumber")},
                                                              {QStringLiteral("GetOrderState"), QStringLiteral("RegNo")},
                                                              {QStringLiteral("GetDepoClients"), QStringLiteral("PageNum")}};
        // For an operation without an entry the looked-up name is empty, and so is the result. For
        // PutPackage with PartNumber 2 the next line gives "PutPackage:2", so faultOn can name all
        // parts or that one.
        const QString which = params.value(distinguishing.value(op));
        const QByteArray here = op.toUtf8() + (distinguishing.contains(op) ? ":" + which.toUtf8() : QByteArray());
        // This check must stand before the general one, whose condition is the same but for the
        // kind. Otherwise "http" would reach Fault() and come out as a SOAP fault without detail.
        if (!faultOn.isEmpty() && (faultOn == op.toUtf8() || faultOn == here) &&
            session.setting(QStringLiteral("fault")) == "http")
            return {503, "text/plain", "Service Unavailable"};
        if (!faultOn.isEmpty() && (faultOn == op.toUtf8() || faultOn == here))
            return {500, "text/xml; charset=UTF-8",
                    Fault(session.setting(QStringLiteral("fault"), "info"), QStringLiteral("Отказ в операции ") + op,
                          session.setting(QStringLiteral("faultCode"), "17"))};
        // The answers "zero" and "garbage" leave before the operation runs, so they start no
        // upload and store no part, although the call is on record.
        const QByteArray answer = session.setting(QStringLiteral("answer"), "ok");
        if (answer == "zero")
            return {200, "text/xml", QByteArray()};
        if (answer == "garbage")
            return {200, "text/xml", QByteArrayLiteral("это не XML")};

        QByteArray fields;
        QList<TSoapAttachment> out;
        auto dataFields = [&](const QString& data) {
            fields = "<faultcode>0</faultcode><faultstring></faultstring><data>" + Escape(data) + "</data>";
        };
        // A package list of its own for a day and a starting sequence id: "list:<date>:<id>".
        const QString listKey = QStringLiteral("list:%1:%2")
                                    .arg(params.value(QStringLiteral("Date")), params.value(QStringLiteral("LastSequenceId")));
        // A page of the deponent's clients of its own: "data:<n>", "lastPage:<n>".
        const QString pageKey = op == QLatin1String("GetDepoClients") ? QLatin1Char(':') + which : QString();
        // The most specific setting wins. GetDepoClients for page 2 takes "data:2" if set, else
        // "data", else the text "GetDepoClients answer". GetPackageListExt looks first for the
        // list of its day and starting id.
        const QString data = op == QLatin1String("GetPackageListExt") && session.settings.contains(listKey)
                                 ? QString::fromUtf8(session.setting(listKey))
                             : !pageKey.isEmpty() && session.settings.contains(QStringLiteral("data") + pageKey)
                                 ? QString::fromUtf8(session.setting(QStringLiteral("data") + pageKey))
                             : session.settings.contains(QStringLiteral("data"))
                                 ? QString::fromUtf8(session.setting(QStringLiteral("data")))
                                 : op + QStringLiteral(" answer");
        // Upload ids are counted per session: T1, T2 and so on. The client gets the id as data and
        // must send it as PackageId with the parts.
        if (op == QLatin1String("InitTransferIn")) {
            const QString id = QStringLiteral("T%1").arg(session.nextUpload++);
            session.uploads[id].name = params.value(QStringLiteral("PackageFileName"));
            dataFields(id);
        } else if (op == QLatin1String("PutPackage")) {
            // An unknown PackageId creates an upload without a file name instead of an error; the
            // record then shows the empty name.
            Upload& upload = session.uploads[params.value(QStringLiteral("PackageId"))];
            const int part = params.value(QStringLiteral("PartNumber")).toInt();
            upload.parts = params.value(QStringLiteral("PartsQuantity")).toInt();
            upload.received.insert(part, attached.value(QStringLiteral("PackageBody")));
            session.record << QStringLiteral("part %1/%2 %3").arg(part).arg(upload.parts).arg(
                                  attached.value(QStringLiteral("PackageBody")).size());
            dataFields(QString());
        } else if (op == QLatin1String("GetTransferResult")) {
            const QString id = params.value(QStringLiteral("PackageId"));
            // Taking the upload out ends it: asking again for the same id finds no parts and is
            // recorded as incomplete.
            const Upload upload = session.uploads.take(id);
            QByteArray whole;
            bool complete = upload.parts > 0;
            // Parts are numbered from 1 and joined by number, not by arrival. If part 2 of 2 came
            // before part 1, the whole is still part 1 followed by part 2. One missing number
            // makes the upload incomplete.
            for (int i = 1; i <= upload.parts; ++i) {
                complete = complete && upload.received.contains(i);
                whole += upload.received.value(i);
            }
            if (complete)
                session.record << QStringLiteral("completed %1 %2 %3")
                                      .arg(upload.name)
                                      .arg(whole.size())
                                      .arg(QString::fromLatin1(Sha256(whole)));
            else
                session.record << QStringLiteral("incomplete %1").arg(upload.name);
            // The client is told success in both cases; only the record shows whether the upload
            // was complete.
            fields = "<errorCode>0</errorCode><errorDesc></errorDesc>";
        } else if (op == QLatin1String("PutPackageExt")) {
            // The package comes whole in one call and is recorded in the same "completed" form as
            // an upload in parts, so a test can compare name, size and hash alike.
            const QByteArray whole = attached.value(QStringLiteral("PackageBody"));
            session.record << QStringLiteral("completed %1 %2 %3")
                                  .arg(params.value(QStringLiteral("PackageFileName")))
                                  .arg(whole.size())
                                  .arg(QString::fromLatin1(Sha256(whole)));
            dataFields(QString());
        } else if (op == QLatin1String("GetPackage")) {
            const QByteArray package = session.setting(QStringLiteral("package"));
            const int part = params.value(QStringLiteral("PartNumber")).toInt();
            // At least one part is assumed, which also keeps the division below from dividing by
            // zero when PartsQuantity is absent or 0.
            const int count = std::max(1, params.value(QStringLiteral("PartsQuantity")).toInt());
            // The part size is rounded up. For 10 bytes in 3 parts it is (10 + 2) / 3 = 4, so the
            // parts hold 4, 4 and 2 bytes; the last one is cut short by the end of the package.
            const qsizetype size = (package.size() + count - 1) / count;
            session.record << QStringLiteral("GetPackage %1 %2/%3")
                                  .arg(params.value(QStringLiteral("PackageId")))
                                  .arg(part)
                                  .arg(count);
            // The attachment's id and the href below must stay the same but for the "cid:" prefix,
            // or the client cannot match them.
            out.append({"answer@peer", package.mid((part - 1) * size, size)});
            fields = "<data href=\"cid:answer@peer\"/>";
        } else {
            // Every other operation is answered with the chosen data. GetDepoClients also gets
            // lastPage: the page's own value if set, else the general one, else an empty element.
            dataFields(data);
            if (op == QLatin1String("GetDepoClients"))
                fields += "<lastPage>" +
                          Escape(QString::fromUtf8(session.setting(QStringLiteral("lastPage") + pageKey,
                                                                   session.setting(QStringLiteral("lastPage"))))) +
                          "</lastPage>";
        }
        const auto result = [&op](const QByteArray& fieldsOf) {
            return "<NS1:" + op.toUtf8() + "Response xmlns:NS1=\"" + ServiceNs + "\"><return>" + fieldsOf +
                   "</return></NS1:" + op.toUtf8() + "Response>";
        };
        // BodyStart carries the id that the signature's Reference names. With "empty-body" the
        // result is left out, but the Body itself is still there and signed.
        const QByteArray body = BodyStart + (answer == "empty-body" ? QByteArray() : result(fields)) + "</SOAP-ENV:Body>";
        const QString signer = QString::fromUtf8(session.setting(QStringLiteral("signer"), "dep1"));
        // What a forger makes of the answer: the result with other data.
        const QByteArray forged = QByteArray(fields).replace("<data>" + Escape(data) + "</data>", "<data>forged</data>");
        // The replacement above takes effect only where the fields hold exactly this data, as in
        // the last branch. A transfer id or a package reference passes through unchanged.
        QByteArray answerText;
        // In "fault-in-header" a Body with a Fault stands in the Header, ahead of the real Body,
        // so a search by name alone meets it first. In "foreign-fault" the prefix is bound to
        // another namespace, so the element is called SOAP-ENV:Fault without being a SOAP fault.
        if (answer == "fault-in-header")
            answerText = Unsigned("<SOAP-ENV:Header><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                  "<faultstring>none</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Header>",
                                  "<SOAP-ENV:Body>" + result(forged) + "</SOAP-ENV:Body>");
        else if (answer == "foreign-fault")
            answerText = Unsigned(QByteArray(), "<SOAP-ENV:Body><SOAP-ENV:Fault xmlns:SOAP-ENV=\"urn:zelt:forged\"><return>" +
                                                    forged + "</return></SOAP-ENV:Fault></SOAP-ENV:Body>");
        else if (answer == "borrowed-signature")
            answerText = BorrowedSignature(body, BodyStart + result(forged) + "</SOAP-ENV:Body>", signer);
        else
            answerText = SignedAnswer(body, answer, signer);
        const TSoapMessage reply = WriteSoapMessage(answerText, out);
        return {200, reply.ContentType, reply.Body};
    }

    QSslServer m_server;
    // Bytes of requests that are not complete yet, one buffer per connection.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Sessions stay for the life of the process, so the record can be read after the calls are
    // done.
    QHash<QString, Session> m_sessions;
};

} // namespace

// Sets up the crypto, starts the server and only then tells its port. Wrong arguments end with
// code 2, and failures during setup with code 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fputs("usage: zelt_soappeer CERT KEY PORTFILE\n", stderr);
        return 2;
    }
    if (!peer::InitCrypto()) {
        std::fputs("zelt_soappeer: the gost engine or xmlsec1 is missing\n", stderr);
        return 1;
    }
    // The test PKI is first asked for here, before the peer listens, so its setup does not fall
    // into the first request.
    TestPki::instance();
    Peer server(args[0], args[1]);
    if (!server.Listen()) {
        std::fputs("zelt_soappeer: cannot listen\n", stderr);
        return 1;
    }
    // The number is written under a temporary name and renamed when complete, so a test waiting
    // for PORTFILE cannot read half a number. QFile::rename does not replace an existing file, so
    // PORTFILE must not exist beforehand.
    QFile port(args[2] + QStringLiteral(".part"));
    if (!port.open(QIODevice::WriteOnly) || port.write(QByteArray::number(server.Port())) <= 0)
        return 1;
    // Closing before the rename makes sure that the buffered digits are in the file when it
    // appears under its final name.
    port.close();
    QFile::rename(args[2] + QStringLiteral(".part"), args[2]);
    // Requests are served from this loop; nothing in the peer ends it, so the process has to be
    // stopped from outside.
    return app.exec();
}
