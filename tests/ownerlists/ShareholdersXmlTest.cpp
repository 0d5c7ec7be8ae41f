// The registered owner list of a register report ("shareholders.xml") comes
// into the corporate action's register lists for one account, and the owners'
// sums into its open rests.
#include "ownerlists/unloader/ShareholdersXml.h"

#include "OwnerListTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/files/StoredFiles.h"
#include "../testsupport/ErrorOf.h"

#include <QDir>
#include <QFile>

namespace {

// A shareholder of the file: its account type and its balances (security, units).
QString Shareholder(const QString& code, const QString& accountType,
                    const std::vector<std::pair<QString, QString>>& balances, const QString& extra = QString())
{
    // The three-argument arg replaces the markers in one pass, so a percent sign inside the extra
    // markup is not taken for a marker. The code is used twice: "SH-1" also yields the account
    // "A-SH-1". The extra markup lands between the account and the balances, and the element stays
    // open until the return.
    QString text = QStringLiteral("<shareholder><shareholder_id><id>%1</id></shareholder_id>"
                                  "<account_dtls><account_id><id>A-%1</id></account_id><account_type>%2</account_type>"
                                  "</account_dtls>%3")
                       .arg(code, accountType, extra);
    // Each balance is wrapped in a security_balances element of its own, so two balances make two
    // wrappers and not one with two children. An empty vector adds nothing.
    for (const auto& [security, units] : balances)
        text += QStringLiteral("<security_balances><security_balance><security><proprietary_security_code><id>%1</id>"
                               "</proprietary_security_code></security><total><units>%2</units></total>"
                               "</security_balance></security_balances>")
                    .arg(security, units);
    return text + QStringLiteral("</shareholder>");
}

// The body is inserted as it stands after the category. An empty body makes a list with a category
// and no shareholders.
QString RegisterList(const QString& category, const QString& body)
{
    return QStringLiteral("<register_list><register_list_category>%1</register_list_category>%2</register_list>")
        .arg(category, body);
}

// Gives a test one corporate action, found by its reference, and an empty folder to import from. A
// test writes the file there, calls ImportShareholdersXml for an account and reads the outcome
// back with SQL from the register-list tables and ol_corp_action_rests.
class ShareholdersXml : public OwnerListTest
{
protected:
    void SetUp() override
    {
        OwnerListTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, not from this
        // one. Without the check the lines below would go on to use a database that was not set
        // up.
        if (IsSkipped() || HasFatalFailure())
            return;
        corpAction = AddCorpAction(reference);
        folder = m_dir.file(QStringLiteral("unzip"));
        // The folder exists but holds no file until WriteFile is called, which the test of an
        // import without a file relies on.
        QDir().mkpath(folder);
    }

