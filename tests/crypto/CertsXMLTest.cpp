// The certificates and powers-of-attorney text of a transit participant.
#include "crypto/CertsXML.h"

#include "core/Exceptions.h"
#include "xml/XmlParser.h"

#include <gtest/gtest.h>

namespace {

// Parses, edits and writes back the XML of certificates and their powers of attorney, checking
// that both directions agree. CertsFromXMLText or NewCertsXML gives a document; the tests walk
// from it through Items and Dover to typed nodes, read or set their texts, then compare XML() as
// one string, so element order and empty elements count. Nodes work on the shared document, so a
// change made through one shows in the XML() of the root. The sample holds a certificate with two
// powers, the first without an end date, and a certificate with none.
const QString kStored = QStringLiteral(
    "<certs>"
    "<cert><name>CN=Иванов Иван Иванович, O=АО «Ромашка» &amp; Ко</name>"
    "<dover><dover_num>77/а-1</dover_num><dover_date>01.02.2026</dover_date><dover_end_date/></dover>"
    "<dover><dover_num>78</dover_num><dover_date>03.04.2026</dover_date><dover_end_date>31.12.2026</dover_end_date></dover>"
    "</cert>"
    "<cert><name>CN=Петрова Мария</name></cert>"
    "</certs>");

// A QString is already decoded, so the encoding a declaration names must not change how the
// Cyrillic text is read.
TEST(CertsXML, AStoredTextParsesWhateverItsDeclaration)
{
    const QString texts[] = {
        kStored,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + kStored,
        // Declarations the program's own documents write: a second one in
        // front would make the text unreadable.
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n") + kStored,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kStored,
    };
    for (const QString& text : texts) {
        std::shared_ptr<IXMLCertsType> certs = CertsFromXMLText(text);
        // The lines below index items 0 and 1, so a wrong count has to stop the test here.
        ASSERT_EQ(certs->Count(), 2) << text.toStdString();
        EXPECT_EQ(certs->Items(0)->Name(), QStringLiteral("CN=Иванов Иван Иванович, O=АО «Ромашка» & Ко"));
        IXMLDoverTypeList& dover = certs->Items(0)->Dover();
        ASSERT_EQ(dover.Count(), 2);
        EXPECT_EQ(dover.Items(1)->Dover_num(), QStringLiteral("78"));
        EXPECT_EQ(dover.Items(1)->Dover_date(), QStringLiteral("03.04.2026"));
        EXPECT_EQ(dover.Items(1)->Dover_end_date(), QStringLiteral("31.12.2026"));
        EXPECT_EQ(dover.Items(0)->Dover_end_date(), QString());
        // Asking for the powers of a certificate that has none adds no element, as the XML
        // comparison below confirms.
        EXPECT_EQ(certs->Items(1)->Dover().Count(), 0);
        // What is stored back is the document element alone, unchanged.
        EXPECT_EQ(certs->XML(), kStored);
    }
}

// Unclosed tags and a null string both raise; an empty text is not taken for a new document.
TEST(CertsXML, ATextThatIsNoXmlRaises)
{
    EXPECT_THROW(CertsFromXMLText(QStringLiteral("<certs><cert>")), EXMLParse);
    EXPECT_THROW(CertsFromXMLText(QString()), EXMLParse);
}

TEST(CertsXML, ANewDocumentIsBuiltInTheOrderOfTheCalls)
{
    std::shared_ptr<IXMLCertsType> certs = NewCertsXML();
    EXPECT_EQ(certs->XML(), QStringLiteral("<certs/>"));
    std::shared_ptr<IXMLCertType> cert = certs->Add();
    cert->SetName(QStringLiteral("CN=Сидоров <главный>"));
    std::shared_ptr<IXMLDoverType> first = cert->Dover().Add();
    first->SetDover_num(QStringLiteral("1"));
    first->SetDover_date(QStringLiteral("10.01.2026"));
    // Setting an empty text still writes an empty dover_end_date element, while the second power,
    // whose dates are not set, gets no date elements.
    first->SetDover_end_date(QString());
    cert->Dover().Add()->SetDover_num(QStringLiteral("2"));

    const QString expected = QStringLiteral(
        "<certs><cert><name>CN=Сидоров &lt;главный&gt;</name>"
        "<dover><dover_num>1</dover_num><dover_date>10.01.2026</dover_date><dover_end_date/></dover>"
        "<dover><dover_num>2</dover_num></dover></cert></certs>");
    EXPECT_EQ(certs->XML(), expected);
    // The stored text reads back as it was built.
    std::shared_ptr<IXMLCertsType> again = CertsFromXMLText(certs->XML());
    EXPECT_EQ(again->Items(0)->Name(), QStringLiteral("CN=Сидоров <главный>"));
    EXPECT_EQ(again->Items(0)->Dover().Items(1)->Dover_num(), QStringLiteral("2"));
    // A value written again replaces the text.
    cert->SetName(QStringLiteral("CN=Другой"));
    EXPECT_EQ(cert->Name(), QStringLiteral("CN=Другой"));
}

// Getters can change the document: reading an absent text appends an empty element for it.
TEST(CertsXML, ReadingAMissingTextCreatesItsElement)
{
    std::shared_ptr<IXMLCertsType> certs = CertsFromXMLText(QStringLiteral("<certs><cert><dover/></cert></certs>"));
    std::shared_ptr<IXMLCertType> cert = certs->Items(0);
    // The order of these two reads fixes the expected XML: dover_date is created inside dover,
    // then name lands after dover. Swapping the lines leaves the XML the same, but dover_num stays
    // absent because nothing reads it.
    EXPECT_EQ(cert->Dover().Items(0)->Dover_date(), QString());
    EXPECT_EQ(cert->Name(), QString());
    EXPECT_EQ(certs->XML(), QStringLiteral("<certs><cert><dover><dover_date/></dover><name/></cert></certs>"));
}

TEST(CertsXML, ItemsAreCountedAndInsertedAmongTheirOwnKind)
{
    std::shared_ptr<IXMLCertsType> certs =
        CertsFromXMLText(QStringLiteral("<certs><cert><name>a</name><dover><dover_num>2</dover_num></dover></cert></certs>"));
    std::shared_ptr<IXMLCertType> cert = certs->Items(0);
    cert->Dover().Insert(0)->SetDover_num(QStringLiteral("1"));
    // Two powers exist by now, so index 2 equals the count and appends. Index 0 above put its
    // element before the first dover, yet after name.
    cert->Dover().Insert(2)->SetDover_num(QStringLiteral("3"));
    certs->Insert(0)->SetName(QStringLiteral("first"));
    EXPECT_EQ(certs->XML(), QStringLiteral("<certs><cert><name>first</name></cert>"
                                           "<cert><name>a</name><dover><dover_num>1</dover_num></dover>"
                                           "<dover><dover_num>2</dover_num></dover>"
                                           "<dover><dover_num>3</dover_num></dover></cert></certs>"));
    // The item nodes keep the document alive.
    std::shared_ptr<IXMLDoverType> kept = certs->Items(1)->Dover().Items(2);
    certs.reset();
    EXPECT_EQ(kept->Dover_num(), QStringLiteral("3"));

    for (int index : {-1, 3})
        EXPECT_THROW(cert->Dover().Items(index), EListError) << index;
    // With three powers, Items takes 0 to 2 and Insert 0 to 3, so 4 is the first index past the
    // end.
    EXPECT_THROW(cert->Dover().Insert(4), EListError);
}

} // namespace
