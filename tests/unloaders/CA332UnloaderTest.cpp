/*
 * Checks the converter of form CA332 against a live database: fixture rows go out as XML, come
 * back in, and both ends are compared as text. The fixture builds one instruction in
 * beneficiary_order, its owner and intermediary tables and tax_related_orders, and its row readers
 * leave ids out so that two documents can be compared. Tests reach the converter directly through
 * the unloader member, through the program's own writer and loader, and through the registry.
 * Further tests hold the written file against the schema named by the order descriptor, and check
 * copying and a load that fails halfway.
 */
#include "../xmldocs/XmlDocsTestSupport.h"

#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/iso/CA332Unloader.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Used as order_desc_id: it picks the schema in order_descriptors and the converter in the
// registry, and AddOrder creates the orders under it.
constexpr int kBeneficiaryOrder = 247;


} // namespace

// GoogleTest builds a fresh fixture for each test, so no test sees another's unloader. Documents,
// by contrast, are rows in the database, and a test that needs several calls AddInstruction again.
class CA332UnloaderTest : public CountersXmlDocsTest
{
protected:
    // An instruction of the participant T57C to the depository T57D: two
    // owners, the first with two intermediaries, and the instruction it
    // replaces; its document id.
    int AddInstruction(const QString& number = QStringLiteral("CA332-1"))
    {
        // The order row has to exist first, because its document id keys the update and every
        // detail row below.
        const int doc = AddOrder(kBeneficiaryOrder, number);
        // The exchange file takes its sender (Fr) from contrag_c and its receiver (To) from
        // deposit_c, so swapping these two values swaps the parties in the header.
        Exec(QStringLiteral("update orders set deposit_c = 'T57D', contrag_c = 'T57C' where doc_id = %1").arg(doc));
        // The section_id stays null here, so the safekeeping account is written from account and
        // section. The deponent T57P has no element in the exchange file, which is why a loaded
        // document has to be given it by hand before its body is compared.
        Exec(QStringLiteral("insert into beneficiary_order (doc_id, outgoing_number, deponent, section_id, account, "
                            "section, account_euroclear, total_quantity, action_type, reference, fixation_date, "
                            "security_code, isin, option_number, option_type) values (%1, 'OUT-1', 'T57P', null, "
                            "'407010000001', '00000001', 'EC-77', '150.5', 'DVCA', 'CA-REF-1', "
                            "timestamp '2024-02-20 00:00:00', 'T57SEC', 'RU0009029540', '001', 'CASH')")
                 .arg(doc));
        // The names carry an ampersand and angle brackets on purpose: they must leave as entities
        // and come back as plain characters. The quantities 100 and 50.5 add up to the
        // instruction's 150.5.
        const int first = AddOwner(doc, 1, "'100', 'OWN1', 'Иванов & сыновья'");
        AddOwner(doc, 2, "'50.5', 'OWN2', 'Петров'");
        // Both intermediaries go to the first owner and none to the second, so the tests cover an
        // owner with a list and an owner without one, and would notice an intermediary attached to
        // the wrong owner.
        AddIntermediary(doc, first, 1, "'1', 'INT1', 'Брокер <один>'");
        AddIntermediary(doc, first, 2, "'2', 'INT2', 'Брокер два'");
        // These values return in the header's Rltd element: contr_d_id as BizMsgIdr,
        // iso_notify_type as MsgDefIdr, order_type_id as BizSvc and createdate as CreDt.
        Exec(QStringLiteral("insert into tax_related_orders (doc_id, deposit_c, contrag_c, contr_d_id, iso_notify_type, "
                            "order_type_id, createdate) values (%1, 'T57D', 'T57C', 'CA332-0', 'seev.033.001.04', "
                            "'CA332', timestamp '2024-02-01 12:00:00')")
                 .arg(doc));
        return doc;
    }

