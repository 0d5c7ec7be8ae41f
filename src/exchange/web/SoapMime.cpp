/*
 * Converts between an envelope with attachments and the header value and body of an HTTP message.
 * Writing leaves a lone envelope as it is; otherwise it builds a multipart whose first part is the
 * envelope under a fixed content id, which the "start" parameter repeats. Reading takes the
 * opposite path: it has GMime parse the body, decodes the parts and sorts them into the envelope
 * and the attachments by comparing their ids with "start". The ids are compared without angle
 * brackets in both places.
 */
#include "exchange/web/SoapMime.h"

#include "exchange/mail/GMimeSupport.h"
#include "exchange/web/SoapLayer.h"

namespace {

const char RootContentId[] = "envelope@soap";

// A part of the bytes, sent base64-encoded so that no byte of them can be
// taken for a line end or a boundary.
GRef<GMimePart> NewPart(const char* type, const char* subtype, const QByteArray& bytes, const QByteArray& contentId)
{
    GRef<GMimePart> part(g_mime_part_new_with_type(type, subtype));
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(),
                                                                size_t(bytes.size())));
    // The default encoding tells GMime that these bytes are still raw; the base64 set on the part
    // below is applied when the message is written.
    GRef<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part.get(), content.get());
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_content_id(GMIME_OBJECT(part.get()), contentId.constData());
    return part;
}

QByteArray DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    // Writing the wrapper undoes the part's transfer encoding; a part without content leaves the
    // stream empty.
    if (content != nullptr)
        g_mime_data_wrapper_write_to_stream(content, out.get());
    return StreamBytes(out.get());
}

QByteArray Unbracketed(QByteArray id)
{
    // "<envelope@soap>" becomes "envelope@soap", and an id that comes without brackets passes
    // unchanged, so both spellings compare equal.
    id = id.trimmed();
    if (id.startsWith('<') && id.endsWith('>'))
        id = id.mid(1, id.size() - 2);
    return id;
}

} // namespace

TSoapMessage WriteSoapMessage(const QByteArray& envelope, const QList<TSoapAttachment>& attachments)
{
    if (attachments.isEmpty())
        return {QByteArrayLiteral("text/xml; charset=UTF-8"), envelope};
    InitGMime();
    GRef<GMimeMultipart> multipart(g_mime_multipart_new_with_subtype("related"));
    GMimeObject* top = GMIME_OBJECT(multipart.get());
    g_mime_object_set_content_type_parameter(top, "type", "text/xml");
    g_mime_object_set_content_type_parameter(top, "start", (QByteArray("<") + RootContentId + '>').constData());
    GRef<GMimePart> root = NewPart("text", "xml", envelope, RootContentId);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(root.get()), "charset", "UTF-8");
    g_mime_multipart_add(multipart.get(), GMIME_OBJECT(root.get()));
    for (const TSoapAttachment& attachment : attachments) {
        GRef<GMimePart> part = NewPart("application", "octet-stream", attachment.Data, attachment.ContentId);
        g_mime_multipart_add(multipart.get(), GMIME_OBJECT(part.get()));
    }
    // With null GMime makes up a boundary itself. The body and the Content-Type encoded below take
    // it from the same object, so they agree.
    g_mime_multipart_set_boundary(multipart.get(), nullptr);
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    // Only the content is written, without the top headers, because the content type travels as an
    // HTTP header instead.
    g_mime_object_write_content_to_stream(top, nullptr, out.get());
    char* type = g_mime_content_type_encode(g_mime_object_get_content_type(top), nullptr);
    QByteArray contentType(type);
    g_free(type);
    // The encoded type may be folded over several lines; simplified() joins them into the single
    // line an HTTP header needs.
    return {contentType.simplified(), StreamBytes(out.get())};
}

void ReadSoapMessage(const QByteArray& contentType, const QByteArray& body, QByteArray& envelope,
                     QList<TSoapAttachment>& attachments)
{
    attachments.clear();
    if (!contentType.trimmed().toLower().startsWith("multipart/")) {
        envelope = body;
        return;
    }
    InitGMime();
    // The parser learns the boundary from a Content-Type header in the stream, but HTTP delivers
    // that header apart from the body, so it is put back in front with the blank line that ends
    // the headers.
    const QByteArray whole = "Content-Type: " + contentType + "\r\n\r\n" + body;
    GRef<GMimeStream> in(g_mime_stream_mem_new_with_buffer(whole.constData(),
                                                            size_t(whole.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(in.get()));
    GRef<GMimeObject> message(g_mime_parser_construct_part(parser.get(), nullptr));
    if (!message || !GMIME_IS_MULTIPART(message.get()))
        throw ESOAPHTTPException(QStringLiteral("Ответ вебсервиса не удалось разобрать как сообщение MIME"));
    GMimeMultipart* multipart = GMIME_MULTIPART(message.get());
    const char* start = g_mime_object_get_content_type_parameter(message.get(), "start");
    const QByteArray rootId = start != nullptr ? Unbracketed(start) : QByteArray();
    bool rootFound = false;
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
        GMimeObject* object = g_mime_multipart_get_part(multipart, i);
        // Nested multiparts and embedded messages are neither envelope nor attachment here and are
        // passed over.
        if (!GMIME_IS_PART(object))
            continue;
        const char* id = g_mime_object_get_content_id(object);
        const QByteArray contentId = id != nullptr ? Unbracketed(id) : QByteArray();
        const QByteArray bytes = DecodedContent(GMIME_PART(object));
        // With start "<a>" and parts b, a, c the envelope is a and the attachments are b and c, in
        // that order. Without a start id the first part matches at once.
        if (!rootFound && (rootId.isEmpty() || contentId == rootId)) {
            envelope = bytes;
            rootFound = true;
        } else {
            attachments.append({contentId, bytes});
        }
    }
    // Reached when "start" names an id that no part has, or when there are no parts; the
    // attachments collected so far stay in the caller's list.
    if (!rootFound)
        throw ESOAPHTTPException(QStringLiteral("В ответе вебсервиса нет конверта SOAP"));
}