    // Puts the lists into a complete report with a header before them and an add_info element
    // after them, so the reader must also get past what follows the last list. Opening for writing
    // truncates the file, so a second call replaces the first one's content.
    void WriteFile(const QString& lists)
    {
        QFile file(QDir(folder).filePath(QStringLiteral("shareholders.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes must match the encoding the declaration names; written as UTF-8, the Cyrillic
        // letters would be read back as other characters.
        file.write(UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"
                                                "<REGISTER_OF_SHAREHOLDERS><version>3</version><header><doc_num>7</doc_num>"
                                                "</header><corporate_action_reference_KVB>%1</corporate_action_reference_KVB>"
                                                "%2<add_info>хвост</add_info></REGISTER_OF_SHAREHOLDERS>")
                                     .arg(reference, lists)));
    }

    // The cast to text makes PostgreSQL return the stored number digit for digit, so the tests
    // compare exact decimals instead of doubles. The column name is spliced into the statement and
    // has to be a literal from the test.
    QString Open(int restId, const char* column)
    {
        return Scalar(QStringLiteral("select %1::text from ol_corp_action_rests where ol_carest_id = %2").arg(QLatin1String(column)).arg(restId))
            .toString();
    }

    // Counts the account's lists within this corporate action's document only; lists of the same
    // account under another document do not show.
    int Lists(const QString& account)
    {
        return Count(QStringLiteral("ol_register_list where doc_id = %1 and depo_acc_c = '%2'")
                         .arg(CorpActionDoc(corpAction))
                         .arg(account));
    }

    // Holds Cyrillic letters and an apostrophe on purpose: a lookup that pasted it unquoted into
    // SQL would end the string early and fail.
    const QString reference = QStringLiteral("КД-'01");
    int corpAction = 0;
    QString folder;
};

TEST_F(ShareholdersXml, TheListsShareholdersAndBalancesOfTheFileAreStoredForTheAccount)
{
    // One shareholder with many optional parts filled. The first id, with its scheme, belongs to
    // the shareholder's own row, and the second becomes a row in ol_codes. The name has an escaped
    // ampersand and an apostrophe, so it passes both XML decoding and SQL quoting.
    const QString first =
        Shareholder(QStringLiteral("SH-1"), QStringLiteral("01"), {{QStringLiteral("SEC1"), QStringLiteral("15.5")}},
                    QStringLiteral("<shareholder_info><shareholder_dtls><id><id>P-1</id><scheme_name>NDC</scheme_name></id>"
                                   "<id><id>EXTRA-1</id></id><name>Иванов &amp; O'Neil</name>"
                                   "<address><partad><country>RU</country><index>101000</index><address>Москва</address>"
                                   "</partad></address><individual_or_entity>INDV</individual_or_entity>"
                                   "<individual_document><doc_type><individual_document_type_code>PASS"
                                   "</individual_document_type_code></doc_type><doc_num>4501</doc_num>"
                                   "<doc_date>2001-02-03</doc_date></individual_document></shareholder_dtls>"
                                   "<inn>770100000001</inn><birthday>1970-01-02</birthday></shareholder_info>"
                                   "<shareholder_contacts><phone_or_fax><phone_num>+7 495 000</phone_num>"
                                   "<phone_type>PHON</phone_type></phone_or_fax></shareholder_contacts>"
                                   "<payment_from_nominee>Yes</payment_from_nominee>"));
    // Four lists cover the shapes a list can take here: a bare shareholder_id followed by a full
    // shareholder, no content in the middle of the file, one plain shareholder, and no content at
    // the very end. A reader that stored a list only on meeting a shareholder would lose the
    // second and the fourth.
    WriteFile(RegisterList(QStringLiteral("OWN"),
                           QStringLiteral("<shareholder_id><id>GONE-1</id><individual_or_entity>LEGL</individual_or_entity>"
                                          "</shareholder_id>") +
                               first) +
              RegisterList(QStringLiteral("EMP"), QString()) +
              RegisterList(QStringLiteral("TWO"), Shareholder(QStringLiteral("SH-2"), QStringLiteral("02"), {})) +
              RegisterList(QStringLiteral("LST"), QString()));

    ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001"));

    const int doc = CorpActionDoc(corpAction);
    // Ordering by id shows that the lists were stored in the order of the file.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(register_list_category || ':' || depo_acc_c, ',' order by ol_register_id) "
                                    "from ol_register_list where doc_id = %1")
                         .arg(doc))
                  .toString(),
              QStringLiteral("OWN:ML0001,EMP:ML0001,TWO:ML0001,LST:ML0001"))
        << "a list without shareholders is kept, the last one too";
    // The category is derived from the element's shape: a shareholder_id directly under the list
    // is stored as DEL, a full shareholder element as ADD. It does not follow the list's own
    // category, which is OWN for both GONE-1 and SH-1.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(sh.shareholder_category || ':' || sh.shareholder_code, ',' "
                                    "order by sh.ol_shareholder_id) from ol_shareholders sh join ol_register_list rl "
                                    "on rl.ol_register_id = sh.ol_register_id where rl.doc_id = %1")
                         .arg(doc))
                  .toString(),
              QStringLiteral("DEL:GONE-1,ADD:SH-1,ADD:SH-2"));
    // Used below as a scalar subquery, which PostgreSQL refuses if it returns more than one row,
    // so the code SH-1 has to be unique in the table.
    const QString holder = QStringLiteral("(select ol_shareholder_id from ol_shareholders where shareholder_code = 'SH-1')");
    // concat_ws leaves nulls out, so a column that was not stored shortens the row and fails the
    // comparison. The last piece is converted on the way in: "Yes" in the file is "Y" in the
    // table.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', account_code, account_type, sh_dtl_code, sh_dtl_scheme_name, name, "
                                    "country, index, address, individual_or_entity, inn, to_char(birthday, 'YYYY-MM-DD'), "
                                    "payment_from_nominee) from ol_shareholders where ol_shareholder_id = %1")
                         .arg(holder))
                  .toString(),
              QStringLiteral("A-SH-1|01|P-1|NDC|Иванов & O'Neil|RU|101000|Москва|INDV|770100000001|1970-01-02|Y"));
    // The side tables have no foreign key name for a shareholder; the pair of person_type 'O2' and
    // the shareholder's id ties a row to its owner. The same holds for the documents and phones
    // below.
    EXPECT_EQ(Scalar(QStringLiteral("select id from ol_codes where person_type = 'O2' and person_id = %1").arg(holder)).toString(),
              QStringLiteral("EXTRA-1"));
    EXPECT_EQ(Scalar(QStringLiteral("select doc_type || ' ' || doc_num from person_reg_docs where person_type = 'O2' "
                                    "and person_id = %1")
                         .arg(holder))
                  .toString(),
              QStringLiteral("PASS 4501"));
    EXPECT_EQ(Scalar(QStringLiteral("select phone_type || ' ' || phone_num from phones where person_type = 'O2' "
                                    "and person_id = %1")
                         .arg(holder))
                  .toString(),
              QStringLiteral("PHON +7 495 000"));
    EXPECT_EQ(Scalar(QStringLiteral("select proprietary_security_code || ' ' || total_quantity from ol_sec_balances "
                                    "where ol_shareholder_id = %1")
                         .arg(holder))
                  .toString(),
              QStringLiteral("SEC1 15.5"));
}

