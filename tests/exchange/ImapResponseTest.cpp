// IMAP server responses taken apart.
#include "exchange/mail/ImapResponse.h"

#include <QTimeZone>

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A response as text: values in brackets, strings quoted, NIL as NIL.
QString Show(const QList<TImapValue>& values)
{
    QStringList parts;
    for (const TImapValue& v : values) {
        switch (v.kind) {
        case TImapValue::Kind::Atom:
            parts << QString::fromUtf8(v.text);
            break;
        case TImapValue::Kind::String:
            parts << QLatin1Char('"') + QString::fromUtf8(v.text) + QLatin1Char('"');
            break;
        case TImapValue::Kind::Nil:
            parts << QStringLiteral("NIL");
            break;
        case TImapValue::Kind::List:
            parts << QLatin1Char('[') + Show(v.items) + QLatin1Char(']');
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

TEST(ImapResponses, DataResponsesTakenApart)
{
    // The raw texts carry no closing CR LF. BODY[HEADER.FIELDS (FROM TO)] has to stay one atom in
    // spite of its blank and parentheses. In the {3} case the literal takes the three bytes "ab)",
    // so that parenthesis is content and the FETCH list goes on to FLAGS.
    const struct
    {
        const char* raw;
        const char* data;
    } cases[] = {
        {"* 3 EXISTS", "* | 3 EXISTS"},
        {"* SEARCH", "* | SEARCH"},
        {"* SEARCH 2 84 882", "* | SEARCH 2 84 882"},
        {"* LIST (\\HasNoChildren \\Sent) \"/\" Sent", "* | LIST [\\HasNoChildren \\Sent] \"/\" Sent"},
        {"* LIST () NIL {6}\r\nA (b)\"", "* | LIST [] NIL \"A (b)\"\""},
        {"* STATUS \"a \\\"q\\\" \\\\ b\" (MESSAGES 3 UNSEEN 1)", "* | STATUS \"a \"q\" \\ b\" [MESSAGES 3 UNSEEN 1]"},
        {"* 1 FETCH (UID 7 BODY[HEADER.FIELDS (FROM TO)] {3}\r\nab) FLAGS ())",
         "* | 1 FETCH [UID 7 BODY[HEADER.FIELDS (FROM TO)] \"ab)\" FLAGS []]"},
        // A literal that says it holds more than came is cut at the end.
        {"* 2 FETCH (BODY[] {100}\r\nshort", "* | 2 FETCH [BODY[] \"short\"]"},
        {"* 4 FETCH (UID 9 BODY[] {0}\r\n)", "* | 4 FETCH [UID 9 BODY[] \"\"]"},
    };
    for (const auto& c : cases) {
        const TImapResponse r = ParseImapResponse(QByteArray(c.raw));
        EXPECT_EQ(QString::fromUtf8(r.Tag) + QStringLiteral(" | ") + Show(r.Data), QString::fromUtf8(c.data)) << c.raw;
        // An empty Status is what tells a data response from an OK, NO, BAD or BYE, so it is
        // checked for each of these too.
        EXPECT_TRUE(r.Status.isEmpty()) << c.raw;
    }
}

TEST(ImapResponses, ALiteralIsTakenByItsLengthNotByWhatItHolds)
{
    // A message whose text looks like the end of the command and like a further response.
    const QByteArray body = "Subject: x\r\n\r\n)\r\nZ0001 OK done\r\n* 9 EXISTS\r\n";
    // The list alternates names and values: UID at 0, FLAGS at 2 with its list at 3, the size at 7
    // and the literal at 9, ten items in all. The body is 44 bytes long and both numbers come from
    // body.size(), so the text can be changed without counting again.
    const QByteArray raw = "* 1 FETCH (UID 5 FLAGS (\\Seen) INTERNALDATE \"04-Jun-2024 09:30:00 +0300\" RFC822.SIZE " +
                           QByteArray::number(body.size()) + " BODY[] {" + QByteArray::number(body.size()) + "}\r\n" +
                           body + ")";
    const TImapResponse r = ParseImapResponse(raw);
    // The sizes are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(r.Data.size(), 3);
    const QList<TImapValue>& items = r.Data[2].items;
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[9].kind, TImapValue::Kind::String);
    EXPECT_EQ(items[9].text, body);
    EXPECT_EQ(items[3].items.size(), 1);
    // The flag came as \Seen and is asked for as \seen: isAtom has to match across letter case.
    EXPECT_TRUE(items[3].items[0].isAtom("\\seen"));
    EXPECT_EQ(items[7].number(), body.size());
}

TEST(ImapResponses, StatusResponsesKeepTheirText)
{
    // The status word comes back in capitals even when the server wrote "no", while the bracketed
    // code stays part of Text. A "+" line has no status, so everything after the sign is its text.
    const struct
    {
        const char* raw;
        const char* tag;
        const char* status;
        const char* text;
    } cases[] = {
        {"Z0003 OK [READ-WRITE] Select completed.", "Z0003", "OK", "[READ-WRITE] Select completed."},
        {"Z0004 no [TRYCREATE] Mailbox doesn't exist: Sent", "Z0004", "NO", "[TRYCREATE] Mailbox doesn't exist: Sent"},
        {"Z0005 BAD Error in IMAP command", "Z0005", "BAD", "Error in IMAP command"},
        {"* BYE Server shutting down.", "*", "BYE", "Server shutting down."},
        {"* OK [UIDVALIDITY 1718000000] UIDs valid", "*", "OK", "[UIDVALIDITY 1718000000] UIDs valid"},
        {"+ Ready for literal data", "+", "", "Ready for literal data"},
    };
    for (const auto& c : cases) {
        const TImapResponse r = ParseImapResponse(QByteArray(c.raw));
        EXPECT_EQ(r.Tag, QByteArray(c.tag)) << c.raw;
        EXPECT_EQ(r.Status, QByteArray(c.status)) << c.raw;
        EXPECT_EQ(r.Text, QByteArray(c.text)) << c.raw;
    }
    // The code is the words between the brackets that open the text, split at blanks. Text that
    // does not open with a bracket, or never closes it, gives an empty list and no error.
    EXPECT_EQ(ImapResponseCode("[UIDVALIDITY 1718000000] UIDs valid"),
              QList<QByteArray>({"UIDVALIDITY", "1718000000"}));
    EXPECT_TRUE(ImapResponseCode("no code").isEmpty());
    EXPECT_TRUE(ImapResponseCode("[unclosed").isEmpty());
}

TEST(ImapResponses, ArrivalTimes)
{
    // 02:44:25 at -0700 is seven hours behind UTC, hence 09:44:25. Both sides are compared in UTC,
    // so the machine's own zone plays no part.
    EXPECT_EQ(ParseImapDate("17-Jul-1996 02:44:25 -0700").toUTC(),
              QDateTime(QDate(1996, 7, 17), QTime(9, 44, 25), QTimeZone::utc()));
    // A day below ten may come padded with a blank instead of a zero; 09:30 at +0300 is 06:30 UTC.
    EXPECT_EQ(ParseImapDate(" 4-Jun-2024 09:30:00 +0300").toUTC(),
              QDateTime(QDate(2024, 6, 4), QTime(6, 30), QTimeZone::utc()));
    // In turn: nothing at all, no time, a day February lacks, an unknown month, hour 25, and a
    // zone without its sign. Each must give an invalid time, not a nearby valid one.
    for (const char* bad : {"", "4-Jun-2024", "31-Feb-2024 10:00:00 +0000", "04-Jux-2024 10:00:00 +0000",
                            "04-Jun-2024 25:00:00 +0000", "04-Jun-2024 10:00:00 0300"})
        EXPECT_FALSE(ParseImapDate(bad).isValid()) << bad;
}

TEST(ImapResponses, QuotedNamesCannotBreakTheCommandLine)
{
    EXPECT_EQ(ImapQuoted("Sent"), QByteArray("\"Sent\""));
    // The quote and the backslash gain a backslash, but CR and LF are dropped, as a quoted string
    // cannot hold them. Left in, they would end the line and let "Z1 DELETE INBOX" run as a
    // command of its own.
    EXPECT_EQ(ImapQuoted("a\"b\\c\r\nZ1 DELETE INBOX"), QByteArray("\"a\\\"b\\\\cZ1 DELETE INBOX\""));
}

} // namespace
