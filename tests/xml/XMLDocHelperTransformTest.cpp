/*
 * Runs stylesheets over documents and validates documents against XSD files. TransformWithXSL
 * takes a stylesheet as a file name or as text and returns the result decoded, or writes its bytes
 * to a stream or file; the output encoding has to be declared, since the decoding depends on it.
 * Several tests limit what a stylesheet may reach: no writing, no network, and for reading the
 * folder it lies in. Validation gives back an error record whose zero code means valid, and
 * compiled schemas are reused until their file changes.
 */
#include "ErrorOf.h"
#include "TempDir.h"
#include "XmlTestSupport.h"

#include "core/text/CodePages.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/XsdValidation.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

namespace {

// Builds a stylesheet with output placed at the top level and body inside a single template for
// the document root, so a test supplies just the parts that vary.
QString Stylesheet(const QString& output, const QString& body)
{
    return QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">")
           + output + QStringLiteral("<xsl:template match=\"/\">") + body
           + QStringLiteral("</xsl:template></xsl:stylesheet>");
}

TEST(XMLDocHelperTransform, StylesheetWithoutOutputEncodingIsRefused)
{
    auto doc = DocOf(QStringLiteral("<a>1</a>"));
    // No output element at all, and one that lacks the encoding, end in the same error.
    const QString noEncoding[] = {
        Stylesheet(QString(), QStringLiteral("x")),
        Stylesheet(QStringLiteral("<xsl:output method=\"text\"/>"), QStringLiteral("x")),
    };
    for (const QString& xsl : noEncoding)
        EXPECT_EQ(ErrorOf([&] { doc->TransformWithXSL(xsl); }),
                  QStringLiteral("TransformWithXSL: в XSL не задана кодировка (не найден аттрибут \"encoding\")"));
}

TEST(XMLDocHelperTransform, ResultIsDecodedByTheStylesheetsOutputEncoding)
{
    TempDir dir;
    auto doc = DocOf(QStringLiteral("<a>Иванов</a>"));
    // A Windows-1251 stylesheet file with Cyrillic of its own, and the same as UTF-8 text.
    const QString ansiFile = dir.write(
        QStringLiteral("ansi.xsl"),
        UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>")
                      + Stylesheet(QStringLiteral("<xsl:output method=\"text\" encoding=\"windows-1251\"/>"),
                                   QStringLiteral("Клиент: <xsl:value-of select=\"a\"/>"))));
    EXPECT_EQ(doc->TransformWithXSL(ansiFile), QStringLiteral("Клиент: Иванов"));
    // A string holding markup is used as the stylesheet itself, where the call above passed a file
    // name.
    const QString utf8Text = Stylesheet(QStringLiteral("<xsl:output method=\"xml\" encoding=\"UTF-8\"/>"),
                                        QStringLiteral("<b>Клиент ✓ <xsl:value-of select=\"a\"/></b>"));
    EXPECT_EQ(doc->TransformWithXSL(utf8Text),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<b>Клиент ✓ Иванов</b>\n"));

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The stream receives undecoded bytes in the stylesheet's output encoding, here Windows-1251.
    doc->TransformWithXSL(ansiFile, stream);
    EXPECT_EQ(stream.data(), UnicodeToAnsi(QStringLiteral("Клиент: Иванов")));
    const QString target = dir.file(QStringLiteral("out.txt"));
    doc->TransformWithXSL(utf8Text, target);
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<b>Клиент ✓ Иванов</b>\n"));

    // The result replaces the document, so this comes after the transformations that read the
    // original content.
    doc->TransformSelfWithXSL(utf8Text);
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<b>Клиент ✓ Иванов</b>"));
}

