// The second-edition instruction to deliver of the central depository's
// nominee account: each version's file conforms to its schema, loads into the
// same rows and is written again the same; the encumbrances with their
// pledgees and registration documents; the copy of a document under new ids.

#include "ReestrTestSupport.h"

#include "core/locks/CounterList.h"
#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "documents/transit/TranzitUtils.h"
#include "unloaders/DocumentModelPorts.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

#include <tuple>

namespace {

// One row per format version of the second edition. The tests loop over these rows, so a new
// version gets the round trip and the copy check by adding a row; the other tests name their rows
// by index.
struct V02Version
{
    const char* version;
    const char* className;
    // Serves twice: as the xml_schema_id of a document version the fixture inserts, and as the
    // schema that SchemaVerdict checks a written file against.
    int schemaKey;
    bool blockTypes; // the version writes and reads the encumbrances as rows of their own
};

// The order is part of the tests: index 0 must stay the version without rows for encumbrances, and
// 1 and 2 the ones with them, since cases and expected texts below pick their version by these
// indexes.
const V02Version kVersions[] = {
    {"FCDR_12_02", "T4REESTR39vFCDR_12_02Unloder", 17, false},
    {"FCDR_13_01", "T4REESTR39vFCDR_13_01Unloder", 18, true},
    {"FCDR_17_02", "T4REESTR39vFCDR_17_02Unloder", 44, true},
};

// The repeated letter takes two bytes in UTF-8, so 254 of them are 508 bytes. A limit counted in
// bytes would refuse the texts of allowed length.
QString Repeat_ReestrInstructionV02Test(int count)
{
    return QString(count, QChar(0x416)); // lengths count characters, not bytes
}

// The encumbrances of a transit version with their pledgees' documents, as
// one text without ids.
const char kBlocks[] =
    "select coalesce(string_agg(format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s [%s]', b.block_type_code, "
    "b.block_type_narrative, b.restrictions, b.code, b.organization, b.account_type, b.narrative, b.person_name, "
    "b.person_short_name, b.person_ogrn, b.country, b.postal_index, b.address, b.individual_or_entity, "
    "(select string_agg(format('%s/%s/%s/%s/%s/%s/%s/%s', d.id_type, d.doc_id, d.doc_date::date, d.org, d.doc_ser, "
    "d.narrative, d.doc_type_name, d.doc_place), ';' order by d.ident_doc_id) from pg_ident_docs d "
    "where d.ol_blocked_id = b.ol_block_type_id)), ' # ' order by b.ol_block_type_id), '') "
    "from block_type b where b.tranzit_doc_id = ?";

} // namespace

