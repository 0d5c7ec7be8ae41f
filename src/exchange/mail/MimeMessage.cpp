/*
 * Reads received mail into a parsed GMime tree and builds new mail as bytes ready to send. Parsing
 * walks the tree once, choosing one body part and listing the attachments; the getters then answer
 * from that result and return empty values when nothing could be parsed. Composing runs the other
 * way: BodyPart and FilePart make the leaves, and ComposeMessage joins them under the headers and
 * writes the whole with CR LF. GMime has to be initialised before its objects are made, so each
 * entry point that starts from raw input calls InitGMime first.
 */
#include "exchange/mail/MimeMessage.h"

#include "core/Clock.h"
#include "core/Exceptions.h"

#include "exchange/mail/GMimeSupport.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <mutex>
#include <vector>

namespace {

// A text GLib allocated, freed with the holder.
QString TakeText(char* text)
{
    // A null text gives an empty string, and g_free accepts null, so callers need no check of
    // their own.
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Flattens groups by recursion, keeping the order: one mailbox followed by a group of two adds
// three entries. A null list, as from an absent header, adds nothing.
void CollectAddresses(InternetAddressList* list, QStringList& out)
{
    if (!list)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            // Mailboxes without an address are skipped, so the first entry in the result is the
            // first usable address.
            if (addr && *addr)
                out << QString::fromUtf8(addr);
        } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
            CollectAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
        }
    }
}

QDateTime FromGDateTime(GDateTime* moment)
{
    if (!moment)
        return QDateTime();
    // GLib gives the offset in microseconds and Qt wants seconds: three hours east is
    // 10,800,000,000, which becomes 10800. The offset changes only how the moment is shown, not
    // the moment itself.
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(moment), QTimeZone::utc())
        .toOffsetFromUtc(int(g_date_time_get_utc_offset(moment) / G_TIME_SPAN_SECOND));
}

struct Attachment
{
    TMimeAttachKind kind;
    GMimeObject* part; // owned by the message
};

// GMime looks up the name itself for ordinary parts. Embedded messages are not GMimePart objects,
// so for them the disposition's "filename" is tried first and then the content type's "name".
QString PartFileName(GMimeObject* object)
{
    if (GMIME_IS_PART(object)) {
        if (const char* name = g_mime_part_get_filename(GMIME_PART(object)))
            return QString::fromUtf8(name);
        return QString();
    }
    if (const char* name = g_mime_object_get_content_disposition_parameter(object, "filename"))
        return QString::fromUtf8(name);
    if (const char* name = g_mime_object_get_content_type_parameter(object, "name"))
        return QString::fromUtf8(name);
    return QString();
}

} // namespace

// Holds the parsed tree and pointers into it. Only message owns anything; body and the
// attachments' parts are borrowed from it, so they must not be released separately or used after
// message is replaced.
struct TMimeMessage::Data
{
    GRef<GMimeMessage> message;
    std::vector<Attachment> attachments;
    GMimeObject* body = nullptr; // the first text part that is not an attachment

    // Goes through the parts depth first, which fixes the attachment indexes. In a multipart/mixed
    // of a text, a named PDF and an embedded message, the text becomes the body, the PDF index 0
    // and the message index 1. Embedded messages are not entered, so their own texts and files do
    // not mix with the outer ones.
    void walk(GMimeObject* object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                walk(g_mime_multipart_get_part(multipart, i));
            return;
        }
        // GMime derives message/partial from GMimePart, so this test has to come before the
        // handling of ordinary parts.
        if (GMIME_IS_MESSAGE_PART(object) || GMIME_IS_MESSAGE_PARTIAL(object)) {
            attachments.push_back({TMimeAttachKind::makEmbeddedMessage, object});
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // Checked before the file test; otherwise a reference with a file name would be listed as
        // a file with its content present.
        if (type && g_mime_content_type_is_type(type, "message", "external-body")) {
            attachments.push_back({TMimeAttachKind::makExternalBody, object});
            return;
        }
        GMimePart* part = GMIME_PART(object);
        // A file name is enough even when the part is marked inline, so a named text part is an
        // attachment and cannot become the body.
        if (g_mime_part_is_attachment(part) || g_mime_part_get_filename(part)) {
            attachments.push_back({TMimeAttachKind::makFile, object});
            return;
        }
        // The first text part wins. When a plain text is followed by an HTML form of it, the HTML
        // is neither body nor attachment.
        if (!body && GMIME_IS_TEXT_PART(object))
            body = object;
    }

