/*
 * Checks the program's registration table against a text copy of it, then the hooks that fill some
 * of its rows, then the lookups. Rows become a collection through its constructor, and a lookup by
 * order descriptor, type and version, or file makes an unloader from the row it chooses. The hook
 * tests work on a local hook set, while one test uses the process-wide registry, which takes no
 * hook once it exists. The lookup tests build their own registry, in which the test unloader makes
 * each row, so a result is identified by the class name it reports.
 */
#include "ErrorOf.h"
#include "UnloadersTestSupport.h"

#include "unloaders/UnloaderTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

// The registration table as the format documentation gives it: position,
// class, root element, version, order descriptor ids, form code, and "root"
// where the version is the root element's attribute.
const char* const ExpectedTable = R"(1 TREESTR01Unloder INSTRUCTION_TO_DELIVER 2 126 - root
2 TREESTR02Unloder REQUEST_FOR_STATEMENT 2 127 - root
3 TREESTR02v1_1Unloder REQUEST_FOR_STATEMENT 1.1 140 -
4 TREESTR01v1_1Unloder INSTRUCTION_TO_DELIVER 1.1 139 -
5 TREESTR02v1_2Unloder REQUEST_FOR_STATEMENT 1.2 140 -
6 TREESTR01v1_2Unloder INSTRUCTION_TO_DELIVER 1.2 139 -
7 TREESTR02v2_0Unloder REQUEST_FOR_STATEMENT 2.0 140 -
8 TREESTR01v2_0Unloder INSTRUCTION_TO_DELIVER 2.0 139 -
9 TTranzitDocAgrSellRuUnloader TRANZIT_DOC_AGR_SELL 1 86 -
10 TTranzitDocAgrSellCuUnloader TRANZIT_DOC_AGR_SELL 1 87 -
11 TREESTR02vFRD_07_01Unloder REQUEST_FOR_STATEMENT FRD_07_01 140 -
12 TREESTR01vFRD_07_01Unloder INSTRUCTION_TO_DELIVER FRD_07_01 139 -
13 TREESTR01vFRCI_08_02Unloder INSTRUCTION_TO_DELIVER FRCI_08_02 139 -
14 TREESTR02vFRCI_08_02Unloder REQUEST_FOR_STATEMENT FRCI_08_02 140 -
15 TORDER62v1Unloader REGISTER_OF_SHAREHOLDERS 1.0 146 -
16 TORDER62v2Unloader REGISTER_OF_SHAREHOLDERS 2 501 -
17 TORDER62v3Unloader REGISTER_OF_SHAREHOLDERS 3 503 -
18 TFMQ01Unloader MODIFICATION_CLIENT_OR_ACCOUNT_DTLS_DEPO 1.2 301 -
19 TFMQ02Unloader REQUEST_FOR_STATEMENT_DEPO 1.2 302 -
20 TFMQ03Unloader INSTRUCTION_TO_DELIVER_DEPO 1.2 303 -
21 TFMQ04Unloader INSTRUCTION_TO_RECEIVE_DEPO 1.2 304 -
22 TCrediLetterUnloader CREDI_LETTER 1.0 311 -
23 TDealsInfoUnloader DEALS_INFO 1.0 321 -
24 TCrediFormUnloader CREDI_FORM 1.0 323 -
25 TREESTR08v2_0Unloder REGISTER_OF_SHAREHOLDERS 2.0 335 -
26 TREESTR08vFRD_07_01Unloder REGISTER_OF_SHAREHOLDERS FRD_07_01 335 -
27 TREESTR01vFRD_11_01Unloder INSTRUCTION_TO_DELIVER FRD_11_01 139 -
28 TREESTR02vFRD_11_01Unloder REQUEST_FOR_STATEMENT FRD_11_01 140 -
29 TREESTR08vFRD_11_01Unloder REGISTER_OF_SHAREHOLDERS FRD_11_01 335 -
30 TrpzRF002Unloader MA_REG_REQUEST 1.0 355,356,373 -
31 TrpzRF003Unloader REPO_REG_REQUEST 1.0 357,358,380 -
32 TrpzRF004Unloader SWAPCURRENCY_REG_REQUEST 1.0 359,360,382 -
33 TrpzRF006Unloader CLT_MA_TRADE_STATUS_ADVICE 1.0 365,373 -
34 TrpzRF007Unloader MA_TRADE_STATEMENT_REQUEST 1.0 366 -
35 TrpzRF008Unloader REPO_MOD_REQUEST 1.0 361,362,381 -
36 TrpzRF009Unloader SWAPCURRENCY_MOD_REQUEST 1.0 363,364,383 -
37 TrpzRF010Unloader CLEAR_OFF_MARKET 1.0 377,378,384 -
38 TrpzRF014Unloader CONTRACT_INFORMATION_LIST 1.0 385,386,387 -
39 TrpzRS003Unloader STATUS_ADVICE 1.0 367 -
40 TCrediMarkUnloader CREDI_MARK 2.0 397 -
41 TCrediFormUnloader_v2_0 CREDI_FORM 2.0 323 -
42 TCrediLetterUnloader_v2_0 CREDI_LETTER 2.0 311 -
43 TREESTR10vFRD_07_01Unloder STATUS_PROCESSING_ADVICE FRD_07_01 411 -
44 TREESTR10vFRD_11_01Unloder STATUS_PROCESSING_ADVICE FRD_11_01 411 -
45 TREESTR10vFCDR_12_01Unloder STATUS_PROCESSING_ADVICE FCDR_2012_01 411 -
46 TREESTR01vFCDR_12_01Unloder INSTRUCTION_TO_DELIVER FCDR_2012_01 139 -
47 TREESTR02vFCDR_12_01Unloder REQUEST_FOR_STATEMENT FCDR_2012_01 140 -
48 TREESTR08vFCDR_12_01Unloder REGISTER_OF_SHAREHOLDERS FCDR_2012_01 335 -
49 TReestr20vFCDR_12_01Unloader FREE_FORMAT_MESSAGE_V02 FCDR_2012_01 409 -
50 TREESTR10vFCDR_12_02Unloder STATUS_PROCESSING_ADVICE FCDR_12_02 411 -
51 TREESTR02vFCDR_12_02Unloder REQUEST_FOR_STATEMENT FCDR_12_02 140 -
52 TREESTR01vFCDR_12_02Unloder INSTRUCTION_TO_DELIVER FCDR_12_02 139 -
53 TREESTR08vFCDR_12_02Unloder REGISTER_OF_SHAREHOLDERS FCDR_12_02 335 -
54 T4REESTR39vFCDR_12_02Unloder INSTRUCTION_TO_DELIVER_V02 FCDR_12_02 600 -
55 TReestr20vFCDR_12_02Unloader FREE_FORMAT_MESSAGE_V02 FCDR_12_02 409 -
56 T4REESTR39vFCDR_13_01Unloder INSTRUCTION_TO_DELIVER_V02 FCDR_13_01 600 -
57 TREESTR10vFCDR_13_01Unloder STATUS_PROCESSING_ADVICE FCDR_13_01 411 -
58 TREESTR02vFCDR_13_01Unloder REQUEST_FOR_STATEMENT FCDR_13_01 140 -
59 TREESTR01vFCDR_13_01Unloder INSTRUCTION_TO_DELIVER FCDR_13_01 139 -
60 TREESTR08vFCDR_13_01Unloder REGISTER_OF_SHAREHOLDERS FCDR_13_01 335 -
61 TReestr20vFCDR_13_01Unloader FREE_FORMAT_MESSAGE_V02 FCDR_13_01 409 -
62 T4REESTR39vFCDR_17_02Unloder INSTRUCTION_TO_DELIVER_V02 FCDR_17_02 600 -
63 TREESTR10vFCDR_17_02Unloder STATUS_PROCESSING_ADVICE FCDR_17_02 411 -
64 TREESTR02vFCDR_17_02Unloder REQUEST_FOR_STATEMENT FCDR_17_02 140 -
65 TREESTR01vFCDR_17_02Unloder INSTRUCTION_TO_DELIVER FCDR_17_02 139 -
66 TReestr20vFCDR_17_02Unloader FREE_FORMAT_MESSAGE_V02 FCDR_17_02 409 -
67 T4FKOTCHUnloader SPCEX_DOC 2.0 605 -
68 TGF652Unloader GF652 1 214 GF652
69 TOrder18PAR2Unloader Batch 2 192 18/PAR
70 TOrder94Unloader Batch 1 168 94
71 TOrder97Unloader Batch 1 513 97
72 TOrder63Unloader Batch 2 533 63
73 T653Unloader CorporateActionInstruction 1 247 CA332
74 T653_N_Unloader CorporateActionInstruction 1 1147 CA334
75 TAC023Unloader IdentificationVerificationRequest 1 272 AC023)";