// Fixture for descriptor 600. It readies the database for the unloaders, builds source documents
// with known encumbrances, and puts a registry port in place for the test that copies. Ids for the
// rows it inserts come from the m_nextId counter shared with the helpers of the base class.
class ReestrInstructionV02Test : public ReestrTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the statements below need what it sets up.
        ReestrTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the statements below would still run, on a fixture that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // the body is the unloaders', not a statement of the descriptor's own
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 600 and sql_type = 'XML'"));
        // Done in SetUp, before a test adds its documents, so that whatever a test writes or loads
        // already meets the changed template row.
        Bound(QStringLiteral("update xml_templates set xml_template = 'doc_unloader' "
                             "where xml_template_name = 'INSTRUCTION_TO_DELIVER_V02'"));
        // the schema cache writes its files under the program's temporary folder
    }
    void TearDown() override
    {
        // Most tests install no port, and m_previous is then still null; restoring it regardless
        // would clear the registry of the document model. When a port was installed, it is taken
        // out here while m_port still owns it, so the model is not left pointing at a destroyed
        // object.
        if (m_installed)
            SetUnloaderRegistry(m_previous);
        // Last, in the reverse order of SetUp.
        ReestrTest::TearDown();
    }

    // The document version of descriptor 600 at the format version; one of the
    // test's own when the chain has none.
    int DocVersion(const V02Version& c)
    {
        // An aggregate without matching rows still returns one row holding null, which coalesce
        // turns into 0. With several matches min makes the choice the same on each run.
        const int found = Bound(QStringLiteral("select coalesce(min(dv.doc_version_id), 0) from doc_versions dv "
                                               "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id "
                                               "where dv.order_desc_id = 600 and xs.version = ?"),
                                {QLatin1String(c.version)})
                              .toInt();
        // 0 stands for no match, so a real doc_version_id is taken to be nonzero.
        if (found)
            return found;
        // The schema key goes in as xml_schema_id. A later call finds this row by the query above
        // if that schema's version text equals c.version; otherwise it inserts another.
        const int id = ++m_nextId;
        Bound(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (?, 600, ?)"),
              {id, c.schemaKey});
        return id;
    }

    // An instruction of the version with its body, persons, based-on document,
    // owners and second-edition issuer.
    int AddFilled(const V02Version& c, int& version)
    {
        // AddRegistrarDoc sets version through the reference, so it has to come before the two
        // steps that use it.
        const int doc = AddRegistrarDoc(600, DocVersion(c), version);
        FillInstruction(version);
        // An update, so it relies on FillInstruction having made the body row; with no such row it
        // would change nothing and raise no error. The round trip test expects these four values
        // back from the versions that read them.
        Bound(QStringLiteral("update pg_InstToDeliver set fcsm_code = 'F-1', ogrn_code = '1027700000077', "
                             "pif_reg_num = '0001-1', pif_name = 'ПИФ «Рост»' where tranzit_doc_id = ?"),
              {version});
        return doc;
    }

    // A pledge to an entity (with a second registration document when asked),
    // a pledge to an individual, and an arrest with pledge columns that no
    // file carries; the ids of the three rows.
    QVector<int> AddBlocks(int version, bool secondEntityDoc = false)
    {
        // A braced list is evaluated from left to right, so the ids rise in the order pledge to an
        // entity, pledge to an individual, arrest. Blocks() sorts by this id, and the expected
        // texts count on that order.
        const QVector<int> ids{++m_nextId, ++m_nextId, ++m_nextId};
        Bound(QStringLiteral(
                  "insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code, block_type_narrative, "
                  "restrictions, code, organization, account_type, narrative, person_name, person_short_name, "
                  "person_ogrn, country, postal_index, address, individual_or_entity) values "
                  "(?, ?, 'COLO', 'Залог', 'Без права голоса', 'P-1', 'ORG1', '02', 'Счет залогодержателя', "
                  "'ООО «Залог & Ко»', 'Залог', '1027700000099', 'RU', '101000', 'Москва', 'LEGL'), "
                  "(?, ?, 'COLI', 'Последующий залог', null, 'P-2', null, null, null, 'Сидоров С. С.', null, null, "
                  "null, null, null, 'INDV'), "
                  "(?, ?, 'BLOK', 'Арест', 'Полный', 'P-3', 'ORG3', '01', null, 'Не пишется', null, null, null, null, "
                  "null, 'LEGL')"),
              {version, ids[0], version, ids[1], version, ids[2]});
        // The date is fixed in the statement, so each call binds nine values: the new id, the
        // owning block, type, number, issuing body, series, narrative, type name and place.
        const QString insert = QStringLiteral(
            "insert into pg_ident_docs (ident_doc_id, ol_blocked_id, id_type, doc_id, doc_date, org, doc_ser, narrative, "
            "doc_type_name, doc_place) values (?, ?, ?, ?, timestamp '2002-03-04 00:00:00', ?, ?, ?, ?, ?)");
        // An entity's document keeps the name of its type in doc_type_name and leaves narrative
        // null; the individual's document below does the reverse. The nulls are typed as strings,
        // so they are bound as text nulls.
        Bound(insert, {++m_nextId, ids[0], QStringLiteral("OGRN"), QStringLiteral("1027700000099"),
                       QStringLiteral("ИФНС № 5"), QStringLiteral("77"), QVariant(QMetaType(QMetaType::QString)),
                       QStringLiteral("Свидетельство"), QVariant(QMetaType(QMetaType::QString))});
        // Inserted after the first document and so with a higher id. That makes the OGRN document
        // the first one wherever documents are ordered by ident_doc_id.
        if (secondEntityDoc)
            Bound(insert, {++m_nextId, ids[0], QStringLiteral("INN"), QStringLiteral("7700000099"),
                           QStringLiteral("ИФНС № 6"), QVariant(QMetaType(QMetaType::QString)),
                           QVariant(QMetaType(QMetaType::QString)), QStringLiteral("Свидетельство ИНН"),
                           QVariant(QMetaType(QMetaType::QString))});
        // The passport belongs to the second block. The arrest gets no document, so its brackets
        // in Blocks() stay empty.
        Bound(insert, {++m_nextId, ids[1], QStringLiteral("PASS"), QStringLiteral("654321"), QStringLiteral("ОВД"),
                       QStringLiteral("45 01"), QStringLiteral("Паспорт"), QVariant(QMetaType(QMetaType::QString)),
                       QStringLiteral("Москва")});
        return ids;
    }

    // The text is empty when the version has no rows. Null and empty columns look alike in it,
    // since format prints a null under %s as nothing, and a block without documents ends in "[]".
    QString Blocks(int version) { return Bound(QLatin1String(kBlocks), {version}).toString(); }

    // Writes with the class named by the caller instead of one chosen from the document, so a
    // document of one version can also be written by the class of another. The file is named after
    // the class, which keeps the outputs of two classes apart.
    QString Unload(const QString& className, int doc)
    {
        const QString file = m_dir.file(className + QStringLiteral(".xml"));
        Unloader(className)->UnloadToFile(doc, file, false);
        return Body(file);
    }

    // A file of the version with the transaction's block types, read by the
    // version's class into the transit version of the document.
    void LoadBlocks(const V02Version& c, const QString& blockTypes, int doc, int version)
    {
        // Both markers are filled by one call of arg, so a percent sign inside the block text
        // would not be taken for a marker. The document and the transit version are passed
        // separately and need not belong together; the length test relies on that.
        Unloader(QLatin1String(c.className))
            ->LoadFromFile(WriteText(QStringLiteral("blocks.xml"),
                                     QStringLiteral("<INSTRUCTION_TO_DELIVER_V02><version>%1</version><header><doc_num>1"
                                                    "</doc_num></header><account_dtls><account_id><id>A-1</id>"
                                                    "</account_id></account_dtls><account_holder><name>Держатель</name>"
                                                    "</account_holder><transaction><transaction_type>DELI"
                                                    "</transaction_type><block_indicator>Yes</block_indicator>%2"
                                                    "</transaction></INSTRUCTION_TO_DELIVER_V02>")
                                         .arg(QLatin1String(c.version), blockTypes)),
                           doc, version);
    }

    // The registry port over the program's registry, for the document manager's copy.
    void InstallRegistry()
    {
        // The model gets a bare pointer, so m_port has to keep the object alive until TearDown has
        // put the previous registry back.
        m_port = MakeUnloaderRegistryPort(UnloaderCollection());
        // Call this once per test: a second call would save the test's own port as the previous
        // registry, and the original would be lost.
        m_previous = SetUnloaderRegistry(m_port.get());
        m_installed = true;
    }

    // A copy of the document as the document manager makes one; its new current version.
    int Copy(int source)
    {
        // The target starts as a plain document row; its version is read only after the copy has
        // run. The order type and the descriptor are constants because the documents copied here
        // are all of descriptor 600.
        const int target = AddDocument(QStringLiteral("TRANZIT"));
        CopyTranzitDoc(source, target, QStringLiteral("4RESTR39"), 600);
        return CurrentVersion(target);
    }

