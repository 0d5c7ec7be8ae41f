/*
 * Turns mailbox operations into IMAP command lines and the untagged responses into plain
 * structures. The operations send their commands through Run, which hands them to RunOnce and
 * repeats them on a fresh connection if the old one was lost unanswered. Select must come before
 * the UID commands, since those act on whatever mailbox the server has selected. m_selected
 * remembers that mailbox for a reconnect, while the capability list belongs to one connection and
 * is read on demand.
 */
#include "exchange/mail/ImapSession.h"

#include "exchange/mail/ImapResponse.h"
#include "exchange/mail/MailErrors.h"

#include <algorithm>

bool TImapMailbox::Has(const char* attribute) const
{
    return Attributes.contains(QString::fromLatin1(attribute), Qt::CaseInsensitive);
}

namespace {

// Works on its own copy, so the caller's endpoint keeps its protocol whatever it was; the copy
// goes into m_endpoint and serves later reconnects too.
TMailEndpoint ImapEndpoint(TMailEndpoint endpoint)
{
    endpoint.Protocol = TMailProtocol::mpIMAP;
    return endpoint;
}

} // namespace

TImapSession::TImapSession(const TMailEndpoint& endpoint)
    : m_endpoint(ImapEndpoint(endpoint)), m_connection(std::make_unique<TMailConnection>(m_endpoint))
{
}

TImapSession::~TImapSession()
{
    try {
        // Run passes a connection failure of LOGOUT straight on, so destruction does not log in
        // again merely to leave. The catch is needed because an exception must not escape a
        // destructor.
        Run("LOGOUT");
    } catch (...) {
        // The server may have gone already; the connection is dropped all the same.
    }
}

QList<TImapResponse> TImapSession::Run(const QByteArray& command, const QByteArray* literal)
{
    bool answered = false;
    try {
        return RunOnce(command, literal, answered);
    } catch (const EMailConnectError&) {
        // Once something other than BYE has arrived, the command may have taken effect, and
        // repeating it could, for example, store an appended message twice.
        if (answered || command == "LOGOUT")
            throw;
    }
    // The server let the connection go while it lay idle: log in afresh.
    m_connection = std::make_unique<TMailConnection>(m_endpoint);
    // Capabilities were announced on the lost connection, so HasCapability has to ask the new one.
    m_capabilitiesRead = false;
    m_capabilities.clear();
    // A new connection has no mailbox selected, and a repeated UID command would fail without one.
    // A SELECT command brings its own mailbox. A failure here or in the repeat below goes to the
    // caller, with no third attempt.
    if (!m_selected.isEmpty() && !command.startsWith("SELECT ")) {
        bool selectAnswered = false;
        RunOnce("SELECT " + ImapQuoted(m_selected), nullptr, selectAnswered);
    }
    answered = false;
    return RunOnce(command, literal, answered);
}

QList<TImapResponse> TImapSession::RunOnce(const QByteArray& command, const QByteArray* literal, bool& answered)
{
    // The first command gets "Z0001", the twelfth "Z0012"; after 9999 the number simply grows
    // longer. The counter runs on across reconnects.
    const QByteArray tag = "Z" + QByteArray::number(++m_tag).rightJustified(4, '0');
    m_connection->Send(tag + ' ' + command + "\r\n");
    QList<TImapResponse> untagged;
    // Without a literal this starts as true, so a stray "+" is skipped instead of dereferencing a
    // null pointer.
    bool literalSent = literal == nullptr;
    for (;;) {
        TImapResponse response = ParseImapResponse(ReadImapResponse(*m_connection));
        // A farewell says nothing of the command: the server is going.
        answered = answered || response.Status != "BYE";
        if (response.Tag == "+") {
            if (!literalSent) {
                // The line end after the literal's bytes closes the command; the server's tagged
                // answer follows only then.
                m_connection->Send(*literal + "\r\n");
                literalSent = true;
            }
            continue;
        }
        if (response.Tag == tag) {
            // NO and BAD both end here, and the untagged responses gathered so far are dropped.
            // The command is cut to 200 bytes and the answer to 400 to keep the message short; a
            // literal is never part of it.
            if (response.Status != "OK")
                throw EMailReplyError(QString::fromUtf8(command.left(200)) + QStringLiteral(": ") +
                                      QString::fromUtf8(response.Status + ' ' + response.Text.left(400)));
            return untagged;
        }
        // Raised as a connection error so that Run can reconnect. For LOGOUT a BYE is the normal
        // course, and the loop goes on to the tagged answer.
        if (response.Status == "BYE" && !command.startsWith("LOGOUT"))
            throw EMailConnectError(QStringLiteral("Сервер IMAP %1 закрыл сеанс: %2")
                                        .arg(m_connection->Host(), QString::fromUtf8(response.Text.left(400))));
        untagged.append(std::move(response));
    }
}

