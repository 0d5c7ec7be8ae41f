// Mail messages written and read as MIME.
#include "exchange/mail/MimeMessage.h"

#include "core/Exceptions.h"

#include <QTimeZone>

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Since 37 shares no factor with 256, i * 37 % 256 takes all 256 byte values in any run of 256
// steps, and 600 steps cover them at least twice, starting with a zero byte at i = 0. The tail
// adds a line holding a lone dot and a bare LF, sequences that a text-minded writer or reader
// would be apt to alter.
QByteArray Binary()
{
    QByteArray bytes;
    for (int i = 0; i < 600; ++i)
        bytes += char(i * 37 % 256);
    return bytes + "\r\n.\r\nline\n\0end";
}

TEST(MimeMessages, AComposedMessageReadsBackWholeWithItsFiles)
{
    TMimeDraft draft;
    draft.FromName = QStringLiteral("Участник");
    draft.FromAddress = QStringLiteral("participant@zelt.test");
    draft.To = {QStringLiteral("depository@zelt.test"), QStringLiteral("copy@zelt.test")};
    draft.Subject = QStringLiteral("Пакет документов №5");
    // The lone dot on its line must come back as part of the text and not end or change the body.
    draft.Body = QStringLiteral("Текст письма\r\n.\r\nвторая строка");
    // 10:00 at an offset of 3 * 3600 seconds is 07:00 UTC; the test compares in UTC, so the zone
    // the reader returns does not matter.
    draft.Date = QDateTime(QDate(2024, 6, 3), QTime(10, 0), QTimeZone(3 * 3600));
    draft.Attachments = {{QStringLiteral("Поручение от 03.06.2024.CRY"), Binary()},
                         {QStringLiteral("plain.txt"), QByteArray("ascii")}};
    const QByteArray bytes = ComposeMessage(draft);

    // With the CR LF pairs taken out, an LF still present must have stood without its CR. The
    // replacement works in place, hence the copy.
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n')) << "every line ends in CR LF";
    const TMimeMessage message(bytes);
    EXPECT_EQ(message.Header("X-Mailer"), QStringLiteral("ZELT"));
    EXPECT_FALSE(message.Header("Message-ID").isEmpty());
    EXPECT_EQ(message.Subject(), draft.Subject);
    EXPECT_EQ(message.FromAddress(), draft.FromAddress);
    // The comparison is of whole lists, so the order of the recipients has to survive as well as
    // the addresses.
    EXPECT_EQ(message.RecipientAddresses(), draft.To);
    EXPECT_EQ(message.Date().toUTC(), draft.Date.toUTC());
    // Both sides are brought to bare LF first, so the test accepts either line ending from the
    // reader but still compares the text line by line.
    EXPECT_EQ(message.BodyText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QString(draft.Body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A wrong count ends the test here, before the loop asks for attachments by index.
    ASSERT_EQ(message.AttachmentCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(message.AttachmentKind(i), TMimeAttachKind::makFile);
        EXPECT_EQ(message.AttachmentFileName(i), draft.Attachments[i].FileName);
        // Nothing is trimmed or normalised: the content must be equal byte for byte, unlike the
        // body above.
        EXPECT_EQ(message.AttachmentContent(i), draft.Attachments[i].Content);
    }
}

TEST(MimeMessages, TheBodyTakesTheCharacterSetAndEncodingAsked)
{
    TMimeDraft draft;
    draft.FromAddress = QStringLiteral("a@zelt.test");
    draft.To = {QStringLiteral("b@zelt.test")};
    draft.Body = QStringLiteral("Прошу принять поручение");
    draft.BodyCharset = QStringLiteral("windows-1251");
    draft.QuotedPrintable = true;
    const QByteArray bytes = ComposeMessage(draft);
    EXPECT_TRUE(bytes.contains("charset=windows-1251")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Content-Transfer-Encoding: quoted-printable"));
    // Five Cyrillic letters become five single bytes, each written as =XX: П is CF, р is F0, о is
    // EE, ш is F8 and у is F3. UTF-8 would have given two bytes a letter.
    EXPECT_TRUE(bytes.contains("=CF=F0=EE=F8=F3")) << "the text in Windows-1251";
    EXPECT_EQ(TMimeMessage(bytes).BodyText().trimmed(), draft.Body);
    EXPECT_EQ(TMimeMessage(bytes).AttachmentCount(), 0);

    // An unknown charset must be refused at composing time, not replaced by another one without
    // notice.
    draft.BodyCharset = QStringLiteral("no-such-charset");
    EXPECT_THROW(ComposeMessage(draft), EConvertError);
    // The bad charset is cleared first, so the second throw cannot be put down to it and must come
    // from the content type, which has no type/subtype form.
    draft.BodyCharset.clear();
    draft.BodyContentType = QStringLiteral("garbage");
    EXPECT_THROW(ComposeMessage(draft), EConvertError);
}

// A message as other mail programs write it: names in RFC 2047 and RFC 2231
// forms, an embedded message, a reference to content kept elsewhere.
const char kForeign[] =
    "From: =?utf-8?B?0JTQtdC/0L7Qt9C40YLQsNGA0LjQuQ==?= <depository@zelt.test>\r\n"
    "Sender: robot@zelt.test\r\n"
    "To: participant@zelt.test\r\n"
    "Cc: other@zelt.test\r\n"
    "Subject: =?windows-1251?B?yuLo8uDt9ujo?=\r\n"
    "Date: Tue, 4 Jun 2024 09:30:00 +0300\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: text/plain; charset=koi8-r\r\n"
    "\r\n"
    "\xf4\xc5\xcb\xd3\xd4\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream; name=\"=?utf-8?B?0J7RgtGH0ZHRgi5aSVA=?=\"\r\n"
    "Content-Disposition: attachment; filename=\"=?utf-8?B?0J7RgtGH0ZHRgi5aSVA=?=\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "UEsDBAE=\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename*=utf-8''%D0%9A%D0%B2%D0%B8%D1%82%D0%B0%D0%BD%D1%86%D0%B8%D1%8F.xml\r\n"
    "\r\n"
    "<a/>\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename*0*=utf-8''%D0%94%D0%BB%D0%B8%D0%BD; filename*1=\"ное имя.txt\"\r\n"
    "\r\n"
    "long\r\n"
    "--b1\r\n"
    "Content-Type: message/rfc822\r\n"
    "Content-Disposition: attachment; filename=\"inner.eml\"\r\n"
    "\r\n"
    "Subject: inner\r\n"
    "\r\n"
    "inner body\r\n"
    "--b1\r\n"
    "Content-Type: message/external-body; access-type=URL; URL=\"http://example.invalid/f.zip\"; name=\"f.zip\"\r\n"
    "\r\n"
    "Content-Type: application/zip\r\n"
    "\r\n"
    "--b1--\r\n";

TEST(MimeMessages, AForeignMessageIsReadWithItsNamesDecoded)
{
    // The braces are needed: with round brackets the line would declare a function taking a
    // QByteArray parameter named kForeign.
    const TMimeMessage message{QByteArray(kForeign)};
    // This encoded word declares windows-1251 while those in the file names declare utf-8, so the
    // charset has to be taken from each word.
    EXPECT_EQ(message.Subject(), QStringLiteral("Квитанции"));
    EXPECT_EQ(message.FromAddress(), QStringLiteral("depository@zelt.test"));
    EXPECT_EQ(message.SenderAddress(), QStringLiteral("robot@zelt.test"));
    // The Cc address follows the To address in one list.
    EXPECT_EQ(message.RecipientAddresses(), QStringList({QStringLiteral("participant@zelt.test"), QStringLiteral("other@zelt.test")}));
    // 09:30 at +0300 is 06:30 UTC.
    EXPECT_EQ(message.Date().toUTC(), QDateTime(QDate(2024, 6, 4), QTime(6, 30), QTimeZone::utc()));
    EXPECT_EQ(message.BodyText().trimmed(), QStringLiteral("Текст"));

    const struct
    {
        TMimeAttachKind kind;
        const char* name;
        // Compared for makFile entries only; the empty values of the last two rows are
        // placeholders that the loop skips.
        QByteArray content;
    } expected[] = {
        {TMimeAttachKind::makFile, "Отчёт.ZIP", QByteArray("PK\x03\x04\x01", 5)},
        {TMimeAttachKind::makFile, "Квитанция.xml", QByteArray("<a/>")},
        {TMimeAttachKind::makFile, "Длинное имя.txt", QByteArray("long")},
        {TMimeAttachKind::makEmbeddedMessage, "inner.eml", QByteArray()},
        {TMimeAttachKind::makExternalBody, "f.zip", QByteArray()},
    };
    // The message has six parts, but the leading text/plain one is its body, which leaves five
    // attachments in the order of the parts.
    ASSERT_EQ(message.AttachmentCount(), int(std::size(expected)));
    for (int i = 0; i < message.AttachmentCount(); ++i) {
        EXPECT_EQ(message.AttachmentKind(i), expected[i].kind) << i;
        // Three ways of writing a name are covered: an encoded word in quotes, a percent-encoded
        // filename*, and a name split into filename*0* and filename*1, whose pieces are joined in
        // order to give "Длинное имя.txt".
        EXPECT_EQ(message.AttachmentFileName(i), QString::fromUtf8(expected[i].name)) << i;
        if (expected[i].kind == TMimeAttachKind::makFile) {
            EXPECT_EQ(message.AttachmentContent(i).trimmed(), expected[i].content) << i;
        }
    }
    EXPECT_TRUE(message.AttachmentContent(3).contains("inner body")) << "an embedded message as it stands";
    // Valid indexes run from 0 to 4, so 5 is the first one past the end.
    EXPECT_THROW(message.AttachmentContent(5), EListError);
}

TEST(MimeMessages, AHeaderAloneAndBrokenInputReadAsFarAsTheyGo)
{
    const TMimeMessage header(QByteArray("From: a@zelt.test\r\nSubject: only the header\r\n"
                                         "Date: Mon, 3 Jun 2024 10:00:00 +0000\r\n\r\n"));
    EXPECT_EQ(header.Subject(), QStringLiteral("only the header"));
    EXPECT_EQ(header.FromAddress(), QStringLiteral("a@zelt.test"));
    EXPECT_TRUE(header.Date().isValid());
    EXPECT_EQ(header.AttachmentCount(), 0);

    // Reading must not throw on an empty input, on NUL bytes, on text without a header or on a
    // multipart whose boundary is never closed; the fields just come back empty or invalid. The
    // NUL sample gives its length because QByteArray would otherwise stop at the first NUL and
    // repeat the empty case.
    for (const QByteArray& junk : {QByteArray(), QByteArray("\0\0\0", 3), QByteArray("no header at all"),
                                   QByteArray("Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n")}) {
        const TMimeMessage message(junk);
        EXPECT_TRUE(message.FromAddress().isEmpty());
        EXPECT_FALSE(message.Date().isValid());
    }
}

TEST(MimeMessages, AddressListsOfUsers)
{
    // Semicolon and comma both separate, blanks around an address are dropped, a display name
    // gives way to the address in angle brackets, and the empty items left by ";;" and the
    // trailing blank are skipped.
    EXPECT_EQ(ParseAddressList(QStringLiteral(" a@zelt.test; b@zelt.test ,\"Депозитарий\" <c@zelt.test>;; ")),
              QStringList({QStringLiteral("a@zelt.test"), QStringLiteral("b@zelt.test"), QStringLiteral("c@zelt.test")}));
    EXPECT_TRUE(ParseAddressList(QStringLiteral(" ; , ")).isEmpty());
}

} // namespace
