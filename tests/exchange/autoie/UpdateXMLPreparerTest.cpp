/*
 * Checks that preparing an update.xml replaces the files its records refer to with the hex text of
 * zip archives holding them. The tests build the update text from small tables, write it to the
 * doc folder beside the files it names, call PrepareUpdateFile and read the result back. A failed
 * preparation must leave update.xml byte for byte as it was and report the names not found.
 * Successful or not, no zip file may remain under the temporary folder. The last test covers the
 * decoding of hex text on its own.
 */
#include "TempDir.h"
#include "core/files/ZipUtils.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/UpdateXMLPreparer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so compare with known
// contents where the difference matters.
QByteArray ReadAll_UpdateXMLPreparerTest(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A field declaration and the records of one table update.
struct Table
{
    QString comments;
    // Position decides what belongs together: entry i declares field F(i+1), and value i of each
    // record belongs to it.
    QStringList fieldTypes;
    QList<QStringList> records;
};

// Only record values are escaped. Comments and field types go into attributes as they are, so test
// data must not put quotes, "<" or "&" there. The CRLF line ends let a comparison of bytes notice
// a file that was needlessly rewritten.
QByteArray UpdateText(const QList<Table>& tables)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data_update>\r\n");
    for (const Table& table : tables) {
        text += QStringLiteral("  <table_update>\r\n    <table_header>\r\n      <table_name comments=\"%1\">T</table_name>\r\n"
                               "      <field_defs>")
                    .arg(table.comments);
        for (int i = 0; i < table.fieldTypes.size(); ++i)
            text += QStringLiteral("<field field_name=\"F%1\" field_type=\"%2\"/>").arg(i + 1).arg(table.fieldTypes[i]);
        text += QStringLiteral("</field_defs>\r\n    </table_header>\r\n");
        for (const QStringList& record : table.records) {
            text += QStringLiteral("    <table_record>");
            for (const QString& value : record)
                text += QStringLiteral("<field_value>%1</field_value>").arg(value.toHtmlEscaped());
            text += QStringLiteral("</table_record>\r\n");
        }
        text += QStringLiteral("  </table_update>\r\n");
    }
    text += QStringLiteral("</data_update>\r\n");
    return text.toUtf8();
}

// Hidden files and subfolders are searched as well, so an archive left anywhere below root is
// found, whatever the case of its extension.
QStringList Leftovers(const QString& root)
{
    QStringList zips;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            zips << name;
    }
    return zips;
}

// An empty result stands for success. Only AutoIEException is turned into text; another exception
// type escapes and fails the test.
QString ErrorOf(const QString& updateFile)
{
    try {
        PrepareUpdateFile(updateFile);
    } catch (const AutoIEException& e) {
        return e.message();
    }
    return QString();
}

class UpdateXMLPreparerTest : public ::testing::Test
{
protected:
    QString folder() const { return dir.file(QStringLiteral("doc")) + QLatin1Char('/'); }
    QString update(const QList<Table>& tables) { return dir.write(QStringLiteral("doc/update.xml"), UpdateText(tables)); }

    TempDir dir;
};

TEST_F(UpdateXMLPreparerTest, UpdatesWithoutAReplacementStayByteForByte)
{
    // In the first case the value names a file that exists, but its field is already ft_blob, so
    // it must be left as text. The file is written in the loop below.
    const QList<QList<Table>> cases = {
        // No file reference at all.
        {{QStringLiteral("Банки"), {QStringLiteral("ft_string"), QStringLiteral("ft_blob")},
          {{QStringLiteral("a"), QStringLiteral("b.txt")}}}},
        // A file reference but no records: the changed field kind is not written.
        {{QStringLiteral("Банки"), {QStringLiteral("ft_string"), QStringLiteral("ft_fileref")}, {}}},
    };
    for (const QList<Table>& tables : cases) {
        const QString file = update(tables);
        dir.write(QStringLiteral("doc/b.txt"), "contents");
        const QByteArray before = ReadAll_UpdateXMLPreparerTest(file);
        PrepareUpdateFile(file);
        EXPECT_EQ(ReadAll_UpdateXMLPreparerTest(file), before);
        EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    }
}

