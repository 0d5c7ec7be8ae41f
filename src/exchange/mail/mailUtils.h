#pragma once

#include "exchange/mail/MailConnection.h"
#include "exchange/mail/MimeMessage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The POP3 and SMTP clients of the mail channel: a POP3 mailbox read message by
// message, and messages with file attachments sent through an SMTP server,
// optionally over TLS. Sessions run over libcurl (MailConnection.h), messages
// are MIME (MimeMessage.h). Connection and log-in failures raise
// EMailSessionError with kConnectErrorText and the cause; failures of the
// commands after that raise the mail error family (MailErrors.h).

// What a failed connection or log-in says, followed by the cause's class and message.
extern const QString kConnectErrorText;
// What TLS asked of a libcurl without TLS says, with the reason.
extern const QString kTLSLibraryErrorText;

// The time-outs of connecting and of waiting for the server, in milliseconds.
constexpr int kMailTimeoutMs = 300000;

// How a client's session is carried.
enum class TIOHandlerKind { ihPlain, ihTLS };

// What the POP3 and SMTP clients share: the server, the account and the TLS mode.
class TMessageClient
{
public:
    virtual ~TMessageClient();

    const QString& Host() const { return FHost; }
    void SetHost(const QString& value) { FHost = value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& value) { FPassword = value; }
    TUseTLS TLS() const { return FTLS; }
    void SetTLS(TUseTLS value) { FTLS = value; }
    // The CAs (PEM file) trusted for the server's certificate instead of the
    // system's trust store; empty by default. Tests hand in their own CA here.
    const QString& CAFile() const { return FCAFile; }
    void SetCAFile(const QString& value) { FCAFile = value; }

    // Checks that the session can be carried as TLS asks: with TLS and a libcurl
    // without it, a plain Exception from kTLSLibraryErrorText.
    virtual void PrepareIOHandler();
    // TLS or plain, as TLS asks.
    virtual TIOHandlerKind GetIOHandlerClass() const;
    // The open session; nullptr when not connected.
    virtual TMailConnection* GetClient() const = 0;

    bool Connected() const { return GetClient() != nullptr; }

protected:
    // Why TLS cannot be had (empty when it can); the linked libcurl's answer.
    virtual QString TLSMissingReason() const;
    // Opens the session to the host with the account and the TLS mode; any
    // failure becomes EMailSessionError with kConnectErrorText.
    std::unique_ptr<TMailConnection> OpenSession(TMailProtocol protocol, bool logIn) const;

private:
    QString FHost;
    QString FUserName;
    QString FPassword;
    TUseTLS FTLS = TUseTLS::utNoTLSSupport;
    QString FCAFile;
};

class TPop3Attach;

// One message of the mailbox: its header after ReceiveHeaders, the whole
// message after ReceiveMessage.
class TPop3Message
{
public:
    explicit TPop3Message(TMimeMessage message);
    ~TPop3Message();

    const TMimeMessage& OriginalMessage() const { return FMessage; }
    QString Subject() const { return FMessage.Subject(); }
    // The address of the From header.
    QString From() const { return FMessage.FromAddress(); }
    QString Body() const { return FMessage.BodyText(); }
    // The Date header in local time; invalid without one.
    QDateTime RecieveTime() const;
    bool HasAttach() const { return FMessage.AttachmentCount() > 0; }
    int AttachCount() const { return int(FAttachList.size()); }
    TPop3Attach* Attaches(int index) const;
    // Marked for deletion in this session.
    bool Deleted() const { return FDeleted; }
    void SetDeleted(bool value) { FDeleted = value; }
    int OriginalMessageIndex() const { return FOriginalMessageIndex; }
    void SetOriginalMessageIndex(int value) { FOriginalMessageIndex = value; }
    // The server's lasting name of the message (UIDL); empty when it gives none.
    const QString& Uidl() const { return FUidl; }
    void SetUidl(const QString& value) { FUidl = value; }

    // Wraps every attachment of the message, in part order.
    void RefreshAttach();
    // Puts the whole message in place of what was read before.
    void SetMessage(TMimeMessage message);

private:
    TMimeMessage FMessage;
    std::vector<std::unique_ptr<TPop3Attach>> FAttachList;
    int FOriginalMessageIndex = 0;
    bool FDeleted = false;
    QString FUidl;
};

