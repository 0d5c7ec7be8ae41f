/*
 * Covers the helpers that turn web service data into tables, part sizes and local times. The part
 * sizes, the rests parser and the Moscow time conversions are called directly with literal input.
 * The assets tests go through a database table: SetUp creates it, Fill runs the import on an XML
 * text, and Stored reads back what arrived. Complaints of the import are caught by a recording
 * message service, so a test can tell a reported problem from a raised one.
 */
#include "../documents/DocumentsTestSupport.h"
#include "ErrorOf.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "exchange/web/WSUtils.h"
#include "exchange/web/WSXmlUtils.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TEST(WSPartSizes, FollowTheRule)
{
    // Above 100000 bytes the size is divided by 100000 and rounded up to get the number of parts.
    // Each part is the rounded-up quotient and the last takes what is left. For 250000 that gives
    // 3 parts: 83334 twice, then 250000 - 166668 = 83332. An empty package has no parts.
    const std::pair<qint64, QList<qint64>> cases[] = {
        {0, {}},
        {1, {1}},
        {99999, {99999}},
        {100000, {100000}},
        {100001, {50001, 50000}},
        {200000, {100000, 100000}},
        {200001, {66667, 66667, 66667}},
        {250000, {83334, 83334, 83332}},
        {300001, {75001, 75001, 75001, 74998}},
    };
    for (const auto& [size, parts] : cases)
        EXPECT_EQ(WSPartSizes(size), parts) << size;
}

// Moves the table's cursor from the first row to the end, so a caller that depends on the current
// row must set it again.
QStringList Rows(TKVBClientDataSet& table)
{
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList values;
        for (int i = 0; i < table.FieldCount(); ++i)
            values << table.Fields(i).AsString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

TEST(ParseRestsXML, ReadsTheRestsFoundDeeperAndLeavesMissingFieldsEmpty)
{
    const std::unique_ptr<TKVBClientDataSet> table = ParseRestsXML(QStringLiteral(
        "<answer><head/><rests><rest><section_code>S1</section_code><section_type>T</section_type>"
        "<security_name>Газпром, ао</security_name><value>10</value><ISIN>RU0007661625</ISIN><extra>x</extra></rest>"
        "<note>skipped</note><rest><section_code>S2</section_code></rest></rests></answer>"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldNames(),
              QStringList({"section_code", "section_type", "section_state", "section_status", "security_code",
                           "security_name", "security_reg_num", "value", "rest_cost", "ISIN"}));
    // Values land by element name in the fixed column order, so the unknown element "extra" is
    // dropped and "note" makes no row. S2 has one value and nine empty ones, hence nine
    // separators.
    EXPECT_EQ(Rows(*table), QStringList({"S1|T||||Газпром, ао||10||RU0007661625", "S2|||||||||"}));
    // Parsed rows count as loaded data, not as pending edits.
    EXPECT_EQ(table->ChangeCount(), 0);
}

TEST(ParseRestsXML, RefusesADocumentThatDoesNotFit)
{
    // A rest outside a rests element is not accepted. For text that is not well-formed, just the
    // common opening of the message is compared.
    EXPECT_EQ(ErrorOf([] { ParseRestsXML(QStringLiteral("<answer><rest/></answer>")); }),
              QStringLiteral("Докумет не соответствует стандарту  \r\nКорневой элемент не найден  \r\n"));
    EXPECT_TRUE(ErrorOf([] { ParseRestsXML(QStringLiteral("<rests><rest>")); })
                    .startsWith(QStringLiteral("Докумет не соответствует стандарту  \r\n")));
}

// The Moscow shift with the workstation's zone injected.
TEST(MoscowTime, FollowsTheZonesOfTheTimeZoneDatabase)
{
    struct Case {
        const char* zone;
        QDateTime local;
        QDateTime moscow;
    };
    // Moscow is at UTC+3 all year in these dates while Berlin moves from UTC+1 to UTC+2, so noon
    // in Berlin is 14:00 in January and 13:00 in July. The UTC case crosses midnight: 23:30 plus
    // three hours falls on the next date.
    const Case cases[] = {
        {"Europe/Moscow", QDateTime(QDate(2024, 7, 1), QTime(10, 0)), QDateTime(QDate(2024, 7, 1), QTime(10, 0))},
        {"UTC", QDateTime(QDate(2024, 1, 15), QTime(23, 30)), QDateTime(QDate(2024, 1, 16), QTime(2, 30))},
        {"Europe/Berlin", QDateTime(QDate(2024, 1, 15), QTime(12, 0)), QDateTime(QDate(2024, 1, 15), QTime(14, 0))},
        {"Europe/Berlin", QDateTime(QDate(2024, 7, 15), QTime(12, 0)), QDateTime(QDate(2024, 7, 15), QTime(13, 0))},
        {"Asia/Yekaterinburg", QDateTime(QDate(2024, 7, 15), QTime(12, 0)), QDateTime(QDate(2024, 7, 15), QTime(10, 0))},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone{QTimeZone(c.zone)};
        EXPECT_EQ(LocalToMoscowTime(c.local), c.moscow) << c.zone;
        EXPECT_EQ(MoscowToLocalTime(c.moscow), c.local) << c.zone;
        EXPECT_EQ(MoscowToLocalTime(LocalToMoscowTime(c.local)), c.local) << c.zone;
    }
}

class AssetsTable : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it must
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table \"#CreditorAssets\" (security_code varchar(20), quantity numeric(20, 4), "
                            "note varchar(50))"));
    }
    QStringList Stored()
    {
        QSqlQuery q(db());
        // Nulls are spelled out so that they differ from empty strings, and the ordering makes the
        // rows comparable as a list.
        q.exec(QStringLiteral("select coalesce(security_code, '<null>'), coalesce(quantity::text, '<null>'), "
                              "coalesce(note, '<null>') from \"#CreditorAssets\" order by 1, 2"));
        QStringList rows;
        while (q.next())
            rows << QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()})
                        .join(QLatin1Char('|'));
        return rows;
    }
    void Fill(const QString& xml)
    {
        TKVBADOQuery table;
        table.SetConnection(db());
        // The condition 1 = 0 gives the import the table's columns without any rows.
        table.SetSQLText(QStringLiteral("select * from \"#CreditorAssets\" where 1 = 0"));
        FillAssetsTableFromXML(table, xml, QStringLiteral("#CreditorAssets"));
    }
    void Exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    // Declared before the object that refers to it: members are destroyed in reverse order, so the
    // recorder outlives its installation.
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
};

