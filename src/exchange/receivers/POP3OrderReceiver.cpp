/*
 * Fetches the depository's messages from a POP3 mailbox and hands their attachments to the receive
 * run. Settings go from the parameter store into the fields in LoadParams, and from the fields
 * into the client in ApplySettings, so LoadParams has to come before Initialize. OpenMessages
 * connects, filters by headers, downloads the accepted messages and fills FMessageList. The
 * MessageIndex of the other methods is a position in that list, valid until CloseMessages clears
 * it and disconnects.
 */
#include "exchange/receivers/POP3OrderReceiver.h"

#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/mailUtils.h"
#include "exchange/receivers/DepositorySender.h"
#include "exchange/receivers/ReceiverErrors.h"

#include <QDir>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kHost = QStringLiteral("MAILER_POP3HOST");
const QString kUserName_POP3OrderReceiver = QStringLiteral("MAILER_POP3USERNAME");
const QString kPassword = QStringLiteral("MAILER_POP3PASSWORD");
const QString kTLS = QStringLiteral("MAILER_POP3TLS");

QString YesNo(bool value) { return value ? QStringLiteral("Y") : QStringLiteral("N"); }


} // namespace

TPOP3OrderReceiver::TPOP3OrderReceiver() : TOrderReceiver(TZeltTransportType::ttPOP3SMTP) {}

TPOP3OrderReceiver::~TPOP3OrderReceiver() = default;

TPop3Mail& TPOP3OrderReceiver::POP3()
{
    if (!FPOP3)
        FPOP3 = std::make_unique<TPop3Mail>();
    return *FPOP3;
}

void TPOP3OrderReceiver::LoadParams()
{
    LogMsg(QStringLiteral("TPOP3OrderReceiver.LoadParams"));
    TOrderReceiver::LoadParams();
    const TParamStore* params = ParamStore();
    FHost = params->GetPBNS(kHost);
    FUserName = params->GetPBNS(kUserName_POP3OrderReceiver);
    // The store holds the password in the form ScrambleStr gives it; PermanentSaveParams writes it
    // that way, so the two methods have to change together.
    FPassword = UnscrambleStr(params->GetPBNS(kPassword));
    FTLS = UseTLSFromOrdinal(params->GetPBNID(kTLS, 0));
}

void TPOP3OrderReceiver::Initialize()
{
    TOrderReceiver::Initialize();
    ApplySettings();
}

// The setters in the header change only the fields; a new host or password reaches the client when
// this runs.
void TPOP3OrderReceiver::ApplySettings()
{
    TPop3Mail& pop3 = POP3();
    pop3.SetHost(FHost);
    pop3.SetUserName(FUserName);
    pop3.SetPassword(FPassword);
    pop3.SetTLS(FTLS);
}

// Saves the fields as they stand, including values set through the setters and not yet applied to
// the client.
void TPOP3OrderReceiver::PermanentSaveParams()
{
    TParamStore* params = ParamStore();
    params->SetPBNS(kHost, FHost);
    params->SetPBNS(kUserName_POP3OrderReceiver, FUserName);
    params->SetPBNS(kPassword, ScrambleStr(FPassword));
    params->SetPBNI(kTLS, int(FTLS));
    for (const QString& name : {kHost, kUserName_POP3OrderReceiver, kPassword, kTLS})
        params->SetPersistent(name, true);
}

bool TPOP3OrderReceiver::CheckConnection()
{
    // Applied again here, since the fields may have been changed after Initialize.
    ApplySettings();
    POP3().Connect();
    POP3().Disconnect();
    return true;
}

