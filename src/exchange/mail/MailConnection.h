#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The TLS modes of the mail clients, in the order of their stored ordinals:
// none, TLS from the first byte (pop3s, smtps, imaps), STARTTLS required,
// STARTTLS when the server offers it.
enum class TUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };

// The mode of a stored ordinal; an ordinal out of range is no TLS.
TUseTLS UseTLSFromOrdinal(int ordinal);

enum class TMailProtocol { mpPOP3, mpSMTP, mpIMAP };

// Where and how a session connects.
struct TMailEndpoint
{
    TMailProtocol Protocol = TMailProtocol::mpPOP3;
    // "name", "name:port" or "[address]:port"; without a port the protocol's own
    // (110/995, 25/465, 143/993 with TLS from the first byte).
    QString Host;
    TUseTLS TLS = TUseTLS::utNoTLSSupport;
    // Empty: no log-in (an SMTP server that wants none).
    QString UserName;
    QString Password;
    // The trusted CAs (PEM); empty: the system's trust store.
    QString CAFile;
    int ConnectTimeoutMs = 300000;
    int ReadTimeoutMs = 300000;
};

// Why TLS cannot be used with the linked libcurl: empty when it can. The
// features and TLS library text are those libcurl reports of itself.
QString TLSMissingReason(int curlFeatures, const char* sslVersion);
// The same for the linked libcurl.
QString LinkedTLSMissingReason();
// True when the linked libcurl speaks IMAP and SMTP.
bool CurlHasImapAndSmtp();

// One session with a mail server: libcurl connects, sets up TLS (from the first
// byte or by STARTTLS), reads the greeting and the capabilities and logs in; the
// protocol's commands are then the caller's, as lines and bytes. The server's
// certificate is verified against the CA file or the system's trust store and
// must name the host. Failures raise the mail error family (MailErrors.h).
// Destroying the object drops the connection without a word to the server.
class TMailConnection
{
public:
    explicit TMailConnection(const TMailEndpoint& endpoint);
    ~TMailConnection();
    TMailConnection(const TMailConnection&) = delete;
    TMailConnection& operator=(const TMailConnection&) = delete;

    // Sends the bytes whole.
    void Send(const QByteArray& bytes);
    // The next line from the server without its line end.
    QByteArray ReadLine();
    // The next n bytes from the server.
    QByteArray Read(qsizetype n);
    // The host as the endpoint named it, for messages.
    const QString& Host() const;
    // What the server said while the connection was set up, line by line.
    const QStringList& SetupLines() const;

private:
    struct Data;
    // Repeats a send or receive step while libcurl asks to wait, waiting for the
    // socket up to the read time-out; answers the bytes the step moved.
    template <class Step>
    size_t transfer(short events, const QString& stalled, const QString& failed, Step step);
    void fill();
    std::unique_ptr<Data> d;
};
