/*
 * Checks the registration of repository messages against a real database: which document versions,
 * print form links and pages a message set gives a schema, and how schemas, product lists, event
 * models, document types and rights are stored. SetUp first completes the message codes and their
 * descriptors and registers two schemas, because the set routines are then run against those rows.
 * The tests call a routine, read the tables back as text and compare that with literal lists or
 * with a snapshot taken before the call. Many tests run a routine twice, since a repeated call has
 * to update or keep rows and not duplicate them. The tests' registrations stay apart from the
 * chain's by their schema ids and by version ids from 5000 up.
 */
#include "ErrorOf.h"
#include "QueryRows.h"
#include "steps/ChainStepTest.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <QSqlRecord>

#include <functional>
#include <initializer_list>

namespace {

// Every repository message code with its descriptor id, in the order of set 7.
const struct
{
    // The table has 47 entries: the 46 codes of kSet7 and CM091, which kSet1 contains but kSet6
    // and kSet7 do not. A code added to a set needs an entry here too, or SetUp makes no
    // descriptor for it.
    const char* code;
    int id;
} kCodes[] = {
    {"CM001", 807}, {"CM002", 808}, {"CM003", 842}, {"CM004", 809}, {"CM010", 800}, {"CM011", 818}, {"CM015", 221},
    {"CM016", 238}, {"CM017", 239}, {"CM021", 801}, {"CM022", 819}, {"CM023", 820}, {"CM024", 821}, {"CM031", 822},
    {"CM032", 823}, {"CM033", 824}, {"CM034", 825}, {"CM041", 802}, {"CM042", 826}, {"CM043", 827}, {"CM044", 828},
    {"CM045", 829}, {"CM046", 830}, {"CM047", 831}, {"CM048", 832}, {"CM051", 833}, {"CM052", 834}, {"CM053", 835},
    {"CM054", 836}, {"CM061", 837}, {"CM062", 838}, {"CM071", 839}, {"CM072", 840}, {"CM081", 841}, {"CM091", 803},
    {"CM092", 804}, {"CM093", 805}, {"CM094", 806}, {"RM001", 810}, {"RM002", 811}, {"RM003", 812}, {"RM004", 813},
    {"RM005", 814}, {"RM006", 815}, {"RM007", 816}, {"RM009", 222}, {"RM010", 849},
};

// The 41 codes of set 1, 34 CM and 7 RM, in the form versionsOf() returns. Position matters,
// because version ids are handed out in this order: CM091 is the 32nd entry, so a run from 5000
// gives it 5000 + 31 = 5031.
const QString kSet1 = QStringLiteral(
    "CM001:807,CM002:808,CM003:842,CM004:809,CM010:800,CM011:818,CM021:801,CM022:819,CM023:820,CM024:821,"
    "CM031:822,CM032:823,CM033:824,CM034:825,CM041:802,CM042:826,CM043:827,CM044:828,CM045:829,CM046:830,"
    "CM047:831,CM048:832,CM051:833,CM052:834,CM053:835,CM054:836,CM061:837,CM062:838,CM071:839,CM072:840,"
    "CM081:841,CM091:803,CM092:804,CM093:805,RM001:810,RM002:811,RM003:812,RM004:813,RM005:814,RM006:815,RM007:816");
// Not simply set 5 in another form: CM091 is gone, CM094 follows CM093 and RM009 precedes RM010,
// where sets 2 to 5 append their additions at the end. That makes 43 codes.
const QString kSet6 = QStringLiteral(
    "CM001:807,CM002:808,CM003:842,CM004:809,CM010:800,CM011:818,CM021:801,CM022:819,CM023:820,CM024:821,"
    "CM031:822,CM032:823,CM033:824,CM034:825,CM041:802,CM042:826,CM043:827,CM044:828,CM045:829,CM046:830,"
    "CM047:831,CM048:832,CM051:833,CM052:834,CM053:835,CM054:836,CM061:837,CM062:838,CM071:839,CM072:840,"
    "CM081:841,CM092:804,CM093:805,CM094:806,RM001:810,RM002:811,RM003:812,RM004:813,RM005:814,RM006:815,RM007:816,"
    "RM009:222,RM010:849");
// Works on a copy, since replace() changes the string it is called on. The three codes go in right
// after CM011, giving 46. kSet6 has to stay defined above this line, as globals of one source file
// are initialised in order of definition.
const QString kSet7 = QString(kSet6).replace(QStringLiteral("CM011:818,"),
                                              QStringLiteral("CM011:818,CM015:221,CM016:238,CM017:239,"));

// A database the real chain has taken to version 113, where the repository's
// tables (product types with their in-use flag), its first schema (30) with
// the versions of its messages and the rights routine are there. Every message code gets an active descriptor (the
// chain has some of them already); the registrations of the tests go to
// schemas and document versions of their own, beside the chain's.
class RepozitDocumentsTest : public ChainStepTest<113>
{
protected:
    // The ids have to differ from those the chain uses, or chainRegistration() could not tell the
    // tests' rows from the chain's.
    static constexpr int kSchema = 90;      // the test's first schema, after the chain's 30
    static constexpr int kNextSchema = 91;  // and the one after it
    static constexpr int kForm = 290;
    static constexpr int kNextForm = 291;
    // The queries and clean-up statements below write this bound as a literal 5000, so a change
    // here has to be made there as well.
    static constexpr int kFirstVersion = 5000; // the test's versions: 5000 and up

