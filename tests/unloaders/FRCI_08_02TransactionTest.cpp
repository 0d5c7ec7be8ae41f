// The document-level blocks of the collective-investment registrar format
// (header, transaction with its contract bases, security and authorised
// person) read from small XML fragments and written back, the values the
// writer chooses and the refusals; and the copy of a transit version with
// every detail row of the format under new ids.

#include "ReestrTestSupport.h"

#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/text/MiscUtil.h"
#include "unloaders/registrar/FRCI_08_02Unloder.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

namespace {

// The row the probe hands to its base constructor in place of a real registration. Its texts have
// to agree with the rest of the tests: the document type is the root element that the fragments
// are wrapped in, and the version is the text the header test expects in the version element.
TUnloaderRegistration ProbeRegistration_FRCI_08_02TransactionTest()
{
    TUnloaderRegistration row;
    row.ClassName = QStringLiteral("TFRCITransactionProbe");
    row.DocType = QStringLiteral("INSTRUCTION_TO_DELIVER");
    row.Version = QStringLiteral("FRCI_08_02");
    // The same number is passed to AddRegistrarDoc in SetUp and in the copy test, so the documents
    // of the tests and this row have to be changed together.
    row.OrderDescIds = {139};
    return row;
}

// The element as nested names and texts, whatever the serialiser escapes.
QString Shape_FRCI_08_02TransactionTest(const xmlNode* node)
{
    // Collects element children alone, so blanks between tags, comments and attributes do not
    // count in a comparison. For example <a> <b>1</b> </a> becomes <a><b>1</b></a>.
    QString children;
    for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children += Shape_FRCI_08_02TransactionTest(child);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(node->name));
    // The children text is empty only when there is no child element, since a nested call returns
    // at least its own tags; a leaf therefore shows its text, and text standing beside child
    // elements is dropped. Both values go into one arg call, which fills the places in a single
    // pass, so a "%1" inside a value would not be replaced again.
    return QStringLiteral("<%1>%2</%1>").arg(name, children.isEmpty() ? NodeText(node) : children);
}

// Leaves out the root's own name and joins the top-level elements in document order, so a writer
// that puts them in another order fails the comparison. A root without child elements gives an
// empty string.
QString RootChildren(const xmlNode* root)
{
    QString result;
    for (const xmlNode* child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            result += Shape_FRCI_08_02TransactionTest(child);
    return result;
}

// A document needs a single root, while a fragment may hold several elements side by side, as the
// transaction and the authorised person in FillSource do.
QString Root_FRCI_08_02TransactionTest(const QString& inner)
{
    return QStringLiteral("<INSTRUCTION_TO_DELIVER>%1</INSTRUCTION_TO_DELIVER>").arg(inner);
}

// The fragment's shape as it was read.
QString Expected(const QString& fragment)
{
    // The expected text takes the same way through parser and shape as the written one, so
    // entities and blanks are treated alike on both sides. Empty elements are kept here but
    // removed in Written, so an expected fragment must not contain any. An empty fragment gives an
    // empty string, which is what Written returns when nothing was written.
    TXMLDocHelper doc;
    doc.LoadFromString(Root_FRCI_08_02TransactionTest(fragment));
    return RootChildren(doc.Root());
}

// The codes are given by position, so their order has to follow the fields of TFRCIPersonCodes.
// They end up in block_type_code: the copy test finds the contragent's identifier under IDPI5 and
// its juridical person row under IDJL2.
const TFRCIPersonCodes Contragent{QStringLiteral("IDPI5"), QStringLiteral("IDJL2"), QStringLiteral("IDAS5"),
                                  QStringLiteral("IDAS6"), QStringLiteral("IDIL2"), QStringLiteral("IDAS7"),
                                  QStringLiteral("IDAS8")};
// Shares no code with the contragent's set, which keeps the rows of the two persons apart although
// both are stored under the same transit version. An individual here is stored under the fifth
// code, IDIL3.
const TFRCIPersonCodes Authorised{QStringLiteral("IDPI8"), QStringLiteral("IDJL3"), QStringLiteral("IDAS9"),
                                  QStringLiteral("IDAS0"), QStringLiteral("IDIL3"), QStringLiteral("IDASA"),
                                  QStringLiteral("IDASB")};

// The block routines with a document of the test's own in hand and the body
// row of the transit version open for the writers.
class TTransactionProbe : public TFRCI_08_02Unloder
{
public:
    // Names the same table that SetUp puts the body row into and that Blank reads it from.
    TTransactionProbe() : TFRCI_08_02Unloder(ProbeRegistration_FRCI_08_02TransactionTest()) { FTableName = QStringLiteral("pg_InstToDeliver"); }
    ~TTransactionProbe() override
    {
        // FBodyQuery points into the query that m_body owns. Members are destroyed after this body
        // and before the base class destructor runs, so without the reset the base would be left
        // with a pointer to a destroyed query.
        FBodyQuery = nullptr;
        FreeXMLDoc();
    }

    // Has to run before any load, save or Blank: the loaders and writers work on the document and
    // version set here, and Blank binds FTranzitDocId in its query.
    void Start(int docId, int tranzitDocId)
    {
        FDocId = docId;
        FTranzitDocId = tranzitDocId;
        FWhere = QStringLiteral("where tranzit_doc_id=%1").arg(tranzitDocId);
    }
    // Replaces the document in hand, so nodes taken from an earlier one must not be used after
    // this call. The returned root belongs to FXMLDoc and is not for the caller to free.
    xmlNodePtr Parse(const QString& xml)
    {
        FreeXMLDoc();
        CreateXMLDoc();
        FXMLDoc->LoadFromString(xml);
        return FXMLDoc->Root();
    }
    // The result goes straight to the load routines, also when the fragment lacks the element. The
    // refusal test relies on that: it runs all three loaders one after the other on fragments that
    // hold one kind of block.
    xmlNodePtr Child(const char* name) { return FXMLDoc->NodeByName(FXMLDoc->Root(), QLatin1String(name), 1); }
    // A blank document to write into, with the body row as it is now.
    void Blank()
    {
        // Drops the parsed document, so a writer that runs next can take its values from the
        // tables alone. Callers change pg_InstToDeliver before this call, because the body row is
        // selected here.
        FreeXMLDoc();
        CreateXMLDoc();
        FXMLDoc->PrepareBlank(FDocType, false, false);
        // Cleared before m_body is assigned, since the assignment destroys the query of the
        // previous call. Should opening the new one fail, FBodyQuery is null rather than a pointer
        // to a query about to go.
        FBodyQuery = nullptr;
        m_body = OpenParamQuery(QStringLiteral("select * from pg_InstToDeliver where tranzit_doc_id = :P0"), {FTranzitDocId});
        FBodyQuery = m_body.get();
    }
    // What was written, without the empty elements the file would not have.
    QString Written()
    {
        // This changes the document itself and can take the root with it, so Written comes after
        // all the writers; Root may be null from here until the next Blank or Parse.
        FXMLDoc->RemoveEmptyNodes();
        // an empty root goes too
        return FXMLDoc->Root() ? RootChildren(FXMLDoc->Root()) : QString();
    }
    xmlNodePtr Root() { return FXMLDoc->Root(); }

    // The loader and the writer must be given the same codes, since the rows are found again by
    // block_type_code. As the stored rows show, IDSI1 marks the security's own codes, IDPA1 the
    // pledgee accounts and IDAT2 the account of the encumbrance.
    void LoadTransaction() { LoadTransactionBlock(Child("transaction"), QStringLiteral("IDSI1"), Contragent, QStringLiteral("IDPA1"), QStringLiteral("IDAT2")); }
    void SaveTransaction() { SaveTransactionBlock(Root(), QStringLiteral("IDSI1"), Contragent, QStringLiteral("IDPA1"), QStringLiteral("IDAT2")); }
    // The reader gets the element itself, the writer below gets the root and adds the element
    // under it. IDMR1 is the code of the manager's person row, which is stored apart from the
    // authorised person's row.
    void LoadAuthorised() { LoadAuthorisedPersonBlock(Child("autorised_person"), Authorised, QStringLiteral("IDMR1")); }
    void SaveAuthorised() { SaveAuthorisedPersonBlock(Root(), Authorised, QStringLiteral("IDMR1")); }

    using TFRCI_08_02Unloder::LoadBasedInfoBlock;
    using TFRCI_08_02Unloder::LoadDocumentCode;
    using TFRCI_08_02Unloder::LoadSecurityBlock;
    using TFRCI_08_02Unloder::SaveHeaderBlock;
    using TFRCI_08_02Unloder::SaveSecurityBlock;

private:
    // Owns the query that FBodyQuery points to; the two have to be changed together, as Blank and
    // the destructor do.
    std::unique_ptr<TKVBQuery> m_body;
};

// The workstation's decimal separator for the scope.
class TDecimalSeparator
{
public:
    // SetDecimalSeparator returns the separator it replaces, and the destructor puts that one
    // back. Tying this to a scope means that an error thrown inside the block does not leave the
    // changed separator to later tests.
    explicit TDecimalSeparator(QChar separator) : m_previous(SetDecimalSeparator(separator)) {}
    ~TDecimalSeparator() { SetDecimalSeparator(m_previous); }

private:
    QChar m_previous;
};

} // namespace

