#pragma once

#include "exchange/mail/ImapResponse.h"
#include "exchange/mail/MailConnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

// The IMAP commands the mail store needs, on one logged-in session. Mailbox
// names are the server's own (modified UTF-7 as LIST gives them). A command the
// server refuses raises EMailReplyError with the command and the server's
// answer; a broken session EMailConnectError (MailErrors.h).

struct TImapMailbox
{
    QByteArray Name;
    // The name attributes, special-use ones included ("\Sent", "\Trash").
    QStringList Attributes;

    bool Has(const char* attribute) const;
};

// A message as FETCH gave it; Header or Whole as asked for.
struct TImapMessageData
{
    quint32 Uid = 0;
    QStringList Flags;
    QDateTime InternalDate;
    qint64 Size = 0;
    QByteArray Header;
    QByteArray Whole;
};

struct TImapMailboxState
{
    quint32 Exists = 0;
    quint32 UidValidity = 0;
};

struct TImapStatus
{
    int Messages = 0;
    int Unseen = 0;
};

// The session as the mail store sees it; tests put a fake in its place.
class IImapConnection
{
public:
    virtual ~IImapConnection() = default;
    // Every mailbox (LIST "" "*").
    virtual QList<TImapMailbox> List() = 0;
    virtual void Create(const QByteArray& mailbox) = 0;
    // Selects the mailbox for the commands below.
    virtual TImapMailboxState Select(const QByteArray& mailbox) = 0;
    // The numbers of messages and of unseen ones (STATUS).
    virtual TImapStatus Status(const QByteArray& mailbox) = 0;
    // The UIDs of the selected mailbox's messages that meet the criteria, ascending.
    virtual QList<quint32> UidSearch(const QByteArray& criteria) = 0;
    // UID, flags, arrival time, size and the header (or the whole message) of
    // the messages, without setting \Seen; in the order of uids, those that exist.
    virtual QList<TImapMessageData> UidFetch(const QList<quint32>& uids, bool whole) = 0;
    // Adds or removes flags ("\Seen") of one message.
    virtual void UidStoreFlags(quint32 uid, bool add, const QByteArray& flags) = 0;
    // Removes one message from the selected mailbox.
    virtual void UidExpunge(quint32 uid) = 0;
    // Stores a message in the mailbox with the flags ("(\Seen)").
    virtual void Append(const QByteArray& mailbox, const QByteArray& flags, const QByteArray& message) = 0;
};

// The session with the endpoint's server: LOGOUT when it is destroyed. A
// session kept between runs outlives the server's patience: when the server has
// dropped the connection before answering a command, the session logs in again,
// selects the mailbox it had selected and sends the command once more.
class TImapSession : public IImapConnection
{
public:
    // Connects and logs in.
    explicit TImapSession(const TMailEndpoint& endpoint);
    ~TImapSession() override;

    QList<TImapMailbox> List() override;
    void Create(const QByteArray& mailbox) override;
    TImapMailboxState Select(const QByteArray& mailbox) override;
    TImapStatus Status(const QByteArray& mailbox) override;
    QList<quint32> UidSearch(const QByteArray& criteria) override;
    QList<TImapMessageData> UidFetch(const QList<quint32>& uids, bool whole) override;
    void UidStoreFlags(quint32 uid, bool add, const QByteArray& flags) override;
    void UidExpunge(quint32 uid) override;
    void Append(const QByteArray& mailbox, const QByteArray& flags, const QByteArray& message) override;

    // True when the server announced the capability (asked once).
    bool HasCapability(const char* name);

private:
    // Runs one command (with a literal sent after the server's go-ahead) and
    // answers the untagged responses that came with it; a connection the server
    // dropped before answering is made again once.
    QList<TImapResponse> Run(const QByteArray& command, const QByteArray* literal = nullptr);
    // The same on the connection as it is; sets answered once the server has said something.
    QList<TImapResponse> RunOnce(const QByteArray& command, const QByteArray* literal, bool& answered);

    TMailEndpoint m_endpoint;
    std::unique_ptr<TMailConnection> m_connection;
    QByteArray m_selected;
    int m_tag = 0;
    QList<QByteArray> m_capabilities;
    bool m_capabilitiesRead = false;
};

// Connects and logs in to the IMAP server of the endpoint.
std::unique_ptr<TImapSession> OpenImapSession(const TMailEndpoint& endpoint);
