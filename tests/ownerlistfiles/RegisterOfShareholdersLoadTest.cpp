// The owner-list file read back into the owner-list tables: a written list
// loaded into a new document comes back column by column, the reading limits,
// the account id with its section, add_info, children out of the usual
// order, and blocks read into an open owner list.
#include "OwnerListFileSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/unloader/BalanceBlocks.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/PartyBlocks.h"
#include "ownerlists/unloader/XmlBlockText.h"
#include "xml/XMLDocHelper.h"
#include "../testsupport/ErrorOf.h"

namespace {

// Loads owner-list text or files through the bound-insert sink and reads the tables back with SQL,
// comparing the result as strings. Cases that load from text share the fixture's Load, which makes
// a new document for each text and returns the error. The limits case works from one base text by
// swapping a single marker at a time. The last case leaves the sink aside: it opens a document as
// the current TDBOrder62, lets the block readers fill its datasets and saves them before querying.
const QString kHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

// A small list in version 2 with one shareholder; every value is a marker
// that a case of the limits replaces.
const char* const kLimitsBase =
    "<REGISTER_OF_SHAREHOLDERS><version>2</version><header><link><out_doc_num>V_OUT</out_doc_num></link></header>"
    "<account_dtls><account_id><id>ACC</id></account_id><account_type>02</account_type></account_dtls>"
    "<register_list><register_list_category>ADD</register_list_category><shareholder>"
    "<shareholder_id><id>SH</id></shareholder_id><shareholder_info><shareholder_dtls><id><id>SH</id></id>"
    "<name>V_SN</name><ogrn>V_OG</ogrn><address><partad><country>V_CO</country><index>V_IX</index></partad>"
    "<plain>V_PL</plain></address><individual_or_entity>LEGL</individual_or_entity>"
    "<entity_reg_dtls><reg_num>V_RN</reg_num><reg_org>V_RG</reg_org></entity_reg_dtls></shareholder_dtls>"
    "<iin>V_IIN</iin><kpp>V_KPP</kpp><birthday>2000-01-01</birthday><postal_name><name>V_PN</name></postal_name>"
    "</shareholder_info><shareholder_contacts><phone_or_fax><phone_num>V_PH</phone_num></phone_or_fax>"
    "</shareholder_contacts><tax_category><tax_status_code>V_TS</tax_status_code><tax_exempt><tax_document>"
    "<tax_document_type_code>V_TT</tax_document_type_code><narrative>V_TN</narrative></tax_document>"
    "<comment>V_CM</comment></tax_exempt></tax_category><bank_prop_rub><pay_name>V_PAY</pay_name>"
    "<cash_rub_dtls><bank_name>V_BN</bank_name></cash_rub_dtls></bank_prop_rub><bank_prop_curr>"
    "<ccy_code>V_CC</ccy_code><ow_swift>V_SW</ow_swift></bank_prop_curr><authorization_info>V_AI</authorization_info>"
    "<security_balances><security_balance><security><ISIN_identifier>V_IS</ISIN_identifier>"
    "<proprietary_security_code><id>V_SEC</id></proprietary_security_code></security><total><units>5</units></total>"
    "<blocked><quantity><units>1</units></quantity><block_type><block_type_code>COLI</block_type_code><pledgee>"
    "<account_holder_v02><id_2><id>D</id><narrative>V_DN</narrative></id_2><party_contacts><phone_or_fax>"
    "<phone_num>1</phone_num><phone_type>V_PT</phone_type></phone_or_fax></party_contacts></account_holder_v02>"
    "<pledgee><individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_part>V_RP</reg_doc_part>"
    "<reg_org>V_RO</reg_org></entity_reg_dtls></pledgee></pledgee></block_type></blocked></security_balance>"
    "</security_balances></shareholder></register_list></REGISTER_OF_SHAREHOLDERS>";

// Load hands back the new document's number through its second argument, so a caller can query the
// document whether or not the load succeeded.
class RegisterOfShareholdersLoad : public OwnerListFileTest
{
protected:
    // Loads the text into a new document; the error, empty when none.
    QString Load(const QString& text, int& docId)
    {
        // Set before the load starts, so that after an error the caller still has the number with
        // which to check that nothing was stored.
        docId = NewDocument();
        TBoundInsertSink sink;
        const int doc = docId;
        const QString error = ErrorOf<Exception>([&] { LoadRegisterOfShareholders(text, doc, sink); });
        return error == QLatin1String("(no error)") ? QString() : error;
    }

