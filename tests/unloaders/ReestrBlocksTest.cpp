// The shared blocks of the registrar documents as the format versions write
// and read them: header, persons, transaction, statement, confirmation and
// additional information, and the refusals that leave the rows as they were.

#include "ReestrTestSupport.h"

#include "unloaders/registrar/ReestrDeliveryUnloaders.h"

#include <QFile>

namespace {

// Gives the length tests a value of an exact size: Repeat(60) just fits a limit of 60 and
// Repeat(61) is one character over it.
QString Repeat(int count)
{
    return QString(count, QChar(0x416)); // a Cyrillic letter: lengths count characters, not bytes
}

int Occurrences(const QString& text, const QString& part)
{
    return int(text.count(part));
}

} // namespace

// Adds helpers for tests that name the unloader class themselves. The inherited Write and Load
// take no class name, so they serve the tests in which the class is not the point.
class ReestrBlocksTest : public ReestrTest
{
protected:
    // The document written by the class; the file's text without declaration.
    QString Unload(const QString& className, int doc)
    {
        // The class name is also the file name, so two classes never share an output, while
        // repeated unloads by one class within a test go to the same path.
        const QString file = m_dir.file(className + QStringLiteral(".xml"));
        Unloader(className)->UnloadToFile(doc, file, false);
        return Body(file);
    }

    // The file of the body loaded by the class into the transit version's rows of a new document of the kind.
    void LoadInto(const QString& className, const QString& body, int doc, int version)
    {
        // The document and the transit version are passed separately: the persons and instruction
        // rows are keyed by the version, while the document is what the load is made for. The
        // tests below read back by version.
        Unloader(className)->LoadFromFile(WriteText(QStringLiteral("load.xml"), body), doc, version);
    }

    // Reads one value as text. The SQL must have exactly one placeholder, since a single id is
    // bound; a query that needs the id twice has to take it from its outer row.
    QString Row(const QString& sql, int id) { return Bound(sql, {id}).toString(); }

    // A version-1.1 instruction around the holder's account_holder element.
    static QString InstructionWithHolder(const QString& holder, const QString& transaction = QString())
    {
        // Both parts go in with one arg call, so a percent sign and digit inside the holder text
        // would not be taken for the second placeholder. Without a transaction an empty
        // transaction element remains. The apostrophes in both names are deliberate test data:
        // they must reach the tables unchanged.
        return QStringLiteral("<INSTRUCTION_TO_DELIVER><version>1.1</version><issuer><id><id>ISS</id></id><name>Эмитент's"
                              "</name></issuer><account_dtls><account_id><id>A-1</id></account_id></account_dtls>"
                              "<account_holder><name>О'Нил</name>%1</account_holder><transaction>%2</transaction>"
                              "</INSTRUCTION_TO_DELIVER>")
            .arg(holder, transaction);
    }
};