private:
    std::unique_ptr<IUnloaderRegistry> m_port;
    IUnloaderRegistry* m_previous = nullptr;
    // Needed beside m_previous because null can be a genuine previous value and also means that
    // nothing was installed.
    bool m_installed = false;
};

// One path per version: write the rows, check the file against the schema, let the registry pick a
// reader, load into a new document, compare the rows, write again and compare the text. Where a
// version drops a column, the expected value says so.
TEST_F(ReestrInstructionV02Test, EachVersionsFileConformsToItsSchemaLoadsIntoTheSameRowsAndIsWrittenAgainTheSame)
{
    for (const V02Version& c : kVersions) {
        SCOPED_TRACE(c.className);
        int version = 0;
        const int doc = AddFilled(c, version);
        // Added for FCDR_12_02 as well, although its class does not write them: the count of 0
        // below would prove nothing if there were no rows.
        AddBlocks(version);
        const QString first = Write(doc, QStringLiteral("%1-1.xml").arg(QLatin1String(c.className)));
        EXPECT_EQ(SchemaVerdict(first, c.schemaKey), QStringLiteral("(valid)")) << Body(first).toStdString();
        const QString body = Body(first);
        EXPECT_TRUE(body.startsWith(QStringLiteral("<INSTRUCTION_TO_DELIVER_V02><version>%1</version><header>")
                                        .arg(QLatin1String(c.version))))
            << body.toStdString();
        // every version from FCDR_13_01 on writes the encumbrances it reads
        EXPECT_EQ(body.count(QLatin1String("<block_type>")), c.blockTypes ? 3 : 0);

        // FindByFile hands over a reader chosen from the file itself. Checking its class shows
        // that the load goes through the class of the same version, not through a neighbour that
        // happens to read similar files.
        std::unique_ptr<TCustomDocUnloader> reader;
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), QLatin1String(c.className));
        const int loaded = Load(first);
        const int loadedVersion = CurrentVersion(loaded);
        // If the load had ended in the source's own version, the comparisons below would compare
        // rows with themselves and pass.
        ASSERT_NE(loadedVersion, version);
        EXPECT_EQ(Details(loadedVersion), Details(version));
        const QString issuer = QStringLiteral("select concat_ws('|', issuer_code, issuer_name, fcsm_code, ogrn_code, "
                                              "pif_reg_num, pif_name) from pg_InstToDeliver where tranzit_doc_id = ?");
        // concat_ws leaves out nulls together with their separator. So the FCDR_12_02 text stops
        // after the name because its four other columns are null, and the later versions start
        // with the name because issuer_code is null there.
        EXPECT_EQ(Bound(issuer, {loadedVersion}).toString(),
                  c.blockTypes ? QStringLiteral("ПАО \"Эмитент\" & Co|F-1|1027700000077|0001-1|ПИФ «Рост»")
                               : QStringLiteral("ISS-7|ПАО \"Эмитент\" & Co"));
        // the arrest's pledge columns are not written, so not read back
        QString expectedBlocks = Blocks(version);
        // Of the 14 columns of the arrest only the first three and the last survive: eleven
        // separators follow the restrictions, with ten empty columns between them, and then LEGL.
        // The entity mark comes back because a block without pledgee is loaded as an entity's.
        expectedBlocks.replace(QStringLiteral("BLOK|Арест|Полный|P-3|ORG3|01||Не пишется||||||LEGL"),
                               QStringLiteral("BLOK|Арест|Полный|||||||||||LEGL"));
        EXPECT_EQ(Blocks(loadedVersion), c.blockTypes ? expectedBlocks : QString());

        Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {loadedVersion});
        // The second name keeps the first file on disk, which the comparison below reads again.
        const QString second = Write(loaded, QStringLiteral("%1-2.xml").arg(QLatin1String(c.className)));
        // Compared as text, so element order, escaping and left-out elements have to match too. It
        // also shows that a column a version does not read back was not in its first file.
        EXPECT_EQ(Body(second), Body(first));
    }
}

