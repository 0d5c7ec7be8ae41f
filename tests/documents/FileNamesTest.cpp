/*
 * Checks how names for exchange files are built: first the plain rule that adds a default
 * extension, then names made from the template stored for a file type. The template tests insert
 * their rows under a clock fixed by the fixture, ask for a name and compare it whole. Counter
 * values are read back afterwards, because a name may use up a number only when its template asks
 * for one.
 */
#include "documents/signer/FileNameProviders.h"

#include "core/Clock.h"

#include "CountersTestSupport.h"

namespace {

TEST(FileNames, AUserFileNameGetsTheDefaultExtensionOnlyWithoutOne)
{
    EXPECT_EQ(TFileNameProvider::GetFileName(QStringLiteral("/home/u/orders"), QStringLiteral("dbf")),
              QStringLiteral("/home/u/orders.dbf"));
    // The extension may come with or without its dot; either way the name gets exactly one.
    EXPECT_EQ(TFileNameProvider::GetFileName(QStringLiteral("orders"), QStringLiteral(".xml")),
              QStringLiteral("orders.xml"));
    EXPECT_EQ(TFileNameProvider::GetFileName(QStringLiteral("orders.txt"), QStringLiteral("dbf")),
              QStringLiteral("orders.txt"));
    // The dot in the folder "data.d" is no extension: only the last part of the path counts.
    EXPECT_EQ(TFileNameProvider::GetFileName(QStringLiteral("/data.d/orders"), QStringLiteral("dbf")),
              QStringLiteral("/data.d/orders.dbf"));
    EXPECT_EQ(TFileNameProvider::GetFileName(QString(), QStringLiteral("dbf")), QString());
}

// Exchange file names from the templates of their file types, against a
// fixed clock and counter.
class TypedFileNames : public CountersDocumentsTest
{
protected:
    // A counterValue of zero or more also makes a counter named like the type, dated 1 January of
    // the clock's year; the default -1 makes none.
    void AddType(const QString& type, const QString& nameTemplate, int counterValue = -1)
    {
        Exec(QStringLiteral("insert into file_types (file_type, description, file_name_template) values ('%1', 't', '%2')")
                 .arg(type, nameTemplate));
        if (counterValue >= 0)
            Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, period) "
                                "values ('%1', '%2-01-01', %3, 'N', '3')")
                     .arg(type)
                     .arg(m_clock.now().date().year())
                     .arg(counterValue));
    }

    // The clock must be declared before m_installed, which is built from it. Destruction runs in
    // reverse, so the scoped object goes while its clock still exists.
    ManualClock m_clock{QDateTime(QDate(2021, 11, 5), QTime(10, 0))};
    ScopedClock m_installed{m_clock};
};

TEST_F(TypedFileNames, EveryTokenIsReplacedInItsOrder)
{
    AddType(QStringLiteral("ZT_ALL"), QStringLiteral(":n:|:n4:|:n6:|:dd:|:c:|:ot:|:m:|:mm:|:yy:.*"), 1233);
    AddType(QStringLiteral("ZT_KVB"), QStringLiteral(":c::yy::m::dd::n:.*"), 6);
    AddType(QStringLiteral("ZT_FIX"), QStringLiteral("winf:dd:.*"), 40);
    StartCounters();

    // The counter gives 1234; today is 5 November 2021.
    const QString counter = QStringLiteral("1234");
    const QDate today = m_clock.now().date();
    // Works out to "34|1234|001234|05|W|07|B|11|21.xml": :n: keeps the last two digits, :n6: pads
    // with zeros, and :m: is the month as a hexadecimal digit.
    const QString expected = QStringList{counter.right(2), counter.right(4), counter.rightJustified(6, QLatin1Char('0')),
                                         QStringLiteral("%1").arg(today.day(), 2, 10, QLatin1Char('0')),
                                         QStringLiteral("W"), QStringLiteral("07"),
                                         QString::number(today.month(), 16).toUpper(), QString::number(today.month()),
                                         QString::number(today.year() % 100)}
                                 .join(QLatin1Char('|'))
                             + QStringLiteral(".xml");
    EXPECT_EQ(TTypedFileNameProvider::GetNextFileName(QStringLiteral("ZT_ALL"), QStringLiteral("W"),
                                                      QStringLiteral(".xml"), QStringLiteral("07")),
              expected);
    // The counter goes from 6 to 7, and :n: pads it to "07" behind W, 21, B and 05.
    EXPECT_EQ(TTypedFileNameProvider::GetNextFileName(QStringLiteral("ZT_KVB"), QStringLiteral("W"),
                                                      QStringLiteral(".xml"), QStringLiteral("00")),
              QStringLiteral("W21B0507.xml"));
    EXPECT_EQ(CounterValue(QStringLiteral("ZT_KVB")), 7);

    // No number token: the counter stays; the extension is cut to 4 characters.
    EXPECT_EQ(TTypedFileNameProvider::GetNextFileName(QStringLiteral("ZT_FIX"), QStringLiteral("W"),
                                                      QStringLiteral(".xlsx"), QStringLiteral("00")),
              QStringLiteral("winf05.xls"));
    EXPECT_EQ(CounterValue(QStringLiteral("ZT_FIX")), 40);
    EXPECT_EQ(TTypedFileNameProvider::GetNextFileName(QStringLiteral("NO_SUCH_TYPE"), QStringLiteral("W"),
                                                      QStringLiteral(".xml"), QStringLiteral("00")),
              QString());
    EXPECT_EQ(CounterValue(QStringLiteral("NO_SUCH_TYPE")), -1);
}

TEST_F(TypedFileNames, MonthsAreWrittenWithoutLeadingZero)
{
    // With neither a number token nor ".*" the type needs no counter, and the name ends without an
    // extension.
    AddType(QStringLiteral("ZT_MONTH"), QStringLiteral(":mm:-:m:-:dd:"));
    m_clock.set(QDateTime(QDate(2022, 1, 9), QTime(8, 0)));
    EXPECT_EQ(TTypedFileNameProvider::GetNextFileName(QStringLiteral("ZT_MONTH"), QString(), QString(), QString()),
              QStringLiteral("1-1-09"));
    // Moving the clock between two calls shows that the date is read anew for each name.
    m_clock.set(QDateTime(QDate(2022, 12, 31), QTime(8, 0)));
    EXPECT_EQ(TTypedFileNameProvider::GetNextFileName(QStringLiteral("ZT_MONTH"), QString(), QString(), QString()),
              QStringLiteral("12-C-31"));

    ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.path());
    EXPECT_EQ(TTypedFileNameProvider::GetTempDir(), m_dir.path() + QLatin1Char('/'));
}

} // namespace
