#pragma once

#include "exchange/mail/ImapSession.h"
#include "exchange/mail/MAPIEntity.h"
#include "exchange/mail/MailProfiles.h"

#include <memory>

// The mail store that stands in for the computer's mail system: a session is a
// profile's IMAP account (read) and SMTP server (send); its one store has the
// special folders the exchange uses. There is no address book: a recipient is
// its address.

class TMapiFolder;
class TMAPIMsgStore;

// The user of the session's account.
class TMailUser : public TMAPIEntity
{
public:
    TMailUser(QString userName, QString address);
    // PR_EMAIL_ADDRESS: the account's address.
    QString MailAddress() const { return GetStringProp(PR_EMAIL_ADDRESS); }

protected:
    QVariant ReadProp(quint32 tag) const override;

private:
    QString FUserName;
    QString FAddress;
};

class TMAPISession
{
public:
    // Takes the logged-in IMAP session of the profile and builds the default
    // store (whose failures raise). caFile: the CAs trusted for the profile's
    // SMTP server (empty: the system's store).
    TMAPISession(std::unique_ptr<IImapConnection> aSession, TMailProfile profile, QString caFile = QString());
    ~TMAPISession();
    TMAPISession(const TMAPISession&) = delete;
    TMAPISession& operator=(const TMAPISession&) = delete;

    IImapConnection& ISession() const { return *FIntfRef; }
    const TMailProfile& Profile() const { return FProfile; }
    const QString& CAFile() const { return FCAFile; }
    TMAPIMsgStore* DefaultMsgStore() const { return FDefaultMsgStore.get(); }
    // The list of further stores stays empty.
    int MsgStoresCount() const { return 0; }
    // Builds the default store afresh (the mailboxes read again); messages of the
    // old store must be freed before.
    void RefreshMsgStoreList();
    // The account's user, made on first read.
    TMailUser* MailUser();

private:
    std::unique_ptr<IImapConnection> FIntfRef;
    TMailProfile FProfile;
    QString FCAFile;
    std::unique_ptr<TMAPIMsgStore> FDefaultMsgStore;
    std::unique_ptr<TMailUser> FMailUser;
};

// The session's store: INBOX as the inbox, a staging folder of the session as
// the outbox (its messages leave by SMTP on Submit), the server's Sent mailbox
// (by its \Sent attribute or its name, created when missing) and Trash (by
// \Trash or its name, nothing when missing). The valid-folder mask says which
// of them exist; a server without INBOX is refused.
class TMAPIMsgStore : public TMAPIEntity
{
public:
    explicit TMAPIMsgStore(TMAPISession* session);
    ~TMAPIMsgStore() override;

    TMAPISession* Session() const { return FSession; }
    IImapConnection& IStore() const { return FSession->ISession(); }
    TMapiFolder* InBox() const { return FInBox.get(); }
    TMapiFolder* OutBox() const { return FOutBox.get(); }
    TMapiFolder* SentItems() const { return FSentItems.get(); }
    TMapiFolder* WasteBasket() const { return FWasteBasket.get(); }
    // PR_STORE_SUPPORT_MASK.
    int SupportMask() const { return GetLongProp(PR_STORE_SUPPORT_MASK); }
    // PR_VALID_FOLDER_MASK.
    int ValidFolderMask() const { return GetLongProp(PR_VALID_FOLDER_MASK); }

protected:
    QVariant ReadProp(quint32 tag) const override;

private:
    TMAPISession* FSession;
    std::unique_ptr<TMapiFolder> FInBox;
    std::unique_ptr<TMapiFolder> FOutBox;
    std::unique_ptr<TMapiFolder> FSentItems;
    std::unique_ptr<TMapiFolder> FWasteBasket;
    int FValidFolderMask = 0;
};