    // The values argument is raw SQL: quantity, code and name as three literals with their quotes,
    // in the column order of the insert. It is put in last, so a percent sign in a name is not
    // taken for a placeholder by a later arg call.
    int AddOwner(int doc, int n, const char* values)
    {
        // Ids given by hand are negative, which lets the copy test tell them from newly assigned
        // ones. Document 57 with n = 1 gives -571. Keep n between 1 and 9: document 5 with n = 11
        // would give -61, the same as document 6 with n = 1.
        const int id = -(doc * 10 + n);
        Exec(QStringLiteral("insert into beneficiary_order_beneficiaries (beneficiary_order_beneficiaries_id, doc_id, "
                            "quantity, beneficiary_code, beneficiary_name) values (%1, %2, %3)")
                 .arg(id)
                 .arg(doc)
                 .arg(QString::fromUtf8(values)));
        return id;
    }
    // The id comes from doc and n without the owner, so n has to be unique within the whole
    // document: two owners that each had an intermediary n = 1 would collide. The table differs
    // from that of the owners, so equal ids in the two do no harm.
    void AddIntermediary(int doc, int owner, int n, const char* values)
    {
        Exec(QStringLiteral("insert into beneficiary_order_intermediaries (beneficiary_order_intermediaries_id, doc_id, "
                            "beneficiary_order_beneficiaries_id, intermediary_number, intermediary_code, "
                            "intermediary_name) values (%1, %2, %3, %4)")
                 .arg(-(doc * 10 + n))
                 .arg(doc)
                 .arg(owner)
                 .arg(QString::fromUtf8(values)));
    }

    // With forPrint left false this gives the exchange file. The unloader is called directly,
    // without the program's lookup by descriptor, and the returned path lies in the test's own
    // directory.
    QString Unload(int doc, const QString& name, bool forPrint = false)
    {
        const QString file = m_dir.file(name);
        unloader->UnloadToFile(doc, file, forPrint);
        return file;
    }

    // The body, the owners each with its intermediaries, and the related
    // instruction as texts without ids, to compare two documents.
    QString BodyRow(int doc)
    {
        // Casting the whole row to text gives one string to compare. A NULL field shows as nothing
        // between its commas and an empty string as a pair of quotes, so the two do not pass for
        // each other.
        return Scalar(QStringLiteral("select row(outgoing_number, deponent, section_id, account, section, "
                                     "account_euroclear, total_quantity, action_type, reference, fixation_date, "
                                     "security_code, isin, option_number, option_type)::text "
                                     "from beneficiary_order where doc_id = %1")
                          .arg(doc))
            .toString();
    }
    QString Owners(int doc)
    {
        // Intermediaries are found by their owner's id alone, and the comparison i.doc_id =
        // b.doc_id is part of the text: a row under the right owner but with another document's id
        // shows as false and breaks the equality. Both orderings are explicit, since new ids need
        // not follow the old order. An owner without intermediaries gets NULL from string_agg.
        return Column(QStringLiteral("select row(b.quantity, b.beneficiary_code, b.beneficiary_name, "
                                     "(select string_agg(row(i.intermediary_number, i.intermediary_code, "
                                     "i.intermediary_name, i.doc_id = b.doc_id)::text, ';' order by "
                                     "i.intermediary_number) from beneficiary_order_intermediaries i "
                                     "where i.beneficiary_order_beneficiaries_id = b.beneficiary_order_beneficiaries_id))::text "
                                     "from beneficiary_order_beneficiaries b where b.doc_id = %1 order by b.beneficiary_code")
                          .arg(doc));
    }
    // Takes the table name because the row reader is shared with other tests; an empty result
    // means that the document has no related instruction.
    QString Related(int doc) { return RelatedOrderRows("tax_related_orders", doc); }

    std::unique_ptr<TCustomDocUnloader> unloader = MakeUnloader<T653Unloader>(UnloaderCollection().Items(72));
};