// Gives a test one registrar document with one transit version and a body row that holds nothing
// but the version's id. Whatever else a test finds in that row was put there by the loaders or by
// its own updates.
class FRCI_08_02TransactionTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, not this one, so it
        // has to be asked for here; otherwise the inserts below would run without the set-up they
        // need.
        if (IsSkipped() || HasFatalFailure())
            return;
        int version = 0;
        // The document's id is the result, the id of its transit version comes back through the
        // last argument. Both are needed: tranzit_docs is addressed by the document, the detail
        // rows by the version.
        m_doc = AddRegistrarDoc(139, 0, version);
        m_version = version;
        // The body row must exist before a probe is used, because Blank selects it for the writers
        // and the tests set its columns with updates, which would change nothing without a row.
        Bound(QStringLiteral("insert into pg_InstToDeliver (tranzit_doc_id) values (?)"), {m_version});
        m_probe.Start(m_doc, m_version);
    }

    // The fragment read by the reader, then written back by the writer into a blank document.
    QString RoundTrip(const QString& fragment, void (TTransactionProbe::*load)(), void (TTransactionProbe::*save)())
    {
        // The order matters: the parsed document is replaced by a blank one between load and save,
        // so a value can reach the output only by way of the tables. The two member pointers
        // choose the block, for example LoadTransaction with SaveTransaction.
        m_probe.Parse(Root_FRCI_08_02TransactionTest(fragment));
        (m_probe.*load)();
        m_probe.Blank();
        (m_probe.*save)();
        return m_probe.Written();
    }

    // Binds the version to a single placeholder and reads a single value, so the queries passed in
    // fold their rows into one text with string_agg, concat_ws or count.
    QString Rows(const QString& sql) { return Bound(sql, {m_version}).toString(); }

    // Every table the blocks write, as one text.
    QString Tables()
    {
        return TablesDigest({"tranzit_docs", "pg_insttodeliver", "pg_person_dtl_info", "person_reg_docs", "pg_based_info",
                             "pg_id", "pg_account", "pg_address", "pg_contact"});
    }

    int m_doc = 0;
    int m_version = 0;
    TTransactionProbe m_probe;
};

