#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Mail messages read and written as MIME (GMime underneath).

// How an attachment is held in a message: a file's content, a whole message
// (message/rfc822) or a reference to content kept elsewhere (message/external-body).
enum class TMimeAttachKind { makFile, makEmbeddedMessage, makExternalBody };

// A received message, read once. What cannot be read stays empty: a header
// block alone (POP3 TOP) reads as a message without parts.
class TMimeMessage
{
public:
    TMimeMessage();
    explicit TMimeMessage(const QByteArray& bytes);
    ~TMimeMessage();
    TMimeMessage(TMimeMessage&&) noexcept;
    TMimeMessage& operator=(TMimeMessage&&) noexcept;

    // The subject, encoded words decoded.
    QString Subject() const;
    // The address of the first mailbox of From; empty without one.
    QString FromAddress() const;
    // The address of the Sender header; empty without one.
    QString SenderAddress() const;
    // The addresses of To and then Cc, in order.
    QStringList RecipientAddresses() const;
    // The Date header as a moment; invalid when absent or unreadable.
    QDateTime Date() const;
    // A header's value, unfolded and with encoded words decoded; empty when absent.
    QString Header(const char* name) const;
    // The header block as it came, folded lines and all.
    QByteArray HeaderBlock() const;
    // The text of the first text part that is not an attachment, in Unicode.
    QString BodyText() const;

    // The attachments in the order of the message's parts: every part that is a
    // file (a disposition of attachment or a file name), every embedded message
    // and every external-body part.
    int AttachmentCount() const;
    TMimeAttachKind AttachmentKind(int index) const;
    // The file name of the part (RFC 2231 and RFC 2047 forms decoded); empty without one.
    QString AttachmentFileName(int index) const;
    // The content with its transfer encoding undone (an embedded message as it stands).
    QByteArray AttachmentContent(int index) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// A file to attach: the name the recipient sees and the bytes.
struct TMimeFile
{
    QString FileName;
    QByteArray Content;
};

// What a new message is made of.
struct TMimeDraft
{
    QString FromName;
    QString FromAddress;
    QStringList To;
    QString Subject;
    QString Body;
    // "type/subtype" of the body; empty: text/plain.
    QString BodyContentType;
    // The body's character set; empty: UTF-8.
    QString BodyCharset;
    // The body in quoted-printable; otherwise the shortest encoding that keeps it 7-bit.
    bool QuotedPrintable = false;
    // Files, each a base64 part with its name (RFC 2231 when it is not ASCII).
    QList<TMimeFile> Attachments;
    // The Date header; the current time when invalid.
    QDateTime Date;
};

// The message as bytes with CR LF line ends: From, To, Subject, Date,
// Message-ID, MIME-Version and X-Mailer "ZELT"; the body alone or, with files,
// a multipart/mixed of the body and the files. EConvertError for a character
// set the body cannot be written in.
QByteArray ComposeMessage(const TMimeDraft& draft);

// The addresses of a list written by a user: separated by "," or ";", each
// either bare or "Name <address>"; blanks and empty items skipped.
QStringList ParseAddressList(const QString& text);
