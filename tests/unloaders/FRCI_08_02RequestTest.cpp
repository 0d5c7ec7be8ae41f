// The collective-investment request for information through the program's
// writer and loader: a request of each kind read into rows and written back the
// same, the choice between a statement and a confirmation, the managers with
// their groups of contacts, and the loads that are refused.

#include "ReestrTestSupport.h"

#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "unloaders/DocumentModelPorts.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

namespace {

// A plain Latin text; it is wrapped in QLatin1String wherever it is compared with a QString or
// used to create the class.
const char* const ClassName = "TREESTR02vFRCI_08_02Unloder";
// Used in three places that have to agree: adding a document, finding the class of a stored one,
// and choosing the order type for a copy.
const int RequestDesc = 140;
const int FrciDocVersion = 35; // the descriptor's document version of the format

// A request for a statement with every block the document has, in the order
// the writer puts them; %1 is the document's id (its number is "R-<id>").
const char* const StatementRequest =
    "<REQUEST_FOR_STATEMENT><version>FRCI_08_02</version><document_code>RFS-0001</document_code>"
    "<header><doc_num>R-%1</doc_num><doc_date><date>2024-05-17</date></doc_date></header>"
    "<issuer><issuer_name><party_id><id>1027700000001</id><organization>FCSM</organization></party_id>"
    "<party_name>УК «Капитал»</party_name></issuer_name><issuer_type>01</issuer_type></issuer>"
    "<issuer><issuer_name><party_id><id>0001-94</id><organization>FCSM</organization></party_id>"
    "<party_name>ОПИФ «Рост»</party_name></issuer_name><issuer_type>02</issuer_type><license><reg_doc_type>"
    "<entity_reg_doc_type_code>LIC</entity_reg_doc_type_code><narrative>Лицензия</narrative></reg_doc_type>"
    "<reg_num>21-000-1-00001</reg_num><date_of_incorporation>2002-03-04</date_of_incorporation><reg_org>ФСФР</reg_org>"
    "</license></issuer>"
    "<agent_point_name><agent_name><party_id><id>AG-1</id><id_type>INN</id_type></party_id>"
    "<party_name>Агент &amp; К°</party_name></agent_name><point_name><party_id><id>PT-1</id>"
    "<scheme_name>RCI</scheme_name></party_id><party_name>Пункт № 1</party_name></point_name></agent_point_name>"
    "<account_dtls><account_id><id>LS-001</id><organization>УК</organization></account_id>"
    "<account_type>01</account_type></account_dtls>"
    "<account_holder><party_id><id>7701000001</id><id_type>INN</id_type></party_id><party_id><id>1027700000003</id>"
    "<organization>ФНС</organization></party_id><party_name>ООО «Д'Артаньян»</party_name></account_holder>"
    "<statement_type>HOLD</statement_type>"
    "<autorised_person><authorised_person_type>01</authorised_person_type><authorised_person_dtls><party_id>"
    "<id>AP-1</id><id_type>OGRN</id_type></party_id><juridical><juridical_name>АО «Представитель»</juridical_name>"
    "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code>"
    "<narrative>Свидетельство</narrative></reg_doc_type><reg_num>1027700000004</reg_num>"
    "<date_of_incorporation>2001-02-03</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls>"
    "<juridical_short_name>Представитель</juridical_short_name><juridical_legal_address><plain>Москва, ул. Тверская, "
    "д. 1</plain></juridical_legal_address><juridical_post_address><partad><country>RU</country><index>101000</index>"
    "<address>Москва, а/я 5</address></partad></juridical_post_address><registration_country>RU</registration_country>"
    "<inn>7702000002</inn><kpp>770201001</kpp></juridical></authorised_person_dtls>"
    "<bases_of_powers>Доверенность № 5</bases_of_powers><manager><manager_type>Директор</manager_type>"
    "<FIO>Сидоров С. С.</FIO><individual_document><indv_doc_type><individual_document_type_code>PASS"
    "</individual_document_type_code><narrative>Паспорт</narrative></indv_doc_type><indv_doc_ser>4501</indv_doc_ser>"
    "<indv_doc_num>123456</indv_doc_num><indv_doc_date>2005-06-07</indv_doc_date><org>ОВД «Арбат»</org>"
    "</individual_document></manager></autorised_person>"
    "<statement><date>2024-04-30</date><start_date>2024-04-01</start_date><end_date>2024-04-30</end_date><security>"
    "<financial_instrument_type>UNIT</financial_instrument_type><financial_instrument_form>REGD"
    "</financial_instrument_form><state_reg_num>0001-94</state_reg_num><security_classification_CFI>EUOM"
    "</security_classification_CFI><security_category>OPEN</security_category><security_type>Инвестиционный пай"
    "</security_type><nominal_value><ccy_code>RUB</ccy_code><amount>1000.5</amount></nominal_value>"
    "<state_reg_date>1996-05-01</state_reg_date><ISIN_identifier>RU0006012345</ISIN_identifier>"
    "<proprietary_security_code><id>P-1</id><id_type>NRD</id_type></proprietary_security_code>"
    "<proprietary_security_code><id>P-2</id><organization>УК</organization></proprietary_security_code></security>"
    "<quantity><units>10.5</units></quantity></statement>"
    "<managers><manager_type>Генеральный директор</manager_type><manager_FIO>Петров П. П.</manager_FIO>"
    "<manager_contacts><phone_or_fax><phone_num>+7 495 000-00-01</phone_num><phone_type>PHON</phone_type></phone_or_fax>"
    "<phone_or_fax><phone_num>+7 495 000-00-02</phone_num><phone_type>FAXX</phone_type></phone_or_fax>"
    "<e_mail>petrov@example.ru</e_mail></manager_contacts><manager_contacts><e_mail>office@example.ru</e_mail>"
    "</manager_contacts></managers>"
    "<managers><manager_type>Главный бухгалтер</manager_type><manager_FIO>Кузнецова К. К.</manager_FIO>"
    "<manager_contacts><e_mail>buh@example.ru</e_mail></manager_contacts></managers>"
    "<end_person><party_id><id>EP-1</id><id_type>INN</id_type></party_id><party_name>УК «Ликвидатор»</party_name>"
    "</end_person><add_info>Примечание</add_info></REQUEST_FOR_STATEMENT>";

// A request for the confirmation of an instruction, with its transaction.
const char* const ConfirmationRequest =
    "<REQUEST_FOR_STATEMENT><version>FRCI_08_02</version><document_code>RFS-0002</document_code>"
    "<header><doc_num>R-%1</doc_num><doc_date><date>2024-05-17</date></doc_date></header>"
    "<account_dtls><account_id><id>LS-002</id><id_type>RGST</id_type></account_id><account_type>02</account_type>"
    "</account_dtls><account_holder><party_name>Иванов И. И.</party_name></account_holder>"
    "<statement_type>ORPR</statement_type>"
    "<confirmation><doc_link><out_doc_num>OUT-15</out_doc_num><in_doc_num>IN-15</in_doc_num>"
    "<out_doc_date>2024-03-10</out_doc_date><in_reg_date>2024-03-11</in_reg_date></doc_link><transaction>"
    "<based_info><contract_type><contract_code>SALE</contract_code><narrative>Договор мены</narrative></contract_type>"
    "<contract_doc_num>D-1</contract_doc_num><contract_doc_date>2024-01-15</contract_doc_date></based_info>"
    "<security><ISIN_identifier>RU0006012345</ISIN_identifier><proprietary_security_code><id>P-9</id>"
    "<id_type>NRD</id_type></proprietary_security_code></security>"
    "<quantity><units>250</units><fraction><numerator>1</numerator><denominator>3</denominator></fraction></quantity>"
    "<block_info><No>No</No></block_info><pledgees><pledgee_account>ZL-1</pledgee_account></pledgees>"
    "<settlement_amount><ccy_code>RUB</ccy_code><amount>1200.25</amount></settlement_amount>"
    "<contragent><party_id><id>CP-1</id><id_type>INN</id_type></party_id><individual><individual_name>"
    "<individual_name_total>Петров Пётр Петрович</individual_name_total></individual_name><individual_document>"
    "<indv_doc_type><individual_document_type_code>PASS</individual_document_type_code></indv_doc_type>"
    "<indv_doc_num>654321</indv_doc_num><indv_doc_date>2010-11-12</indv_doc_date><org>УФМС</org>"
    "</individual_document><birthtday>1970-01-02</birthtday><place_of_birth>Москва</place_of_birth>"
    "<nationality>RU</nationality><gender>M</gender><individual_post_address><kladr>770000000000</kladr>"
    "</individual_post_address><inn>7703000003</inn></individual></contragent><transaction_type>DELI</transaction_type>"
    "<info_clients_nd><info_nd_expenditure><account_nd>ND-1</account_nd><info_nd_second><name>Номинальный держатель"
    "</name><account_nd>ND-2</account_nd></info_nd_second></info_nd_expenditure></info_clients_nd></transaction>"
    "</confirmation>"
    "<managers><manager_type>Директор</manager_type><manager_FIO>Петров П. П.</manager_FIO><manager_contacts>"
    "<phone_or_fax><phone_num>+7 495 000-00-01</phone_num></phone_or_fax></manager_contacts></managers>"
    "</REQUEST_FOR_STATEMENT>";

// The smallest request: the parts the test puts in between the header and the end.
QString Request(const QString& inner)
{
    // The inner part goes in directly after the header, so a test gives its elements in the
    // document's order. The code RFS-9 is fixed, and the test of refused loads replaces exactly
    // that text to get a code that is too long.
    return QStringLiteral("<REQUEST_FOR_STATEMENT><version>FRCI_08_02</version><document_code>RFS-9</document_code>"
                          "<header><doc_num>R-1</doc_num><doc_date><date>2024-05-17</date></doc_date></header>%1"
                          "</REQUEST_FOR_STATEMENT>")
        .arg(inner);
}

} // namespace

