/*
 * Speaks POP3 and SMTP as a client, each object holding at most one connection, opened through
 * shared code that fills the endpoint and turns a failed connect into one user-facing error. When
 * receiving, a header pass fills the message list and a later full download replaces an entry in
 * place, so a list index stays the server's message number minus one. When sending, text and files
 * become a draft, then MIME, then an envelope dialogue followed by the data. Commands go one at a
 * time with their reply read at once, and the command helpers raise EMailReplyError on an
 * unexpected one.
 */
#include "exchange/mail/mailUtils.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogUtil.h"
#include "exchange/mail/MailErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const QString kConnectErrorText =
    QStringLiteral("При попытке подключения произошла ошибка, проверьте корректность заданных учетных данных.\r");
const QString kTLSLibraryErrorText = QStringLiteral("Не удалось загрузить библиотеку OpenSSL.\r\n%1");

namespace {

// Only shortens: a reply is cut to its first 200 bytes to keep error texts short, and its bytes
// are otherwise left as they came.
QByteArray Printable(const QByteArray& line)
{
    return line.left(200);
}

} // namespace

// --- TMessageClient ---

TMessageClient::~TMessageClient() = default;

QString TMessageClient::TLSMissingReason() const { return LinkedTLSMissingReason(); }

// Runs before OpenSession, outside its try block, so a missing TLS library is reported with its
// own text and not as a connection error. Plain connections skip the check.
void TMessageClient::PrepareIOHandler()
{
    if (FTLS == TUseTLS::utNoTLSSupport)
        return;
    const QString reason = TLSMissingReason();
    if (!reason.isEmpty())
        throw Exception(kTLSLibraryErrorText.arg(reason));
}

TIOHandlerKind TMessageClient::GetIOHandlerClass() const
{
    return FTLS == TUseTLS::utNoTLSSupport ? TIOHandlerKind::ihPlain : TIOHandlerKind::ihTLS;
}

// With logIn false the user name and password are left out of the endpoint, even when the object
// holds them.
std::unique_ptr<TMailConnection> TMessageClient::OpenSession(TMailProtocol protocol, bool logIn) const
{
    TMailEndpoint endpoint;
    endpoint.Protocol = protocol;
    endpoint.Host = FHost;
    endpoint.TLS = FTLS;
    if (logIn) {
        endpoint.UserName = FUserName;
        endpoint.Password = FPassword;
    }
    endpoint.CAFile = FCAFile;
    endpoint.ConnectTimeoutMs = kMailTimeoutMs;
    endpoint.ReadTimeoutMs = kMailTimeoutMs;
    try {
        return std::make_unique<TMailConnection>(endpoint);
    } catch (const std::exception& e) {
        // Only Exception carries a QString message; other standard exceptions give what(), read as
        // UTF-8. The class name is added in both cases, so an error with an empty message can
        // still be told apart.
        const auto* known = dynamic_cast<const Exception*>(&e);
        const QString message = known ? known->message() : QString::fromUtf8(e.what());
        QString text = kConnectErrorText + ExceptionClassName(e);
        if (!message.isEmpty())
            text += QStringLiteral(": ") + message;
        throw EMailSessionError(text);
    }
}

// --- TPop3Message, TPop3Attach ---

TPop3Message::TPop3Message(TMimeMessage message) : FMessage(std::move(message)) {}

TPop3Message::~TPop3Message() = default;

// The message's own date in local time; an invalid date comes back as a null QDateTime.
QDateTime TPop3Message::RecieveTime() const
{
    const QDateTime date = FMessage.Date();
    return date.isValid() ? date.toLocalTime() : QDateTime();
}

// The list stays empty until RefreshAttach runs, so a message of which only the header was read
// raises EListError for any index.
TPop3Attach* TPop3Message::Attaches(int index) const
{
    if (index < 0 || index >= int(FAttachList.size()))
        throw EListError(QStringLiteral("Нет вложения с номером %1").arg(index));
    return FAttachList[size_t(index)].get();
}

void TPop3Message::RefreshAttach()
{
    FAttachList.clear();
    const int count = FMessage.AttachmentCount();
    for (int i = 0; i < count; ++i)
        FAttachList.push_back(std::make_unique<TPop3Attach>(FMessage, i));
}

