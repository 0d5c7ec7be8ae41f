/*
 * Presents IMAP mailboxes, their messages and attachments as MAPI-like objects with properties.
 * Reading a property looks first at values written locally, then at the parsed message, and asks
 * the server for the whole message only when a body or an attachment is needed. New messages live
 * in a folder's staged list until they are submitted, deleted or destroyed; Submit composes them,
 * sends them by SMTP and may append a copy to the sent folder. Folders, messages and attachments
 * refer to each other by plain pointers, so the order of destruction matters. Server work runs
 * through ServerCall with a context text for error reports.
 */
#include "exchange/mail/ObjRecU.h"

#include "core/Clock.h"
#include "exchange/mail/mailUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <algorithm>

namespace {

const QString kImap = QStringLiteral("IMAP");
const QString kSmtp = QStringLiteral("SMTP");
// The number of messages asked for in one fetch: 25 unread messages take three fetches, of 10, 10
// and 5.
constexpr int kUnreadBatch = 10;

QString FileNamePart(const QString& path)
{
    // Names from Windows keep their "\" folders.
    QString name = path;
    // Outside Windows QFileInfo splits only at "/", so without this "C:\docs\a.txt" would come
    // back whole instead of as "a.txt".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

// Repeats the pass until no prefix is found, because prefixes come in any order. "Fwd: Re: Plan"
// loses "Fwd:" in the first pass and "Re:" in the second, and the third finds nothing and ends the
// loop.
QString WithoutReplyPrefixes(const QString& subject)
{
    static const char* const prefixes[] = {"re:", "fw:", "fwd:"};
    QString s = subject.trimmed();
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* prefix : prefixes)
            if (s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
                s = s.mid(int(qstrlen(prefix))).trimmed();
                stripped = true;
            }
    }
    return s;
}

// Any other value, or no header at all, counts as normal.
TMessageImportance ImportanceOf(const TMimeMessage& message)
{
    const QString value = message.Header("Importance").toLower();
    if (value == QLatin1String("high"))
        return TMessageImportance::miHigh;
    if (value == QLatin1String("low"))
        return TMessageImportance::miLow;
    return TMessageImportance::miNormal;
}

// Items are only trimmed, not parsed, so each address is kept as written. Blank items, such as the
// one after a trailing ";", are skipped.
QList<TMAPIRecipient> ParseRecipients(const QString& value, const QString& addrType)
{
    QList<TMAPIRecipient> recipients;
    for (const QString& part : value.split(QLatin1Char(';'))) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            recipients.append({address, addrType});
    }
    return recipients;
}

// Names just the methods whose content SaveToFile cannot write. Null therefore means "may be
// saved", and a new method that carries no bytes has to be added here.
const char* AttachMethodName(int method)
{
    switch (method) {
    case ATTACH_BY_REF_ONLY:
        return "ATTACH_BY_REF_ONLY";
    case ATTACH_BY_REF_RESOLVE:
        return "ATTACH_BY_REF_RESOLVE";
    case ATTACH_BY_REFERENCE:
        return "ATTACH_BY_REFERENCE";
    case ATTACH_EMBEDDED_MSG:
        return "ATTACH_EMBEDDED_MSG";
    case NO_ATTACHMENT:
        return "NO_ATTACHMENT";
    default:
        return nullptr;
    }
}

// Keeps the interface alive during long reads. It does nothing outside the application's main
// thread or without an application object. Event handlers run inside this call, so callers must
// expect other code to have run when it returns.
void ProcessPendingEvents()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
}

} // namespace

