// The repeatable blocks of the collective-investment registrar format: each
// block read from a small XML fragment into its detail rows and written back
// from them, the forms the writer chooses among, and the refusals.

#include "ReestrTestSupport.h"

#include "unloaders/registrar/FRCI_08_02Unloder.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <functional>

namespace {

// The registration handed to the unloader under test. Its DocType is the same name that Root()
// puts around each fragment, so documents read and written share one root element.
TUnloaderRegistration ProbeRegistration_FRCI_08_02BlocksTest()
{
    TUnloaderRegistration row;
    row.ClassName = QStringLiteral("TFRCIProbe");
    row.DocType = QStringLiteral("INSTRUCTION_TO_DELIVER");
    row.Version = QStringLiteral("FRCI_08_02");
    // The same number that SetUp passes to AddRegistrarDoc; keep the two in step.
    row.OrderDescIds = {139};
    return row;
}

// The element as nested names and texts, whatever the serialiser escapes.
QString Shape(const xmlNode* node)
{
    QString children;
    // Text lying between child elements is skipped, so indentation in either document cannot make
    // two shapes differ. Attributes are not looked at either.
    for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children += Shape(child);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(node->name));
    // Child elements win over text: the text is taken only when no child element gave anything. An
    // empty element becomes an opening and a closing tag, so a self-closed spelling compares
    // equal. Both arguments go into a single arg() call, which replaces the markers in one pass; a
    // percent sign with a digit inside the text is therefore left alone.
    return QStringLiteral("<%1>%2</%1>").arg(name, children.isEmpty() ? NodeText(node) : children);
}

// The shapes of the root's children of the name, in order.
QString ShapesOf(TXMLDocHelper& doc, const char* name)
{
    QString result;
    // Looks at direct children only, so an element of the same name deeper down is not counted.
    // With no match the result is an empty string, which the tests use to assert that nothing was
    // written.
    for (const xmlNode* child = doc.Root()->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            result += Shape(child);
    return result;
}

// Gives a fragment the single root that XML needs, since several fragments hold two or three
// sibling elements.
QString Root(const QString& inner)
{
    return QStringLiteral("<INSTRUCTION_TO_DELIVER>%1</INSTRUCTION_TO_DELIVER>").arg(inner);
}

} // namespace

// The block routines with a document of the test's own in hand.
class TFRCIProbe : public TFRCI_08_02Unloder
{
public:
    TFRCIProbe() : TFRCI_08_02Unloder(ProbeRegistration_FRCI_08_02BlocksTest()) { FTableName = QStringLiteral("pg_InstToDeliver"); }
    ~TFRCIProbe() override { FreeXMLDoc(); }

    // Ties the load and save routines to one document: the id and the where clause must name the
    // same one, so they are set together. Call it before any block routine that touches the
    // database.
    void Start(int tranzitDocId)
    {
        FTranzitDocId = tranzitDocId;
        FWhere = QStringLiteral("where tranzit_doc_id=%1").arg(tranzitDocId);
    }
    // The document of the text; its root.
    xmlNodePtr Parse(const QString& xml)
    {
        // The previous document goes first, so a node pointer obtained from an earlier Parse()
        // must not be used after this call or after Blank().
        FreeXMLDoc();
        CreateXMLDoc();
        FXMLDoc->LoadFromString(xml);
        return FXMLDoc->Root();
    }
    // Searches from the current document's root, so it answers for whatever Parse() or Blank() put
    // there last. Some tests pass the result on even when the fragment lacks the element.
    xmlNodePtr Child(const char* name) { return FXMLDoc->NodeByName(FXMLDoc->Root(), QLatin1String(name), 1); }
    // A blank document to write into; the empty elements go before it is read.
    void Blank()
    {
        FreeXMLDoc();
        CreateXMLDoc();
        FXMLDoc->PrepareBlank(FDocType, false, false);
    }
    // Drops the empty elements from the document itself, not from a copy, so call it after the
    // save routines are done. Without this step, containers created for absent values would show
    // up in the compared shapes.
    TXMLDocHelper& Written()
    {
        FXMLDoc->RemoveEmptyNodes();
        return *FXMLDoc;
    }
    // Hides the free Root(QString) inside this class only; the tests below still reach the free
    // function by its plain name.
    xmlNodePtr Root() { return FXMLDoc->Root(); }

