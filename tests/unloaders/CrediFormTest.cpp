// The participant form in formats 1.0 and 2.0: its header and lists written
// in their order with the display names of their codes, checked against the
// schema of the format version, read back into the same rows and written
// again the same; the loads the database or the form refuses leave the
// tables as they were; a copy keeps what the source's own format carries.

#include "CrediFormTestSupport.h"

#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "unloaders/DocumentModelPorts.h"
#include "unloaders/creditdeals/CrediFormUnloaders.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

namespace {

// These names select a converter wherever the tests go by class: writing, loading, and comparing
// with what the registry finds. They have to equal the ClassName the converters report.
const QString kForm1 = QStringLiteral("TCrediFormUnloader");
const QString kForm2 = QStringLiteral("TCrediFormUnloader_v2_0");

// Display name expected for rate code INDK, put into the expected file as %2. The literal is read
// with fromUtf8, since a Latin-1 conversion would garble the Cyrillic.
const char* const kIndk =
    "Индивидуальный размер платы за пользование расчетным активом, определенный Первоначальным продавцом";
// The same for rate code INDZ, put in as %3. The two names differ in their last word alone, so
// swapped names are easy to miss in a failure message.
const char* const kIndz =
    "Индивидуальный размер платы за пользование расчетным активом, определенный Первоначальным покупателем";

// Forms are built here with plain inserts and not by a load, so what a converter writes is
// compared with rows it had no part in making. Rows and FormTables give the two views of the
// result: readable content without ids, and a digest of whole tables.
class CrediFormUnloaderTest : public CrediFormTest
{
protected:
    // The registry is global while the port that Copy installs belongs to this fixture. The former
    // registry goes back in before the fixture's members are destroyed, otherwise later tests
    // would reach a port that no longer exists.
    void TearDown() override
    {
        // The flag is tested and not m_previous, because a null m_previous can be a genuine former
        // state that has to be restored too.
        if (m_installed)
            SetUnloaderRegistry(m_previous);
        CrediFormTest::TearDown();
    }

    // A participant form of the document version with every list filled;
    // the document id, its current transit version in version.
    int AddForm(int docVersionId, int& version)
    {
        // The document id is what the writers take, while every body row below is keyed by the
        // transit version, so both have to reach the caller.
        const int doc = AddRegistrarDoc(323, docVersionId, version);
        SetParties(version);
        // The doubled quote is SQL escaping: the stored creditor is DEPO'0001, nine characters of
        // the twelve allowed. It shows that a quote passes through writing, loading and copying
        // unharmed.
        Bound(QStringLiteral("insert into rc_credi_form (tranzit_doc_id, person_code, default_type) values (?, 'DEPO''0001', "
                             "'CNCL')"),
              {version});
        AddLists(version, true, true, true);
        // The rows go in against the order of their keys (FSBR before AUSL), so a writer that
        // followed ids would give a different file. AUSL has no indv, which has to come out as a
        // missing element and not as "No". The repeated ++m_nextId is well defined because a
        // braced list is evaluated from left to right.
        Bound(QStringLiteral("insert into rc_state_regime (id, tranzit_doc_id, state, auto, indv) values "
                             "(?, ?, 'FSBR', 'Y', 'N'), (?, ?, 'AUSL', 'N', null)"),
              {++m_nextId, version, ++m_nextId, version});
        // Again against key order, and with trailing zeros the file must not show: 12.50 is
        // written as 12.5 and 10.00 as 10.
        Bound(QStringLiteral("insert into rc_rate (id, tranzit_doc_id, rate_code, value) values (?, ?, 'INDZ', 12.50), "
                             "(?, ?, 'INDK', 10.00)"),
              {++m_nextId, version, ++m_nextId, version});
        // SHAR goes in before BDFD but is written after it; 0.50 loses its zero and keeps the one
        // before the point.
        Bound(QStringLiteral("insert into rc_discount (id, tranzit_doc_id, sec_category, value) values "
                             "(?, ?, 'SHAR', 25.5), (?, ?, 'BDFD', 0.50)"),
              {++m_nextId, version, ++m_nextId, version});
        // The limit is given as text, unlike the rates and discounts, and is expected in max_cost
        // as it stands here.
        Bound(QStringLiteral("insert into rc_buyer_limit (id, tranzit_doc_id, person_code, value) values "
                             "(?, ?, 'BUYER1', '1500000.5')"),
              {++m_nextId, version});
        // Each resource lacks something else: ACC-2 has a section but no type or security, ACC-1 a
        // type but no section, ACC-3 neither of them and no flags. They are inserted even for a
        // 2.0 form, which is how the tests see that the 2.0 converter passes them over.
        Bound(QStringLiteral("insert into rc_resource (id, tranzit_doc_id, account_code, section_type, section_code, "
                             "security_code, maintenance, credit) values "
                             "(?, ?, 'ACC-2', null, '00000000000000017', null, 'N', 'Y'), "
                             "(?, ?, 'ACC-1', '02', null, 'RU0009029540', 'Y', 'N'), "
                             "(?, ?, 'ACC-3', null, null, 'RU000A0JX0J2', null, null)"),
              {++m_nextId, version, ++m_nextId, version, ++m_nextId, version});
        return doc;
    }