    // Brings order_codes and order_descriptors to a known state whatever the chain has already put
    // there, then registers the two test schemas.
    void SetUp() override
    {
        ChainStepTest<113>::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so without this check
        // the statements below would still run against a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& c : kCodes) {
            // One argument fills every %1, so the code also serves as the name. The "not exists"
            // condition keeps a row the chain made.
            Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type) select '%1', '%1', 'REPOZIT2' "
                                "where not exists (select 1 from order_codes where order_type_id = '%1')")
                     .arg(QString::fromLatin1(c.code)));
            // The check goes by descriptor id and not by code, because the id is what the sets and
            // the expected lists refer to.
            Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive, xml_template_id) "
                                "select %1, '%2', 'Y', -1 where not exists (select 1 from order_descriptors "
                                "where order_desc_id = %1)")
                     .arg(c.id)
                     .arg(QString::fromLatin1(c.code)));
            // The insert above skips a descriptor that exists, even an inactive one, so the flag
            // is set separately. ActiveMeansExactlyOneActiveRow counts on 807 being active from
            // here.
            Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id = %1").arg(c.id));
        }
        // The second argument is the schema being superseded, so the two calls form the chain 30,
        // 90, 91 and have to keep this order. Afterwards only 91 of the three is active, as
        // SchemaVersionMakesThePreviousOneInactive expects.
        RegisterXmlSchemaVersion(kSchema, 30, QStringLiteral("REPOZIT2"), QStringLiteral("9.0"), kForm);
        RegisterXmlSchemaVersion(kNextSchema, kSchema, QStringLiteral("REPOZIT2"), QStringLiteral("9.1"), kNextForm);
    }

    // Every row of the select as one text, columns separated by "|", NULL as "<null>".
    QStringList rows(const QString& sql) const { return rowsDirect(db(), sql); }

    // The codes registered for the schema, as "code:descriptor" in document version order.
    QString versionsOf(int schema) const
    {
        // Sorting by version id makes the text show the order of registration as well as the
        // content, so a single comparison with a kSet constant checks both.
        return Column(QStringLiteral("select d.order_type_id || ':' || v.order_desc_id from doc_versions v join "
                                     "order_descriptors d on d.order_desc_id = v.order_desc_id where v.xml_schema_id = %1 "
                                     "order by v.doc_version_id")
                          .arg(schema));
    }

    // Renders a set's definition in the format of versionsOf() without registering anything, so
    // two sets can be compared without touching the database.
    QString setText(int set) const
    {
        QStringList codes;
        for (const TRepozitDocumentTypeDescription& d : RepozitMessageSet(set))
            codes << QStringLiteral("%1:%2").arg(QString::fromLatin1(d.code)).arg(d.orderDescId);
        return codes.join(QLatin1Char(','));
    }

    // What the chain registered for its own schema: a test's registration
    // must leave it as it is.
    QString chainRegistration() const
    {
        // Puts version, descriptor, form, link flag and pages of schema 30 into one string that
        // can be compared before and after a call. The left join keeps a version that has no print
        // form link, and concat_ws leaves out NULL parts, so a lost link or lost pages shorten the
        // row and the comparison fails.
        return Column(QStringLiteral(
            "select concat_ws('|', v.doc_version_id, v.order_desc_id, r.print_form_id, r.isactive, "
            "(select string_agg(p.editor_uid || ':' || p.page_number, ' ' order by p.page_number) from order_views p "
            "where p.order_desc_id = v.order_desc_id and p.doc_version_id = v.doc_version_id)) from doc_versions v "
            "left join rpt_rel_od r on r.order_desc_id = v.order_desc_id and r.doc_version_id = v.doc_version_id "
            "where v.xml_schema_id = 30 order by 1"));
    }

    // The standard rights groups of the four, made where the chain has none.
    void addGroups(std::initializer_list<const char*> names)
    {
        // The names are Cyrillic and so are read as UTF-8, unlike the message codes, for which
        // Latin-1 is enough.
        for (const char* name : names)
            Exec(QStringLiteral("insert into s_groups (group_name) select '%1' where not exists "
                                "(select 1 from s_groups where group_name = '%1')")
                     .arg(QString::fromUtf8(name)));
    }
};