// The exchange file in its schema's order: the header with the related
// instruction at its end, the instruction, the record date and one
// disclosure per owner, each ending with its intermediaries.
TEST_F(CA332UnloaderTest, TheExchangeFileHoldsTheOwnersWithTheirIntermediaries)
{
    ASSERT_EQ(unloader->ClassName(), QStringLiteral("T653Unloader"));
    const int doc = AddInstruction();
    // The whole body is compared as one string, so an element that moves, goes missing or is added
    // fails the test. The two placeholders take the creation time of the order and that of the
    // related instruction, both passed through Utc so that the expectation follows the same
    // conversion.
    const QString expected =
        QStringLiteral(
            "<CorporateActionInstruction><AppHdr>"
            "<Fr><OrgId><Id><OrgId><Othr><Id>T57C</Id></Othr></OrgId></Id></OrgId></Fr>"
            "<To><OrgId><Id><OrgId><Othr><Id>T57D</Id></Othr></OrgId></Id></OrgId></To>"
            "<BizMsgIdr>CA332-1</BizMsgIdr><MsgDefIdr>seev.033.001.04</MsgDefIdr><BizSvc>CA332</BizSvc>"
            "<CreDt>%1</CreDt>"
            "<Rltd><To><OrgId><Id><OrgId><Othr><Id>T57D</Id></Othr></OrgId></Id></OrgId></To>"
            "<BizMsgIdr>CA332-0</BizMsgIdr><MsgDefIdr>seev.033.001.04</MsgDefIdr><BizSvc>CA332</BizSvc>"
            "<CreDt>%2</CreDt>"
            "<Fr><OrgId><Id><OrgId><Othr><Id>T57C</Id></Othr></OrgId></Id></OrgId></Fr></Rltd></AppHdr>"
            "<Document><CorpActnInstr>"
            "<OthrDocId><Id><AcctSvcrDocId>OUT-1</AcctSvcrDocId></Id><DocNb><LngNb>seev.031.001.04</LngNb></DocNb>"
            "</OthrDocId>"
            "<CorpActnGnlInf><CorpActnEvtId>CA-REF-1</CorpActnEvtId><EvtTp><Cd>DVCA</Cd></EvtTp>"
            "<UndrlygScty><FinInstrmId><ISIN>RU0009029540</ISIN><OthrId><Id>T57SEC</Id><Tp><Prtry>KVBR</Prtry></Tp>"
            "</OthrId></FinInstrmId></UndrlygScty></CorpActnGnlInf>"
            "<AcctDtls><SfkpgAcct>407010000001/KRZD/00000001</SfkpgAcct><AcctOwnr><PrtryId><Id>EC-77</Id><Issr>ECLR</Issr>"
            "</PrtryId></AcctOwnr></AcctDtls>"
            "<CorpActnInstr><OptnNb><Nb>001</Nb></OptnNb><OptnTp><Cd>CASH</Cd></OptnTp>"
            "<SctiesQty><InstdOrQtyToRcv><InstdQty><Qty><Unit>150.5</Unit></Qty></InstdQty></InstdOrQtyToRcv>"
            "</SctiesQty></CorpActnInstr>"
            "<SplmtryData><Envlp><XtnsnDt><USDsclsrRprt><RcrdDt><Dt><Dt>2024-02-20</Dt></Dt></RcrdDt>"
            "<BnfcryDsclsrDtls><OwndSctiesQty><Unit>100</Unit></OwndSctiesQty><ClntId>OWN1</ClntId>"
            "<ClntNm>Иванов &amp; сыновья</ClntNm>"
            "<IntrmyPties><IntrmyNb>1</IntrmyNb><IntrmyCd>INT1</IntrmyCd><IntrmyNm>Брокер &lt;один&gt;</IntrmyNm>"
            "</IntrmyPties>"
            "<IntrmyPties><IntrmyNb>2</IntrmyNb><IntrmyCd>INT2</IntrmyCd><IntrmyNm>Брокер два</IntrmyNm></IntrmyPties>"
            "</BnfcryDsclsrDtls>"
            "<BnfcryDsclsrDtls><OwndSctiesQty><Unit>50.5</Unit></OwndSctiesQty><ClntId>OWN2</ClntId>"
            "<ClntNm>Петров</ClntNm></BnfcryDsclsrDtls>"
            "</USDsclsrRprt></XtnsnDt></Envlp></SplmtryData></CorpActnInstr></Document></CorporateActionInstruction>")
            .arg(Utc("2024-03-01 00:00:00"), Utc("2024-02-01 12:00:00"));
    EXPECT_EQ(Body(Unload(doc, QStringLiteral("ca332.xml"))), expected);
}

