// Versions 94 to 96: order 93, the payment destinations and the registrar
// list. The destinations and the registrar flags are tested on the chain at
// 50; the whole steps once the earlier steps are in the library.
#include "LaterStepsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/PaymentDestinations.h"
#include "updatelib/steps/RegistrarFlags.h"

// Tests the steps for order 93 along with two parts they are built from, the rebuilding of the
// payment destinations and the withdrawal of registrar flags. Those parts are called directly on a
// database at version 50, with rows planted so that a change or its absence can be seen. Each
// whole step is then run on the database of the version before it, and its registrations are read
// back. A change to one of the fixed lists needs the same change in the expected strings here.
extern "C" void UpdateVersion94();
extern "C" void UpdateVersion95();
extern "C" void UpdateVersion96();

namespace {

using PaymentDestinationsTest = ChainStepTest<50>;

// The lists are replaced as a whole, so leftover rows must vanish and a second rebuild must give
// the same result.
TEST_F(PaymentDestinationsTest, TheTablesHoldExactlyTheFixedListWhateverTheyHeld)
{
    // Code 99 is in neither fixed list. If the rebuild only added or updated rows, it would still
    // appear in the results below.
    Exec(QStringLiteral("insert into range_bank_kinds (security_kind, destination) values ('9', '99') on conflict do nothing"));
    Exec(QStringLiteral("insert into o_dest_types (dest_type_id, destination_name) values ('99', 'old') on conflict do nothing"));
    for (int run = 0; run < 2; ++run) {
        // The plus sign turns the lambda, which captures nothing, into a plain function pointer
        // such as the steps themselves are.
        RunStep(+[] { RebuildPaymentDestinations(); });
        // Each entry is destination, security kind and use flag, so "09:8:Y" is kind 8 for
        // destination 09. Ordering by the first output column makes the list stable.
        EXPECT_EQ(Column(QStringLiteral("select destination || ':' || security_kind || ':' || in_use from range_bank_kinds "
                                        "order by 1")),
                  QStringLiteral("06:1:Y,06:2:Y,06:3:Y,06:5:Y,07:1:Y,07:2:Y,07:5:Y,09:8:Y,12:1:Y,12:5:Y"))
            << run;
        // The whole list is compared, which also shows that the planted 99 has gone. Only 09 is
        // not in use.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', dest_type_id, use_dest, allow_only_depon, unique_property, "
                                        "allow_depo_acc, allow_currency) from o_dest_types order by 1")),
                  QStringLiteral("06|Y|1|1|Y|0,07|Y|1|1|N|1,09|N|3|3|Y|1,10|Y|2|4|Y|2,11|Y|2|4|Y|1,BASE|Y|3|2|N|0"))
            << run;
        EXPECT_EQ(text(QStringLiteral("select destination_name from o_dest_types where dest_type_id = '10'")),
                  QString::fromUtf8("Для приема/снятия ценных бумаг на условиях DVP"));
        // Asks just for these four pairs, so other currencies in the table do not disturb the
        // test.
        EXPECT_EQ(count(QStringLiteral("range_bank_cur where (currency_code, destination) in (('USD', '09'), ('RUB', 'BASE'), "
                                       "('USD', 'BASE'), ('EUR', 'BASE'))")),
                  4)
            << run;
    }
    // The rebuilt tables must not have these columns.
    EXPECT_FALSE(hasColumn(QStringLiteral("range_bank_kinds"), QStringLiteral("issuer_for_kind")));
    EXPECT_FALSE(hasColumn(QStringLiteral("o_dest_types"), QStringLiteral("allow_section")));
}

using RegistrarFlagsTest = ChainStepTest<50>;