// Each case starts from a valid file and changes one fragment. The changed file has to fail the
// schema check when asked directly and also when loaded, and the failed load must leave the tables
// untouched.
TEST_F(ReestrInstructionV02Test, AFileTheVersionsSchemaRefusesIsRefused)
{
    const struct
    {
        int version; // index in kVersions
        // Has to occur exactly once in the valid body, which is why one case quotes a long stretch
        // that ends in the pledgee's own number.
        const char* from;
        // An empty text removes the fragment, as in the case that drops reg_num.
        QString to;
    } cases[] = {
        // the FCDR_12_02 file knows one encumbrance at most, without restrictions
        {0, "<block_indicator>No</block_indicator>",
         QStringLiteral("<block_indicator>Yes</block_indicator><block_type><block_type_code>BLOK</block_type_code>"
                        "</block_type><block_type><block_type_code>ARST</block_type_code></block_type>")},
        {0, "<block_indicator>No</block_indicator>",
         QStringLiteral("<block_indicator>Yes</block_indicator><block_type><block_type_code>BLOK</block_type_code>"
                        "<restrictions>Полный</restrictions></block_type>")},
        {1, "<block_type_code>COLO</block_type_code>", QStringLiteral("<block_type_code>COLOR</block_type_code>")},
        {1, "<restrictions>Полный</restrictions>", QStringLiteral("<restrictions>%1</restrictions>").arg(Repeat_ReestrInstructionV02Test(513))},
        // a registration document of the pledgee without its number
        {2, "<reg_num>1027700000099</reg_num>", QString()},
        {2, "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN"
            "</entity_reg_doc_type_code><narrative>Свидетельство</narrative></reg_doc_type><reg_num>1027700000099",
         QStringLiteral("<individual_or_entity>FIRM</individual_or_entity><entity_reg_dtls><reg_doc_type>"
                        "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code><narrative>Свидетельство</narrative>"
                        "</reg_doc_type><reg_num>1027700000099")},
        {2, "<doc_num>654321</doc_num>", QStringLiteral("<doc_num>%1</doc_num>").arg(QString(41, QLatin1Char('9')))},
    };
    // Set before the loop, so the valid file is loaded under the same check as the changed one,
    // and its acceptance shows that the later refusal comes from the change.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QStringLiteral("YES"));
    for (const auto& c : cases) {
        const V02Version& v = kVersions[c.version];
        SCOPED_TRACE(testing::Message() << v.version << " " << c.from);
        int version = 0;
        const int doc = AddFilled(v, version);
        AddBlocks(version);
        const QString file = Write(doc, QStringLiteral("valid.xml"));
        // the loader checks a received file against its version's schema
        EXPECT_EQ(ErrorOf([&] { Load(file); }), QStringLiteral("(no error)"));
        QString body = Body(file);
        // Without a match the replacement would do nothing and the file would stay valid; with two
        // matches it would change more than the case describes. Either way the case would test
        // something else, so it stops here.
        ASSERT_EQ(body.count(QString::fromUtf8(c.from)), 1) << body.toStdString();
        body.replace(QString::fromUtf8(c.from), c.to);
        const QString changed = WriteText(QStringLiteral("changed.xml"), body);
        EXPECT_NE(SchemaVerdict(changed, v.schemaKey), QStringLiteral("(valid)"));
        // Taken after the valid load, whose new rows would otherwise count as a difference. The
        // digest of the two encumbrance tables is joined to the text of Written(), so a block or a
        // pledgee document left by the refused load shows up.
        const QString before = Written() + TablesDigest({"block_type", "pg_ident_docs"});
        const QString error = ErrorOf([&] { Load(changed); });
        // Only the opening of the message is compared; the text after it may differ from case to
        // case.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату.")))
            << error.toStdString();
        EXPECT_EQ(Written() + TablesDigest({"block_type", "pg_ident_docs"}), before);
    }
    // the root of the second edition is unknown to the versions before FCDR_12_02
    int version = 0;
    // Here the schema is asked directly and nothing is loaded. Only the version text is changed,
    // so the body is otherwise the one FCDR_12_02 writes.
    const int doc = AddFilled(kVersions[0], version);
    QString body = Body(Write(doc, QStringLiteral("v12_02.xml")));
    body.replace(QLatin1String("<version>FCDR_12_02</version>"), QLatin1String("<version>FCDR_2012_01</version>"));
    EXPECT_NE(SchemaVerdict(WriteText(QStringLiteral("v12_01.xml"), body), 16), QStringLiteral("(valid)"));
}