TEST_F(ShareholdersXml, TheOwnersSumsGoIntoTheOpenRestsOfTheAccount)
{
    // Twenty-three significant digits, more than a double can hold. Any step of the summing done
    // in floating point would lose the fraction or the last units.
    const QString big = QStringLiteral("12345678901234567.123456");
    // This row of kind '1' supplies the figure that the row of kind '5' for the same account and
    // security is compared with; the import is expected to copy it there.
    AddRest(corpAction, QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("SEC1"),
            QStringLiteral("12345678901235668.123456"));
    // The code is in small letters while the file and the other row say SEC1, so the match must
    // ignore case. The rest starts at 0 to make the copied figure visible.
    const int sec1 = AddRest(corpAction, QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("sec1"), QStringLiteral("0"));
    AddRest(corpAction, QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("SEC3"), QStringLiteral("40"));
    // No owner in the file holds SEC3, so this row shows what an open rest becomes without
    // balances.
    const int sec3 = AddRest(corpAction, QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("SEC3"), QStringLiteral("40"));
    const int elsewhere = AddRest(corpAction, QStringLiteral("5"), QStringLiteral("MD0002"), QStringLiteral("SEC1"), QStringLiteral("3"));
    // Another account's row for the same security gets a figure that the import could not produce
    // by chance; it must still be 9 afterwards.
    Exec(QStringLiteral("update ol_corp_action_rests set open_rest = 9 where ol_carest_id = %1").arg(elsewhere));
    // The account types differ because the sums are split by them: 01 goes to open_hrest, 02 to
    // open_nrest, and 05 to neither of the two, though it counts in the total.
    WriteFile(RegisterList(
        QStringLiteral("OWN"),
        Shareholder(QStringLiteral("SH-1"), QStringLiteral("01"), {{QStringLiteral("SEC1"), big}}) +
            Shareholder(QStringLiteral("SH-2"), QStringLiteral("02"), {{QStringLiteral("SEC1"), QStringLiteral("100")}}) +
            Shareholder(QStringLiteral("SH-3"), QStringLiteral("05"), {{QStringLiteral("SEC1"), QStringLiteral("1000")}}) +
            // A child out of its place loses nothing: what follows it is read
            // and its balance counted.
            Shareholder(QStringLiteral("SH-4"), QStringLiteral("01"), {{QStringLiteral("SEC1"), QStringLiteral("5")}},
                        QStringLiteral("<comment>x</comment><shareholder_info><inn>1</inn></shareholder_info>"))));

    ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001"));

    // The total takes the four owners whatever their type: 12345678901234567.123456 + 100 + 1000 +
    // 5 = 12345678901235672.123456.
    EXPECT_EQ(Open(sec1, "open_rest"), QStringLiteral("12345678901235672.123456"));
    // Only the two owners of type 01 count here, the large balance and the 5 of SH-4.
    EXPECT_EQ(Open(sec1, "open_hrest"), QStringLiteral("12345678901234572.123456"));
    EXPECT_EQ(Open(sec1, "open_nrest"), QStringLiteral("100"));
    // The difference is the rest minus the owners' total, so it is negative when the owners hold
    // more: a rest ending in 5668 against a total ending in 5672 gives -4.
    EXPECT_EQ(Open(sec1, "diff_rest"), QStringLiteral("-4"));
    EXPECT_EQ(Open(sec1, "rest"), QStringLiteral("12345678901235668.123456"));
    // With no owners the open rest is written as 0, not left null, and the whole 40 remains as the
    // difference.
    EXPECT_EQ(Open(sec3, "open_rest") + QLatin1Char('/') + Open(sec3, "diff_rest"), QStringLiteral("0/40"));
    EXPECT_EQ(Open(elsewhere, "open_rest"), QStringLiteral("9"));
    EXPECT_EQ(Scalar(QStringLiteral("select inn from ol_shareholders where shareholder_code = 'SH-4'")).toString(),
              QStringLiteral("1"));
}

