/*
 * Checks how TXMLSerializer carries mapped objects into an XML document and back, and how
 * TXmlDomDocument parses, cleans and prints that document. Small classes registered here each show
 * one mapping rule: the node name picks an object's element, and each property's path leads from
 * there to its value. Reading goes from text through Parse to Deserialize, writing from Serialize
 * to the document's text, and the helpers Read and Written wrap these two paths. Real message
 * classes then show the same rules with namespaces, shared paths and a full round trip. Removing
 * empty elements is a separate step that has to follow Serialize.
 */
#include "IsoTestSupport.h"

#include "documents/iso/IsoDateTimes.h"
#include "documents/iso/ISOMessages.h"
#include "documents/iso/XMLSerializer.h"

#include "core/Clock.h"
#include "core/orm/CoreSerializationCollections.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// --- small classes, each showing one rule ---

// An item of a list: element "Item", its name inside.
class TItem : public TOrmObject
{
    ZELT_MAPPED_CLASS(TItem, TOrmObject)
public:
    QString Name;
};
const TRttiClass& TItem::StaticClass()
{
    // Built once, on the first call, and kept for the rest of the program, so the returned
    // reference stays valid. With these names an item looks like <Item><Nm>a</Nm></Item>.
    static const TRttiClass info = TRttiClassOf<TItem>(QStringLiteral("TItem"))
        .Attributes({NodeNameAttribute(QStringLiteral("Item"))})
        .Property(QStringLiteral("Name"), &TItem::Name, {XMLPathAttribute(QStringLiteral("Nm"))});
    return info;
}

// Values of every kind, at paths below "Sample" (not required).
class TSample : public TOrmObject
{
    ZELT_MAPPED_CLASS(TSample, TOrmObject)
public:
    QString Text;
    // The starting values are neither zero nor empty on purpose: a read that stored 0 for text it
    // could not convert would differ from 5, 6 and 'z'.
    int Count = 5;
    qint64 Big = 6;
    QChar Letter = QLatin1Char('z');
    QVariant Any;
    bool Flag = false;
    QDateTime When;
    QString Secret = QStringLiteral("kept");
    TObjectList<TItem> Items;
};
const TRttiClass& TSample::StaticClass()
{
    using T = TSample;
    // The order of the properties is the order in which their elements are written. Text and Count
    // share the step A, and Secret has a path but is also marked as not mapped, which must win
    // over the path.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TSample"))
        .Attributes({NodeNameAttribute(QStringLiteral("Sample"))})
        .Property(QStringLiteral("Text"), &T::Text, {XMLPathAttribute(QStringLiteral("A/Txt"))})
        .Property(QStringLiteral("Count"), &T::Count, {XMLPathAttribute(QStringLiteral("A/Cnt"))})
        .Property(QStringLiteral("Big"), &T::Big, {XMLPathAttribute(QStringLiteral("Big"))})
        .Property(QStringLiteral("Letter"), &T::Letter, {XMLPathAttribute(QStringLiteral("Ltr"))})
        .Property(QStringLiteral("Any"), &T::Any, {XMLPathAttribute(QStringLiteral("Any"))})
        .Property(QStringLiteral("Flag"), &T::Flag, {XMLPathAttribute(QStringLiteral("Flag"))})
        .Property(QStringLiteral("When"), &T::When, {XMLPathAttribute(QStringLiteral("When/Dt"))})
        .Property(QStringLiteral("Secret"), &T::Secret, {XMLPathAttribute(QStringLiteral("Secret")), XMLNotMappedAttribute()})
        .Property(QStringLiteral("Items"), &T::Items, {XMLPathAttribute(QStringLiteral("List"))});
    return info;
}

// A required element with a text of its own: its whole content.
class TNote : public TOrmObject
{
    ZELT_MAPPED_CLASS(TNote, TOrmObject)
public:
    QString Text;
};
const TRttiClass& TNote::StaticClass()
{
    // The flag true makes the element required, so reading a document without it raises. Text has
    // no path and therefore stands for the content of Note itself.
    static const TRttiClass info = TRttiClassOf<TNote>(QStringLiteral("TNote"))
        .Attributes({NodeNameAttribute(QStringLiteral("Note"), true)})
        .Property(QStringLiteral("Text"), &TNote::Text);
    return info;
}

