// What the encumbrance dialogs decide without a window: the dialog and panels
// of a format, the kinds that carry a pledgee, when pledgee data exist and
// what the address and account areas make required.
#include "ownerlists/editor/BlockTypeRules.h"

#include "core/data/KVBClientDataSet.h"

#include <gtest/gtest.h>

namespace {

// The two answers do not go together: FRD_11_01 and FCDR_2012_01 share a dialog with FCDR_13_01
// but edit the kind in place, which FCDR_13_01 does not. Among these formats only FCDR_12_02 has
// the other dialog.
TEST(BlockTypeRules, EachFormatGetsItsDialogAndItsWayOfKeepingKinds)
{
    const struct
    {
        TPARTADVersion version;
        TBlockTypeDialogKind dialog;
        bool inPlace;
    } cases[] = {
        {pvFRD_11_01, btdVer13_01, true},   {pvFCDR_2012_01, btdVer13_01, true},
        {pvFCDR_12_02, btdVer12_02, false}, {pvFCDR_13_01, btdVer13_01, false},
        {pvFCDR_17_02, btdVer13_01, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PartadVersionToText(c.version).toStdString());
        EXPECT_EQ(BlockTypeDialogKindOf(c.version), c.dialog);
        EXPECT_EQ(BlockKindEditedInPlace(c.version), c.inPlace);
    }
}

// "COLO" carries a pledgee in both dialogs, "COLI" in one, "PLDG" and an empty code in neither.
// "COLO " with a trailing blank must count as "COLO", because codes can come padded from the
// database.
TEST(BlockTypeRules, ColiCarriesAPledgeeOnlyInTheEarlierFormat)
{
    const struct
    {
        const char* code;
        bool ver12;
        bool ver13;
    } cases[] = {{"COLO", true, true}, {"COLI", true, false}, {"PLDG", false, false}, {"", false, false},
                 {"COLO ", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BlockKindCarriesPledgee(btdVer12_02, QLatin1String(c.code)), c.ver12);
        EXPECT_EQ(BlockKindCarriesPledgee(btdVer13_01, QLatin1String(c.code)), c.ver13);
    }
}

// The first argument is the read-only state, the second whether the kind carries a pledgee.
// Read-only opens the panel even for a kind without one.
TEST(BlockTypeRules, AReadOnlyDialogAlwaysShowsThePledgee)
{
    EXPECT_TRUE(PledgeePanelExpanded(true, false));
    EXPECT_FALSE(PledgeePanelExpanded(false, false));
    EXPECT_TRUE(PledgeePanelExpanded(false, true));
}

// The arguments are country, index and address. Any one of them given makes country and address
// required, so "RU" alone returns both, the given country included. The index is not in the
// result, and an index of blanks counts as empty.
TEST(BlockTypeRules, OnlyTheIndexMakesCountryAndAddressRequiredNotItself)
{
    const QStringList both = {QStringLiteral("country"), QStringLiteral("address")};
    EXPECT_EQ(AddressRequiredFields(QString(), QStringLiteral("101000"), QString()), both);
    EXPECT_EQ(AddressRequiredFields(QStringLiteral("RU"), QString(), QString()), both);
    EXPECT_EQ(AddressRequiredFields(QString(), QString(), QStringLiteral("Москва")), both);
    EXPECT_TRUE(AddressRequiredFields(QString(), QStringLiteral("  "), QString()).isEmpty());
}

// The arguments are number, type, narrative and organization. The result names what must be
// filled, whether it is filled or not: type 13 alone returns code, account_type and narrative,
// although the type is given. With type 12 a narrative is not asked for.
TEST(BlockTypeRules, TheOrganisationAloneAsksForNumberAndTypeAndType13ForTheDescription)
{
    const struct
    {
        const char* code;
        const char* type;
        const char* narrative;
        const char* organization;
        QStringList required;
    } cases[] = {
        {"", "", "", "", {}},
        {"", "", "", "ORG", {QStringLiteral("code"), QStringLiteral("account_type")}},
        {"40702", "", "", "", {QStringLiteral("code"), QStringLiteral("account_type")}},
        {"", "13", "", "", {QStringLiteral("code"), QStringLiteral("account_type"), QStringLiteral("narrative")}},
        {"", "12", "text", "", {QStringLiteral("code"), QStringLiteral("account_type")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.type + "/" + c.narrative + "/" + c.organization);
        EXPECT_EQ(AccountRequiredFields(QLatin1String(c.code), QLatin1String(c.type), QLatin1String(c.narrative),
                                        QLatin1String(c.organization)),
                  c.required);
    }
}

// A row of the pledgee's columns and a detail set, in memory.
class PledgeeData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The columns come from PledgeeColumns itself, so a column added there is covered here
        // without a change to the fixture.
        for (const QString& column : PledgeeColumns())
            row.FieldDefs().push_back(TFieldDef{column, ftString, 255});
        row.FieldDefs().push_back(TFieldDef{QStringLiteral("block_type_code"), ftString, 4});
        row.CreateDataSet();
        row.Append();
        row.FieldByName(QStringLiteral("block_type_code")).SetAsString(QStringLiteral("PLDG"));
        // The row is left posted, with its kind as the only value; a test has to call Edit before
        // it writes a column.
        row.Post();
        phones.FieldDefs() = {TFieldDef{QStringLiteral("phone_num"), ftString, 20}};
        phones.CreateDataSet();
    }

    TKVBClientDataSet row;
    TKVBClientDataSet phones;
};

TEST_F(PledgeeData, APhoneAloneIsPledgeeDataAndClearingTakesItAndTheColumns)
{
    // A missing detail set may be passed as null and counts as holding nothing. The kind "PLDG" in
    // the row does not make pledgee data either.
    EXPECT_FALSE(PledgeeDataPresent(&row, {&phones, nullptr}));
    phones.Append();
    phones.FieldByName(QStringLiteral("phone_num")).SetAsString(QStringLiteral("123"));
    phones.Post();
    EXPECT_TRUE(PledgeeDataPresent(&row, {&phones, nullptr}));

    row.Edit();
    // The row is still in edit when the clearing runs, so it has an unposted value to take away as
    // well as the posted phone.
    row.FieldByName(QStringLiteral("organization")).SetAsString(QStringLiteral("ORG"));
    ClearPledgeeData(row, {&phones, nullptr});
    EXPECT_TRUE(phones.IsEmpty());
    EXPECT_TRUE(row.FieldByName(QStringLiteral("organization")).IsNull());
    // The kind is no pledgee datum.
    EXPECT_EQ(row.FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("PLDG"));
    EXPECT_FALSE(PledgeeDataPresent(&row, {&phones}));
}

// Each column is tried alone, with no detail sets, so one left out of the test for presence cannot
// hide behind another. The value counts while the row is still being edited, and Clear() takes it
// back before the next column.
TEST_F(PledgeeData, EveryPledgeeColumnCounts)
{
    for (const QString& column : PledgeeColumns()) {
        SCOPED_TRACE(column.toStdString());
        row.Edit();
        row.FieldByName(column).SetAsString(QStringLiteral("X"));
        EXPECT_TRUE(PledgeeDataPresent(&row, {}));
        row.FieldByName(column).Clear();
        row.Post();
        EXPECT_FALSE(PledgeeDataPresent(&row, {}));
    }
}

} // namespace