    // The indexed getters all come through here, so a negative index or one equal to the count
    // raises EListError instead of reading past the vector.
    const Attachment& at(int index) const
    {
        if (index < 0 || index >= int(attachments.size()))
            throw EListError(QStringLiteral("Нет вложения с номером %1").arg(index));
        return attachments[size_t(index)];
    }
};

// Makes a message with nothing in it: every getter answers empty and the attachment count is 0.
TMimeMessage::TMimeMessage() : d(std::make_unique<Data>()) {}

TMimeMessage::TMimeMessage(const QByteArray& bytes) : d(std::make_unique<Data>())
{
    // The memory stream copies the bytes, so the caller's array may go away once the constructor
    // returns.
    InitGMime();
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // The parser answers null when it can make no message, and the object then behaves like a
    // default-constructed one.
    d->message = GRef<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
    if (d->message)
        if (GMimeObject* top = g_mime_message_get_mime_part(d->message.get()))
            d->walk(top);
}

// Defined here because unique_ptr needs the complete Data type to destroy it, and the header only
// declares that type.
TMimeMessage::~TMimeMessage() = default;
// Moving leaves the source without its Data, so a moved-from message may only be assigned to or
// destroyed.
TMimeMessage::TMimeMessage(TMimeMessage&&) noexcept = default;
TMimeMessage& TMimeMessage::operator=(TMimeMessage&&) noexcept = default;

QString TMimeMessage::Subject() const
{
    // A missing subject comes back from GMime as null, which fromUtf8 turns into an empty string.
    return d->message ? QString::fromUtf8(g_mime_message_get_subject(d->message.get())) : QString();
}

QString TMimeMessage::FromAddress() const
{
    QStringList addresses;
    if (d->message)
        CollectAddresses(g_mime_message_get_from(d->message.get()), addresses);
    // value(0) answers an empty string for an empty list, so a message without From needs no
    // separate branch.
    return addresses.value(0);
}

QString TMimeMessage::SenderAddress() const
{
    QStringList addresses;
    if (d->message)
        CollectAddresses(g_mime_message_get_sender(d->message.get()), addresses);
    return addresses.value(0);
}

// To comes before Cc; Bcc is not read, and an address found in both headers appears twice.
QStringList TMimeMessage::RecipientAddresses() const
{
    QStringList addresses;
    if (d->message) {
        CollectAddresses(g_mime_message_get_to(d->message.get()), addresses);
        CollectAddresses(g_mime_message_get_cc(d->message.get()), addresses);
    }
    return addresses;
}

QDateTime TMimeMessage::Date() const
{
    return d->message ? FromGDateTime(g_mime_message_get_date(d->message.get())) : QDateTime();
}

QString TMimeMessage::Header(const char* name) const
{
    if (!d->message)
        return QString();
    const char* raw = g_mime_object_get_header(GMIME_OBJECT(d->message.get()), name);
    if (!raw)
        return QString();
    // The raw value belongs to the message and must not be freed, while the decoded text is a new
    // allocation that TakeText frees.
    return TakeText(g_mime_utils_header_decode_text(nullptr, raw)).trimmed();
}

QByteArray TMimeMessage::HeaderBlock() const
{
    if (!d->message)
        return QByteArray();
    char* text = g_mime_object_get_headers(GMIME_OBJECT(d->message.get()), nullptr);
    // The bytes are copied before GLib's buffer is freed, and no character set is applied to them.
    const QByteArray result(text);
    g_free(text);
    return result;
}