TEST_F(ShareholdersXml, ASecondImportReplacesTheAccountsListsAndLeavesOthers)
{
    AddRegisterList(CorpActionDoc(corpAction), QStringLiteral("MD0002"));
    // The mark that asks for this account's list; the imports below are called with true as the
    // third argument, and the mark must be gone after them.
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_text) values (%1, 'CALC_ACC', 'ML0001')")
             .arg(CorpActionDoc(corpAction)));
    // A shareholder with rows of every kind that hangs on it.
    const QString details = QStringLiteral(
        "<shareholder_info><shareholder_dtls><id><id>P-1</id></id><id><id>EXTRA-1</id></id>"
        "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_num>1</reg_num></entity_reg_dtls>"
        "</shareholder_dtls></shareholder_info><shareholder_contacts><phone_or_fax><phone_num>1</phone_num>"
        "</phone_or_fax></shareholder_contacts><tax_category><tax_exempt><comment>c</comment></tax_exempt>"
        "</tax_category><bank_prop_curr><ccy_code>USD</ccy_code></bank_prop_curr>");
    // Written by hand because Shareholder makes no blocked part. It yields one row in each of
    // ol_sec_balances, ol_blocked and ol_block_type.
    const QString balance = QStringLiteral(
        "<security_balances><security_balance><security><proprietary_security_code><id>SEC1</id>"
        "</proprietary_security_code></security><total><units>3</units></total><blocked><quantity><units>1</units>"
        "</quantity><block_type><block_type_code>PLDG</block_type_code></block_type></blocked></security_balance>"
        "</security_balances>");
    // The balance travels in the extra markup, with the vector of balances left empty, so it is
    // not written twice. SH-2 has no details, which keeps the expected gain at one row per table.
    WriteFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("SH-1"), QStringLiteral("01"), {}, details + balance)) +
              RegisterList(QStringLiteral("TWO"), Shareholder(QStringLiteral("SH-2"), QStringLiteral("01"), {})));
    // The tables that hang on a shareholder directly or through its balance. Rows left behind here
    // would not show in a count of lists, so a new dependent table needs an entry too.
    const QString tables[] = {
        QStringLiteral("ol_codes where person_type = 'O2'"),  QStringLiteral("person_reg_docs where person_type = 'O2'"),
        QStringLiteral("phones where person_type = 'O2'"),    QStringLiteral("ol_tax_exempts"),
        QStringLiteral("bank_props where person_type = 'O2'"), QStringLiteral("ol_sec_balances"),
        QStringLiteral("ol_blocked"),                          QStringLiteral("ol_block_type")};
    std::vector<int> before;
    // Counts are taken first because the tables may already hold rows from the fixture or the
    // other account's list; only the gain matters.
    for (const QString& table : tables)
        before.push_back(Count(table));
    ImportShareholdersXml(folder, reference, true, QStringLiteral("ML0001"));
    ImportShareholdersXml(folder, reference, true, QStringLiteral("ML0001"));
    EXPECT_EQ(Lists(QStringLiteral("ML0001")), 2);
    // One row more after two imports proves both halves: a gain of 0 would mean the row was not
    // stored, and a gain of 2 that the first import's row was not removed with its list.
    for (size_t i = 0; i < std::size(tables); ++i)
        EXPECT_EQ(Count(tables[i]), before[i] + 1) << tables[i].toStdString();
    EXPECT_EQ(Lists(QStringLiteral("MD0002")), 1);
    EXPECT_EQ(Count(QStringLiteral("docs_info where info_type = 'CALC_ACC' and doc_id = %1").arg(CorpActionDoc(corpAction))), 0);
}

TEST_F(ShareholdersXml, AFailedLoadKeepsTheEarlierListsAndRests)
{
    // The helper's result is a shareholder's id, used below to tell that the very same row
    // survived and was not replaced by an equal one.
    const int shareholder = AddRegisterList(CorpActionDoc(corpAction), QStringLiteral("ML0001"));
    const int rest = AddRest(corpAction, QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("SEC1"), QStringLiteral("4"));
    Exec(QStringLiteral("update ol_corp_action_rests set open_rest = 4 where ol_carest_id = %1").arg(rest));
    // The failures come at different depths: a balance whose units do not parse, a list category
    // of four letters, and markup that breaks inside a tag, since WriteFile still adds its ending
    // after the cut. The rows share one database state, so a case that changed anything would also
    // upset the next one.
    const struct
    {
        const char* name;
        QString lists;
    } cases[] = {
        {"units that are no number",
         RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("SH-1"), QStringLiteral("01"),
                                                         {{QStringLiteral("SEC1"), QStringLiteral("12x")}}))},
        {"a category too long", RegisterList(QStringLiteral("LONG"), Shareholder(QStringLiteral("SH-1"), QStringLiteral("01"), {}))},
        {"a file cut short", QStringLiteral("<register_list><register_list_category>OWN</register_list_category><sharehol")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.lists);
        EXPECT_THROW(ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001")), Exception);
        EXPECT_EQ(Lists(QStringLiteral("ML0001")), 1);
        EXPECT_EQ(Count(QStringLiteral("ol_shareholders where ol_shareholder_id = %1").arg(shareholder)), 1);
        // The sums must be undone together with the lists; new sums beside the old lists would
        // contradict each other.
        EXPECT_EQ(Open(rest, "open_rest"), QStringLiteral("4"));
    }
}