// Apostrophes stand in codes, names, numbers and accounts on purpose: pasted into an SQL text they
// would end the literal, so they come back whole only if the loader passes values on properly. The
// guillemets and Cyrillic text do the same for the encoding.
TEST_F(FRCI_08_02TransactionTest, ATransactionComesBackAsItWasRead)
{
    // Two contract bases: the first has its optional parts, the second just the type code, number
    // and date. The second must come back without a validity, rate or place, so nothing may carry
    // over from the first.
    const QString based = QStringLiteral(
        "<based_info><contract_type><contract_code>SA'L</contract_code><narrative>Договор «О'Нил»</narrative>"
        "</contract_type><contract_doc_num>D-1</contract_doc_num><contract_doc_date>2008-01-10</contract_doc_date>"
        "<contract_validity><date>2009-01-10</date></contract_validity><contract_interest_rate>7.25</contract_interest_rate>"
        "<locality_contract>Москва</locality_contract></based_info>"
        "<based_info><contract_type><contract_code>GIFT</contract_code></contract_type><contract_doc_num>D-2"
        "</contract_doc_num><contract_doc_date>2008-01-11</contract_doc_date></based_info>");
    // P-2 stands before P-1 so that a writer sorting by code instead of by row id would swap them.
    // One code has a type and the other has none, which checks that the optional part stays with
    // its own code.
    const QString security = QStringLiteral(
        "<security><financial_instrument_type>UNIT</financial_instrument_type><financial_instrument_form>REGD"
        "</financial_instrument_form><state_reg_num>0001-94'1</state_reg_num><security_classification_CFI>EUOM"
        "</security_classification_CFI><security_category>OPEN</security_category><security_type>Пай</security_type>"
        "<nominal_value><ccy_code>RUB</ccy_code><amount>1000.5</amount></nominal_value><state_reg_date>2003-04-05"
        "</state_reg_date><ISIN_identifier>RU000A0JNUA5</ISIN_identifier><proprietary_security_code><id>P-2</id>"
        "<id_type>RCI</id_type></proprietary_security_code><proprietary_security_code><id>P-1</id>"
        "</proprietary_security_code></security>");
    // The amounts include a negative one and a tax of 0; the zero has to come back as an element
    // and must not be taken for a missing value. The account levels lack different parts on the
    // two sides, so a value stored at the wrong level or side shows up.
    const QString rest = QStringLiteral(
        "<quantity><units>10.5</units><fraction><numerator>1</numerator><denominator>3</denominator></fraction></quantity>"
        "<block_info><Yes><block_type>PLDG</block_type><account_dtls><account_id><id>Z'1</id></account_id>"
        "<account_type>03</account_type></account_dtls><narrative>Залог</narrative></Yes></block_info>"
        "<pledgees><pledgee_account>PL'1</pledgee_account><pledgee_account>PL-2</pledgee_account></pledgees>"
        "<settlement_amount><ccy_code>RUB</ccy_code><amount>2500000.25</amount></settlement_amount>"
        "<increase_or_discount_amount><ccy_code>USD</ccy_code><amount>-12.5</amount></increase_or_discount_amount>"
        "<tax_amount><ccy_code>EUR</ccy_code><amount>0</amount></tax_amount>"
        "<contragent><party_id><id>77'01</id><id_type>INN</id_type></party_id><juridical><juridical_name>ООО «Контрагент»"
        "</juridical_name></juridical></contragent><transaction_type>RECE</transaction_type>"
        "<info_clients_nd><info_nd_expenditure><account_nd>ND-1</account_nd><info_nd_second><name>Второй</name>"
        "<account_nd>ND-2</account_nd><info_nd_tertiary><name>Третий</name><account_nd>ND-3</account_nd>"
        "</info_nd_tertiary></info_nd_second></info_nd_expenditure><info_nd_income><account_nd>IN-1</account_nd>"
        "<info_nd_second><info_nd_tertiary><name>Т'ретий</name></info_nd_tertiary></info_nd_second></info_nd_income>"
        "</info_clients_nd>");
    // (the income side's second level has no name of its own: it does not take the third level's)
    const QString transaction = QStringLiteral("<transaction>%1</transaction>").arg(based + security + rest);
    {
        // A workstation whose decimal separator is a comma stores the units
        // in its own way and still writes them with a point.
        const TDecimalSeparator comma(QLatin1Char(','));
        // The comma is in force for both reading and writing: 10.5 is stored as the text 10,5 and
        // has to leave as 10.5 again.
        EXPECT_EQ(RoundTrip(transaction, &TTransactionProbe::LoadTransaction, &TTransactionProbe::SaveTransaction),
                  Expected(transaction));
    }
    // The classification code EUOM lands in the column security_type, while the element
    // security_type goes to sec_type_name. The coalesce is needed for inc_name_second because
    // concat_ws skips nulls together with their separator, and the missing name would otherwise
    // not be seen. The amount keeps its point although the units were stored with a comma.
    EXPECT_EQ(Rows(QStringLiteral("select concat_ws('|', quantity_bcd, block_indicator, block_type, deal_amount, "
                                  "transaction_type, exp_account_nd_tertiary, inc_name_tertiary, coalesce(inc_name_second, '-'), security_type, "
                                  "sec_type_name) from pg_InstToDeliver where tranzit_doc_id = ?")),
              QStringLiteral("10,5|Yes|PLDG|2500000.25|RECE|ND-3|Т'ретий|-|EUOM|Пай"));
    // Both security codes point to the transit document, in the order of the file.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(code || '@' || (ref_id = tranzit_doc_id)::text, ',' order by pg_id_id) "
                                  "from pg_id where tranzit_doc_id = ? and block_type_code = 'IDSI1'")),
              QStringLiteral("P-2@true,P-1@true"));
    // Both kinds of account share pg_account and are told apart by block_type_code alone. The id
    // order shows the encumbrance's account stored before the pledgees', and those in the order of
    // the file.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(block_type_code || ':' || code, ',' order by pg_account_id) "
                                  "from pg_account where tranzit_doc_id = ?")),
              QStringLiteral("IDAT2:Z'1,IDPA1:PL'1,IDPA1:PL-2"));
    // A null joined with || makes the whole text null, and string_agg leaves nulls out. Without
    // the coalesce the second basis, which has no rate, would vanish from the result.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(contract_code || '|' || coalesce(contract_interest_rate::text, '-'), "
                                  "',' order by based_info_id) from pg_based_info where tranzit_doc_id = ?")),
              QStringLiteral("SA'L|7.25,GIFT|-"));
}

