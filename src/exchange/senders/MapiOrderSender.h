#pragma once

#include "exchange/senders/DocSenders.h"

#include <memory>

class TMAPISession;

// Sends the packages as one message of the mail store (an IMAP and SMTP
// account, exchange/mail) carrying every ".CRY" file, to the depository's
// address. The store's session is opened on the first run and kept for the
// sender's life.
class TMapiOrderSender : public TOrderSender
{
public:
    TMapiOrderSender();
    ~TMapiOrderSender() override;

    // The mail store's profile ("MAILER_ACCOUNT").
    const QString& MailAccount() const { return FMailAccount; }
    void SetMailAccount(const QString& value) { FMailAccount = value; }
    // The recipients' address type given to the message ("MAILER_MAILTYPE").
    const QString& MailProtocol() const { return FMailProtocol; }
    void SetMailProtocol(const QString& value) { FMailProtocol = value; }
    // The mail type as the run log names it.
    QString MailProtocolName() const;

    void LoadParams() override;
    // Logs on to the store unless a session is open; "Не удалось
    // инициализировать почтовую систему" and a silent abort when it cannot.
    void Initialize() override;
    void PermanentSaveParams() override;
    // One new message of the outbox per attempt, submitted when it carries files.
    void Sending(const QStringList& Files) override;
    bool HandsOverAtOnce() const override { return true; }
    void LogSendParams() override;

    TMAPISession* Session() const { return FSession.get(); }

private:
    void SendMessage(const QStringList& Files);

    QString FMailAccount;
    QString FMailProtocol;
    std::unique_ptr<TMAPISession> FSession;
};