bool TImapSession::HasCapability(const char* name)
{
    if (!m_capabilitiesRead) {
        // "* CAPABILITY IMAP4rev1 UIDPLUS" is kept as "IMAP4REV1" and "UIDPLUS"; the name asked
        // for is also put in upper case, so case does not matter.
        for (const TImapResponse& r : Run("CAPABILITY"))
            if (!r.Data.isEmpty() && r.Data[0].isAtom("CAPABILITY"))
                for (qsizetype i = 1; i < r.Data.size(); ++i)
                    m_capabilities.append(r.Data[i].text.toUpper());
        // Set only after Run has returned: if it throws, the next call asks again.
        m_capabilitiesRead = true;
    }
    return m_capabilities.contains(QByteArray(name).toUpper());
}

QList<TImapMailbox> TImapSession::List()
{
    QList<TImapMailbox> mailboxes;
    for (const TImapResponse& r : Run("LIST \"\" \"*\"")) {
        // In "* LIST (\Sent) "/" "Outbox"" the values are the word, the attribute list, the
        // hierarchy delimiter and the name; the delimiter is not used.
        if (r.Data.size() < 4 || !r.Data[0].isAtom("LIST"))
            continue;
        TImapMailbox mailbox;
        for (const TImapValue& attribute : r.Data[1].items)
            mailbox.Attributes << QString::fromLatin1(attribute.text);
        mailbox.Name = r.Data[3].text;
        mailboxes.append(mailbox);
    }
    return mailboxes;
}

void TImapSession::Create(const QByteArray& mailbox) { Run("CREATE " + ImapQuoted(mailbox)); }

TImapMailboxState TImapSession::Select(const QByteArray& mailbox)
{
    TImapMailboxState state;
    // A failed SELECT leaves the server with no mailbox selected, so the old name is forgotten
    // first and the new one is kept only on success.
    m_selected.clear();
    const QList<TImapResponse> responses = Run("SELECT " + ImapQuoted(mailbox));
    m_selected = mailbox;
    for (const TImapResponse& r : responses) {
        if (r.Status == "OK") {
            // "[UIDVALIDITY 3857529045]" gives two words, and the number needs the full unsigned
            // 32-bit range. UidValidity stays 0 when the server does not send it.
            const QList<QByteArray> code = ImapResponseCode(r.Text);
            if (code.size() >= 2 && qstricmp(code[0].constData(), "UIDVALIDITY") == 0)
                state.UidValidity = code[1].toUInt();
        } else if (r.Data.size() >= 2 && r.Data[1].isAtom("EXISTS")) {
            // In "* 172 EXISTS" the count comes before the word. A value that is not a number
            // reads as -1 and becomes 0.
            state.Exists = quint32(qMax<qint64>(0, r.Data[0].number()));
        }
    }
    return state;
}

TImapStatus TImapSession::Status(const QByteArray& mailbox)
{
    TImapStatus status;
    for (const TImapResponse& r : Run("STATUS " + ImapQuoted(mailbox) + " (MESSAGES UNSEEN)")) {
        if (r.Data.size() < 3 || !r.Data[0].isAtom("STATUS"))
            continue;
        const QList<TImapValue>& items = r.Data[2].items;
        // The list alternates names and values, as in "(MESSAGES 231 UNSEEN 4)"; a last name
        // without a value is left out.
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            if (items[i].isAtom("MESSAGES"))
                status.Messages = int(items[i + 1].number());
            else if (items[i].isAtom("UNSEEN"))
                status.Unseen = int(items[i + 1].number());
        }
    }
    return status;
}

