// The value conversions every credit-deal format shares: empty values write
// no element, numbers with "." in the file and the workstation's separator in
// a stored quantity, flags as "Yes" and "No".

#include "CrediDealTestSupport.h"

#include "core/text/MiscUtil.h"
#include "unloaders/creditdeals/CrediDealUnloader.h"

TEST(CrediDealConversions, NumbersAndFlagsAreWrittenByTheirRules)
{
    const std::pair<const char*, const char*> quantities[] = {
        {"1 500,5", "1500.5"}, {"1500", "1500"}, {"1500,5", "1500.5"}, {"1.500,25", "1500.25"}, {"", ""},
    };
    for (const auto& [stored, written] : quantities)
        EXPECT_EQ(TCrediDealUnloader::QuantityText(QLatin1String(stored)), QLatin1String(written)) << stored;
    const std::pair<const char*, const char*> amounts[] = {
        {"150.00", "150"},
        {"0.50", "0.5"},
        {"12.3450000000000000", "12.345"},
        {"1500000.0000000000000000", "1500000"},
        {"1234.5600000000000000", "1234.56"},
        {"100", "100"},
        {"1 000,10", "1000.1"},
    };
    for (const auto& [stored, written] : amounts)
        EXPECT_EQ(TCrediDealUnloader::AmountText(QLatin1String(stored)), QLatin1String(written)) << stored;
    const std::pair<const char*, const char*> flags[] = {{"Y", "Yes"}, {"N", "No"}, {"", ""}, {"y", ""}, {"X", ""}};
    for (const auto& [stored, written] : flags)
        EXPECT_EQ(TCrediDealUnloader::YesNoText(QLatin1String(stored)), QLatin1String(written)) << stored;
}

class CrediDealConversionsTest : public CrediDealTest
{
protected:
    void TearDown() override
    {
        SetDecimalSeparator(m_separator);
        CrediDealTest::TearDown();
    }

    // The letter of the file's body, loaded with the decimal separator.
    QString LoadLetter(const QString& body, QChar separator)
    {
        SetDecimalSeparator(separator);
        int version = 0;
        const int doc = AddLetter(Letter10, version);
        Unloader(QStringLiteral("TCrediLetterUnloader"))
            ->LoadFromFile(File(QStringLiteral("l%1.xml").arg(++m_files), QStringLiteral("CREDI_LETTER"),
                                QStringLiteral("1.0"), body),
                           doc, version);
        return Letter(version);
    }

    QChar m_separator = DecimalSeparator();
    int m_files = 0;
};

// Columns that are all NULL, or no body rows at all, give the skeleton alone:
// version and header.
TEST_F(CrediDealConversionsTest, EmptyColumnsGiveTheSkeletonAlone)
{
    const struct
    {
        const char* name;
        bool letter;
        bool rows; // a header row of NULLs (and for the deals information a liability of NULLs)
    } cases[] = {
        {"a letter of NULLs", true, true},
        {"a letter without its row", true, false},
        {"a deals information of NULLs", false, true},
        {"a deals information without rows", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int version = 0;
        const int doc = c.letter ? AddLetter(Letter10, version) : AddDealsInfo(version);
        if (c.rows && c.letter)
            Bound(QStringLiteral("insert into rc_credi_letter (tranzit_doc_id, part_exec) values (?, null)"), {version});
        if (c.rows && !c.letter) {
            Bound(QStringLiteral("insert into clc_di_header (tranzit_doc_id) values (?)"), {version});
            AddLiability(version, QString(), QString(), QVariant(), QVariant());
        }
        const QString className = c.letter ? QStringLiteral("TCrediLetterUnloader") : QStringLiteral("TDealsInfoUnloader");
        const QString expected =
            c.letter ? QStringLiteral("<CREDI_LETTER><version>1.0</version><header><doc_num>CL-%1</doc_num><doc_date>"
                                      "<date>2024-05-17</date></doc_date></header></CREDI_LETTER>")
                     : QStringLiteral("<DEALS_INFO><version>1.0</version><header><doc_num>DI-%1</doc_num><doc_date>"
                                      "<datetime>2024-05-17T14:15:16</datetime></doc_date></header></DEALS_INFO>");
        EXPECT_EQ(Body(WriteBy(className, doc, QStringLiteral("empty%1.xml").arg(++m_files))), expected.arg(doc));
    }
}

// A quantity is stored with the workstation's separator whatever it is; an
// amount is a number either way.
TEST_F(CrediDealConversionsTest, NumbersAreLoadedWithTheWorkstationsSeparator)
{
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        EXPECT_EQ(LoadLetter(QStringLiteral("<credi_sec><qty>1500.5</qty></credi_sec>"), separator),
                  QStringLiteral("-|-|-|-|-|-|1500") + separator + QStringLiteral("5|N"));
        int version = 0;
        const int doc = AddDealsInfo(version);
        Unloader(QStringLiteral("TDealsInfoUnloader"))
            ->LoadFromFile(File(QStringLiteral("d%1.xml").arg(++m_files), QStringLiteral("DEALS_INFO"), QStringLiteral("1.0"),
                                QStringLiteral("<liabilities><pay_sum>1234.56</pay_sum><credit_sum>0.5</credit_sum>"
                                               "</liabilities>")),
                           doc, version);
        EXPECT_EQ(DealsInfo(version), QStringLiteral("- / -|-|1234.5600000000000000|0.5000000000000000"));
    }
    // written back with "." whatever the separator it was stored with
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    Bound(QStringLiteral("insert into rc_credi_letter (tranzit_doc_id, quantity) values (?, '1500,5')"), {version});
    EXPECT_TRUE(Body(WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("q.xml")))
                    .contains(QStringLiteral("<qty>1500.5</qty>")));
}

// Flags: "Y" and "N" written as "Yes" and "No", NULL as nothing; only "Yes"
// and "No" exactly are read, anything else keeps the column's default "N".
TEST_F(CrediDealConversionsTest, FlagsAreYesAndNo)
{
    const std::pair<QVariant, const char*> written[] = {
        {QStringLiteral("Y"), "<part_exec>Yes</part_exec>"},
        {QStringLiteral("N"), "<part_exec>No</part_exec>"},
        {QVariant(), ""},
    };
    for (const auto& [stored, element] : written) {
        SCOPED_TRACE(element);
        int version = 0;
        const int doc = AddLetter(Letter10, version);
        Bound(QStringLiteral("insert into rc_credi_letter (tranzit_doc_id, type, part_exec) values (?, 'A', ?)"),
              {version, stored});
        const QString body = Body(WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("f%1.xml").arg(++m_files)));
        EXPECT_TRUE(body.endsWith(QStringLiteral("<letter_code>A</letter_code>%1</CREDI_LETTER>").arg(QLatin1String(element))))
            << body.toStdString();
    }
    const std::pair<const char*, const char*> read[] = {
        {"<part_exec>Yes</part_exec>", "Y"}, {"<part_exec>No</part_exec>", "N"}, {"<part_exec>yes</part_exec>", "N"},
        {"<part_exec>no</part_exec>", "N"},  {"<part_exec/>", "N"},              {"", "N"},
    };
    for (const auto& [element, stored] : read) {
        SCOPED_TRACE(element);
        EXPECT_EQ(LoadLetter(QLatin1String(element), DecimalSeparator()).right(1), QLatin1String(stored));
    }
}
