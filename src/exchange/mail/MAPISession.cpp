/*
 * Opens the default mail store of a session and answers property reads on that store and on the
 * account's user. Building the session builds the store, which lists the server's mailboxes and
 * makes folder objects for the inbox, the outbox and, where they can be had, the sent and trash
 * mailboxes. The store reaches the server and the profile through the session it points back to,
 * so both must be in place before the store is built and outlive it. A property read looks first
 * for a written value.
 */
#include "exchange/mail/MAPISession.h"

#include "exchange/mail/ObjRecU.h"

namespace {

const QByteArray kInbox = "INBOX";
const QByteArray kSentName = "Sent";

// The mailbox with the special-use attribute, else the first with one of the names.
const TImapMailbox* FindSpecial(const QList<TImapMailbox>& mailboxes, const char* attribute,
                                std::initializer_list<const char*> names)
{
    // An attribute match anywhere in the list wins over a name match. The result points into the
    // caller's list and holds only as long as that list does.
    for (const TImapMailbox& m : mailboxes)
        if (m.Has(attribute) && !m.Has("\\Noselect") && !m.Has("\\NonExistent"))
            return &m;
    // The order of the names decides, not the server's: with "Sent Items" listed before "Sent",
    // "Sent" is still taken.
    for (const char* name : names)
        for (const TImapMailbox& m : mailboxes)
            if (qstricmp(m.Name.constData(), name) == 0 && !m.Has("\\Noselect") && !m.Has("\\NonExistent"))
                return &m;
    return nullptr;
}

} // namespace

// --- TMailUser ---

TMailUser::TMailUser(QString userName, QString address)
    : TMAPIEntity(TMAPIEntityKind::meMailUser), FUserName(std::move(userName)), FAddress(std::move(address))
{
    SetEntryID(FAddress.toUtf8());
}

QVariant TMailUser::ReadProp(quint32 tag) const
{
    if (HasWritten(tag))
        return TMAPIEntity::ReadProp(tag);
    switch (tag) {
    case PR_EMAIL_ADDRESS:
    case PR_SMTP_ADDRESS:
        return FAddress;
    case PR_DISPLAY_NAME:
        return FUserName;
    case PR_ADDRTYPE:
        return QStringLiteral("SMTP");
    default:
        return TMAPIEntity::ReadProp(tag);
    }
}

// --- TMAPISession ---

TMAPISession::TMAPISession(std::unique_ptr<IImapConnection> aSession, TMailProfile profile, QString caFile)
    : FIntfRef(std::move(aSession)), FProfile(std::move(profile)), FCAFile(std::move(caFile))
{
    // The store's constructor uses the connection and the profile's name, so this runs after both
    // members are set.
    RefreshMsgStoreList();
}

TMAPISession::~TMAPISession()
{
    // The store's folders ask the session on the way out.
    FDefaultMsgStore.reset();
}

void TMAPISession::RefreshMsgStoreList()
{
    // Frees the old store before the new one is built, so the two never coexist. If building
    // raises, the session is left with no default store.
    FDefaultMsgStore.reset();
    FDefaultMsgStore = std::make_unique<TMAPIMsgStore>(this);
}

TMailUser* TMAPISession::MailUser()
{
    // Later calls return the same object, which the session owns.
    if (!FMailUser)
        FMailUser = std::make_unique<TMailUser>(FProfile.UserName, FProfile.Address);
    return FMailUser.get();
}

// --- TMAPIMsgStore ---

TMAPIMsgStore::TMAPIMsgStore(TMAPISession* session) : TMAPIEntity(TMAPIEntityKind::meMsgStore), FSession(session)
{
    SetEntryID(QByteArray("IMAP:") + session->Profile().Name.toUtf8());
    QList<TImapMailbox> mailboxes =
        ServerCall(QStringLiteral("IMAP"), QString::fromLatin1(MAPIContext::CreateMsgStoreList1), [&] { return IStore().List(); });

    const TImapMailbox* inbox = nullptr;
    // The mailbox name INBOX has no regard to case in IMAP.
    for (const TImapMailbox& m : mailboxes)
        if (qstricmp(m.Name.constData(), kInbox.constData()) == 0 && !m.Has("\\Noselect") && !m.Has("\\NonExistent"))
            inbox = &m;
    if (!inbox)
        RaiseMAPIResult(MAPI_E_NOT_FOUND, QString::fromLatin1(MAPIContext::InBoxNotFound));
    // The mask starts at 0x7; sent items add 0x10 and trash adds 0x8, so a full set reads 0x1F.
    FValidFolderMask = FOLDER_IPM_SUBTREE_VALID | FOLDER_IPM_INBOX_VALID | FOLDER_IPM_OUTBOX_VALID;
    FInBox = std::make_unique<TMapiFolder>(this, inbox->Name);
    FOutBox = TMapiFolder::Staging(this);

    const TImapMailbox* sent = FindSpecial(mailboxes, "\\Sent", {"Sent", "Sent Items", "Sent Messages"});
    QByteArray sentName = sent ? sent->Name : QByteArray();
    if (sentName.isEmpty()) {
        try {
            // The name is set only after Create succeeds. A failure leaves it empty, and with it
            // no sent folder and no mask bit.
            ServerCall(QStringLiteral("IMAP"), QString::fromLatin1(MAPIContext::GetDefaultFolder2), [&] { IStore().Create(kSentName); });
            sentName = kSentName;
        } catch (const EMAPIError&) {
            // Logged; the store goes on without sent items.
        }
    }
    if (!sentName.isEmpty()) {
        FSentItems = std::make_unique<TMapiFolder>(this, sentName);
        FValidFolderMask |= FOLDER_IPM_SENTMAIL_VALID;
    }
    if (const TImapMailbox* trash = FindSpecial(mailboxes, "\\Trash", {"Trash", "Deleted Items", "Deleted Messages"})) {
        FWasteBasket = std::make_unique<TMapiFolder>(this, trash->Name);
        FValidFolderMask |= FOLDER_IPM_WASTEBASKET_VALID;
    }
}

TMAPIMsgStore::~TMAPIMsgStore() = default;

QVariant TMAPIMsgStore::ReadProp(quint32 tag) const
{
    if (HasWritten(tag))
        return TMAPIEntity::ReadProp(tag);
    // A folder that was not made reads as an invalid QVariant, not as an empty entry id.
    auto entryOf = [](const TMapiFolder* folder) { return folder ? QVariant(folder->EntryID()) : QVariant(); };
    switch (tag) {
    case PR_DISPLAY_NAME:
        return FSession->Profile().Name;
    case PR_VALID_FOLDER_MASK:
        return FValidFolderMask;
    case PR_STORE_SUPPORT_MASK:
        return STORE_ENTRYID_UNIQUE | STORE_MODIFY_OK | STORE_CREATE_OK | STORE_ATTACH_OK | STORE_SUBMIT_OK |
               STORE_RESTRICTION_OK;
    case PR_DEFAULT_STORE:
        return true;
    case PR_IPM_OUTBOX_ENTRYID:
        return entryOf(FOutBox.get());
    case PR_IPM_SENTMAIL_ENTRYID:
        return entryOf(FSentItems.get());
    case PR_IPM_WASTEBASKET_ENTRYID:
        return entryOf(FWasteBasket.get());
    default:
        return TMAPIEntity::ReadProp(tag);
    }
}