    using TFRCI_08_02Unloder::InsertPerson;
    using TFRCI_08_02Unloder::LoadAgentPointBlock;
    using TFRCI_08_02Unloder::SaveAgentPointBlock;
    using TFRCI_08_02Unloder::LoadPersonBlock;
    using TFRCI_08_02Unloder::SavePersonBlock;
    using TFRCI_08_02Unloder::LoadIndividualBlock;
    using TFRCI_08_02Unloder::LoadJuridicalBlock;
    using TFRCI_08_02Unloder::SaveIndividualBlock;
    using TFRCI_08_02Unloder::SaveJuridicalBlock;
    using TFRCI_08_02Unloder::LoadAccountBlock;
    using TFRCI_08_02Unloder::SaveAccountBlocks;
    using TFRCI_08_02Unloder::LoadAddressBlock;
    using TFRCI_08_02Unloder::LoadIssuerBlock;
    using TFRCI_08_02Unloder::LoadPartyIds;
    using TFRCI_08_02Unloder::SaveAddressBlock;
    using TFRCI_08_02Unloder::SaveIssuerBlocks;
    using TFRCI_08_02Unloder::SavePartyIds;
};

// Needs no database, hence a plain TEST outside the fixture.
TEST(FRCI_08_02NodeTextTest, AMissingElementIsNullAnEmptyOneIsEmptyAndALongOneIsCutByCharacters)
{
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<r><empty/><text>Д'Артаньян</text></r>"));
    const struct
    {
        const char* name;
        // Zero means no limit. A limit of 3 turns Д'Артаньян into Д'А, which is three characters
        // but five bytes in UTF-8; cutting by bytes would lose the last letter.
        int maxLength;
        bool null;
        const char* text;
    } cases[] = {
        {"absent", 5, true, ""},
        {"empty", 5, false, ""},
        {"text", 0, false, "Д'Артаньян"},
        {"text", 3, false, "Д'А"},
        {"text", 40, false, "Д'Артаньян"},
    };
    for (const auto& c : cases) {
        const QVariant value =
            TFRCI_08_02Unloder::NodeTextOrNull(doc.NodeByName(doc.Root(), QLatin1String(c.name), 1), c.maxLength);
        // Both checks are needed: a null QVariant also converts to an empty string, so the text
        // alone cannot tell an absent element from an empty one.
        EXPECT_EQ(value.isNull(), c.null) << c.name << " " << c.maxLength;
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.text)) << c.name << " " << c.maxLength;
    }
}

// Each test gets its own registrar document and its own probe. RoundTrip() carries a fragment
// through the database, then Shapes() shows what was written, Rows() what was stored, and
// Expected() what the fragment should look like in the same notation.
class FRCI_08_02BlocksTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before a document is added.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Filled in by AddRegistrarDoc, so Start() has to come after that call.
        int version = 0;
        AddRegistrarDoc(139, 0, version);
        m_version = version;
        m_probe.Start(m_version);
    }

    // The fragment read by the routine, then written back by the other into a blank document.
    void RoundTrip(const QString& fragment, const std::function<void(xmlNodePtr root)>& load,
                   const std::function<void()>& save)
    {
        // The root handed to the loader belongs to this parsed document and is gone after the next
        // step, so a loader lambda must not keep it.
        load(m_probe.Parse(Root(fragment)));
        // Replacing the parsed document with a blank one makes the round trip meaningful: the
        // writer can no longer reach the source elements, so what it produces has to come from the
        // stored rows.
        m_probe.Blank();
        save();
    }

    QString Shapes(const char* name) { return ShapesOf(m_probe.Written(), name); }
    // The query must hold exactly one placeholder, which receives the document id. A null result
    // reads as an empty string.
    QString Rows(const QString& sql) { return Bound(sql, {m_version}).toString(); }

    // The shape of the fragment's root children of the name, as it was read.
    static QString Expected(const QString& fragment, const char* name)
    {
        // Uses a document of its own, so the expected shape can be computed without disturbing
        // what the probe has written. Expected and actual text both pass through Shape(), so
        // differences in serialisation drop out.
        TXMLDocHelper doc;
        doc.LoadFromString(Root(fragment));
        return ShapesOf(doc, name);
    }

    // The id found in the tranzit_doc_id column of the rows that the tests load.
    int m_version = 0;
    TFRCIProbe m_probe;
};