// The file loads into the same rows, each intermediary under its own owner,
// and is written again as it was.
TEST_F(CA332UnloaderTest, TheProgramsWriterAndLoaderRoundTripTheInstruction)
{
    const int doc = AddInstruction();
    // Written goes through the program's writer, which has to find the converter itself; the next
    // check shows that its body equals that of the direct call.
    const QString file = Written(doc);
    EXPECT_EQ(Body(file), Body(Unload(doc, QStringLiteral("direct.xml"))));
    const int loaded = LoadedAsNew(file);
    // If the loader gave back the source document, the comparisons below would hold a document
    // against itself and prove nothing, so the test stops here.
    ASSERT_NE(loaded, doc);
    // the deponent is not in the file
    Exec(QStringLiteral("update beneficiary_order set deponent = 'T57P' where doc_id = %1").arg(loaded));
    EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
    EXPECT_EQ(Owners(loaded), Owners(doc));
    EXPECT_EQ(Related(loaded), Related(doc));
    // The second file gets its own name; under the default name it would replace the first, and
    // the comparison could read one file twice.
    EXPECT_EQ(Body(Written(loaded, QStringLiteral("again.xml"))), Body(file));
}

// The file the program writes is one its descriptor's schema takes, also
// without the owners, the related instruction or the security's code; the
// schema refuses what the message does not allow and takes what the set's one
// declaration of the instruction allows every message of its root.
TEST_F(CA332UnloaderTest, TheDescriptorsSchemaTakesTheWrittenFileAndRefusesWhatTheMessageDoesNotAllow)
{
    // The schema key is read from the descriptor's row, so the verdicts below are given by the
    // schema the database links to this order. A NULL there becomes 0 through toInt and fails the
    // assertion.
    const int key =
        Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1").arg(kBeneficiaryOrder))
            .toInt();
    ASSERT_EQ(key, 23);
    const struct
    {
        const char* name;
        // An SQL statement with %1 for the document id, run before the file is written; an empty
        // string leaves the instruction complete.
        const char* change;
    } valid[] = {
        {"full", ""},
        {"no owners", "delete from beneficiary_order_beneficiaries where doc_id = %1"},
        {"no related instruction", "delete from tax_related_orders where doc_id = %1"},
        {"a section id alone",
         "update beneficiary_order set account = null, section = null, section_id = 'S0000001', "
         "account_euroclear = null, total_quantity = null, fixation_date = null where doc_id = %1"},
    };
    for (const auto& c : valid) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new instruction, so the deletions and updates do not add up from
        // one case to the next.
        const int doc = AddInstruction();
        if (*c.change)
            Exec(QString::fromLatin1(c.change).arg(doc));
        const QString file = Written(doc, QStringLiteral("valid.xml"));
        EXPECT_EQ(SchemaVerdict(file, key), QStringLiteral("(valid)"));
    }

    const int doc = AddInstruction();
    // The file is stored in the ANSI code page, so it is decoded before the replacements and
    // encoded again when written; otherwise the Cyrillic names would not survive the edit.
    const QString written = AnsiToUnicode(ReadFile(Unload(doc, QStringLiteral("base.xml"))));
    const struct
    {
        const char* name;
        // Each occurrence of this text is replaced, and an empty replacement removes it. The form
        // code followed by CreDt, for example, stands in the header and again in the related
        // instruction, so both change together.
        const char* from;
        const char* to;
        // The verdict expected from the schema: true for a file it must accept despite the change.
        bool taken;
    } changed[] = {
        {"a five-character event type", "<Cd>DVCA</Cd>", "<Cd>DVCAX</Cd>", false},
        {"an 11-character ISIN", "RU0009029540", "RU000902954", false},
        {"a quantity with a comma", "<Unit>150.5</Unit>", "<Unit>150,5</Unit>", false},
        {"an owner without its code", "<ClntId>OWN2</ClntId>", "", false},
        {"a two-character intermediary number", "<IntrmyNb>2</IntrmyNb>", "<IntrmyNb>22</IntrmyNb>", false},
        {"a security type alone", "<Id>T57SEC</Id>", "", false},
        {"a message definition not of the instruction", "<MsgDefIdr>seev.033.001.04</MsgDefIdr><BizSvc>CA332</BizSvc>",
         "<MsgDefIdr>seev.033</MsgDefIdr><BizSvc>CA332</BizSvc>", false},
        // The set declares the instruction once for every message of its root
        // (the instruction CA331 and the received 2SEEV033 as well), so what
        // the instruction's definition allows them is taken here too.
        {"another form code", "<BizSvc>CA332</BizSvc><CreDt>", "<BizSvc>CA334</BizSvc><CreDt>", true},
        {"another message definition", "<MsgDefIdr>seev.033.001.04</MsgDefIdr><BizSvc>CA332</BizSvc><CreDt>",
         "<MsgDefIdr>seev.033.001.05</MsgDefIdr><BizSvc>CA332</BizSvc><CreDt>", true},
        {"an option code", "<Nb>001</Nb>", "<Cd>UNSO</Cd>", true},
        {"another owner's issuer", "<Issr>ECLR</Issr>", "<Issr>KVBR</Issr>", true},
    };
    for (const auto& c : changed) {
        SCOPED_TRACE(c.name);
        QString text = written;
        // Without this check, a text that no longer occurs would leave the file unchanged, and the
        // cases marked as taken would pass without testing their change.
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.from)));
        text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const QString file = m_dir.write(QStringLiteral("changed.xml"), UnicodeToAnsi(text));
        // A refusal is any verdict other than valid, so the wording of the schema's message can
        // change without breaking the test.
        if (c.taken)
            EXPECT_EQ(SchemaVerdict(file, key), QStringLiteral("(valid)"));
        else
            EXPECT_NE(SchemaVerdict(file, key), QStringLiteral("(valid)"));
    }
}

