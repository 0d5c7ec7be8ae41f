/*
 * Checks how TUDLFile splits the initialisation string of a UDL file into entries, and how
 * UdlUsesSqlLogin and GetUdlConnectionString judge or return that string from a file path. Cases
 * write their bytes into a temporary folder first, so decoding and line ends are tested together
 * with the parsing. The entry list needs the [oledb] section and its Provider key, whereas the
 * connection string is simply the last line that is not blank. A missing file is treated
 * differently by each of them.
 */
#include "core/Exceptions.h"
#include "core/files/UDLFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

// Ends with a line break, so a test can append the initialisation string directly.
const char* const Header = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";

QByteArray utf16le(const QString& text)
{
    // QStringEncoder writes no byte-order mark unless asked, and these tests want files that begin
    // with one.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The encoded result is produced on conversion to QByteArray, which happens here while the
    // encoder still exists.
    return encoder.encode(text);
}

struct ParseCase
{
    const char* name;
    const char* fileText;      // UTF-8
    // An empty text stands for an empty list, and an entry that itself contains "|" cannot be
    // expressed.
    const char* expectedEntries; // entries joined by "|"
    // Expected answer of UdlUsesSqlLogin for the same file.
    bool usesSqlLogin;
};

TEST(UDLFile, ParsesTheInitialisationString)
{
    // Only the exact value SSPI in an entry that was really read means integrated security.
    // Everything else counts as a name-and-password login, even an empty file or a file without
    // the section. Inside quotes a semicolon belongs to the value and a doubled quote stands for
    // one, so "x;y""z" is read as x;y"z. Without a closing quote the semicolon splits again.
    const ParseCase cases[] = {
        {"integrated security with a catalog",
         "[oledb]\r\n; comment\r\nProvider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
         "Initial Catalog=zelt;Data Source=srv\r\n",
         "Provider=SQLOLEDB.1|Integrated Security=SSPI|Persist Security Info=False|Initial Catalog=zelt|Data Source=srv",
         false},
        {"lower-case sspi counts as a name-and-password login",
         "[oledb]\nProvider=SQLOLEDB.1;Integrated Security=sspi\n", "Provider=SQLOLEDB.1|Integrated Security=sspi", true},
        {"the PostgreSQL form that ./run writes",
         "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=PostgreSQL;Data Source=/tmp/pg sock;"
         "Port=55432;Initial Catalog=zelt;User ID=postgres;Password=geheim\r\n",
         "Provider=PostgreSQL|Data Source=/tmp/pg sock|Port=55432|Initial Catalog=zelt|User ID=postgres|Password=geheim",
         true},
        {"empty words are dropped, an empty value is kept", "[oledb]\nProvider=P;a=;;b=1;;\n", "Provider=P|a=|b=1", true},
        {"a value keeps everything after the first equals sign", "[oledb]\nProvider=P;Password=a=b==c\n",
         "Provider=P|Password=a=b==c", true},
        {"a quoted value may hold a semicolon", "[oledb]\nProvider=P;Password=\"x;y\"\"z\";User ID='u'\n",
         "Provider=P|Password=x;y\"z|User ID=u", true},
        {"an unclosed quote is read as a plain value", "[oledb]\nProvider=P;Password=\"x;b=1\n",
         "Provider=P|Password=\"x|b=1", true},
        {"an empty provider does not swallow the next entry", "[oledb]\nProvider=;Data Source=h\n",
         "Provider=|Data Source=h", true},
        {"section and key are found without regard to case", "[OLEDB]\nprovider = P ; Data Source=h\n",
         "Provider=P|Data Source=h", true},
        {"no section gives an empty list", "Provider=P;Integrated Security=SSPI\n", "", true},
        {"a Provider key in another section is not read", "[other]\nProvider=P;Integrated Security=SSPI\n[oledb]\n", "",
         true},
        {"a commented-out line is not read", "[oledb]\n;Provider=P;Integrated Security=SSPI\n", "", true},
        {"an empty file", "", "", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString file = dir.write(QStringLiteral("zelt.udl"), QByteArray(c.fileText));
        const TUDLFile udl(file);
        const QString expected = QString::fromUtf8(c.expectedEntries);
        // Splitting an empty QString yields a list with one empty item, not an empty list, so that
        // case is handled separately.
        EXPECT_EQ(udl.Entries(), expected.isEmpty() ? QStringList() : expected.split(QLatin1Char('|'))) << c.name;
        EXPECT_EQ(UdlUsesSqlLogin(file), c.usesSqlLogin) << c.name;
    }
}

TEST(UDLFile, PropertiesReadTheirEntries)
{
    TempDir dir;
    // The UTF-16 file with a Cyrillic catalog name shows that the text is decoded before it is
    // split. The password contains an equals sign, and only the first one in an entry separates
    // name and value.
    const QString file = dir.write(
        QStringLiteral("zelt.udl"),
        utf16le(QString::fromUtf8(Header) +
                QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                               "Initial Catalog=Зельт;Data Source=srv\\inst;User ID=sa;Password=p=1\r\n")));
    const TUDLFile udl(file);
    EXPECT_EQ(udl.Provider(), QStringLiteral("SQLOLEDB.1"));
    EXPECT_EQ(udl.IntegratedSecurity(), QStringLiteral("SSPI"));
    EXPECT_EQ(udl.PersistSecurityInfo(), QStringLiteral("False"));
    EXPECT_EQ(udl.InitialCatalog(), QStringLiteral("Зельт"));
    EXPECT_EQ(udl.DataSource(), QStringLiteral("srv\\inst"));
    EXPECT_EQ(udl.LoginUser(), QStringLiteral("sa"));
    EXPECT_EQ(udl.PasswUser(), QStringLiteral("p=1"));
    // Entry names are matched without regard to case.
    EXPECT_EQ(udl.GetValue(QStringLiteral("data source")), QStringLiteral("srv\\inst"));
    // The file holds a user name and a password, yet SSPI alone decides the answer.
    EXPECT_FALSE(UdlUsesSqlLogin(file));
}