// Writes a row in the layout of the expected text, so that a mismatch shows up as a readable line.
// Several ids are joined by commas and an empty form code becomes a dash: row 30 gives "30
// TrpzRF002Unloader MA_REG_REQUEST 1.0 355,356,373 -".
QString RowText(const TUnloaderRegistration& row)
{
    QStringList ids;
    for (int id : row.OrderDescIds)
        ids << QString::number(id);
    // The number goes in first and fills %1. The five texts then go in with a single call, which
    // replaces %2 to %6 in one pass, so a percent sign inside a value can't be taken for a
    // placeholder.
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(row.No)
                       .arg(row.ClassName, row.DocType, row.Version, ids.join(QLatin1Char(',')),
                            row.FormCode.isEmpty() ? QStringLiteral("-") : row.FormCode);
    if (row.VersionInRootAttr)
        text += QStringLiteral(" root");
    return text;
}

TEST(UnloaderTable, TheRowsAreThoseOfTheFormatDocumentationInTheirOrder)
{
    const QVector<TUnloaderRegistration>& table = UnloaderRegistrationTable();
    QStringList rows;
    for (const TUnloaderRegistration& row : table)
        rows << RowText(row);
    // The raw string ends right after its last row. A line break there would make split return an
    // extra empty entry and the lists would differ in length.
    EXPECT_EQ(rows, QString::fromUtf8(ExpectedTable).split(QLatin1Char('\n')));

    // the rows of other subsystems are hooks at exactly their positions
    QStringList hooks;
    // Rows without a hook are left out, so this list keeps the table's order but has gaps in its
    // numbers.
    for (const TUnloaderRegistration& row : table)
        if (!row.Hook.isEmpty())
            hooks << QStringLiteral("%1 %2").arg(row.No).arg(row.Hook);
    QStringList expected;
    // These hooks serve one row each and are named after the row's class. Row numbers start at 1
    // and the vector at 0, so row 15 is table[14], TORDER62v1Unloader.
    for (int no : {15, 16, 17, 25, 26, 29, 48, 53, 60, 72})
        expected << QStringLiteral("%1 %2").arg(no).arg(table[no - 1].ClassName);
    // One hook name covers four consecutive rows, so a fill of it has to bring four factories.
    for (int no = 18; no <= 21; ++no)
        expected << QStringLiteral("%1 RegisterFMQUnloaders").arg(no);
    for (int no = 30; no <= 39; ++no)
        expected << QStringLiteral("%1 RegisterRpzUnloaders").arg(no);
    // Compares the number before the first space. No row number occurs twice in the list, so the
    // order is fully determined although std::sort is not stable.
    auto byNumber = [](const QString& a, const QString& b) {
        return a.section(QLatin1Char(' '), 0, 0).toInt() < b.section(QLatin1Char(' '), 0, 0).toInt();
    };
    // The expected list was built group by group (single rows, then 18 to 21, then 30 to 39),
    // while the hooks were collected in table order. Without the sort the lists would differ even
    // for a correct table.
    std::sort(expected.begin(), expected.end(), byNumber);
    EXPECT_EQ(hooks, expected);
}