    // The collateral limits of the form: the lists asked for.
    void AddLists(int version, bool codes, bool categories, bool issuers)
    {
        // The second code sorts before the first, since "9" comes before "A" at the sixth
        // character, so the file has to turn the two round.
        if (codes)
            Bound(QStringLiteral("insert into rc_credi_sec_code (id, tranzit_doc_id, security_code) values "
                                 "(?, ?, 'RU000A0JX0J2'), (?, ?, 'RU0009029540')"),
                  {++m_nextId, version, ++m_nextId, version});
        // One row is enough here, and Rows relies on that: it joins this list without an ordering,
        // as it does the issuers and the buyer limits. A second row would need an "order by"
        // there.
        if (categories)
            Bound(QStringLiteral("insert into rc_max_sec_part (id, tranzit_doc_id, sec_category, value) values "
                                 "(?, ?, 'BDCR', 40.00)"),
                  {++m_nextId, version});
        // 15.25 has no zeros to drop, so it has to appear in the file unchanged.
        if (issuers)
            Bound(QStringLiteral("insert into rc_max_emit_part (id, tranzit_doc_id, person_code, value) values "
                                 "(?, ?, 'EMIT01', 15.25)"),
                  {++m_nextId, version});
    }

    // The form's rows of the transit version without their ids, as one text.
    QString Rows(int version, bool withResources = true)
    {
        // Lists are joined in the order of their keys and not of their ids, because a load or a
        // copy draws new ids in file or key order and would otherwise look different. concat_ws
        // skips NULLs, so a list without rows leaves no trace. A rate, discount or limit whose
        // value is NULL drops out of the text as well, since "||" with NULL gives NULL and
        // string_agg passes over it.
        QString sql = QStringLiteral(
            "select concat_ws(' / ', (select concat_ws('|', person_code, default_type) from rc_credi_form where "
            "tranzit_doc_id = :v), (select string_agg(concat_ws('|', state, coalesce(auto, '-'), coalesce(indv, '-')), ',' "
            "order by state) from rc_state_regime where tranzit_doc_id = :v), (select string_agg(rate_code || '|' || value, "
            "',' order by rate_code) from rc_rate where tranzit_doc_id = :v), (select string_agg(sec_category || '|' || "
            "value, ',' order by sec_category) from rc_discount where tranzit_doc_id = :v), (select "
            "string_agg(security_code, ',' order by security_code) from rc_credi_sec_code where tranzit_doc_id = :v), "
            "(select string_agg(sec_category || '|' || value, ',') from rc_max_sec_part where tranzit_doc_id = :v), "
            "(select string_agg(person_code || '|' || value, ',') from rc_max_emit_part where tranzit_doc_id = :v), "
            "(select string_agg(person_code || '|' || value, ',') from rc_buyer_limit where tranzit_doc_id = :v)");
        // Left out when a 2.0 form is compared with its source, which has resources the 2.0
        // converter does not carry. Missing fields show as "-", so a value that moved to the
        // neighbouring column is still noticed.
        if (withResources)
            sql += QStringLiteral(", (select string_agg(concat_ws('|', account_code, coalesce(section_type, '-'), "
                                  "coalesce(section_code, '-'), coalesce(security_code, '-'), coalesce(maintenance, '-'), "
                                  "coalesce(credit, '-'), coalesce(credi_mark_id::text, '-')), ',' order by account_code) "
                                  "from rc_resource where tranzit_doc_id = :v)");
        // The bracket closes the outer concat_ws, which both variants of the text leave open. The
        // version can be put in as text because it is an int and needs no quoting.
        return Bound(sql.replace(QLatin1String(":v"), QString::number(version)) + QLatin1Char(')')).toString();
    }

    // The rows of every table a form's load writes (the counters aside).
    QString FormTables()
    {
        // A table added to the form's load belongs in this list too, otherwise rows left behind in
        // it by a refused load would go unnoticed.
        return TablesDigest({"rc_credi_form", "rc_state_regime", "rc_rate", "rc_discount", "rc_credi_sec_code",
                             "rc_max_sec_part", "rc_max_emit_part", "rc_buyer_limit", "rc_resource"});
    }