TEST_F(ReestrInstructionV02Test, EveryEncumbranceBecomesARowInDocumentOrderAndOneWithoutPledgeeIsAnEntitys)
{
    // Three blocks that differ in how much they carry: no pledgee, a full pledgee with a document,
    // and a pledgee with a name alone. The apostrophes in the names and in the issuing body must
    // arrive unchanged in the rows.
    const QString blocks = QStringLiteral(
        "<block_type><block_type_code>BLOK</block_type_code><narrative>Арест</narrative><restrictions>Полный"
        "</restrictions></block_type>"
        "<block_type><block_type_code>COLI</block_type_code><pledgee_info><account_dtls_v02><account_id><id>P-2</id>"
        "<issuer>ORG2</issuer></account_id><account_type><account_type_code>02</account_type_code><narrative>Счет"
        "</narrative></account_type></account_dtls_v02><pledgee><name>Д'Артаньян</name><short_name>Д'А</short_name>"
        "<ogrn>1027700000055</ogrn><address><partad><country>RU</country><index>190000</index><address>СПб"
        "</address></partad></address><individual_or_entity>INDV</individual_or_entity><individual_document>"
        "<doc_type><individual_document_type_code>PASS</individual_document_type_code><narrative>Паспорт</narrative>"
        "</doc_type><doc_ser>40 02</doc_ser><doc_num>111222</doc_num><doc_date>1999-12-31</doc_date><org>ОВД 'Центр'"
        "</org><place>СПб</place></individual_document></pledgee></pledgee_info></block_type>"
        "<block_type><block_type_code>COLO</block_type_code><narrative>Залог</narrative><pledgee_info><pledgee>"
        "<name>Банк</name></pledgee></pledgee_info></block_type>");
    for (const V02Version& c : {kVersions[1], kVersions[2]}) {
        SCOPED_TRACE(c.className);
        int version = 0;
        // No FillInstruction here, so the rows compared below come from the loaded file alone.
        const int doc = AddRegistrarDoc(600, DocVersion(c), version);
        LoadBlocks(c, blocks, doc, version);
        // The third block names no kind of pledgee and still ends in LEGL, as does the first,
        // which has no pledgee at all; INDV appears only where the file says so. In the passport
        // the empty place between two slashes is doc_type_name, since an individual's type name
        // goes to narrative.
        EXPECT_EQ(Blocks(version),
                  QStringLiteral("BLOK|Арест|Полный|||||||||||LEGL [] # "
                                 "COLI|||P-2|ORG2|02|Счет|Д'Артаньян|Д'А|1027700000055|RU|190000|СПб|INDV "
                                 "[PASS/111222/1999-12-31/ОВД 'Центр'/40 02/Паспорт//СПб] # "
                                 "COLO|Залог||||||Банк||||||LEGL []"));
        // the encumbrances are rows of their own, not the body's
        EXPECT_EQ(Bound(QStringLiteral("select coalesce(block_type, '-') from pg_InstToDeliver where tranzit_doc_id = ?"),
                        {version})
                      .toString(),
                  QStringLiteral("-"));
    }
    // the FCDR_12_02 class reads the first encumbrance into the body row
    int version = 0;
    const int doc = AddRegistrarDoc(600, DocVersion(kVersions[0]), version);
    // The same three blocks as above: the second and third leave no trace in the rows, and the
    // load raises no error over them.
    LoadBlocks(kVersions[0], blocks, doc, version);
    EXPECT_EQ(Blocks(version), QString());
    // Joining with || gives null as soon as one side is null, so the match also shows that both
    // columns were filled.
    EXPECT_EQ(Bound(QStringLiteral("select block_type || '|' || block_type_narrative from pg_InstToDeliver "
                                   "where tranzit_doc_id = ?"),
                    {version})
                  .toString(),
              QStringLiteral("BLOK|Арест"));
}

