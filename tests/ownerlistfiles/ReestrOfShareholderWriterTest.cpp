// The owner-list file's writer: Windows-1251 byte for byte, a character the
// code page lacks refused by name rather than written as "?", and a list
// holding one leaves no file behind.
#include "OwnerListFileSupport.h"

#include "core/Exceptions.h"
#include "ownerlists/unloader/ReestrOfShareholderWriter.h"
#include "../testsupport/ErrorOf.h"

namespace {

class ReestrOfShareholderWriterTest : public OwnerListFileTest
{
protected:
    QByteArray Bytes(const QString& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(ReestrOfShareholderWriterTest, TextGoesOutAsTheCodePagesBytesAndAFileIsReplaced)
{
    const QString fileName = m_dir.filePath(QStringLiteral("out.xml"));
    {
        QFile old(fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer content");
    }
    {
        TReestrOfShareholderWriter writer(fileName);
        writer.Write(QStringLiteral("Привет, Ёж «№1»"));
        writer.WriteFmt(QStringLiteral("<n>%d:%s</n>"), {7, QStringLiteral("Я")});
    }
    EXPECT_EQ(Bytes(fileName), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2, \xa8\xe6 \xab\xb9" "1\xbb<n>7:\xdf</n>"));
}

TEST_F(ReestrOfShareholderWriterTest, ACharacterTheCodePageLacksIsRefusedByName)
{
    const QString fileName = m_dir.filePath(QStringLiteral("out.xml"));
    struct TCase
    {
        QString text;
        const char* named;
    };
    const TCase cases[] = {
        {QStringLiteral("Галочка \u2713 здесь"), "Символ «\u2713» (U+2713) не может быть записан в кодировке Windows-1251."},
        {QStringLiteral("Smile ") + QString::fromUcs4(U"\U0001F600"), "(U+1F600)"},
        {QStringLiteral("Łódź"), "(U+0141)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.named);
        {
            TReestrOfShareholderWriter writer(fileName);
            writer.Write(QStringLiteral("<a>"));
            EXPECT_TRUE(ErrorOf<Exception>([&] { writer.Write(c.text); }).contains(QString::fromUtf8(c.named)));
        }
        // Nothing of the refused text is written, no "?" in its place.
        EXPECT_EQ(Bytes(fileName), QByteArray("<a>"));
    }
}

TEST_F(ReestrOfShareholderWriterTest, AListWithACharacterTheCodePageLacksLeavesTheEarlierFileAsItWas)
{
    const TList list = MakeList();
    const QString fileName = m_dir.filePath(QStringLiteral("list.xml"));
    const TOrder62FileVersion& version = *Order62FileVersionOfText(QStringLiteral("2"));
    {
        TDBOrder62 order(list.doc);
        WriteRegisterOfShareholdersFile(order, version, fileName);
    }
    const QByteArray written = Bytes(fileName);
    ASSERT_TRUE(written.contains("\xc8\xe2\xe0\xed\xee\xe2")); // "Иванов" in Windows-1251
    Exec(QStringLiteral("update ol_shareholders set name = 'Иванов \u2713' where ol_shareholder_id = %1").arg(list.individual));
    TDBOrder62 order(list.doc);
    const QString error = ErrorOf<Exception>([&] { WriteRegisterOfShareholdersFile(order, version, fileName); });
    EXPECT_TRUE(error.contains(QStringLiteral("«\u2713» (U+2713)"))) << error.toStdString();
    EXPECT_EQ(Bytes(fileName), written);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.xml")});
}

} // namespace