// Follows one set through all three tables it fills, then repeats the call with the same arguments
// to show that it changes nothing.
TEST_F(RepozitDocumentsTest, SetOneGivesConsecutiveVersionsLinksAndPagesOfCmCodesOnly)
{
    const QString chain = chainRegistration();
    ASSERT_FALSE(chain.isEmpty()) << "the chain registers its messages for schema 30";
    // The result is the first free version id: 5000 + 41 codes = 5041. A caller can number its
    // next registration from there.
    EXPECT_EQ(RegisterRepozitMessageSet1(kSchema, kForm, kFirstVersion), 5041);
    EXPECT_EQ(versionsOf(kSchema), kSet1);
    // The schema condition is needed because the chain may hold versions of the same descriptors
    // for its own schema. Descriptors 807 and 816 are the first and last entries of kSet1, so
    // their ids 5000 and 5040 show the numbering has no gaps.
    EXPECT_EQ(rows(QStringLiteral("select doc_version_id, order_desc_id from doc_versions where order_desc_id in (807, 816) "
                                  "and xml_schema_id = %1 order by 1")
                       .arg(kSchema)),
              QStringList({QStringLiteral("5000|807"), QStringLiteral("5040|816")}))
        << "CM001 first, RM007 last";
    // The join compares both version and descriptor, so a link that pairs a version with the wrong
    // descriptor is not counted and the total falls below 41.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od r join doc_versions v on v.doc_version_id = r.doc_version_id and "
                                   "v.order_desc_id = r.order_desc_id where r.print_form_id = %1 and r.isactive = 'Y' "
                                   "and v.xml_schema_id = %2")
                        .arg(kForm)
                        .arg(kSchema)),
              41);
    // Page numbers need not be consecutive: the editor is page 0 and the history page 3.
    EXPECT_EQ(rows(QStringLiteral("select editor_uid, page_number, doc_version_id from order_views where order_desc_id = 807 "
                                  "and doc_version_id >= 5000 order by 2")),
              QStringList({QStringLiteral("rpz2_gen_editor|0|5000"), QStringLiteral("history|3|5000")}));
    EXPECT_EQ(count(QStringLiteral("order_views where doc_version_id >= 5000")), 2 * 34) << "two pages for each of the 34 CM codes";
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id between 810 and 816 and doc_version_id >= 5000")), 0)
        << "RM codes get no pages";

    // The same start id gives the same result although no row is added, so the return value comes
    // from the size of the set and not from the number of inserts.
    EXPECT_EQ(RegisterRepozitMessageSet1(kSchema, kForm, kFirstVersion), 5041);
    EXPECT_EQ(count(QStringLiteral("doc_versions where doc_version_id >= 5000")), 41) << "a second run adds nothing";
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where doc_version_id >= 5000")), 41);
    // 68 is again two pages for each of the 34 CM codes.
    EXPECT_EQ(count(QStringLiteral("order_views where doc_version_id >= 5000")), 68);
    EXPECT_EQ(chainRegistration(), chain) << "the chain's schema keeps its versions, links and pages";
}