TEST_F(ReestrInstructionV02Test, OnlyAPledgeIsWrittenWithItsPledgeeAndAPledgeeWithTwoDocumentsWithTheFirst)
{
    int version = 0;
    const int doc = AddFilled(kVersions[1], version);
    // With the second registration document, so that there is one for the writer to leave out.
    AddBlocks(version, true);
    // Shows where the columns go for an entity: doc_type_name becomes the narrative of the
    // document type, doc_ser the reg_doc_part and doc_date the date_of_incorporation. The
    // ampersand of the name has to be escaped.
    const QString colo = QStringLiteral(
        "<block_type><block_type_code>COLO</block_type_code><narrative>Залог</narrative><restrictions>Без права голоса"
        "</restrictions><pledgee_info><account_dtls_v02><account_id><id>P-1</id><issuer>ORG1</issuer></account_id>"
        "<account_type><account_type_code>02</account_type_code><narrative>Счет залогодержателя</narrative>"
        "</account_type></account_dtls_v02><pledgee><name>ООО «Залог &amp; Ко»</name><short_name>Залог</short_name>"
        "<ogrn>1027700000099</ogrn><address><partad><country>RU</country><index>101000</index><address>Москва"
        "</address></partad></address><individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
        "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code><narrative>Свидетельство</narrative></reg_doc_type>"
        "<reg_num>1027700000099</reg_num><reg_doc_part>77</reg_doc_part><date_of_incorporation>2002-03-04"
        "</date_of_incorporation><reg_org>ИФНС № 5</reg_org></entity_reg_dtls></pledgee></pledgee_info></block_type>");
    // Null columns leave no empty elements: this block has no restrictions, issuer, account type,
    // short name, OGRN or address. For an individual the narrative of the document type comes from
    // the narrative column.
    const QString coli = QStringLiteral(
        "<block_type><block_type_code>COLI</block_type_code><narrative>Последующий залог</narrative><pledgee_info>"
        "<account_dtls_v02><account_id><id>P-2</id></account_id></account_dtls_v02><pledgee><name>Сидоров С. С.</name>"
        "<individual_or_entity>INDV</individual_or_entity><individual_document><doc_type>"
        "<individual_document_type_code>PASS</individual_document_type_code><narrative>Паспорт</narrative></doc_type>"
        "<doc_ser>45 01</doc_ser><doc_num>654321</doc_num><doc_date>2002-03-04</doc_date><org>ОВД</org><place>Москва"
        "</place></individual_document></pledgee></pledgee_info></block_type>");
    // any other code: no pledge, though the row has one
    const QString blok = QStringLiteral("<block_type><block_type_code>BLOK</block_type_code><narrative>Арест</narrative>"
                                        "<restrictions>Полный</restrictions></block_type><settlement_amount>");
    // Both classes write the same document, which was made for FCDR_13_01, and the same text is
    // expected of them.
    for (const char* className : {kVersions[1].className, kVersions[2].className}) {
        const QString body = Unload(QLatin1String(className), doc);
        // The parts are joined into one search text, so the blocks must follow the indicator
        // directly, in id order and with nothing between them. The settlement_amount tag at the
        // end shows that the arrest closes without a pledgee and that no further block follows.
        EXPECT_TRUE(body.contains(QStringLiteral("<block_indicator>No</block_indicator>") + colo + coli + blok))
            << className << "\n" << body.toStdString();
        // The angle brackets matter: the digits 7700000099 also occur inside the OGRN number
        // 1027700000099, so a search for the bare digits would find them in a correct file.
        EXPECT_FALSE(body.contains(QLatin1String(">7700000099<"))) << className;
    }

    // both registration documents of a received file are kept
    const QString twoDocs = QStringLiteral(
        "<block_type><block_type_code>COLO</block_type_code><pledgee_info><pledgee><individual_or_entity>LEGL"
        "</individual_or_entity><entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code>"
        "<narrative>Свидетельство</narrative></reg_doc_type><reg_num>1027700000099</reg_num><reg_doc_part>77"
        "</reg_doc_part><date_of_incorporation>2002-03-04</date_of_incorporation><reg_org>ИФНС № 5</reg_org>"
        "</entity_reg_dtls><entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>INN</entity_reg_doc_type_code>"
        "</reg_doc_type><reg_num>7700000099</reg_num><date_of_incorporation>2003-04-05</date_of_incorporation>"
        "<reg_org>ИФНС № 6</reg_org></entity_reg_dtls></pledgee></pledgee_info></block_type>");
    int loaded = 0;
    const int loadedDoc = AddRegistrarDoc(600, DocVersion(kVersions[1]), loaded);
    LoadBlocks(kVersions[1], twoDocs, loadedDoc, loaded);
    // The documents keep the order of the file. The second has no series and no type name, so four
    // slashes in a row follow its issuing body: series, narrative, type name and place are all
    // empty.
    EXPECT_EQ(Blocks(loaded), QStringLiteral("COLO|||||||||||||LEGL [OGRN/1027700000099/2002-03-04/ИФНС № 5/77//"
                                             "Свидетельство/;INN/7700000099/2003-04-05/ИФНС № 6////]"));
}

