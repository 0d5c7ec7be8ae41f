/*
 * Loads XML from text, files and bytes and saves it again, checking which failures throw, which
 * are just recorded, and what bytes come out. A load from text throws by default and a load from a
 * file throws when asked to; ParseError keeps the code, reason, file and line of the failure.
 * Later tests load documents with entities, network addresses and type declarations, and check
 * that what those name is not read. The declared encoding is remembered on load, since saving
 * writes in it.
 */
#include "ErrorOf.h"
#include "TempDir.h"
#include "XmlTestSupport.h"

#include "core/text/CodePages.h"
#include "xml/OutsideXml.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlNames.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <sys/resource.h>

namespace {

// The buffer starts empty, so the result is exactly what one save produces.
QByteArray SavedBytes(TXMLDocHelper& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.SaveToStream(buffer);
    return buffer.data();
}

TEST(XMLDocHelperLoad, ParseErrorMessageCarriesCodeReasonFileLineAndPosition)
{
    TXMLParseError error;
    // The code is printed in hexadecimal: 76 becomes 4C. Each part ends with a carriage return,
    // the last one too.
    error.ErrorCode = 76;
    error.Reason = QStringLiteral("Opening and ending tag mismatch");
    error.Url = QStringLiteral("f.xml");
    error.Line = 3;
    error.LinePos = 7;
    const EXMLParse e(error);
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка разбора XML документа:\rКод ошибки 4C\rПричина \"Opening and ending tag "
                                          "mismatch\"\rФайл \"f.xml\"\rСтрока 3\rСимвол 7\r"));
    EXPECT_EQ(e.LineNo, 3);
    EXPECT_EQ(e.NativeMessage, error.Reason);
}

TEST(XMLDocHelperLoad, MalformedTextRaisesOnlyWhileValidateOnParseIsOn)
{
    TXMLDocHelper doc;
    try {
        // The stray end tag stands on the third line, which is the line reported.
        doc.LoadFromString(QStringLiteral("<a>\n<b>\n</c></a>"));
        FAIL() << "no error";
    } catch (const EXMLParse& e) {
        EXPECT_EQ(e.LineNo, 3);
        EXPECT_TRUE(e.NativeMessage.contains(QStringLiteral("mismatch"))) << e.NativeMessage.toStdString();
    }
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_FALSE(doc.LoadWithoutErrors());
    // From here a failed load is silent: the root is null and ParseError holds the code. The good
    // load that follows clears it.
    doc.SetValidateOnParse(false);
    doc.LoadFromString(QStringLiteral("<a>"));
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_NE(doc.ParseError().ErrorCode, 0);
    doc.LoadFromString(QStringLiteral("<a/>"));
    EXPECT_TRUE(doc.LoadWithoutErrors());
}

TEST(XMLDocHelperLoad, MalformedFileGivesItsLineAndRaisesOnlyWhenAsked)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("bad.xml"), "<?xml version=\"1.0\"?>\n<a>\n  <b>x</c>\n</a>\n");
    TXMLDocHelper doc;
    // No exception here although ValidateOnParse was not switched off; for files the second
    // argument decides. When it is true, the message wraps the error together with the file name.
    doc.LoadFromFile(file);
    EXPECT_EQ(doc.ParseError().Line, 3);
    EXPECT_EQ(doc.ParseError().Url, file);
    EXPECT_FALSE(doc.LoadWithoutErrors());
    const QString message = ErrorOf([&] { doc.LoadFromFile(file, true); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("failed to parse XML document [FileName: ") + file + QStringLiteral(", Error: ")))
        << message.toStdString();
}