TEST(UDLFile, MissingEntryRaisesItsName)
{
    TempDir dir;
    const QString withoutPassword = dir.write(QStringLiteral("a.udl"), "[oledb]\nProvider=P;User ID=u\n");
    // Holds a password, but without the section nothing is read, so the lookup must still fail.
    const QString withoutSection = dir.write(QStringLiteral("b.udl"), "Provider=P;Password=x\n");
    struct Case { const char* name; QString file; QString key; } cases[] = {
        {"entry absent", withoutPassword, QStringLiteral("Password")},
        {"empty list", withoutSection, QStringLiteral("Password")},
        {"missing file", dir.file(QStringLiteral("none.udl")), QStringLiteral("Initial Catalog")},
    };
    for (const auto& c : cases) {
        // Opening a missing file raises nothing; the error comes when an entry is asked for.
        const TUDLFile udl(c.file);
        try {
            // Picks the getter that belongs to the key. Its result is dropped, since only the
            // exception matters.
            c.key == QStringLiteral("Password") ? udl.PasswUser() : udl.InitialCatalog();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Для переменной - %1 не найдено значение (TUDLFile)").arg(c.key))
                << c.name;
        }
    }
    // Without a file there is no SSPI entry, so the answer is a login by name and password.
    EXPECT_TRUE(UdlUsesSqlLogin(dir.file(QStringLiteral("none.udl"))));
}

TEST(UDLFile, ConnectionStringIsTheLastNonBlankLine)
{
    const QString initString =
        QStringLiteral("Provider=PostgreSQL;Data Source=/tmp/sock;Port=55432;Initial Catalog=zelt;User ID=postgres");
    // A line made only of blanks is skipped when looking for the last line, but the chosen line
    // keeps its own blanks. A byte-order mark must not change the result. An empty file gives
    // empty text and no exception.
    struct Case { const char* name; QByteArray bytes; QString expected; } cases[] = {
        {"UTF-8 with CR LF and blank lines after it",
         QByteArray(Header) + initString.toUtf8() + "\r\n\r\n  \r\n", initString},
        {"UTF-16 LE with a byte-order mark",
         utf16le(QString::fromUtf8(Header) + initString + QStringLiteral("\r\n")), initString},
        {"UTF-8 with a byte-order mark, no final line end",
         QByteArray("\xEF\xBB\xBF") + "[oledb]\n" + initString.toUtf8(), initString},
        {"the line is returned untrimmed", QByteArray("[oledb]\n  a=1 \n"), QStringLiteral("  a=1 ")},
        {"an empty file", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString file = dir.write(QStringLiteral("zelt.udl"), c.bytes);
        EXPECT_EQ(GetUdlConnectionString(file), c.expected) << c.name;
    }

    TempDir dir;
    // The path is only composed and nothing is written there. Unlike TUDLFile,
    // GetUdlConnectionString raises at once and names the full path.
    const QString missing = dir.file(QStringLiteral("zelt.udl"));
    try {
        GetUdlConnectionString(missing);
        ADD_FAILURE() << "no exception for a missing file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Отсутствует файл параметров подключения к БД: \"%1\"").arg(missing));
    }
}

} // namespace