void TPop3Message::SetMessage(TMimeMessage message)
{
    // The old attachments refer to parts of the message being replaced, so they go first; the
    // caller runs RefreshAttach to list the new ones.
    FAttachList.clear();
    FMessage = std::move(message);
}

QString TPop3Attach::OriginalFileName() const { return FMessage.AttachmentFileName(FIndex); }

void TPop3Attach::SaveToFile(const QString& FileName) const
{
    const QString failed = QStringLiteral("Не удалось сохранить вложение в файл \"%1\"").arg(FileName);
    try {
        const QByteArray content = FMessage.AttachmentContent(FIndex);
        QSaveFile file(FileName);
        // QSaveFile replaces the target only on commit, so a failed open, a short write or a
        // failed commit leaves an existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
            throw Exception(failed);
    } catch (const Exception&) {
        throw Exception(failed);
    }
}

// --- TPop3Mail ---

TPop3Mail::TPop3Mail() = default;

TPop3Mail::~TPop3Mail() = default;

void TPop3Mail::Connect(const QString& host, const QString& username, const QString& password)
{
    if (FPop3)
        Disconnect();
    PrepareIOHandler();
    SetHost(host);
    SetUserName(username);
    SetPassword(password);
    FPop3 = OpenSession(TMailProtocol::mpPOP3, true);
}

void TPop3Mail::Connect() { Connect(Host(), UserName(), Password()); }

void TPop3Mail::Disconnect()
{
    // Taking the session out of the member first leaves the object disconnected even when QUIT
    // fails below.
    std::unique_ptr<TMailConnection> session = std::move(FPop3);
    ClearMessageList();
    if (!session)
        return;
    session->Send("QUIT\r\n");
    const QByteArray reply = session->ReadLine();
    // A POP3 server removes the messages marked by DELE only at QUIT, so a refusal here is raised
    // and not ignored.
    if (!reply.startsWith("+OK"))
        throw EMailReplyError(QStringLiteral("QUIT: ") + QString::fromUtf8(Printable(reply)));
}

TMailConnection& TPop3Mail::Session() const
{
    if (!FPop3)
        throw EMailConnectError(QStringLiteral("Нет соединения с сервером POP3"));
    return *FPop3;
}

QByteArray TPop3Mail::Command(const QByteArray& line)
{
    TMailConnection& session = Session();
    session.Send(line + "\r\n");
    const QByteArray reply = session.ReadLine();
    if (!reply.startsWith("+OK"))
        throw EMailReplyError(QString::fromUtf8(line) + QStringLiteral(": ") + QString::fromUtf8(Printable(reply)));
    return reply;
}

// Reads a reply that ends with a line holding a single dot. A refused command raises in Command,
// before any line is awaited.
QByteArray TPop3Mail::MultiLine(const QByteArray& line)
{
    Command(line);
    TMailConnection& session = Session();
    QByteArray text;
    for (;;) {
        QByteArray next = session.ReadLine();
        if (next == ".")
            break;
        // The server doubles a leading dot in the text, so one is taken off: "..a" becomes ".a".
        if (next.startsWith('.'))
            next.remove(0, 1);
        text += next;
        text += "\r\n";
    }
    return text;
}

int TPop3Mail::Stat()
{
    const QByteArray reply = Command("STAT");
    // "+OK 3 1200" gives 3. A reply without a second word yields an empty value, which fails the
    // conversion and raises.
    const QList<QByteArray> words = reply.simplified().split(' ');
    bool ok = false;
    const int count = words.value(1).toInt(&ok);
    if (!ok || count < 0)
        throw EMailReplyError(QStringLiteral("STAT: ") + QString::fromUtf8(Printable(reply)));
    return count;
}

// Once the headers are in, the count comes from the list without asking the server, and includes
// messages marked deleted.
int TPop3Mail::MessageCount() { return FRecieved ? int(FMessageList.size()) : Stat(); }

bool TPop3Mail::CheckMessages() { return Stat() > 0; }