// Without a transaction_type in the file the writer puts DELI; a given one such as SALE is kept.
// Without a block_info the indicator stays null and the writer leaves the element out altogether,
// so No is written for a stored No and not for a missing value.
TEST_F(FRCI_08_02TransactionTest, TheWriterSaysNoUnlessTheIndicatorIsYesAndDefaultsTheTransactionType)
{
    const struct
    {
        const char* fragment;
        const char* written; // empty: the fragment itself
        const char* indicator;
    } cases[] = {
        {"<transaction><block_info><No>No</No></block_info><transaction_type>DELI</transaction_type></transaction>", "",
         "No"},
        {"<transaction><block_info><No>No</No></block_info></transaction>",
         "<transaction><block_info><No>No</No></block_info><transaction_type>DELI</transaction_type></transaction>", "No"},
        // A Yes beside a No is the encumbrance; the No is not read.
        {"<transaction><block_info><No>Нет</No><Yes><narrative>Арест</narrative></Yes></block_info></transaction>",
         "<transaction><block_info><Yes><narrative>Арест</narrative></Yes></block_info>"
         "<transaction_type>DELI</transaction_type></transaction>",
         "Yes"},
        {"<transaction><transaction_type>SALE</transaction_type></transaction>", "", ""},
    };
    for (const auto& c : cases) {
        // The cases share one body row. Clearing both columns makes sure that, for instance, the
        // Yes stored by the third case is not what the fourth one finds.
        Bound(QStringLiteral("update pg_InstToDeliver set block_indicator = null, transaction_type = null "
                             "where tranzit_doc_id = ?"),
              {m_version});
        const QString fragment = QString::fromUtf8(c.fragment);
        const QString written = QString::fromUtf8(c.written);
        EXPECT_EQ(RoundTrip(fragment, &TTransactionProbe::LoadTransaction, &TTransactionProbe::SaveTransaction),
                  Expected(written.isEmpty() ? fragment : written))
            << c.fragment;
        EXPECT_EQ(Rows(QStringLiteral("select coalesce(block_indicator, '') from pg_InstToDeliver where tranzit_doc_id = ?")),
                  QString::fromUtf8(c.indicator))
            << c.fragment;
    }
}

// Fills the tables directly instead of loading a file, so it can store spellings of the indicator,
// such as a lower-case yes, that the reader is not shown to produce.
TEST_F(FRCI_08_02TransactionTest, AStoredIndicatorOfYesInAnyCaseIsWrittenAsTheEncumbranceWithItsAccounts)
{
    // Stored under IDAT2, the code SaveTransaction passes for the encumbrance's account. The row
    // stays for all four cases, so the cases with No or no indicator also show that an existing
    // account is then not written.
    Bound(QStringLiteral("insert into pg_account (pg_account_id, tranzit_doc_id, block_type_code, account_type, code) "
                         "values (?, ?, 'IDAT2', '03', 'Z-1')"),
          {++m_nextId, m_version});
    const struct
    {
        const char* stored;
        const char* blockInfo;
    } cases[] = {
        {"Yes", "<block_info><Yes><block_type>PLDG</block_type><account_dtls><account_id><id>Z-1</id></account_id>"
                "<account_type>03</account_type></account_dtls></Yes></block_info>"},
        {"yes", "<block_info><Yes><block_type>PLDG</block_type><account_dtls><account_id><id>Z-1</id></account_id>"
                "<account_type>03</account_type></account_dtls></Yes></block_info>"},
        {"No", "<block_info><No>No</No></block_info>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The empty text becomes null, the state of a body row whose file had no block_info. The
        // block type is set in every case, yet it may appear in the output just for the two
        // spellings of Yes.
        Bound(QStringLiteral("update pg_InstToDeliver set block_indicator = nullif(?, ''), block_type = 'PLDG' "
                             "where tranzit_doc_id = ?"),
              {QString::fromUtf8(c.stored), m_version});
        // Opened after the update, so that the writer sees the indicator of this case.
        m_probe.Blank();
        m_probe.SaveTransaction();
        EXPECT_EQ(m_probe.Written(), QStringLiteral("<transaction>%1<transaction_type>DELI</transaction_type></transaction>")
                                         .arg(QString::fromUtf8(c.blockInfo)))
            << c.stored;
    }
}

// The file written is not the file read here: the datetime element comes back as a date element.
// The time is still in the table, so the loss is in the output and not in the stored value.
TEST_F(FRCI_08_02TransactionTest, AValidityGivenWithItsTimeIsKeptWithItAndWrittenAsADate)
{
    const QString transaction = QStringLiteral(
        "<transaction><based_info><contract_type><contract_code>SALE</contract_code></contract_type>"
        "<contract_doc_num>1</contract_doc_num><contract_doc_date>2008-01-10</contract_doc_date>"
        "<contract_validity><datetime>2008-02-15 10:00:00</datetime></contract_validity></based_info></transaction>");
    EXPECT_EQ(RoundTrip(transaction, &TTransactionProbe::LoadTransaction, &TTransactionProbe::SaveTransaction),
              Expected(QStringLiteral(
                  "<transaction><based_info><contract_type><contract_code>SALE</contract_code></contract_type>"
                  "<contract_doc_num>1</contract_doc_num><contract_doc_date>2008-01-10</contract_doc_date>"
                  "<contract_validity><date>2008-02-15</date></contract_validity></based_info>"
                  "<transaction_type>DELI</transaction_type></transaction>")));
    // to_char fixes the format, so the comparison does not depend on the date style of the
    // database session.
    EXPECT_EQ(Rows(QStringLiteral("select to_char(contract_validity, 'YYYY-MM-DD HH24:MI:SS') from pg_based_info "
                                  "where tranzit_doc_id = ?")),
              QStringLiteral("2008-02-15 10:00:00"));
}

// Calls the security routines directly under the root, without a transaction around them. The
// codes B and A are again stored against the alphabet, so the order in the output can come only
// from their row ids.
TEST_F(FRCI_08_02TransactionTest, ASecurityOnItsOwnComesBackWithItsCodesInTheOrderOfTheirIds)
{
    const QString security = QStringLiteral(
        "<security><state_reg_num>0001-94</state_reg_num><security_type>Пай «О'Нил»</security_type><nominal_value>"
        "<amount>0.01</amount></nominal_value><proprietary_security_code><id>B</id><organization>НРД</organization>"
        "</proprietary_security_code><proprietary_security_code><id>A</id><scheme_name>RCI</scheme_name>"
        "</proprietary_security_code></security>");
    m_probe.Parse(Root_FRCI_08_02TransactionTest(security));
    m_probe.LoadSecurityBlock(m_probe.Child("security"), QStringLiteral("IDSI1"));
    // A missing security must be accepted and add nothing: if this call stored a code or cleared
    // the values loaded before it, the comparison below would differ.
    m_probe.LoadSecurityBlock(nullptr, QStringLiteral("IDSI1"));
    m_probe.Blank();
    m_probe.SaveSecurityBlock(m_probe.Root(), QStringLiteral("IDSI1"));
    EXPECT_EQ(m_probe.Written(), Expected(security));
}

// The manager's identity document is a block of its own, put into the manager by arg. It must be
// stored with the manager's row and not with the authorised person's, although both persons could
// have one.
TEST_F(FRCI_08_02TransactionTest, TheAuthorisedPersonComesBackWithItsManager)
{
    const QString document = QStringLiteral(
        "<individual_document><indv_doc_type><individual_document_type_code>21</individual_document_type_code>"
        "</indv_doc_type><indv_doc_ser>45 01</indv_doc_ser><indv_doc_num>123'456</indv_doc_num><indv_doc_date>2001-02-03"
        "</indv_doc_date><org>ОВД</org></individual_document>");
    const QString person = QStringLiteral(
        "<autorised_person><authorised_person_type>01</authorised_person_type><authorised_person_dtls><party_id>"
        "<id>A-1</id></party_id><individual><individual_name><individual_name_total>Иванов</individual_name_total>"
        "</individual_name></individual></authorised_person_dtls><bases_of_powers>Доверенность № 1</bases_of_powers>"
        "<manager><manager_type>Директор</manager_type><FIO>Петров П. П.</FIO>%1</manager></autorised_person>")
                               .arg(document);
    EXPECT_EQ(RoundTrip(person, &TTransactionProbe::LoadAuthorised, &TTransactionProbe::SaveAuthorised), Expected(person));
    // The left join keeps persons without a document. Иванов therefore shows an empty last part,
    // while 123'456 stands with the manager; the order by person_dtl_id also shows that the person
    // is stored before the manager.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(p.block_type_code || '|' || coalesce(p.person_name, '') || '|' || "
                                  "coalesce(d.doc_num, ''), ',' order by p.person_dtl_id) from pg_person_dtl_info p "
                                  "left join person_reg_docs d on d.person_id = p.person_dtl_id where p.tranzit_doc_id = ?")),
              QStringLiteral("IDIL3|Иванов|,IDMR1|Петров П. П.|123'456"));
}

