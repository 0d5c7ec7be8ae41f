// The owner list's rows for Excel: account sets, documents, the main
// document, the grouping of the owners' query rows and the workbooks' names.
#include "directories/editors/OwnerListExcelExport.h"

#include "../testsupport/QStringPrinter.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using Accounts_OwnerListExcelRulesTest = std::array<QString, 5>;

// The sets as "02/20/01/03/22" texts.
QStringList SetTexts(const TAccountsArray& sets)
{
    // All five slots are joined, so four slashes come out whatever is filled: a lone "01" code
    // reads "//A1//" and a wholly empty set "////".
    QStringList texts;
    for (const TAccountRecord& set : sets)
        texts << QStringList(set.accounts.begin(), set.accounts.end()).join(QLatin1Char('/'));
    return texts;
}

// The rows as "doc_type doc_num main 02/20/01/03/22" texts.
QStringList RowTexts(const TOwnersArray& rows)
{
    // The id is put in first; the four-argument call then fills %2 to %5 in one pass, so a percent
    // sign inside a document number or a code is not taken for a place marker.
    QStringList texts;
    for (const TOwnerListRowRecord& row : rows)
        texts << QStringLiteral("%1:%2 %3 %4 %5")
                     .arg(row.owner_list_id)
                     .arg(row.doc_type, row.doc_num, row.main_doc,
                          QStringList(row.accounts.begin(), row.accounts.end()).join(QLatin1Char('/')));
    return texts;
}

// The codes go in one by one and the order of arrival matters. In the first case A1 takes the 01
// slot of set one, A2 finds it taken and opens set two, and B1 goes back to the free 02 slot of
// set one.
TEST(OwnerListExcelRules, AccountsFillTheFirstFreeSlotOfTheirTypeAndNeverRepeat)
{
    const struct
    {
        const char* title;
        std::vector<std::pair<const char*, const char*>> accounts; // type, code
        QStringList sets;
    } cases[] = {
        {"two of 01 and one of 02 make two sets",
         {{"01", "A1"}, {"01", "A2"}, {"02", "B1"}},
         {QStringLiteral("B1//A1//"), QStringLiteral("//A2//")}},
        {"each type has its column, in the order 02 20 01 03 22",
         {{"22", "E"}, {"03", "D"}, {"01", "C"}, {"20", "B"}, {"02", "A"}},
         {QStringLiteral("A/B/C/D/E")}},
        {"a code held already is skipped, whatever its type",
         {{"01", "A1"}, {"01", "A1"}, {"02", "A1"}},
         {QStringLiteral("//A1//")}},
        {"a row without account gives an empty set", {{"", ""}}, {QStringLiteral("////")}},
        {"a type outside the five appends an empty set",
         {{"01", "A1"}, {"99", "Z"}, {"01", "A2"}},
         {QStringLiteral("//A1//"), QStringLiteral("//A2//")}},
        {"a known type without a code brings nothing", {{"01", ""}, {"02", "B"}}, {QStringLiteral("B////")}},
    };
    for (const auto& c : cases) {
        // AddOwnerAccount adds to the sets it is given, so each case must start from none. For "01
        // A1, 99 Z, 01 A2" it leaves A1's set, then an empty one, which A2 fills: two sets, not
        // three, and Z is in neither.
        TAccountsArray sets;
        for (const auto& [type, code] : c.accounts)
            AddOwnerAccount(sets, QString::fromLatin1(type), QString::fromLatin1(code));
        EXPECT_EQ(SetTexts(sets), c.sets) << c.title;
    }
}

// The order is part of the rule: the INN as TXID, then the OGRN given, then the registered
// documents in their own order.
TEST(OwnerListExcelRules, DocumentsComeFromInnOgrnAndTheRegisteredOnesWithOneOgrnAtMost)
{
    // Two registered OGRN numbers tell the cases apart: with 111 given both fall away, without it
    // the first one, 222, stays and 333 is dropped.
    const TDocsArray registered{{QStringLiteral("OGRN"), QStringLiteral("222")},
                                {QStringLiteral("CCPT"), QStringLiteral("4501 123456")},
                                {QStringLiteral("OGRN"), QStringLiteral("333")}};
    const auto texts = [](const TDocsArray& docs) {
        QStringList list;
        for (const TDocRecord& doc : docs)
            list << doc.doc_type + QLatin1Char(' ') + doc.doc_num;
        return list;
    };
    EXPECT_EQ(texts(OwnerDocuments(QStringLiteral("7701"), QStringLiteral("111"), registered)),
              (QStringList{QStringLiteral("TXID 7701"), QStringLiteral("OGRN 111"), QStringLiteral("CCPT 4501 123456")}));
    EXPECT_EQ(texts(OwnerDocuments(QString(), QString(), registered)),
              (QStringList{QStringLiteral("OGRN 222"), QStringLiteral("CCPT 4501 123456")}));
    // Without an INN, an OGRN and registered documents the list is empty; further down such an
    // owner gets no rows.
    EXPECT_TRUE(OwnerDocuments(QString(), QString(), {}).empty());
}