QString TMimeMessage::BodyText() const
{
    if (!d->body)
        return QString();
    // GMime decodes the part and converts its character set to UTF-8, which is the form TakeText
    // expects.
    return TakeText(g_mime_text_part_get_text(GMIME_TEXT_PART(d->body)));
}

int TMimeMessage::AttachmentCount() const { return int(d->attachments.size()); }

TMimeAttachKind TMimeMessage::AttachmentKind(int index) const { return d->at(index).kind; }

QString TMimeMessage::AttachmentFileName(int index) const { return PartFileName(d->at(index).part); }

// Collects the content in a memory stream. Parts that hold data are written with their transfer
// encoding undone; an embedded message is written whole, headers included. A part without content
// gives an empty array.
QByteArray TMimeMessage::AttachmentContent(int index) const
{
    const Attachment& attachment = d->at(index);
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    if (GMIME_IS_PART(attachment.part)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(attachment.part));
        if (content && g_mime_data_wrapper_write_to_stream(content, stream.get()) < 0)
            throw Exception(QStringLiteral("Не удалось раскодировать вложение \"%1\"").arg(PartFileName(attachment.part)));
    } else if (GMIME_IS_MESSAGE_PART(attachment.part)) {
        if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(attachment.part)))
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
    }
    return StreamBytes(stream.get());
}

namespace {

// Returns a new part whose reference passes to the caller. The type check and the conversion,
// which can both throw, come before the part is created, so a failure leaves nothing to release.
GMimeObject* BodyPart(const TMimeDraft& draft)
{
    QString type = draft.BodyContentType.trimmed();
    if (type.isEmpty())
        type = QStringLiteral("text/plain");
    // Parameters after ";" are dropped: "text/html; charset=koi8-r" gives "text" and "html", and
    // the character set comes from BodyCharset alone. A type without a slash, or with two, is
    // refused.
    const QStringList parts = type.section(QLatin1Char(';'), 0, 0).trimmed().split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        throw EConvertError(QStringLiteral("Неверный тип содержимого \"%1\"").arg(draft.BodyContentType));
    const QByteArray major = parts[0].toLatin1();
    const QByteArray minor = parts[1].toLatin1();
    const QByteArray charset = draft.BodyCharset.trimmed().isEmpty() ? QByteArray("utf-8") : draft.BodyCharset.trimmed().toLatin1();
    const QByteArray utf8 = draft.Body.toUtf8();
    QByteArray encoded;
    if (qstricmp(charset.constData(), "utf-8") == 0 || qstricmp(charset.constData(), "utf8") == 0) {
        encoded = utf8;
    } else {
        GError* error = nullptr;
        gsize written = 0;
        // Characters the target set lacks become "?" instead of failing the message. A null result
        // means the conversion could not be done at all, for instance for an unknown character
        // set.
        char* converted = g_convert_with_fallback(utf8.constData(), utf8.size(), charset.constData(), "UTF-8", "?",
                                                  nullptr, &written, &error);
        if (!converted) {
            const QString reason = error ? QString::fromUtf8(error->message) : QString();
            g_clear_error(&error);
            throw EConvertError(QStringLiteral("Текст письма нельзя записать в кодировке %1: %2")
                                    .arg(QString::fromLatin1(charset), reason));
        }
        // The length comes from written, because some character sets put zero bytes inside the
        // text.
        encoded = QByteArray(converted, qsizetype(written));
        g_free(converted);
    }
    GMimePart* part = qstricmp(major.constData(), "text") == 0
                          ? GMIME_PART(g_mime_text_part_new_with_subtype(minor.constData()))
                          : g_mime_part_new_with_type(major.constData(), minor.constData());
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(encoded.constData(), size_t(encoded.size())));
    // DEFAULT tells GMime that the stream holds plain, unencoded bytes; the transfer encoding
    // chosen below is applied when the message is written.
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    if (qstricmp(major.constData(), "text") == 0)
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset.constData());
    // The best encoding is found by scanning the content, so the content has to be set before this
    // call.
    g_mime_part_set_content_encoding(part, draft.QuotedPrintable
                                               ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                               : g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

// Every file goes out as application/octet-stream whatever its name says. As with BodyPart, the
// caller takes over the returned reference.
GMimeObject* FilePart(const TMimeFile& file)
{
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(file.Content.constData(), size_t(file.Content.size())));
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, file.FileName.toUtf8().constData());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

} // namespace

