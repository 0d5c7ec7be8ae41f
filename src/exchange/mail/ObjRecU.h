#pragma once

#include "exchange/mail/MAPIEntity.h"
#include "exchange/mail/MAPISession.h"
#include "exchange/mail/MimeMessage.h"

#include <QStringList>

#include <memory>
#include <vector>

// The folders, messages and attachments of the mail store. A folder is an IMAP
// mailbox of the store, or the store's staging outbox. A received message is
// read from the server without being marked seen (its header first, the whole
// message when its body or attachments are asked for) and stays read-only there;
// a new message lives in the session until Submit sends it by SMTP. Server
// failures are logged and raised as EMAPIError with the context texts below;
// messages must be freed before their store is refreshed.

// There is no address book; the parameters that take one are given nullptr.
struct IAddrBook;

class TMAPIMessage;
class TMAPIAttach;

// An attachment that cannot be saved as a file.
class EInvalidAttachMethod : public Exception
{
public:
    EInvalidAttachMethod(QString message, QString fileName) : Exception(std::move(message)), FileName(std::move(fileName)) {}
    // The name to show for a reference; empty for an embedded message.
    QString FileName;
};

class TMapiFolder : public TMAPIEntity
{
public:
    // A mailbox of the store's server.
    TMapiFolder(TMAPIMsgStore* owner, QByteArray mailbox);
    // The store's staging outbox.
    static std::unique_ptr<TMapiFolder> Staging(TMAPIMsgStore* owner);
    ~TMapiFolder() override;

    TMAPIMsgStore* MsgStore() const { return FMsgStore; }
    // The server's name of the mailbox; empty for the outbox.
    const QByteArray& Mailbox() const { return FMailbox; }
    bool IsStaging() const { return FMailbox.isEmpty(); }
    // Mailboxes are read flat: no sub-folders.
    bool HasChildren() const { return false; }
    int SubFolderCount() const { return 0; }
    // PR_CONTENT_COUNT and PR_CONTENT_UNREAD (STATUS; the outbox: its staged messages).
    int MessageCount() const { return GetLongProp(PR_CONTENT_COUNT); }
    int UnreadCount() const { return GetLongProp(PR_CONTENT_UNREAD); }

    // A new message in this folder (the caller owns it), with its subject, body,
    // recipients (";"-separated) and, when Files is not empty, the files attached.
    virtual std::unique_ptr<TMAPIMessage> CreateMessage(const QString& Recipts, const QString& Body, const QString& Subj,
                                                        const QString& Files);
    // The same with the recipients' address type (kept; mail goes by SMTP).
    virtual std::unique_ptr<TMAPIMessage> CreateMessageProtocol(IAddrBook* addrbook, const QString& Protocol,
                                                                const QString& Recipts, const QString& Body,
                                                                const QString& Subj, const QString& Files);
    // Removes the message from the folder (the server expunges a received one).
    virtual void DeleteMessage(TMAPIMessage* aMsg);
    // The unseen messages of the mailbox in mailbox order, read in batches of 10
    // (a new list of new messages; the caller owns them). The outbox has none.
    std::vector<std::unique_ptr<TMAPIMessage>> GetUnreadMessages();

    IImapConnection& IFolder() const;
    // Selects the mailbox on the session before a command on its messages.
    void SelectMailbox(const QString& context);
    quint32 UidValidity() const { return FUidValidity; }

protected:
    QVariant ReadProp(quint32 tag) const override;

private:
    friend class TMAPIMessage;
    void Stage(TMAPIMessage* message);
    void Unstage(TMAPIMessage* message);

    TMAPIMsgStore* FMsgStore;
    QByteArray FMailbox;
    quint32 FUidValidity = 0;
    std::vector<TMAPIMessage*> FStaged;
};

// One recipient of a new message.
struct TMAPIRecipient
{
    QString Address;
    QString AddrType;
};