    // The class the program's registry finds for the file; "-" when none.
    static QString FoundFor(const QString& file)
    {
        // The pointer is filled by the search and used only when the search reports success.
        std::unique_ptr<TCustomDocUnloader> unloader;
        return UnloaderCollection().FindByFile(file, unloader) ? unloader->ClassName() : QStringLiteral("-");
    }

    // A copy of the transit document as the document manager makes one,
    // through the program's registry; its new current version.
    int Copy(int source)
    {
        // The port is kept in the fixture because the registry receives a bare pointer and does
        // not own it.
        m_port = MakeUnloaderRegistryPort(UnloaderCollection());
        IUnloaderRegistry* previous = SetUnloaderRegistry(m_port.get());
        // Only the first call remembers what was installed before. On a second call in the same
        // test the former registry is the fixture's own earlier port, already destroyed by the
        // assignment above, and restoring that would leave a dangling pointer.
        if (!m_installed)
            m_previous = previous;
        m_installed = true;
        // The target starts as a bare document; its body comes from the copy, so whatever rows are
        // counted under it later were put there by the copy route.
        const int target = AddDocument(QStringLiteral("TRANZIT"));
        CopyTranzitDoc(source, target, QStringLiteral("2204"), 323);
        // Asked for after the copy, since the body rows are found by the version and not by the
        // document id.
        return CurrentVersion(target);
    }

    // Owns the port that is currently installed. It is destroyed with the fixture, after TearDown
    // has taken it out of the registry.
    std::unique_ptr<IUnloaderRegistry> m_port;
    // Has a meaning only while m_installed is set; until then null says nothing about the
    // registry.
    IUnloaderRegistry* m_previous = nullptr;
    bool m_installed = false;
};

// What differs between the formats, so that one test body can run over both. A document version
// and a schema key are separate numberings: format 1.0 is document version 54 but schema 9.
struct FormFormat
{
    const char* className;
    int docVersionId;
    // Key under which SchemaVerdict finds the schema of the format.
    int schemaKey;
    const char* version;
    // Decides both whether Rows compares the resources and whether three or no resource rows are
    // expected after a load or a copy.
    bool withResources;
};

// The order counts: the schema test refers to these entries by index, 0 for format 1.0 and 1 for
// format 2.0.
const FormFormat kFormats[] = {
    {"TCrediFormUnloader", 54, 9, "1.0", true},
    {"TCrediFormUnloader_v2_0", 105, 15, "2.0", false},
};

} // namespace

TEST_F(CrediFormUnloaderTest, TheConvertersAreFoundByTheirFormatAndTheDescriptorsLastOneIsTwoPointZero)
{
    for (const FormFormat& f : kFormats) {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // An assertion that ends the test, because the lines below dereference the converter.
        ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("CREDI_FORM"), QLatin1String(f.version), 323,
                                                           unloader))
            << f.version;
        EXPECT_EQ(unloader->ClassName(), QLatin1String(f.className));
        EXPECT_EQ(unloader->TableName(), QStringLiteral("rc_credi_form"));
        EXPECT_EQ(unloader->OrderDescIds(), QVector<int>{323});
        // The version is a child element of the root, as in "<CREDI_FORM><version>1.0</version>",
        // and not an attribute.
        EXPECT_FALSE(unloader->VersionInRootAttr());
    }
    std::unique_ptr<TCustomDocUnloader> byType;
    // Without a version the descriptor alone decides, and both converters are registered for 323;
    // the answer has to be the newer one. A copy or a write that relied on this search would
    // therefore treat a 1.0 form as 2.0.
    ASSERT_TRUE(UnloaderCollection().FindByOrderType(323, byType));
    EXPECT_EQ(byType->ClassName(), kForm2);
}