// A fill must name an existing hook and bring as many factories as the hook has rows. A refused
// fill leaves the hook open, so the right one can still follow.
TEST(UnloaderTable, HooksFillExactlyTheirRows)
{
    // One factory can serve different rows because it receives the registration, and the unloader
    // it makes reports the class name of that row.
    const TUnloaderFactory f = MakeUnloader<TTestUnloader>;
    TUnloaderHooks hooks;
    // Three factories for the four rows 18 to 21 are refused as a whole.
    EXPECT_THROW(hooks.Fill(QStringLiteral("RegisterFMQUnloaders"), {f, f, f}), EAssertionFailed);
    EXPECT_THROW(hooks.Fill(QStringLiteral("NoSuchHook"), {f}), EAssertionFailed);
    // Rows that belong to no hook have an empty hook name, so an empty name must not count as a
    // match for them.
    EXPECT_THROW(hooks.Fill(QString(), {f}), EAssertionFailed);
    hooks.Fill(QStringLiteral("RegisterFMQUnloaders"), {f, f, f, f});
    hooks.Fill(QStringLiteral("TORDER62v3Unloader"), {f});

    QStringList filled;
    // Both conditions are needed: a hooked row may still lack its factory, and a row may have a
    // factory without belonging to a hook. What remains are the five rows filled above.
    for (const TUnloaderRegistration& row : hooks.Apply(UnloaderRegistrationTable()))
        if (row.Factory && !row.Hook.isEmpty())
            filled << QString::number(row.No);
    EXPECT_EQ(filled, (QStringList{QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19"),
                                   QStringLiteral("20"), QStringLiteral("21")}));

    // The hooks are applied a second time here, so applying them must not use them up.
    const TUnloaderCollection registry(hooks.Apply(UnloaderRegistrationTable()));
    std::unique_ptr<TCustomDocUnloader> unloader;
    // Descriptor 303 belongs to row 20, the third of the four rows filled through one hook.
    ASSERT_TRUE(registry.FindByOrderType(303, unloader));
    EXPECT_EQ(unloader->ClassName(), QStringLiteral("TFMQ03Unloader"));
    // Row 17 has descriptor 503, yet the lookup succeeds with 0: type and version are enough to
    // find it.
    ASSERT_TRUE(registry.FindByTypeVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("3"), 0, unloader));
    EXPECT_EQ(unloader->ClassName(), QStringLiteral("TORDER62v3Unloader"));
    // the hooks not filled accept nothing
    EXPECT_FALSE(registry.FindByOrderType(146, unloader));
    // Row 69 has type Batch and version 2 as well as the unfilled row 72, and the lookup must not
    // hand out either of them.
    EXPECT_FALSE(registry.FindByTypeVersion(QStringLiteral("Batch"), QStringLiteral("2"), 533, unloader));
}