// The writer emits one qualifier per identifier. In the first case id_type wins and the
// organization is left out of the XML though it is stored; in the second, organization and
// scheme_name each stand alone and come back. The third has an empty id: it is accepted and
// stored, but the whole party_id is absent from the output.
TEST_F(FRCI_08_02BlocksTest, PartyIdentifiersComeBackInOrderWithTheFirstOfTheirKinds)
{
    const struct
    {
        const char* fragment;
        const char* written; // empty: the fragment itself
        // Code, type, organization and scheme joined by bars, with identifiers separated by
        // semicolons. For example, "B-2|||OGRN" is a code with a scheme only.
        const char* stored;
    } cases[] = {
        {"<party_id><id>77'01</id><id_type>INN</id_type><organization>ФНС</organization></party_id>",
         "<party_id><id>77'01</id><id_type>INN</id_type></party_id>", "77'01|INN|ФНС|"},
        {"<party_id><id>A-1</id><organization>О'Нил</organization></party_id>"
         "<party_id><id>B-2</id><scheme_name>OGRN</scheme_name></party_id>",
         "", "A-1||О'Нил|;B-2|||OGRN"},
        {"<party_id><id/><id_type>INN</id_type></party_id><party_id><id>C</id></party_id>", "<party_id><id>C</id></party_id>",
         "|INN||;C|||"},
    };
    for (const auto& c : cases) {
        // A new person for each case, because rows of earlier cases stay under the same document
        // and are told apart by ref_id alone.
        const int person = m_probe.InsertPerson(QStringLiteral("IDPI4"));
        RoundTrip(
            QString::fromUtf8(c.fragment),
            [&](xmlNodePtr root) { m_probe.LoadPartyIds(root, QStringLiteral("party_id"), QStringLiteral("IDPI4"), person); },
            [&] { m_probe.SavePartyIds(m_probe.Root(), QStringLiteral("party_id"), person, QStringLiteral("IDPI4")); });
        const QString written = QString::fromUtf8(c.written);
        EXPECT_EQ(Shapes("party_id"), written.isEmpty() ? Expected(QString::fromUtf8(c.fragment), "party_id")
                                                        : Expected(written, "party_id"))
            << c.fragment;
        // The code column is joined without coalesce: a null there would make the whole piece null
        // and string_agg would skip it. The expected "|INN||" therefore also proves that an empty
        // id is stored as an empty string, not as null.
        EXPECT_EQ(Bound(QStringLiteral("select string_agg(code || '|' || coalesce(code_type, '') || '|' || "
                                       "coalesce(organization, '') || '|' || coalesce(scheme_name, ''), ';' order by pg_id_id) "
                                       "from pg_id where tranzit_doc_id = ? and ref_id = ?"),
                        {m_version, person})
                      .toString(),
                  QString::fromUtf8(c.stored))
            << c.fragment;
    }
}

