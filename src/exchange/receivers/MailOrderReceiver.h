#pragma once

#include "exchange/receivers/DocReceivers.h"

#include <memory>
#include <vector>

class TMAPISession;
class TMAPIMessage;

// Takes the depository's unread messages with attachments from the mail
// store's inbox (exchange/mail), the latest first; a processed message is
// marked read and stays in the inbox. The store's session is opened by the
// first run and kept for the receiver's life.
class TMailOrderReceiver : public TOrderReceiver
{
public:
    TMailOrderReceiver();
    ~TMailOrderReceiver() override;

    void LoadParams() override;
    // Logs on to the store unless a session is open; "Не удалось
    // инициализировать почтовую систему" and a silent abort when it cannot.
    void Initialize() override;

    void OpenMessages() override;
    int GetMessageCount() override { return int(FMessageList.size()); }
    int GetAttachmentCount(int MessageIndex) override;
    QString GetAttachmentName(int MessageIndex, int AttachmentIndex) override;
    void SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath) override;
    void MarkMessageProcessed(int MessageIndex) override;
    void CloseMessages() override;
    void LogMessageInfo(int MessageIndex) override;
    // The account's mailbox with the message's UIDVALIDITY and UID, as an IMAP
    // URL; none when the server gave no UIDVALIDITY.
    QString MessageIdentity(int MessageIndex) override;

private:
    std::unique_ptr<TMAPISession> FSession;
    std::vector<std::unique_ptr<TMAPIMessage>> FMessageList;
    QString FMailAccount;
    QString FMailType;
};
