// The MIME message parser of the mail channels: the input is a message as it
// comes from the server. Every part of it is read the way the receivers read
// it (headers, body text, every attachment's kind, name and content; an
// embedded message read again as a message). What may be refused raises
// Exception; anything else escaping, or a crash, is a finding. The files that
// were read must come back the same when sent again: composed into a message
// of our own and read back, each file keeps its content, and a plain name.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "exchange/mail/MimeMessage.h"

namespace {

// Names the composer writes without any encoding of its own.
bool PlainName(const QString& name)
{
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    return true;
}

void ReadWhole(const QByteArray& bytes, int depth, QList<TMimeFile>& files)
{
    const TMimeMessage message(bytes);
    (void)message.Subject();
    (void)message.FromAddress();
    (void)message.SenderAddress();
    (void)message.RecipientAddresses();
    (void)message.Date();
    (void)message.Header("Content-Type");
    (void)message.HeaderBlock();
    (void)message.BodyText();
    for (int i = 0; i < message.AttachmentCount(); ++i) {
        const TMimeAttachKind kind = message.AttachmentKind(i);
        const QString name = message.AttachmentFileName(i);
        QByteArray content;
        try {
            content = message.AttachmentContent(i);
        } catch (const Exception&) {
            continue;
        }
        if (kind == TMimeAttachKind::makEmbeddedMessage && depth < 3)
            ReadWhole(content, depth + 1, files);
        else if (kind == TMimeAttachKind::makFile && depth == 0)
            files << TMimeFile{name, content};
    }
}

void CheckSentAgain(const QList<TMimeFile>& files)
{
    TMimeDraft draft;
    draft.FromAddress = QStringLiteral("participant@example.org");
    draft.To = QStringList{QStringLiteral("depository@example.org")};
    draft.Subject = QStringLiteral("files");
    draft.Body = QStringLiteral("body");
    draft.Attachments = files;
    const TMimeMessage back(ComposeMessage(draft));
    if (back.AttachmentCount() != files.size())
        fuzz::Fail(QStringLiteral("%1 files sent, %2 read back").arg(files.size()).arg(back.AttachmentCount()));
    for (int i = 0; i < files.size(); ++i) {
        if (back.AttachmentContent(i) != files[i].Content)
            fuzz::Fail(QStringLiteral("the content of file %1 changed when sent again").arg(i));
        if (PlainName(files[i].FileName) && back.AttachmentFileName(i) != files[i].FileName)
            fuzz::Fail(QStringLiteral("the file «%1» came back as «%2»").arg(files[i].FileName, back.AttachmentFileName(i)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<TMimeFile> files;
    try {
        ReadWhole(fuzz::Bytes(data, size), 0, files);
    } catch (const Exception&) {
        return 0;
    }
    CheckSentAgain(files);
    return 0;
}