    // A null comes back as an empty string here, so queries that must tell the two apart put "-"
    // in place of null themselves.
    QString Value(const QString& sql) { return Scalar(sql).toString(); }
};

TEST_F(RegisterOfShareholdersLoad, AWrittenListLoadsBackColumnByColumnFractionsIncluded)
{
    const TList list = MakeList();
    // Has to run before both the snapshot and the writing: the two snapshots are compared whole,
    // so the source must already be in its final state when the first is taken.
    KeepWhatTheFileCarries(list);
    const QString source = Snapshot(list.doc);
    const QString fileName = m_dir.filePath(QStringLiteral("back.xml"));
    {
        TDBOrder62 order(list.doc);
        // Version 3 is the one in which reading splits the document's account id at its section,
        // so it is the version that can bring the section code back as a column of its own.
        WriteRegisterOfShareholdersFile(order, *Order62FileVersionOfText(QStringLiteral("3")), fileName);
    }
    const int copy = NewDocument();
    TBoundInsertSink sink;
    LoadRegisterOfShareholdersFile(fileName, copy, sink);
    // Compared as standard strings so that a mismatch is printed as readable text.
    EXPECT_EQ(Snapshot(copy).toStdString(), source.toStdString());
    // Makes sure the source really holds a fraction; without one, equal snapshots would say
    // nothing about fractions.
    EXPECT_TRUE(source.contains(QStringLiteral("\"fraction_numerator\": 2"))) << source.toStdString();
    // The removed shareholder is one, the one whose shareholder_id sits in a
    // shareholder element is added.
    EXPECT_EQ(Value(QStringLiteral("select string_agg(shareholder_code || '=' || shareholder_category, ',' order by "
                                   "shareholder_code) from ol_shareholders where ol_register_id in (select "
                                   "ol_register_id from ol_register_list where doc_id = %1)")
                        .arg(copy)),
              QStringLiteral("SH-B=ADD,SH-D=DEL,SH-I=ADD,SH-L=ADD"));
}

TEST_F(RegisterOfShareholdersLoad, TheDocumentsAccountIdIsSplitAtItsSectionInVersionThreeOnly)
{
    struct TCase
    {
        const char* version;
        const char* id;
        const char* stored; // account_code/section_code
    };
    // In version 3 "12345/KRZD/S01" gives account 12345 and section S01. With nothing after the
    // last slash the section is stored as an empty string, not null, hence "AB/" rather than
    // "AB/-". An id without the separator leaves the section null. Version 2 keeps the whole id,
    // slashes included, as the account code.
    const TCase cases[] = {
        {"3", "12345/KRZD/S01", "12345/S01"},
        {"3", "AB/KRZD/", "AB/"},
        {"3", "12345", "12345/-"},
        {"2", "AB/KRZD/X", "AB/KRZD/X/-"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.id);
        int doc = 0;
        ASSERT_EQ(Load(kHead + QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>%1</version><account_dtls><account_id>"
                                              "<id>%2</id></account_id></account_dtls></REGISTER_OF_SHAREHOLDERS>")
                                   .arg(QLatin1String(c.version), QLatin1String(c.id)),
                       doc),
                  QString());
        EXPECT_EQ(Value(QStringLiteral("select account_code || '/' || coalesce(section_code, '-') from ol_order62 "
                                       "where doc_id = %1")
                            .arg(doc)),
                  QLatin1String(c.stored));
    }
}