// Runs each class on a freshly filled document and compares the beginning of the body, the
// placeholders for absent identifiers and the tag of the registration document's type. The first
// two classes write version="2" on the root and 1 in the version element; the others have a bare
// root and their whole version in the element.
TEST_F(ReestrBlocksTest, TheVersionGoesIntoTheRootAttributeOrTheVersionElementAndUkwnStandsForMissingIdsUntil1_2)
{
    const struct
    {
        int orderDescId;
        const char* className;
        bool request;
        const char* start;
        // True where an absent identifier or account issuer is written as UKWN; false where the
        // text must not occur anywhere in the document.
        bool ukwn;
        // The element around the registration document's type code: entity_reg_doc_code in the two
        // classes with the root attribute, entity_reg_doc_type_code in the rest.
        const char* regDocTag;
    } cases[] = {
        {126, "TREESTR01Unloder", false, "<INSTRUCTION_TO_DELIVER version=\"2\"><version>1</version><header>", true,
         "entity_reg_doc_code"},
        {127, "TREESTR02Unloder", true, "<REQUEST_FOR_STATEMENT version=\"2\"><version>1</version><header>", true,
         "entity_reg_doc_code"},
        {139, "TREESTR01v1_1Unloder", false, "<INSTRUCTION_TO_DELIVER><version>1.1</version><header>", true,
         "entity_reg_doc_type_code"},
        {140, "TREESTR02v1_1Unloder", true, "<REQUEST_FOR_STATEMENT><version>1.1</version><header>", true,
         "entity_reg_doc_type_code"},
        {139, "TREESTR01v1_2Unloder", false, "<INSTRUCTION_TO_DELIVER><version>1.2</version><header>", false,
         "entity_reg_doc_type_code"},
        {140, "TREESTR02v2_0Unloder", true, "<REQUEST_FOR_STATEMENT><version>2.0</version><header>", false,
         "entity_reg_doc_type_code"},
        {139, "TREESTR01vFRD_07_01Unloder", false, "<INSTRUCTION_TO_DELIVER><version>FRD_07_01</version><header>",
         false, "entity_reg_doc_type_code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        int version = 0;
        // Returns the document's id and sets version to the id of its transit version. The rows
        // are filled and changed by version, but the unload is asked for by document, so the two
        // must not be swapped.
        const int doc = AddRegistrarDoc(c.orderDescId, 0, version);
        if (c.request)
            FillRequest(version, QStringLiteral("HOLD"));
        else
            FillInstruction(version);
        const QString body = Unload(QLatin1String(c.className), doc);
        // Comparing the start of the body, not searching in it, also proves that nothing stands
        // between the root, the version and the header.
        EXPECT_TRUE(body.startsWith(QLatin1String(c.start))) << body.left(120).toStdString();
        // the person without an identifier (the counterparty "R", the requesting "D")
        EXPECT_EQ(body.contains(QLatin1String("<account_holder><id><id>UKWN</id><issuer>UKWN</issuer></id><name>")), c.ukwn);
        // The closing account_id tag ties this placeholder to an account's issuer, apart from the
        // holder's identifier checked above.
        EXPECT_EQ(body.contains(QLatin1String("<issuer>UKWN</issuer></account_id>")), c.ukwn);
        // The two checks above look at known places; this one makes sure that no placeholder turns
        // up in any other part of the document.
        if (!c.ukwn) {
            EXPECT_FALSE(body.contains(QLatin1String("UKWN")));
        }
        // One arg call replaces both %1, the opening and the closing tag.
        EXPECT_TRUE(body.contains(QStringLiteral("<reg_doc_type><%1>OGRN</%1>").arg(QLatin1String(c.regDocTag))));
    }
}

// The instruction is complete at first and then broken in one person's row: the row is deleted,
// its kind is the unknown word FIRM, or its kind is NULL. The unload must name the person type in
// its message and leave no file behind.
TEST_F(ReestrBlocksTest, APersonMissingOrOfNoKindStopsTheUnloadBeforeAnyFileIsWritten)
{
    const struct
    {
        const char* change;
        const char* message;
    } cases[] = {
        {"delete from pg_person_dtl_info where tranzit_doc_id = ? and person_type = 'R'",
         "Неправильно сформирован документ, нет описания лица типа [R] в таблице [pg_person_dtl_info]"},
        {"update pg_person_dtl_info set firm_or_person = 'FIRM' where tranzit_doc_id = ? and person_type = 'R'",
         "Не указан тип лица [R] в таблице [pg_person_dtl_info]"},
        {"update pg_person_dtl_info set firm_or_person = null where tranzit_doc_id = ? and person_type = 'S'",
         "Не указан тип лица [S] в таблице [pg_person_dtl_info]"},
    };
    // Numbers the output files, so that a file left by one case could not be mistaken for the
    // output of the next.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        int version = 0;
        const int doc = AddRegistrarDoc(139, 1, version);
        FillInstruction(version);
        // The change has to follow the filling, because it alters or deletes rows that the filling
        // inserted.
        Bound(QLatin1String(c.change), {version});
        const QString file = m_dir.file(QStringLiteral("refused%1.xml").arg(++n));
        // ErrorOf turns the thrown error into its message, so the exact text is compared; a call
        // that succeeds gives "(no error)".
        EXPECT_EQ(ErrorOf([&] { Unloader(QStringLiteral("TREESTR01v1_1Unloder"))->UnloadToFile(doc, file, false); }),
                  QString::fromUtf8(c.message));
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// The holder (type S) is an entity and gets a third registration document here; the counterparty
// (type R) is an individual and gets a second. Both are added last, so they come after the
// documents of the filled instruction.
TEST_F(ReestrBlocksTest, AnEntityWritesEveryRegistrationDocumentInIdOrderAnIndividualItsFirst)
{
    int version = 0;
    const int doc = AddRegistrarDoc(139, 1, version);
    FillInstruction(version);
    const int holder = Bound(QStringLiteral("select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = ? "
                                            "and person_type = 'S'"),
                             {version})
                           .toInt();
    AddRegDoc(holder, QStringLiteral("S"), QStringLiteral("KPP"), QStringLiteral("770001001"));
    const int counterparty = Bound(QStringLiteral("select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = ? "
                                                  "and person_type = 'R'"),
                                   {version})
                                 .toInt();
    // This later document must not appear: the count of one individual_document and the PASS code
    // below show that the counterparty's earlier document was chosen.
    AddRegDoc(counterparty, QStringLiteral("R"), QStringLiteral("MILI"), QStringLiteral("999"));
    // a document of the holder's kind "S" under the counterparty's id is not the counterparty's
    AddRegDoc(counterparty, QStringLiteral("S"), QStringLiteral("XXXX"), QStringLiteral("000"));

    const QString body = Unload(QStringLiteral("TREESTR01v1_1Unloder"), doc);
    // Two documents come with the filled instruction and the KPP is the third. The individual's
    // papers use another element, so they do not add to this count.
    EXPECT_EQ(Occurrences(body, QStringLiteral("<entity_reg_dtls>")), 3);
    const qsizetype ogrn = body.indexOf(QLatin1String("<reg_num>1027700000001</reg_num>"));
    const qsizetype inn = body.indexOf(QLatin1String("<reg_num>7700000001</reg_num>"));
    const qsizetype kpp = body.indexOf(QLatin1String("<reg_num>770001001</reg_num>"));
    // indexOf gives -1 for absent text. Requiring the first position to be at least 0 and the
    // others to increase therefore proves both that all three numbers are there and that they are
    // in order.
    EXPECT_TRUE(ogrn >= 0 && ogrn < inn && inn < kpp) << body.toStdString();
    EXPECT_EQ(Occurrences(body, QStringLiteral("<individual_document>")), 1);
    EXPECT_TRUE(body.contains(QLatin1String("<individual_document_type_code>PASS</individual_document_type_code>")));
    // The row with this code has the counterparty's person id but another person type, so the
    // documents must be selected by both; the id alone would let it in.
    EXPECT_FALSE(body.contains(QLatin1String("XXXX")));
}

// The holder here has registration details but no individual_or_entity element. The load takes it
// for an entity (LEGL) and passes over the details, whereas the narrative test below states LEGL
// explicitly and does get its document stored.
TEST_F(ReestrBlocksTest, AHolderWithoutItsKindIsStoredAsAnEntityWithoutRegistrationDocuments)
{
    int version = 0;
    const int doc = AddRegistrarDoc(139, 1, version);
    LoadInto(QStringLiteral("TREESTR01v1_1Unloder"),
             InstructionWithHolder(QStringLiteral("<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN"
                                                  "</entity_reg_doc_type_code></reg_doc_type><reg_num>1</reg_num>"
                                                  "<date_of_incorporation>2001-01-01</date_of_incorporation>"
                                                  "<reg_org>ИФНС</reg_org></entity_reg_dtls>")),
             doc, version);
    // string_agg over all persons of the version also shows that the holder is the sole person
    // stored: a second row would lengthen the text.
    EXPECT_EQ(Row(QStringLiteral("select string_agg(person_type || ':' || firm_or_person || ':' || person_name, ',') "
                                 "from pg_person_dtl_info where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("S:LEGL:О'Нил"));
    // The registration documents have no version of their own, so they are reached through the
    // person they belong to.
    EXPECT_EQ(Row(QStringLiteral("select count(*) from person_reg_docs d join pg_person_dtl_info p "
                                 "on p.person_dtl_id = d.person_id where p.tranzit_doc_id = ?"),
                  version),
              QStringLiteral("0"));
    EXPECT_EQ(Row(QStringLiteral("select issuer_code || '|' || issuer_name from pg_InstToDeliver where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("ISS|Эмитент's"));
}

// The limit depends on the kind of the document loaded, not on the format: the same class and the
// same XML take 60 characters for ORDER and 254 for TRANZIT. Each limit is tried at its last
// accepted length and one above it.
TEST_F(ReestrBlocksTest, ARegistrationNarrativeIsLimitedTo60CharactersForOrdersAnd254Otherwise)
{
    const struct
    {
        const char* kind;
        int length;
        const char* error;
    } cases[] = {
        {"ORDER", 60, "(no error)"},
        {"ORDER", 61, "Количество символов в поле reg_doc_type/narrative превышает максимально допустимое значение 60"},
        {"TRANZIT", 254, "(no error)"},
        {"TRANZIT", 255, "Количество символов в поле reg_doc_type/narrative превышает максимально допустимое значение 254"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        int version = 0;
        // Called for the transit version alone, so its returned document is ignored. The load is
        // then given that version with another document, whose kind is the one under test.
        AddRegistrarDoc(139, 1, version);
        const int doc = AddDocument(QLatin1String(c.kind));
        const QString holder = QStringLiteral("<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls>"
                                              "<reg_doc_type><entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code>"
                                              "<narrative>%1</narrative></reg_doc_type><reg_num>1</reg_num>"
                                              "<date_of_incorporation>2001-01-01</date_of_incorporation>"
                                              "<reg_org>ИФНС</reg_org></entity_reg_dtls>")
                                   .arg(Repeat(c.length));
        EXPECT_EQ(ErrorOf([&] { LoadInto(QStringLiteral("TREESTR01v1_1Unloder"), InstructionWithHolder(holder), doc, version); }),
                  QString::fromUtf8(c.error));
        // Only an accepted load has a stored row to measure. The SQL length function counts
        // characters, so 60 Cyrillic letters give 60 although they take more bytes, and a silent
        // cut would show here.
        if (QString::fromUtf8(c.error) == QLatin1String("(no error)")) {
            EXPECT_EQ(Row(QStringLiteral("select length(d.doc_type_name) from person_reg_docs d join pg_person_dtl_info p "
                                         "on p.person_dtl_id = d.person_id where p.tranzit_doc_id = ?"),
                          version),
                      QString::number(c.length));
        }
    }
}

// Each case alters the filled instruction and looks for one fragment. A NULL type becomes DELI and
// an empty block indicator No; '12 345 678,125' loses its spaces and gets a point, 12345678.125.
TEST_F(ReestrBlocksTest, TheTransactionWritesItsDefaultsAndItsQuantityWithAPoint)
{
    const struct
    {
        const char* change;
        // The fragments span neighbouring tags to prove absence too: "</units></quantity>" leaves
        // no room for a fraction when the numerator is NULL and the denominator blank, and
        // "</security><block_indicator>" none for a quantity.
        const char* expected;
    } cases[] = {
        {"update pg_InstToDeliver set transaction_type = null, block_indicator = '' where tranzit_doc_id = ?",
         "<transaction><transaction_type>DELI</transaction_type>"},
        {"update pg_InstToDeliver set transaction_type = null, block_indicator = '' where tranzit_doc_id = ?",
         "</quantity><block_indicator>No</block_indicator>"},
        {"update pg_InstToDeliver set quantity_bcd = '12 345 678,125' where tranzit_doc_id = ?",
         "<quantity><units>12345678.125</units><fraction>"},
        {"update pg_InstToDeliver set fraction_numerator = null, fraction_denominator = ' ' where tranzit_doc_id = ?",
         "<quantity><units>1500.5</units></quantity>"},
        {"update pg_InstToDeliver set quantity_bcd = null, fraction_numerator = null, fraction_denominator = null "
         "where tranzit_doc_id = ?",
         "</security><block_indicator>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        int version = 0;
        const int doc = AddRegistrarDoc(139, 1, version);
        FillInstruction(version);
        Bound(QLatin1String(c.change), {version});
        EXPECT_TRUE(Unload(QStringLiteral("TREESTR01v1_1Unloder"), doc).contains(QLatin1String(c.expected)));
    }
}

// Checks the choice in both directions: the written file has the block that belongs to the type,
// and loading that file fills the matching columns and leaves the other block's columns NULL. For
// OTHR both blocks are absent, but the type itself is still written.
TEST_F(ReestrBlocksTest, TheStatementTypeDecidesBetweenStatementConfirmationAndNeither)
{
    const struct
    {
        const char* repForm;
        bool statement;
        bool confirmation;
    } cases[] = {{"HOLD", true, false}, {"AVAI", true, false}, {"CONF", false, true}, {"OTHR", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repForm);
        int version = 0;
        const int doc = AddRegistrarDoc(140, 5, version);
        FillRequest(version, QLatin1String(c.repForm));
        const QString file = Write(doc, QStringLiteral("%1.xml").arg(QLatin1String(c.repForm)));
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QStringLiteral("<statement_type>%1</statement_type>").arg(QLatin1String(c.repForm))));
        EXPECT_EQ(body.contains(QLatin1String("<statement><date>2024-04-30</date><start_date>2024-04-01</start_date>")),
                  c.statement);
        EXPECT_EQ(body.contains(QLatin1String("<confirmation><doc_link><out_doc_num>OUT-1</out_doc_num>")), c.confirmation);
        // The counterparty is part of the confirmation, so it must disappear together with it;
        // this is also why the number of stored persons differs below.
        EXPECT_EQ(body.contains(QLatin1String("<contragent>")), c.confirmation);

        // The file is loaded as a document of its own, and the rows to check are those of that
        // document's current version, not those the file was written from.
        const int loaded = CurrentVersion(Load(file));
        // concat_ws skips NULL values, which would shift the later parts, so nullable columns are
        // turned into "-". The person count takes the version from the outer row because Row binds
        // one value. CONF gives "CONF|-|OUT-1|2024-03-10|2" and HOLD "HOLD|2024-04-30
        // 00:00:00|-|-|1".
        EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', rep_form, coalesce(balance_date::text, '-'), "
                                     "coalesce(instr_to_deliver_id, '-'), coalesce(to_char(accept_date, 'YYYY-MM-DD'), '-'), "
                                     "(select count(*) from pg_person_dtl_info p where p.tranzit_doc_id = r.tranzit_doc_id)) "
                                     "from pg_ReqForStatement r where tranzit_doc_id = ?"),
                      loaded),
                  QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(QLatin1String(c.repForm), c.statement ? QStringLiteral("2024-04-30 00:00:00") : QStringLiteral("-"),
                           c.confirmation ? QStringLiteral("OUT-1") : QStringLiteral("-"),
                           c.confirmation ? QStringLiteral("2024-03-10") : QStringLiteral("-"))
                      .arg(c.confirmation ? 2 : 1));
    }
}

// The request's table has no columns for the transaction's code_base_transactions and common_id: they are not stored.
TEST_F(ReestrBlocksTest, ADocumentLinksDateTimeOverridesItsDateAndTheLaterRequestReadsOnlyTheBlockTypesCode)
{
    int version = 0;
    const int doc = AddRegistrarDoc(140, 5, version);
    // out_doc_date has both a date, 10 March, and a datetime, 12 March 08:30, on different days so
    // that the result shows which was taken. in_reg_date has a date alone and must be stored as
    // midnight of that day.
    LoadInto(QStringLiteral("TREESTR02v1_2Unloder"),
             QStringLiteral("<REQUEST_FOR_STATEMENT><version>1.2</version><issuer><id><id>ISS</id></id><name>Эмитент"
                            "</name></issuer><account_holder><name>Держатель</name></account_holder>"
                            "<statement_type>CONF</statement_type><confirmation><doc_link><out_doc_num>OUT-9</out_doc_num>"
                            "<in_doc_num>IN-9</in_doc_num><out_doc_date><date>2024-03-10</date>"
                            "<datetime>2024-03-12 08:30:00</datetime></out_doc_date><in_reg_date><date>2024-03-11</date>"
                            "</in_reg_date></doc_link><transaction><code_base_transactions>SALE</code_base_transactions><block_type><block_type_code>PLDG</block_type_code>"
                            "<narrative>Залог</narrative></block_type><contragent><account_holder><name>Контрагент</name>"
                            "</account_holder></contragent><common_id>C-1</common_id></transaction></confirmation>"
                            "</REQUEST_FOR_STATEMENT>"),
             doc, version);
    // The last part is "-" because the narrative in the XML is not stored, while the code PLDG
    // beside it is.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', instr_to_deliver_id, in_doc_num, accept_date, in_reg_date, "
                                 "block_type, coalesce(block_type_narrative, '-')) from pg_ReqForStatement "
                                 "where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("OUT-9|IN-9|2024-03-12 08:30:00|2024-03-11 00:00:00|PLDG|-"));
    // The requesting holder is stored as type D and the confirmation's counterparty as type C.
    // Ordering by type makes the joined text independent of the order in which the rows were
    // inserted.
    EXPECT_EQ(Row(QStringLiteral("select string_agg(person_type || ':' || person_name, ',' order by person_type) "
                                 "from pg_person_dtl_info where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("C:Контрагент,D:Держатель"));
}

// Well-formed markup is written as elements, whereas text that does not parse as markup is
// escaped: "a < b & c" becomes "a &lt; b &amp; c". Loading the file must give back the stored text
// in both cases, so neither form may be escaped twice or lose its tags.
TEST_F(ReestrBlocksTest, AdditionalInformationKeepsItsMarkupAndALoneLessThanSign)
{
    const struct
    {
        const char* stored;
        const char* written;
    } cases[] = {
        {"<p>Текст <b>важный</b></p>", "<add_info><p>Текст <b>важный</b></p></add_info>"},
        {"a < b & c", "<add_info>a &lt; b &amp; c</add_info>"},
        {"Просто текст", "<add_info>Просто текст</add_info>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        int version = 0;
        const int doc = AddRegistrarDoc(140, 5, version);
        FillRequest(version, QStringLiteral("HOLD"));
        Bound(QStringLiteral("update pg_ReqForStatement set add_info = ? where tranzit_doc_id = ?"),
              {QString::fromUtf8(c.stored), version});
        const QString file = Write(doc, QStringLiteral("add_info.xml"));
        // The additional information is the last element of the request, so the end of the body is
        // compared and anything written after it would fail the test.
        EXPECT_TRUE(Body(file).endsWith(QString::fromUtf8(c.written) + QStringLiteral("</REQUEST_FOR_STATEMENT>")))
            << Body(file).right(120).toStdString();
        EXPECT_EQ(Row(QStringLiteral("select add_info from pg_ReqForStatement where tranzit_doc_id = ?"),
                      CurrentVersion(Load(file))),
                  QString::fromUtf8(c.stored));
    }
}

// Writes a valid instruction once and spoils one fragment of it per case, so each refusal has a
// single cause. The texts are one character over their limits (255 for 254, 26 for 25), the
// required number is removed altogether, and the date is not in year-month-day form.
TEST_F(ReestrBlocksTest, ARefusedLoadLeavesEveryTableAsItWas)
{
    int version = 0;
    const int doc = AddRegistrarDoc(139, 1, version);
    FillInstruction(version);
    const QString good = Body(Write(doc, QStringLiteral("good.xml")));
    const struct
    {
        const char* what;
        QString from;
        QString to;
        QString error;
    } cases[] = {
        {"owner", QStringLiteral("<owner>Владелец 2</owner>"), QStringLiteral("<owner>%1</owner>").arg(Repeat(255)),
         QStringLiteral("Колличество символов в поле owner превышает максимально допустимое значение 254")},
        {"person name", QStringLiteral("<name>Иванов И. И.</name>"), QStringLiteral("<name>%1</name>").arg(Repeat(255)),
         QStringLiteral("Количество символов в поле account_holder/name превышает максимально допустимое значение 254")},
        // wider in the format than in the table: refused, not cut
        {"based-on number", QStringLiteral("<doc_num>D-1</doc_num>"), QStringLiteral("<doc_num>%1</doc_num>").arg(Repeat(26)),
         QStringLiteral("Количество символов в поле doc_num превышает максимально допустимое значение 25")},
        {"registration number", QStringLiteral("<reg_num>7700000001</reg_num>"), QString(),
         QStringLiteral("Не найден элемент XML entity_reg_dtls/reg_num")},
        {"date", QStringLiteral("<doc_date>2024-01-15</doc_date>"), QStringLiteral("<doc_date>15.01.2024</doc_date>"),
         QStringLiteral("'15.01.2024' is not a valid date")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = good;
        // Without this check a fragment that no longer occurs would leave the text unchanged, and
        // the case would load a valid file instead of a spoiled one.
        ASSERT_TRUE(text.contains(c.from));
        text.replace(c.from, c.to);
        // Taken anew for each case, right before the load, so the comparison covers exactly what
        // that load did to the tables.
        const QString before = Written();
        EXPECT_EQ(ErrorOf([&] { Load(WriteText(QStringLiteral("bad.xml"), text)); }), c.error);
        EXPECT_EQ(Written(), before);
    }
}

// Block types are written from the FCDR_13_01 edition on, with the pledgee's
// account, the pledgee and its identity document for a pledge; the classes of
// the earlier versions write none.
TEST_F(ReestrBlocksTest, BlockTypesWithTheirPledgeesAreWrittenFromFcdr13_01On)
{
    int version = 0;
    const int doc = AddRegistrarDoc(139, 1, version);
    FillInstruction(version);
    // The literals give all the rows the same pledgee and account, including the one that is not a
    // pledge; the placeholders are the version, the row's id, its code, its narrative and the kind
    // of the pledgee.
    const QString insert = QStringLiteral(
        "insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code, block_type_narrative, restrictions, "
        "code, organization, account_type, narrative, person_name, person_short_name, person_ogrn, country, "
        "postal_index, address, individual_or_entity) values (?, ?, ?, ?, 'Без права голоса', 'P-1', 'ORG1', '02', "
        "'Счёт залогодержателя', 'Залогодержатель', 'Залог', '1027700000009', 'RU', '123', 'Адрес', ?)");
    Bound(insert, {version, 900101, QStringLiteral("COLO"), QStringLiteral("Залог"), QStringLiteral("INDV")});
    Bound(insert, {version, 900102, QStringLiteral("COLI"), QStringLiteral("Последующий"), QStringLiteral("LEGL")});
    // This row has pledgee data as well, yet BLOK is expected without a pledgee_info element: the
    // code of the block type decides, not the presence of the data.
    Bound(insert, {version, 900103, QStringLiteral("BLOK"), QStringLiteral("Арест"), QString()});
    // The first placeholder, ol_blocked_id, ties the document to the block type with the same id.
    // The columns narrative and doc_type_name hold different words on purpose: an individual's
    // document is expected with the former, an entity's with the latter.
    const QString ident = QStringLiteral("insert into pg_ident_docs (ol_blocked_id, ident_doc_id, doc_id, id_type, narrative, "
                                         "doc_date, org, doc_type_name, doc_ser, doc_place) values (?, ?, ?, ?, 'Паспорт', "
                                         "date '2010-10-10', 'ОВД', 'Свидетельство', '45 01', 'Москва')");
    Bound(ident, {900101, 900101, QStringLiteral("654321"), QStringLiteral("PASS")});
    Bound(ident, {900102, 900102, QStringLiteral("1027700000009"), QStringLiteral("OGRN")});

    const QString account = QStringLiteral(
        "<account_dtls_v02><account_id><id>P-1</id><issuer>ORG1</issuer></account_id><account_type><account_type_code>02"
        "</account_type_code><narrative>Счёт залогодержателя</narrative></account_type></account_dtls_v02>");
    // The pledgee element stays open here, because the two pledges go on differently: an
    // individual_document for INDV, entity_reg_dtls for LEGL.
    const QString pledgee = QStringLiteral(
        "<pledgee><name>Залогодержатель</name><short_name>Залог</short_name><ogrn>1027700000009</ogrn><address><partad>"
        "<country>RU</country><index>123</index><address>Адрес</address></partad></address>");
    // One unbroken text from the block indicator to the settlement amount, so it fixes the order
    // of the three blocks and of their elements and allows nothing in between.
    const QString expected =
        QStringLiteral("<block_indicator>No</block_indicator><block_type><block_type_code>COLO</block_type_code><narrative>"
                       "Залог</narrative><restrictions>Без права голоса</restrictions><pledgee_info>")
        + account + pledgee
        + QStringLiteral("<individual_or_entity>INDV</individual_or_entity><individual_document><doc_type>"
                         "<individual_document_type_code>PASS</individual_document_type_code><narrative>Паспорт</narrative>"
                         "</doc_type><doc_ser>45 01</doc_ser><doc_num>654321</doc_num><doc_date>2010-10-10</doc_date>"
                         "<org>ОВД</org><place>Москва</place></individual_document></pledgee></pledgee_info></block_type>"
                         "<block_type><block_type_code>COLI</block_type_code><narrative>Последующий</narrative>"
                         "<restrictions>Без права голоса</restrictions><pledgee_info>")
        + account + pledgee
        + QStringLiteral("<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
                         "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code><narrative>Свидетельство</narrative>"
                         "</reg_doc_type><reg_num>1027700000009</reg_num><reg_doc_part>45 01</reg_doc_part>"
                         "<date_of_incorporation>2010-10-10</date_of_incorporation><reg_org>ОВД</reg_org></entity_reg_dtls>"
                         "</pledgee></pledgee_info></block_type><block_type><block_type_code>BLOK</block_type_code>"
                         "<narrative>Арест</narrative><restrictions>Без права голоса</restrictions></block_type>"
                         "<settlement_amount>");

    const struct
    {
        const char* version;
        bool written;
    } cases[] = {{"FCDR_13_01", true}, {"1.1", false}, {"FCDR_12_02", false}, {"FCDR_17_02", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The registration is built by hand to vary the version alone. The class and the
        // document's rows are the same in all four cases, so the version string is what turns the
        // block types on or off.
        TUnloaderRegistration row;
        row.ClassName = QStringLiteral("TREESTR01v1_1Unloder");
        row.DocType = QStringLiteral("INSTRUCTION_TO_DELIVER");
        row.Version = QLatin1String(c.version);
        TREESTR01v1_1Unloder unloader(row);
        const QString file = m_dir.file(QStringLiteral("blocks.xml"));
        unloader.UnloadToFile(doc, file, false);
        const QString body = Body(file);
        if (c.written) {
            EXPECT_TRUE(body.contains(expected)) << body.toStdString();
        } else {
            EXPECT_FALSE(body.contains(QLatin1String("<block_type>")));
            // The indicator directly followed by the amount shows that leaving out the block types
            // leaves no empty element behind.
            EXPECT_TRUE(body.contains(QLatin1String("<block_indicator>No</block_indicator><settlement_amount>")));
        }
    }
}

// The request's own writer from version 1.2 on gives the code of the block type it stands on, nothing else.
TEST_F(ReestrBlocksTest, TheLaterRequestWritesOnlyTheCodeOfItsCurrentBlockType)
{
    int version = 0;
    const int doc = AddRegistrarDoc(140, 5, version);
    FillRequest(version, QStringLiteral("CONF"));
    // Two block types with narratives are stored, so the result can show that the second row and
    // both narratives are left out.
    Bound(QStringLiteral("insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code, block_type_narrative) "
                         "values (?, 900201, 'COLO', 'Залог'), (?, 900202, 'BLOK', 'Арест')"),
          {version, version});
    TUnloaderRegistration row;
    row.ClassName = QStringLiteral("TREESTR02v1_2Unloder");
    row.DocType = QStringLiteral("REQUEST_FOR_STATEMENT");
    row.Version = QStringLiteral("FCDR_13_01");
    TREESTR02v1_2Unloder unloader(row);
    const QString file = m_dir.file(QStringLiteral("request.xml"));
    unloader.UnloadToFile(doc, file, false);
    // The first row's code, COLO, is expected alone: its block_type closes right after the code
    // and the settlement amount follows at once, which leaves no place for BLOK.
    EXPECT_TRUE(Body(file).contains(QLatin1String("<block_indicator>No</block_indicator><block_type><block_type_code>COLO"
                                                  "</block_type_code></block_type><settlement_amount>")))
        << Body(file).toStdString();
}