class TMAPIMessage : public TMAPIEntity
{
public:
    // A message of the folder's mailbox as FETCH read it.
    TMAPIMessage(TMapiFolder* aFolder, const TImapMessageData& data);
    // A new message staged in the folder.
    explicit TMAPIMessage(TMapiFolder* aFolder);
    ~TMAPIMessage() override;

    TMapiFolder* Folder() const { return FFolder; }
    TMAPIMsgStore* MsgStore() const { return FMsgStore; }
    TMAPISession* Session() const { return FSession; }
    IAddrBook* AddressBook() const { return nullptr; }
    // True for a new message, not yet sent.
    bool IsNew() const { return FUid == 0; }
    quint32 Uid() const { return FUid; }
    // The mailbox the message was read from and its UIDVALIDITY then (0 when the
    // server gave none): with the UID they name the message for good.
    const QByteArray& Mailbox() const { return FMailbox; }
    quint32 UidValidity() const { return FUidValidity; }

    QString Subject() const { return GetStringProp(PR_SUBJECT); }
    void SetSubject(const QString& value) { SetStringProp(PR_SUBJECT, value); }
    // The address of From.
    QString From() const { return GetStringProp(PR_SENT_REPRESENTING_EMAIL_ADDRESS); }
    // The server's arrival time as "ddmmyyyyhhnnss"; empty when unknown.
    QString Received() const;
    QDateTime RecieveTime() const { return GetTimeProp(PR_MESSAGE_DELIVERY_TIME); }
    // The Date header as "dd.mm.yyyy hh:nn:ss"; empty when unknown.
    QString SubmitTime() const;
    QString Body() const { return GetStringProp(PR_BODY); }
    void SetBody(const QString& value) { SetStringProp(PR_BODY, value); }
    bool HasAttach() const { return GetBooleanProp(PR_HASATTACH); }
    // Not \Seen. Writing false sets \Seen (no receipt is ever sent), true clears it.
    bool Unread() const { return (Flags() & MSGFLAG_READ) == 0; }
    void SetUnread(bool value);
    // The recipients' addresses joined by ";".
    QString Recipients() const;
    // Replaces the recipients with the ";"-separated list.
    void SetRecipients(const QString& value);
    int Flags() const { return GetLongProp(PR_MESSAGE_FLAGS); }
    void SetFlags(int value) { SetLongProp(PR_MESSAGE_FLAGS, value); }
    QString MessageClass() const { return GetStringProp(PR_MESSAGE_CLASS); }
    void SetMessageClass(const QString& value) { SetStringProp(PR_MESSAGE_CLASS, value); }
    TMessageImportance Importance() const { return TMessageImportance(GetLongProp(PR_IMPORTANCE)); }
    void SetImportance(TMessageImportance value);
    QString SenderEmailAddress() const { return GetStringProp(PR_SENDER_EMAIL_ADDRESS); }
    // The address of Sender, else of From.
    QString SenderSMTPAddress() const;
    QString NormalizedSubject() const { return GetStringProp(PR_NORMALIZED_SUBJECT); }
    QString TransportMessageHeaders() const { return GetStringProp(PR_TRANSPORT_MESSAGE_HEADERS); }
    bool DeleteAfterSend() const { return GetBooleanProp(PR_DELETE_AFTER_SUBMIT); }
    void SetDeleteAfterSend(bool value) { SetBooleanProp(PR_DELETE_AFTER_SUBMIT, value); }
    bool SaveCopyInSentItems() const { return FSaveCopyInSentItems; }
    // True: Submit leaves a copy in the store's Sent mailbox.
    void SetSaveCopyInSentItems(bool value);

    int AttachCount() const { return int(FAttaches.size()); }
    TMAPIAttach* Attaches(int index) const;

