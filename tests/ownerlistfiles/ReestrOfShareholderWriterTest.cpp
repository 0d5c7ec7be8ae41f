// The owner-list file's writer: Windows-1251 byte for byte, a character the
// code page lacks refused by name rather than written as "?", a list
// holding one leaves no file behind, and a stored list written page by page
// gives the bytes of the whole list written at once.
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

// However small its pages, the stored list written page by page is the list
// written whole: its register lists in order, each with its removed and then
// its added shareholders, with every detail row and nothing of another list.
TEST_F(ReestrOfShareholderWriterTest, AStoredListWrittenPageByPageIsTheListWrittenWhole)
{
    const TList list = MakeList();
    // A second list whose removed shareholders come between the added ones
    // by id, and an empty third one that only its category keeps.
    const int second = Id("ol_register_list", "ol_register_id");
    Insert(QStringLiteral("ol_register_list"), {{"ol_register_id", second}, {"doc_id", list.doc}, {"register_list_category", "CHN"}});
    for (const char* kind : {"ADD", "DEL", "ADD", "DEL", "ADD"}) {
        const int holder = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", holder}, {"ol_register_id", second}, {"shareholder_category", kind},
                {"shareholder_code", QStringLiteral("S2-%1").arg(holder)}, {"name", QStringLiteral("Второй %1").arg(holder)},
                {"individual_or_entity", "INDV"}});
        Insert(QStringLiteral("ol_sec_balances"),
               {{"ol_sec_balance_id", Id("ol_sec_balances", "ol_sec_balance_id")}, {"ol_shareholder_id", holder},
                {"proprietary_security_code", "SEC1"}, {"total_quantity", QString::number(holder)}});
    }
    Insert(QStringLiteral("ol_register_list"), {{"ol_register_id", Id("ol_register_list", "ol_register_id")},
                                                {"doc_id", list.doc}, {"register_list_category", "DEL"}});
    for (const char* text : {"1.0", "2", "3"}) {
        const TOrder62FileVersion& version = *Order62FileVersionOfText(QLatin1String(text));
        const QString whole = m_dir.filePath(QStringLiteral("whole.xml"));
        {
            TDBOrder62 order(list.doc);
            WriteRegisterOfShareholdersFile(order, version, whole);
        }
        const QByteArray expected = Bytes(whole);
        ASSERT_TRUE(expected.contains("S2-")) << text;
        for (const int pageSize : {1, 2, 3, 1000}) {
            const QString paged = m_dir.filePath(QStringLiteral("paged.xml"));
            WriteRegisterOfShareholdersFile(list.doc, version, paged, pageSize);
            EXPECT_EQ(Bytes(paged), expected) << "version " << text << ", pages of " << pageSize;
        }
    }
}

} // namespace