// The issuer type decides where the identifier goes: 01 puts it in ogrn, 02 in reg_num, and 03 in
// neither column. The writer picks it up again from the matching column.
TEST_F(FRCI_08_02BlocksTest, IssuersKeepTheirIdentifierByTypeAndTheirLicences)
{
    // The apostrophe in the number and the quotes in the organization would break a statement or
    // an element assembled without escaping, so they must come back unchanged.
    const QString licence = QStringLiteral(
        "<license><reg_doc_type><entity_reg_doc_type_code>LIC</entity_reg_doc_type_code><narrative>Лицензия</narrative>"
        "</reg_doc_type><ogrn>1027700000001</ogrn><reg_num>21-000-1-00'01</reg_num><reg_doc_part>A</reg_doc_part>"
        "<date_of_incorporation>2002-03-04</date_of_incorporation><reg_org>ФСФР \"России\"</reg_org></license>");
    const QString first = QStringLiteral(
        "<issuer><issuer_name><party_id><id>1027700000001</id><organization>FCSM</organization></party_id>"
        "<party_name>УК «Д'Артаньян»</party_name></issuer_name><issuer_type>01</issuer_type>%1</issuer>")
                              .arg(licence);
    const QString second = QStringLiteral(
        "<issuer><issuer_name><party_id><id>0001-94'1</id><organization>FCSM</organization></party_id>"
        "<party_name>ПИФ</party_name></issuer_name><issuer_type>02</issuer_type></issuer>");
    // Another type keeps no identifier; the writer still names the organization.
    const QString third = QStringLiteral(
        "<issuer><issuer_name><party_id><id>X-1</id></party_id><party_name>Прочий</party_name></issuer_name>"
        "<issuer_type>03</issuer_type></issuer>");
    RoundTrip(
        first + second + third,
        [&](xmlNodePtr root) {
            // The root holds nothing but issuers here, so the loop takes its element children by
            // position. Loading order matters, as the later checks expect the same order in the
            // XML and in the rows.
            for (xmlNodePtr child = root->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    m_probe.LoadIssuerBlock(child, QStringLiteral("IDIR1"));
        },
        [&] { m_probe.SaveIssuerBlocks(QStringLiteral("IDIR1")); });
    // The first two issuers return as they were read. The third is spelled out because it differs
    // from its source: X-1 is gone and FCSM has appeared.
    EXPECT_EQ(Shapes("issuer"),
              Expected(first + second, "issuer")
                  + QStringLiteral("<issuer><issuer_name><party_id><organization>FCSM</organization></party_id>"
                                   "<party_name>Прочий</party_name></issuer_name><issuer_type>03</issuer_type></issuer>"));
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(block_type_code || '|' || coalesce(ogrn, '') || '|' || "
                                  "coalesce(reg_num, ''), ';' order by person_dtl_id) from pg_person_dtl_info "
                                  "where tranzit_doc_id = ?")),
              QStringLiteral("IDIR1|1027700000001|;IDIR1||0001-94'1;IDIR1||"));
    // Licences live in a table of their own, linked through the issuer's person_dtl_id. One issuer
    // of the three has a licence, so the aggregate needs no order.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(d.person_type || '|' || d.doc_num, ';') from person_reg_docs d "
                                  "join pg_person_dtl_info p on p.person_dtl_id = d.person_id where p.tranzit_doc_id = ?")),
              QStringLiteral("RCI|21-000-1-00'01"));
}

// Values over the limit are refused here instead of being cut: INNXY has 5 characters against 4,
// and 10277000000012 has 14 against 13. A missing id is an error, unlike the empty id that the
// round trip above accepts.
TEST_F(FRCI_08_02BlocksTest, AnIssuerOrIdentifierThatDoesNotFitOrMissesAMandatoryElementIsRefused)
{
    const struct
    {
        const char* fragment;
        // Chooses the routine: true loads the issuer element, false reads party identifiers
        // directly under the root.
        bool issuer;
        const char* error;
    } cases[] = {
        {"<party_id><id_type>INN</id_type></party_id>", false, "Не найден элемент XML"},
        {"<party_id><id>1</id><id_type>INNXY</id_type></party_id>", false,
         "Количество символов в поле id_type превышает максимально допустимое значение 4"},
        {"<issuer><issuer_name><party_id><id>10277000000012</id></party_id></issuer_name><issuer_type>01</issuer_type>"
         "</issuer>",
         true, "Количество символов в поле issuer_name/party_id/id превышает максимально допустимое значение 13"},
        {"<issuer><issuer_name><party_name>Без типа</party_name></issuer_name></issuer>", true, "Не найден элемент XML"},
        {"<issuer><issuer_type>01</issuer_type><license><reg_doc_type><entity_reg_doc_type_code>L</entity_reg_doc_type_code>"
         "</reg_doc_type><reg_num>1</reg_num><date_of_incorporation>2002-13-04</date_of_incorporation><reg_org>O</reg_org>"
         "</license></issuer>",
         true, "'2002-13-04' is not a valid date"},
    };
    for (const auto& c : cases) {
        const xmlNodePtr root = m_probe.Parse(Root(QString::fromUtf8(c.fragment)));
        const QString error = ErrorOf([&] {
            if (c.issuer)
                m_probe.LoadIssuerBlock(m_probe.Child("issuer"), QStringLiteral("IDIR1"));
            else
                m_probe.LoadPartyIds(root, QStringLiteral("party_id"), QStringLiteral("IDPI4"), 1);
        });
        // Only the beginning of the message is compared, so whatever detail follows it may vary.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.fragment << " -> " << error.toStdString();
    }
    // Checked once after all the cases: a refused identifier must not leave a row behind, even
    // when its id was valid and only the type was too long.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from pg_id where tranzit_doc_id = ?")), QStringLiteral("0"));
}

