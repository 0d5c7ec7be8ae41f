// The directory window's configuration by type, its parent filter, the place
// of a nested window and the stored layout.
#include "directories/window/DirectoryConfig.h"
#include "directories/window/DirectoryEditors.h"
#include "directories/window/DirectoryLayout.h"

#include "../testsupport/QStringPrinter.h"
#include "../testsupport/TempDir.h"

#include "core/data/KVBClientDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryTypeNames, EachTypeHasItsRightKeyAndLayoutSection)
{
    // The position in this array is the value of the type: keys[2] is "Countries", so type 2 must
    // give that key and the name "dtCountries".
    const char* const keys[] = {
        "None",         "Securities",      "Countries",           "Currencies",          "Regions",
        "Deponents",    "Accounts",        "Sections",            "Bases",               "Clients",
        "Entrustors",   "KRVHSections",    "Periods",             "OwnSections",         "Contragents",
        "TrztAgreement", "TrztContragents", "KVB_BankProps",      "BankProps",           "Transform",
        "Registrators", "Issuers",         "ContragentAccounts",  "SecurityRegistrator", "TranzitContragents",
        "OwnerList",    "DistributionCenters", "XSDTemplates",    "RpzClients",          "PayOrderAccounts",
        "Intermediaries"};
    // Fatal on purpose: the loop indexes the array up to DirectoryTypeCount and would read past
    // the end of a shorter one. A newly added type has to be entered here as well.
    ASSERT_EQ(std::size(keys), size_t(DirectoryTypeCount));
    for (int type = 0; type < DirectoryTypeCount; ++type) {
        EXPECT_EQ(DirectoryTypeToStr(TDirectoryType(type)), QString::fromLatin1(keys[type])) << type;
        EXPECT_EQ(DirectoryTypeName(TDirectoryType(type)), QStringLiteral("dt") + QString::fromLatin1(keys[type]));
        // The configuration table has the same order.
        EXPECT_EQ(DirectoryConfig(TDirectoryType(type)).type, type);
    }
    // Values outside the enumeration are tolerated: one past the last type has an empty key, and
    // -1 gets the configuration of dtNone.
    EXPECT_EQ(DirectoryTypeToStr(TDirectoryType(DirectoryTypeCount)), QString());
    EXPECT_EQ(DirectoryConfig(TDirectoryType(-1)).type, dtNone);
}

TEST(DirectoryConfigTable, TypesAreServedAsTheirRowsSay)
{
    // Types of the unknown, none and plugin kinds have neither a caption nor a select text in
    // these rows; the table and SQL kinds have both.
    const struct
    {
        TDirectoryType type;
        TDirectorySourceKind kind;
        const char* caption;
        // Columns without stored data are selected as typed nulls, such as cast(null as
        // varchar(3)) as via_tacalc, so the result has a field of that name and type to hold a
        // value.
        const char* select;
    } cases[] = {
        {dtNone, dskUnknown, "", ""},
        {dtOwnSections, dskUnknown, "", ""},
        {dtXSDTemplates, dskUnknown, "", ""},
        {dtContragentAccounts, dskNone, "", ""},
        {dtEntrustors, dskPlugin, "", ""},
        {dtOwnerList, dskPlugin, "", ""},
        {dtCurrencies, dskTable, "Валюты", "select * from Currencies"},
        {dtBases, dskSql, "Наименование оснований", "select * from Bases"},
        {dtAccounts, dskTable, "Счета",
         "select *, cast(null as varchar(100)) as managing_attorney_lkp from accounts"},
        {dtRegistrators, dskTable, "Регистраторы",
         "select *, cast(null as varchar(3)) as ta_agreement_calc, cast(null as varchar(3)) as via_tacalc, "
         "cast(null as varchar(3)) as Agr_of_sign_calc from q_registrators"},
        {dtRpzClients, dskSql, "Клиенты репозитария",
         "select cast(null as varchar(3)) as clc_central_contrag, cast(null as varchar(3)) as clc_cliring_org, * "
         "from rpz_clients where in_use = 'Y' order by rpztr_code"},
    };
    for (const auto& c : cases) {
        const TDirectoryConfig& config = DirectoryConfig(c.type);
        EXPECT_EQ(config.kind, c.kind) << c.type;
        EXPECT_EQ(config.caption, QString::fromUtf8(c.caption)) << c.type;
        EXPECT_EQ(DirectorySelectText(config), QString::fromUtf8(c.select)) << c.type;
        EXPECT_EQ(IsPluginDirectory(c.type), c.kind == dskPlugin) << c.type;
    }
    // Every column a yes/no text is shown in is one of the type's columns.
    for (int type = 0; type < DirectoryTypeCount; ++type) {
        // This pass covers every type, not just the rows above, so a yes/no definition whose field
        // name matches no column is found wherever it is.
        const TDirectoryConfig& config = DirectoryConfig(TDirectoryType(type));
        for (const TYesNoColumnDef& yesNo : config.yesNo)
            EXPECT_TRUE(std::any_of(config.columns.begin(), config.columns.end(),
                                    [&](const TDirectoryColumnDef& c) { return c.field == yesNo.field; }))
                << type << " " << yesNo.field.toStdString();
    }
    EXPECT_TRUE(DirectoryConfig(dtTrztAgreement).Has(dxAlwaysReadOnly));
    EXPECT_TRUE(DirectoryConfig(dtSecurityRegistrator).Has(dxViewOnly));
    EXPECT_EQ(NewRowDefaults(dtRegistrators).size(), 5u);
    EXPECT_TRUE(NewRowDefaults(dtCurrencies).empty());
}

