/*
 * Exercises the XML functions that work on whole files or streams: looking up root and version,
 * XSL transformation, amounts in words, blanking empty elements, and Base64. File tests write
 * their input into a TempDir of their own and pass paths to the function. Results are read back as
 * raw bytes where the encoding matters, with expected bytes made by UnicodeToAnsi, or loaded into
 * a TXMLDocHelper where only the tree counts.
 */
#include "ErrorOf.h"
#include "TempDir.h"
#include "XmlTestSupport.h"

#include "core/text/Bcd.h"
#include "core/text/CodePages.h"
#include "xml/XMLFileUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

namespace {

// The marker text keeps a file that could not be opened distinct from an empty one, so a
// comparison shows which of the two happened.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// XMLRootTagName never throws here: a missing, an empty and a malformed file all yield an empty
// name. ReadXMLRootAndVersion is stricter and separates these situations.
TEST(XMLFileUtils, RootAndVersionAreReadOrRefused)
{
    TempDir dir;
    EXPECT_EQ(XMLRootTagName(dir.file(QStringLiteral("missing.xml"))), QString());
    EXPECT_EQ(XMLRootTagName(dir.write(QStringLiteral("empty.xml"), QByteArray())), QString());
    EXPECT_EQ(XMLRootTagName(dir.write(QStringLiteral("bad.xml"), "<a><b></a>")), QString());

    const QString register_ = dir.write(QStringLiteral("r.xml"),
                                        "<REGISTER_OF_SHAREHOLDERS><version>2</version><x/></REGISTER_OF_SHAREHOLDERS>");
    EXPECT_EQ(XMLRootTagName(register_), QStringLiteral("REGISTER_OF_SHAREHOLDERS"));
    // The preset values show whether the output arguments were touched.
    QString root = QStringLiteral("before"), version = QStringLiteral("before");
    ReadXMLRootAndVersion(register_, root, version);
    EXPECT_EQ(root, QStringLiteral("REGISTER_OF_SHAREHOLDERS"));
    EXPECT_EQ(version, QStringLiteral("2"));

    // A missing file is no error and leaves both arguments as they were.
    root = version = QStringLiteral("before");
    ReadXMLRootAndVersion(dir.file(QStringLiteral("missing.xml")), root, version);
    EXPECT_EQ(root + version, QStringLiteral("beforebefore"));
    // The version must be a direct child of the root; one inside HEADER is not found, and that
    // throws.
    const QString deeper = dir.write(QStringLiteral("d.xml"), "<R><HEADER><version>2</version></HEADER></R>");
    EXPECT_EQ(ErrorOf([&] { ReadXMLRootAndVersion(deeper, root, version); }),
              QStringLiteral("Не удалось определить версию xml-файла"));
    // This file was written above with no bytes. Since it exists, the lack of a root is reported
    // rather than passed over.
    EXPECT_EQ(ErrorOf([&] { ReadXMLRootAndVersion(dir.file(QStringLiteral("empty.xml")), root, version); }),
              QStringLiteral("Не удалось определить корневой элемент xml-файла"));
}

TEST(XMLFileUtils, TransformXmlFileWritesWindows1251AndKeepsEveryCharacter)
{
    TempDir dir;
    const QString source = dir.write(QStringLiteral("in.xml"), QStringLiteral("<a>Иванов 中</a>").toUtf8());
    // The stylesheet is passed as text, not as a file name. It asks for UTF-16, which the result
    // must override, and it puts the phrase encoding="utf-16" into the body, so a replacement
    // reaching beyond the XML declaration would show up.
    const QString xsl = QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"xml\" encoding=\"UTF-16\"/><xsl:template match=\"/\">"
        "<p><xsl:value-of select=\"a\"/> encoding=\"utf-16\"</p></xsl:template></xsl:stylesheet>");
    const QString target = dir.file(QStringLiteral("out.xml"));
    TransformXMLFile(source, xsl, target);
    // The character 中 is not in Windows-1251 and has to survive as the reference 20013, while the
    // Cyrillic name is stored as single bytes.
    EXPECT_EQ(ReadAll(target), UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                            "<p>Иванов &#20013; encoding=\"utf-16\"</p>\n")));

    EXPECT_EQ(ErrorOf([&] { TransformXMLFile(dir.file(QStringLiteral("none.xml")), xsl, target); }),
              QStringLiteral("Ошибка открытия файла %1.").arg(dir.file(QStringLiteral("none.xml"))));
    // The folder does not exist, so creating the target fails. Only the message up to the carriage
    // return is compared; what follows is left open.
    const QString unwritable = dir.file(QStringLiteral("no/such/folder/out.xml"));
    const QString message = ErrorOf([&] { TransformXMLFile(source, xsl, unwritable); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось создать файл «%1»\r").arg(unwritable))) << message.toStdString();
}

TEST(XMLFileUtils, AmountsInWordsGoOnEveryRepetitionOfThePath)
{
    TempDir dir;
    // The path starts below the root, so ORDER is not part of it. Each step can repeat: both
    // transactions and both quantities are visited, and the element other between them does not
    // end the search.
    const QString file = dir.write(QStringLiteral("a.xml"),
                                   "<ORDER><transaction><quantity><units>5</units></quantity>"
                                   "<quantity><units> </units></quantity></transaction>"
                                   "<other/><transaction><quantity><units>12.5</units></quantity></transaction></ORDER>");
    // Source and target are the same file, so the input must be fully read before it is
    // overwritten. The blank units gets no attribute, and the fraction of 12.5 is written as 5/10.
    AddAmountsInWords(file, file, {QStringLiteral("transaction/quantity/units")}, 3);
    auto doc = std::make_unique<TXMLDocHelper>();
    doc->LoadFromFile(file, true);
    EXPECT_EQ(NodeXml(doc->Root()),
              QStringLiteral("<ORDER><transaction><quantity><units amount_in_writing=\"Пять \">5</units></quantity>"
                             "<quantity><units> </units></quantity></transaction><other/><transaction><quantity>"
                             "<units amount_in_writing=\"Двенадцать и 5/10\">12.5</units></quantity></transaction></ORDER>"));
}

TEST(XMLFileUtils, SettlementAmountGetsTheMoneyTextOfItsCurrency)
{
    struct Case
    {
        const char* currency;
        const char* amount;
        const char* text;
    };
    // Four codes have their own wording with two digits of small change: 123.4 gives 40 and 1.05
    // gives 05. Other codes are copied into the general form with hundredths. Codes are
    // case-sensitive, so rub falls into that form, and an empty code leaves two spaces. Extra
    // decimals are cut off, not rounded: 2.999 yields 99/100.
    const Case cases[] = {
        {"RUB", "123.45", "сто двадцать три руб. 45 коп."},
        {"RUR", "123.4", "сто двадцать три руб. 40 коп."},
        {"USD", "123", "сто двадцать три долл. США 00 цен."},
        {"EUR", "1.05", "один евро. 05 евроцен."},
        {"CHF", "123.45", "сто двадцать три CHF и 45/100"},
        {"", "2.999", "два  и 99/100"},
        {"rub", "7", "семь rub и 00/100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountMoneyText(TBcd::parse(QString::fromUtf8(c.amount)), QString::fromUtf8(c.currency)),
                  QString::fromUtf8(c.text))
            << c.currency << " " << c.amount;

    TempDir dir;
    const QString file = dir.write(QStringLiteral("i.xml"),
                                   "<INSTRUCTION_TO_DELIVER_DEPO><transaction><settlement_amount><ccy_code>CHF</ccy_code>"
                                   "<amount>10.5</amount><amount/></settlement_amount></transaction>"
                                   "</INSTRUCTION_TO_DELIVER_DEPO>");
    // The path list is empty, yet settlement_amount is still handled, with the currency taken from
    // its ccy_code. In the file the text starts with a capital letter, unlike the direct result of
    // AmountMoneyText.
    AddAmountsInWords(file, file, {}, 3);
    auto doc = std::make_unique<TXMLDocHelper>();
    doc->LoadFromFile(file, true);
    EXPECT_EQ(doc->AttrText(doc->NodeByName(nullptr, QStringLiteral("transaction/settlement_amount/amount"), 1),
                            QStringLiteral("amount_in_writing")),
              QStringLiteral("Десять CHF и 50/100"));
    // The next pointer reaches the second amount because the input has no white space between the
    // elements. Being empty, it is written as zero, whereas a blank units element is skipped.
    EXPECT_EQ(NodeXml(doc->NodeByName(nullptr, QStringLiteral("transaction/settlement_amount/amount"), 1)->next),
              QStringLiteral("<amount amount_in_writing=\"Ноль CHF и 00/100\"/>"));
}

TEST(XMLFileUtils, RemoveEmptyElementsInFileWritesNothingAfterTheCloseError)
{
    TempDir dir;
    const QString source = dir.write(QStringLiteral("s.xml"), UnicodeToAnsi(QStringLiteral("<a><b/><c>Ж</c></a>\n")));
    const QString target = dir.file(QStringLiteral("t.xml"));
    RemoveEmptyElementsInFile(source, target);
    // The empty b turns into four blanks, and the Windows-1251 byte of Ж passes through
    // unconverted.
    EXPECT_EQ(ReadAll(target), UnicodeToAnsi(QStringLiteral("<a>    <c>Ж</c></a>\n")));
    const QString broken = dir.write(QStringLiteral("b.xml"), "<a></a></b></c>\n");
    const QString nothing = dir.file(QStringLiteral("n.xml"));
    EXPECT_EQ(ErrorOf([&] { RemoveEmptyElementsInFile(broken, nothing); }),
              QStringLiteral("Число закрытий элементов более чем открытий"));
    // The error has to come before the target is opened, otherwise an empty file would be left
    // behind.
    EXPECT_FALSE(QFile::exists(nothing));
}

TEST(XMLFileUtils, Base64RoundTripFromTheStreamsPosition)
{
    QByteArray bytes;
    // Steps of 7 modulo 256 run through every byte value within the thousand bytes, zero included.
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    source.seek(10);
    // The limit is far above the 990 bytes left after position 10, so encoding stops at the end of
    // the stream. The text must come out as one line.
    const QString text = EncodeStreamBase64(source, 1 << 20);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    DecodeBase64ToStream(text, target);
    EXPECT_EQ(target.data(), bytes.mid(10));

    source.seek(500);
    EXPECT_EQ(EncodeStreamBase64(source, 3), QString::fromLatin1(bytes.mid(500, 3).toBase64()));
    // Position 500 is set again to show that a count of 0 ignores it and encodes from the first
    // byte.
    source.seek(500);
    EXPECT_EQ(EncodeStreamBase64(source, 0), QString::fromLatin1(bytes.toBase64())); // 0: the whole stream
    QBuffer lines;
    lines.open(QIODevice::ReadWrite);
    // Line breaks inside the text are skipped: YWJj gives abc and ZGVm gives def. Characters
    // outside the alphabet throw instead of being dropped.
    DecodeBase64ToStream(QStringLiteral("YWJj\r\nZGVm"), lines);
    EXPECT_EQ(lines.data(), QByteArray("abcdef"));
    EXPECT_THROW(DecodeBase64ToStream(QStringLiteral("не base64"), lines), EConvertError);
}

} // namespace