TEST_F(UpdateXMLPreparerTest, ReferencedFilesBecomeHexTextOfTheirArchive)
{
    const QByteArray first = "first file\r\n";
    QByteArray second;
    // 700 bytes in steps of 7 pass through all 256 byte values, since 7 and 256 share no factor: i
    // = 36 gives 252 and i = 37 gives 259, stored as 3. Zero bytes and bytes above 0x7F are thus
    // part of the test.
    for (int i = 0; i < 700; ++i)
        second.append(char(i * 7));
    dir.write(QStringLiteral("doc/a.txt"), first);
    dir.write(QStringLiteral("doc/sub/b.bin"), second);
    // The mixed case of FT_FileRef and the backslash in sub\b.bin are deliberate parts of the
    // data: the type must be recognised in any case, and the path must lead to doc/sub/b.bin.
    const QString file = update({
        {QStringLiteral("Эмитенты"), {QStringLiteral("ft_string"), QStringLiteral("FT_FileRef")},
         {{QStringLiteral("a.txt"), QStringLiteral("a.txt")}, {QStringLiteral("b"), QStringLiteral("sub\\b.bin")}}},
        // The second table is prepared as well.
        {QStringLiteral("Ценные бумаги"), {QStringLiteral("ft_fileref")}, {{QStringLiteral("a.txt")}}},
    });

    PrepareUpdateFile(file);

    const QString text = QString::fromUtf8(ReadAll_UpdateXMLPreparerTest(file));
    EXPECT_FALSE(text.contains(QLatin1String("ft_fileref"), Qt::CaseInsensitive));
    EXPECT_EQ(text.count(QLatin1String("field_type=\"ft_blob\"")), 2);
    EXPECT_TRUE(text.contains(QLatin1String("field_type=\"ft_string\"")));
    // The values come in document order: 0 and 1 from the first record, 2 and 3 from the second, 4
    // from the second table. Indexes 1, 3 and 4 are therefore the references.
    static const QRegularExpression valueTag(QStringLiteral("<field_value>([^<]*)</field_value>"));
    QStringList values;
    for (auto it = valueTag.globalMatch(text); it.hasNext();)
        values << it.next().captured(1);
    ASSERT_EQ(values.size(), 5);
    // A value outside the referencing field is left alone.
    EXPECT_EQ(values[0], QStringLiteral("a.txt"));
    EXPECT_EQ(values[2], QStringLiteral("b"));

    struct Expected
    {
        QString hex;
        QByteArray contents;
    };
    const Expected expected[] = {{values[1], first}, {values[3], second}, {values[4], first}};
    for (const Expected& e : expected) {
        static const QRegularExpression upperHex(QStringLiteral("^([0-9A-F]{2})+$"));
        EXPECT_TRUE(upperHex.match(e.hex).hasMatch()) << e.hex.left(40).toStdString();
        const QString archive = dir.file(QStringLiteral("decoded.zip"));
        // This call only turns the digits back into the archive's bytes. Unpacking is the separate
        // UnzipToFolder step below.
        UnzipSingleFile(e.hex, archive);
        const QByteArray bytes = ReadAll_UpdateXMLPreparerTest(archive);
        // Exactly the archive's bytes: two digits for each, nothing added at the end.
        EXPECT_EQ(bytes.size() * 2, e.hex.size());
        EXPECT_EQ(QString::fromLatin1(bytes.toHex().toUpper()), e.hex);
        const QString out = dir.file(QStringLiteral("out"));
        ASSERT_EQ(UnzipToFolder(archive, out), 0);
        const QStringList entries = QDir(out).entryList(QDir::Files);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(ReadAll_UpdateXMLPreparerTest(out + QLatin1Char('/') + entries[0]), e.contents);
        // The output folder must be empty for the next turn, which expects exactly one entry. The
        // decoded archive has to go too, because Leftovers would count it at the end.
        QDir(out).removeRecursively();
        QFile::remove(archive);
    }
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

TEST_F(UpdateXMLPreparerTest, MissingFilesFailTheUpdateWithTheirNames)
{
    // A file outside the folder of update.xml, and a link below it leading there.
    dir.write(QStringLiteral("outside.txt"), "secret");
    dir.write(QStringLiteral("doc/present.txt"), "here");
    QDir().mkpath(folder());
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside.txt")), folder() + QStringLiteral("link.txt")));

    // %1 takes the list of names and %2 the path of the update file. One missing name uses this
    // text, several use the plural below.
    const QString single = QStringLiteral("Файл %1, указанный в справочнике \"Банки\" в рассылаемом обновлении %2, не найден");
    const QString plural = QStringLiteral("Файлы %1, указанные в справочнике \"Банки\" в рассылаемом обновлении %2, не найдены");
    struct Case
    {
        QStringList values;
        QString format;
        QString names;
    };
    // Names are listed without their folders, so sub\missing.txt is told as missing.txt. A
    // repeated name counts once, ignoring case, and the first spelling is kept: Report.PDF and
    // report.pdf give the singular text with Report.PDF. Names holding a space, comma or quote are
    // put in quotes with inner quotes doubled, so q"t.txt becomes "q""t.txt". An empty value also
    // counts as a missing file.
    const Case cases[] = {
        {{QStringLiteral("x.txt"), QStringLiteral("present.txt")}, single, QStringLiteral("x.txt")},
        {{QStringLiteral("x.txt"), QStringLiteral("y.txt"), QStringLiteral("x.txt")}, plural, QStringLiteral("x.txt,y.txt")},
        {{QStringLiteral("Report.PDF"), QStringLiteral("report.pdf")}, single, QStringLiteral("Report.PDF")},
        {{QStringLiteral("my file.txt"), QStringLiteral("a,b.txt"), QStringLiteral("q\"t.txt"), QStringLiteral("plain.txt")},
         plural, QStringLiteral("\"my file.txt\",\"a,b.txt\",\"q\"\"t.txt\",plain.txt")},
        {{QStringLiteral("sub\\missing.txt")}, single, QStringLiteral("missing.txt")},
        {{QString()}, single, QString()},
        // Names leading outside the folder are refused even though the file exists.
        {{QStringLiteral("..\\outside.txt")}, single, QStringLiteral("outside.txt")},
        {{QStringLiteral("sub\\..\\..\\outside.txt")}, single, QStringLiteral("outside.txt")},
        {{dir.file(QStringLiteral("outside.txt"))}, single, QStringLiteral("outside.txt")},
        {{QStringLiteral("link.txt")}, single, QStringLiteral("link.txt")},
    };
    for (const Case& c : cases) {
        Table table{QStringLiteral("Банки"), {QStringLiteral("ft_string"), QStringLiteral("ft_fileref")}, {}};
        for (const QString& value : c.values)
            table.records << QStringList{QStringLiteral("row"), value};
        const QString file = update({table});
        const QByteArray before = ReadAll_UpdateXMLPreparerTest(file);
        // Both arguments go in with one call, so a percent sign and digit inside a name would not
        // be taken for a placeholder.
        EXPECT_EQ(ErrorOf(file), c.format.arg(c.names, file)) << c.values.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ReadAll_UpdateXMLPreparerTest(file), before);
        EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    }
}