// All forms present are stored, but one is written, in the order plain, kladr, partad. Overlong
// parts are cut here, not refused: RUS becomes RU, and the 20-character index keeps its first 16.
TEST_F(FRCI_08_02BlocksTest, AnAddressIsStoredInEveryFormCutToItsColumnsAndWrittenInOneForm)
{
    const struct
    {
        const char* fragment;
        const char* written;
        const char* stored;
    } cases[] = {
        {"<a><plain>ул. О'Нила, 1</plain><kladr>7700000000000</kladr></a>", "<a><plain>ул. О'Нила, 1</plain></a>",
         "ул. О'Нила, 1|||7700000000000"},
        {"<a><kladr>7700000000000</kladr><partad><country>RU</country></partad></a>",
         "<a><kladr>7700000000000</kladr></a>", "|RU||7700000000000"},
        {"<a><partad><country>RUS</country><index>12345678901234567890</index><address>Москва</address></partad></a>",
         "<a><partad><country>RU</country><index>1234567890123456</index><address>Москва</address></partad></a>",
         "|RU|1234567890123456|"},
    };
    for (const auto& c : cases) {
        // Each case has its own person, so the query by person_dtl_id below sees the address of
        // that case alone.
        const int person = m_probe.InsertPerson(QStringLiteral("IDJL1"));
        RoundTrip(
            QString::fromUtf8(c.fragment),
            [&](xmlNodePtr) { m_probe.LoadAddressBlock(m_probe.Child("a"), QStringLiteral("IDAS1"), person); },
            [&] {
                m_probe.SaveAddressBlock(m_probe.Root(), QStringLiteral("a"), person, QStringLiteral("IDAS1"));
                // Nothing was loaded under this code, so the call must leave no trace in the
                // document.
                m_probe.SaveAddressBlock(m_probe.Root(), QStringLiteral("b"), person, QStringLiteral("IDAS2"));
            });
        EXPECT_EQ(Shapes("a"), Expected(QString::fromUtf8(c.written), "a")) << c.fragment;
        EXPECT_EQ(Shapes("b"), QString()) << "no row, no element";
        EXPECT_EQ(Bound(QStringLiteral("select coalesce(plain, '') || '|' || coalesce(partad_country, '') || '|' || "
                                       "coalesce(partad_index, '') || '|' || coalesce(kladr, '') from pg_address "
                                       "where person_dtl_id = ?"),
                        {person})
                      .toString(),
                  QString::fromUtf8(c.stored))
            << c.fragment;
    }
}