QByteArray ComposeMessage(const TMimeDraft& draft)
{
    InitGMime();
    GRef<GMimeMessage> message(g_mime_message_new(TRUE));
    // An empty sender name is passed as null, so the header carries the bare address. The
    // temporary UTF-8 arrays live until the call ends.
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM,
                               draft.FromName.isEmpty() ? nullptr : draft.FromName.toUtf8().constData(),
                               draft.FromAddress.toUtf8().constData());
    for (const QString& to : draft.To)
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, to.toUtf8().constData());
    g_mime_message_set_subject(message.get(), draft.Subject.toUtf8().constData(), "utf-8");
    // The draft's own UTC offset is kept: noon at three hours east is turned into 09:00 UTC and
    // then back, and goes out as 12:00 +0300.
    const QDateTime when = (draft.Date.isValid() ? draft.Date : Clock::now());
    GDateTime* moment = g_date_time_new_from_unix_utc(when.toSecsSinceEpoch());
    GTimeZone* zone = g_time_zone_new_offset(when.offsetFromUtc());
    GDateTime* local = g_date_time_to_timezone(moment, zone);
    g_mime_message_set_date(message.get(), local);
    // The message keeps its own reference to the date, so these three can be released at once.
    g_date_time_unref(local);
    g_time_zone_unref(zone);
    g_date_time_unref(moment);
    // The part after "@" becomes the right side of the Message-ID; an address without one falls
    // back to "localhost".
    const QByteArray domain = draft.FromAddress.section(QLatin1Char('@'), 1).toUtf8();
    char* id = g_mime_utils_generate_message_id(domain.isEmpty() ? "localhost" : domain.constData());
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);
    g_mime_object_set_header(GMIME_OBJECT(message.get()), "X-Mailer", "ZELT", nullptr);

    // The holder owns the new part, and the message or the multipart adds its own reference, so
    // the part outlives the holder. If BodyPart throws, the message is released by its holder too.
    GRef<GMimeObject> body(BodyPart(draft));
    if (draft.Attachments.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), body.get());
    } else {
        GRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        // The body goes in first, so a reader that takes the first text part, as TMimeMessage
        // does, finds it ahead of the files.
        g_mime_multipart_add(mixed.get(), body.get());
        for (const TMimeFile& file : draft.Attachments) {
            GRef<GMimeObject> part(FilePart(file));
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    // SMTP needs CR LF line ends, and the same bytes can be stored in an IMAP mailbox.
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, out.get());
    g_mime_format_options_free(options);
    return StreamBytes(out.get());
}

// Splits the text first and gives GMime one item at a time, because a semicolon is not an ordinary
// list separator in mail address syntax.
QStringList ParseAddressList(const QString& text)
{
    InitGMime();
    QStringList result;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& item : text.split(separators, Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            continue;
        InternetAddressList* list = internet_address_list_parse(nullptr, trimmed.toUtf8().constData());
        QStringList found;
        CollectAddresses(list, found);
        // The list is null when GMime could not read the item; CollectAddresses accepts that, but
        // g_object_unref does not.
        if (list)
            g_object_unref(list);
        // An item with no recognisable address is kept as typed, so a mistyped recipient does not
        // vanish from the list without notice.
        if (found.isEmpty())
            result << trimmed;
        else
            result << found;
    }
    return result;
}