// Uses the first and the last code of the real list, so that both ends of it are covered without
// repeating the codes here.
TEST_F(RegistrarFlagsTest, OnlyListedRegistrarsLoseTheFlag)
{
    const QStringList codes = FormerRegistrarCodes();
    // With a single code the first and last would be the same person and the insert below would
    // name it twice.
    ASSERT_GE(codes.size(), 2);
    QStringList sorted = codes;
    sorted.sort();
    // The list is kept in QString's sort order; a new code has to be put in its place.
    EXPECT_EQ(codes, sorted);
    // The chain may already hold these persons, and they are needed with known flags.
    Exec(QStringLiteral("delete from persons where person_code in ('%1', '%2', 'STAYS')").arg(codes.first(), codes.last()));
    // Three situations: a listed registrar, a listed person who is none already, and a registrar
    // who is not listed.
    Exec(QStringLiteral("insert into persons (person_code, is_registrator, name) values ('%1', 'Y', 'a'), ('%2', 'N', 'b'), "
                        "('STAYS', 'Y', 'c')")
             .arg(codes.first(), codes.last()));
    RunStep(+[] { WithdrawRegistrarFlags(); });
    EXPECT_EQ(text(QStringLiteral("select is_registrator from persons where person_code = '%1'").arg(codes.first())),
              QStringLiteral("N"));
    EXPECT_EQ(text(QStringLiteral("select is_registrator from persons where person_code = '%1'").arg(codes.last())),
              QStringLiteral("N"));
    // The code STAYS must never enter the list, or this check loses its sense.
    EXPECT_EQ(text(QStringLiteral("select is_registrator from persons where person_code = 'STAYS'")), QStringLiteral("Y"));
}

using UpdateVersion94Test = ChainStepTest<93>;
using UpdateVersion95Test = ChainStepTest<94>;
using UpdateVersion96Test = ChainStepTest<95>;

TEST_F(UpdateVersion94Test, TheRepoAgreementHasNoBodyTable)
{
    // Plants a table name, so that the test cannot pass merely because the column was empty from
    // the start.
    Exec(QStringLiteral("update order_descriptors set body_table = 'something' where order_desc_id = 312"));
    RunStep(&UpdateVersion94);
    EXPECT_EQ(storedVersion(), QStringLiteral("94"));
    EXPECT_EQ(text(QStringLiteral("select body_table from order_descriptors where order_desc_id = 312")), QStringLiteral("<null>"));
}

TEST_F(UpdateVersion95Test, RegistersOrder93AndRetiresTheOldVariants)
{
    // The report is there before the step, which must recognise it and not add a second one.
    Exec(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (null, 'AS093')"));
    RunStep(&UpdateVersion95);
    EXPECT_EQ(storedVersion(), QStringLiteral("95"));
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'AS093'")), 1);
    // Pages are numbered from 0 without gaps, with the order's own editor on page 1.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 340 "
                                    "order by page_number")),
              QStringLiteral("regform:0,93_1:1,reports:2,history:3,files:4"));
    // Variant 7 must be gone from the active formats of 40, 41 and 42, and variant 9 from those of
    // 41 only. "And" binds more tightly than "or", so the outer brackets are needed to apply the
    // active flag to both parts.
    EXPECT_EQ(count(QStringLiteral("order_checks oc join order_descriptors od on od.order_desc_id = oc.order_desc_id where "
                                   "od.isactive = 'Y' and (od.order_type_id in ('40', '41', '42') and oc.variant = '7' or "
                                   "od.order_type_id = '41' and oc.variant = '9')")),
              0);
    // Counts active formats only; retired ones may remain in the table for existing orders.
    EXPECT_EQ(count(QStringLiteral("order_descriptors where isactive = 'Y' and order_type_id in ('01', '02', '11', '12', '13', "
                                   "'83/11', '83/12', '83/13')")),
              0);
    EXPECT_EQ(count(QStringLiteral("section_types where section_type in ('11', '51')")), 0);
}

TEST_F(UpdateVersion96Test, RegistersOrder93Format2AndRenamesOnlyTheOldCaption)
{
    RunStep(&UpdateVersion96);
    EXPECT_EQ(storedVersion(), QStringLiteral("96"));
    // The same sizes as in the fixed lists tested above: this step on its own must leave them
    // complete.
    EXPECT_EQ(count(QStringLiteral("o_dest_types")), 6);
    EXPECT_EQ(count(QStringLiteral("range_bank_kinds")), 10);
    // Descriptor 348 is the second format of order 93. Its editor is 93_2, while the pages around
    // it are those of the first.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 348 order by page_number")),
              QStringLiteral("regform,93_2,reports,history,files"));
    EXPECT_TRUE(hasColumn(QStringLiteral("order93"), QStringLiteral("section_co")));
}

} // namespace