// Runs the sets one after another on the same schema. Set 3 is compared by its definition only,
// because running it also removes CM091, which has a test of its own.
TEST_F(RepozitDocumentsTest, EverySetRegistersItsCodesInItsOrder)
{
    const struct
    {
        const char* name;
        // Sets 6 and 7 return no next id, so lambdas that give 0 fit them to this common
        // signature.
        std::function<int(int, int, int)> call;
        QString codes;
        // For the others it is 5000 plus the number of codes: 41 for set 1, then one more each for
        // sets 2, 4 and 5, which ends at 5044.
        int next; // 0: the set returns nothing
    } cases[] = {
        {"set 1", RegisterRepozitMessageSet1, kSet1, 5041},
        {"set 2", RegisterRepozitMessageSet2, kSet1 + QStringLiteral(",RM010:849"), 5042},
        {"set 4", RegisterRepozitMessageSet4, kSet1 + QStringLiteral(",RM010:849,CM094:806"), 5043},
        {"set 5", RegisterRepozitMessageSet5, kSet1 + QStringLiteral(",RM010:849,CM094:806,RM009:222"), 5044},
        {"set 6", [](int s, int p, int f) { RegisterRepozitMessageSet6(s, p, f); return 0; }, kSet6, 0},
        {"set 7", [](int s, int p, int f) { RegisterRepozitMessageSet7(s, p, f); return 0; }, kSet7, 0},
    };
    for (const auto& c : cases) {
        // Clears the previous case, whose rows versionsOf() could otherwise list as well; CM091
        // from set 5, for instance, does not belong in set 6. Links and pages are deleted before
        // the versions they refer to, and the bound of 5000 spares the chain's rows.
        Exec(QStringLiteral("delete from order_views where doc_version_id >= 5000; delete from rpt_rel_od where "
                            "doc_version_id >= 5000; delete from doc_versions where doc_version_id >= 5000"));
        EXPECT_EQ(c.call(kSchema, kForm, kFirstVersion), c.next) << c.name;
        EXPECT_EQ(versionsOf(kSchema), c.codes) << c.name;
    }
    EXPECT_EQ(setText(3), setText(2)) << "set 3 registers the codes of set 2";
}