// Each limit is tried at its last allowed length and one character above, for an entity's and for
// an individual's document. The limit depends on the kind of the document passed to the load, not
// on the file.
TEST_F(ReestrInstructionV02Test, APledgeeDocumentsNarrativeIsLimitedTo60CharactersForOrdersAnd254Otherwise)
{
    const QString entity = QStringLiteral(
        "<block_type><block_type_code>COLO</block_type_code><pledgee_info><pledgee><individual_or_entity>LEGL"
        "</individual_or_entity><entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code>"
        "<narrative>%1</narrative></reg_doc_type><reg_num>1</reg_num><date_of_incorporation>2001-01-01"
        "</date_of_incorporation><reg_org>ИФНС</reg_org></entity_reg_dtls></pledgee></pledgee_info></block_type>");
    const QString individual = QStringLiteral(
        "<block_type><block_type_code>COLI</block_type_code><pledgee_info><pledgee><individual_or_entity>INDV"
        "</individual_or_entity><individual_document><doc_type><individual_document_type_code>PASS"
        "</individual_document_type_code><narrative>%1</narrative></doc_type><doc_num>1</doc_num><doc_date>2001-01-01"
        "</doc_date><org>ОВД</org></individual_document></pledgee></pledgee_info></block_type>");
    const struct
    {
        const char* kind;
        int length;
        bool refused;
    } cases[] = {{"ORDER", 60, false}, {"ORDER", 61, true}, {"TRANZIT", 254, false}, {"TRANZIT", 255, true}};
    // The inner loop pairs each file with the path the error names and the column the text ends up
    // in: doc_type_name for an entity, narrative for an individual.
    for (const auto& c : cases)
        for (const auto& [pledgee, path, column] :
             {std::tuple{entity, "reg_doc_type/narrative", "doc_type_name"}, std::tuple{individual, "doc_type/narrative", "narrative"}}) {
            SCOPED_TRACE(testing::Message() << c.kind << " " << c.length << " " << path);
            int version = 0;
            // Only the version is used from this call. The rows are loaded under it, while the
            // document handed to the loader is the one made next, whose kind selects the limit.
            AddRegistrarDoc(600, DocVersion(kVersions[1]), version);
            const int doc = AddDocument(QLatin1String(c.kind));
            const QString file = pledgee.arg(Repeat_ReestrInstructionV02Test(c.length));
            const QString error = ErrorOf([&] { LoadBlocks(kVersions[1], file, doc, version); });
            const int limit = QLatin1String(c.kind) == QLatin1String("ORDER") ? 60 : 254;
            // The path is filled in before the number. For an ORDER with 61 characters in an
            // entity's document the message names reg_doc_type/narrative and 60.
            EXPECT_EQ(error, c.refused ? QStringLiteral("Количество символов в поле %1 превышает максимально допустимое "
                                                        "значение %2")
                                             .arg(QLatin1String(path))
                                             .arg(limit)
                                       : QStringLiteral("(no error)"));
            if (!c.refused) {
                // Shows that a text at the limit is stored whole and not cut: length counts
                // characters, as the limit does. The column name is put into the text because an
                // identifier cannot be bound as a parameter.
                EXPECT_EQ(Bound(QStringLiteral("select length(d.%1) from pg_ident_docs d join block_type b "
                                               "on b.ol_block_type_id = d.ol_blocked_id where b.tranzit_doc_id = ?")
                                    .arg(QLatin1String(column)),
                                {version})
                              .toInt(),
                          c.length);
            }
        }
}

