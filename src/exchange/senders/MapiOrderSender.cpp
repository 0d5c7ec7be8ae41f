/*
 * Sends the run's ".CRY" files as attachments of one mail message, through a mail session kept
 * between runs. Initialize logs on with the account that LoadParams read, so the settings come
 * first, and Sending needs the session it leaves open. The attempts run inside the base's
 * hand-over, and each one builds its own message.
 */
#include "exchange/senders/MapiOrderSender.h"

#include "core/log/ZeltLogFile.h"
#include "core/data/DataSet.h"
#include "core/settings/ParamStores.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/ObjRecU.h"
#include "exchange/senders/SendAttempts.h"

namespace {

const QString kAccountParam = QStringLiteral("MAILER_ACCOUNT");
const QString kMailTypeParam = QStringLiteral("MAILER_MAILTYPE");

// The mail types by the protocol's name (any letter case); any other is Internet mail.
struct TMailTypeName {
    const char* protocol;
    const char* name;
};
const TMailTypeName kMailTypeNames[] = {
    {"openmail", "HP OpenMail"},
    {"ex", "MS Exchange server"},
};

} // namespace

TMapiOrderSender::TMapiOrderSender() : TOrderSender(TZeltTransportType::ttOutlook) {}

TMapiOrderSender::~TMapiOrderSender() = default;

QString TMapiOrderSender::MailProtocolName() const
{
    // A stored "EX" matches the row "ex"; an empty or unlisted type falls through to the Internet
    // mail name. Only this label is mapped: the message itself gets FMailProtocol as stored.
    for (const TMailTypeName& row : kMailTypeNames)
        if (FMailProtocol.compare(QLatin1String(row.protocol), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(row.name);
    return QStringLiteral("Почта Интернет");
}

void TMapiOrderSender::LoadParams()
{
    TOrderSender::LoadParams();
    FMailAccount = ParamStore()->GetPBNS(kAccountParam);
    FMailProtocol = ParamStore()->GetPBNS(kMailTypeParam);
}

void TMapiOrderSender::Initialize()
{
    TOrderSender::Initialize();
    // A session opened by an earlier run is reused, so a later change of FMailAccount does not
    // reach it.
    if (!FSession)
        FSession = LogonMAPI(FMailAccount);
    if (!FSession) {
        LogMsgWarning(QStringLiteral("Не удалось инициализировать почтовую систему\r") + MailLogonFailureHint(FMailAccount));
        // The abort carries no text because the warning has already told the user; it also keeps a
        // null FSession from reaching SendMessage.
        throw EAbort(QString());
    }
}

void TMapiOrderSender::PermanentSaveParams()
{
    TParamStore* params = ParamStore();
    params->SetPBNS(kAccountParam, FMailAccount);
    params->SetPersistent(kAccountParam, true);
    params->SetPBNS(kMailTypeParam, FMailProtocol);
    params->SetPersistent(kMailTypeParam, true);
}

void TMapiOrderSender::Sending(const QStringList& Files)
{
    // Comes first so that a zero-length file is refused before any hand-over is recorded.
    TOrderSender::Sending(Files);
    const QStringList attachments = CryFiles(Files);
    // The attempts share one callback, so the hand-over is recorded once and not per attempt; a
    // failure leaving the callback makes the base forget the run's hand-overs.
    TransmitHandedOver(attachments, [&] {
        SendWithAttempts(QStringLiteral("Попытка отправки по электронной почте (MAPI) %d из %d..."),
                         IsFailureOf<EMAPIError>, [&] { SendMessage(attachments); });
    });
}

void TMapiOrderSender::SendMessage(const QStringList& Files)
{
    std::unique_ptr<TMAPIMessage> message = FSession->DefaultMsgStore()->OutBox()->CreateMessageProtocol(
        nullptr, FMailProtocol, MailRecipients(), QString(), QString(), QString());
    if (FTestMode)
        message->SetSubject(QStringLiteral("TEST"));
    for (const QString& file : Files)
        message->AddAttach(file);
    // Submitting comes last, once subject and attachments are set; with no files the message is
    // not submitted.
    if (!Files.isEmpty())
        message->Submit();
}

void TMapiOrderSender::LogSendParams()
{
    LogStr(QStringLiteral("Способ отправки: электронная почта"));
    LogStr(QStringLiteral("\tПараметры: тип почты ") + MailProtocolName());
    LogStr(QStringLiteral("\tполучатель ") + FKVBAddress);
    if (!FADDKVBAddress.isEmpty())
        LogStr(QStringLiteral("\tдополнительно ") + FADDKVBAddress);
}