// This test works on the state of the whole process. After it has run, a later test in the same
// process can't fill a hook of the program's registry, so hook tests need a TUnloaderHooks of
// their own.
TEST(UnloaderTable, TheProgramsRegistryIsMadeOnceAndThenTakesNoHook)
{
    const TUnloaderCollection& registry = UnloaderCollection();
    // The registry already exists at this point, so the call must neither replace it nor add its
    // rows again. The unchanged address and the count of 75, one for each table row, show both.
    RegisterUnloaders();
    EXPECT_EQ(&UnloaderCollection(), &registry);
    EXPECT_EQ(registry.Count(), 75);
    std::unique_ptr<TCustomDocUnloader> unloader;
    EXPECT_FALSE(registry.FindByOrderType(146, unloader));
    // The hook name exists and four factories are the right number, so the exception can only come
    // from the registry having been made already.
    EXPECT_THROW(FillUnloaderHook(QStringLiteral("RegisterFMQUnloaders"),
                                  QVector<TUnloaderFactory>(4, MakeUnloader<TTestUnloader>)),
                 EAssertionFailed);
}

// The lookups on a registry whose every row is made by the test unloader.
class UnloaderLookups : public SharedDocumentsTest
{
protected:
    // GoogleTest makes a new fixture object for each test, so each test gets a registry of its own
    // and the process-wide one stays out of it.
    TUnloaderCollection registry{TestRegistrations()};

    // The counter gives each file of a test its own name (f1.xml, f2.xml), so a later file does
    // not overwrite an earlier one.
    QString File(const QByteArray& text) { return m_dir.write(QStringLiteral("f%1.xml").arg(++m_files), text); }
    // The class found for the file, "-" when none.
    QString ByFile(const QString& file)
    {
        // Starts with an unloader already in place, so that a failed lookup has something to
        // clear. With a null pointer the check below would pass even if the lookup left its
        // argument alone.
        std::unique_ptr<TCustomDocUnloader> unloader = MakeUnloader<TTestUnloader>(registry.Items(0));
        const bool found = registry.FindByFile(file, unloader);
        // By file, the result and the pointer must agree: found means an unloader, not found means
        // null.
        EXPECT_EQ(found, unloader != nullptr);
        return found ? unloader->ClassName() : QStringLiteral("-");
    }