// Reads a list of file names separated by commas, semicolons or blanks; names containing blanks
// need quotes. The text a.txt, "my file.txt" gives two items, a.txt and my file.txt, while my
// file.txt without quotes gives my and file.txt.
QStringList SplitDelimitedFileList(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char(';'));
    QStringList items;
    qsizetype p = 0;
    const qsizetype n = s.size();
    // Tabs and line breaks count as blanks too. The bounds check inside lets the loops below run
    // up to the end of the text without one of their own.
    auto blank = [&](qsizetype i) { return i < n && s[i].unicode() >= 1 && s[i].unicode() <= ' '; };
    while (blank(p))
        ++p;
    while (p < n) {
        QString item;
        if (s[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (s[p] == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote character, so "a""b"
                    // reads as a"b. A single one closes the item, and an item that is never closed
                    // runs to the end of the text.
                    if (p + 1 < n && s[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && s[p].unicode() > ' ' && s[p] != QLatin1Char(';'))
                ++p;
            item = s.mid(start, p - start);
        }
        // Empty items, from "" or from two separators in a row, are left out.
        if (!item.isEmpty())
            items << item;
        while (blank(p))
            ++p;
        if (p < n && s[p] == QLatin1Char(';')) {
            do
                ++p;
            while (blank(p));
        }
    }
    return items;
}

// --- TMapiFolder ---

TMapiFolder::TMapiFolder(TMAPIMsgStore* owner, QByteArray mailbox)
    : TMAPIEntity(TMAPIEntityKind::meFolder), FMsgStore(owner), FMailbox(std::move(mailbox))
{
    // Messages build their entry IDs on this one, so it has to be set before any message is made.
    // A mailbox INBOX gets the store's ID followed by "/INBOX".
    SetEntryID(FMsgStore->EntryID() + (IsStaging() ? QByteArray("#outbox") : QByteArray("/") + FMailbox));
}

// An empty mailbox name marks the folder as staging: it exists only in memory and has no
// counterpart on the server.
std::unique_ptr<TMapiFolder> TMapiFolder::Staging(TMAPIMsgStore* owner)
{
    return std::make_unique<TMapiFolder>(owner, QByteArray());
}

TMapiFolder::~TMapiFolder()
{
    // Messages that outlive the folder lose it.
    for (TMAPIMessage* message : FStaged)
        message->FFolder = nullptr;
}

IImapConnection& TMapiFolder::IFolder() const { return FMsgStore->IStore(); }

// UID commands act on the selected mailbox, so this has to run before them. It also records the
// UIDVALIDITY that messages created afterwards put into their entry IDs.
void TMapiFolder::SelectMailbox(const QString& context)
{
    FUidValidity = ServerCall(kImap, context, [&] { return IFolder().Select(FMailbox); }).UidValidity;
}

QVariant TMapiFolder::ReadProp(quint32 tag) const
{
    // A value written locally hides the computed one.
    if (HasWritten(tag))
        return TMAPIEntity::ReadProp(tag);
    switch (tag) {
    case PR_DISPLAY_NAME:
        return IsStaging() ? QStringLiteral("Outbox") : QString::fromUtf8(FMailbox);
    case PR_SUBFOLDERS:
        return false;
    case PR_CONTENT_COUNT:
    case PR_CONTENT_UNREAD: {
        // The staging folder has no mailbox to ask about, so it counts its staged messages and
        // reports none as unread.
        if (IsStaging())
            return tag == PR_CONTENT_COUNT ? int(FStaged.size()) : 0;
        // ServerCall is not const, while reading a property is. The counts come from STATUS, which
        // leaves the selected mailbox as it is.
        auto* self = const_cast<TMapiFolder*>(this);
        const TImapStatus status = self->ServerCall(kImap, tag == PR_CONTENT_COUNT ? QString::fromLatin1(MAPIContext::MessageCount)
                                                                                   : QString::fromLatin1(MAPIContext::UnreadCount),
                                                    [&] { return IFolder().Status(FMailbox); });
        return tag == PR_CONTENT_COUNT ? status.Messages : status.Unseen;
    }
    default:
        return TMAPIEntity::ReadProp(tag);
    }
}

std::unique_ptr<TMAPIMessage> TMapiFolder::CreateMessage(const QString& Recipts, const QString& Body,
                                                         const QString& Subj, const QString& Files)
{
    // The message stages itself in its constructor. If a file below cannot be attached, the
    // exception destroys the message, and its destructor takes it off the staged list again.
    auto message = std::make_unique<TMAPIMessage>(this);
    message->SetSubject(Subj);
    message->SetBody(Body);
    message->SetRecipients(Recipts);
    if (!Files.isEmpty())
        message->AddAttaches(Files);
    return message;
}

std::unique_ptr<TMAPIMessage> TMapiFolder::CreateMessageProtocol(IAddrBook*, const QString& Protocol,
                                                                 const QString& Recipts, const QString& Body,
                                                                 const QString& Subj, const QString& Files)
{
    auto message = std::make_unique<TMAPIMessage>(this);
    message->SetSubject(Subj);
    message->SetBody(Body);
    // A new message has no recipients yet, so adding them here has the effect of setting them. The
    // address book is not used.
    message->SetReciverProtocol(Protocol, Recipts, nullptr);
    if (!Files.isEmpty())
        message->AddAttaches(Files);
    return message;
}

// A new message exists only here, so taking it off the staged list is all there is to do; a
// received one is removed on the server by its UID. In both cases the object itself stays with its
// owner.
void TMapiFolder::DeleteMessage(TMAPIMessage* aMsg)
{
    if (!aMsg)
        return;
    if (aMsg->IsNew()) {
        Unstage(aMsg);
        return;
    }
    SelectMailbox(QString::fromLatin1(MAPIContext::DeleteMessage));
    ServerCall(kImap, QString::fromLatin1(MAPIContext::DeleteMessage), [&] { IFolder().UidExpunge(aMsg->Uid()); });
}

// Searches for unseen UIDs and then fetches them in batches without their bodies. The caller owns
// the messages, but they keep pointing at this folder, which must outlive any later fetch or flag
// change.
std::vector<std::unique_ptr<TMAPIMessage>> TMapiFolder::GetUnreadMessages()
{
    std::vector<std::unique_ptr<TMAPIMessage>> list;
    if (IsStaging())
        return list;
    SelectMailbox(QString::fromLatin1(MAPIContext::GetUnreadMessages));
    const QList<quint32> uids = ServerCall(kImap, QString::fromLatin1(MAPIContext::GetUnreadRestrict),
                                           [&] { return IFolder().UidSearch("UNSEEN"); });
    for (qsizetype start = 0; start < uids.size(); start += kUnreadBatch) {
        // mid shortens the last batch to what is left.
        const QList<quint32> batch = uids.mid(start, kUnreadBatch);
        const QList<TImapMessageData> rows =
            ServerCall(kImap, QString::fromLatin1(MAPIContext::QueryRows).arg(kUnreadBatch),
                       [&] { return IFolder().UidFetch(batch, false); });
        for (const TImapMessageData& row : rows) {
            auto message = std::make_unique<TMAPIMessage>(this, row);
            // Another mail client may read a message between the search and the fetch, so the
            // freshly fetched flags decide.
            if (message->Unread())
                list.push_back(std::move(message));
            ProcessPendingEvents();
        }
    }
    return list;
}

// The list does not own its messages. Each message enters it on construction and must leave it
// before it is destroyed.
void TMapiFolder::Stage(TMAPIMessage* message) { FStaged.push_back(message); }

void TMapiFolder::Unstage(TMAPIMessage* message)
{
    // Does nothing for a message that is not in the list, so Submit or DeleteMessage may unstage
    // it and the destructor may do so again.
    FStaged.erase(std::remove(FStaged.begin(), FStaged.end(), message), FStaged.end());
}

// --- TMAPIMessage ---

TMAPIMessage::TMAPIMessage(TMapiFolder* aFolder, const TImapMessageData& data)
    : TMAPIEntity(TMAPIEntityKind::meMessage), FFolder(aFolder), FMsgStore(aFolder->MsgStore()),
      FSession(FMsgStore->Session()), FUid(data.Uid), FMailbox(aFolder->Mailbox()),
      FUidValidity(aFolder->UidValidity()), FFlags(data.Flags),
      FInternalDate(data.InternalDate), FHeader(data.Whole.isEmpty() ? data.Header : data.Whole)
{
    // When the fetch already brought the whole message, it is kept, and WholeMessage has no need
    // to ask the server again.
    if (!data.Whole.isEmpty())
        FWhole = std::make_unique<TMimeMessage>(data.Whole);
    // UIDs are unique only within one UIDVALIDITY, so both are part of the ID: validity 7 and UID
    // 42 add "/7/42" to the folder's ID. Compare relies on this.
    SetEntryID(aFolder->EntryID() + '/' + QByteArray::number(aFolder->UidValidity()) + '/' + QByteArray::number(FUid));
}

TMAPIMessage::TMAPIMessage(TMapiFolder* aFolder)
    : TMAPIEntity(TMAPIEntityKind::meMessage), FFolder(aFolder), FMsgStore(aFolder->MsgStore()),
      FSession(FMsgStore->Session())
{
    // Lets the folder clear FFolder if it is destroyed first; the destructor below undoes the
    // registration.
    FFolder->Stage(this);
    // A new message is editable: its class is that of a note.
    if (GetLongProp(PR_ACCESS_LEVEL) == MAPI_MODIFY)
        SetMessageClass(QStringLiteral("IPM.Note"));
}

TMAPIMessage::~TMAPIMessage()
{
    // Attachments point back to the message, so they are destroyed while it is still whole.
    FAttaches.clear();
    // FFolder is null when the folder has gone first, and there is no list left to leave.
    if (FFolder && IsNew())
        FFolder->Unstage(this);
}

// Fetches the complete message on first use and keeps it, so later reads of the body and the
// attachments cost no server call. For a new message it answers the empty FHeader, since nothing
// has been received.
const TMimeMessage& TMAPIMessage::WholeMessage(const QString& context) const
{
    if (IsNew())
        return FHeader;
    if (!FWhole) {
        auto* self = const_cast<TMAPIMessage*>(this);
        // Without its folder the message cannot be selected on the server any more. Content
        // fetched earlier is still readable, because this check is reached only when FWhole is
        // empty.
        if (!FFolder)
            RaiseMAPIResult(MAPI_E_NOT_FOUND, context);
        FFolder->SelectMailbox(context);
        const QList<TImapMessageData> rows =
            self->ServerCall(kImap, context, [&] { return FFolder->IFolder().UidFetch({FUid}, true); });
        // No rows means the server no longer has this UID, for example because the message was
        // deleted elsewhere.
        if (rows.isEmpty())
            RaiseMAPIResult(MAPI_E_NOT_FOUND, context);
        FWhole = std::make_unique<TMimeMessage>(rows.first().Whole);
    }
    return *FWhole;
}

QVariant TMAPIMessage::ReadProp(quint32 tag) const
{
    // A new message knows only what was written to it, apart from its access level, flags and
    // attachment state, which are worked out below.
    if (HasWritten(tag) || (IsNew() && tag != PR_ACCESS_LEVEL && tag != PR_MESSAGE_FLAGS && tag != PR_HASATTACH &&
                            tag != PR_ENTRYID))
        return TMAPIEntity::ReadProp(tag);
    switch (tag) {
    case PR_ACCESS_LEVEL:
        return IsNew() ? MAPI_MODIFY : 0;
    case PR_MESSAGE_FLAGS:
        // A new message counts as read and unsent, and the attachment bit follows the list as it
        // is now.
        if (IsNew())
            return MSGFLAG_READ | MSGFLAG_UNSENT | (FAttaches.empty() ? 0 : MSGFLAG_HASATTACH);
        // Only the read state is reported for received messages. Attachments are left to
        // PR_HASATTACH, which may have to fetch the whole message.
        return FFlags.contains(QStringLiteral("\\Seen"), Qt::CaseInsensitive) ? MSGFLAG_READ : 0;
    case PR_HASATTACH:
        if (IsNew())
            return !FAttaches.empty();
        return WholeMessage(QString::fromLatin1(MAPIContext::GetHasAttach)).AttachmentCount() > 0;
    case PR_SUBJECT:
    case PR_DISPLAY_NAME:
        return FHeader.Subject();
    case PR_NORMALIZED_SUBJECT:
        return WithoutReplyPrefixes(FHeader.Subject());
    case PR_SENT_REPRESENTING_EMAIL_ADDRESS:
        return FHeader.FromAddress();
    case PR_SENDER_EMAIL_ADDRESS:
    case PR_SMTP_ADDRESS: {
        const QString sender = FHeader.SenderAddress();
        // Mail normally carries Sender only when it differs from From, so From stands in for a
        // missing one.
        return sender.isEmpty() ? FHeader.FromAddress() : sender;
    }
    case PR_MESSAGE_DELIVERY_TIME:
        // An invalid date is answered as an empty variant, so the property reads as absent instead
        // of as a wrong time.
        return FInternalDate.isValid() ? QVariant(FInternalDate) : QVariant();
    case PR_CLIENT_SUBMIT_TIME: {
        const QDateTime date = FHeader.Date();
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case PR_BODY:
        return WholeMessage(QString::fromLatin1(MAPIContext::GetBody)).BodyText();
    case PR_MESSAGE_CLASS:
        return QStringLiteral("IPM.Note");
    case PR_IMPORTANCE:
        return int(ImportanceOf(FHeader));
    case PR_TRANSPORT_MESSAGE_HEADERS:
        return QString::fromUtf8(FHeader.HeaderBlock());
    default:
        return TMAPIEntity::ReadProp(tag);
    }
}

// Gives 14 digits without separators, or an empty text when the time is not known.
QString TMAPIMessage::Received() const
{
    const QDateTime time = RecieveTime();
    return time.isValid() ? time.toString(QStringLiteral("ddMMyyyyHHmmss")) : QString();
}

QString TMAPIMessage::SubmitTime() const
{
    const QDateTime time = GetTimeProp(PR_CLIENT_SUBMIT_TIME);
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

void TMAPIMessage::SetUnread(bool value)
{
    if (IsNew()) {
        // No server copy exists yet, so the read bit is changed in the message's own flags.
        SetFlags(value ? (Flags() & ~MSGFLAG_READ) : (Flags() | MSGFLAG_READ));
        return;
    }
    if (!FFolder)
        RaiseMAPIResult(MAPI_E_NOT_FOUND, QString::fromLatin1(MAPIContext::SetUnread));
    FFolder->SelectMailbox(QString::fromLatin1(MAPIContext::SetUnread));
    // The server comes first: if the call raises, FFlags still shows the old state. UidStoreFlags
    // takes the opposite of value because the flag says "seen", not "unread".
    ServerCall(kImap, QString::fromLatin1(MAPIContext::SetUnread), [&] { FFolder->IFolder().UidStoreFlags(FUid, !value, "\\Seen"); });
    // Removing before adding keeps the flag from appearing twice when a read message is marked
    // read again.
    FFlags.removeAll(QStringLiteral("\\Seen"));
    if (!value)
        FFlags << QStringLiteral("\\Seen");
}

// A received message answers with the To and Cc addresses of its header until its recipients are
// written; from then on the written list replaces them.
QList<TMAPIRecipient> TMAPIMessage::RecipientList() const
{
    if (IsNew() || FRecipientsWritten)
        return FRecipients;
    QList<TMAPIRecipient> recipients;
    for (const QString& address : FHeader.RecipientAddresses())
        recipients.append({address, QStringLiteral("SMTP")});
    return recipients;
}

QString TMAPIMessage::Recipients() const
{
    QStringList addresses;
    for (const TMAPIRecipient& r : RecipientList())
        addresses << r.Address;
    return addresses.join(QLatin1Char(';'));
}

// Replaces the whole list, while SetReciverProtocol adds to it.
void TMAPIMessage::SetRecipients(const QString& value)
{
    FRecipients = ParseRecipients(value, QStringLiteral("SMTP"));
    FRecipientsWritten = true;
}

void TMAPIMessage::SetReciverProtocol(const QString& Protocol, const QString& Value, IAddrBook*)
{
    // The header's recipients are copied before the first addition, because the written list hides
    // them from then on. A message to two addresses thus has three after one is added.
    if (!IsNew() && !FRecipientsWritten) {
        FRecipients = RecipientList();
        FRecipientsWritten = true;
    }
    FRecipients += ParseRecipients(Value, Protocol);
}

void TMAPIMessage::SetImportance(TMessageImportance value)
{
    SetLongProp(PR_IMPORTANCE, int(value));
    SaveChanges();
}

QString TMAPIMessage::SenderSMTPAddress() const { return GetStringProp(PR_SMTP_ADDRESS); }

void TMAPIMessage::SetSaveCopyInSentItems(bool value)
{
    FSaveCopyInSentItems = value;
    TMapiFolder* sent = FMsgStore->SentItems();
    // Without a sent folder the entry ID is cleared even when value is true. Submit tests both the
    // flag and the folder, so no copy is attempted then.
    if (value && sent)
        SetBinProp(int(sent->EntryID().size()), sent->EntryID(), PR_SENTMAIL_ENTRYID);
    else
        SetEntryIDProp(PR_SENTMAIL_ENTRYID, QByteArray());
    SaveChanges();
}

TMAPIAttach* TMAPIMessage::Attaches(int index) const
{
    // The index refers to the current list, which for a received message is filled by
    // RefreshAttaches.
    if (index < 0 || index >= int(FAttaches.size()))
        throw EListError(QStringLiteral("Нет вложения с номером %1").arg(index));
    return FAttaches[size_t(index)].get();
}

bool TMAPIMessage::Compare(const TMAPIMessage* AnotherMessage) const
{
    if (!AnotherMessage || AnotherMessage->FMsgStore != FMsgStore)
        return false;
    // New messages have no UID to tell them apart, so only the same object counts as equal.
    if (IsNew() || AnotherMessage->IsNew())
        return AnotherMessage == this;
    return AnotherMessage->EntryID() == EntryID();
}

// Writes nothing to the server and always reports success; changed properties stay in this object.
bool TMAPIMessage::SaveChanges() { return true; }

// At most cb bytes are taken; a cb beyond the end takes the whole array.
void TMAPIMessage::SetBinProp(int cb, const QByteArray& lpb, quint32 PropTag) { SetEntryIDProp(PropTag, lpb.left(cb)); }

// Puts every recipient into To, whatever its address type, and takes the sender's address from the
// profile. The body type and character set stay at the draft's defaults, plain text in UTF-8.
QByteArray TMAPIMessage::ComposeForSending() const
{
    const TMailProfile& profile = FSession->Profile();
    TMimeDraft draft;
    draft.FromAddress = profile.Address;
    for (const TMAPIRecipient& r : RecipientList())
        draft.To << r.Address;
    draft.Subject = Subject();
    draft.Body = Body();
    draft.Date = Clock::now();
    for (const auto& attach : FAttaches)
        draft.Attachments.append({attach->OriginalFileName(), attach->Content()});
    return ComposeMessage(draft);
}

// Composes first, then sends, then stores the copy. A failure up to and including the sending
// raises and leaves the message staged, so it can be submitted again; a failure after it must not
// look like a failed delivery.
HRESULT TMAPIMessage::Submit()
{
    SetBooleanProp(PR_DELETE_AFTER_SUBMIT, false);
    TMapiFolder* sent = FMsgStore->SentItems();
    if (sent) {
        SetBinProp(int(sent->EntryID().size()), sent->EntryID(), PR_SENTMAIL_ENTRYID);
        // When a sent folder exists, the copy is requested here even if
        // SetSaveCopyInSentItems(false) was called before.
        FSaveCopyInSentItems = true;
    }
    SaveChanges();

    const TMailProfile& profile = FSession->Profile();
    QStringList recipients;
    for (const TMAPIRecipient& r : RecipientList())
        recipients << r.Address;
    // Composed before the connection is made, so a text or attachment that cannot be written stops
    // the process with nothing sent. Running it inside ServerCall reports such a failure in the
    // same way as one from the server.
    const QByteArray message = ServerCall(kSmtp, QString::fromLatin1(MAPIContext::Submit), [&] {
        try {
            return ComposeForSending();
        } catch (const Exception& e) {
            throw EMailReplyError(e.message());
        }
    });
    ServerCall(kSmtp, QString::fromLatin1(MAPIContext::Submit), [&] {
        TSMTPMail smtp;
        smtp.SetCAFile(FSession->CAFile());
        smtp.SetTLS(profile.SmtpTLS);
        smtp.SetSenderAddress(profile.Address);
        try {
            // Authentication is asked for only when the profile has a user name.
            smtp.Connect(profile.SmtpServer(), profile.UserName, profile.Password, !profile.UserName.isEmpty());
            smtp.SendMime(profile.Address, recipients, message);
        } catch (const EMailError&) {
            // Mail errors keep their own type; only the other exceptions are wrapped by the next
            // handler.
            throw;
        } catch (const Exception& e) {
            // The client's connection text, or recipients it cannot take.
            throw EMailReplyError(e.message());
        }
        smtp.Disconnect();
    });
    WriteProp(PR_CLIENT_SUBMIT_TIME, Clock::now().toUTC());
    // Delivered, so the message leaves the staging folder, though the object stays usable.
    if (FFolder)
        FFolder->Unstage(this);

    if (FSaveCopyInSentItems && sent) {
        try {
            // Appends the very bytes that were sent, so the copy has the same Message-ID and date,
            // and marks it as read.
            ServerCall(kImap, QString::fromLatin1(MAPIContext::Submit), [&] { sent->IFolder().Append(sent->Mailbox(), "(\\Seen)", message); });
        } catch (const EMAPIError&) {
            // Logged; sending again would deliver the message twice.
            return MAPI_W_ERRORS_RETURNED;
        }
    }
    return S_OK;
}

TMAPIAttach* TMAPIMessage::AddAttach(const QString& aFileName)
{
    // Checked before anything is added, so a missing file leaves the attachment list as it was.
    if (!QFileInfo(aFileName).isFile())
        throw EMAPIError(QStringLiteral("TMAPIMessage.AddAttach(%1) - file not found").arg(aFileName), MAPI_E_NOT_FOUND);
    if (!IsNew())
        ServerCall(kImap, QString::fromLatin1(MAPIContext::Create), [] {
            throw EMailReplyError(QStringLiteral("Полученное письмо нельзя изменить"));
        });
    auto attach = std::make_unique<TMAPIAttach>(this);
    // The pointer stays good while the list grows, because the vector moves only the unique_ptr
    // and not the attachment. The message remains the owner.
    TMAPIAttach* added = attach.get();
    FAttaches.push_back(std::move(attach));
    added->SetFileName(aFileName);
    // The empty argument makes LoadFromFile use the name set just above.
    added->LoadFromFile(QString());
    SaveChanges();
    return added;
}

// The first file that cannot be attached raises and ends the loop; those before it stay attached.
void TMAPIMessage::AddAttaches(const QString& aFiles)
{
    for (const QString& file : SplitDelimitedFileList(aFiles))
        AddAttach(file);
}

void TMAPIMessage::RefreshAttaches()
{
    // A new message's attachments exist only in this list, so rebuilding it would lose them.
    if (IsNew())
        return;
    // Pointers obtained from Attaches or AddAttach are invalid after this.
    FAttaches.clear();
    const TMimeMessage& whole = WholeMessage(QString::fromLatin1(MAPIContext::GetAttaches1));
    // The index is the attachment's place in the whole message, through which its name, kind and
    // bytes are read later.
    for (int i = 0; i < whole.AttachmentCount(); ++i)
        FAttaches.push_back(std::make_unique<TMAPIAttach>(this, i));
}

// --- TMAPIAttach ---

TMAPIAttach::TMAPIAttach(TMAPIMessage* aMsg, int index)
    : TMAPIEntity(TMAPIEntityKind::meAttach), FMsg(aMsg), FIndex(index)
{
}

TMAPIAttach::TMAPIAttach(TMAPIMessage* aMsg) : TMAPIEntity(TMAPIEntityKind::meAttach), FMsg(aMsg) {}

// A negative FIndex marks an attachment made locally, with its bytes in FContent. Any other index
// refers to the received message, which may be fetched now, and the bytes are decoded anew on each
// call.
QByteArray TMAPIAttach::Content() const
{
    if (FIndex < 0)
        return FContent;
    return FMsg->WholeMessage(QString::fromLatin1(MAPIContext::GetAttaches2)).AttachmentContent(FIndex);
}

QVariant TMAPIAttach::ReadProp(quint32 tag) const
{
    // A local attachment has no received part behind it, so it answers only with the properties
    // written to it.
    if (HasWritten(tag) || FIndex < 0)
        return TMAPIEntity::ReadProp(tag);
    const TMimeMessage& whole = FMsg->WholeMessage(QString::fromLatin1(MAPIContext::GetAttaches2));
    switch (tag) {
    case PR_ATTACH_NUM:
        return FIndex;
    case PR_ATTACH_METHOD:
        switch (whole.AttachmentKind(FIndex)) {
        case TMimeAttachKind::makFile:
            return ATTACH_BY_VALUE;
        case TMimeAttachKind::makEmbeddedMessage:
            return ATTACH_EMBEDDED_MSG;
        case TMimeAttachKind::makExternalBody:
            return ATTACH_BY_REFERENCE;
        }
        return NO_ATTACHMENT;
    case PR_ATTACH_SIZE:
        // The decoded size, not the size in transit: three bytes sent as four base64 characters
        // count as 3. The whole content is decoded to find it.
        return qint64(whole.AttachmentContent(FIndex).size());
    case PR_ATTACH_LONG_FILENAME:
    case PR_ATTACH_FILENAME:
    case PR_DISPLAY_NAME: {
        const QString name = whole.AttachmentFileName(FIndex);
        // A part without a name reads as having no such property, so AnyFileName can go on to the
        // next source.
        return name.isEmpty() ? QVariant() : QVariant(name);
    }
    default:
        return TMAPIEntity::ReadProp(tag);
    }
}

QString TMAPIAttach::OriginalFileName() const
{
    const QString name = GetStringProp(PR_ATTACH_LONG_FILENAME);
    return name.isEmpty() ? GetStringProp(PR_ATTACH_FILENAME) : name;
}

// Name and path properties all get the same text, so no older name is left for AnyFileName to
// find.
void TMAPIAttach::SetOriginalFileName(const QString& value)
{
    for (quint32 tag : {PR_ATTACH_FILENAME, PR_ATTACH_LONG_FILENAME, PR_ATTACH_LONG_PATHNAME, PR_ATTACH_PATHNAME})
        SetStringProp(tag, value);
    SaveChanges(KEEP_OPEN_READWRITE);
}

// Tries the long name, the long path, the short name and the short path, in that order. Paths are
// cut to their last part, so "C:\docs\a.txt" answers "a.txt".
QString TMAPIAttach::AnyFileName() const
{
    QString name = GetStringProp(PR_ATTACH_LONG_FILENAME);
    if (name.isEmpty())
        name = FileNamePart(GetStringProp(PR_ATTACH_LONG_PATHNAME));
    if (name.isEmpty())
        name = GetStringProp(PR_ATTACH_FILENAME);
    if (name.isEmpty())
        name = FileNamePart(GetStringProp(PR_ATTACH_PATHNAME));
    return name;
}

void TMAPIAttach::LoadFromFile(const QString& aFileName)
{
    // An explicit name wins over FFileName; with neither, the call does nothing.
    const QString name = aFileName.isEmpty() ? FFileName : aFileName;
    if (name.isEmpty())
        return;
    // Refused before the file is opened, so a received attachment's properties are not touched.
    if (FIndex >= 0)
        ServerCall(kImap, QString::fromLatin1(MAPIContext::LoadFromFile), [] {
            throw EMailReplyError(QStringLiteral("Вложение полученного письма нельзя изменить"));
        });
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        RaiseMAPIResult(MAPI_E_NOT_FOUND, QString::fromLatin1(MAPIContext::LoadFromFile) + QStringLiteral("(%1)").arg(name));
    // The bytes are taken now, so later changes to the file on disk, or its removal, do not affect
    // what is sent.
    FContent = file.readAll();
    const QString full = QFileInfo(name).absoluteFilePath();
    SetStringProp(PR_ATTACH_LONG_PATHNAME, full);
    SetStringProp(PR_ATTACH_LONG_FILENAME, FileNamePart(name));
    SetStringProp(PR_ATTACH_FILENAME, FileNamePart(name));
    SetStringProp(PR_ATTACH_PATHNAME, full);
    SetLongProp(PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    // In MAPI, -1 means the attachment has no position within the body text.
    SetLongProp(PR_RENDERING_POSITION, -1);
    // The property holds a signed 32-bit number, so a larger size is capped at 2147483647 instead
    // of turning negative.
    SetLongProp(PR_ATTACH_SIZE, qint32(qMin<qint64>(FContent.size(), 0x7fffffff)));
    FMsg->SaveChanges();
}

// Writes the content to the given file, or to FFileName when none is given. Attachments that are
// references or embedded messages are refused before any file is touched.
void TMAPIAttach::SaveToFile(const QString& aFileName)
{
    const int method = AttachMethod();
    if (const char* invalid = AttachMethodName(method)) {
        const bool byReference = method == ATTACH_BY_REF_ONLY || method == ATTACH_BY_REF_RESOLVE ||
                                 method == ATTACH_BY_REFERENCE;
        // For a reference the exception also carries the file name, so the caller can tell which
        // file is meant; for the other methods that text is empty.
        throw EInvalidAttachMethod(QStringLiteral("Invalid attach method (%1)").arg(QLatin1String(invalid)),
                                   byReference ? AnyFileName() : QString());
    }
    const QString target = aFileName.isEmpty() ? FFileName : aFileName;
    if (target.isEmpty())
        return;
    // Read before the target is opened, so a failed fetch leaves an existing file as it was.
    const QByteArray content = Content();
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a short write
    // or a full disk does not destroy the old file. The tests run in order, and commit is reached
    // only after a complete write.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        RaiseMAPIResult(MAPI_E_NO_ACCESS, QStringLiteral("TMAPIAttach.SaveToFile(%1)").arg(target));
}