TEST_F(RegisterOfShareholdersLoad, OverAMaxLimitNothingIsStoredOverACutLimitTheTextIsCut)
{
    struct TCase
    {
        const char* marker;
        int limit;
        const char* element; // a max limit's element; nullptr: a cut one
        const char* stored;  // the cut one's column
    };
    // The limit depends on the place, not on the element's name alone: the postal name is refused
    // over 254 characters, while the shareholder's own name is cut at 350. In the same way the
    // pledgee's reg_org is refused over 255 and the shareholder's is cut at 254. Rows with an
    // element expect a refusal; the others carry the query that reads the cut column. Queries on
    // tables shared by several kinds of person also match person_type 'O2', since person_id alone
    // does not say whose row it is.
    const TCase cases[] = {
        {"V_OUT", 15, "out_doc_num", nullptr},
        {"V_PN", 254, "name", nullptr},
        {"V_PL", 254, "plain", nullptr},
        {"V_AI", 254, "authorization_info", nullptr},
        {"V_TT", 4, "tax_document_type_code", nullptr},
        {"V_TN", 254, "narrative", nullptr},
        {"V_CM", 254, "comment", nullptr},
        {"V_DN", 254, "narrative", nullptr},
        {"V_PT", 254, "phone_type", nullptr},
        {"V_RP", 35, "reg_doc_part", nullptr},
        {"V_RO", 255, "reg_org", nullptr},
        {"V_SN", 350, nullptr, "select name from ol_shareholders where ol_register_id = %1"},
        {"V_OG", 13, nullptr, "select ogrn from ol_shareholders where ol_register_id = %1"},
        {"V_CO", 2, nullptr, "select country from ol_shareholders where ol_register_id = %1"},
        {"V_IX", 20, nullptr, "select index from ol_shareholders where ol_register_id = %1"},
        {"V_IIN", 6, nullptr, "select iin from ol_shareholders where ol_register_id = %1"},
        {"V_KPP", 9, nullptr, "select kpp from ol_shareholders where ol_register_id = %1"},
        {"V_PAY", 160, nullptr, "select pay_name from ol_shareholders where ol_register_id = %1"},
        {"V_BN", 120, nullptr, "select bank_name from ol_shareholders where ol_register_id = %1"},
        {"V_TS", 2, nullptr, "select tax_status_code from ol_shareholders where ol_register_id = %1"},
        {"V_PH", 30, nullptr, "select p.phone_num from phones p join ol_shareholders s on s.ol_shareholder_id = "
                              "p.person_id and p.person_type = 'O2' where s.ol_register_id = %1"},
        {"V_CC", 3, nullptr, "select b.currency_c from bank_props b join ol_shareholders s on s.ol_shareholder_id = "
                             "b.person_id and b.person_type = 'O2' where s.ol_register_id = %1"},
        {"V_SW", 11, nullptr, "select b.ow_swift from bank_props b join ol_shareholders s on s.ol_shareholder_id = "
                              "b.person_id and b.person_type = 'O2' where s.ol_register_id = %1"},
        {"V_IS", 20, nullptr, "select b.isin_identifier from ol_sec_balances b join ol_shareholders s on "
                              "s.ol_shareholder_id = b.ol_shareholder_id where s.ol_register_id = %1"},
        {"V_SEC", 35, nullptr, "select b.proprietary_security_code from ol_sec_balances b join ol_shareholders s on "
                               "s.ol_shareholder_id = b.ol_shareholder_id where s.ol_register_id = %1"},
        {"V_RN", 35, nullptr, "select d.doc_num from person_reg_docs d join ol_shareholders s on s.ol_shareholder_id = "
                              "d.person_id and d.person_type = 'O2' where s.ol_register_id = %1"},
        {"V_RG", 254, nullptr, "select d.org from person_reg_docs d join ol_shareholders s on s.ol_shareholder_id = "
                               "d.person_id and d.person_type = 'O2' where s.ol_register_id = %1"},
    };
    const QString base = kHead + QString::fromUtf8(kLimitsBase);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.marker);
        // The brackets make the match cover an element's whole content, so one marker cannot be
        // found inside another and the tags stay as they are.
        const QString marker = QLatin1Char('>') + QLatin1String(c.marker) + QLatin1Char('<');
        // Without this a marker missing from the base would leave the text unchanged, and the case
        // would be run on the wrong input.
        ASSERT_TRUE(base.contains(marker));
        int doc = 0;
        if (c.element) {
            // One character over the limit is the shortest text that must be refused: 16 for
            // out_doc_num. The filler is a Cyrillic letter, two bytes in UTF-8, so a limit counted
            // in bytes would give a different result from one counted in characters.
            const QString error =
                Load(QString(base).replace(marker, QLatin1Char('>') + QString(c.limit + 1, QChar(0x416)) + QLatin1Char('<')), doc);
            // The limit's text first, then where in the file.
            EXPECT_TRUE(error.startsWith(LengthMessage(QLatin1String(c.element), c.limit))) << error.toStdString();
            // The register list is checked as well as the document's row because several of the
            // limited elements lie deep inside a shareholder, where reading has already passed the
            // header and the list's category.
            EXPECT_EQ(Count(QStringLiteral("ol_order62 where doc_id = %1").arg(doc)), 0);
            EXPECT_EQ(Count(QStringLiteral("ol_register_list where doc_id = %1").arg(doc)), 0);
            continue;
        }
        // Five characters over the limit must load without an error and come back as exactly the
        // limit: for iin, 11 go in and 6 are stored.
        ASSERT_EQ(Load(QString(base).replace(marker, QLatin1Char('>') + QString(c.limit + 5, QChar(0x416)) +
                                                         QLatin1Char('<')),
                       doc),
                  QString());
        // The stored queries take the register list's id, not the document's, so it is looked up
        // first.
        const int list = Scalar(QStringLiteral("select ol_register_id from ol_register_list where doc_id = %1").arg(doc)).toInt();
        EXPECT_EQ(Value(QString::fromLatin1(c.stored).arg(list)), QString(c.limit, QChar(0x416)));
    }
    // A value the format's limits let through that its column cannot hold stops the
    // load with the database's error.
    {
        int doc = 0;
        // "PHONE" is far below the 254 characters allowed for phone_type, so the format's check
        // lets it pass and the column refuses it. The four-character marker it replaces is stored
        // without trouble in the cut cases above. The message is the database's own, so no wording
        // is compared.
        EXPECT_NE(Load(QString(base).replace(QStringLiteral(">V_PT<"), QStringLiteral(">PHONE<")), doc), QString());
        EXPECT_EQ(Count(QStringLiteral("ol_order62 where doc_id = %1").arg(doc)), 0);
    }
    // A bad date and a bad number stop the load too.
    for (const auto& [from, to] : {std::pair{"<birthday>2000-01-01<", "<birthday>2000-13-45<"},
                                   std::pair{"<units>5<", "<units>five<"}}) {
        SCOPED_TRACE(to);
        int doc = 0;
        EXPECT_NE(Load(QString(base).replace(QLatin1String(from), QLatin1String(to)), doc), QString());
        EXPECT_EQ(Count(QStringLiteral("ol_order62 where doc_id = %1").arg(doc)), 0);
    }
}