// A file whose record date does not read is refused after the document's
// own rows were begun, and the database is left as it was.
TEST_F(CA332UnloaderTest, AFailingLoadLeavesTheDatabaseAsItWas)
{
    const int doc = AddInstruction();
    QString text = AnsiToUnicode(ReadFile(Unload(doc, QStringLiteral("base.xml"))));
    // The same date is written day first. Were the pattern not found, the file would stay
    // loadable, nothing would be thrown, and the test would fail rather than pass unnoticed.
    text.replace(QStringLiteral("<RcrdDt><Dt><Dt>2024-02-20</Dt>"), QStringLiteral("<RcrdDt><Dt><Dt>20.02.2024</Dt>"));
    const QString file = m_dir.write(QStringLiteral("broken.xml"), UnicodeToAnsi(text));
    // The list covers the document and order rows as well as the body and its details, so a
    // partial write to one of them changes the digest.
    const auto tables = {"documents", "orders", "beneficiary_order", "beneficiary_order_beneficiaries",
                         "beneficiary_order_intermediaries", "tax_related_orders"};
    // Taken after AddInstruction, so the source instruction belongs to both digests and just the
    // effect of the load can make them differ.
    const QString before = TablesDigest(tables);
    EXPECT_ANY_THROW(LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()));
    EXPECT_EQ(TablesDigest(tables), before);
}

// A copy takes the body, the owners and their intermediaries under new ids,
// the intermediaries pointing at the new owners, and never the related instruction.
TEST_F(CA332UnloaderTest, ACopyGivesNewOwnersAndIntermediariesButNoRelatedInstruction)
{
    const int source = AddInstruction();
    // Here the destination has its order row and nothing else; CopyBody has to create its body row
    // and the details.
    const int destination = AddOrder(kBeneficiaryOrder, QStringLiteral("CA332-2"));
    unloader->CopyBody(source, destination);
    EXPECT_EQ(BodyRow(destination), BodyRow(source));
    EXPECT_EQ(Owners(destination), Owners(source));
    // The source's ids are negative, so a count of zero shows that no owner was copied along with
    // its id. That the owners are there at all follows from the comparison above.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from beneficiary_order_beneficiaries where doc_id = %1 "
                                    "and beneficiary_order_beneficiaries_id < 0")
                         .arg(destination))
                  .toInt(),
              0);
    // The join accepts an intermediary just when its owner belongs to the copy too. Had the copies
    // kept pointing at the source's owners, b.doc_id would not match and the count would be 0
    // instead of 2.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from beneficiary_order_intermediaries i "
                                    "join beneficiary_order_beneficiaries b "
                                    "on b.beneficiary_order_beneficiaries_id = i.beneficiary_order_beneficiaries_id "
                                    "where i.doc_id = %1 and b.doc_id = %1 and i.beneficiary_order_intermediaries_id > 0")
                         .arg(destination))
                  .toInt(),
              2);
    // An empty and a null QString compare equal, so this holds for no rows in either form. The
    // line after it makes sure that the source had something to leave out.
    EXPECT_EQ(Related(destination), QString());
    EXPECT_FALSE(Related(source).isEmpty());
}