// Account identifiers follow the same rule as party identifiers: with an id_type present, the
// organization is stored but not written. In the second account the scheme name stands alone and
// comes back.
TEST_F(FRCI_08_02BlocksTest, AccountsComeBackInOrderAndOneThatDoesNotFitIsRefused)
{
    const QString accounts = QStringLiteral(
        "<account_dtls><account_id><id>40'01</id><id_type>NDC</id_type><organization>ФСФР</organization></account_id>"
        "<account_type>'1</account_type></account_dtls>"
        "<account_dtls><account_id><id>Л/С 7</id><scheme_name>RCI</scheme_name></account_id>"
        "<account_type>02</account_type></account_dtls>");
    RoundTrip(
        accounts,
        [&](xmlNodePtr root) {
            for (xmlNodePtr child = root->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    m_probe.LoadAccountBlock(child, QStringLiteral("IDAT1"));
        },
        [&] {
            m_probe.SaveAccountBlocks(m_probe.Root(), QStringLiteral("account_dtls"), QStringLiteral("IDAT1"));
            // No account was loaded under IDAT2, so this shows that the writer filters by code and
            // does not pick up the IDAT1 rows of the same document.
            m_probe.SaveAccountBlocks(m_probe.Root(), QStringLiteral("other"), QStringLiteral("IDAT2"));
        });
    EXPECT_EQ(Shapes("account_dtls"),
              Expected(QStringLiteral("<account_dtls><account_id><id>40'01</id><id_type>NDC</id_type></account_id>"
                                      "<account_type>'1</account_type></account_dtls>"
                                      "<account_dtls><account_id><id>Л/С 7</id><scheme_name>RCI</scheme_name></account_id>"
                                      "<account_type>02</account_type></account_dtls>"),
                       "account_dtls"));
    EXPECT_EQ(Shapes("other"), QString());
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(account_type || '|' || code || '|' || coalesce(code_type, '') || '|' "
                                  "|| coalesce(organization, ''), ';' order by pg_account_id) from pg_account "
                                  "where tranzit_doc_id = ?")),
              QStringLiteral("'1|40'01|NDC|ФСФР;02|Л/С 7||"));

    // The element is called "a" because the loader receives the node itself. The second fragment
    // has no account_id at all, yet the error is about the type: 123 has 3 characters against a
    // limit of 2.
    const struct
    {
        const char* fragment;
        const char* error;
    } refused[] = {
        {"<a><account_id><id>1</id></account_id></a>", "Не найден элемент XML"},
        {"<a><account_type>123</account_type></a>",
         "Количество символов в поле account_type превышает максимально допустимое значение 2"},
        {"<a><account_id><id>1</id><id_type>ABCDE</id_type></account_id><account_type>01</account_type></a>",
         "Количество символов в поле account_id/id_type превышает максимально допустимое значение 4"},
    };
    for (const auto& c : refused) {
        m_probe.Parse(Root(QString::fromUtf8(c.fragment)));
        const QString error = ErrorOf([&] { m_probe.LoadAccountBlock(m_probe.Child("a"), QStringLiteral("IDAT2")); });
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.fragment << " -> " << error.toStdString();
    }
}

TEST_F(FRCI_08_02BlocksTest, LegalEntitiesAndIndividualsComeBackWithTheirDocumentsAndAddresses)
{
    // The legal address is plain and the postal one kladr, so a mix-up of the two address codes
    // would show in the result.
    const QString juridical = QStringLiteral(
        "<juridical><juridical_name>ООО «Д'Артаньян»</juridical_name><entity_reg_dtls><reg_doc_type>"
        "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code></reg_doc_type><reg_num>1027700000001</reg_num>"
        "<date_of_incorporation>2001-02-03</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls>"
        "<juridical_short_name>Д'А</juridical_short_name><juridical_other_name>DA</juridical_other_name>"
        "<juridical_legal_address><plain>Москва, ул. О'Нила</plain></juridical_legal_address>"
        "<juridical_post_address><kladr>7700000000000</kladr></juridical_post_address>"
        "<registration_country>RU</registration_country><inn>7700000001</inn><iin>12345</iin><ssn>S-1</ssn>"
        "<kpp>770001001</kpp><okpo>12345678</okpo><okved>64.30</okved></juridical>");
    // A template with the type code and the number left open, so that two different documents can
    // be put into one individual.
    const QString document = QStringLiteral(
        "<individual_document><indv_doc_type><individual_document_type_code>%1</individual_document_type_code>"
        "<narrative>Паспорт</narrative></indv_doc_type><indv_doc_ser>45 01</indv_doc_ser><indv_doc_num>%2</indv_doc_num>"
        "<indv_doc_date>2001-02-03</indv_doc_date><org>ОВД «Арбат»</org><place>Москва</place></individual_document>");
    const QString individual = QStringLiteral(
        "<individual><individual_name><name_first>Иван</name_first><name_second>Иванович</name_second>"
        "<name_last>О'Нил</name_last></individual_name>%1<birthtday>1980-01-02</birthtday>"
        "<place_of_birth>Москва</place_of_birth><nationality>RU</nationality><gender>M</gender>"
        "<individual_legal_address><partad><country>RU</country><index>101000</index><address>Москва</address></partad>"
        "</individual_legal_address><individual_post_address><plain>а/я 1</plain></individual_post_address>"
        "<inn>7700000002</inn><ssn>1</ssn></individual>");
    const QString firstDocument = document.arg(QStringLiteral("21"), QStringLiteral("123'456"));
    // The individual is loaded with two identity documents, 21 and 99, but compared below with a
    // version that has just the first.
    RoundTrip(
        juridical + individual.arg(firstDocument + document.arg(QStringLiteral("99"), QStringLiteral("2"))),
        [&](xmlNodePtr) {
            // The loaders return the id of the person row, so a positive value means that one was
            // created.
            EXPECT_GT(m_probe.LoadJuridicalBlock(m_probe.Child("juridical"), QStringLiteral("IDJL1"), QStringLiteral("IDAS1"),
                                                 QStringLiteral("IDAS2")),
                      0);
            EXPECT_GT(m_probe.LoadIndividualBlock(m_probe.Child("individual"), QStringLiteral("IDIL1"),
                                                  QStringLiteral("IDAS3"), QStringLiteral("IDAS4")),
                      0);
        },
        [&] {
            // The save routines take the two address codes in the opposite order to the load
            // routines, and the person's own code last. All are strings, so the compiler will not
            // notice a swap.
            m_probe.SaveJuridicalBlock(m_probe.Root(), QStringLiteral("juridical"), QStringLiteral("IDAS2"),
                                       QStringLiteral("IDAS1"), QStringLiteral("IDJL1"));
            m_probe.SaveIndividualBlock(m_probe.Root(), QStringLiteral("individual"), QStringLiteral("IDAS4"),
                                        QStringLiteral("IDAS3"), QStringLiteral("IDIL1"));
            // A legal entity code with no row behind it: the element must not appear, not even as
            // an empty shell.
            m_probe.SaveJuridicalBlock(m_probe.Root(), QStringLiteral("none"), QStringLiteral("IDAS6"),
                                       QStringLiteral("IDAS5"), QStringLiteral("IDJL2"));
        });
    // Only the first identity document of an individual is kept.
    EXPECT_EQ(Shapes("juridical") + Shapes("individual"),
              Expected(juridical, "juridical") + Expected(individual.arg(firstDocument), "individual"));
    EXPECT_EQ(Shapes("none"), QString());
}