// CM091 is registered for three schemas (30, 90 and 91), and set 3 is then run for 91 only. Its
// versions, links and pages have to vanish there and stay elsewhere, while the descriptor itself
// becomes inactive for all.
TEST_F(RepozitDocumentsTest, SetThreeRemovesWhatCm091HadForTheSchema)
{
    // Kept as text because it is used twice below: inside an expected list and as the value of a
    // condition, which works only while schema 30 has a single version of CM091.
    const QString chainVersionOf803 = Column(QStringLiteral("select doc_version_id from doc_versions where "
                                                            "order_desc_id = 803 and xml_schema_id = 30"));
    ASSERT_FALSE(chainVersionOf803.isEmpty()) << "the chain registers CM091 for schema 30";
    // CM091 gets version 5031 here and 6031 in the next call, so the version id alone tells which
    // schema a leftover row belongs to.
    RegisterRepozitMessageSet2(kSchema, kForm, 5000);
    RegisterRepozitMessageSet2(kNextSchema, kNextForm, 6000);
    // The same schema again, under other version ids: CM091's earlier version,
    // its link and its pages must all go with it.
    EXPECT_EQ(RegisterRepozitMessageSet3(kNextSchema, kNextForm, 7000), 7042);
    EXPECT_EQ(text(QStringLiteral("select isactive from order_descriptors where order_desc_id = 803")), QStringLiteral("N"));
    EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 803 and xml_schema_id = %1").arg(kNextSchema)), 0);
    // The bound of 6000 covers both CM091's earlier version 6031 and the id 7031 that this run
    // would have given it.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 803 and doc_version_id >= 6000")), 0);
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 803 and doc_version_id >= 6000")), 0);
    // What remains is the chain's version and 5031 of schema 90, so the removal has to be limited
    // by schema and not by descriptor alone.
    EXPECT_EQ(Column(QStringLiteral("select doc_version_id from doc_versions where order_desc_id = 803 order by 1")),
              chainVersionOf803 + QStringLiteral(",5031"))
        << "the versions of the other schemas stay";
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 803 and doc_version_id = %1").arg(chainVersionOf803)), 1)
        << "and so do their links";
    EXPECT_EQ(count(QStringLiteral("doc_versions where xml_schema_id = %1 and doc_version_id >= 7000").arg(kNextSchema)), 41);
}

// Covers the three cases: one active row (807), a row that is there but inactive (808), and no row
// at all (9999), which gives false and not an error.
TEST_F(RepozitDocumentsTest, ActiveMeansExactlyOneActiveRow)
{
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_desc_id = 808"));
    EXPECT_TRUE(IsOrderDescriptorActive(807));
    EXPECT_FALSE(IsOrderDescriptorActive(808));
    EXPECT_FALSE(IsOrderDescriptorActive(9999));
}

// Looks first at what the two calls in SetUp left behind, then registers schema 91 once more to
// see which parts of an existing registration are updated.
TEST_F(RepozitDocumentsTest, SchemaVersionMakesThePreviousOneInactive)
{
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, schema_type, version, isactive from xml_schemas "
                                  "where xml_schema_id in (30, %1, %2) order by 1")
                       .arg(kSchema)
                       .arg(kNextSchema)),
              QStringList({QStringLiteral("30|REPOZIT2|3.0|N"), QStringLiteral("90|REPOZIT2|9.0|N"),
                           QStringLiteral("91|REPOZIT2|9.1|Y")}))
        << "the chain's schema 30 and the test's first one are both superseded";
    const QString form = Column(QStringLiteral("select t::text from rpt_templates t where print_form_id = %1").arg(kNextForm));
    // The flag serves as a mark: if the next call rewrote or recreated the print form, the 'Y'
    // would be lost.
    Exec(QStringLiteral("update rpt_templates set archived = 'Y' where print_form_id = %1").arg(kNextForm));
    // Same schema id with a new version text: the row has to be updated in place, so the query
    // below finds a single row with 9.1a that is still active.
    RegisterXmlSchemaVersion(kNextSchema, kSchema, QStringLiteral("REPOZIT2"), QStringLiteral("9.1a"), kNextForm);
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, version, isactive from xml_schemas where xml_schema_id = %1")
                       .arg(kNextSchema)),
              QStringList{QStringLiteral("91|9.1a|Y")});
    // Counts two rows for two forms, so the repeated registration did not add form 291 a second
    // time.
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id in (%1, %2)").arg(kForm).arg(kNextForm)), 2);
    EXPECT_EQ(text(QStringLiteral("select archived from rpt_templates where print_form_id = %1").arg(kNextForm)),
              QStringLiteral("Y"))
        << "an existing print form is kept as it is";
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id = 200")), 1) << "the chain's form of schema 30";
}