// A blocked balance's encumbrance keeps its pledgee: the account and holder
// with the block type, the identity documents, phones and e-mail addresses as
// rows of their own; a second import of the account replaces them all.
TEST_F(ShareholdersXml, ThePledgeeOfAnEncumbranceIsKeptAndReplacedWithTheList)
{
    // Two identity documents, the second without a narrative, check that a missing optional part
    // does not lose the row. The name mixes double quotes and an apostrophe.
    const QString pledgee = QStringLiteral(
        "<pledgee><account_dtls_v02><account_id><id>PL-ACC</id><issuer>NDC</issuer></account_id><account_type>"
        "<account_type_code>01</account_type_code><narrative>Счет залогодержателя</narrative></account_type>"
        "</account_dtls_v02><account_holder_v02><id_2><id>1027700000001</id><id_type>OGRN</id_type><narrative>Банк"
        "</narrative></id_2><id_2><id>7701000001</id><id_type>INN</id_type></id_2><name>АО \"Банк\" O'Neil</name>"
        "<postal_address><partad><country>RU</country><index>101000</index><address>Москва</address></partad>"
        "</postal_address><party_contacts><phone_or_fax><phone_num>+7 495 111</phone_num><phone_type>PHON</phone_type>"
        "</phone_or_fax><e_mail>pledge@example.ru</e_mail></party_contacts></account_holder_v02></pledgee>");
    const QString holder = QStringLiteral(
        "<shareholder><shareholder_id><id>SH-P</id></shareholder_id><account_dtls><account_id><id>A-P</id></account_id>"
        "<account_type>01</account_type></account_dtls><security_balances><security_balance><security>"
        "<proprietary_security_code><id>SEC1</id></proprietary_security_code></security><total><units>10</units></total>"
        "<blocked><quantity><units>4</units></quantity><block_type><block_type_code>PLDG</block_type_code>"
        "<narrative>Залог</narrative>%1</block_type></blocked></security_balance></security_balances></shareholder>")
                               .arg(pledgee);
    // Gathers a block type and its dependents into one text. Documents and e-mails are joined on
    // ol_blocked_id, which holds the block type's id here, and phones on person_type 'PL'. The
    // coalesce matters: a null narrative would make the whole concatenation null, and string_agg
    // would drop that document. No condition limits the block types, so a leftover from an earlier
    // import is selected as well.
    const auto pledgees = [this] {
        return Column(QStringLiteral(
            "select concat_ws('|', bt.block_type_code, bt.code, bt.organization, bt.account_type, bt.narrative, "
            "bt.person_name, bt.country, bt.postal_index, bt.address, "
            "(select string_agg(d.doc_id || '/' || d.id_type || '/' || coalesce(d.narrative, '-'), ';' order by d.doc_id) "
            "from pg_ident_docs d where d.ol_blocked_id = bt.ol_block_type_id), "
            "(select string_agg(p.phone_num || '/' || p.phone_type, ';') from phones p where p.person_type = 'PL' "
            "and p.person_id = bt.ol_block_type_id), "
            "(select string_agg(e.email, ';') from pg_emails e where e.ol_blocked_id = bt.ol_block_type_id)) "
            "from ol_block_type bt"));
    };
    const auto count = [this](const char* table) { return Count(QLatin1String(table)); };
    WriteFile(RegisterList(QStringLiteral("OWN"), holder));
    ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001"));
    // The narrative is the account's, not the word given for the block type itself. The documents
    // are sorted as text, which puts 1027700000001 before 7701000001 although it is the larger
    // number.
    const QString stored = QStringLiteral("PLDG|PL-ACC|NDC|01|Счет залогодержателя|АО \"Банк\" O'Neil|RU|101000|Москва|"
                                          "1027700000001/OGRN/Банк;7701000001/INN/-|+7 495 111/PHON|pledge@example.ru");
    EXPECT_EQ(pledgees(), stored);
    // The query above reaches dependents only through an existing block type, so orphans of a
    // replaced list would stay unseen. Counting the whole tables before and after the second
    // import catches them.
    const int documents = count("pg_ident_docs");
    const int phones = count("phones");
    const int emails = count("pg_emails");
    ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001"));
    EXPECT_EQ(pledgees(), stored);
    EXPECT_EQ(count("pg_ident_docs"), documents);
    EXPECT_EQ(count("phones"), phones);
    EXPECT_EQ(count("pg_emails"), emails);
}