void TPOP3OrderReceiver::OpenMessages()
{
    LogStr(QStringLiteral("Просмотр входящей почты (POP3) ..."));
    TPop3Mail& pop3 = POP3();
    // The list holds bare pointers into the client, so it is emptied before a new session is
    // started.
    FMessageList.clear();
    pop3.Connect();
    LogMsg(QStringLiteral("Connect"));
    RetriedAs<EMailError>([&] {
        // Leaves only the lambda: the list stays empty, GetMessageCount gives 0, and the
        // connection stays open until CloseMessages.
        if (!pop3.CheckMessages())
            return;
        LogMsg(QStringLiteral("POP3.CheckMessages"));
        pop3.ReceiveHeaders();
        LogFmt(QStringLiteral("POP3.ReceiveHeaders, %d messages"), {pop3.MessageCount()});
        for (int i = 0; i < pop3.MessageCount(); ++i) {
            TPop3Message* message = pop3.Messages(i);
            LogFmt(QStringLiteral("message %d; From: %s; Subject: %s; Deleted: %s"),
                   {i, message->From(), message->Subject(), YesNo(message->Deleted())});
            LogFmt(QStringLiteral("MakeTempFilename = %s; GetTempDir = %s"),
                   {QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp")),
                    AddPathDelimiter(QDir::tempPath())});
            // Decided from the headers alone, so that mail from other senders is not downloaded in
            // full.
            if (!IsDepositorySender(message->From(), FKVBAddress, FAddKVBAddress) || message->Deleted())
                continue;
            pop3.ReceiveMessage(i);
            // The pointer is taken anew after the download, so that HasAttach is asked of the
            // received message.
            message = pop3.Messages(i);
            LogFmt(QStringLiteral("HasAttach: %s"), {YesNo(message->HasAttach())});
            if (message->HasAttach()) {
                FMessageList << message;
                LogFmt(QStringLiteral("FMessageList.Add(POP3.Messages[%d]), %s"), {i, message->Subject()});
            }
        }
    });
}

int TPOP3OrderReceiver::GetAttachmentCount(int MessageIndex)
{
    return FMessageList.at(MessageIndex)->AttachCount();
}

QString TPOP3OrderReceiver::GetAttachmentName(int MessageIndex, int AttachmentIndex)
{
    return FMessageList.at(MessageIndex)->Attaches(AttachmentIndex)->OriginalFileName();
}

void TPOP3OrderReceiver::SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath)
{
    RetriedAs<EMailError>([&] { FMessageList.at(MessageIndex)->Attaches(AttachmentIndex)->SaveToFile(TargetPath); });
}

void TPOP3OrderReceiver::MarkMessageProcessed(int MessageIndex)
{
    // The list position is not the mailbox position: when messages 0 and 1 were passed over and 2
    // was accepted, MessageIndex 0 stands for mailbox message 2. The deletion therefore uses the
    // index the message itself carries.
    POP3().DeleteMessage(FMessageList.at(MessageIndex)->OriginalMessageIndex());
}

QString TPOP3OrderReceiver::MessageIdentity(int MessageIndex)
{
    const QString& uidl = FMessageList.at(MessageIndex)->Uidl();
    if (uidl.isEmpty())
        return QString();
    // The mailbox is the same whichever port (plain or TLS) reaches it.
    static const QRegularExpression port(QStringLiteral(":[0-9]+$"));
    // The port is removed from a copy, as remove() edits the string in place and FHost is still
    // needed for connecting. "HOST:995" gives "host", while the user name and the UIDL keep their
    // case.
    return QStringLiteral("pop://%1@%2;UIDL=%3").arg(FUserName, QString(FHost).remove(port).toLower(), uidl);
}

void TPOP3OrderReceiver::CloseMessages()
{
    FMessageList.clear();
    // Tests the field instead of calling POP3(), which would create a client just to disconnect
    // it.
    if (FPOP3)
        FPOP3->Disconnect();
}

void TPOP3OrderReceiver::LogMessageInfo(int MessageIndex)
{
    TOrderReceiver::LogMessageInfo(MessageIndex);
    const TPop3Message* message = FMessageList.at(MessageIndex);
    LogStrFmt(QStringLiteral("Сообщение от «%s»"), {message->From()});
    LogStrFmt(QStringLiteral("Получено %s"), {message->RecieveTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
    LogStrFmt(QStringLiteral("Тема сообщения «%s»"), {message->Subject()});
}
