// The first-edition registrar documents through the program's writer and
// loader: each format version's file read back into new rows and written
// again the same, by the class of that version.

#include "ReestrTestSupport.h"

namespace {

// One case of the round trip. The class name is the expected result of both unloader lookups and
// also the stem of the two file names, so a second row with the same class would write over the
// first one's files.
struct RoundTrip
{
    // Goes with repForm: SetUp gives 126 and 139 the instruction's body table and 127 and 140 the
    // request's where none is set. It also removes the XML statements of just these four, so a new
    // descriptor has to be added there too.
    int orderDescId;
    int docVersionId; // of the format version; 0: the template's
    const char* className;
    // "CONF" makes FillRequest add a second person, "C"; the other types leave the holder alone.
    const char* repForm; // the request's statement type; null for an instruction
};

// Descriptors 139 and 140 recur with different document versions, so for them the descriptor alone
// cannot settle the class.
const RoundTrip kRoundTrips[] = {
    {126, 0, "TREESTR01Unloder", nullptr},
    {127, 0, "TREESTR02Unloder", "CONF"},
    {139, 1, "TREESTR01v1_1Unloder", nullptr},
    {140, 4, "TREESTR02v1_1Unloder", "HOLD"},
    {139, 2, "TREESTR01v1_2Unloder", nullptr},
    {140, 5, "TREESTR02v1_2Unloder", "CONF"},
    {139, 3, "TREESTR01v2_0Unloder", nullptr},
    {140, 6, "TREESTR02v2_0Unloder", "TRAN"},
    {139, 26, "TREESTR01vFRD_07_01Unloder", nullptr},
    {140, 27, "TREESTR02vFRD_07_01Unloder", "CONF"},
};

} // namespace

TEST_F(ReestrTest, EachVersionReadsItsFileIntoNewRowsAndWritesItAgainTheSame)
{
    for (const RoundTrip& c : kRoundTrips) {
        // Names the row in a failure. A failed ASSERT leaves the whole test, so the rows after it
        // do not run; a failed EXPECT lets them go on.
        SCOPED_TRACE(c.className);
        int version = 0;
        // Two ids are in play: the detail rows hang on the transit version, while writing and
        // loading work with the document's id.
        const int doc = AddRegistrarDoc(c.orderDescId, c.docVersionId, version);
        if (c.repForm)
            FillRequest(version, QLatin1String(c.repForm));
        else
            FillInstruction(version);
        const QString first = Write(doc, QStringLiteral("%1-1.xml").arg(QLatin1String(c.className)));

        std::unique_ptr<TCustomDocUnloader> reader;
        // Only the file's path is given here, so the class has to be recognised from the file.
        // ASSERT, because reader is dereferenced next.
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), QLatin1String(c.className));

        const int loaded = Load(first);
        const int loadedVersion = CurrentVersion(loaded);
        // With equal ids the count below would compare the rows with themselves, and the delete
        // would hit the source document.
        ASSERT_NE(loadedVersion, version);
        std::unique_ptr<TCustomDocUnloader> unloader;
        // The second way to the class: from the loaded document and its descriptor instead of the
        // file.
        ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), loaded, c.orderDescId, unloader));
        EXPECT_EQ(unloader->ClassName(), QLatin1String(c.className));
        // Compares row counts, not values: an instruction gives "2 persons, 3 documents, 1 based,
        // 2 owners", a "CONF" request "2 persons, 1 documents, 0 based, 0 owners". The values are
        // compared through the second file.
        EXPECT_EQ(Details(loadedVersion), Details(version));

        // the loaded file itself is not what is written again: the rows are
        Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {loadedVersion});
        const QString second = Write(loaded, QStringLiteral("%1-2.xml").arg(QLatin1String(c.className)));
        // An instruction's number is "R-" with the first document's id, so the bodies match only
        // if the loader keeps the number from the file and does not build one from the new id.
        EXPECT_EQ(Body(second), Body(first));
    }
}