// The later form of the pledgee ("pledgee_info" with an inner "pledgee"):
// names, address and kind with the block type, an entity's registration
// documents and an individual's first identity document as identity
// documents, each kind by its code with its name apart.
TEST_F(ShareholdersXml, ThePledgeesLaterFormIsKeptToo)
{
    // The row and the documents are checked apart because they go to different tables. An entity
    // may bring several registration documents, each becoming a row; the individual brings one.
    const struct
    {
        const char* name;
        QString pledgee;
        const char* row;
        const char* documents;
    } cases[] = {
        {"an entity",
         QStringLiteral("<name>ООО \"Залог\"</name><short_name>Залог</short_name><ogrn>1027700000002</ogrn><address>"
                        "<partad><country>RU</country><index>190000</index><address>СПб</address></partad></address>"
                        "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
                        "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code><narrative>Свидетельство</narrative>"
                        "</reg_doc_type><reg_num>1027700000002</reg_num><reg_doc_part>77</reg_doc_part>"
                        "<date_of_incorporation>2002-07-01</date_of_incorporation><reg_org>ИФНС</reg_org>"
                        "</entity_reg_dtls><entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>INN"
                        "</entity_reg_doc_type_code></reg_doc_type><reg_num>7701000002</reg_num></entity_reg_dtls>"),
         "ООО \"Залог\"|Залог|1027700000002|RU|190000|СПб|LEGL",
         "1027700000002/OGRN/Свидетельство/77/2002-07-01/ИФНС;7701000002/INN"},
        {"an individual",
         QStringLiteral("<name>Иванов И. И.</name><individual_or_entity>INDV</individual_or_entity><individual_document>"
                        "<doc_type><individual_document_type_code>PASS</individual_document_type_code><narrative>"
                        "Паспорт</narrative></doc_type><doc_ser>45 01</doc_ser><doc_num>123456</doc_num><doc_date>"
                        "2001-02-03</doc_date><org>ОВД</org><place>Москва</place></individual_document>"),
         "Иванов И. И.|INDV", "123456/PASS/Паспорт/45 01/2001-02-03/ОВД/Москва"},
    };
    // Both cases use the same account and the same pledgee account code, so the second import has
    // to remove the first one's rows for the queries below to find only its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In this form the account stands in pledgee_info beside the inner pledgee element, not
        // inside it, while the names and documents are inside.
        const QString holder = QStringLiteral(
            "<shareholder><shareholder_id><id>SH-Q</id></shareholder_id><account_dtls><account_id><id>A-Q</id></account_id>"
            "<account_type>01</account_type></account_dtls><security_balances><security_balance><security>"
            "<proprietary_security_code><id>SEC1</id></proprietary_security_code></security><total><units>10</units>"
            "</total><blocked><quantity><units>4</units></quantity><block_type><block_type_code>PLDG</block_type_code>"
            "<pledgee_info><account_dtls_v02><account_id><id>PL-ACC</id></account_id></account_dtls_v02><pledgee>%1"
            "</pledgee></pledgee_info></block_type></blocked></security_balance></security_balances></shareholder>")
                                   .arg(c.pledgee);
        WriteFile(RegisterList(QStringLiteral("OWN"), holder));
        ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001"));
        // Nulls are left out by concat_ws, which is why the individual's expected row is just the
        // name and INDV.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', person_name, person_short_name, person_ogrn, country, "
                                        "postal_index, address, individual_or_entity) from ol_block_type "
                                        "where code = 'PL-ACC'")),
                  QString::fromUtf8(c.row));
        // Entity and individual documents share the columns: the registration number or the
        // document number is doc_id, the part "77" or the series "45 01" is doc_ser, and the
        // incorporation or issue date is doc_date. The second registration document has only a
        // number and a kind, hence "7701000002/INN". Ordering by ident_doc_id keeps the order of
        // the file.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(concat_ws('/', d.doc_id, d.id_type, coalesce(d.doc_type_name, "
                                        "d.narrative), d.doc_ser, d.doc_date::date, d.org, d.doc_place), ';' order by "
                                        "d.ident_doc_id) from pg_ident_docs d join ol_block_type bt on "
                                        "bt.ol_block_type_id = d.ol_blocked_id where bt.code = 'PL-ACC'")),
                  QString::fromUtf8(c.documents));
    }
}

// Inside a caller's transaction (a receive run's message) a failed load is
// the caller's to give up: rolled back to its savepoint, the message can
// still commit what else it holds.
TEST_F(ShareholdersXml, AFailedLoadInsideACallersTransactionLeavesItCommittable)
{
    AddRegisterList(CorpActionDoc(corpAction), QStringLiteral("ML0001"));
    WriteFile(QStringLiteral("<register_list><register_list_category>OWN</register_list_category><sharehol"));
    TZeltTransaction& transaction = ThreadTransaction();
    // The caller's transaction must be open before the savepoint is set, because PostgreSQL
    // accepts a savepoint only inside one.
    transaction.BeginTransaction();
    ExecuteSQL(QStringLiteral("savepoint register_load"));
    EXPECT_THROW(ImportShareholdersXml(folder, reference, false, QStringLiteral("ML0001")), Exception);
    // Undoes what the load did since the savepoint and nothing the caller did before it.
    ExecuteSQL(QStringLiteral("rollback to savepoint register_load"));
    // Had the failed load marked the shared transaction as rollback-only, the caller could no
    // longer commit the rest of its work.
    EXPECT_FALSE(transaction.RollbackOnly());
    transaction.CommitTransaction();
    // One begin and one commit must bring the level back to 0; a level the load had opened and not
    // closed on its way out would remain here.
    EXPECT_EQ(transaction.TransactionLevel(), 0);
    EXPECT_EQ(Lists(QStringLiteral("ML0001")), 1);
}