TEST_F(RegisterOfShareholdersLoad, AddInfoMarkupComesBackAsMarkupAndTextOnceUnescaped)
{
    struct TCase
    {
        const char* file; // the add_info element's content in the file
        const char* stored;
    };
    // With child elements the content is kept as markup, entities as written. Plain text is
    // unescaped once more after the XML parser: "a &amp;lt; b" leaves the parser as "a &lt; b" and
    // is stored as "a < b". In the last case the parser already gives "A & B < C", and the second
    // pass finds nothing to change.
    const TCase cases[] = {
        {"<p>x &amp; y</p><q>z</q>", "<p>x &amp; y</p><q>z</q>"},
        {"a &amp;lt; b &amp;amp; c", "a < b & c"},
        {"A &amp; B &lt; C", "A & B < C"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        int doc = 0;
        ASSERT_EQ(Load(kHead + QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>1.0</version><add_info>%1</add_info>"
                                              "</REGISTER_OF_SHAREHOLDERS>")
                                   .arg(QLatin1String(c.file)),
                       doc),
                  QString());
        EXPECT_EQ(Value(QStringLiteral("select add_info from ol_order62 where doc_id = %1").arg(doc)), QLatin1String(c.stored));
    }
    // Stored markup goes out as the same markup.
    const TList list = MakeList();
    Exec(QStringLiteral("update ol_order62 set add_info = '<p>x &amp; y</p><q>z</q>' where doc_id = %1").arg(list.doc));
    // The markup must go out neither escaped a second time nor stripped, so that what the first
    // case reads is also what gets written.
    EXPECT_TRUE(Written(list.doc, "2").contains(QStringLiteral("<add_info><p>x &amp; y</p><q>z</q></add_info>")));
}

