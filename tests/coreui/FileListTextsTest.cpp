// The file lists of Qt's own file dialog in Russian, whatever the machine's
// locale: sizes with their Russian plural, dates in the program's locale,
// folders named "Папка".
#include "coreui/FileListTexts.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

class FileListTextsTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    // Default construction copies the default locale in force. That happens when the fixture is
    // built, before SetUp() replaces it, so TearDown() can restore it.
    QLocale m_before;
};

TEST_F(FileListTextsTest, SizesTakeTheirRussianPluralAndLargerOnesTheirUnit)
{
    // The word follows the Russian plural rule: 3 and 22 take "байта", but 11, 12 and 114 take
    // "байт" despite their last digit. 1023 is still shown in bytes, with a no-break space between
    // the thousands. From there the units step by 1024: 2048 is 2,00 кБ and 1572864, which is 1.5
    // × 1024 × 1024, is 1,50 МБ.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 байт"},          {1, "1 байт"},    {3, "3 байта"},  {11, "11 байт"},   {12, "12 байт"},
        {22, "22 байта"},        {114, "114 байт"}, {1023, "1\u00a0023 байта"}, {2048, "2,00 кБ"},
        {1572864, "1,50 МБ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST_F(FileListTextsTest, AFolderAndAFileReadInRussian)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Входящие")));
    QFile file(dir.filePath(QStringLiteral("a.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<a/>");
    file.close();

    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    // The model reads the directory in the background, so the event loop is run in 20 ms steps,
    // for about two seconds at most, until both entries appear.
    for (int i = 0; i < 100 && model.rowCount(root) < 2; ++i)
        QTest::qWait(20);
    ASSERT_EQ(model.rowCount(root), 2);
    // The model's columns are name, size, kind and modification date, numbered from 0.
    const QModelIndex folder = model.index(dir.filePath(QStringLiteral("Входящие")), 2);
    const QModelIndex xml = model.index(dir.filePath(QStringLiteral("a.xml")), 0);
    EXPECT_EQ(FileListText(folder).value_or(QString()), QStringLiteral("Папка"));
    EXPECT_FALSE(FileListText(folder.siblingAtColumn(1))) << "a folder has no size";
    EXPECT_FALSE(FileListText(xml)) << "the name stands";
    EXPECT_EQ(FileListText(xml.siblingAtColumn(1)).value_or(QString()), QStringLiteral("4 байта"));
    EXPECT_FALSE(FileListText(xml.siblingAtColumn(2))) << "the file's kind comes from the model";
    // Read back from the file, so the expected text does not depend on the clock.
    const QDateTime written = QFileInfo(file).lastModified();
    EXPECT_EQ(FileListText(xml.siblingAtColumn(3)).value_or(QString()),
              QLocale(QLocale::Russian).toString(written, QLocale::ShortFormat));
}

} // namespace