TEST_F(FRCI_08_02TransactionTest, AnAuthorisedPersonWithoutAManagerKeepsAnEmptyManagerRowAndWritesNoManager)
{
    const struct
    {
        const char* fragment;
        const char* written;
        // Number of empty manager rows after the case, counted over all cases so far, because the
        // rows are not removed in between. The first two cases add one each, and <other/> has no
        // authorised person and adds none, so the count runs 1, 2, 2 and the order of the cases
        // matters.
        const char* managers;
    } cases[] = {
        {"<autorised_person><authorised_person_type>02</authorised_person_type></autorised_person>",
         "<autorised_person><authorised_person_type>02</authorised_person_type></autorised_person>", "1"},
        // no type: nothing is written, though the rows are there
        {"<autorised_person><bases_of_powers>Устав</bases_of_powers></autorised_person>", "", "2"},
        {"<other/>", "", "2"},
    };
    for (const auto& c : cases) {
        // The writer decides by this column whether to write the element at all. Left over from
        // the first case, the type 02 would make the later cases write an authorised person where
        // none is expected.
        Bound(QStringLiteral("update pg_InstToDeliver set authorised_person_type = null where tranzit_doc_id = ?"),
              {m_version});
        EXPECT_EQ(RoundTrip(QString::fromUtf8(c.fragment), &TTransactionProbe::LoadAuthorised,
                            &TTransactionProbe::SaveAuthorised),
                  Expected(QString::fromUtf8(c.written)))
            << c.fragment;
        EXPECT_EQ(Rows(QStringLiteral("select count(*) || '' from pg_person_dtl_info where tranzit_doc_id = ? and "
                                      "block_type_code = 'IDMR1' and person_name is null and manager_type is null")),
                  QString::fromUtf8(c.managers))
            << c.fragment;
    }
}

TEST_F(FRCI_08_02TransactionTest, TheHeaderCarriesTheVersionTheCodeAndTheDocumentsNumberAndDate)
{
    Bound(QStringLiteral("update tranzit_docs set doc_code = 'К-1' where doc_id = ?"), {m_doc});
    m_probe.Blank();
    m_probe.SaveHeaderBlock();
    EXPECT_EQ(m_probe.Written(),
              QStringLiteral("<version>FRCI_08_02</version><document_code>К-1</document_code><header><doc_num>R-%1"
                             "</doc_num><doc_date><date>2024-05-17</date></doc_date></header>")
                  .arg(m_doc));

    // The order of the cases matters: the second has no document_code and expects the value stored
    // by the first.
    const struct
    {
        const char* fragment;
        const char* code;
    } cases[] = {
        {"<document_code>CODE'2</document_code>", "CODE'2"},
        {"<header/>", "CODE'2"}, // no element: the code stays
    };
    for (const auto& c : cases) {
        m_probe.Parse(Root_FRCI_08_02TransactionTest(QString::fromUtf8(c.fragment)));
        m_probe.LoadDocumentCode();
        // Bound by the document's id and not by the version's, so it may cover several rows. The
        // distinct folds equal codes into one; a row with another code would appear as a second
        // value after a comma.
        EXPECT_EQ(Bound(QStringLiteral("select string_agg(distinct doc_code, ',') from tranzit_docs where doc_id = ?"), {m_doc})
                      .toString(),
                  QString::fromUtf8(c.code))
            << c.fragment;
    }
}