// What the instruction's file holds of its rows, element by element.
TEST_F(ReestrTest, AnInstructionIsWrittenInTheOrderOfItsBlocksWithEveryRowItHas)
{
    // A round trip would pass if writer and loader shared the same mistake; this test holds the
    // writer to a fixed text. Descriptor 139 with document version 1 is the 1.1 format.
    int version = 0;
    const int doc = AddRegistrarDoc(139, 1, version);
    FillInstruction(version);
    const QString body = Body(Write(doc, QStringLiteral("i.xml")));
    // Follows FillInstruction's values, so a change there must be made here too. Some change on
    // the way: the quantity '1 500,5' becomes 1500.5, "&" is escaped, and the counterparty, stored
    // without an id or issuer, gets UKWN for both. Short names are the first ten characters,
    // trimmed: "Иванов И. И." gives "Иванов И.". The LEGL holder's documents become
    // entity_reg_dtls, the INDV counterparty's an individual_document, which alone carries the
    // place. %1 takes the document's id.
    const QString expected = QStringLiteral(
        "<INSTRUCTION_TO_DELIVER><version>1.1</version><header><doc_num>R-%1</doc_num><doc_date><date>2024-05-17</date>"
        "</doc_date></header><issuer><id><id>ISS-7</id><issuer>FCSM</issuer></id><name>ПАО \"Эмитент\" &amp; Co</name>"
        "</issuer><account_dtls><account_id><id>AC-S</id><issuer>UKWN</issuer></account_id><account_type>01</account_type>"
        "</account_dtls><account_holder><id><id>ID-S</id><issuer>FCSM</issuer></id><name>ООО «Продавец»</name>"
        "<short_name>ООО «Прода</short_name><ogrn>1027700000001</ogrn><address><partad><country>RU</country>"
        "<index>101000</index><address>Москва, ул. Тверская, д. 1</address></partad></address>"
        "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
        "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code><narrative>Свидетельство</narrative></reg_doc_type>"
        "<reg_num>1027700000001</reg_num><reg_doc_part>AB</reg_doc_part><date_of_incorporation>2001-02-03"
        "</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls><entity_reg_dtls><reg_doc_type>"
        "<entity_reg_doc_type_code>INN</entity_reg_doc_type_code><narrative>Свидетельство</narrative></reg_doc_type>"
        "<reg_num>7700000001</reg_num><reg_doc_part>AB</reg_doc_part><date_of_incorporation>2001-02-03"
        "</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls></account_holder>"
        "<transaction><transaction_type>DELI</transaction_type><code_base_transactions>SALE</code_base_transactions>"
        "<security><security_classification>SHS</security_classification><security_category>ORD</security_category>"
        "<security_type>Акция обыкновенная</security_type><nominal_value><ccy_code>RUB</ccy_code><amount>1000.5</amount>"
        "</nominal_value><state_reg_num>1-01-00001-A</state_reg_num><state_reg_date>2003-04-05</state_reg_date>"
        "<ISIN_identifier>RU0009029540</ISIN_identifier><proprietary_security_code><id>I-1</id><issuer>KVBR</issuer>"
        "</proprietary_security_code></security><quantity><units>1500.5</units><fraction><numerator>1</numerator>"
        "<denominator>3</denominator></fraction></quantity><block_indicator>No</block_indicator><settlement_amount>"
        "<ccy_code>RUB</ccy_code><amount>2500000.25</amount></settlement_amount><contragent><account_dtls><account_id>"
        "<id>AC-R</id><issuer>UKWN</issuer></account_id><account_type>01</account_type></account_dtls><account_holder>"
        "<id><id>UKWN</id><issuer>UKWN</issuer></id><name>Иванов И. И.</name><short_name>Иванов И.</short_name>"
        "<ogrn>1027700000001</ogrn><address><partad><country>RU</country><index>101000</index><address>Москва, ул. "
        "Тверская, д. 1</address></partad></address><individual_or_entity>INDV</individual_or_entity>"
        "<individual_document><doc_type><individual_document_type_code>PASS</individual_document_type_code><narrative>"
        "Паспорт</narrative></doc_type><doc_ser>AB</doc_ser><doc_num>123456</doc_num><doc_date>2001-02-03</doc_date>"
        "<org>ИФНС № 46</org><place>Москва</place></individual_document></account_holder></contragent><based_info>"
        "<contract_type><contract_code>SALE</contract_code><narrative>Договор купли-продажи</narrative></contract_type>"
        "<doc_num>D-1</doc_num><doc_date>2024-01-15</doc_date></based_info><common_id>C-77</common_id>"
        "<owner>Владелец 1</owner><owner>Владелец 2</owner></transaction><add_info>Примечание</add_info>"
        "</INSTRUCTION_TO_DELIVER>")
                                 .arg(doc);
    EXPECT_EQ(body, expected);
}
