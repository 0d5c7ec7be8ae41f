#pragma once

#include "exchange/mail/MailConnection.h"
#include "exchange/senders/DocSenders.h"

#include <memory>

class TSMTPMail;

// Sends the packages as one SMTP message carrying every ".CRY" file, to the
// depository's address; each attempt connects, sends and disconnects.
class TSMTPOrderSender : public TOrderSender
{
public:
    TSMTPOrderSender();
    ~TSMTPOrderSender() override;

    const QString& Host() const { return FHost; }
    void SetHost(const QString& value) { FHost = value; }
    const QString& SenderName() const { return FSenderName; }
    void SetSenderName(const QString& value) { FSenderName = value; }
    const QString& SenderAddress() const { return FSenderAddress; }
    void SetSenderAddress(const QString& value) { FSenderAddress = value; }
    bool CheckAuthenticity() const { return FCheckAuthenticity; }
    void SetCheckAuthenticity(bool value) { FCheckAuthenticity = value; }
    // Log on with the POP3 receiver's account instead of one of the SMTP's own.
    bool AsPOP3Server() const { return FAsPOP3Server; }
    void SetAsPOP3Server(bool value) { FAsPOP3Server = value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& value) { FPassword = value; }
    TUseTLS TLS() const { return FTLS; }
    void SetTLS(TUseTLS value) { FTLS = value; }

    // The SMTP client, made on first use (its trusted CAs are the program's choice).
    TSMTPMail& SMTPMail();

    void LoadParams() override;
    // Hands the settings to the SMTP client.
    void Initialize() override;
    // Writes the settings; the account only when it is the SMTP's own.
    void PermanentSaveParams() override;
    void Sending(const QStringList& Files) override;
    bool HandsOverAtOnce() const override { return true; }
    void LogSendParams() override;

    // Connects with the settings and disconnects; a failure raises the client's error.
    bool CheckConnection();

private:
    void ApplySettings();
    void SendMessage(const QStringList& Files);

    QString FHost;
    QString FSenderName;
    QString FSenderAddress;
    bool FCheckAuthenticity = false;
    bool FAsPOP3Server = false;
    QString FUserName;
    QString FPassword;
    TUseTLS FTLS = TUseTLS::utNoTLSSupport;
    std::unique_ptr<TSMTPMail> FSMTP;
};