TEST_F(FRCI_08_02TransactionTest, AValueThatDoesNotFitOrAMissingMandatoryElementEndsTheLoadAndLeavesTheTablesAsTheyWere)
{
    // A valid contract basis that stands ahead of the bad part in the transaction cases. It gives
    // the load something to store before the refusal, so unchanged tables afterwards mean that
    // this basis is gone as well.
    const QString based = QStringLiteral(
        "<based_info><contract_type><contract_code>SALE</contract_code></contract_type><contract_doc_num>1"
        "</contract_doc_num><contract_doc_date>2008-01-10</contract_doc_date></based_info>");
    // One character more than the 35 the column takes, but well within the 254 the element allows,
    // so the refusal has to come from the column's limit.
    const QString pad36 = QString(36, QLatin1Char('9'));
    // Two limits can refuse a text, and the message tells which one did: the element's names the
    // path, the column's names the column. PLEDGE has 6 characters, which passes the element's 8
    // but not the column's 4; PLEDGE123 has 9 and already fails at the element. The long names,
    // accounts and document code are likewise one character over their limit: 255 against 254 and
    // 51 against 50.
    const struct
    {
        QString fragment;
        const char* error;
    } cases[] = {
        {QStringLiteral("<transaction>%1<based_info><contract_type><contract_code>S</contract_code></contract_type>"
                        "<contract_doc_date>2008-01-10</contract_doc_date></based_info></transaction>")
             .arg(based),
         "Не найден элемент XML based_info/contract_doc_num"},
        {QStringLiteral("<transaction>%1<based_info><contract_doc_num>1</contract_doc_num><contract_doc_date>2008-01-10"
                        "</contract_doc_date></based_info></transaction>")
             .arg(based),
         "Не найден элемент XML based_info/contract_type/contract_code"},
        {QStringLiteral("<transaction>%1<based_info><contract_type><contract_code>S</contract_code></contract_type>"
                        "<contract_doc_num>1</contract_doc_num></based_info></transaction>")
             .arg(based),
         "Не найден элемент XML based_info/contract_doc_date"},
        {QStringLiteral("<transaction>%1<based_info><contract_type><contract_code>S</contract_code></contract_type>"
                        "<contract_doc_num>1</contract_doc_num><contract_doc_date>10.01.2008</contract_doc_date>"
                        "</based_info></transaction>")
             .arg(based),
         "'10.01.2008' is not a valid date"},
        {QStringLiteral("<transaction>%1<security><proprietary_security_code><id_type>RCI</id_type>"
                        "</proprietary_security_code></security></transaction>")
             .arg(based),
         "Не найден элемент XML proprietary_security_code/id"},
        {QStringLiteral("<transaction>%1<block_info><Yes><account_dtls><account_id><id>1</id></account_id></account_dtls>"
                        "</Yes></block_info></transaction>")
             .arg(based),
         "Не найден элемент XML account_dtls/account_type"},
        // an encumbrance type the element allows but the column does not hold is refused, not dropped
        {QStringLiteral("<transaction>%1<block_info><Yes><block_type>PLEDGE</block_type></Yes></block_info></transaction>")
             .arg(based),
         "Количество символов в поле block_type превышает максимально допустимое значение 4"},
        {QStringLiteral("<transaction>%1<block_info><Yes><block_type>PLEDGE123</block_type></Yes></block_info></transaction>")
             .arg(based),
         "Количество символов в поле block_info/Yes/block_type превышает максимально допустимое значение 8"},
        // so is a nominee account of 36 to 254 characters
        {QStringLiteral("<transaction>%1<info_clients_nd><info_nd_income><info_nd_second><account_nd>%2</account_nd>"
                        "</info_nd_second></info_nd_income></info_clients_nd></transaction>")
             .arg(based, pad36),
         "Количество символов в поле inc_account_nd_second превышает максимально допустимое значение 35"},
        {QStringLiteral("<transaction>%1<info_clients_nd><info_nd_expenditure><info_nd_second><info_nd_tertiary><name>%2"
                        "</name></info_nd_tertiary></info_nd_second></info_nd_expenditure></info_clients_nd></transaction>")
             .arg(based, QString(255, QLatin1Char('N'))),
         "Количество символов в поле info_clients_nd/info_nd_expenditure/info_nd_second/info_nd_tertiary/name превышает "
         "максимально допустимое значение 254"},
        {QStringLiteral("<transaction>%1<info_clients_nd><info_nd_expenditure><account_nd>%2</account_nd>"
                        "</info_nd_expenditure></info_clients_nd></transaction>")
             .arg(based, QString(255, QLatin1Char('9'))),
         "Количество символов в поле info_clients_nd/info_nd_expenditure/account_nd превышает максимально допустимое "
         "значение 254"},
        {QStringLiteral("<transaction>%1<contragent><individual><gender>MF</gender></individual></contragent></transaction>")
             .arg(based),
         "Количество символов в поле gender превышает максимально допустимое значение 1"},
        {QStringLiteral("<autorised_person><authorised_person_type>011</authorised_person_type></autorised_person>"),
         "Количество символов в поле authorised_person_type превышает максимально допустимое значение 2"},
        {QStringLiteral("<autorised_person><manager><individual_document><indv_doc_num>1</indv_doc_num></individual_document>"
                        "</manager></autorised_person>"),
         "Не найден элемент XML individual_document/indv_doc_type/individual_document_type_code"},
        {QStringLiteral("<document_code>%1</document_code>").arg(QString(51, QLatin1Char('K'))),
         "Количество символов в поле document_code превышает максимально допустимое значение 50"},
    };
    // Taken once for all cases, so a refused load that left a row behind would also fail the cases
    // after it.
    const QString before = Tables();
    for (const auto& c : cases) {
        m_probe.Parse(Root_FRCI_08_02TransactionTest(c.fragment));
        // the loader runs inside the thread's transaction and rolls it back on an error
        const QString error = ErrorOf([&] {
            // ErrorOf stands outside, so an error passes through the transaction and undoes its
            // work before it is caught. All three loaders run for any fragment, and those whose
            // element is missing have to pass quietly for the error of a later one to be reached.
            InThreadTransaction([&] {
                m_probe.LoadTransaction();
                m_probe.LoadAuthorised();
                m_probe.LoadDocumentCode();
            });
        });
        // Only the beginning is compared, which leaves room for further text after the message.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.fragment.toStdString() << " -> " << error.toStdString();
        EXPECT_EQ(Tables(), before) << c.fragment.toStdString();
    }
}