// A class without a node name: its element is named by the class.
class TPlain : public TOrmObject
{
    ZELT_MAPPED_CLASS(TPlain, TOrmObject)
public:
    QString Value;
};
const TRttiClass& TPlain::StaticClass()
{
    // With no node name given, the object is written as <TPlain><V>v</V></TPlain>.
    static const TRttiClass info = TRttiClassOf<TPlain>(QStringLiteral("TPlain"))
        .Property(QStringLiteral("Value"), &TPlain::Value, {XMLPathAttribute(QStringLiteral("V"))});
    return info;
}

// A path step that XML does not allow as an element name.
class TBadPath : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBadPath, TOrmObject)
public:
    QString Value;
};
const TRttiClass& TBadPath::StaticClass()
{
    // The first step is a valid name. The second starts with a digit and contains a space, so the
    // failure comes in the middle of a path.
    static const TRttiClass info = TRttiClassOf<TBadPath>(QStringLiteral("TBadPath"))
        .Attributes({NodeNameAttribute(QStringLiteral("Root"))})
        .Property(QStringLiteral("Value"), &TBadPath::Value, {XMLPathAttribute(QStringLiteral("Good/1 bad"))});
    return info;
}

// Raises EXmlDomError for text that cannot be parsed, so the callers get a usable document or no
// document at all.
std::unique_ptr<TXmlDomDocument> Parse(const char* xml)
{
    return TXmlDomDocument::FromText(QByteArray(xml));
}

// Serializes into a document that may already have content, which lets a test see what is replaced
// and what is kept.
QByteArray Written(TOrmObject& object, TXmlDomDocument& document)
{
    TXMLSerializer(document).Serialize(object);
    return document.XmlText();
}

// Starts from an empty document, so the serializer has to make the document element itself.
QByteArray Written(TOrmObject& object)
{
    TXmlDomDocument document;
    return Written(object, document);
}

// The document is held in a local until Deserialize has finished, because the serializer works on
// it by reference.
void Read(const char* xml, TOrmObject& object)
{
    const std::unique_ptr<TXmlDomDocument> document = Parse(xml);
    TXMLSerializer(*document).Deserialize(object);
}

} // namespace

// --- reading ---