// Fixture for the request tests. Stored and Rows turn a request's text into rows and the rows into
// a comparable text; the registry is put in place only by a test that asks for it.
class FRCI_08_02RequestTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    void TearDown() override
    {
        // The flag decides, not the saved pointer, because the previous registry may have been
        // null and then null is what has to be put back. This happens before the base class clears
        // up and before the port is destroyed with the fixture.
        if (m_installed)
            SetUnloaderRegistry(m_previous);
        ReestrTest::TearDown();
    }

    // A request of the format's document version with the rows the text gives
    // it, read by the class itself; the document's id, its transit version in version.
    int Stored(const char* text, int& version)
    {
        // The document comes first because its id goes into the text: document 12 is read from a
        // header with the number "R-12". That lets the written file be compared with the text as a
        // whole.
        const int doc = AddRegistrarDoc(RequestDesc, FrciDocVersion, version);
        const QString file = WriteText(QStringLiteral("in-%1.xml").arg(doc), QString::fromUtf8(text).arg(doc));
        // Created by name, so this load does not depend on the lookup that other steps test. If no
        // class comes back, the document is returned without rows and the caller's comparisons
        // show it.
        std::unique_ptr<TCustomDocUnloader> unloader = Unloader(QLatin1String(ClassName));
        if (unloader)
            unloader->LoadFromFile(file, doc, version);
        return doc;
    }

    // Every row of the transit version's body and details, without the ids the
    // counters give: a person's identifiers and addresses are told by the
    // person's block code.
    QString Rows(int version)
    {
        // The version number is put into the statement as text at each ":v". Lines are sorted, so
        // the order of storing does not count. Security identifiers are recognised by their block
        // code before a person's code is considered, so a ref_id that happens to equal a person's
        // id cannot mislabel them. The group id of contacts is dropped with the other ids, so this
        // text does not tell how contacts are grouped; the managers test checks that.
        return Bound(QStringLiteral(
                         "select string_agg(t, E'\\n' order by t) from ("
                         "select 'body ' || (to_jsonb(r) - 'tranzit_doc_id')::text t from pg_reqforstatement r "
                         "where tranzit_doc_id = :v "
                         "union all select 'code ' || coalesce(doc_code, '') from tranzit_docs where tranzit_doc_id = :v "
                         "union all select 'person ' || (to_jsonb(p) - 'person_dtl_id' - 'tranzit_doc_id' "
                         "- 'parent_person_dtl_id')::text from pg_person_dtl_info p where tranzit_doc_id = :v "
                         "union all select 'doc ' || p.block_type_code || ' ' || (to_jsonb(d) - 'person_reg_doc_id' "
                         "- 'person_id')::text from person_reg_docs d join pg_person_dtl_info p "
                         "on p.person_dtl_id = d.person_id where p.tranzit_doc_id = :v "
                         "union all select 'id ' || case when i.block_type_code like 'RSSI%' then 'document' "
                         "else coalesce(p.block_type_code, 'none') end || ' ' || (to_jsonb(i) - 'pg_id_id' "
                         "- 'tranzit_doc_id' - 'ref_id')::text from pg_id i left join pg_person_dtl_info p "
                         "on p.person_dtl_id = i.ref_id and p.tranzit_doc_id = i.tranzit_doc_id where i.tranzit_doc_id = :v "
                         "union all select 'address ' || p.block_type_code || ' ' || (to_jsonb(a) - 'pg_address_id' "
                         "- 'person_dtl_id')::text from pg_address a join pg_person_dtl_info p "
                         "on p.person_dtl_id = a.person_dtl_id where p.tranzit_doc_id = :v "
                         "union all select 'contact ' || p.person_name || ' ' || (to_jsonb(c) - 'pg_contact_id' "
                         "- 'person_dtl_id' - 'manager_contact_id')::text from pg_contact c join pg_person_dtl_info p "
                         "on p.person_dtl_id = c.person_dtl_id where p.tranzit_doc_id = :v "
                         "union all select 'account ' || (to_jsonb(a) - 'pg_account_id' - 'tranzit_doc_id')::text "
                         "from pg_account a where tranzit_doc_id = :v "
                         "union all select 'based ' || (to_jsonb(b) - 'based_info_id' - 'tranzit_doc_id')::text "
                         "from pg_based_info b where tranzit_doc_id = :v) x")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    // What the schema of the format says of the file; "(valid)" when it conforms.
    static QString SchemaVerdict(const QString& file) { return ::SchemaVerdict(file, 8); }


    // Every table a load of the request writes, as one text.
    QString AllWritten()
    {
        // Takes whole tables and not one version, so a row left by a refused load is seen whatever
        // id it got. A table that the load starts to write has to be added here, or rows left in
        // it go unnoticed.
        return TablesDigest({"documents", "tranzit_docs", "files", "tranzit_files_dtl", "pg_reqforstatement",
                             "pg_person_dtl_info", "person_reg_docs", "pg_based_info", "pg_id", "pg_address",
                             "pg_account", "pg_contact"});
    }

    // The program's registry serves the document model for the test.
    void InstallRegistry()
    {
        // The port is created and kept first, then its raw pointer is handed over, and only then
        // is the flag raised. TearDown relies on the flag meaning that m_previous has been filled.
        m_port = MakeUnloaderRegistryPort(UnloaderCollection());
        m_previous = SetUnloaderRegistry(m_port.get());
        m_installed = true;
    }

    // Owns the port while the registry setting holds only a raw pointer to it. It is released with
    // the fixture, after TearDown has put the previous registry back.
    std::unique_ptr<IUnloaderRegistry> m_port;
    // Not owned: the registry that was in place before the test, kept only to be put back.
    IUnloaderRegistry* m_previous = nullptr;
    // Tells a saved null registry from no registry saved at all.
    bool m_installed = false;
};

// For each kind the text is read into rows, written, loaded as a new document and written again.
// The first comparison is with the text itself, so a fault that reading and writing share, and
// that would cancel out between two written files, is caught as well.
TEST_F(FRCI_08_02RequestTest, ARequestOfEachKindIsWrittenAsReadAndLoadsIntoTheSameRows)
{
    for (const char* text : {StatementRequest, ConfirmationRequest}) {
        int version = 0;
        const int doc = Stored(text, version);
        const QString first = Write(doc, QStringLiteral("first-%1.xml").arg(doc));
        // The id is filled in again here, because the document's number in the header is made from
        // it.
        EXPECT_EQ(Body(first), QString::fromUtf8(text).arg(doc));
        // Being equal to the text does not make the file valid, so the schema is asked separately.
        EXPECT_EQ(SchemaVerdict(first), QStringLiteral("(valid)"));

        std::unique_ptr<TCustomDocUnloader> reader;
        // The written file has to be recognised by its content as belonging to the same class,
        // since the load below is given nothing but the file.
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), QLatin1String(ClassName));

        const int loaded = Load(first);
        const int loadedVersion = CurrentVersion(loaded);
        // If the load had gone into the same version, the comparison of rows below would set the
        // version against itself and prove nothing.
        ASSERT_NE(loadedVersion, version);
        std::unique_ptr<TCustomDocUnloader> unloader;
        // The second lookup goes by the stored document and its descriptor, with no file involved.
        ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), loaded, RequestDesc, unloader));
        EXPECT_EQ(unloader->ClassName(), QLatin1String(ClassName));
        // One version was filled by the class directly and the other through the program's load;
        // both have to keep the same rows.
        EXPECT_EQ(Rows(loadedVersion), Rows(version));

        // the loaded file itself is not what is written again: the rows are
        Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {loadedVersion});
        const QString second = Write(loaded, QStringLiteral("second-%1.xml").arg(doc));
        EXPECT_EQ(Body(second), Body(first));
    }
}

