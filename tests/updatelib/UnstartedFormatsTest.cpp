// The newest formats of the operations whose switch-over calendar never
// begins on a database of this library: the update leaves them active, a
// later run makes them active again where no format of the operation is, or
// only its stuck first one, and keeps another one that is.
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

TEST_F(UnstartedFormatsTest, TheWithdrawalTakesItsNewestFormatWhereNoneOfItsFormatsIsActive)
{
    EXPECT_EQ(Active("19/9"), QStringLiteral("211"));

    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '19/9'"));
    ActivateUnstartedFormats();
    EXPECT_EQ(Active("19/9"), QStringLiteral("211"));

    // A workstation that works with an earlier format keeps it.
    Exec(QStringLiteral("update order_descriptors set isactive = case order_desc_id when 157 then 'Y' else 'N' end "
                        "where order_type_id = '19/9'"));
    ActivateUnstartedFormats();
    EXPECT_EQ(Active("19/9"), QStringLiteral("157"));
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

} // namespace