    // True when both are the same message of the same store.
    virtual bool Compare(const TMAPIMessage* AnotherMessage) const;
    // Every change is kept with the object: true.
    bool SaveChanges();
    void SetBinProp(int cb, const QByteArray& lpb, quint32 PropTag);
    // Sends the message by SMTP to its recipients from the profile's address,
    // leaves a copy in Sent (when the store has one) and takes it out of the
    // outbox. S_OK, or MAPI_W_ERRORS_RETURNED when the message went but its copy
    // could not be stored (logged); EMAPIError ("Submit") when it did not go.
    HRESULT Submit();
    // Attaches the file (EMAPIError "TMAPIMessage.AddAttach(<name>) - file not found"
    // when it does not exist); the attachment belongs to the message.
    TMAPIAttach* AddAttach(const QString& aFileName);
    // Attaches the files of a list separated by ";" or "," (items may be quoted
    // with ", and unquoted blanks separate items too).
    void AddAttaches(const QString& aFiles);
    // Reads the attachments again (of a received message: its attachment parts).
    void RefreshAttaches();
    // Adds the recipients of the ";"-separated list with the address type.
    void SetReciverProtocol(const QString& Protocol, const QString& Value, IAddrBook* addrbook);

    // The whole message as MIME, fetched once (without marking it seen).
    const TMimeMessage& WholeMessage(const QString& context) const;

protected:
    QVariant ReadProp(quint32 tag) const override;

private:
    friend class TMapiFolder;
    QList<TMAPIRecipient> RecipientList() const;
    QByteArray ComposeForSending() const;

    TMapiFolder* FFolder;
    TMAPIMsgStore* FMsgStore;
    TMAPISession* FSession;
    std::vector<std::unique_ptr<TMAPIAttach>> FAttaches;
    bool FSaveCopyInSentItems = false;

    // A received message.
    quint32 FUid = 0;
    QByteArray FMailbox;
    quint32 FUidValidity = 0;
    QStringList FFlags;
    QDateTime FInternalDate;
    TMimeMessage FHeader;
    mutable std::unique_ptr<TMimeMessage> FWhole;
    // A new message, or recipients written to a received one.
    QList<TMAPIRecipient> FRecipients;
    bool FRecipientsWritten = false;
};

class TMAPIAttach : public TMAPIEntity
{
public:
    // The attachment part of a received message, by its place among them.
    TMAPIAttach(TMAPIMessage* aMsg, int index);
    // A new attachment of a new message.
    explicit TMAPIAttach(TMAPIMessage* aMsg);

    TMAPIMessage* Msg() const { return FMsg; }
    // The file it is loaded from or saved to when none is named.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    // The long file name, else the short one.
    QString OriginalFileName() const;
    // Writes all four names.
    void SetOriginalFileName(const QString& value);
    qint64 FileSize() const { return GetLongProp(PR_ATTACH_SIZE); }
    int AttachNum() const { return GetLongProp(PR_ATTACH_NUM); }
    int AttachMethod() const { return GetLongProp(PR_ATTACH_METHOD); }
    // The long name, else the name part of the long path, else the short name,
    // else the name part of the path.
    QString AnyFileName() const;

    // Loads the file's content (an empty name takes FileName; both empty:
    // nothing); the attachment is by value and named after the file.
    void LoadFromFile(const QString& aFileName);
    // Writes the decoded content to the file (an empty name takes FileName; both
    // empty: nothing), whole or not at all. Embedded messages and references
    // raise EInvalidAttachMethod.
    void SaveToFile(const QString& aFileName);

    // The content: what was loaded, or the decoded part of a received message.
    QByteArray Content() const;

protected:
    QVariant ReadProp(quint32 tag) const override;

private:

    TMAPIMessage* FMsg;
    QString FFileName;
    int FIndex = -1;
    QByteArray FContent;
};

// The items of a list as the attachment lists are written: "," read as ";",
// items separated by ";" or unquoted blanks, an item in double quotes kept whole
// (a doubled quote inside standing for one).
QStringList SplitDelimitedFileList(const QString& text);