TEST(XMLDocHelperTransform, StylesheetsCannotWriteFilesOrReachTheNetwork)
{
    TempDir dir;
    TLoopbackListener listener;
    auto doc = DocOf(QStringLiteral("<a>1</a>"));
    const QString written = dir.file(QStringLiteral("written.txt"));
    // xsl:document sends a second result to the address in href, which would create the file while
    // the main output is just ok.
    const QString writer = QStringLiteral(
                               "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/\">"
                               "<xsl:document href=\"%1\" method=\"text\">x</xsl:document>ok</xsl:template></xsl:stylesheet>")
                               .arg(written);
    EXPECT_THROW(doc->TransformWithXSL(writer), Exception);
    EXPECT_FALSE(QFile::exists(written));
    const QString reader = Stylesheet(QStringLiteral("<xsl:output method=\"text\" encoding=\"UTF-8\"/>"),
                                      QStringLiteral("<xsl:value-of select=\"document('http://127.0.0.1:%1/x.xml')\"/>")
                                          .arg(listener.Port()));
    // Both an error and a normal return are accepted; what counts is that the listener saw no
    // connection.
    try {
        doc->TransformWithXSL(reader);
    } catch (const Exception&) {
    }
    EXPECT_FALSE(listener.WasContacted());
}

// A stylesheet reads the files of its own folder only. A print form imports
// its sibling and reads a document beside it; a file anywhere else (named
// plainly, through "..", a link, a folder whose name merely begins alike, an
// import or an external entity) fails the transformation with a clear error,
// and its text shows nowhere. A stylesheet given as text reads no file at all.
TEST(XMLDocHelperTransform, StylesheetsReadOnlyTheFilesOfTheirOwnFolder)
{
    TempDir dir;
    const QString secret = dir.write(QStringLiteral("secret/passwords.xml"), "<s>TOP-SECRET</s>");
    dir.write(QStringLiteral("forms-evil/data.xml"), "<d>TOP-SECRET</d>");
    dir.write(QStringLiteral("forms/data.xml"), "<d>sibling-data</d>");
    // The link lies in the permitted folder but leads outside it, so judging by its name alone
    // would let it through.
    ASSERT_TRUE(QFile::link(secret, dir.file(QStringLiteral("forms/link.xml"))));
    // open and output are kept apart because xsl:import has to come before the other top-level
    // elements; head joins them for stylesheets that import nothing.
    const QByteArray open = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
    const QByteArray output = "<xsl:output method=\"text\" encoding=\"UTF-8\"/>";
    const QByteArray head = open + output;
    dir.write(QStringLiteral("forms/base.xsl"),
              head + "<xsl:template name=\"head\">HEAD:<xsl:value-of select=\"document('data.xml')/d\"/>"
                     "</xsl:template></xsl:stylesheet>");
    const QString form = dir.write(QStringLiteral("forms/form.xsl"),
                                   open + "<xsl:import href=\"base.xsl\"/>" + output + "<xsl:template match=\"/\">"
                                          "<xsl:call-template name=\"head\"/>/<xsl:value-of select=\"a\"/>"
                                          "</xsl:template></xsl:stylesheet>");
    auto doc = DocOf(QStringLiteral("<a>1</a>"));
    // HEAD:sibling-data comes from the imported template, which reads data.xml beside itself, and
    // 1 from the document being transformed.
    EXPECT_EQ(doc->TransformWithXSL(form), QStringLiteral("HEAD:sibling-data/1"));

    // Builds a stylesheet whose whole output is the text of the document at target.
    const auto reading = [&](const QString& target) {
        return head + "<xsl:template match=\"/\"><xsl:value-of select=\"document('" + target.toUtf8()
               + "')\"/></xsl:template></xsl:stylesheet>";
    };
    // Ways to name a file outside forms. The name forms-evil begins with the letters of forms, so
    // comparing plain path prefixes would accept it; the import and the entity are read while the
    // stylesheet is loaded, before a template runs.
    const struct
    {
        const char* name;
        QByteArray stylesheet;
    } cases[] = {
        {"an absolute path", reading(secret)},
        {"a file address", reading(QStringLiteral("file://") + secret)},
        {"a path through ..", reading(QStringLiteral("../secret/passwords.xml"))},
        {"a link inside the folder", reading(QStringLiteral("link.xml"))},
        {"a folder whose name begins alike", reading(QStringLiteral("../forms-evil/data.xml"))},
        {"an import", open + "<xsl:import href=\"../secret/passwords.xml\"/>" + output + "</xsl:stylesheet>"},
        {"an external entity",
         "<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM \"../secret/passwords.xml\">]>" + head
             + "<xsl:template match=\"/\">&s;</xsl:template></xsl:stylesheet>"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written into forms, so that the stylesheet does have a folder it may read and the
        // refusal is about the target.
        const QString evil = dir.write(QStringLiteral("forms/evil%1.xsl").arg(++round), c.stylesheet);
        // Declared outside the lambda so that it can be examined after a throw, when it stays
        // empty.
        QString result;
        const QString error = ErrorOf([&] { result = doc->TransformWithXSL(evil); });
        EXPECT_TRUE(error.contains(QStringLiteral("таблица стилей не может читать файл"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("TOP-SECRET"))) << error.toStdString();
        EXPECT_FALSE(result.contains(QStringLiteral("TOP-SECRET"))) << result.toStdString();
    }

    // Given as text, a stylesheet has no folder of its own.
    const QString error = ErrorOf([&] { doc->TransformWithXSL(QString::fromUtf8(reading(dir.file(QStringLiteral("forms/data.xml"))))); });
    // The named file is one that a stylesheet stored in forms could read; without a folder it is
    // refused as well.
    EXPECT_TRUE(error.contains(QStringLiteral("таблица стилей не может читать файл"))) << error.toStdString();
}

TEST(XMLDocHelperTransform, MalformedStylesheetRaisesParseError)
{
    auto doc = DocOf(QStringLiteral("<a/>"));
    EXPECT_THROW(doc->TransformWithXSL(QStringLiteral("<xsl:stylesheet")), EXMLParse);
}

// --- validation ---

const char* const OrderSchema =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"ORDER\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"NUM\" type=\"xs:int\"/><xs:element name=\"NAME\" type=\"xs:string\"/>"
    "</xs:sequence><xs:attribute name=\"version\" type=\"xs:string\"/></xs:complexType></xs:element></xs:schema>";

TEST(XMLDocHelperValidation, FirstFaultGivesItsLineAndElement)
{
    TempDir dir;
    const QString xsd = dir.write(QStringLiteral("order.xsd"), OrderSchema);
    const QString file = dir.write(QStringLiteral("order.xml"),
                                   "<?xml version=\"1.0\"?>\n<ORDER version=\"2\">\n  <NUM>x12</NUM>\n  <NAME/>\n</ORDER>\n");
    TXMLDocHelper doc;
    doc.LoadFromFile(file, true);
    const TXMLParseError error = doc.ValidateAgainstExternalXSD(xsd);
    EXPECT_NE(error.ErrorCode, 0);
    EXPECT_EQ(error.Line, 3);
    EXPECT_TRUE(error.Reason.contains(QStringLiteral("Element 'NUM'"))) << error.Reason.toStdString();
    // The error names the document's file, not the schema's.
    EXPECT_EQ(error.Url, file);
    SetNodeText(doc.NodeByName(nullptr, QStringLiteral("NUM")), QStringLiteral("12"));
    // The schema may also be given as a file address.
    EXPECT_EQ(doc.ValidateAgainstExternalXSD(QStringLiteral("file://") + xsd).ErrorCode, 0);
}

TEST(XMLDocHelperValidation, DocumentIsLeftExactlyAsItWas)
{
    TempDir dir;
    const QString xsd = dir.write(QStringLiteral("order.xsd"), OrderSchema);
    // The second text already names another schema, old.xsd; the one passed in is used, and the
    // attribute remains as it was.
    const QString texts[] = {
        QStringLiteral("<ORDER version=\"2\"><NUM>1</NUM><NAME>n</NAME></ORDER>"),
        QStringLiteral("<ORDER xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xsi:noNamespaceSchemaLocation=\"old.xsd\"><NUM>1</NUM><NAME>n</NAME></ORDER>"),
    };
    for (const QString& text : texts) {
        auto doc = DocOf(text);
        const QString before = doc->AsString();
        EXPECT_EQ(doc->ValidateAgainstExternalXSD(xsd).ErrorCode, 0) << text.toStdString();
        EXPECT_EQ(doc->AsString(), before);
    }
}

TEST(XMLDocHelperValidation, DocumentBuiltInMemoryIsCheckedAsItWillBeSaved)
{
    TempDir dir;
    // elementFormDefault puts N in urn:o, so an N that stayed without a namespace would be
    // invalid.
    const QString xsd = dir.write(QStringLiteral("ns.xsd"),
                                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:o\""
                                  " elementFormDefault=\"qualified\"><xs:element name=\"O\"><xs:complexType><xs:sequence>"
                                  "<xs:element name=\"N\" type=\"xs:int\"/></xs:sequence></xs:complexType></xs:element>"
                                  "</xs:schema>");
    auto doc = DocOf(QStringLiteral("<O xmlns=\"urn:o\"/>"));
    doc->AppendChild(nullptr, QStringLiteral("N"), 5); // no namespace in memory; saved, it is in urn:o
    EXPECT_EQ(doc->ValidateAgainstExternalXSD(xsd).ErrorCode, 0) << doc->ValidateAgainstExternalXSD(xsd).Reason.toStdString();
    // The sequence allows one N, so the second makes the document invalid and shows that the pass
    // above came from a real check.
    doc->AppendChild(nullptr, QStringLiteral("N"), 6);
    EXPECT_NE(doc->ValidateAgainstExternalXSD(xsd).ErrorCode, 0);
}

TEST(XMLDocHelperValidation, SchemaIsCompiledOnceUntilItsFileChanges)
{
    TempDir dir;
    const QString xsd = dir.write(QStringLiteral("order.xsd"), OrderSchema);
    TXMLParseError error;
    const auto first = CompiledSchemaOf(xsd, error);
    ASSERT_NE(first, nullptr);
    // The same pointer means the compiled schema was reused.
    EXPECT_EQ(CompiledSchemaOf(xsd, error), first);
    // The new text is one character longer, so the file changes in size as well as in content.
    dir.write(QStringLiteral("order.xsd"), QByteArray(OrderSchema).replace("xs:int", "xs:long"));
    const auto changed = CompiledSchemaOf(xsd, error);
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, first);
    // The schema element is left open, so this is not well-formed XML: the result is null and
    // error is filled.
    dir.write(QStringLiteral("broken.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/>");
    EXPECT_EQ(CompiledSchemaOf(dir.file(QStringLiteral("broken.xsd")), error), nullptr);
    EXPECT_NE(error.ErrorCode, 0);
    auto doc = DocOf(QStringLiteral("<ORDER/>"));
    // A missing schema file is reported in the returned record, whereas the cache's Add throws for
    // one.
    EXPECT_NE(doc->ValidateAgainstExternalXSD(dir.file(QStringLiteral("missing.xsd"))).ErrorCode, 0);
}

TEST(XMLDocHelperValidation, SchemaCacheValidatesByTheDocumentsNamespace)
{
    TempDir dir;
    TXMLSchemaCache cache;
    // Registered under an empty namespace, the schema serves documents that have none.
    cache.Add(QString(), dir.write(QStringLiteral("order.xsd"), OrderSchema));
    EXPECT_EQ(cache.Length(), 1);
    auto valid = DocOf(QStringLiteral("<ORDER><NUM>1</NUM><NAME/></ORDER>"));
    EXPECT_EQ(cache.Validate(valid->Intf()).ErrorCode, 0);
    auto other = DocOf(QStringLiteral("<ORDER xmlns=\"urn:x\"/>"));
    // A namespace with no schema in the cache is an error, not a pass.
    EXPECT_NE(cache.Validate(other->Intf()).ErrorCode, 0);
    EXPECT_THROW(cache.Add(QStringLiteral("urn:x"), dir.file(QStringLiteral("missing.xsd"))), EXMLParse);
}

} // namespace