// Each format: written valid against its version's schema, found for its
// own converter, written the same by the program's writer, read into a new
// document in the same rows (2.0 without the resources) and written again
// the same.
TEST_F(CrediFormUnloaderTest, EachFormatIsWrittenValidatedReadBackAndWrittenAgainTheSame)
{
    for (const FormFormat& f : kFormats) {
        SCOPED_TRACE(f.className);
        const QString className = QLatin1String(f.className);
        int version = 0;
        const int doc = AddForm(f.docVersionId, version);
        // This first file is the yardstick for the rest of the loop: the schema, the registry
        // search, the program's writer and the second writing are all held against it.
        const QString first = Unload(className, doc, className + QStringLiteral("-1.xml"));
        EXPECT_EQ(SchemaVerdict(first, f.schemaKey), QStringLiteral("(valid)")) << Body(first).toStdString();
        EXPECT_EQ(FoundFor(first), className);
        EXPECT_EQ(Body(first).contains(QStringLiteral("<resources>")), f.withResources);
        // Unload names the class, whereas Write is given the document alone and has to arrive at
        // the same converter by itself.
        EXPECT_EQ(Body(Write(doc, className + QStringLiteral("-w.xml"))), Body(first));

        int loaded = 0;
        // The returned value is the new transit version, for the row comparisons; the document id
        // comes back through the pointer and is needed for writing it again.
        const int loadedVersion = LoadNew(className, first, 323, f.docVersionId, &loaded);
        EXPECT_EQ(Rows(loadedVersion, f.withResources), Rows(version, f.withResources));
        // Counted separately because Rows leaves the resources out for 2.0, so a stray resource
        // row would not show in the comparison above.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_resource where tranzit_doc_id = ?"), {loadedVersion}).toInt(),
                  f.withResources ? 3 : 0);
        SameHeader(doc, loaded);
        // The bodies compared next include sender and receiver, so the loaded document is given
        // the same parties as the source first.
        SetParties(loadedVersion);
        EXPECT_EQ(Body(Unload(className, loaded, className + QStringLiteral("-2.xml"))), Body(first));
    }
}