// The criteria go into the command as they are, so the caller must supply valid IMAP search
// syntax.
QList<quint32> TImapSession::UidSearch(const QByteArray& criteria)
{
    QList<quint32> uids;
    for (const TImapResponse& r : Run("UID SEARCH " + criteria)) {
        if (r.Data.isEmpty() || !r.Data[0].isAtom("SEARCH"))
            continue;
        for (qsizetype i = 1; i < r.Data.size(); ++i)
            if (r.Data[i].number() > 0)
                uids.append(quint32(r.Data[i].number()));
    }
    // unique drops only neighbouring duplicates, hence the sort before it: 7, 3, 7 becomes 3, 7, 7
    // and then 3, 7.
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return uids;
}

QList<TImapMessageData> TImapSession::UidFetch(const QList<quint32>& uids, bool whole)
{
    // An empty UID set is not valid IMAP, so nothing is sent.
    if (uids.isEmpty())
        return {};
    QByteArray set;
    for (quint32 uid : uids)
        set += (set.isEmpty() ? "" : ",") + QByteArray::number(uid);
    const QByteArray items = whole ? "(UID FLAGS INTERNALDATE RFC822.SIZE BODY.PEEK[])"
                                   : "(UID FLAGS INTERNALDATE RFC822.SIZE BODY.PEEK[HEADER])";
    // The server answers a BODY.PEEK request under the plain BODY name, so this is the name to
    // look for.
    const char* section = whole ? "BODY[]" : "BODY[HEADER]";
    QList<TImapMessageData> fetched;
    for (const TImapResponse& r : Run("UID FETCH " + set + ' ' + items)) {
        if (r.Data.size() < 3 || !r.Data[1].isAtom("FETCH"))
            continue;
        TImapMessageData data;
        bool hasSection = false;
        const QList<TImapValue>& pairs = r.Data[2].items;
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            const TImapValue& name = pairs[i];
            const TImapValue& value = pairs[i + 1];
            if (name.isAtom("UID")) {
                data.Uid = quint32(qMax<qint64>(0, value.number()));
            } else if (name.isAtom("FLAGS")) {
                for (const TImapValue& flag : value.items)
                    data.Flags << QString::fromLatin1(flag.text);
            } else if (name.isAtom("INTERNALDATE")) {
                data.InternalDate = ParseImapDate(value.text);
            } else if (name.isAtom("RFC822.SIZE")) {
                data.Size = value.number();
            } else if (name.isAtom(section)) {
                (whole ? data.Whole : data.Header) = value.text;
                hasSection = true;
            }
        }
        // Flag changes the server reports of its own accord carry no section.
        if (data.Uid != 0 && hasSection)
            fetched.append(data);
    }
    // Servers may answer in any order. Asking for 9, 4, 7 when 7 is gone gives 9, 4; of two
    // answers for one UID the first is taken.
    QList<TImapMessageData> ordered;
    for (quint32 uid : uids)
        for (const TImapMessageData& data : fetched)
            if (data.Uid == uid) {
                ordered.append(data);
                break;
            }
    return ordered;
}

void TImapSession::UidStoreFlags(quint32 uid, bool add, const QByteArray& flags)
{
    // The parentheses are added here, so flags come bare, unlike those given to Append. SILENT
    // asks the server not to send the new flags back.
    Run("UID STORE " + QByteArray::number(uid) + (add ? " +FLAGS.SILENT (" : " -FLAGS.SILENT (") + flags + ')');
}

void TImapSession::UidExpunge(quint32 uid)
{
    // Expunging removes only messages marked \Deleted, so the mark has to come first. UID EXPUNGE
    // belongs to the UIDPLUS extension; plain EXPUNGE takes no UID.
    UidStoreFlags(uid, true, "\\Deleted");
    Run(HasCapability("UIDPLUS") ? "UID EXPUNGE " + QByteArray::number(uid) : QByteArray("EXPUNGE"));
}

void TImapSession::Append(const QByteArray& mailbox, const QByteArray& flags, const QByteArray& message)
{
    // The size is in bytes: a message of 310 bytes is announced as "{310}", and RunOnce sends it
    // after the server's "+".
    Run("APPEND " + ImapQuoted(mailbox) + ' ' + flags + " {" + QByteArray::number(message.size()) + '}', &message);
}

std::unique_ptr<TImapSession> OpenImapSession(const TMailEndpoint& endpoint)
{
    return std::make_unique<TImapSession>(endpoint);
}
