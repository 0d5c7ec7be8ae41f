/*
 * Checks the XML that TXMLSerializer builds from a tree of nodes, as compact text and as an
 * indented file, and the conversion of local times to UTC strings. Each node names its element and
 * returns properties whose paths say where below it the values go. The serializer fills a
 * TXmlDomDocument, which can be pruned of empty elements before its text is taken.
 */
#include "updatelib/iso/XMLSerializer.h"

#include "core/Clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <deque>

namespace {

struct Line final : TXmlSerializable
{
    QString text;
    QString NodeName() const override { return QStringLiteral("AdrLine"); }
    // The empty path puts the text straight into the node's own element, as in
    // <AdrLine>Москва</AdrLine>.
    QList<TXmlProperty> XmlProperties() const override { return {TXmlProperty::Text(QString(), text)}; }
};

struct Holder final : TXmlSerializable
{
    QString name, country;
    std::deque<Line> lines;
    QString NodeName() const override { return QStringLiteral("RghtsHldr"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        // The list holds addresses, so the loop must bind by reference: pointers to copies would
        // dangle once it ends.
        QList<const TXmlSerializable*> items;
        for (const Line& l : lines)
            items.append(&l);
        // These paths overlap: Nm and Ctry are expected inside one shared NmAndAdr, not in one
        // each.
        return {TXmlProperty::Text(QStringLiteral("NmAndAdr/Nm"), name),
                TXmlProperty::List(QStringLiteral("NmAndAdr/Adr"), items),
                TXmlProperty::Text(QStringLiteral("NmAndAdr/Adr/Ctry"), country)};
    }
};

struct Header final : TXmlSerializable
{
    QString id;
    QString NodeName() const override { return QStringLiteral("AppHdr"); }
    QList<TXmlProperty> XmlProperties() const override { return {TXmlProperty::Text(QStringLiteral("BizMsgIdr"), id)}; }
};

struct Message final : TXmlSerializable
{
    Header header;
    // A deque keeps references to its elements valid when emplace_back adds another, so a test can
    // hold a Holder& while it appends more.
    std::deque<Holder> holders;
    QString NodeName() const override { return QStringLiteral("MeetingInstruction"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        QList<const TXmlSerializable*> items;
        for (const Holder& h : holders)
            items.append(&h);
        return {TXmlProperty::Object(QString(), &header), TXmlProperty::List(QStringLiteral("Document/Instr/AcctDtls"), items)};
    }
};

QByteArray Plain(const Message& m, bool removeEmpty)
{
    TXmlDomDocument doc;
    TXMLSerializer(doc).Serialize(m);
    // Pruning changes the document itself, so it has to come before the text is read.
    if (removeEmpty)
        doc.RemoveEmptyElements();
    return doc.XmlText();
}

} // namespace

TEST(XMLSerializerTest, ElementsOnAPathAreWrittenEvenWhenTheValueIsEmpty)
{
    Message m;
    // With no Line in the holder, no AdrLine is expected, while the blank name and country still
    // give Nm and Ctry.
    m.holders.emplace_back();
    EXPECT_EQ(Plain(m, false),
              QByteArray("<MeetingInstruction><AppHdr><BizMsgIdr/></AppHdr><Document><Instr><AcctDtls><RghtsHldr>"
                         "<NmAndAdr><Nm/><Adr><Ctry/></Adr></NmAndAdr></RghtsHldr></AcctDtls></Instr></Document>"
                         "</MeetingInstruction>"));
}

TEST(XMLSerializerTest, EmptyElementsGoAndSoDoParentsLeftEmptyByTheirRemoval)
{
    Message m;
    m.header.id = QStringLiteral("42");
    Holder& empty = m.holders.emplace_back();
    (void)empty;
    Holder& named = m.holders.emplace_back();
    named.name = QStringLiteral("Иванов & сын <ООО>");
    named.lines.emplace_back().text = QStringLiteral("Москва");
    // The blank second line loses its AdrLine, but Adr stays because the first line has text.
    named.lines.emplace_back();
    EXPECT_EQ(QString::fromUtf8(Plain(m, true)),
              QStringLiteral("<MeetingInstruction><AppHdr><BizMsgIdr>42</BizMsgIdr></AppHdr><Document><Instr><AcctDtls>"
                             "<RghtsHldr><NmAndAdr><Nm>Иванов &amp; сын &lt;ООО&gt;</Nm><Adr><AdrLine>Москва</AdrLine>"
                             "</Adr></NmAndAdr></RghtsHldr></AcctDtls></Instr></Document></MeetingInstruction>"));
}

TEST(XMLSerializerTest, AnEntirelyEmptyMessageKeepsOnlyItsRootElement)
{
    Message m;
    m.holders.emplace_back();
    // Removal climbs from BizMsgIdr to AppHdr and from the holder up to Document, stopping at the
    // root.
    EXPECT_EQ(Plain(m, true), QByteArray("<MeetingInstruction/>"));
}

TEST(XMLSerializerTest, TheFileStartsWithTheUtf8DeclarationIsIndentedAndHasNoByteOrderMark)
{
    Message m;
    m.header.id = QStringLiteral("Ж-1");
    TXmlDomDocument doc;
    TXMLSerializer(doc).Serialize(m);
    doc.RemoveEmptyElements();
    const QByteArray file = doc.IndentedFileText();
    // Checked on the raw bytes, because QString::fromUtf8 drops a leading byte order mark and the
    // comparison below would miss it.
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n")) << file.constData();
    EXPECT_EQ(QString::fromUtf8(file),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MeetingInstruction>\n  <AppHdr>\n"
                             "    <BizMsgIdr>Ж-1</BizMsgIdr>\n  </AppHdr>\n</MeetingInstruction>\n"));
}

TEST(XMLSerializerTest, LocalTimesAreWrittenInUtcAsXmlSchemaDateTimes)
{
    // Fixes local time at UTC+3, so the expected strings don't depend on the machine's zone.
    const ScopedTimeZone workstationOnMoscowTime(QTimeZone(3 * 3600));
    EXPECT_EQ(LocalDateTimeToXsdUtc(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 5, 120))),
              QStringLiteral("2024-03-01T07:30:05.120Z"));
    // Three hours back from 01:00 on 1 January crosses into the previous year.
    EXPECT_EQ(LocalDateTimeToXsdUtc(QDateTime(QDate(2024, 1, 1), QTime(1, 0))), QStringLiteral("2023-12-31T22:00:00.000Z"));
    EXPECT_EQ(LocalDateTimeToXsdUtc(QDateTime()), QString());
}