// Adds a source version filled with the harder cases and a text of a version's rows that is free
// of generated ids, so that a copy can be compared with its source by plain equality.
class FRCI_08_02CopyTest : public FRCI_08_02TransactionTest
{
protected:
    // A transit version's rows of the format with every reference told by
    // what it points to (the person's code and name, "doc" for the transit
    // document itself) rather than by ids.
    QString Contents(int version)
    {
        // Parents and referenced persons are joined within the same version. A copied row that
        // still pointed to the source's person would find no partner: its parent would show as "-"
        // and an identifier's reference as a bare number. The pattern '__SI_' fits codes such as
        // IDSI1, whose reference is to the transit document and not to a person. dense_rank
        // replaces the contact group ids by 1, 2 and so on. Rows are ordered by their own ids, so
        // a copy must also hand out its new ids in the source's order.
        const QString sql = QStringLiteral(
            "select concat_ws(' / ', "
            "(select concat_ws('|', quantity_bcd, block_indicator, authorised_person_type, sec_type_name) "
            " from pg_InstToDeliver where tranzit_doc_id = :v), "
            "(select string_agg(concat_ws('|', p.block_type_code, p.person_name, coalesce(par.person_name, '-'), "
            "   (select string_agg(d.doc_num, ';' order by d.person_reg_doc_id) from person_reg_docs d "
            "    where d.person_id = p.person_dtl_id and d.person_type = 'RCI'), "
            "   (select string_agg(coalesce(a.plain, a.kladr, a.partad_address), ';' order by a.pg_address_id) "
            "    from pg_address a where a.person_dtl_id = p.person_dtl_id), "
            "   (select string_agg(c.block_type_code || '#' || c.grp || '=' || coalesce(c.phone_num, c.e_mail), ';' "
            "    order by c.pg_contact_id) from (select cc.*, dense_rank() over (order by cc.manager_contact_id) grp "
            "    from pg_contact cc where cc.person_dtl_id = p.person_dtl_id) c)), ',' order by p.person_dtl_id) "
            " from pg_person_dtl_info p left join pg_person_dtl_info par on par.person_dtl_id = p.parent_person_dtl_id "
            " and par.tranzit_doc_id = p.tranzit_doc_id where p.tranzit_doc_id = :v), "
            "(select string_agg(concat_ws('|', i.block_type_code, i.code, case when i.block_type_code not like '__SI_' "
            "   then coalesce(rp.block_type_code || ':' || rp.person_name, i.ref_id::text) "
            "   when i.ref_id = i.tranzit_doc_id then 'doc' else i.ref_id::text end), ',' order by i.pg_id_id) "
            " from pg_id i left join pg_person_dtl_info rp on rp.person_dtl_id = i.ref_id "
            " and rp.tranzit_doc_id = i.tranzit_doc_id where i.tranzit_doc_id = :v), "
            "(select string_agg(concat_ws('|', block_type_code, code, account_type), ',' order by pg_account_id) "
            " from pg_account where tranzit_doc_id = :v), "
            "(select string_agg(concat_ws('|', contract_code, doc_num, contract_validity), ',' order by based_info_id) "
            " from pg_based_info where tranzit_doc_id = :v))");
        // The version occurs many times, so it is put in as text instead of being bound once per
        // place. The replacement hits any ":v" in the query, also inside a cast, so a cast to a
        // type beginning with v, such as ::varchar, cannot be used above.
        return Bound(QString(sql).replace(QLatin1String(":v"), QString::number(version))).toString();
    }