// The file has both blocks in every case, so the statement type alone can make the difference, not
// which block happens to be there.
TEST_F(FRCI_08_02RequestTest, TheStatementTypeChoosesWhetherTheStatementOrTheConfirmationIsRead)
{
    // One telling value in each block is enough: the date ends in balance_date, and the link is
    // seen by instr_to_deliver_id.
    const QString both = QStringLiteral(
        "<statement><date>2024-04-30</date></statement>"
        "<confirmation><doc_link><out_doc_num>OUT-1</out_doc_num></doc_link></confirmation>");
    // CONF and ORPR choose the confirmation in capital, small or mixed letters. HOLD, an empty
    // element and no element at all choose the statement.
    const struct
    {
        const char* statementType; // null: no element
        const char* read;          // "statement" or "confirmation"
    } cases[] = {
        {nullptr, "statement"}, {"HOLD", "statement"}, {"", "statement"},
        {"conf", "confirmation"}, {"CONF", "confirmation"}, {"OrPr", "confirmation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statementType ? c.statementType : "(none)");
        // A null pointer leaves the element out, while an empty text writes an empty element; the
        // two are different files with the same expected result.
        const QString type = c.statementType
            ? QStringLiteral("<statement_type>%1</statement_type>").arg(QString::fromUtf8(c.statementType))
            : QString();
        const int loaded = Load(WriteText(QStringLiteral("choice.xml"), Request(type + both)));
        const int version = CurrentVersion(loaded);
        // The date is tested first, so a confirmation case in which the statement had been read
        // too would answer "statement" and fail. The type is shown as stored: "OrPr" gives
        // "confirmation OrPr" with its spelling kept, and an empty element gives "-", that is
        // null.
        EXPECT_EQ(Bound(QStringLiteral("select case when balance_date is not null then 'statement' "
                                       "when instr_to_deliver_id is not null then 'confirmation' else 'none' end "
                                       "|| ' ' || coalesce(rep_form, '-') from pg_reqforstatement where tranzit_doc_id = ?"),
                        {version})
                      .toString(),
                  QStringLiteral("%1 %2")
                      .arg(QLatin1String(c.read), c.statementType && *c.statementType ? QString::fromUtf8(c.statementType)
                                                                                      : QStringLiteral("-")));
    }
}

// The counterpart of the choice on reading: here the rows stay the same and only rep_form changes
// between the writes.
TEST_F(FRCI_08_02RequestTest, TheStoredStatementTypeChoosesWhetherTheStatementOrTheConfirmationIsWritten)
{
    int version = 0;
    const int doc = Stored(ConfirmationRequest, version);
    // Adds a statement date to a row loaded from a confirmation. Now both blocks have something to
    // write, and leaving one out can only come from the type.
    Bound(QStringLiteral("update pg_reqforstatement set balance_date = date '2024-04-30' where tranzit_doc_id = ?"),
          {version});
    // Small and mixed letters are included because the type is kept as it was read. An empty type
    // falls to the statement, the same as on reading.
    const struct
    {
        const char* repForm;
        bool confirmation;
    } cases[] = {{"ORPR", true}, {"orpr", true}, {"Conf", true}, {"HOLD", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repForm);
        // Changes the one stored row, so each round writes the same document with another type.
        Bound(QStringLiteral("update pg_reqforstatement set rep_form = ? where tranzit_doc_id = ?"),
              {QString::fromUtf8(c.repForm), version});
        const QString body = Body(Write(doc, QStringLiteral("kind.xml")));
        // The three checks together demand exactly one block: the link and the transaction appear
        // with the confirmation, and the statement with its date appears only without it.
        EXPECT_EQ(body.contains(QLatin1String("<confirmation><doc_link><out_doc_num>OUT-15</out_doc_num>")),
                  c.confirmation);
        EXPECT_EQ(body.contains(QLatin1String("<transaction>")), c.confirmation);
        EXPECT_EQ(body.contains(QLatin1String("<statement><date>2024-04-30</date>")), !c.confirmation);
    }
}

// The period is optional beside the date, so its two elements have to vanish when they were not
// given, and not come out empty.
TEST_F(FRCI_08_02RequestTest, AStatementWithItsDateOnlyIsWrittenWithoutThePeriod)
{
    const int loaded = Load(WriteText(QStringLiteral("date.xml"),
                                      Request(QStringLiteral("<statement_type>HOLD</statement_type>"
                                                             "<statement><date>2024-04-30</date></statement>"))));
    const QString body = Body(Write(loaded, QStringLiteral("date-out.xml")));
    // The end tag has to follow the date at once, so a start_date or end_date written after it,
    // even an empty one, breaks the match.
    EXPECT_TRUE(body.contains(QLatin1String("<statement_type>HOLD</statement_type><statement><date>2024-04-30</date>"
                                            "</statement>")))
        << body.toStdString();
    // and a request without an end person writes none
    EXPECT_FALSE(body.contains(QLatin1String("end_person"))) << body.toStdString();
    // Searching for the bare name finds a start tag, an end tag or an empty element alike.
    EXPECT_FALSE(body.contains(QLatin1String("managers"))) << body.toStdString();
}

// Checks the contacts twice, first as rows after a load and then as written text, with a group
// added by hand whose rows lie in the opposite order.
TEST_F(FRCI_08_02RequestTest, AManagersContactsKeepTheirGroupsWithThePhonesFirst)
{
    // the e-mail address stands between the phones in the file
    const QString managers = QStringLiteral(
        "<managers><manager_type>Директор</manager_type><manager_FIO>Петров П. П.</manager_FIO><manager_contacts>"
        "<phone_or_fax><phone_num>111</phone_num><phone_type>PHON</phone_type></phone_or_fax><e_mail>a@x.ru</e_mail>"
        "<phone_or_fax><phone_num>222</phone_num><phone_type>FAXXX</phone_type></phone_or_fax></manager_contacts>"
        "<manager_contacts><e_mail>b@x.ru</e_mail></manager_contacts></managers>"
        "<managers><manager_FIO>Кузнецова К. К.</manager_FIO></managers>");
    const int loaded = Load(WriteText(QStringLiteral("managers.xml"), Request(managers)));
    const int version = CurrentVersion(loaded);
    EXPECT_EQ(Bound(QStringLiteral("select string_agg(c.block_type_code || ' ' || coalesce(c.phone_num, c.e_mail) || ' '"
                                   "|| coalesce(c.phone_type, '-') || ' ' || dense_rank, ', ' order by c.pg_contact_id) "
                                   "from (select c.*, dense_rank() over (order by manager_contact_id) from pg_contact c) c "
                                   "join pg_person_dtl_info p on p.person_dtl_id = c.person_dtl_id "
                                   "where p.tranzit_doc_id = ? and p.block_type_code = 'RSMR2'"),
                    {version})
                  .toString(),
              QStringLiteral("RSPH1 111 PHON 1, RSPH1 222 FAXX 1, RSEM1 a@x.ru - 1, RSEM1 b@x.ru - 2"));
    // The second manager has no contacts and so is missing from the joined list above; the count
    // shows that its row is stored nevertheless.
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from pg_person_dtl_info where tranzit_doc_id = ? "
                                   "and block_type_code = 'RSMR2'"),
                    {version})
                  .toInt(),
              2);
    // a group stored with its e-mail address before its phone is written phones first all the same
    Bound(QStringLiteral("insert into pg_contact (pg_contact_id, person_dtl_id, block_type_code, phone_num, e_mail, "
                         "manager_contact_id) select 900001, person_dtl_id, 'RSEM1', null, 'c@x.ru', 900100 "
                         "from pg_person_dtl_info where tranzit_doc_id = ? and person_name = 'Кузнецова К. К.' "
                         "union all select 900002, person_dtl_id, 'RSPH1', '333', null, 900100 "
                         "from pg_person_dtl_info where tranzit_doc_id = ? and person_name = 'Кузнецова К. К.'"),
          {version, version});
    // The added group has its e-mail address under id 900001 and its phone under 900002. Writing
    // in the order of ids would put the address first, so the order has to come from the kind of
    // contact.
    const QString body = Body(Write(loaded, QStringLiteral("managers-out.xml")));
    // The whole managers part is compared in one piece, which fixes the order of managers, of
    // groups and of the contacts in a group. Phone 333 was stored without a type, so no phone_type
    // element may follow it.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<managers><manager_type>Директор</manager_type><manager_FIO>Петров П. П.</manager_FIO><manager_contacts>"
        "<phone_or_fax><phone_num>111</phone_num><phone_type>PHON</phone_type></phone_or_fax><phone_or_fax>"
        "<phone_num>222</phone_num><phone_type>FAXX</phone_type></phone_or_fax><e_mail>a@x.ru</e_mail>"
        "</manager_contacts><manager_contacts><e_mail>b@x.ru</e_mail></manager_contacts></managers>"
        "<managers><manager_FIO>Кузнецова К. К.</manager_FIO><manager_contacts><phone_or_fax><phone_num>333</phone_num>"
        "</phone_or_fax><e_mail>c@x.ru</e_mail></manager_contacts></managers>")))
        << body.toStdString();
}

