/*
 * Feeds the receive run from a mailbox: once the settings are loaded and the session is open,
 * OpenMessages fills FMessageList with the unread depository messages that have attachments, and
 * the other methods reach its entries by index. An index is therefore good only until the list is
 * filled again or cleared. The session outlives CloseMessages and is reused by a later Initialize.
 */
#include "exchange/receivers/MailOrderReceiver.h"

#include "core/data/DataSet.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/ObjRecU.h"
#include "exchange/receivers/DepositorySender.h"
#include "exchange/receivers/ReceiverErrors.h"

TMailOrderReceiver::TMailOrderReceiver() : TOrderReceiver(TZeltTransportType::ttOutlook) {}

TMailOrderReceiver::~TMailOrderReceiver()
{
    // The messages belong to the session's store.
    FMessageList.clear();
}

void TMailOrderReceiver::LoadParams()
{
    TOrderReceiver::LoadParams();
    FMailType = ParamStore()->GetPBNS(QStringLiteral("MAILER_MAILTYPE"));
    FMailAccount = ParamStore()->GetPBNS(QStringLiteral("MAILER_ACCOUNT"));
}

void TMailOrderReceiver::Initialize()
{
    TOrderReceiver::Initialize();
    if (!FSession)
        FSession = LogonMAPI(FMailAccount);
    if (!FSession) {
        // The reason goes to the log here, so the EAbort carries no text of its own.
        LogMsgWarning(QStringLiteral("Не удалось инициализировать почтовую систему\r") + MailLogonFailureHint(FMailAccount));
        throw EAbort(QString());
    }
}

void TMailOrderReceiver::OpenMessages()
{
    LogStr(QStringLiteral("Просмотр папки \"Входящие\"..."));
    FMessageList.clear();
    FSession->RefreshMsgStoreList();
    std::vector<std::unique_ptr<TMAPIMessage>> unread = FSession->DefaultMsgStore()->InBox()->GetUnreadMessages();
    RetriedAs<EMAPIError>([&] {
        // Goes from the last message to the first, so the list has the reverse of the order in
        // which the inbox returned them.
        for (auto it = unread.rbegin(); it != unread.rend(); ++it) {
            std::unique_ptr<TMAPIMessage>& message = *it;
            QString address;
            try {
                address = message->SenderSMTPAddress();
            } catch (const std::exception&) {
                // A failed look-up of the sender's address does not end the scan; the From text is
                // tested instead, as it is for an empty address.
                address.clear();
            }
            if (address.isEmpty())
                address = message->From();
            if (!IsDepositorySender(address, FKVBAddress, FAddKVBAddress))
                continue;
            // Attachments are refreshed only after the sender has passed, and a message without
            // one is left out of the list.
            message->RefreshAttaches();
            if (message->HasAttach())
                FMessageList.push_back(std::move(message));
        }
    });
}

int TMailOrderReceiver::GetAttachmentCount(int MessageIndex)
{
    TMAPIMessage& message = *FMessageList.at(size_t(MessageIndex));
    message.RefreshAttaches();
    return message.HasAttach() ? message.AttachCount() : 0;
}

QString TMailOrderReceiver::GetAttachmentName(int MessageIndex, int AttachmentIndex)
{
    return FMessageList.at(size_t(MessageIndex))->Attaches(AttachmentIndex)->OriginalFileName();
}

void TMailOrderReceiver::SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath)
{
    RetriedAs<EMAPIError>([&] { FMessageList.at(size_t(MessageIndex))->Attaches(AttachmentIndex)->SaveToFile(TargetPath); });
}

void TMailOrderReceiver::MarkMessageProcessed(int MessageIndex)
{
    TMAPIMessage& message = *FMessageList.at(size_t(MessageIndex));
    if (message.Unread())
        message.SetUnread(false);
}

QString TMailOrderReceiver::MessageIdentity(int MessageIndex)
{
    const TMAPIMessage& message = *FMessageList.at(size_t(MessageIndex));
    // An identity needs both numbers, because IMAP UIDs are unique only within one UIDVALIDITY of
    // a mailbox. With either at 0 the answer is an empty string.
    if (message.Uid() == 0 || message.UidValidity() == 0)
        return QString();
    const TMailProfile& profile = FSession->Profile();
    // Lower-casing the host keeps the key the same however the profile spells it. UIDVALIDITY 7
    // and UID 42 end the key as ;UIDVALIDITY=7/;UID=42.
    return QStringLiteral("imap://%1@%2/%3;UIDVALIDITY=%4/;UID=%5")
        .arg(profile.UserName, profile.ImapHost.toLower(), QString::fromUtf8(message.Mailbox()))
        .arg(message.UidValidity())
        .arg(message.Uid());
}

void TMailOrderReceiver::CloseMessages()
{
    FMessageList.clear();
}

void TMailOrderReceiver::LogMessageInfo(int MessageIndex)
{
    TOrderReceiver::LogMessageInfo(MessageIndex);
    const TMAPIMessage& message = *FMessageList.at(size_t(MessageIndex));
    LogStrFmt(QStringLiteral("Сообщение от «%s»"), {message.From()});
    LogStrFmt(QStringLiteral("Получено %s"), {message.RecieveTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
    LogStrFmt(QStringLiteral("Тема сообщения «%s»"), {message.Subject()});
}