    // A person row of the test's own; its id.
    int AddRow(const QString& code, const QString& name, const QVariant& parent = QVariant(QMetaType::fromType<int>()))
    {
        // Takes the id from the counter the other direct inserts use as well, so the rows made by
        // hand get ascending, distinct ids. The default parent is a null of integer type and is
        // stored as no parent.
        const int id = ++m_nextId;
        Bound(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, block_type_code, person_type, "
                             "person_name, parent_person_dtl_id) values (?, ?, ?, '', ?, ?)"),
              {id, m_version, code, name, parent});
        return id;
    }

    // The source's rows: a transaction and an authorised person as a file
    // brings them, a chain of consultants stored lowest first (each pointing
    // to a higher row stored after it), a manager's contacts in two groups and
    // an identifier of a person the file had no row for.
    void FillSource()
    {
        // Chosen so that the body, contract bases, identifiers, accounts, addresses and
        // registration documents get rows through the loaders. The juridical person has one plain
        // and one KLADR address, and the manager has an identity document, so a copy that handles
        // just one of them is noticed.
        const QString transaction = QStringLiteral(
            "<transaction><based_info><contract_type><contract_code>SALE</contract_code></contract_type>"
            "<contract_doc_num>D-1</contract_doc_num><contract_doc_date>2008-01-10</contract_doc_date>"
            "<contract_validity><datetime>2008-02-15 10:00:00</datetime></contract_validity></based_info>"
            "<security><security_type>Пай</security_type><proprietary_security_code><id>P-1</id>"
            "</proprietary_security_code></security><quantity><units>7</units></quantity>"
            "<block_info><Yes><account_dtls><account_id><id>Z-1</id></account_id><account_type>03</account_type>"
            "</account_dtls></Yes></block_info><pledgees><pledgee_account>PL-1</pledgee_account></pledgees>"
            "<contragent><party_id><id>C-1</id></party_id><juridical><juridical_name>ООО «К»</juridical_name>"
            "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code></reg_doc_type>"
            "<reg_num>1027700000001</reg_num><date_of_incorporation>2001-02-03</date_of_incorporation>"
            "<reg_org>ИФНС</reg_org></entity_reg_dtls><juridical_legal_address><plain>Москва</plain>"
            "</juridical_legal_address><juridical_post_address><kladr>7700</kladr></juridical_post_address>"
            "</juridical></contragent></transaction>"
            "<autorised_person><authorised_person_type>01</authorised_person_type><authorised_person_dtls>"
            "<party_id><id>A-1</id></party_id><individual><individual_name><individual_name_total>Иванов"
            "</individual_name_total></individual_name></individual></authorised_person_dtls><manager>"
            "<FIO>Петров</FIO><individual_document><indv_doc_type><individual_document_type_code>21"
            "</individual_document_type_code></indv_doc_type><indv_doc_num>45 01</indv_doc_num><indv_doc_date>2001-02-03"
            "</indv_doc_date><org>ОВД</org></individual_document></manager></autorised_person>");
        m_probe.Parse(Root_FRCI_08_02TransactionTest(transaction));
        m_probe.LoadTransaction();
        m_probe.LoadAuthorised();

        // The three rows are inserted before they are linked, because a parent's id is not known
        // until its row exists. A copy that walks the rows by id meets Консультант 1 before the
        // parent has a new id, so it cannot settle the references in one pass by looking back.
        const int lowest = AddRow(QStringLiteral("IDCT1"), QStringLiteral("Консультант 1"));
        const int middle = AddRow(QStringLiteral("IDCT1"), QStringLiteral("Консультант 2"));
        const int highest = AddRow(QStringLiteral("IDCT1"), QStringLiteral("Консультант 3"));
        Bound(QStringLiteral("update pg_person_dtl_info set parent_person_dtl_id = ? where person_dtl_id = ?"), {middle, lowest});
        Bound(QStringLiteral("update pg_person_dtl_info set parent_person_dtl_id = ? where person_dtl_id = ?"), {highest, middle});
        // K-2 refers to the middle of the chain, so a wrong match to a neighbouring consultant
        // would show. The -1 fits no person and must be carried over unchanged. The values in the
        // braces are evaluated from left to right, so the two new ids are distinct and ascending.
        Bound(QStringLiteral("insert into pg_id (pg_id_id, tranzit_doc_id, ref_id, block_type_code, code) values "
                             "(?, ?, ?, 'IDPI6', 'K-2'), (?, ?, -1, 'IDPI4', 'ORPHAN')"),
              {++m_nextId, m_version, middle, ++m_nextId, m_version});

        const int manager = AddRow(QStringLiteral("IDMR1"), QStringLiteral("Сидоров"));
        // Two group numbers drawn from the same counter, with no row of their own. They live only
        // in manager_contact_id, so a copy has to give new numbers while keeping together the
        // contacts that shared one.
        const int first = ++m_nextId;
        const int second = ++m_nextId;
        // The phone and the first e-mail share a group and the second e-mail has its own, which
        // Contents shows as RSPH1#1, RSEM1#1 and RSEM1#2.
        Bound(QStringLiteral("insert into pg_contact (pg_contact_id, person_dtl_id, block_type_code, phone_num, e_mail, "
                             "manager_contact_id) values (?, ?, 'RSPH1', '111', null, ?), (?, ?, 'RSEM1', null, 'a@b', ?), "
                             "(?, ?, 'RSEM1', null, 'c@d', ?)"),
              {++m_nextId, manager, first, ++m_nextId, manager, first, ++m_nextId, manager, second});
    }
};

TEST_F(FRCI_08_02CopyTest, TheCopyHasEveryDetailRowUnderNewIdsWithItsReferencesPointingToTheCopies)
{
    FillSource();
    // Taken before the copy, so that it can be compared both with the copy and with the source
    // afterwards.
    const QString source = Contents(m_version);
    int copied = 0;
    // Unlike SetUp, no body row is inserted for this version; the units, indicator and type
    // expected in its contents have to arrive through CopyBody.
    AddRegistrarDoc(139, 0, copied);
    m_probe.CopyBody(m_version, copied);

    EXPECT_EQ(Contents(copied), source);
    EXPECT_EQ(Contents(m_version), source) << "the source stays as it was";
    // Equal texts alone would prove little if the source lacked the rows in question. These parts
    // make sure that the chain, the transit document reference, the orphan, the two contact
    // groups, both addresses and the validity with its time are really in the text that was
    // compared.
    for (const char* part : {"Консультант 1|Консультант 2", "Консультант 2|Консультант 3", "IDPI6|K-2|IDCT1:Консультант 2",
                             "IDSI1|P-1|doc", "IDPI4|ORPHAN|-1", "IDPI5|C-1|IDJL2:ООО «К»", "RSPH1#1=111;RSEM1#1=a@b;RSEM1#2=c@d",
                             "IDMR1|Петров|-|45 01", "Москва;7700", "SALE|D-1|2008-02-15 10:00:00", "7|Yes|01|Пай"})
        EXPECT_TRUE(source.contains(QString::fromUtf8(part))) << part << " in " << source.toStdString();

    // No id of the source is taken again, also not a contact group's.
    const struct
    {
        const char* table;
        const char* id;
        const char* owner; // how a row belongs to a transit version
    } ids[] = {
        {"pg_person_dtl_info", "person_dtl_id", "tranzit_doc_id = %1"},
        {"pg_id", "pg_id_id", "tranzit_doc_id = %1"},
        {"pg_account", "pg_account_id", "tranzit_doc_id = %1"},
        {"pg_based_info", "based_info_id", "tranzit_doc_id = %1"},
        {"pg_address", "pg_address_id", "person_dtl_id in (select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = %1)"},
        {"pg_contact", "pg_contact_id", "person_dtl_id in (select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = %1)"},
        {"pg_contact", "manager_contact_id", "person_dtl_id in (select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = %1)"},
        {"person_reg_docs", "person_reg_doc_id", "person_id in (select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = %1)"},
    };
    for (const auto& c : ids) {
        // The three names are filled in a single pass, so the %1 inside the owner condition
        // survives and becomes the place for a version. The later of.arg(m_version) and
        // of.arg(copied) make two queries from this one text.
        const QString of = QStringLiteral("select %1 from %2 where %3").arg(QLatin1String(c.id), QLatin1String(c.table), QLatin1String(c.owner));
        // The ids found in both versions have to be none. INTERSECT treats two nulls as equal, so
        // this works for manager_contact_id because all contacts of the source have a group.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from (%1 intersect %2) x").arg(of.arg(m_version), of.arg(copied))).toInt(), 0)
            << c.table << "." << c.id;
        // Without this check a table the copy skipped entirely would pass, since an empty set
        // shares no id with the source.
        EXPECT_GT(Bound(QStringLiteral("select count(*) from (%1) x").arg(of.arg(copied))).toInt(), 0) << c.table;
    }
}