// The product list is flat, code and name in turn, so an odd number of entries leaves a code
// without its name.
TEST_F(RepozitDocumentsTest, AnOddProductListIsRefusedAndNothingChanges)
{
    // Four entries make two products. This valid list gives the table a known content that the
    // refused call must not disturb.
    SetRepozitProductTypes(QStringLiteral("CM010"), 800,
                           {QStringLiteral("IRS"), QStringLiteral("Процентный своп"), QStringLiteral("FX"),
                            QStringLiteral("Валютный форвард")});
    const QString all = QStringLiteral("select order_desc_id, code, name, in_use from rpz2_product_type order by 1, 2");
    const QStringList before = rows(all);
    EXPECT_EQ(rows(QStringLiteral("select code, name, in_use from rpz2_product_type where order_desc_id = 800 "
                                  "and in_use = 'Y' order by 1")),
              QStringList({QStringLiteral("FX|Валютный форвард|Y"), QStringLiteral("IRS|Процентный своп|Y")}));

    // Here SWAP has no name, but FX with its new name is a complete pair before it. The list
    // therefore has to be refused as a whole, without storing the pairs that are in order.
    EXPECT_EQ(ErrorOf([] {
                  SetRepozitProductTypes(QStringLiteral("CM010"), 800, {QStringLiteral("FX"), QStringLiteral("Форвард"),
                                                                         QStringLiteral("SWAP")});
              }),
              QStringLiteral("Неверно задан перечень продуктов для документа CM010"));
    // Compares the whole table, so it would also show FX renamed to "Форвард" or IRS marked
    // unused.
    EXPECT_EQ(rows(all), before);
}

// A product is identified by descriptor and code together. A new list renames or adds what it
// names and marks the descriptor's other products unused without deleting them.
TEST_F(RepozitDocumentsTest, ProductListMarksTheRestUnused)
{
    // Snapshot of every descriptor the test does not write to, compared again after the calls.
    const QString others = Column(QStringLiteral("select t::text from rpz2_product_type t where order_desc_id not in "
                                                 "(800, 818) order by 1"));
    SetRepozitProductTypes(QStringLiteral("CM010"), 800,
                           {QStringLiteral("IRS"), QStringLiteral("Своп"), QStringLiteral("FX"), QStringLiteral("Форвард")});
    SetRepozitProductTypes(QStringLiteral("CM011"), 818, {QStringLiteral("IRS"), QStringLiteral("Своп")});
    // Replaces the first list: FX gets another name, IRS is missing and O'NEIL is new. The
    // apostrophes in code and name check that values reach the SQL statement properly quoted.
    SetRepozitProductTypes(QStringLiteral("CM010"), 800,
                           {QStringLiteral("FX"), QStringLiteral("Валютный форвард"), QStringLiteral("O'NEIL"),
                            QStringLiteral("Опцион 'О'")});
    // IRS appears twice on purpose: unused for 800, whose second list omits it, and still in use
    // for 818. The unused row keeps its name "Своп".
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, code, name, in_use from rpz2_product_type where order_desc_id in "
                                  "(800, 818) and code in ('FX', 'IRS', 'O''NEIL') order by 1, 2")),
              QStringList({QStringLiteral("800|FX|Валютный форвард|Y"), QStringLiteral("800|IRS|Своп|N"),
                           QStringLiteral("800|O'NEIL|Опцион 'О'|Y"), QStringLiteral("818|IRS|Своп|Y")}))
        << "renamed, left out, added with an apostrophe; the other descriptor untouched";
    EXPECT_EQ(count(QStringLiteral("rpz2_product_type where order_desc_id = 800 and in_use = 'Y'")), 2)
        << "the chain's products of the descriptor are left out too";
    EXPECT_EQ(Column(QStringLiteral("select t::text from rpz2_product_type t where order_desc_id not in (800, 818) "
                                    "order by 1")),
              others)
        << "the products of other descriptors are not touched";

    // An empty list has an even number of entries and so is accepted; it marks every product of
    // the descriptor unused, while the three rows stay in the table.
    SetRepozitProductTypes(QStringLiteral("CM010"), 800, {});
    EXPECT_EQ(count(QStringLiteral("rpz2_product_type where order_desc_id = 800 and in_use = 'Y'")), 0);
    EXPECT_EQ(count(QStringLiteral("rpz2_product_type where order_desc_id = 800 and code in ('FX', 'IRS', 'O''NEIL')")), 3);
}