TEST(XMLSerializerTest, TextsAndNumbersAreReadFromTheirPathsAndWhatDoesNotConvertStays)
{
    struct Case
    {
        const char* name;
        const char* xml;
        int count;
        qint64 big;
        QChar letter;
    };
    // 4294967289 is 2^32 - 7: cut to 32 bits it would turn into -7, so keeping 5 proves a range
    // check. -9000000000 fits the 64-bit property and is read. "12a", "1.5" and the two letters
    // "ab" convert to nothing, and an empty or absent element likewise leaves the value alone.
    const Case cases[] = {
        {"a number", "<Sample><A><Cnt>-7</Cnt></A><Big>9000000000</Big><Ltr>Ж</Ltr></Sample>", -7, 9000000000, u'Ж'},
        {"a number with letters", "<Sample><A><Cnt>12a</Cnt></A><Big>1.5</Big><Ltr>ab</Ltr></Sample>", 5, 6, u'z'},
        {"a number the integer cannot hold", "<Sample><A><Cnt>4294967289</Cnt></A><Big>-9000000000</Big></Sample>", 5,
         -9000000000, u'z'},
        {"empty elements", "<Sample><A><Cnt/></A><Big/><Ltr/></Sample>", 5, 6, u'z'},
        {"no elements", "<Sample/>", 5, 6, u'z'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so a value read by one case cannot pass for a kept default
        // in the next.
        TSample sample;
        Read(c.xml, sample);
        EXPECT_EQ(sample.Count, c.count);
        EXPECT_EQ(sample.Big, c.big);
        EXPECT_EQ(sample.Letter, c.letter);
    }
}

TEST(XMLSerializerTest, ABooleanOrADateWithAPathIsNotReadAndAPropertyOutOfXmlIsNeverTouched)
{
    TSample sample;
    // Flag and When get well-formed values here, so it is their kind that keeps them unread and
    // not a failed conversion.
    Read("<Sample><A><Txt>слово</Txt></A><Any>42</Any><Flag>true</Flag><When><Dt>2024-01-01T10:00:00</Dt></When>"
         "<Secret>read</Secret></Sample>",
         sample);
    EXPECT_EQ(sample.Text, QStringLiteral("слово"));
    // A variant receives the text as it stands: the string "42", not a number.
    EXPECT_EQ(sample.Any, QVariant(QStringLiteral("42")));
    EXPECT_FALSE(sample.Flag);
    EXPECT_FALSE(sample.When.isValid());
    EXPECT_EQ(sample.Secret, QStringLiteral("kept"));
}

// The text of nested elements is joined in document order, with the spaces as they stand between
// the tags.
TEST(XMLSerializerTest, AnEmptyPathReadsTheWholeTextOfTheElement)
{
    TNote note;
    Read("<Note>one <b>two <i>three</i></b> four</Note>", note);
    EXPECT_EQ(note.Text, QStringLiteral("one two three four"));
}

TEST(XMLSerializerTest, AMissingRootLeavesEveryValueOrRaisesWhenItIsRequired)
{
    TSample sample;
    sample.Text = QStringLiteral("before");
    // An item is there beforehand because lists are cleared on reading. It must survive when the
    // root is not found, so the clearing may not happen before that check.
    sample.Items.Add(std::make_unique<TItem>());
    Read("<Other><A><Txt>x</Txt></A></Other>", sample);
    EXPECT_EQ(sample.Text, QStringLiteral("before"));
    EXPECT_EQ(sample.Count, 5);
    EXPECT_EQ(sample.Items.Count(), 1);

    TNote note;
    note.Text = QStringLiteral("before");
    try {
        Read("<Other>x</Other>", note);
        // Reached when nothing was raised. FAIL records the failure and returns, so the catch
        // below cannot swallow it.
        FAIL() << "a missing required element raises";
    } catch (const ERequiredNodeNotFoundException& e) {
        EXPECT_EQ(e.NodeName(), QStringLiteral("Note"));
        EXPECT_EQ(e.message(), QStringLiteral("Узел Note не найден в документе."));
    }
    // The exception comes before any property is changed, so the caller still has the old object.
    EXPECT_EQ(note.Text, QStringLiteral("before"));
}

TEST(XMLSerializerTest, ListsAreClearedAndFilledWithTheItemsInDocumentOrder)
{
    TSample sample;
    for (const char* old : {"old-1", "old-2"})
        sample.Items.Add(std::make_unique<TItem>())->Name = QLatin1String(old);
    // Just the direct children of List count: "deeper" sits below Other and "outside" beside the
    // list. The empty Item still makes an object, with an empty name, which gives three items and
    // keeps the positions of the others.
    Read("<Sample><List><Item><Nm>a</Nm></Item><Other><Item><Nm>deeper</Nm></Item></Other><Item/><Item><Nm>c</Nm></Item>"
         "</List><Item><Nm>outside</Nm></Item></Sample>",
         sample);
    ASSERT_EQ(sample.Items.Count(), 3);
    EXPECT_EQ(sample.Items[0]->Name, QStringLiteral("a"));
    EXPECT_EQ(sample.Items[1]->Name, QString());
    EXPECT_EQ(sample.Items[2]->Name, QStringLiteral("c"));
}

// A received file: its header and its body each declare their own default
// namespace, and the plain paths read them; a prefixed element is another name.
TEST(XMLSerializerTest, DefaultNamespacesAreReadByPlainPathsAndPrefixedElementsAreNot)
{
    const char* received =
        "<MeetingCancellation xmlns:x=\"urn:other\">"
        "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><Fr><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id>"
        "</Othr></OrgId></Id></OrgId></Fr><MsgDefIdr>seev.002.001.04</MsgDefIdr><x:BizSvc>hidden</x:BizSvc></AppHdr>"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.002.001.04\"><MtgCxl><MtgRef><MtgId>M-77</MtgId>"
        "<Tp>XMET</Tp></MtgRef></MtgCxl></Document></MeetingCancellation>";
    // MakeObject runs the after-construction step, which the test relies on before it reaches
    // through Header and Body.
    auto message = MakeObject<TCA021TranzitMessage>();
    Read(received, *message);
    EXPECT_EQ(message->Header->Sender, QStringLiteral("NDC000000000"));
    EXPECT_EQ(message->Header->MsgDefIdr, QStringLiteral("seev.002.001.04"));
    EXPECT_EQ(message->Header->BizSvc, QString()) << "x:BizSvc is no BizSvc";
    // Two properties may read the same element: the one MtgId fills both NotifyID and Reference.
    EXPECT_EQ(message->Body->NotifyID, QStringLiteral("M-77"));
    EXPECT_EQ(message->Body->Reference, QStringLiteral("M-77"));
    EXPECT_EQ(message->Body->NotifyType, QStringLiteral("XMET"));
}

// --- writing ---

TEST(XMLSerializerTest, EveryPathIsMadeWhateverTheKindOrValueAndTextsAreWritten)
{
    TSample sample;
    sample.Text = QStringLiteral("a & <b>");
    sample.Count = -7;
    sample.Big = 9000000000;
    sample.Flag = true;
    sample.When = QDateTime(QDate(2024, 1, 1), QTime(10, 0));
    // Flag and When have values and still give empty elements, matching the reading side, where
    // these kinds are skipped. The unset variant and the list without items leave empty elements
    // too, while Secret leaves none.
    EXPECT_EQ(Written(sample), QByteArray("<Sample><A><Txt>a &amp; &lt;b&gt;</Txt><Cnt>-7</Cnt></A><Big>9000000000</Big>"
                                          "<Ltr>z</Ltr><Any/><Flag/><When><Dt/></When><List/></Sample>"));

    TPlain plain;
    plain.Value = QStringLiteral("v");
    EXPECT_EQ(Written(plain), QByteArray("<TPlain><V>v</V></TPlain>")) << "named by its class";
}

TEST(XMLSerializerTest, TextReplacesTheWholeContentOfTheNode)
{
    // Child elements are put in the old content so that the test fails if just the text node is
    // exchanged.
    const std::unique_ptr<TXmlDomDocument> document = Parse("<Note>old <b>bold</b><i/></Note>");
    TNote note;
    note.Text = QStringLiteral("new");
    EXPECT_EQ(Written(note, *document), QByteArray("<Note>new</Note>"));
}

TEST(XMLSerializerTest, AListReplacesTheItemsThatWereThereAfterTheOtherChildren)
{
    // Five old items stand among other children and three new ones are written. All five must go,
    // even those beyond the new count, while Head and Tail keep their order and the new items
    // follow them.
    const std::unique_ptr<TXmlDomDocument> document =
        Parse("<Sample><List><Item><Nm>1</Nm></Item><Head/><Item><Nm>2</Nm></Item><Item><Nm>3</Nm></Item>"
              "<Item><Nm>4</Nm></Item><Tail/><Item><Nm>5</Nm></Item></List></Sample>");
    TSample sample;
    for (const char* name : {"a", "b", "c"})
        sample.Items.Add(std::make_unique<TItem>())->Name = QLatin1String(name);
    const QByteArray xml = Written(sample, *document);
    EXPECT_TRUE(xml.contains("<List><Head/><Tail/><Item><Nm>a</Nm></Item><Item><Nm>b</Nm></Item><Item><Nm>c</Nm></Item>"
                             "</List>"))
        << xml.constData();
}

TEST(XMLSerializerTest, PathsThatShareTheirFirstStepsShareTheirElements)
{
    TISOMessageHeader header;
    header.RelatedNotifyType = QStringLiteral("seev.001.001.05");
    header.RelatedBizMsgIdr = QStringLiteral("B-1");
    const QByteArray xml = Written(header);
    // Each path reuses the steps that exist already. A second Rltd would split the two related
    // values over two elements.
    EXPECT_EQ(xml.count("<Rltd>"), 1) << xml.constData();
    EXPECT_TRUE(xml.contains("<Rltd><MsgDefIdr>seev.001.001.05</MsgDefIdr><BizMsgIdr>B-1</BizMsgIdr></Rltd>"))
        << xml.constData();
    // The sender was never set, yet its whole path is there, down to an empty Id.
    EXPECT_TRUE(xml.startsWith("<AppHdr><Fr><OrgId><Id><OrgId><Othr><Id/>")) << xml.constData();
}

TEST(XMLSerializerTest, DomFailuresReachTheCaller)
{
    TBadPath bad;
    EXPECT_THROW(Written(bad), EXmlDomError);

    // The document element is Other, so Note is not found and would have to be added as a second
    // document element, which XML forbids.
    const std::unique_ptr<TXmlDomDocument> document = Parse("<Other/>");
    TNote note;
    EXPECT_THROW(Written(note, *document), EXmlDomError) << "a document has one document element";

    EXPECT_THROW(Parse("<Note><b></Note>"), EXmlDomError);
    EXPECT_THROW(Parse(""), EXmlDomError);
}

TEST(XMLSerializerTest, AReceivedMessageWithADocumentTypeDeclarationIsRefusedBeforeItIsRead)
{
    // A few declarations of an internal subset cost the parser seconds; none
    // is read. No message carries a declaration, so a bare one goes too.
    QByteArray bomb = "<!DOCTYPE Note [<!ENTITY e0 \"xxxxxxxxxx\">";
    // Each entity names the one before it twice. From the 10 characters of e0, e29 would expand to
    // 10 * 2^29, over five billion characters, out of a text of about a thousand.
    for (int i = 1; i < 30; ++i)
        bomb += "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i - 1) + ";&e"
                + QByteArray::number(i - 1) + ";\">";
    bomb += "]><Note><Text>&e29;</Text></Note>";
    struct Case
    {
        const char* what;
        QByteArray text;
        // The line that the message must name, counted from 1: the declaration follows one line
        // break in the second case and two in the third.
        int line;
    };
    const Case cases[] = {
        {"an expanding internal subset", bomb, 1},
        {"an external identifier", "<?xml version=\"1.0\"?>\n<!DOCTYPE Note SYSTEM \"/etc/passwd\"><Note/>", 2},
        {"a bare declaration", "<?xml version=\"1.0\"?>\n\n<!DOCTYPE Note>\n<Note>t</Note>", 3},
    };
    for (const Case& c : cases) {
        try {
            TXmlDomDocument::FromText(c.text);
            // Records the failure and lets the loop go on, so the remaining cases are still tried.
            ADD_FAILURE() << c.what << ": read";
        } catch (const EXmlDomError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Документ XML не разобран: документ с объявлением типа документа "
                                                  "(DOCTYPE) не принимается (строка %1)")
                                       .arg(c.line))
                << c.what;
        }
    }
    // The same message without the declaration is read.
    TNote note;
    // The XML declaration in the first line is accepted. The refusal above therefore depends on
    // DOCTYPE and not on anything standing before the root.
    Read("<?xml version=\"1.0\"?>\n<Note>t</Note>", note);
    EXPECT_EQ(note.Text, QStringLiteral("t"));
}

