/*
 * Mails a run's encrypted packages as one SMTP message and keeps the settings this needs in the
 * parameter store. LoadParams fills the fields from the store, ApplySettings copies them into the
 * SMTP client, and PermanentSaveParams writes them back. The setters change the fields only, so a
 * changed value reaches the client at the next Initialize or CheckConnection. Sending turns the
 * package paths into attachments and runs SendMessage under the shared retry loop.
 */
#include "exchange/senders/SMTPOrderSender.h"

#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/mailUtils.h"
#include "exchange/senders/SendAttempts.h"

namespace {

// LoadParams and PermanentSaveParams must use the same names, or a saved setting is not found at
// the next load.
const QString kHost_SMTPOrderSender = QStringLiteral("MAILER_SMTPHOST");
const QString kSenderName = QStringLiteral("MAILER_SMTPSENDERNAME");
const QString kSenderAddress = QStringLiteral("MAILER_SMTPSENDERADDR");
const QString kCheckAuthenticity = QStringLiteral("MAILER_SMTPCHECKAUTHENTICITY");
const QString kAsPOP3Server = QStringLiteral("MAILER_SMTPASPOP3SERVER");
const QString kSmtpUserName = QStringLiteral("MAILER_SMTPUSERNAME");
const QString kSmtpPassword = QStringLiteral("MAILER_SMTPPASSWORD");
const QString kPop3UserName = QStringLiteral("MAILER_POP3USERNAME");
const QString kPop3Password = QStringLiteral("MAILER_POP3PASSWORD");
const QString kTLS_SMTPOrderSender = QStringLiteral("MAILER_SMTPTLS");

} // namespace

TSMTPOrderSender::TSMTPOrderSender() : TOrderSender(TZeltTransportType::ttPOP3SMTP) {}

// Defined here because the header only forward-declares TSMTPMail, and std::unique_ptr needs the
// complete type to delete it.
TSMTPOrderSender::~TSMTPOrderSender() = default;

TSMTPMail& TSMTPOrderSender::SMTPMail()
{
    if (!FSMTP)
        FSMTP = std::make_unique<TSMTPMail>();
    return *FSMTP;
}

void TSMTPOrderSender::LoadParams()
{
    TOrderSender::LoadParams();
    const TParamStore* params = ParamStore();
    FHost = params->GetPBNS(kHost_SMTPOrderSender);
    FSenderName = params->GetPBNS(kSenderName);
    FSenderAddress = params->GetPBNS(kSenderAddress);
    FCheckAuthenticity = params->GetPBNB(kCheckAuthenticity);
    // Read before the account, since the flag chooses its keys: when true, the user name comes
    // from MAILER_POP3USERNAME, otherwise from MAILER_SMTPUSERNAME.
    FAsPOP3Server = params->GetPBNB(kAsPOP3Server);
    FUserName = params->GetPBNS(FAsPOP3Server ? kPop3UserName : kSmtpUserName);
    FPassword = UnscrambleStr(params->GetPBNS(FAsPOP3Server ? kPop3Password : kSmtpPassword));
    FTLS = UseTLSFromOrdinal(params->GetPBNID(kTLS_SMTPOrderSender, 0));
}

void TSMTPOrderSender::Initialize()
{
    TOrderSender::Initialize();
    ApplySettings();
}

void TSMTPOrderSender::ApplySettings()
{
    TSMTPMail& smtp = SMTPMail();
    smtp.SetHost(FHost);
    smtp.SetUserName(FUserName);
    smtp.SetPassword(FPassword);
    smtp.SetSenderName(FSenderName);
    smtp.SetSenderAddress(FSenderAddress);
    smtp.SetCheckAuthenticity(FCheckAuthenticity);
    smtp.SetTLS(FTLS);
}

void TSMTPOrderSender::PermanentSaveParams()
{
    TParamStore* params = ParamStore();
    // Collects the names to be made persistent at the end; the account's two names join only when
    // they are written here too.
    QStringList written = {kHost_SMTPOrderSender, kSenderName, kSenderAddress, kCheckAuthenticity, kAsPOP3Server, kTLS_SMTPOrderSender};
    params->SetPBNS(kHost_SMTPOrderSender, FHost);
    params->SetPBNS(kSenderName, FSenderName);
    params->SetPBNS(kSenderAddress, FSenderAddress);
    params->SetPBNB(kCheckAuthenticity, FCheckAuthenticity);
    params->SetPBNB(kAsPOP3Server, FAsPOP3Server);
    // Stored as the enum's ordinal, which LoadParams turns back with UseTLSFromOrdinal; reordering
    // TUseTLS would change the meaning of saved values.
    params->SetPBNI(kTLS_SMTPOrderSender, int(FTLS));
    // With the POP3 account the user name and password are the POP3 receiver's to save.
    if (!FAsPOP3Server) {
        params->SetPBNS(kSmtpUserName, FUserName);
        params->SetPBNS(kSmtpPassword, ScrambleStr(FPassword));
        written << kSmtpUserName << kSmtpPassword;
    }
    for (const QString& name : written)
        params->SetPersistent(name, true);
}

void TSMTPOrderSender::Sending(const QStringList& Files)
{
    TOrderSender::Sending(Files);
    const QStringList attachments = CryFiles(Files);
    // A run with nothing left to send (all sent before, or all returned) must
    // not mail the depository an empty message on every rerun.
    if (attachments.isEmpty())
        return;
    // The retry loop runs inside the one hand-over, so repeated attempts belong to the same
    // hand-over of all the attachments.
    TransmitHandedOver(attachments, [&] {
        SendWithAttempts(QStringLiteral("Попытка отправки по электронной почте (SMTP) %d из %d..."),
                         IsFailureOf<EMailError, EMailSessionError>, [&] { SendMessage(attachments); });
    });
}

void TSMTPOrderSender::SendMessage(const QStringList& Files)
{
    TSMTPMail& smtp = SMTPMail();
    // Connect stands outside the try block: when it fails, its error leaves at once and Disconnect
    // is not called.
    smtp.Connect();
    try {
        smtp.SendMessage(MailRecipients(), QString(), FTestMode ? QStringLiteral("TEST") : QString(), Files, QString(),
                         QString(), false);
    } catch (...) {
        // Closes the session before the error goes on, so that the next attempt starts with a
        // fresh Connect.
        smtp.Disconnect();
        throw;
    }
    smtp.Disconnect();
}

void TSMTPOrderSender::LogSendParams()
{
    LogStr(QStringLiteral("Способ отправки: электронная почта"));
    LogStr(QStringLiteral("\tПараметры: тип почты - SMTP"));
    LogStr(QStringLiteral("\t           получатель ") + FKVBAddress);
    if (!FADDKVBAddress.isEmpty())
        LogStr(QStringLiteral("\t           дополнительно ") + FADDKVBAddress);
}

bool TSMTPOrderSender::CheckConnection()
{
    // Applied again because the setters may have changed the fields since Initialize.
    ApplySettings();
    TSMTPMail& smtp = SMTPMail();
    smtp.Connect();
    smtp.Disconnect();
    // No path returns false: a failed connection leaves as an exception.
    return true;
}