TEST_F(AssetsTable, BindsEveryValueAndReportsWhatDoesNotFit)
{
    Fill(QStringLiteral(
        "<answer><assets>"
        "<set><security_code>RU01</security_code><quantity>12.5</quantity><note>a'b</note></set>"
        "<set><security_code>null</security_code><quantity>null</quantity><note>n</note></set>"
        "<other/>"
        "<set><security_code>RU03</security_code><note>no quantity</note></set>"
        "<set><security_code>RU04</security_code><quantity>1); drop table x; --</quantity><note>q</note></set>"
        "<set><security_code>1); drop table x; --</security_code><quantity>4</quantity><note>t</note></set>"
        "</assets></answer>"));
    // The word null becomes a database null in the text column and 0 in the numeric one. SQL
    // inside security_code is stored as plain text. The third and fourth sets are missing: one has
    // no quantity, the other's quantity is not a number.
    EXPECT_EQ(Stored(), QStringList({"1); drop table x; --|4.0000|t", "<null>|0.0000|n", "RU01|12.5000|a'b"}));
    ASSERT_EQ(messages.Messages().size(), 1u);
    const QString report = messages.Messages()[0].text;
    EXPECT_TRUE(report.startsWith(QStringLiteral("Докумет не соответствует стандарту  \r\n")));
    // The branch number counts set elements alone: the element "other" before it does not raise
    // it.
    EXPECT_TRUE(report.contains(QStringLiteral("Элемент quantity не найден в 3 ветке set  \r\n"))) << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("Ошибка при заполнении таблицы (Sql = ")), 2) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("1); drop table x; --' не число")));
}

TEST_F(AssetsTable, AnAnswerWithoutTheListIsReportedAndATextThatIsNotXMLRaises)
{
    Fill(QStringLiteral("<answer/>"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Докумет не соответствует стандарту  \r\nКорневой элемент не найден  \r\n"));
    EXPECT_NE(ErrorOf([&] { Fill(QStringLiteral("<assets>")); }), QStringLiteral("(no error)"));
    // The raised error adds no second message, so the count stays at the one from the first call.
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(AssetsTable, AFullAnswerShowsNothing)
{
    Fill(QStringLiteral("<assets><set><security_code>RU01</security_code><quantity>1</quantity><note>x</note></set>"
                        "</assets>"));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(Stored(), QStringList({"RU01|1.0000|x"}));
}

} // namespace
