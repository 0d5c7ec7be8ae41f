// The owner-list file written from an owner list, against golden texts per
// version, and the orders' schema that describes it.
#include "OwnerListFileSupport.h"


namespace {

// The list of MakeList as every version writes it: the version, the
// document's account id and the block type's restrictions differ.
const char* const kGolden =
    "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS><version>{VERSION}</version>"
    "<header><doc_num>N-62</doc_num><doc_date><date>2024-03-01</date></doc_date><link>"
    "<out_doc_num>OUT-1</out_doc_num><in_doc_num>IN-1</in_doc_num><out_doc_date><date>2024-02-01</date>"
    "</out_doc_date></link></header>"
    "<issuer><id>ISS1</id><scheme_name>NDC</scheme_name><name>Эмитент &amp; Ко</name></issuer>"
    "<account_dtls><account_id><id>{ACCOUNT}</id></account_id><account_type>02</account_type>"
    "</account_dtls>"
    "<account_holder><id><id>OWN1</id></id><id><id>OWN-X</id><scheme_name>INN</scheme_name></id>"
    "<name>Держатель</name><ogrn>1027700000001</ogrn><address><partad><country>RU</country>"
    "<index>101000</index><address>Москва</address></partad></address>"
    "<individual_or_entity>LEGL</individual_or_entity>"
    "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "</reg_doc_type><reg_num>H-1</reg_num></entity_reg_dtls></account_holder>"
    "<corporate_action_code>DVCA</corporate_action_code>"
    "<corporate_action_reference>CA-1</corporate_action_reference><record_date>2024-01-15</record_date>"
    "<message_function>NEWM</message_function>"
    "<register_list><register_list_category>ADD</register_list_category>"
    "<shareholder_id><id>SH-D</id><scheme_name>NDC</scheme_name>"
    "<individual_or_entity>LEGL</individual_or_entity>"
    "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "</reg_doc_type><reg_num>R-D</reg_num></entity_reg_dtls></shareholder_id>"
    "<shareholder>"
    "<shareholder_id><id>SH-L</id><scheme_name>NDC</scheme_name></shareholder_id>"
    "<account_dtls><account_id><id>A-L</id></account_id><account_type>01</account_type></account_dtls>"
    "<shareholder_info>"
    "<shareholder_dtls><id><id>SH-L</id></id><id><id>SH-L-2</id>"
    "<issuer>NDC</issuer></id><name>ООО \"Ромашка\"</name><ogrn>1027700000002</ogrn><address><partad>"
    "<country>RU</country><index>190000</index><address>СПб</address></partad></address>"
    "<individual_or_entity>LEGL</individual_or_entity>"
    "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "<narrative>Свидетельство</narrative></reg_doc_type><reg_num>R-1</reg_num>"
    "<date_of_incorporation>2001-05-07</date_of_incorporation><reg_org>ИФНС</reg_org></entity_reg_dtls>"
    "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "<narrative>Свидетельство</narrative></reg_doc_type><reg_num>R-2</reg_num>"
    "<date_of_incorporation>2001-05-07</date_of_incorporation><reg_org>ИФНС</reg_org></entity_reg_dtls>"
    "</shareholder_dtls>"
    "<inn>7700000001</inn><kpp>770001001</kpp>"
    "<postal_name><name>Почта</name><address><partad><country>RU</country></partad></address>"
    "</postal_name></shareholder_info>"
    "<shareholder_contacts><phone_or_fax><phone_num>+7 495 000-00-00</phone_num>"
    "<phone_type>TEL</phone_type></phone_or_fax><e_mail>a@b.ru</e_mail></shareholder_contacts>"
    "<tax_category><tax_status_code>01</tax_status_code><tax_exempt_indicator>Yes</tax_exempt_indicator>"
    "<tax_exempt><tax_document><tax_document_type_code>TX1</tax_document_type_code>"
    "<narrative>Льгота</narrative></tax_document><comment>до 2025</comment></tax_exempt></tax_category>"
    "<bank_prop_rub><pay_name>Получатель</pay_name><cash_rub_dtls><account><id>40702810000000000001</id>"
    "</account><bank_name>Банк</bank_name><ruic>044525000</ruic></cash_rub_dtls></bank_prop_rub>"
    "<bank_prop_curr><ccy_code>USD</ccy_code><ow_acc>ACC-USD</ow_acc><ow_swift>SWIFTXXX</ow_swift>"
    "<add_info>info</add_info></bank_prop_curr>"
    "<authorization_info>Доверенность</authorization_info><payment_from_nominee>No</payment_from_nominee>"
    "<security_balances><security_balance>"
    "<security><security_classification>ESVU</security_classification>"
    "<security_type>Акция</security_type><nominal_value><ccy_code>RUB</ccy_code><amount>1.5</amount>"
    "</nominal_value><state_reg_num>1-01-00001-A</state_reg_num>"
    "<state_reg_date>2000-01-02</state_reg_date><ISIN_identifier>RU0000000001</ISIN_identifier>"
    "<proprietary_security_code><id>SEC1</id><scheme_name>NDC</scheme_name></proprietary_security_code>"
    "</security>"
    "<total><units>100.25</units><fraction><numerator>1</numerator><denominator>3</denominator>"
    "</fraction></total>"
    "<blocked><quantity><units>10</units><fraction><numerator>2</numerator><denominator>7</denominator>"
    "</fraction></quantity>"
    "<block_type><block_type_code>COLI</block_type_code><narrative>Залог</narrative>{RESTRICTIONS}"
    "<pledgee><account_dtls_v02><account_id><id>PL-ACC</id>"
    "<issuer>NDC</issuer></account_id></account_dtls_v02>"
    "<account_holder_v02><id_2><id>PD-1</id><id_type>OGRN</id_type><narrative>ОГРН</narrative></id_2>"
    "<name>Залогодержатель</name><postal_address><partad><country>RU</country><index>123000</index>"
    "<address>Москва, 1</address></partad></postal_address>"
    "<party_contacts><phone_or_fax><phone_num>123</phone_num><phone_type>FAX</phone_type></phone_or_fax>"
    "<e_mail>pl@b.ru</e_mail></party_contacts></account_holder_v02></pledgee></block_type></blocked>"
    "<frozen><quantity><units>3</units></quantity><in_doc_num>F-1</in_doc_num></frozen>"
    "<storage_place_balance><storage_place><id>VAULT</id></storage_place><quantity><units>4</units>"
    "</quantity></storage_place_balance></security_balance></security_balances></shareholder>"
    "<shareholder>"
    "<shareholder_id><id>SH-I</id></shareholder_id>"
    "<shareholder_info>"
    "<shareholder_dtls><id><id>SH-I</id></id><name>Иванов И.И.</name>"
    "<individual_or_entity>INDV</individual_or_entity>"
    "<individual_reg_dtls><reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "</reg_doc_type><reg_num>D-TLGL</reg_num><reg_doc_part>S</reg_doc_part>"
    "<date_of_incorporation>2010-01-01</date_of_incorporation><reg_org>ОВД</reg_org>"
    "</individual_reg_dtls>"
    "<individual_document><doc_type><individual_document_type_code>TIND</individual_document_type_code>"
    "</doc_type><doc_ser>S</doc_ser><doc_num>D-TIND</doc_num><doc_date>2010-01-01</doc_date>"
    "<org>ОВД</org><place>Москва</place></individual_document></shareholder_dtls>"
    "<birthday>1980-06-30</birthday></shareholder_info>"
    "<tax_category><tax_exempt_indicator>X</tax_exempt_indicator></tax_category></shareholder>"
    "<shareholder>"
    "<shareholder_id><id>SH-B</id></shareholder_id>"
    "<shareholder_info>"
    "<shareholder_dtls><name>Петров П.П.</name><individual_or_entity>INDV</individual_or_entity>"
    "<individual_type>INBM</individual_type></shareholder_dtls></shareholder_info>"
    "<tax_category><tax_exempt_indicator>No</tax_exempt_indicator></tax_category></shareholder>"
    "</register_list>"
    "<add_info>A &amp; B &lt; C</add_info></REGISTER_OF_SHAREHOLDERS>";

using RegisterOfShareholdersWrite = OwnerListFileTest;

// Compares the whole text, so a change in element order, escaping or number form fails here, not
// only a wrong value. The same text then goes to the schema, which ties the two together: a new
// element in the writer needs its place in both the golden text and the schema.
TEST_F(RegisterOfShareholdersWrite, EveryVersionWritesTheListAsTheGoldenTextAndTheSchemaAcceptsIt)
{
    // One list serves all three versions, so whatever differs in the output comes from the version
    // alone. It has to carry a section and block restrictions, or the version 3 case could not
    // match.
    const TList list = MakeList();
    struct TCase
    {
        // Used twice: as the version asked of the writer and as the expected content of the
        // version element. The text must come out exactly as it was asked for, so "1.0" is not
        // shortened to "1".
        const char* version;
        // Fills only the account id of the document's own account_dtls. The shareholder's account
        // A-L stands in the golden text itself and stays the same in every version.
        const char* account;
        // Holds a whole element or nothing, because versions 1.0 and 2 leave the element out
        // altogether; an empty restrictions element would not match.
        const char* restrictions;
    };
    // The section joins the account id and the restrictions are written in
    // version 3 only.
    const TCase cases[] = {
        {"1.0", "12345", ""},
        {"2", "12345", ""},
        {"3", "12345/KRZD/S01", "<restrictions>Без права голоса</restrictions>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.version);
        // None of the inserted values contains a placeholder, so the order of the replacements
        // does not matter. The restrictions go through fromUtf8 because they hold Cyrillic text;
        // the version and the account are plain ASCII.
        const QString expected = QString::fromUtf8(kGolden)
                                     .replace(QStringLiteral("{VERSION}"), QLatin1String(c.version))
                                     .replace(QStringLiteral("{ACCOUNT}"), QLatin1String(c.account))
                                     .replace(QStringLiteral("{RESTRICTIONS}"), QString::fromUtf8(c.restrictions));
        const QString written = Written(list.doc, c.version);
        // Compared as std::string so that a failure prints readable text. EXPECT lets the schema
        // check and the remaining versions run even when this comparison fails.
        EXPECT_EQ(written.toStdString(), expected.toStdString());
        // An empty result means the schema accepted the text. Comparing with an empty string, and
        // not just testing for emptiness, puts the fault's wording into the failure message.
        EXPECT_EQ(SchemaFault(written), QString());
    }
}

// Version 3 joins account and section only when there is a section. Without one, the id must be
// the same as in the older versions, with no separator left over.
TEST_F(RegisterOfShareholdersWrite, VersionThreeWithoutASectionWritesTheAccountAlone)
{
    const TList list = MakeList(QString());
    const QString written = Written(list.doc, "3");
    // The closing tag right after 12345 matters: an id with a dangling slash or an empty section
    // part would not match. Starting at account_dtls keeps the match on an account id and off the
    // other ids in the file.
    EXPECT_TRUE(written.contains(QStringLiteral("<account_dtls><account_id><id>12345</id></account_id>"))) << written.toStdString();
    // Searches the whole text, so the joining part, as in 12345/KRZD/S01, may not turn up in
    // another account id either.
    EXPECT_FALSE(written.contains(QStringLiteral("KRZD")));
}

// Starts from a text the schema accepts and spoils it in one way per case, so each refusal can be
// put down to that one change.
TEST_F(RegisterOfShareholdersWrite, TheSchemaRefusesAMissingVersionAnUnknownOneAndTextsOverTheirLength)
{
    const TList list = MakeList();
    // The version is tied to the first two cases below, which look for a version element holding
    // 2. Another version here would stop the test at the check that the fragment is present.
    const QString written = Written(list.doc, "2");
    // Has to be an ASSERT: if the unspoiled text were refused already, every case below would pass
    // without proving anything.
    ASSERT_EQ(SchemaFault(written), QString());
    struct TCase
    {
        const char* what;
        // Must occur in the written text. The trailing "<" pins the end of the value: "<units>10<"
        // hits the blocked quantity of 10 but not the total of 100.25.
        const char* from;
        // The length cases go exactly one character over the limit: ADD becomes ADDX (4 against
        // 3), 02 becomes 022 (3 against 2), and the ogrn grows from 13 digits to 14.
        const char* to;
    };
    // The flag case concerns payment_from_nominee only; tax_exempt_indicator may hold X, as the
    // accepted golden text shows. The last case uses a name that is valid inside tax_exempt, so
    // the schema must check where an element stands and not just whether its name is known.
    const TCase cases[] = {
        {"no version", "<version>2</version>", ""},
        {"unknown version", "<version>2</version>", "<version>4</version>"},
        {"category over 3", "<register_list_category>ADD<", "<register_list_category>ADDX<"},
        {"account type over 2", "<account_type>02<", "<account_type>022<"},
        {"ogrn over 13", "<ogrn>1027700000001<", "<ogrn>10277000000011<"},
        {"a flag other than Yes or No", "<payment_from_nominee>No<", "<payment_from_nominee>Y<"},
        {"a quantity that is no number", "<units>10<", "<units>ten<"},
        {"an element the file does not have", "<authorization_info>", "<comment>x</comment><authorization_info>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that faults do not pile up and hide one another.
        QString broken = written;
        // Replacing a fragment that is not there changes nothing, and the case would then look
        // like a schema that is too lenient. This check tells a stale fragment apart from that.
        ASSERT_TRUE(broken.contains(QString::fromUtf8(c.from)));
        broken.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        // Asks only that there is a fault. Its wording is left open, so a different message from
        // the validator does not break the test.
        EXPECT_NE(SchemaFault(broken), QString());
    }
}

} // namespace