// Event models and the category come first, because the document is linked to them by code. Each
// routine is then called again with changed values, which have to replace the old ones without a
// second row.
TEST_F(RepozitDocumentsTest, DocumentTypeIsRegisteredOnceWithItsEventModels)
{
    // The id is remembered because document links refer to a model by id, so renaming the model
    // must not give it a new one.
    const QString tradeId = text(QStringLiteral("select id from rpz2_events_model where code = 'trade'"));
    ASSERT_NE(tradeId, QStringLiteral("<no row>")) << "the chain has the event model \"trade\"";
    AddRepozitEventsModel(QStringLiteral("kvbext:testModel"), QStringLiteral("Проба"));
    AddRepozitEventsModel(QStringLiteral("trade"), QStringLiteral("Сделка"));
    AddRepozitEventsModel(QStringLiteral("kvbext:testModel"), QStringLiteral("Проверка"));
    EXPECT_EQ(rows(QStringLiteral("select id, name from rpz2_events_model where code = 'trade'")),
              QStringList{tradeId + QStringLiteral("|Сделка")})
        << "an existing model is renamed in place";
    EXPECT_EQ(rows(QStringLiteral("select name from rpz2_events_model where code = 'kvbext:testModel'")),
              QStringList{QStringLiteral("Проверка")});
    AddDtcDesc(QStringLiteral("RPZ"), QStringLiteral("Репозитарий"));
    AddDtcDesc(QStringLiteral("RPZ"), QStringLiteral("Документы репозитария"));
    EXPECT_EQ(rows(QStringLiteral("select doc_tc_id, name from dtc_desc where doc_tc_id = 'RPZ'")),
              QStringList{QStringLiteral("RPZ|Документы репозитария")});

    // Taken before the registrations, to show later that neither of them added a template.
    const int templates = count(QStringLiteral("xml_templates"));
    // The list mixes a model from the chain, one added above and a code that has no model. The
    // last is passed over without an error, and the other two are still linked.
    RegisterRepozitDocument(QStringLiteral("CM100"), QStringLiteral("Анкета"), QStringLiteral("nonpublicExecutionReport"),
                            QStringLiteral("swap"), QStringLiteral("RPZ"), 900,
                            {QStringLiteral("trade"), QStringLiteral("kvbext:testModel"), QStringLiteral("unknown")});
    EXPECT_EQ(Column(QStringLiteral("select m.code from rpz2_ref_events_model r join rpz2_events_model m "
                                    "on m.id = r.events_model_id where r.order_desc_id = 900 order by m.id")),
              QStringLiteral("trade,kvbext:testModel"))
        << "a code without a model links nothing";
    // Same code and descriptor id, but another name, another form and only one of the models. The
    // checks below expect the values of this call.
    RegisterRepozitDocument(QStringLiteral("CM100"), QStringLiteral("Анкета сделки"),
                            QStringLiteral("nonpublicExecutionReport"), QStringLiteral("option"), QStringLiteral("RPZ"), 900,
                            {QStringLiteral("kvbext:testModel")});
    EXPECT_EQ(rows(QStringLiteral("select order_name, out_form, doc_type, hde_def_period, hde_max_period, in_use "
                                  "from order_codes where order_type_id = 'CM100'")),
              QStringList{QStringLiteral("Анкета сделки|option|REPOZIT2|0|0|Y")});
    const QString templateId = text(QStringLiteral("select xml_template_id from xml_templates "
                                                   "where xml_template_name = 'nonpublicExecutionReport' and xml_version = '1'"));
    ASSERT_NE(templateId, QStringLiteral("<no row>"));
    // The document has no print form; coalesce turns that NULL into the visible word "null", so it
    // can be compared in the text.
    EXPECT_EQ(rows(QStringLiteral("select order_type_id, template_id, coalesce(print_form_id::text, 'null'), editor_version, "
                                  "isactive, xml_template_id from order_descriptors where order_desc_id = 900")),
              QStringList{QStringLiteral("CM100|-1|null|1|Y|%1").arg(templateId)})
        << "bound to the template the chain registered for its messages";
    EXPECT_EQ(rows(QStringLiteral("select doc_tc_id, order_type_id from doc_type_categories where order_type_id = 'CM100'")),
              QStringList{QStringLiteral("RPZ|CM100")});
    EXPECT_EQ(count(QStringLiteral("xml_templates")), templates) << "the chain's template is used, not a second one";
    // Had the second call only added its models, "trade" would still be listed here.
    EXPECT_EQ(Column(QStringLiteral("select m.code from rpz2_ref_events_model r join rpz2_events_model m "
                                    "on m.id = r.events_model_id where r.order_desc_id = 900")),
              QStringLiteral("kvbext:testModel"))
        << "the second call's models replace the first's";
}