TEST(OwnerListExcelRules, TheMainDocumentFollowsThePersonType)
{
    // In four of the five cases the expected type is not the first of the list, so precedence
    // decides and not position: OGRN goes before CORP for LEGL, and CCPT, then TXID, then BIRT for
    // INDV.
    const struct
    {
        const char* personType;
        QStringList types;
        const char* main;
    } cases[] = {
        {"LEGL", {QStringLiteral("TXID"), QStringLiteral("OGRN"), QStringLiteral("CORP")}, "OGRN"},
        {"LEGL", {QStringLiteral("TXID"), QStringLiteral("OTHR"), QStringLiteral("CORP")}, "CORP"},
        {"INDV", {QStringLiteral("TXID"), QStringLiteral("CCPT")}, "CCPT"},
        {"INDV", {QStringLiteral("OTHR"), QStringLiteral("TXID"), QStringLiteral("BIRT")}, "TXID"},
        {"INDV", {QStringLiteral("OTHR"), QStringLiteral("FCCP"), QStringLiteral("BIRT")}, "BIRT"},
    };
    for (const auto& c : cases) {
        TDocsArray docs;
        // The documents share the number "1", so only their types can tell them apart.
        for (const QString& type : c.types)
            docs.push_back({type, QStringLiteral("1")});
        EXPECT_EQ(MainDocumentType(QString::fromLatin1(c.personType), docs), QString::fromLatin1(c.main))
            << c.personType << " " << c.types.join(QLatin1Char(',')).toStdString();
    }
}

TEST(OwnerListExcelRules, AnUnknownPersonTypeStopsTheExportButNotForAnOwnerWithoutDocuments)
{
    const TDocsArray docs{{QStringLiteral("OGRN"), QStringLiteral("1")}};
    for (const char* type : {"NATU", ""}) {
        try {
            // The result is dropped because only the exception counts; a normal return reaches the
            // next line, which fails the test and names the type.
            MainDocumentType(QString::fromLatin1(type), docs);
            ADD_FAILURE() << type;
        } catch (const Exception& e) {
            // The message carries the type in quotes, so the empty type ends it with two quotes
            // and nothing between them.
            EXPECT_EQ(e.message(), QStringLiteral("Найден новый тип лица: \"") + QString::fromLatin1(type) +
                                       QStringLiteral("\""));
        }
    }
    // The same unknown type passes without an exception when the document list is empty, although
    // an account set is given: no document means no row and no main document to look for.
    TOwnerListRowRecord owner;
    owner.person_type = QStringLiteral("NATU");
    EXPECT_TRUE(OwnerRows(owner, {}, {TAccountRecord{}}).empty());
}

// The owner of the first edge: two accounts "01" and one "02", an INN and a
// passport: documents outer, sets inner, the passport's first row is main.
TEST(OwnerListExcelRules, AnOwnerGivesARowPerDocumentAndAccountSet)
{
    std::vector<TOwnerListQueryRow> query;
    // Each call makes one query row, with the owner's own fields repeated for each account. The
    // reference from emplace_back is used only within the call, as the next one may move the
    // vector's rows.
    const auto add = [&query](int id, const char* personType, const char* inn, const char* type, const char* code) {
        TOwnerListQueryRow& row = query.emplace_back();
        row.owner.owner_list_id = id;
        row.owner.person_type = QString::fromLatin1(personType);
        row.owner.name = QStringLiteral("Владелец %1").arg(id);
        row.inn = QString::fromLatin1(inn);
        row.account_type = QString::fromLatin1(type);
        row.account_code = QString::fromLatin1(code);
    };
    add(5, "INDV", "7701", "01", "A1");
    add(5, "INDV", "7701", "01", "A2");
    add(5, "INDV", "7701", "02", "B1");
    add(6, "LEGL", "", "", "");  // no documents: no rows
    add(7, "LEGL", "7702", "", ""); // no accounts: one row per document
    // The ids are noted in the order the documents are asked for: owner 5 has three query rows but
    // must be asked about once, and owner 6 is asked about although nothing comes of it.
    std::vector<int> asked;
    const TOwnersArray rows = BuildOwnerListRows(query, [&asked](int id) {
        asked.push_back(id);
        return id == 5 ? TDocsArray{{QStringLiteral("CCPT"), QStringLiteral("4501 123456")}} : TDocsArray{};
    });
    EXPECT_EQ(asked, (std::vector<int>{5, 6, 7}));
    // Owner 5 has two documents and two sets, so 2 x 2 = 4 rows, with Y on just one of them. Owner
    // 7 has one document and one empty set, so one row, and its TXID is main for want of an OGRN.
    EXPECT_EQ(RowTexts(rows), (QStringList{
                                  QStringLiteral("5:TXID 7701 N B1//A1//"),
                                  QStringLiteral("5:TXID 7701 N //A2//"),
                                  QStringLiteral("5:CCPT 4501 123456 Y B1//A1//"),
                                  QStringLiteral("5:CCPT 4501 123456 N //A2//"),
                                  QStringLiteral("7:TXID 7702 Y ////"),
                              }));
    EXPECT_EQ(rows.front().name, QStringLiteral("Владелец 5"));
}