void TPop3Mail::ReceiveHeaders()
{
    ClearMessageList();
    const int count = Stat();
    const QStringList uidls = Uidls(count);
    for (int i = 1; i <= count; ++i) {
        // TOP with 0 asks for the header and no body lines. Server numbers start at 1, list
        // indexes at 0.
        auto message = std::make_unique<TPop3Message>(TMimeMessage(MultiLine("TOP " + QByteArray::number(i) + " 0")));
        message->SetOriginalMessageIndex(i - 1);
        message->SetUidl(uidls.value(i - 1));
        FMessageList.push_back(std::move(message));
        Command("NOOP");
    }
    // Set only after the whole pass; if a command fails midway, MessageCount keeps asking the
    // server and does not trust a partial list.
    FRecieved = true;
}

QStringList TPop3Mail::Uidls(int count)
{
    QStringList uidls;
    if (count <= 0)
        return uidls;
    QByteArray listing;
    try {
        listing = MultiLine("UIDL");
    } catch (const EMailReplyError&) {
        // A server without the command: its messages have no lasting names.
        return uidls;
    }
    // One empty entry per message, so a message the listing omits keeps an empty name and the
    // others keep their places.
    for (int i = 0; i < count; ++i)
        uidls << QString();
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        bool ok = false;
        const int number = words.value(0).toInt(&ok);
        // With a count of 3, "2 abc" puts "abc" at index 1. The empty piece after the last line
        // break and numbers outside 1 to 3 are skipped.
        if (ok && words.size() >= 2 && number >= 1 && number <= count)
            uidls[number - 1] = QString::fromLatin1(words[1]);
    }
    return uidls;
}

void TPop3Mail::ReceiveMessage(int index)
{
    // Checks the index before anything is sent, so the headers must have been received first.
    TPop3Message* message = Messages(index);
    message->SetMessage(TMimeMessage(MultiLine("RETR " + QByteArray::number(index + 1))));
    message->RefreshAttach();
    message->SetOriginalMessageIndex(index);
    Command("NOOP");
}

// Works without a received list. The flag is set only after the server accepts DELE, and the entry
// stays in the list so that later indexes still match the server's numbers.
void TPop3Mail::DeleteMessage(int index)
{
    Command("DELE " + QByteArray::number(index + 1));
    if (index >= 0 && index < int(FMessageList.size()))
        FMessageList[size_t(index)]->SetDeleted(true);
    Command("NOOP");
}

void TPop3Mail::ClearMessageList()
{
    FMessageList.clear();
    FRecieved = false;
}

// The list owns the message; the pointer is good until the list is cleared, which Disconnect and
// ReceiveHeaders both do.
TPop3Message* TPop3Mail::Messages(int index) const
{
    if (index < 0 || index >= int(FMessageList.size()))
        throw EListError(QStringLiteral("Нет письма с номером %1").arg(index));
    return FMessageList[size_t(index)].get();
}

// --- TSMTPMail ---

TSMTPMail::TSMTPMail() = default;

TSMTPMail::~TSMTPMail() = default;

void TSMTPMail::Connect(const QString& host, const QString& username, const QString& password, bool CheckAuthenticity)
{
    if (FSMTP)
        Disconnect();
    PrepareIOHandler();
    SetHost(host);
    SetUserName(username);
    SetPassword(password);
    FCheckAuthenticity = CheckAuthenticity;
    // libcurl logs in while it sets the session up, and only with a user name.
    FSMTP = OpenSession(TMailProtocol::mpSMTP, FCheckAuthenticity);
}

void TSMTPMail::Connect() { Connect(Host(), UserName(), Password(), FCheckAuthenticity); }

void TSMTPMail::Disconnect()
{
    std::unique_ptr<TMailConnection> session = std::move(FSMTP);
    if (!session)
        return;
    try {
        session->Send("QUIT\r\n");
        session->ReadLine();
    } catch (const EMailError&) {
        // What was sent is with the server; a session that broke has nothing left to end.
    }
}

