// The newest format of the money withdrawal, whose switch-over calendar never
// begins on a database of this library: the update leaves it active, a later
// run makes it active again where no format of the operation is and keeps
// the one that is.
#include "steps/ChainStepTest.h"

#include "updatelib/UnstartedFormats.h"
#include "updatelib/UpdateContext.h"

namespace {

class UnstartedFormatsTest : public ChainStepTest<181>
{
protected:
    QString Active() const
    {
        return text(QStringLiteral("select string_agg(order_desc_id::text, ',' order by order_desc_id) from "
                                   "order_descriptors where order_type_id = '19/9' and isactive = 'Y'"));
    }
};

TEST_F(UnstartedFormatsTest, TheWithdrawalTakesItsNewestFormatWhereNoneOfItsFormatsIsActive)
{
    EXPECT_EQ(Active(), QStringLiteral("211"));

    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '19/9'"));
    ActivateUnstartedFormats();
    EXPECT_EQ(Active(), QStringLiteral("211"));

    // A workstation that works with an earlier format keeps it.
    Exec(QStringLiteral("update order_descriptors set isactive = case order_desc_id when 157 then 'Y' else 'N' end "
                        "where order_type_id = '19/9'"));
    ActivateUnstartedFormats();
    EXPECT_EQ(Active(), QStringLiteral("157"));
}

} // namespace