// Checks that the copy has the same content under ids of its own. Owners are checked through the
// counter that gives their ids, blocks and their documents by comparing the ids of source and
// copy.
TEST_F(ReestrInstructionV02Test, ACopyHasEveryRowUnderNewIdsWithTheOwnersNumberedAsTheLoadNumbersThem)
{
    // Must come before the first Copy, which reaches the unloaders through the document model's
    // registry. Once is enough for all versions of the loop.
    InstallRegistry();
    for (const V02Version& c : kVersions) {
        SCOPED_TRACE(c.className);
        int version = 0;
        const int source = AddFilled(c, version);
        const QVector<int> sourceBlocks = AddBlocks(version, true);
        // Asking for an id also uses it up, so this call and the one after the copy enclose the
        // ids handed out in between. If this gives 10, the two owners get 11 and 12 and the second
        // call gives 13.
        const int ownerIdBefore = GetCounterList()->GetNextID(QStringLiteral("OWNER_ID"));
        const int copied = Copy(source);
        const int ownerIdAfter = GetCounterList()->GetNextID(QStringLiteral("OWNER_ID"));

        EXPECT_EQ(Details(copied), Details(version));
        // the owners take the ids the load gives them, one each, none of the source's
        EXPECT_EQ(ownerIdAfter - ownerIdBefore, 3);
        // The strict bounds leave out an owner whose id did not come from the counter during this
        // copy, and the joined text would then be short of a name.
        EXPECT_EQ(Bound(QStringLiteral("select string_agg(owner, ',' order by id) from pg_owners where tranzit_doc_id = ? "
                                       "and id > ? and id < ?"),
                        {copied, ownerIdBefore, ownerIdAfter})
                      .toString(),
                  QStringLiteral("Владелец 1,Владелец 2"));

        // The class of FCDR_12_02 copies no encumbrance rows although the source has three, so the
        // id checks below have nothing to compare.
        if (!c.blockTypes) {
            EXPECT_EQ(Blocks(copied), QString());
            continue;
        }
        // Blocks() shows no ids, so equal texts mean equal content and order; whether the ids are
        // new is checked separately below.
        EXPECT_EQ(Blocks(copied), Blocks(version));
        // new block ids, and the copied documents belong to the copied blocks
        const QString sourceIds = QStringLiteral("%1,%2,%3").arg(sourceBlocks[0]).arg(sourceBlocks[1]).arg(sourceBlocks[2]);
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from block_type where tranzit_doc_id = ? "
                                       "and ol_block_type_id in (%1)")
                            .arg(sourceIds),
                        {copied})
                      .toInt(),
                  0);
        // The source has three documents, two for the entity and one for the individual, so with
        // the copy there are six. Six distinct ids among them mean that none is shared.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) || '/' || count(distinct d.ident_doc_id) from pg_ident_docs d "
                                       "join block_type b on b.ol_block_type_id = d.ol_blocked_id "
                                       "where b.tranzit_doc_id in (?, ?)"),
                        {copied, version})
                      .toString(),
                  QStringLiteral("6/6"));
        // The total of six would also come out if the copied documents hung on the source's
        // blocks. That the source's blocks still have exactly three shows that the other three
        // belong to the copied blocks.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from pg_ident_docs where ol_blocked_id in (%1)").arg(sourceIds))
                      .toInt(),
                  3);
    }
}