// Each case has a single fault in a request that is otherwise accepted: a value wider than its
// column, a missing required element or a text that is no date. Both the message and the untouched
// tables are checked.
TEST_F(FRCI_08_02RequestTest, ARequestThatDoesNotFitOrMissesARequiredElementIsRefusedAndNothingIsStored)
{
    // The lengths lie past the limits named in the messages: CONFIRM has 7 characters against 4,
    // and the instruction's number has 16 digits against 15.
    const struct
    {
        const char* what;
        const char* inner;
        const char* error; // the message's beginning
    } cases[] = {
        {"statement type wider than its column", "<statement_type>CONFIRM</statement_type>",
         "Количество символов в поле statement_type превышает максимально допустимое значение 4"},
        {"account without its type", "<account_dtls><account_id><id>LS-1</id></account_id></account_dtls>",
         "Не найден элемент XML account_dtls/account_type"},
        {"holder's identifier without its id",
         "<account_holder><party_id><id_type>INN</id_type></party_id><party_name>И</party_name></account_holder>",
         "Не найден элемент XML party_id/id"},
        {"end person's identifier without its id", "<end_person><party_id><scheme_name>X</scheme_name></party_id></end_person>",
         "Не найден элемент XML party_id/id"},
        {"statement with a date that is none", "<statement><date>30.04.2024</date></statement>",
         "'30.04.2024' is not a valid date"},
        {"confirmed instruction's number too long",
         "<statement_type>CONF</statement_type><confirmation><doc_link><out_doc_num>1234567890123456</out_doc_num>"
         "</doc_link></confirmation>",
         "Количество символов в поле out_doc_num превышает максимально допустимое значение 15"},
        {"document code too long", "", "Количество символов в поле document_code превышает максимально допустимое значение 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = Request(QString::fromUtf8(c.inner));
        // An empty inner part marks the case of the document code, whose fault lies in the fixed
        // part of the request. The code becomes 51 letters, one more than allowed.
        if (!*c.inner)
            text.replace(QLatin1String("RFS-9"), QString(51, QLatin1Char('C')));
        // the managers' rows come first in no order of loading: they must go too
        text.replace(QLatin1String("</header>"),
                     QLatin1String("</header><issuer><issuer_name><party_name>УК</party_name></issuer_name>"
                                   "<issuer_type>01</issuer_type></issuer>"));
        // With the issuer put in after the header, a valid block now stands on each side of the
        // faulty one, so rows of either could be left behind if the load were not undone as a
        // whole.
        text.replace(QLatin1String("</REQUEST_FOR_STATEMENT>"),
                     QLatin1String("<managers><manager_FIO>П</manager_FIO><manager_contacts><e_mail>a@x.ru</e_mail>"
                                   "</manager_contacts></managers></REQUEST_FOR_STATEMENT>"));
        // Taken anew in each round, right before the load, so a difference belongs to this case
        // alone.
        const QString before = AllWritten();
        const QString error = ErrorOf([&] { Load(WriteText(QStringLiteral("bad.xml"), text)); });
        // Only the beginning is compared, so the message may go on with further text. The actual
        // message is printed when the check fails.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_EQ(AllWritten(), before);
    }
}

// Compares the copy with its source as rows and as a written file. The file also shows the
// grouping of contacts, which the text of the rows leaves out.
TEST_F(FRCI_08_02RequestTest, ACopyOfARequestHasEveryRowUnderNewIds)
{
    // Has to come before the first copy, which finds the class through this registry. It is done
    // once for both kinds, and TearDown takes it back.
    InstallRegistry();
    for (const char* text : {StatementRequest, ConfirmationRequest}) {
        int version = 0;
        const int source = Stored(text, version);
        // The copy needs an existing document to go into; this one starts without the request's
        // rows.
        const int target = AddDocument(QStringLiteral("TRANZIT"));
        // The order type is read from the descriptor, so it always fits the descriptor passed
        // beside it. Trimming removes blanks around the stored value.
        CopyTranzitDoc(source, target,
                       Bound(QStringLiteral("select order_type_id from order_descriptors where order_desc_id = ?"),
                             {RequestDesc})
                           .toString()
                           .trimmed(),
                       RequestDesc);
        const int copied = CurrentVersion(target);
        // Were the copy's version the source's own, both comparisons below would hold without
        // anything having been copied.
        ASSERT_NE(copied, version);
        // written under the source's number and code, the copy's file is the source's
        Bound(QStringLiteral("update documents set doc_num = 'R-' || ?, doc_date = timestamp '2024-05-17 00:00:00' "
                             "where doc_id = ?"),
              {source, target});
        // The document code is part of the text of the rows and of the written file, so it has to
        // be set before either comparison.
        Bound(QStringLiteral("update tranzit_docs set doc_code = (select doc_code from tranzit_docs where tranzit_doc_id = ?) "
                             "where doc_id = ?"),
              {version, target});
        EXPECT_EQ(Rows(copied), Rows(version));
        // The header carries the document's number and date, which is why the target was given the
        // source's: for source 12 both files have to say "R-12" and 2024-05-17.
        EXPECT_EQ(Body(Write(target, QStringLiteral("copy.xml"))), Body(Write(source, QStringLiteral("source.xml"))));
    }
}
