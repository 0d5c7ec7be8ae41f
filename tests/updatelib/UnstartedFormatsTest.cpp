// The newest formats of the operations whose switch-over calendar never
// begins on a database of this library (the money withdrawal, the 17
// family of transfers with a counterparty, the intake and withdrawal 30 and
// 31 and the questionnaire orders): the
// update leaves them active, a later run makes them active again where no
// format of the operation is, or only its stuck first one, and keeps another
// one that is.
#include "steps/ChainStepTest.h"

#include "updatelib/UnstartedFormats.h"
#include "updatelib/UpdateContext.h"

namespace {

class UnstartedFormatsTest : public ChainStepTest<181>
{
protected:
    QString Active(const char* operation) const
    {
        return text(QStringLiteral("select string_agg(order_desc_id::text, ',' order by order_desc_id) from "
                                   "order_descriptors where order_type_id = '%1' and isactive = 'Y'")
                        .arg(QLatin1String(operation)));
    }
};

TEST_F(UnstartedFormatsTest, AnOperationTakesItsNewestFormatWhereNoneOfItsFormatsIsActive)
{
    const struct
    {
        const char* operation;
        const char* newest;
        int earlier; // a descriptor of an earlier format of the operation
    } cases[] = {
        {"19/9", "211", 157},
        {"17/0", "102", 67},
        {"17/1", "103", 68},
        {"17/2", "104", 69},
        {"17/3", "105", 70},
        {"17/6", "106", 71},
        {"17/7", "107", 72},
        {"17/20", "108", 73},
        {"17/30", "109", 74},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Active(c.operation), QLatin1String(c.newest)) << c.operation;
    // The intake and withdrawal have no earlier format: their only one starts.
    EXPECT_EQ(Active("30"), QStringLiteral("112"));
    EXPECT_EQ(Active("31"), QStringLiteral("113"));

    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id in ('19/9', '17/0')"));
    ActivateUnstartedFormats();
    EXPECT_EQ(Active("19/9"), QStringLiteral("211"));
    EXPECT_EQ(Active("17/0"), QStringLiteral("102"));

    // A workstation that works with an earlier format keeps it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        Exec(QStringLiteral("update order_descriptors set isactive = case order_desc_id when %1 then 'Y' else 'N' "
                            "end where order_type_id = '%2'")
                 .arg(c.earlier)
                 .arg(QLatin1String(c.operation)));
        ActivateUnstartedFormats();
        EXPECT_EQ(Active(c.operation), QString::number(c.earlier));
    }
}

TEST_F(UnstartedFormatsTest, TheQuestionnaireOrdersTakeTheirNewestFormatsAndLeaveTheirStuckFirstOnes)
{
    const struct
    {
        const char* operation;
        const char* active;          // after the update
        int other;                   // a format the workstation works with instead
    } cases[] = {
        {"01", "118", 96}, {"03", "119", 97}, {"90", "392", 121}, {"05", "390", 120}, {"06", "511", 391},
    };
    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(Active(c.operation), QLatin1String(c.active));
        Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '%1'")
                 .arg(QLatin1String(c.operation)));
        ActivateUnstartedFormats();
        EXPECT_EQ(Active(c.operation), QLatin1String(c.active));
        Exec(QStringLiteral("update order_descriptors set isactive = case order_desc_id when %2 then 'Y' else 'N' end "
                            "where order_type_id = '%1'")
                 .arg(QLatin1String(c.operation))
                 .arg(c.other));
        ActivateUnstartedFormats();
        EXPECT_EQ(Active(c.operation), QString::number(c.other));
    }
    // The first formats of 05 and 06, left active where the chain could not move them, give way.
    Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id in (83, 84) then 'Y' "
                        "else 'N' end where order_type_id in ('05', '06')"));
    ActivateUnstartedFormats();
    EXPECT_EQ(Active("05"), QStringLiteral("390"));
    EXPECT_EQ(Active("06"), QStringLiteral("511"));
}

TEST_F(UnstartedFormatsTest, TheCancellingOrderIsGivenItsFormatWhereTheDatabaseHasNone)
{
    // Its descriptor with everything an order of it is loaded, written and checked with.
    const auto format = [this] {
        return text(QStringLiteral(
            "select string_agg(concat_ws('|', od.order_desc_id, od.isactive, od.body_table, xt.xml_template_name, "
            "xt.xml_version, coalesce(od.xml_schema_id::text, '-'), (select string_agg(sd.sql_id || ':' || sd.sql_type, ',') from "
            "sql_descriptors sd where sd.order_desc_id = od.order_desc_id), (select string_agg(ov.editor_uid, ',' "
            "order by ov.page_number) from order_views ov where ov.order_desc_id = od.order_desc_id)), ';') "
            "from order_descriptors od left join xml_templates xt on xt.xml_template_id = od.xml_template_id "
            "where od.order_type_id = '70'"));
    };
    const QString made = QStringLiteral("19|Y|order70|GF070|1|1|xml70:XML|regform,70_1,reports,history,files");
    EXPECT_EQ(format(), made);
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '70'")),
              QStringLiteral("Отмена поручения"));
    EXPECT_TRUE(text(QStringLiteral("select sql_str from sqls where sql_id = 'xml70'")).contains(QStringLiteral("order70")));

    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    ActivateUnstartedFormats();
    EXPECT_EQ(format(), made);
    // A format the workstation has of its own is left as it is.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N', xml_schema_id = null where order_type_id = '70'"));
    ActivateUnstartedFormats();
    EXPECT_EQ(format(), QStringLiteral("19|N|order70|GF070|1|-|xml70:XML|regform,70_1,reports,history,files"));
    // Where it has none, the format is made again.
    Exec(QStringLiteral("delete from order_views where order_desc_id = 19; delete from sql_descriptors where "
                        "order_desc_id = 19; delete from order_descriptors where order_desc_id = 19"));
    ActivateUnstartedFormats();
    EXPECT_EQ(format(), made);
}

} // namespace