TEST(OwnerListExcelRules, ARowsCellsRunFromTheIdToTheLastAccountType)
{
    // The fields hold different short texts, so two columns changed round show up in the joined
    // line.
    TOwnerListRowRecord row;
    row.owner_list_id = 42;
    row.name = QStringLiteral("N");
    row.index_address = QStringLiteral("IA");
    row.reg_country = QStringLiteral("RC");
    row.holder_code = QStringLiteral("HC");
    row.holder_name = QStringLiteral("HN");
    row.person_type = QStringLiteral("PT");
    row.state = QStringLiteral("A");
    row.doc_num = QStringLiteral("DN");
    row.doc_type = QStringLiteral("DT");
    row.main_doc = QStringLiteral("Y");
    row.accounts = Accounts_OwnerListExcelRulesTest{QStringLiteral("02"), QStringLiteral("20"), QStringLiteral("01"), QStringLiteral("03"),
                            QStringLiteral("22")};
    const QVariantList cells = OwnerListRowCells(row);
    // Ten fields and five account slots make 15 cells. The person type "PT" is set above but has
    // no cell.
    ASSERT_EQ(cells.size(), 15);
    // The id must stay an int, since a number is written to the sheet as a numeric cell and a text
    // as an inline string.
    EXPECT_EQ(cells.at(0).typeId(), QMetaType::Int);
    QStringList texts;
    for (const QVariant& cell : cells)
        texts << cell.toString();
    // Watch the order when changing columns: the holder's name stands before its code, and the
    // document's number before its type.
    EXPECT_EQ(texts.join(QLatin1Char(' ')), QStringLiteral("42 N IA RC HN HC A DN DT Y 02 20 01 03 22"));
}

TEST(OwnerListExcelRules, WorkbooksHoldAtMost25000RowsAndTheFurtherOnesAreNumbered)
{
    // The counts sit on both sides of each limit: 25000 rows still fit one workbook and 25001 need
    // a second. No rows at all still give one workbook.
    const struct
    {
        qsizetype rows;
        int files;
    } counts[] = {{0, 1}, {1, 1}, {25000, 1}, {25001, 2}, {50000, 2}, {50001, 3}};
    for (const auto& c : counts)
        EXPECT_EQ(OwnerListFileCount(c.rows), c.files) << c.rows;

    // The number goes before the last dot of the file's name, so "list.v2.xlsx" with 12 becomes
    // "list.v2_12.xlsx". A dot in a folder's name does not count: "/home/u.d/list" simply gets
    // "_1" at its end. Number 0 leaves the name alone.
    const struct
    {
        const char* chosen;
        int j;
        const char* name;
    } names[] = {
        {"/home/u/Owner_list_2026.xlsx", 0, "/home/u/Owner_list_2026.xlsx"},
        {"/home/u/Owner_list_2026.xlsx", 1, "/home/u/Owner_list_2026_1.xlsx"},
        {"/home/u/list.v2.xlsx", 12, "/home/u/list.v2_12.xlsx"},
        {"/home/u.d/list", 1, "/home/u.d/list_1"},
    };
    for (const auto& c : names)
        EXPECT_EQ(OwnerListFileName(QString::fromLatin1(c.chosen), c.j), QString::fromLatin1(c.name)) << c.chosen;
    // The template names follow the same count, but the number is added without an underscore.
    EXPECT_EQ(OwnerListTemplateName(0), QStringLiteral("OWNERLISTDICTTEMPLATE"));
    EXPECT_EQ(OwnerListTemplateName(1), QStringLiteral("OWNERLISTDICTTEMPLATE1"));
}

} // namespace