TEST_F(RegisterOfShareholdersLoad, AShareholdersChildOutOfTheUsualOrderLosesNothing)
{
    int doc = 0;
    // The comment element stands between the account and shareholder_info, total comes before
    // security inside the balance, and payment_from_nominee follows the balances. A reader that
    // expected one fixed sequence would skip whatever comes after the first surprise.
    ASSERT_EQ(Load(kHead + QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>2</version><register_list><shareholder>"
                                          "<shareholder_id><id>SH</id></shareholder_id><account_dtls><account_type>01"
                                          "</account_type></account_dtls><comment>c</comment><shareholder_info>"
                                          "<shareholder_dtls><name>Имя</name></shareholder_dtls></shareholder_info>"
                                          "<security_balances><security_balance><total><units>7</units></total>"
                                          "<security><ISIN_identifier>RU1</ISIN_identifier></security>"
                                          "</security_balance></security_balances><payment_from_nominee>Yes"
                                          "</payment_from_nominee></shareholder></register_list>"
                                          "</REGISTER_OF_SHAREHOLDERS>"),
                   doc),
              QString());
    // concat_ws leaves out nulls, so a lost value shortens the result instead of emptying it and
    // the failure shows which one is gone. A lost balance gives no row, because the join is an
    // inner one. The file's "Yes" is stored as "Y".
    EXPECT_EQ(Value(QStringLiteral("select concat_ws('/', s.name, s.payment_from_nominee, b.total_quantity, "
                                   "b.isin_identifier) from ol_shareholders s join ol_register_list l on "
                                   "l.ol_register_id = s.ol_register_id join ol_sec_balances b on b.ol_shareholder_id "
                                   "= s.ol_shareholder_id where l.doc_id = %1")
                        .arg(doc)),
              QStringLiteral("Имя/Y/7/RU1"));
}