// An attachment of a TPop3Message (owned by it).
class TPop3Attach
{
public:
    TPop3Attach(const TMimeMessage& message, int index) : FMessage(message), FIndex(index) {}

    // The part's file name, RFC 2047 and RFC 2231 forms decoded.
    QString OriginalFileName() const;
    // Writes the decoded content to the file (whole or not at all); a plain
    // Exception "Не удалось сохранить вложение в файл \"<name>\"" on any failure.
    void SaveToFile(const QString& FileName) const;

private:
    const TMimeMessage& FMessage;
    int FIndex;
};

// A POP3 mailbox: a session, its messages' headers and whole messages.
class TPop3Mail : public TMessageClient
{
public:
    TPop3Mail();
    ~TPop3Mail() override;

    // Connects and logs in (an open session is dropped first).
    void Connect(const QString& host, const QString& username, const QString& password);
    void Connect();
    // Ends the session with QUIT, so that the server removes the messages marked
    // for deletion; frees the messages.
    void Disconnect();

    // The number of messages read by ReceiveHeaders; before that, the server's count (STAT).
    int MessageCount();
    // True when the server holds a message.
    bool CheckMessages();
    // Reads the messages' lasting names (UIDL, where the server has it) and the
    // header of every message (TOP n 0), each followed by a NOOP.
    void ReceiveHeaders();
    // Reads the whole message (RETR index + 1) into the list's item, then a NOOP.
    void ReceiveMessage(int index);
    // Marks the message for deletion (DELE index + 1), then a NOOP.
    void DeleteMessage(int index);
    // Frees the messages read.
    void ClearMessageList();
    TPop3Message* Messages(int index) const;

    TMailConnection* GetClient() const override { return FPop3.get(); }

private:
    TMailConnection& Session() const;
    // Sends the command; the "+OK" line, or EMailReplyError with the server's "-ERR" line.
    QByteArray Command(const QByteArray& line);
    // The same followed by the multi-line answer, dot-stuffing undone.
    QByteArray MultiLine(const QByteArray& line);
    int Stat();
    // The UIDL of each message by its number; empty when the server refuses the command.
    QStringList Uidls(int count);

    std::unique_ptr<TMailConnection> FPop3;
    std::vector<std::unique_ptr<TPop3Message>> FMessageList;
    bool FRecieved = false;
};

// An SMTP server's session for sending messages.
class TSMTPMail : public TMessageClient
{
public:
    TSMTPMail();
    ~TSMTPMail() override;

    const QString& SenderName() const { return FSenderName; }
    void SetSenderName(const QString& value) { FSenderName = value; }
    const QString& SenderAddress() const { return FSenderAddress; }
    void SetSenderAddress(const QString& value) { FSenderAddress = value; }
    // The server wants the user to log in: only then is AUTH sent.
    bool CheckAuthenticity() const { return FCheckAuthenticity; }
    void SetCheckAuthenticity(bool value) { FCheckAuthenticity = value; }

    // Connects (an open session is dropped first) and logs in when CheckAuthenticity.
    void Connect(const QString& host, const QString& username, const QString& password, bool CheckAuthenticity);
    void Connect();
    // Ends the session with QUIT; a session that broke is let go without a word.
    void Disconnect();

    // Sends one message from the sender to the recipients (a list separated by
    // "," or ";") with the body, the subject and the files attached in order,
    // each under the display name of the same index when those are given.
    // CharSet and ContentType of the body when not empty; QuotedPrintable encodes it so.
    void SendMessage(const QString& Recipient, const QString& Body, const QString& Subj, const QStringList& AttachFiles,
                     const QString& CharSet, const QString& ContentType, bool QuotedPrintable,
                     const QStringList* AttachFileDisplayNames = nullptr);
    // Sends a message made already, with the envelope's sender and recipients.
    void SendMime(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& message);

    TMailConnection* GetClient() const override { return FSMTP.get(); }

private:
    // The server's reply to the line (all its lines); EMailReplyError unless its code is one expected.
    QByteArray Command(const QByteArray& line, std::initializer_list<int> expected);
    QByteArray Reply(const QByteArray& command, std::initializer_list<int> expected);

    std::unique_ptr<TMailConnection> FSMTP;
    QString FSenderName;
    QString FSenderAddress;
    bool FCheckAuthenticity = false;
};