// Runs the rights routine twice for one code and once with an unknown category, then reads the
// reference row, the category links and the group rights.
TEST_F(RepozitDocumentsTest, RightsGoThroughTheProcedureForEveryCategory)
{
    // "Операционисты" is the fifth group and the counter-example: it exists but must receive no
    // rights.
    addGroups({"Администраторы", "Контролеры", "Все категории документов", "Все разрешения", "Операционисты"});
    ASSERT_EQ(count(QStringLiteral("doc_categories where code in ('rpzDocs', 'RPZDocFlow')")), 2)
        << "the chain has the repository's categories";
    AddRepozitRights(QStringLiteral("CM100"), {QStringLiteral("rpzDocs"), QStringLiteral("RPZDocFlow")});
    // Repeats only one of the two categories. The link to RPZDocFlow has to survive, and neither
    // the reference row nor the group rights may be doubled.
    AddRepozitRights(QStringLiteral("CM100"), {QStringLiteral("rpzDocs")});
    EXPECT_EQ(rows(QStringLiteral("select doc_type, order_type_id from doc_type_code_reference where order_type_id = 'CM100'")),
              QStringList{QStringLiteral("REPOZIT2|CM100")});
    // The parentheses are part of the text, because both queries below insert it directly after
    // "in".
    const QString ofCm100 = QStringLiteral("(select rec_id from doc_type_code_reference where order_type_id = 'CM100')");
    EXPECT_EQ(Column(QStringLiteral("select c.code from doc_category_doc_type_codes l join doc_categories c "
                                    "on c.doc_category_id = l.doc_category_id where l.doc_type_code_rec_id in %1 order by 1")
                         .arg(ofCm100)),
              QStringLiteral("RPZDocFlow,rpzDocs"));
    // The query does not remove duplicates, so a group given its rights once per category or once
    // per call would show up more than once.
    EXPECT_EQ(Column(QStringLiteral("select g.group_name from s_users_doc_rights r join s_groups g on g.group_id = r.group_id "
                                    "where r.doc_type_code_rec_id in %1 order by 1")
                         .arg(ofCm100)),
              QStringLiteral("Администраторы,Все категории документов,Все разрешения,Контролеры"))
        << "the four groups once each, the others none";

    // Looks for the message inside the error text and does not compare the whole, so other text
    // around it does not fail the test.
    EXPECT_TRUE(ErrorOf([] { AddRepozitRights(QStringLiteral("CM101"), {QStringLiteral("noSuchCategory")}); })
                    .contains(QStringLiteral("Категория документов с кодом \"noSuchCategory\" не найдена.")));
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where order_type_id = 'CM101'")), 0)
        << "the failed call leaves no reference row";
}

} // namespace