    int m_files = 0;
};

// Several rows may list the same descriptor, and the one furthest down the table is used. Adding a
// row at the end therefore changes the answer for its descriptors, and reordering rows may do so
// too.
TEST_F(UnloaderLookups, ByOrderDescriptorTheLastRegistrationWins)
{
    // Descriptor 139 stands in ten rows, from 4 to 65, and row 65 wins. 373 stands in rows 30 and
    // 33, and row 33 wins. 387 is the last of three ids in row 38, so the whole list of a row
    // counts and not just its first id.
    const std::pair<int, const char*> cases[] = {
        {139, "TREESTR01vFCDR_17_02Unloder"}, {126, "TREESTR01Unloder"}, {140, "TREESTR02vFCDR_17_02Unloder"},
        {311, "TCrediLetterUnloader_v2_0"},   {323, "TCrediFormUnloader_v2_0"}, {335, "TREESTR08vFCDR_13_01Unloder"},
        {373, "TrpzRF006Unloader"},           {409, "TReestr20vFCDR_17_02Unloader"},
        {411, "TREESTR10vFCDR_17_02Unloder"}, {600, "T4REESTR39vFCDR_17_02Unloder"}, {387, "TrpzRF014Unloader"},
    };
    for (const auto& [id, className] : cases) {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // ASSERT ends the test here, because the next line would otherwise dereference a null
        // unloader.
        ASSERT_TRUE(registry.FindByOrderType(id, unloader)) << id;
        EXPECT_EQ(unloader->ClassName(), QLatin1String(className)) << id;
    }
    // An unknown descriptor must leave the caller's unloader as it was. This differs from the
    // lookups by type and by file, which reset it.
    std::unique_ptr<TCustomDocUnloader> mine = MakeUnloader<TTestUnloader>(registry.Items(2));
    TCustomDocUnloader* const kept = mine.get();
    EXPECT_FALSE(registry.FindByOrderType(424242, mine));
    EXPECT_EQ(mine.get(), kept);
}

TEST_F(UnloaderLookups, ByTypeAndVersionTheTypeIgnoresCaseAndTheVersionDoesNot)
{
    // The descriptor passed in does not choose between rows of equal type and version; the last
    // such row wins. Batch 2 with 192, the id of row 69, still gives row 72, and
    // TRANZIT_DOC_AGR_SELL with 86, the id of row 9, gives row 10.
    const std::tuple<const char*, const char*, int, const char*> cases[] = {
        {"instruction_to_deliver", "FRD_11_01", 139, "TREESTR01vFRD_11_01Unloder"},
        {"INSTRUCTION_TO_DELIVER", "frd_11_01", 139, "-"},
        {"TRANZIT_DOC_AGR_SELL", "1", 86, "TTranzitDocAgrSellCuUnloader"},
        {"Batch", "2", 192, "TOrder63Unloader"},
        {"corporateactioninstruction", "1", 247, "T653_N_Unloader"},
        {"Сводный", "1", 0, "-"},
    };
    for (const auto& [type, version, id, className] : cases) {
        // The pointer is set beforehand so that the two cases without a match can show it being
        // reset to null.
        std::unique_ptr<TCustomDocUnloader> unloader = MakeUnloader<TTestUnloader>(registry.Items(0));
        // One of the types is Cyrillic, so the type has to be read as UTF-8; the versions are
        // plain ASCII.
        const bool found = registry.FindByTypeVersion(QString::fromUtf8(type), QLatin1String(version), id, unloader);
        EXPECT_EQ(found ? unloader->ClassName() : QStringLiteral("-"), QLatin1String(className)) << type << version;
        EXPECT_EQ(found, unloader != nullptr);
    }
    std::unique_ptr<TCustomDocUnloader> unloader;
    ASSERT_TRUE(registry.FindByTypeVersion(QStringLiteral("TRANZIT_DOC_AGR_SELL"), QStringLiteral("1"), 0, unloader));
    // The unloader carries the descriptors of the row that was chosen, 87 from row 10, and not the
    // number given to the lookup.
    EXPECT_EQ(unloader->OrderDescIds(), QVector<int>{87});
}