TEST(DirectoryParentFilter, ValuesAreQuotedAsTheTypeAsksAndCannotWidenTheFilter)
{
    // Fields and values are lists separated by semicolons and paired by position. The type
    // concerns the first value only: "12;34" as integers gives PERSON_CODE=12 but
    // ACCOUNT_CODE='34'. In the last row each apostrophe is doubled, so the text that looks like a
    // condition stays inside one literal, and the three closing apostrophes are one doubled and
    // the end of the literal.
    const struct
    {
        const char* fields;
        const char* values;
        TValType type;
        const char* filter;
    } cases[] = {
        {"PERSON_CODE;ACCOUNT_CODE", "P1;A1", vtString, "(PERSON_CODE='P1') and (ACCOUNT_CODE='A1')"},
        {"PERSON_CODE;ACCOUNT_CODE", "12;34", vtInteger, "(PERSON_CODE=12) and (ACCOUNT_CODE='34')"},
        {"PERSON_CODE", "P1", vtString, "(PERSON_CODE='P1')"},
        // A value that is no number stays text whatever the type says.
        {"PERSON_CODE", "1 or 1=1", vtInteger, "(PERSON_CODE='1 or 1=1')"},
        {"PERSON_CODE;ACCOUNT_CODE", "O'B;A') or (ACCOUNT_CODE<>'", vtString,
         "(PERSON_CODE='O''B') and (ACCOUNT_CODE='A'') or (ACCOUNT_CODE<>''')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParentFilterText(QString::fromUtf8(c.fields), QString::fromUtf8(c.values), c.type),
                  QString::fromUtf8(c.filter))
            << c.values;

    // Applied to rows, the apostrophes select exactly the row that holds them.
    TKVBClientDataSet rows;
    // The field definitions have to be in place before CreateDataSet, which builds the in-memory
    // rows from them.
    for (const char* name : {"PERSON_CODE", "ACCOUNT_CODE"}) {
        TFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = ftString;
        def.size = 20;
        rows.FieldDefs().push_back(def);
    }
    rows.CreateDataSet();
    // Two rows share the person and differ in the account; the third has another person. If the
    // "or" inside the value took effect, ACCOUNT_CODE<>'' would hold for all three rows and the
    // count below would exceed one.
    for (const auto& [person, account] : {std::pair{"O'B", "A') or (ACCOUNT_CODE<>'"}, std::pair{"O'B", "A2"},
                                          std::pair{"P2", "A3"}}) {
        rows.Append();
        rows.Fields(0).SetAsString(QString::fromUtf8(person));
        rows.Fields(1).SetAsString(QString::fromUtf8(account));
        rows.Post();
    }
    rows.SetFilter(ParentFilterText(QStringLiteral("PERSON_CODE;ACCOUNT_CODE"),
                                    QStringLiteral("O'B;A') or (ACCOUNT_CODE<>'"), vtString));
    rows.SetFiltered(true);
    // The count covers only the rows that pass the filter. It is fatal because the next line reads
    // the current row.
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Fields(1).AsString(), QStringLiteral("A') or (ACCOUNT_CODE<>'"));
    // Filtering is still on, so the new text applies at once: without an account condition both
    // rows of O'B pass.
    rows.SetFilter(ParentFilterText(QStringLiteral("PERSON_CODE"), QStringLiteral("O'B"), vtString));
    EXPECT_EQ(rows.RecordCount(), 2);
}

TEST(NestedDirectoryWindow, OpensAFiftiethOfTheScreenFurtherAndStaysOnIt)
{
    // A fiftieth of this screen is 20 by 16 pixels, which takes an opener at (100, 100) to (120,
    // 116). The second case would land at (720, 516), but the right edge allows 1000 - 400 = 600
    // and the bottom 800 - 300 - 40 = 460. The third gives x = -30, which is raised to 0.
    const QRect screen(0, 0, 1000, 800);
    const struct
    {
        QRect opener;
        QSize size;
        QPoint place;
    } cases[] = {
        {QRect(100, 100, 400, 300), QSize(400, 300), QPoint(120, 116)},
        // Too far right: kept inside; too low: 40 pixels above the bottom.
        {QRect(700, 500, 400, 300), QSize(400, 300), QPoint(600, 460)},
        {QRect(-50, 0, 400, 300), QSize(400, 300), QPoint(0, 16)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NestedWindowPosition(c.opener, screen, c.size), c.place) << c.opener.x() << "," << c.opener.y();
}

TEST(DirectoryLayoutStore, WidthsApplyOnlyToAGridOfAsManyColumns)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("zelt.grd"));
    WriteDirectoryLayout(dtAccounts, QRect(10, 20, 300, 200), {50, 60, 70}, file);
    const TDirectoryLayout layout = ReadDirectoryLayout(dtAccounts, file);
    ASSERT_TRUE(layout.bounds.has_value());
    EXPECT_EQ(*layout.bounds, QRect(10, 20, 300, 200));
    // Three stored widths suit a grid of three columns only. With four or two columns the result
    // is empty instead of a partial match, so a width can't land on the wrong column.
    EXPECT_EQ(WidthsToApply(layout, 3), (std::vector<int>{50, 60, 70}));
    EXPECT_TRUE(WidthsToApply(layout, 4).empty());
    EXPECT_TRUE(WidthsToApply(layout, 2).empty());
    // Each type has its own section.
    EXPECT_FALSE(ReadDirectoryLayout(dtSections, file).bounds.has_value());
    // The file is also read as plain text, because a write and a read that changed together would
    // still agree with each other. This pins the section name and the comma-separated widths that
    // stored layouts depend on.
    QFile grd(file);
    ASSERT_TRUE(grd.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(grd.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[dtAccounts]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("50,60,70"))) << text.toStdString();
}

} // namespace