// The safekeeping account holds account, "/KRZD/" and section, or the short
// section id alone; each reads back into its own columns.
TEST_F(CA332UnloaderTest, TheSafekeepingAccountHoldsAccountAndSectionOrTheSectionId)
{
    const struct
    {
        // The first three fields are SQL literals put into the update as they stand, quotes
        // included, so that null can be given as well as a text.
        const char* account;
        const char* section;
        const char* sectionId;
        const char* element;
        const char* loaded; // account:section:section id, "-" for NULL
    } cases[] = {
        {"'407010000001'", "'00000001'", "null", "407010000001/KRZD/00000001", "407010000001:00000001:-"},
        {"null", "null", "'S0000001'", "S0000001", "-:-:S0000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const int doc = AddInstruction();
        Exec(QStringLiteral("update beneficiary_order set account = %1, section = %2, section_id = %3 where doc_id = %4")
                 .arg(QLatin1String(c.account), QLatin1String(c.section), QLatin1String(c.sectionId))
                 .arg(doc));
        const QString file = Unload(doc, QStringLiteral("acct.xml"));
        static const QRegularExpression element(QStringLiteral("<SfkpgAcct>(.*)</SfkpgAcct>"));
        EXPECT_EQ(element.match(Body(file)).captured(1), QLatin1String(c.element));
        // The file is loaded into an order without a body, so the columns read below can have come
        // from the file alone.
        const int loaded = AddOrder(kBeneficiaryOrder, QStringLiteral("CA332-3"));
        unloader->LoadFromFile(file, loaded, 0);
        // In SQL, joining a NULL with || makes the whole result NULL, so coalesce turns it into a
        // dash first. The second case thus reads -:-:S0000001, which shows that the short id did
        // not end up in account.
        EXPECT_EQ(Scalar(QStringLiteral("select coalesce(account, '-') || ':' || coalesce(section, '-') || ':' || "
                                        "coalesce(section_id, '-') from beneficiary_order where doc_id = %1")
                             .arg(loaded))
                      .toString(),
                  QLatin1String(c.loaded));
    }
}

// The registry gives the converter for its descriptor and for its files,
// told from the withholding-tax change by the form code.
TEST_F(CA332UnloaderTest, TheRegistryFindsTheConverterByDescriptorAndFormCode)
{
    std::unique_ptr<TCustomDocUnloader> found;
    // An assertion, not an expectation, because found is dereferenced next and would be null if
    // the lookup failed.
    ASSERT_TRUE(UnloaderCollection().FindByOrderType(kBeneficiaryOrder, found));
    EXPECT_EQ(found->ClassName(), QStringLiteral("T653Unloader"));
    // the two instructions share their type and version: the descriptor tells them apart
    for (const auto& [descriptor, className] :
         {std::pair{kBeneficiaryOrder, "T653Unloader"}, std::pair{1147, "T653_N_Unloader"}}) {
        std::unique_ptr<TCustomDocUnloader> byType;
        ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("CorporateActionInstruction"), QStringLiteral("1"),
                                                           descriptor, byType));
        EXPECT_EQ(byType->ClassName(), QLatin1String(className));
    }
    const struct
    {
        const char* body;
        // Both the root element and the form code decide, and letter case does not matter: the
        // lower-case file is accepted, while the right code under the root GF652 is refused.
        bool mine;
    } cases[] = {
        {"<CorporateActionInstruction><AppHdr><BizSvc>CA332</BizSvc></AppHdr></CorporateActionInstruction>", true},
        {"<corporateactioninstruction><AppHdr><BizSvc>ca332</BizSvc></AppHdr></corporateactioninstruction>", true},
        {"<CorporateActionInstruction><AppHdr><BizSvc>CA334</BizSvc></AppHdr></CorporateActionInstruction>", false},
        {"<GF652><AppHdr><BizSvc>CA332</BizSvc></AppHdr></GF652>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(unloader->IsMyFile(m_dir.write(QStringLiteral("f.xml"), QByteArray(c.body))), c.mine);
    }
}