TEST_F(UpdateXMLPreparerTest, AFailedTableStopsTheFollowingAndNothingIsSaved)
{
    dir.write(QStringLiteral("doc/present.txt"), "here");
    const QString file = update({
        {QStringLiteral("Первый"), {QStringLiteral("ft_fileref")}, {{QStringLiteral("present.txt")}}},
        {QStringLiteral("Второй"), {QStringLiteral("ft_fileref")}, {{QStringLiteral("absent.txt")}}},
        {QStringLiteral("Третий"), {QStringLiteral("ft_fileref")}, {{QStringLiteral("gone.txt")}}},
    });
    // The first table can be converted, yet its result must not reach the file, because the second
    // one fails. The message names absent.txt only: gone.txt in the third table is not looked for
    // after the failure.
    const QByteArray before = ReadAll_UpdateXMLPreparerTest(file);
    EXPECT_EQ(ErrorOf(file),
              QStringLiteral("Файл absent.txt, указанный в справочнике \"Второй\" в рассылаемом обновлении %1, не найден")
                  .arg(file));
    EXPECT_EQ(ReadAll_UpdateXMLPreparerTest(file), before);
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

TEST_F(UpdateXMLPreparerTest, AnUpdateThatDoesNotParseFails)
{
    const QString file = dir.write(QStringLiteral("doc/update.xml"), "<data_update><table_update>");
    EXPECT_FALSE(ErrorOf(file).isEmpty());
    EXPECT_EQ(ReadAll_UpdateXMLPreparerTest(file), QByteArray("<data_update><table_update>"));
}

TEST(FileToHexText, AFileThatCannotBeZippedLeavesNoArchive)
{
    TempDir dir;
    const QString missing = dir.file(QStringLiteral("missing.txt"));
    EXPECT_ANY_THROW(FileToHexText(missing));
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

TEST(UnzipSingleFile, WritesOneBytePerPairOfDigits)
{
    TempDir dir;
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    // Byte counts are passed explicitly because the data holds zero bytes. The last text splits
    // into 41, ZZ, 4G, 42, "+1", " 2" and a lone C, which gives A, 0, 0, B, 0, 0: a sign or a
    // space makes a pair no number. The literal is split before B so that B is not read as part of
    // the hex escape.
    const Case cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("00FF7f"), QByteArray("\x00\xff\x7f", 3)},
        // A pair that is no number gives 0; a last lone digit is dropped.
        {QStringLiteral("41ZZ4G42+1 2C"), QByteArray("A\x00\x00" "B\x00\x00", 6)},
    };
    // The old content is longer than any result, so bytes left behind by a write without
    // truncation would show.
    const QString target = dir.write(QStringLiteral("target.bin"), "an older file, longer than the new one");
    for (const Case& c : cases) {
        UnzipSingleFile(c.text, target);
        EXPECT_EQ(ReadAll_UpdateXMLPreparerTest(target), c.bytes) << c.text.toStdString();
        EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    }
}

} // namespace
