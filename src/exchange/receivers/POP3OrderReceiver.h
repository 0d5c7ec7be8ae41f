#pragma once

#include "exchange/mail/MailConnection.h"
#include "exchange/receivers/DocReceivers.h"

#include <memory>

class TPop3Mail;
class TPop3Message;

// Takes the depository's messages with attachments from a POP3 mailbox; a
// processed message is deleted, which the server carries out when the session
// ends in CloseMessages.
class TPOP3OrderReceiver : public TOrderReceiver
{
public:
    TPOP3OrderReceiver();
    ~TPOP3OrderReceiver() override;

    const QString& Host() const { return FHost; }
    void SetHost(const QString& value) { FHost = value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& value) { FPassword = value; }
    TUseTLS TLS() const { return FTLS; }
    void SetTLS(TUseTLS value) { FTLS = value; }

    // The POP3 client, made on first use (its trusted CAs are the program's choice).
    TPop3Mail& POP3();

    void LoadParams() override;
    void Initialize() override;
    void PermanentSaveParams();
    // Connects with the properties as they are and disconnects; a failure raises the client's error.
    bool CheckConnection();

    void OpenMessages() override;
    int GetMessageCount() override { return int(FMessageList.size()); }
    int GetAttachmentCount(int MessageIndex) override;
    QString GetAttachmentName(int MessageIndex, int AttachmentIndex) override;
    void SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath) override;
    void MarkMessageProcessed(int MessageIndex) override;
    void CloseMessages() override;
    void LogMessageInfo(int MessageIndex) override;
    // The mailbox (its user and host) with the message's UIDL; none when the
    // server has no UIDL.
    QString MessageIdentity(int MessageIndex) override;

private:
    void ApplySettings();

    std::unique_ptr<TPop3Mail> FPOP3;
    QString FHost;
    QString FUserName;
    QString FPassword;
    TUseTLS FTLS = TUseTLS::utNoTLSSupport;
    // The depository's messages of the open mailbox (the client owns them).
    QList<TPop3Message*> FMessageList;
};