// Blocks read into the owner list open in memory: they append to its
// datasets, which save with it.
TEST_F(RegisterOfShareholdersLoad, BlocksReadIntoTheOpenOwnerList)
{
    const int docId = NewDocument();
    // The rows are added before the order is opened, so the open datasets already contain the
    // holder and the blocked record that the blocks are attached to.
    const THolderTree tree = AddHolderTree(docId);
    TDBOrder62 order(docId);
    SetCurrentDBOrder62(&order);
    struct TReset
    {
        // A failed ASSERT leaves the function early, and this still clears the pointer then. The
        // object is declared after the order, so it is destroyed first and the current order does
        // not point at a destroyed object.
        ~TReset() { SetCurrentDBOrder62(nullptr); }
    } reset;
    TXMLDocHelper xml;
    // The party has one id nested in another element and two further ids, one with a scheme name.
    // The two block types carry their pledgee in different forms: account_holder_v02 with id_2,
    // and pledgee_info with an individual document.
    xml.LoadFromString(QStringLiteral(
        "<r><party><id><id>P1</id></id><id><id>X1</id><scheme_name>INN</scheme_name></id><id><id>X2</id></id>"
        "<name>Новое имя</name></party>"
        "<block_type><block_type_code>COLI</block_type_code><pledgee><account_dtls_v02><account_id><id>PA</id>"
        "</account_id></account_dtls_v02><account_holder_v02><id_2><id>D1</id><id_type>OGRN</id_type></id_2>"
        "<name>Первый</name></account_holder_v02></pledgee></block_type>"
        "<block_type><block_type_code>PLDG</block_type_code><pledgee_info><pledgee><name>Второй</name>"
        "<individual_or_entity>INDV</individual_or_entity><individual_document><doc_type>"
        "<individual_document_type_code>PASS</individual_document_type_code></doc_type><doc_num>77</doc_num>"
        "</individual_document></pledgee></pledgee_info></block_type></r>"));
    const xmlNode* root = xml.Root();
    TDBOrder62& current = *CurrentDBOrder62();
    // Puts the shareholders dataset on the holder's row before the party block is read, since Read
    // is handed that dataset to write the code and name into.
    ASSERT_TRUE(current.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), tree.holder));
    const TPartyDtlsBlock party(&xml, 501, pvFCDR_12_02);
    // The strings tell the block which columns receive its values, so the same reader can serve
    // parties kept in other tables. 'O2' is the person type under which the further ids are
    // stored, as the query on ol_codes below shows.
    party.Read(ChildNamed(root, QStringLiteral("party")), tree.holder, QStringLiteral("ogrn"), QStringLiteral("name"),
               QStringLiteral("O2"), QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer"),
               QStringLiteral("sh_dtl_code"), current.tblShareholders(), current);
    const TBlockTypeBlock blockType(&xml, 501, pvFCDR_12_02);
    // Both block types go under the same blocked record, so the second must add its own row and
    // not overwrite the first.
    for (const xmlNode* type : ChildrenNamed(root, QStringLiteral("block_type")))
        blockType.Read(type, tree.blocked, current);
    // Until this call the changes are in the datasets in memory; the queries below read the
    // database and need them saved.
    current.UpdateChange();

    EXPECT_EQ(Value(QStringLiteral("select sh_dtl_code || '/' || name from ol_shareholders where ol_shareholder_id = %1")
                        .arg(tree.holder)),
              QStringLiteral("P1/Новое имя"));
    // C1 is not in the XML, so it was there before: the party's further ids are added to the
    // existing ones and do not replace them. P1 is missing here because it went into sh_dtl_code.
    EXPECT_EQ(Value(QStringLiteral("select string_agg(id || ':' || coalesce(scheme_name, '-'), ',' order by id) "
                                   "from ol_codes where person_id = %1 and person_type = 'O2'")
                        .arg(tree.holder)),
              QStringLiteral("C1:-,X1:INN,X2:-"));
    // In pg_ident_docs the column ol_blocked_id is matched with the block type's id, not with the
    // blocked record's. The PLDG entry without a name comes from the rows added at the start and
    // must be left as it was; nulls first gives it a fixed place before the new one. The
    // individual document arrives as 77/PASS, its number as the id and its type code as the id
    // type.
    EXPECT_EQ(Value(QStringLiteral("select string_agg(t.block_type_code || ':' || coalesce(t.person_name, '-') || ':' || "
                                   "coalesce((select string_agg(d.doc_id || '/' || coalesce(d.id_type, '-'), ',') from "
                                   "pg_ident_docs d where d.ol_blocked_id = t.ol_block_type_id), '-'), ' ' order by "
                                   "t.block_type_code, t.person_name nulls first) from ol_block_type t where t.ol_blocked_id = %1")
                        .arg(tree.blocked)),
              QStringLiteral("COLI:Первый:D1/OGRN PLDG:-:D1/- PLDG:Второй:77/PASS"));
}

} // namespace