TEST_F(ShareholdersXml, WithoutAFileNothingChangesAndAnUnknownReferenceIsNamed)
{
    AddRegisterList(CorpActionDoc(corpAction), QStringLiteral("ML0001"));
    // The reference is unknown too, yet nothing is thrown: without a file the import ends before
    // the reference matters.
    ImportShareholdersXml(folder, QStringLiteral("NO-SUCH"), false, QStringLiteral("ML0001"));
    EXPECT_EQ(Lists(QStringLiteral("ML0001")), 1);

    // The file itself carries the fixture's valid reference, so the error below shows that the
    // argument is what gets looked up, not the reference inside the file.
    WriteFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("SH-1"), QStringLiteral("01"), {})));
    try {
        ImportShareholdersXml(folder, QStringLiteral("NO-SUCH"), false, QStringLiteral("ML0001"));
        // Reached only if the import returns normally. The try block is used instead of
        // EXPECT_THROW because the message has to name the reference that was asked for.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Корпоративное действие, имеющее референс КД(КВБ) [NO-SUCH] не найдено."));
    }
    EXPECT_EQ(Lists(QStringLiteral("ML0001")), 1);
}

// The newest register report of every account marked for its list, each
// report's package unpacked into a folder of its own under the temporary
// folder.
class RegisterListsFromReports : public ShareholdersXml
{
protected:
    void SetUp() override
    {
        ShareholdersXml::SetUp();
        // The parent's early return does not stop this method either, so the same check is
        // repeated before the parameter store is replaced.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The store is global to the process, so the test installs one of its own, kept in the
        // test's folder. TempDir then sends the unpacking under that folder, where Unpacked can
        // look for leftovers.
        SetParamStore(std::make_unique<TZELTParamStore>(m_dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("temp")));
    }

    void TearDown() override
    {
        // The store is dropped before the base cleans up, so that no later test finds settings
        // pointing into this test's folder.
        SetParamStore(nullptr);
        ShareholdersXml::TearDown();
    }

    // A report of a registered-list form for the account whose package holds
    // the files (name, text in Windows-1251); the account is marked CALC_ACC.
    void AddReportPackage(qint64 reportId, const QString& account, const std::vector<std::pair<QString, QString>>& files)
    {
        const int doc = AddReport(reportId, QStringLiteral("GS062"), 0, reference, account);
        // The folder carries the report's id because packages hold files of the same name; two
        // shareholders.xml for one account would otherwise overwrite each other.
        const QString content = m_dir.file(QStringLiteral("package%1").arg(reportId));
        QDir().mkpath(content);
        QStringList names;
        for (const auto& [name, text] : files) {
            QFile file(QDir(content).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(UnicodeToAnsi(text));
            names << file.fileName();
        }
        const QString archive = m_dir.file(QStringLiteral("report%1.zip").arg(reportId));
        ZipFiles(names, archive);
        // The archive is stored as a file first, and doc_file then links its id to the report's
        // document with the relation REPORT. Without the link the stored package would belong to
        // no report.
        const int fileId = AddToFiles(archive, QStringLiteral("REPORT"), false, false);
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPORT')")
                 .arg(doc)
                 .arg(fileId));
        // Inserted only if absent, so two reports for one account leave a single mark, and the
        // counts of marks in the tests stand for accounts rather than reports.
        Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_text) select %1, 'CALC_ACC', %2 where not "
                            "exists (select 1 from docs_info where doc_id = %1 and info_type = 'CALC_ACC' and "
                            "info_text = %2)")
                 .arg(CorpActionDoc(corpAction))
                 .arg(Quoted(account)));
    }

    // A shorter envelope than WriteFile's, with no header and no reference; the loader is given
    // the corporate action's id instead.
    static QString ListFile(const QString& lists)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS><version>3"
                              "</version>%1</REGISTER_OF_SHAREHOLDERS>")
            .arg(lists);
    }

    // The shareholder codes of the account's lists in stored order. Column shows a null code as
    // the word NULL, which the test of a broken account relies on.
    QString Holders(const QString& account)
    {
        return Column(QStringLiteral("select sh.shareholder_code from ol_shareholders sh join ol_register_list rl on "
                                     "rl.ol_register_id = sh.ol_register_id where rl.doc_id = %1 and rl.depo_acc_c = '%2' "
                                     "order by sh.ol_shareholder_id")
                          .arg(CorpActionDoc(corpAction))
                          .arg(account));
    }

    int Marks() { return Count(QStringLiteral("docs_info where info_type = 'CALC_ACC'")); }

    // What is left under the temporary folder's "Unzip".
    QStringList Unpacked() { return QDir(m_dir.file(QStringLiteral("temp/Unzip"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

TEST_F(RegisterListsFromReports, TheNewestReportOfEachMarkedAccountIsLoadedAndItsMarkDropped)
{
    // Two packages for one account differ only in the shareholder's code, so the code found
    // afterwards tells which report was loaded.
    AddReportPackage(501, QStringLiteral("ML0001"),
                     {{QStringLiteral("shareholders.xml"),
                       ListFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("OLD"), QStringLiteral("01"), {})))}});
    AddReportPackage(502, QStringLiteral("ML0001"),
                     {{QStringLiteral("shareholders.xml"),
                       ListFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("NEW"), QStringLiteral("01"), {})))}});
    // An account not marked is not loaded, though it has a report.
    AddReport(503, QStringLiteral("GS062"), 0, reference, QStringLiteral("MD0009"));

    LoadRegisterListsFromReports(corpAction);

    EXPECT_EQ(Holders(QStringLiteral("ML0001")), QStringLiteral("NEW"));
    // Both conditions are needed, a mark and a report; this account has the report alone.
    EXPECT_EQ(Lists(QStringLiteral("MD0009")), 0);
    EXPECT_EQ(Marks(), 0);
    // Nothing may stay unpacked after the run. QDir gives an empty list for a missing folder too,
    // so the check holds whether Unzip is emptied or removed.
    EXPECT_EQ(Unpacked(), QStringList());
}