// Unlike the lookup by type and version, the lookup by file accepts a version in another case:
// fcdr_13_01 in the file finds the row registered as FCDR_13_01.
TEST_F(UnloaderLookups, ByFileRootAndVersionCompareWithoutCase)
{
    // Where the version may stand depends on the form: REQUEST_FOR_STATEMENT is found with it
    // under the root or under body, MA_REG_REQUEST under header but not under body/header. The
    // unclosed INSTRUCTION_TO_DELIVER has the root and attribute of row 1, yet finds nothing
    // because it is not well-formed XML.
    const std::pair<QByteArray, const char*> cases[] = {
        {"<Request_For_Statement version=\"2\"/>", "TREESTR02Unloder"},
        {"<request_for_STATEMENT><version>fcdr_13_01</version></request_for_STATEMENT>", "TREESTR02vFCDR_13_01Unloder"},
        {"<REQUEST_FOR_STATEMENT><body><version>FRD_07_01</version></body></REQUEST_FOR_STATEMENT>",
         "TREESTR02vFRD_07_01Unloder"},
        // the attribute serves rows 1 and 2 only; the element then wins by order
        {"<INSTRUCTION_TO_DELIVER version=\"2\"><version>1.1</version></INSTRUCTION_TO_DELIVER>",
         "TREESTR01v1_1Unloder"},
        {"<MA_REG_REQUEST><header><Version>1.0</Version></header></MA_REG_REQUEST>", "TrpzRF002Unloader"},
        {"<MA_REG_REQUEST><body><header><Version>1.0</Version></header></body></MA_REG_REQUEST>", "-"},
        {"<INSTRUCTION_TO_DELIVER version=\"2\">", "-"},
        {"", "-"},
    };
    for (const auto& [text, className] : cases)
        EXPECT_EQ(ByFile(File(text)), QLatin1String(className)) << text.constData();
    // A file that can't be opened is an ordinary "not found" and does not raise an exception.
    EXPECT_EQ(ByFile(m_dir.file(QStringLiteral("missing.xml"))), QStringLiteral("-"));
}

// For this root element the answer depends on the database as well as on the file. The same file
// is looked up three times while only the rows of xml_templates change.
TEST_F(UnloaderLookups, AShareholdersRegisterWithoutVersionTakesTheGreatestStoredTemplateVersion)
{
    const QString file = File("<REGISTER_OF_SHAREHOLDERS><header><doc_num>1</doc_num></header></REGISTER_OF_SHAREHOLDERS>");
    EXPECT_EQ(ByFile(file), QStringLiteral("TORDER62v3Unloader"));
    Exec(QStringLiteral("delete from xml_templates where xml_template_name = 'REGISTER_OF_SHAREHOLDERS' "
                        "and xml_version = '3'"));
    // With version 3 gone the next is "2", which is row 16. Row 25 is registered as "2.0" and
    // comes later in the table, but it is not the one chosen.
    EXPECT_EQ(ByFile(file), QStringLiteral("TORDER62v2Unloader"));
    Exec(QStringLiteral("delete from xml_templates where xml_template_name = 'REGISTER_OF_SHAREHOLDERS'"));
    // With no stored template left there is no version to fall back on, and the root element alone
    // does not select a row.
    EXPECT_EQ(ByFile(file), QStringLiteral("-"));
}

// The caller owns what a lookup returns, so two lookups of one row must not share an object or its
// state.
TEST_F(UnloaderLookups, EveryLookupHandsOutANewUnloader)
{
    std::unique_ptr<TCustomDocUnloader> first;
    std::unique_ptr<TCustomDocUnloader> second;
    ASSERT_TRUE(registry.FindByOrderType(126, first));
    ASSERT_TRUE(registry.FindByOrderType(126, second));
    EXPECT_NE(first.get(), second.get());
    // A new unloader already knows what its row says, here row 1 with its version in the root
    // attribute, but holds no document id and no XML yet.
    EXPECT_EQ(first->DocType(), QStringLiteral("INSTRUCTION_TO_DELIVER"));
    EXPECT_EQ(first->Version(), QStringLiteral("2"));
    EXPECT_TRUE(first->VersionInRootAttr());
    EXPECT_EQ(first->DocId(), 0);
    EXPECT_EQ(first->XMLDoc(), nullptr);
}

} // namespace