// The inn has 11 digits against a limit of 10, and the gender 2 characters against 1. The last two
// fragments differ in two places: one lacks org and has a proper date, the other has org but
// writes the date day first instead of as year-month-day.
TEST_F(FRCI_08_02BlocksTest, APersonValueThatDoesNotFitOrAnIncompleteIdentityDocumentIsRefused)
{
    const struct
    {
        const char* fragment;
        const char* error;
    } cases[] = {
        {"<juridical><inn>77000000011</inn></juridical>",
         "Количество символов в поле inn превышает максимально допустимое значение 10"},
        {"<individual><gender>MF</gender></individual>",
         "Количество символов в поле gender превышает максимально допустимое значение 1"},
        {"<individual><individual_document><indv_doc_type><individual_document_type_code>21"
         "</individual_document_type_code></indv_doc_type><indv_doc_num>1</indv_doc_num>"
         "<indv_doc_date>2001-02-03</indv_doc_date></individual_document></individual>",
         "Не найден элемент XML"},
        {"<individual><individual_document><indv_doc_type><individual_document_type_code>21"
         "</individual_document_type_code></indv_doc_type><indv_doc_num>1</indv_doc_num>"
         "<indv_doc_date>03.02.2001</indv_doc_date><org>O</org></individual_document></individual>",
         "'03.02.2001' is not a valid date"},
    };
    for (const auto& c : cases) {
        m_probe.Parse(Root(QString::fromUtf8(c.fragment)));
        const QString error = ErrorOf([&] {
            // Both loaders run for every fragment though each holds one of the two elements. In
            // the individual cases this call gets an absent element and must pass without an
            // error, or the expected message of the next call would not be reached.
            m_probe.LoadJuridicalBlock(m_probe.Child("juridical"), QStringLiteral("IDJL1"), QStringLiteral("IDAS1"),
                                       QStringLiteral("IDAS2"));
            m_probe.LoadIndividualBlock(m_probe.Child("individual"), QStringLiteral("IDIL1"), QStringLiteral("IDAS3"),
                                        QStringLiteral("IDAS4"));
        });
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.fragment << " -> " << error.toStdString();
    }
}