QByteArray TSMTPMail::Reply(const QByteArray& command, std::initializer_list<int> expected)
{
    if (!FSMTP)
        throw EMailConnectError(QStringLiteral("Нет соединения с сервером SMTP"));
    QByteArray all;
    QByteArray line;
    do {
        line = FSMTP->ReadLine();
        // A dash after the code announces another line: "250-SIZE" goes on, "250 OK" ends the
        // reply. The code is then taken from the last line; a line without a number gives 0 and
        // raises.
        all += line + "\r\n";
    } while (line.size() >= 4 && line[3] == '-');
    const int code = line.left(3).toInt();
    for (int e : expected)
        if (code == e)
            return all;
    throw EMailReplyError(QString::fromUtf8(command) + QStringLiteral(": ") + QString::fromUtf8(Printable(all.trimmed())));
}

QByteArray TSMTPMail::Command(const QByteArray& line, std::initializer_list<int> expected)
{
    // Checked here as well because Send comes before the check in Reply.
    if (!FSMTP)
        throw EMailConnectError(QStringLiteral("Нет соединения с сервером SMTP"));
    FSMTP->Send(line + "\r\n");
    return Reply(line, expected);
}

void TSMTPMail::SendMime(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& message)
{
    if (recipients.isEmpty())
        throw Exception(QStringLiteral("Не указан получатель письма"));
    // An address goes into a command line as it stands.
    QStringList addresses = recipients;
    addresses << envelopeFrom;
    // Blanks, control characters and angle brackets would end the address or the command line
    // early. All addresses are checked before MAIL FROM, so a bad one starts no transaction.
    for (const QString& address : addresses)
        for (QChar c : address)
            if (c.unicode() <= ' ' || c == QLatin1Char('<') || c == QLatin1Char('>'))
                throw Exception(QStringLiteral("Неверный адрес электронной почты \"%1\"").arg(address));
    Command("MAIL FROM:<" + envelopeFrom.toUtf8() + '>', {250});
    // One refused recipient raises before DATA, so the message then goes to nobody. 251 is also an
    // acceptance: the server will forward the mail.
    for (const QString& recipient : recipients)
        Command("RCPT TO:<" + recipient.toUtf8() + '>', {250, 251});
    Command("DATA", {354});
    // Every line ends in CR LF; a line that begins with "." gets one more.
    QByteArray data;
    data.reserve(message.size() + message.size() / 50 + 8);
    bool lineStart = true;
    // "a\n.b" becomes "a\r\n..b": the bare line feed gains a CR and the leading dot is doubled, so
    // it cannot be taken for the end of the message.
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (lineStart && c == '.')
            data += '.';
        if (c == '\n' && (i == 0 || message[i - 1] != '\r'))
            data += '\r';
        data += c;
        lineStart = c == '\n';
    }
    // The closing dot must stand on a line of its own, so a last line without a break gets one.
    if (!data.endsWith("\r\n"))
        data += "\r\n";
    data += ".\r\n";
    FSMTP->Send(data);
    Reply("DATA", {250});
}

void TSMTPMail::SendMessage(const QString& Recipient, const QString& Body, const QString& Subj,
                            const QStringList& AttachFiles, const QString& CharSet, const QString& ContentType,
                            bool QuotedPrintable, const QStringList* AttachFileDisplayNames)
{
    TMimeDraft draft;
    draft.FromName = FSenderName;
    draft.FromAddress = FSenderAddress;
    draft.To = ParseAddressList(Recipient);
    draft.Subject = Subj;
    draft.Body = Body;
    draft.BodyContentType = ContentType;
    draft.BodyCharset = CharSet;
    draft.QuotedPrintable = QuotedPrintable;
    // Files are read whole into memory before the first command, so an unreadable one raises with
    // nothing sent.
    for (int i = 0; i < AttachFiles.size(); ++i) {
        QFile file(AttachFiles[i]);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Не удалось прочитать файл \"%1\"").arg(AttachFiles[i]));
        // Display names pair with files by position; with two files and one name, the second file
        // is shown under its own name.
        const QString shown = AttachFileDisplayNames && i < AttachFileDisplayNames->size()
                                  ? AttachFileDisplayNames->at(i)
                                  : QFileInfo(AttachFiles[i]).fileName();
        draft.Attachments.append({shown, file.readAll()});
    }
    // The parsed recipients serve as both the To list and the envelope, and the sender address as
    // both From and envelope sender.
    SendMime(FSenderAddress, draft.To, ComposeMessage(draft));
}