TEST(XMLSerializerTest, AMessageWrittenAndReadAgainGivesEqualValues)
{
    // Fixes local time at three hours ahead of UTC for this test, so the header's time does not
    // depend on the zone of the machine.
    const ScopedTimeZone moscow(QTimeZone(3 * 3600));
    auto written = MakeObject<TCA331OrderMessage>();
    written->Header->MsgDefIdr = QStringLiteral("seev.033.001.08");
    written->Header->Sender = QStringLiteral("MC0001200000");
    written->Header->SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
    TCA331Body& body = *written->Body;
    body.Reference_2 = QStringLiteral("REF-2");
    body.ActionOptionCode_2 = QStringLiteral("002");
    body.SecurityCount_5 = QStringLiteral("1000.5");
    body.AcquirableSecurityDesc = QStringLiteral("Облигации");
    body.AccountCode = QStringLiteral("ACC-1");
    TXmlDomDocument document;
    TXMLSerializer(document).Serialize(*written);

    auto read = MakeObject<TCA331OrderMessage>();
    // Reads the same document in memory, without printing and parsing it, so the empty elements of
    // unset properties are still in place and must read back as unset.
    TXMLSerializer(document).Deserialize(*read);
    const auto sameValues = [](const TOrmObject& expected, const TOrmObject& actual) {
        // The properties come from the expected object's class and are applied to both, so the two
        // must be of the same class. Those without a getter are passed over.
        for (const TRttiProperty* p : expected.ClassType().GetProperties()) {
            if (p->Getter) {
                EXPECT_EQ(p->Getter(actual), p->Getter(expected)) << p->Name.toStdString();
            }
        }
    };
    sameValues(*written->Header, *read->Header);
    sameValues(*written->Body, *read->Body);
    EXPECT_EQ(read->Header->GetDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
    // The getters must find the values that were stored in the numbered fields: GetReference gives
    // what was put in Reference_2.
    EXPECT_EQ(read->Body->GetReference(), QStringLiteral("REF-2"));
    EXPECT_EQ(read->Body->GetActionOptionCode(), QStringLiteral("002"));
    EXPECT_EQ(read->Body->GetSecurityCount(), QStringLiteral("1000.5"));
    EXPECT_EQ(read->Body->GetAcquirableSecurity(), QStringLiteral("Облигации"));
}

// --- the file form of a written message ---

TEST(XMLSerializerTest, EmptyElementsGoAndSoDoParentsLeftEmptyByTheirRemoval)
{
    // The first item stays unnamed, so its Nm goes and then the Item left empty by that. When
    // disappears the same way after its Dt. Cnt, Big and Ltr remain because their starting values
    // are not empty.
    TSample sample;
    sample.Items.Add(std::make_unique<TItem>());
    sample.Items.Add(std::make_unique<TItem>())->Name = QStringLiteral("Иванов & сын");
    TXmlDomDocument document;
    TXMLSerializer(document).Serialize(sample);
    document.RemoveEmptyElements();
    EXPECT_EQ(QString::fromUtf8(document.XmlText()),
              QStringLiteral("<Sample><A><Cnt>5</Cnt></A><Big>6</Big><Ltr>z</Ltr><List><Item><Nm>Иванов &amp; сын</Nm>"
                             "</Item></List></Sample>"));

    TNote note;
    TXmlDomDocument empty;
    TXMLSerializer(empty).Serialize(note);
    empty.RemoveEmptyElements();
    EXPECT_EQ(empty.XmlText(), QByteArray("<Note/>")) << "the document element stays";
}

TEST(XMLSerializerTest, TheFileStartsWithTheUtf8DeclarationIsIndentedAndHasNoByteOrderMark)
{
    TPlain plain;
    plain.Value = QStringLiteral("Ж-1");
    TXmlDomDocument document;
    TXMLSerializer(document).Serialize(plain);
    // An exact comparison, so the two-space indent, the lower-case encoding name and the final
    // line break are all part of the expected form.
    EXPECT_EQ(QString::fromUtf8(document.IndentedFileText()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TPlain>\n  <V>Ж-1</V>\n</TPlain>\n"));
}

TEST(XMLSerializerTest, LocalTimesAreWrittenInUtcAsXmlSchemaDateTimes)
{
    const ScopedTimeZone workstationOnMoscowTime(QTimeZone(3 * 3600));
    // Three hours are taken off: 10:30:05.120 becomes 07:30:05.120. In the next check 01:00 on 1
    // January falls back to 22:00 on 31 December of the year before, and the milliseconds are
    // written even when they are zero.
    EXPECT_EQ(LocalDateTimeToXsdUtc(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 5, 120))),
              QStringLiteral("2024-03-01T07:30:05.120Z"));
    EXPECT_EQ(LocalDateTimeToXsdUtc(QDateTime(QDate(2024, 1, 1), QTime(1, 0))), QStringLiteral("2023-12-31T22:00:00.000Z"));
    // An invalid date gives an empty string and not a made-up time.
    EXPECT_EQ(LocalDateTimeToXsdUtc(QDateTime()), QString());
}