TEST_F(FRCI_08_02BlocksTest, APersonIsWrittenWithTheIdentifiersOfItsRowAndIdentifiersWithoutARowStayBehind)
{
    // The codes go in this order: identifiers, legal entity, its two addresses, individual, the
    // individual's two addresses.
    const TFRCIPersonCodes holder{QStringLiteral("IDPI4"), QStringLiteral("IDJL1"), QStringLiteral("IDAS1"),
                                  QStringLiteral("IDAS2"), QStringLiteral("IDIL1"), QStringLiteral("IDAS3"),
                                  QStringLiteral("IDAS4")};
    // Shares no code with the holder, so rows of one person cannot be written under the other
    // although both belong to the same document.
    const TFRCIPersonCodes other{QStringLiteral("IDPI5"), QStringLiteral("IDJL2"), QStringLiteral("IDAS5"),
                                 QStringLiteral("IDAS6"), QStringLiteral("IDIL2"), QStringLiteral("IDAS7"),
                                 QStringLiteral("IDAS8")};
    const QString person = QStringLiteral(
        "<account_holder><party_id><id>Д'1</id><id_type>INN</id_type></party_id><party_id><id>2</id></party_id>"
        "<individual><individual_name><individual_name_total>О'Нил Иван</individual_name_total></individual_name>"
        "</individual></account_holder>");
    // Has identifiers but neither an individual nor a legal entity, so there is no person row for
    // them to refer to.
    const QString orphan = QStringLiteral("<contragent><party_id><id>ORPHAN</id></party_id></contragent>");
    RoundTrip(
        person + orphan,
        [&](xmlNodePtr) {
            m_probe.LoadPersonBlock(m_probe.Child("account_holder"), holder);
            m_probe.LoadPersonBlock(m_probe.Child("contragent"), other);
        },
        [&] {
            m_probe.SavePersonBlock(m_probe.Root(), QStringLiteral("account_holder"), holder);
            m_probe.SavePersonBlock(m_probe.Root(), QStringLiteral("contragent"), other);
        });
    EXPECT_EQ(Shapes("account_holder"), Expected(person, "account_holder"));
    EXPECT_EQ(Shapes("contragent"), QString());
    // Identifiers without a person are still stored, with -1 as their reference. The writer starts
    // from the person row, so it does not find them. The code is written into the query because
    // Rows() binds the document id alone.
    EXPECT_EQ(Rows(QStringLiteral("select ref_id from pg_id where tranzit_doc_id = ? and code = 'ORPHAN'")),
              QStringLiteral("-1"));
}

TEST_F(FRCI_08_02BlocksTest, TheAgentAndTheSalesPointComeBackWithTheirNamesAndIdentifiers)
{
    // The point has two identifiers, which must keep their order. P-2 has no id_type, so its
    // organization is written back.
    const QString agentPoint = QStringLiteral(
        "<agent_point_name><agent_name><party_id><id>A'1</id><id_type>INN</id_type></party_id>"
        "<party_name>Агент «О'Нил»</party_name></agent_name><point_name><party_id><id>P-1</id></party_id>"
        "<party_id><id>P-2</id><organization>ФСФР</organization></party_id><party_name>Пункт 1</party_name>"
        "</point_name></agent_point_name>");
    RoundTrip(
        agentPoint,
        [&](xmlNodePtr) {
            m_probe.LoadAgentPointBlock(m_probe.Child("agent_point_name"), QStringLiteral("IDAN1"), QStringLiteral("IDPI2"),
                                        QStringLiteral("IDPN1"), QStringLiteral("IDPI3"));
        },
        [&] {
            // The last two codes are swapped compared with the load call: identifiers of the point
            // come before its name here. Copying the load order would look for each under the
            // wrong code.
            m_probe.SaveAgentPointBlock(QStringLiteral("IDAN1"), QStringLiteral("IDPI2"), QStringLiteral("IDPI3"),
                                        QStringLiteral("IDPN1"));
        });
    EXPECT_EQ(Shapes("agent_point_name"), Expected(agentPoint, "agent_point_name"));
}