TEST_F(RegisterListsFromReports, APackageWithoutTheListImportsNothingForItsAccount)
{
    AddReportPackage(601, QStringLiteral("ML0001"),
                     {{QStringLiteral("shareholders.xml"),
                       ListFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("FIRST"), QStringLiteral("01"), {})))}});
    // The second account's package has no list: the first one's file must not
    // be taken for it.
    AddReportPackage(602, QStringLiteral("ML0002"), {{QStringLiteral("reporth.txt"), QStringLiteral("заголовок")}});

    LoadRegisterListsFromReports(corpAction);

    EXPECT_EQ(Holders(QStringLiteral("ML0001")), QStringLiteral("FIRST"));
    EXPECT_EQ(Lists(QStringLiteral("ML0002")), 0);
    // The account without a list keeps its mark, so it still counts as waiting, while the mark of
    // the imported one is gone. The missing file raises no error and does not end the run.
    EXPECT_EQ(Column(QStringLiteral("select info_text from docs_info where info_type = 'CALC_ACC'")), QStringLiteral("ML0002"));
    EXPECT_EQ(Unpacked(), QStringList());
}

TEST_F(RegisterListsFromReports, ABrokenAccountEndsTheRunAndLeavesTheOnesBeforeItImported)
{
    AddReportPackage(701, QStringLiteral("ML0001"),
                     {{QStringLiteral("shareholders.xml"),
                       ListFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("GOOD"), QStringLiteral("01"), {})))}});
    // Units of "1,5,0" cannot be read as a number, so the failure comes inside this account's
    // import, after the package has been found and unpacked.
    AddReportPackage(702, QStringLiteral("ML0002"),
                     {{QStringLiteral("shareholders.xml"),
                       ListFile(RegisterList(QStringLiteral("OWN"), Shareholder(QStringLiteral("BAD"), QStringLiteral("01"),
                                                                                {{QStringLiteral("SEC1"), QStringLiteral("1,5,0")}})))}});
    // An earlier list for the account that will fail, to show that its replacement is undone as a
    // whole.
    AddRegisterList(CorpActionDoc(corpAction), QStringLiteral("ML0002"));

    const QString error = ErrorOf<Exception>([&] { LoadRegisterListsFromReports(corpAction); });

    // The message must lead to the place in the file: it names the shareholder being read when the
    // units failed.
    EXPECT_TRUE(error.contains(QStringLiteral("shareholder_id/id \"BAD\""))) << error.toStdString();
    // The first account's import is already complete when the second fails, so the error must not
    // take it back. One transaction around the whole run would break this.
    EXPECT_EQ(Holders(QStringLiteral("ML0001")), QStringLiteral("GOOD"));
    // The broken account keeps its earlier list and its mark.
    EXPECT_EQ(Lists(QStringLiteral("ML0002")), 1);
    // The surviving shareholder is the one the helper added, which has no code; "BAD" here would
    // mean part of the failed file was kept.
    EXPECT_EQ(Holders(QStringLiteral("ML0002")), QStringLiteral("NULL"));
    EXPECT_EQ(Column(QStringLiteral("select info_text from docs_info where info_type = 'CALC_ACC'")), QStringLiteral("ML0002"));
    // The folder of the failed account's package is removed on the error path as well, not only
    // after a successful import.
    EXPECT_EQ(Unpacked(), QStringList());
}

} // namespace