// The 1.0 file: the lists in their order, each ordered by its key, the codes
// named from the dictionary, the amounts without trailing zeros, a resource
// without section or flags written without them.
TEST_F(CrediFormUnloaderTest, TheFileHoldsTheListsInTheirOrderWithTheNamesOfTheirCodes)
{
    int version = 0;
    const int doc = AddForm(54, version);
    const QString file = Unload(kForm1, doc, QStringLiteral("form.xml"));
    // Looked for in the raw bytes, since the text from Body is compared from the root element on
    // and does not show the declaration.
    EXPECT_TRUE(ReadFile(file).startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"));
    // The whole body is compared, so a changed order, an extra element or an empty one fails. For
    // example, the AUSL regime was stored with auto "N" and no indv and is written with
    // <auto>No</auto> alone, and ACC-3 has no resource_type because both its flags are NULL. The
    // first arg call fills %1, the second fills %2 and %3 together.
    EXPECT_EQ(
        Body(file),
        QStringLiteral(
            "<CREDI_FORM><version>1.0</version><header><doc_num>R-%1</doc_num><doc_date><date>2024-05-17</date></doc_date>"
            "</header><sender>MC0001200000</sender><receiver>NDC000000000</receiver><creditor>DEPO'0001</creditor>"
            "<state_regimes><state_regime><state name=\"Уполномоченный продавец\">AUSL</state><auto>No</auto>"
            "</state_regime><state_regime><state name=\"Первоначальный покупатель\">FSBR</state><auto>Yes</auto>"
            "<indv>No</indv></state_regime></state_regimes><rates><rate><rate_code name=\"%2\">INDK</rate_code>"
            "<rate_val>10</rate_val></rate><rate><rate_code name=\"%3\">INDZ</rate_code><rate_val>12.5</rate_val></rate>"
            "</rates><discounts><discount><sec_category name=\"Облигации: Федеральные\">BDFD</sec_category>"
            "<discount>0.5</discount></discount><discount><sec_category name=\"Акции: Корпоративные\">SHAR</sec_category>"
            "<discount>25.5</discount></discount></discounts><credi_sec_limits><credi_sec_codes><sec_code>RU0009029540"
            "</sec_code><sec_code>RU000A0JX0J2</sec_code></credi_sec_codes><max_sec_parts><max_sec_part><sec_category "
            "name=\"Облигации: Корпоративные\">BDCR</sec_category><max_part>40</max_part></max_sec_part></max_sec_parts>"
            "<max_emit_parts><max_emit_part><emitent_code>EMIT01</emitent_code><max_part>15.25</max_part></max_emit_part>"
            "</max_emit_parts></credi_sec_limits><buyer_limits><buyer_limit><buyer_code>BUYER1</buyer_code><max_cost>"
            "1500000.5</max_cost></buyer_limit></buyer_limits><resources><resource><account>ACC-1</account><section_type>"
            "02</section_type><sec_code>RU0009029540</sec_code><resource_type><maintenance>Yes</maintenance><credit>No"
            "</credit></resource_type></resource><resource><account>ACC-2</account><section>00000000000000017</section>"
            "<resource_type><maintenance>No</maintenance><credit>Yes</credit></resource_type></resource><resource>"
            "<account>ACC-3</account><sec_code>RU000A0JX0J2</sec_code></resource></resources><default_type "
            "name=\"Расторжение договора РЕПО\">CNCL</default_type></CREDI_FORM>")
            .arg(doc)
            .arg(QString::fromUtf8(kIndk), QString::fromUtf8(kIndz)));
}

// The collateral limits appear only when one of their three lists has rows,
// and hold only the lists that have.
TEST_F(CrediFormUnloaderTest, TheCollateralLimitsAreWrittenOnlyWithRowsOfOneOfTheirLists)
{
    struct Case
    {
        bool codes, categories, issuers;
        const char* limits; // the element's children, "-" for no element
    };
    // The cases cover none, one and two of the lists. The last also fixes the order of the
    // children, with categories before issuers.
    const Case cases[] = {
        {false, false, false, "-"},
        {false, false, true, "max_emit_parts"},
        {true, false, false, "credi_sec_codes"},
        {false, true, true, "max_sec_parts,max_emit_parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limits);
        int version = 0;
        // 105 is the document version of format 2.0, matching the converter used for the writing
        // below.
        const int doc = AddRegistrarDoc(323, 105, version);
        Bound(QStringLiteral("insert into rc_credi_form (tranzit_doc_id, person_code) values (?, 'DEPO0001')"), {version});
        AddLists(version, c.codes, c.categories, c.issuers);
        TXMLDocHelper xml;
        xml.LoadFromFile(Unload(kForm2, doc, QStringLiteral("limits.xml")), true);
        const xmlNodePtr limits = xml.NodeByName(xml.Root(), QStringLiteral("credi_sec_limits"), 1);
        QStringList children;
        // Starts from null when the element is missing, so the loop is skipped and the check below
        // decides between the two outcomes.
        for (xmlNodePtr child = limits ? limits->children : nullptr; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                children << NodeName(child);
        // "-" stands for a missing element, while an element without children would give an empty
        // text. An empty credi_sec_limits therefore fails the first case and does not pass as
        // absent.
        EXPECT_EQ(limits ? children.join(QLatin1Char(',')) : QStringLiteral("-"), QLatin1String(c.limits));
    }
}

// A code is named only where the dictionary has its row; a form without a
// default type has no element of it, whatever the dictionary holds.
TEST_F(CrediFormUnloaderTest, ACodeIsNamedOnlyWithItsDictionaryRow)
{
    // Only the row for FSBR goes; FSSL keeps its own and serves as the counterpart. The dictionary
    // files the code under person_state, although the element is called state.
    Bound(QStringLiteral("delete from display_values where group_id = 'REPO' and field_name = 'person_state' and "
                         "field_value = 'FSBR'"));
    int version = 0;
    const int doc = AddRegistrarDoc(323, 105, version);
    // Only the key column is filled, so creditor and default type are NULL and neither may leave
    // an element.
    Bound(QStringLiteral("insert into rc_credi_form (tranzit_doc_id) values (?)"), {version});
    Bound(QStringLiteral("insert into rc_state_regime (id, tranzit_doc_id, state) values (?, ?, 'FSBR'), (?, ?, 'FSSL')"),
          {++m_nextId, version, ++m_nextId, version});
    const QString body = Body(Unload(kForm2, doc, QStringLiteral("names.xml")));
    // Comparing the end of the body also shows that nothing follows the regimes. FSBR is still
    // written, just without the name attribute: a missing dictionary row costs the name and not
    // the code.
    EXPECT_TRUE(body.endsWith(QStringLiteral("<state_regimes><state_regime><state>FSBR</state></state_regime><state_regime>"
                                             "<state name=\"Первоначальный продавец\">FSSL</state></state_regime>"
                                             "</state_regimes></CREDI_FORM>")))
        << body.toStdString();
    // Searched without brackets, so that an empty or a self-closed element would be found as well.
    EXPECT_FALSE(body.contains(QStringLiteral("default_type")));
}

// A 2.0 file that carries resources all the same is read without them.
TEST_F(CrediFormUnloaderTest, TheTwoPointZeroConverterReadsNoResources)
{
    const QString file = WriteText(
        QStringLiteral("r.xml"),
        QStringLiteral("<CREDI_FORM><version>2.0</version><creditor>DEPO0001</creditor><resources><resource><account>ACC-1"
                       "</account></resource></resources></CREDI_FORM>"));
    const int version = LoadNew(kForm2, file, 323, 105);
    // Rows is asked with the resources here, so a resource that was read would add " / ACC-1|..."
    // to the text. The lists without rows are skipped, which leaves the creditor alone.
    EXPECT_EQ(Rows(version), QStringLiteral("DEPO0001"));
}

// The ids of a load are drawn from "CREDIDEAL_ID" list after list in the
// form's order, and within a list in the order of the file.
TEST_F(CrediFormUnloaderTest, TheIdsAreDrawnListAfterListInTheFormsOrder)
{
    // The file deliberately departs from the order expected below: buyer limits and resources
    // stand before the collateral limits, and inside those the issuers come first. FSSL before
    // AUBR and S2 before S1 tell file order from key order.
    const QString file = WriteText(
        QStringLiteral("ids.xml"),
        QStringLiteral(
            "<CREDI_FORM><version>1.0</version><state_regimes><state_regime><state>FSSL</state></state_regime>"
            "<state_regime><state>AUBR</state></state_regime></state_regimes><rates><rate><rate_code>INDZ</rate_code>"
            "</rate></rates><discounts><discount><sec_category>BDMN</sec_category></discount></discounts>"
            "<buyer_limits><buyer_limit><buyer_code>B1</buyer_code></buyer_limit></buyer_limits><resources><resource>"
            "<account>A1</account></resource></resources><credi_sec_limits><max_emit_parts><max_emit_part><emitent_code>E1"
            "</emitent_code></max_emit_part></max_emit_parts><max_sec_parts><max_sec_part><sec_category>SHAR</sec_category>"
            "</max_sec_part></max_sec_parts><credi_sec_codes><sec_code>S2</sec_code><sec_code>S1</sec_code>"
            "</credi_sec_codes></credi_sec_limits></CREDI_FORM>"));
    const int before = Bound(QStringLiteral("select coalesce(max(id), 0) from rc_resource")).toInt();
    const int version = LoadNew(kForm1, file, 323, 54);
    // All lists are put together and sorted by id. This shows the order of drawing because the ids
    // of the different tables come from one counter and can be compared with each other.
    const QString drawn = Bound(QStringLiteral(
                                    "select string_agg(k, ',' order by id) from (select id, state as k from rc_state_regime "
                                    "where tranzit_doc_id = :v union all select id, rate_code from rc_rate where "
                                    "tranzit_doc_id = :v union all select id, sec_category from rc_discount where "
                                    "tranzit_doc_id = :v union all select id, security_code from rc_credi_sec_code where "
                                    "tranzit_doc_id = :v union all select id, sec_category from rc_max_sec_part where "
                                    "tranzit_doc_id = :v union all select id, person_code from rc_max_emit_part where "
                                    "tranzit_doc_id = :v union all select id, person_code from rc_buyer_limit where "
                                    "tranzit_doc_id = :v union all select id, account_code from rc_resource where "
                                    "tranzit_doc_id = :v) l")
                                    .replace(QLatin1String(":v"), QString::number(version)))
                              .toString();
    // Reads as regimes, rates, discounts, security codes, categories, issuers, buyer limits,
    // resources. S2,S1,SHAR,E1 come before B1 and A1 although the file has them last, so the order
    // is that of the form and not of the file.
    EXPECT_EQ(drawn, QStringLiteral("FSSL,AUBR,INDZ,BDMN,S2,S1,SHAR,E1,B1,A1"));
    // The regimes are drawn first, so their lowest id is the lowest of the load; it has to lie
    // above the resource ids that were there before.
    EXPECT_GT(Bound(QStringLiteral("select min(id) from rc_state_regime where tranzit_doc_id = ?"), {version}).toInt(),
              before);
}

// What the form or the database refuses stops the load with an error naming
// the element, the key or the check, and the caller's transaction leaves
// every table as it was.
TEST_F(CrediFormUnloaderTest, ARefusedLoadNamesItsCauseAndLeavesTheTablesAsTheyWere)
{
    int version = 0;
    // Each case changes one place in this file, which loads when left alone as the round trip
    // above shows, so a refusal can be put down to the change.
    const QString good = Body(Unload(kForm1, AddForm(54, version), QStringLiteral("good.xml")));
    struct Case
    {
        // A piece of the written file, display names included. A change to a dictionary name or to
        // the writer's element order has to be followed here.
        const char* from;
        const char* to;
        const char* error; // part of the message
    };
    // The first case turns the second security code into the first, so RU0009029540 stands twice
    // and the unique key refuses it; the closing tag is part of the search text because ACC-3
    // holds the same code. The section cases only add leading zeros: the number stays 17, but the
    // length passes 17 characters, and it is the length that counts. The rate case puts a rate
    // without a code in front of a proper one.
    const Case cases[] = {
        {"<sec_code>RU000A0JX0J2</sec_code></credi_sec_codes>", "<sec_code>RU0009029540</sec_code></credi_sec_codes>",
         "u_credi_sec_code"},
        {"<rate_val>12.5</rate_val>", "<rate_val>100.5</rate_val>", "chk_rate_value"},
        {"<discount>25.5</discount>", "<discount>101</discount>", "chk_dsct_value"},
        {"<max_part>40</max_part>", "<max_part>-1</max_part>", "chk_mxsp_value"},
        {"<state name=\"Уполномоченный продавец\">AUSL</state>", "", "state_regime/state"},
        {"<rate><rate_code name=\"", "<rate><rate_val>1</rate_val></rate><rate><rate_code name=\"", "rate/rate_code"},
        {"<sec_category name=\"Облигации: Федеральные\">BDFD</sec_category>", "", "discount/sec_category"},
        {"<sec_category name=\"Облигации: Корпоративные\">BDCR</sec_category>", "", "max_sec_part/sec_category"},
        {"<emitent_code>EMIT01</emitent_code>", "", "max_emit_part/emitent_code"},
        {"<buyer_code>BUYER1</buyer_code>", "", "buyer_limit/buyer_code"},
        {">CNCL</default_type>", ">RCNL</default_type>", "default_type"},
        {"<creditor>DEPO'0001</creditor>", "<creditor>DEPO000000001</creditor>",
         "Количество символов в поле creditor превышает максимально допустимое значение 12"},
        {"<section>00000000000000017</section>", "<section>000000000000000017</section>",
         "Количество символов в поле section превышает максимально допустимое значение 17"},
        {"<section>00000000000000017</section>", "<section>00000000000000000017</section>",
         "Количество символов в поле section превышает максимально допустимое значение 17"},
        {"<section_type>02</section_type>", "<section_type>021</section_type>",
         "Количество символов в поле section_type превышает максимально допустимое значение 2"},
        {"<sec_code>RU000A0JX0J2</sec_code></credi_sec_codes>", "<sec_code>RU000A0JX0J2X</sec_code></credi_sec_codes>",
         "Количество символов в поле security_code превышает максимально допустимое значение 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const QString file = Replaced(QStringLiteral("refused.xml"), good, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        QString before;
        QString after;
        // The digest is passed as a function because the tables have to be read on both sides of
        // the attempted load, which happens inside the call.
        const QString error = LoadError(kForm1, file, 323, 54, [&] { return FormTables(); }, before, after);
        // A part of the message is enough: the database's errors are recognised by the name of the
        // constraint, the form's own by the element path or the full sentence.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_EQ(after, before);
    }
}

// A default type other than the one the column takes is refused with the
// element named, instead of ending the transaction with the database's
// refusal.
TEST_F(CrediFormUnloaderTest, ADefaultTypeTheColumnRefusesIsNamedAsTheFormsElement)
{
    const QString file = WriteText(QStringLiteral("d.xml"), QStringLiteral("<CREDI_FORM><version>2.0</version><default_type>"
                                                                           "XXXX</default_type></CREDI_FORM>"));
    int version = 0;
    const int doc = AddRegistrarDoc(323, 105, version);
    // The full sentence is compared, unlike in the test above, because the wording with the
    // refused value in it is the point here.
    EXPECT_EQ(ErrorOf([&] { Unloader(kForm2)->LoadFromFile(file, doc, version); }),
              QStringLiteral("Значение «XXXX» элемента default_type не допускается: способ урегулирования технического "
                             "дефолта может быть только CNCL"));
    // The match is exact: lower case, a mere prefix and an empty text are all refused. QByteArray
    // makes the comparison go by content, where comparing the bare pointers would not.
    for (const char* code : {"CNCL", "cncl", "CNC", ""})
        EXPECT_EQ(IsCrediFormDefaultType(QLatin1String(code)), QByteArray(code) == "CNCL") << code;
}

// Through the copy route a form is copied by the class of its own format, so
// that a 1.0 form keeps its resources; every row gets a new id.
TEST_F(CrediFormUnloaderTest, ACopyKeepsWhatTheSourcesOwnFormatCarries)
{
    // The copy depends on this setting of the descriptor, so a changed database stops the test
    // here and does not surface as missing rows further down.
    ASSERT_EQ(Bound(QStringLiteral("select xt.xml_template from order_descriptors od join xml_templates xt on "
                                   "xt.xml_template_id = od.xml_template_id where od.order_desc_id = 323"))
                  .toString(),
              QStringLiteral("doc_unloader"));
    for (const FormFormat& f : kFormats) {
        SCOPED_TRACE(f.className);
        int version = 0;
        const int source = AddForm(f.docVersionId, version);
        const int copied = Copy(source);
        EXPECT_EQ(Rows(copied, f.withResources), Rows(version, f.withResources));
        // This is where the choice of class shows. The descriptor's own search gives the 2.0
        // converter, which carries no resources, so a 1.0 form copied by it would end with none of
        // its three. The 2.0 source has three resource rows as well, and its copy must have none.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_resource where tranzit_doc_id = ?"), {copied}).toInt(),
                  f.withResources ? 3 : 0);
        // Exactly one header row: neither missing nor added a second time by the copy.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_credi_form where tranzit_doc_id = ?"), {copied}).toInt(), 1);
        // no id of the source's rows (the test's own, above 900000) is taken again
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from (select id, tranzit_doc_id from rc_state_regime union all "
                                       "select id, tranzit_doc_id from rc_rate union all select id, tranzit_doc_id from "
                                       "rc_discount union all select id, tranzit_doc_id from rc_resource union all select "
                                       "id, tranzit_doc_id from rc_credi_sec_code union all select id, tranzit_doc_id from "
                                       "rc_buyer_limit) l where tranzit_doc_id = ? and id > 900000"),
                        {copied})
                      .toInt(),
                  0);
    }
}

// Each format's schema takes what its converter writes and refuses what the
// form or the database would not take.
TEST_F(CrediFormUnloaderTest, TheSchemaOfEachFormatRefusesWhatTheFormDoesNotTake)
{
    // Indexed like kFormats, so a third format needs a larger array and a higher loop bound.
    QString good[2];
    for (int i = 0; i < 2; ++i) {
        int version = 0;
        good[i] = Body(Unload(QLatin1String(kFormats[i].className), AddForm(kFormats[i].docVersionId, version),
                              QStringLiteral("good%1.xml").arg(i)));
        // Confirms that the body is still valid after being written out again as plain text.
        // Without this, the refusals below could come from the rewriting and not from the changed
        // piece.
        ASSERT_EQ(SchemaVerdict(WriteText(QStringLiteral("same.xml"), good[i]), kFormats[i].schemaKey), QStringLiteral("(valid)"));
    }
    struct Case
    {
        int format; // index into kFormats
        const char* what;
        const char* from;
        const char* to;
        // For the two repeated keys this is the name of the schema's uniqueness rule, SecCodeOnce
        // or StateOnce, and not of an element.
        const char* element; // named in the fault
    };
    // The repeated state is made by putting a second AUSL regime in front of the FSBR one. The
    // last two cases work on the 2.0 file and keep the formats apart: resources, which 1.0 allows,
    // and the other format's version number are both refused there.
    const Case cases[] = {
        {0, "a rate above 100", "<rate_val>12.5</rate_val>", "<rate_val>100.5</rate_val>", "rate_val"},
        {0, "a negative share", "<max_part>40</max_part>", "<max_part>-1</max_part>", "max_part"},
        {0, "a state of no list", ">AUSL</state>", ">AUXX</state>", "state"},
        {0, "a category of no list", ">BDFD</sec_category>", ">BDXX</sec_category>", "sec_category"},
        {0, "a default type the column refuses", ">CNCL</default_type>", ">RCNL</default_type>", "default_type"},
        {0, "a repeated security code", "<sec_code>RU000A0JX0J2</sec_code></credi_sec_codes>",
         "<sec_code>RU0009029540</sec_code></credi_sec_codes>", "SecCodeOnce"},
        {0, "a repeated state", "<state_regime><state name=\"Первоначальный покупатель\">FSBR",
         "<state_regime><state>AUSL</state></state_regime><state_regime><state name=\"Первоначальный покупатель\">FSBR",
         "StateOnce"},
        {0, "a section wider than its column", "<section>00000000000000017</section>",
         "<section>000000000000000017</section>", "section"},
        {0, "a creditor wider than its column", "<creditor>DEPO'0001</creditor>", "<creditor>DEPO000000001</creditor>",
         "creditor"},
        {0, "a flag in lower case", "<auto>Yes</auto>", "<auto>yes</auto>", "auto"},
        {0, "a buyer's limit that is no number", "<max_cost>1500000.5</max_cost>", "<max_cost>1,5 млн</max_cost>",
         "max_cost"},
        {0, "an item without its key", "<buyer_code>BUYER1</buyer_code>", "", "buyer_code"},
        {1, "resources in format 2.0", "<default_type", "<resources><resource><account>A</account></resource></resources>"
                                                        "<default_type",
         "resources"},
        {1, "the version of the other format", "<version>2.0</version>", "<version>1.0</version>", "version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file =
            Replaced(QStringLiteral("refused.xml"), good[c.format], QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const QString reason = SchemaVerdict(file, kFormats[c.format].schemaKey);
        // A file the schema accepts fails here too, since "(valid)" contains none of the names
        // looked for.
        EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
    }
}