TEST(XMLDocHelperLoad, TextKeepsEveryCharacterAndItsDeclaredEncodingForSaving)
{
    // Characters Windows-1251 lacks survive; a text declaring UTF-8 reads too.
    auto utf8 = DocOf(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Привет ✓</a>"));
    EXPECT_EQ(utf8->GetText(nullptr, QString()), QStringLiteral("Привет ✓"));
    EXPECT_EQ(SavedBytes(*utf8), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>Привет ✓</a>\n").toUtf8());

    auto ansi = DocOf(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><a>Привет ✓</a>"));
    // The check mark U+2713 has no Windows-1251 byte, so it is written as the decimal reference
    // 10003, and AsString gives the same text.
    EXPECT_EQ(SavedBytes(*ansi),
              UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<a>Привет &#10003;</a>\n")));
    EXPECT_EQ(ansi->AsString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<a>Привет &#10003;</a>\n"));

    // Without a declaration the document is saved as UTF-8.
    auto plain = DocOf(QStringLiteral("<a>Привет</a>"));
    EXPECT_EQ(SavedBytes(*plain), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>Привет</a>\n").toUtf8());
}

TEST(XMLDocHelperLoad, FileInWindows1251RoundTrips)
{
    TempDir dir;
    // The input already has the layout that saving gives, line breaks included, so the file can be
    // compared byte for byte; the lower-case encoding name is kept as well.
    const QByteArray bytes = UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>Ёлка</a>\n"));
    const QString source = dir.write(QStringLiteral("in.xml"), bytes);
    TXMLDocHelper doc;
    doc.LoadFromFile(source, true);
    EXPECT_EQ(doc.GetText(nullptr, QString()), QStringLiteral("Ёлка"));
    const QString target = dir.file(QStringLiteral("out.xml"));
    doc.SaveToFile(target);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
}

TEST(XMLDocHelperLoad, PrepareBlankLoadsItsTextByteForByte)
{
    // Here the separator is a line feed followed by a carriage return. Saving after a load writes
    // plain line feeds, as the last check shows.
    EXPECT_EQ(TXMLDocHelper::BlankText(QStringLiteral("order"), true, true),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n\r<!DOCTYPE ORDER>\n\r<ORDER/>"));
    EXPECT_EQ(TXMLDocHelper::BlankText(QStringLiteral("order"), false, false),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n\r<order/>"));
    TXMLDocHelper doc;
    doc.PrepareBlank(QStringLiteral("order"), true, true);
    // PrepareBlank leaves ValidateOnParse off, so a later malformed text given to this helper is
    // recorded and not thrown.
    EXPECT_FALSE(doc.ValidateOnParse());
    EXPECT_EQ(NodeName(doc.Root()), QStringLiteral("ORDER"));
    EXPECT_EQ(SavedBytes(doc), QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<!DOCTYPE ORDER>\n<ORDER/>\n"));
}

TEST(XMLDocHelperLoad, SavingAppendsOnlyWhenNotOverwriting)
{
    auto doc = DocOf(QStringLiteral("<a/>"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("head");
    // Even with the position back at the start, the document goes after the existing bytes: not
    // overwriting means appending.
    buffer.seek(0);
    doc->SaveToStream(buffer, false);
    EXPECT_EQ(buffer.data(), QByteArray("head<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n"));
}

TEST(XMLDocHelperLoad, ValidateOnSaveRefusesAnInvalidDocumentAndWritesNothing)
{
    TempDir dir;
    const QString xsd = dir.write(QStringLiteral("s.xsd"),
                                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                  "<xs:element name=\"a\" type=\"xs:int\"/></xs:schema>");
    // The document names its own schema through the location attribute, and x is not an xs:int. A
    // refused save leaves no file behind.
    auto doc = DocOf(QStringLiteral("<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                                    " xsi:noNamespaceSchemaLocation=\"%1\">x</a>").arg(xsd));
    doc->SetValidateOnSave(true);
    const QString target = dir.file(QStringLiteral("out.xml"));
    EXPECT_THROW(doc->SaveToFile(target), EXMLParse);
    EXPECT_FALSE(QFile::exists(target));
    SetNodeText(doc->Root(), QStringLiteral("12"));
    doc->SaveToFile(target);
    EXPECT_TRUE(QFile::exists(target));
}

// --- outside data that must not harm ---

TEST(XMLDocHelperLoad, ExternalEntityNamingALocalFileIsRefusedAndNotRead)
{
    TempDir dir;
    const QString secret = dir.write(QStringLiteral("secret.txt"), "SECRET");
    // A general entity by file address, the same by plain path, and a parameter entity, which is
    // read while the declarations are parsed and needs no reference in the content. arg() replaces
    // numbered places, so the percent signs before p in the third form stay.
    const char* forms[] = {
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://%1\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"%1\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]><a>1</a>",
    };
    for (const char* form : forms) {
        const QString text = QString::fromUtf8(form).arg(secret);
        TXMLDocHelper doc;
        EXPECT_THROW(doc.LoadFromString(text), EXMLParse) << form;
        EXPECT_EQ(doc.Root(), nullptr) << form;
        EXPECT_TRUE(doc.ParseError().Reason.contains(secret)) << doc.ParseError().Reason.toStdString();
        // The same text from a file is refused too, but recorded instead of thrown.
        doc.LoadFromFile(dir.write(QStringLiteral("in.xml"), text.toUtf8()));
        EXPECT_FALSE(doc.LoadWithoutErrors()) << form;
    }
}

TEST(XMLDocHelperLoad, NetworkAddressesAreNeverFetched)
{
    TLoopbackListener listener;
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(listener.Port());
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<!DOCTYPE a SYSTEM \"%1.dtd\"><a>1</a>").arg(url));
    EXPECT_EQ(doc.GetText(nullptr, QString()), QStringLiteral("1")); // the DTD is not needed, and not loaded
    // Here the content needs the entity, so refusing to fetch it fails the load, where the unused
    // DTD above was just passed over.
    EXPECT_THROW(doc.LoadFromString(QStringLiteral("<!DOCTYPE a [<!ENTITY x SYSTEM \"%1.txt\">]><a>&x;</a>").arg(url)),
                 EXMLParse);
    EXPECT_FALSE(listener.WasContacted());
}

TEST(XMLDocHelperLoad, EntityExpansionBombIsRefusedWithBoundedMemory)
{
    QString declarations = QStringLiteral("<!ENTITY e0 \"%1\">").arg(QString(64, QLatin1Char('x')));
    // Level i holds ten references to level i - 1: the 64 characters of e0 would be 6400 at e2 and
    // 64 * 10^12 at e12.
    for (int i = 1; i <= 12; ++i)
        declarations += QStringLiteral("<!ENTITY e%1 \"%2\">").arg(i).arg(QStringLiteral("&e%1;").arg(i - 1).repeated(10));
    const QString bomb = QStringLiteral("<!DOCTYPE a [") + declarations + QStringLiteral("]><a>&e12;</a>");
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    TXMLDocHelper doc;
    EXPECT_THROW(doc.LoadFromString(bomb), EXMLParse);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the peak of the process, in kilobytes on Linux, so the difference shows growth
    // beyond any earlier peak; the bound is 64 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
}

TEST(XMLDocHelperLoad, ADocumentTypeDeclarationOfOutsideXmlIsRefusedBeforeItIsRead)
{
    // Declarations only: what they cost is paid once they are read.
    QString declarations = QStringLiteral("<!ENTITY e0 \"x\">");
    for (int i = 1; i <= 8; ++i)
        declarations += QStringLiteral("<!ENTITY e%1 \"%2\">").arg(i).arg(QStringLiteral("&e%1;").arg(i - 1).repeated(8));
    const struct {
        const char* what;
        QString text;
        bool refused;
    } cases[] = {
        {"an internal subset", QStringLiteral("<!DOCTYPE a [") + declarations + QStringLiteral("]><a>1</a>"), true},
        {"an empty internal subset", QStringLiteral("<!DOCTYPE a []><a>1</a>"), true},
        {"a system identifier", QStringLiteral("<!DOCTYPE a SYSTEM \"a.dtd\"><a>1</a>"), true},
        {"a public identifier", QStringLiteral("<!DOCTYPE a PUBLIC \"-//x//y\" \"a.dtd\"><a>1</a>"), true},
        {"a bare declaration, as the program's own letters carry", QStringLiteral("<!DOCTYPE a>\n<a>1</a>"), false},
        {"none", QStringLiteral("<?xml version=\"1.0\"?><a>1</a>"), false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.write(QStringLiteral("in.xml"), c.text.toUtf8());
        TXMLDocHelper doc;
        doc.LoadFromFile(file);
        TXMLParseError memory;
        // The same bytes go through the file load and through ParseXmlMemory with
        // OutsideParseOptions, and both have to refuse with one reason.
        xmlDocPtr parsed = ParseXmlMemory(c.text.toUtf8(), QStringLiteral("in.xml"), nullptr, memory, OutsideParseOptions);
        // Done for both outcomes: xmlFreeDoc accepts the null that a refused text gives.
        xmlFreeDoc(parsed);
        if (c.refused) {
            EXPECT_FALSE(doc.LoadWithoutErrors());
            EXPECT_EQ(doc.ParseError().Reason, QStringLiteral("документ с объявлением типа документа (DOCTYPE) не принимается"));
            EXPECT_EQ(doc.ParseError().Line, 1);
            EXPECT_EQ(parsed, nullptr);
            EXPECT_EQ(memory.Reason, doc.ParseError().Reason);
        } else {
            EXPECT_TRUE(doc.LoadWithoutErrors()) << doc.ParseError().Reason.toStdString();
            EXPECT_EQ(doc.GetText(nullptr, QString()), QStringLiteral("1"));
            EXPECT_NE(parsed, nullptr);
        }
    }
    // The program's own texts are read as they are.
    TXMLDocHelper own;
    own.LoadFromString(QStringLiteral("<!DOCTYPE a [<!ENTITY e \"1\">]><a>&e;</a>"));
    EXPECT_EQ(own.GetText(nullptr, QString()), QStringLiteral("1"));
}

TEST(XmlEncoding, DecodesByTheNamedEncoding)
{
    EXPECT_EQ(DecodeXmlBytes(UnicodeToAnsi(QStringLiteral("Дом")), QStringLiteral("WINDOWS-1251")), QStringLiteral("Дом"));
    EXPECT_EQ(DecodeXmlBytes(QByteArray("\xc4\xcf\xcd"), QStringLiteral("koi8-r")), QStringLiteral("дом"));
    // FF FE is the little-endian byte order mark, so 34 04 reads as U+0434; the mark itself is not
    // part of the result.
    EXPECT_EQ(DecodeXmlBytes(QByteArray("\xff\xfe\x34\x04", 4), QStringLiteral("UTF-16")), QStringLiteral("д"));
    EXPECT_EQ(DecodeXmlBytes(QByteArray("ok"), QString()), QStringLiteral("ok"));
    EXPECT_THROW(DecodeXmlBytes(QByteArray("x"), QStringLiteral("no-such-encoding")), EConvertError);
    EXPECT_EQ(DeclaredEncoding(u"<?xml version='1.0' encoding='KOI8-R'?><a/>"), QStringLiteral("KOI8-R"));
    // An encoding attribute on an element is not taken for a declaration.
    EXPECT_EQ(DeclaredEncoding(u"<a encoding=\"x\"/>"), QString());
}

} // namespace
