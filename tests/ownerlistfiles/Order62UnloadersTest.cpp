// The owner-list orders' converters as the registry holds them: which files
// and order types go to which, an order 62 written to its file and read back
// into a new document in each version, the failed unload, the printable owner
// list and the dictionaries' names (the order 63 has tests of its own).
#include "OwnerListFileSupport.h"

#include "../testsupport/ErrorOf.h"
#include "ownerlists/files/Order62Unloaders.h"
#include "ownerlists/files/Order63Unloader.h"
#include "ownerlists/files/Order62Structure.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Helpers that fetch converters through the registry, by order type or by a file's content,
// instead of constructing them. The tests thus cover the lookup as well as the converter it leads
// to.
class Order62Unloaders : public OwnerListFileTest
{
protected:
    // The registry with the owner-list rows filled, as the program makes it.
    static const TUnloaderCollection& Registry()
    {
        // Built on the first call and then shared by the tests of the process, since a local
        // static is initialised once. It is handed out as const, so one test cannot change what
        // the next one sees.
        static const std::unique_ptr<TUnloaderCollection> registry = [] {
            TUnloaderHooks hooks;
            // A hook is filed under its class name as text. The compiler does not check that text
            // against the template argument beside it, so a renamed class needs both changed.
            hooks.Fill(QStringLiteral("TORDER62v1Unloader"), {MakeUnloader<TORDER62v1Unloader>});
            hooks.Fill(QStringLiteral("TORDER62v2Unloader"), {MakeUnloader<TORDER62v2Unloader>});
            hooks.Fill(QStringLiteral("TORDER62v3Unloader"), {MakeUnloader<TORDER62v3Unloader>});
            hooks.Fill(QStringLiteral("TOrder63Unloader"), {MakeUnloader<TOrder63Unloader>});
            // The hooks are applied to the full registration table, so the lookups run over the
            // table's own rows and not over a short list made for the test.
            return std::make_unique<TUnloaderCollection>(hooks.Apply(UnloaderRegistrationTable()));
        }();
        return *registry;
    }

    // The caller owns the converter. In a call such as ByType(503)->UnloadToFile(...) it lives
    // until the end of that statement, so no state is carried from one unload or load to the next.
    static std::unique_ptr<TCustomDocUnloader> ByType(int orderDescId)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(Registry().FindByOrderType(orderDescId, unloader)) << orderDescId;
        return unloader;
    }

    static QString ClassOfFile(const QString& fileName)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // The brackets keep the answer for an unrecognised file apart from a real class name, so
        // both outcomes can be compared as strings.
        return Registry().FindByFile(fileName, unloader) ? unloader->ClassName() : QStringLiteral("(none)");
    }

    QString FileWith(const QString& name, const QString& text)
    {
        const QString fileName = m_dir.filePath(name);
        // Opening with WriteOnly alone empties an existing file, so the same name can be used
        // again with other text. The file is closed by its destructor when the function returns.
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return fileName;
    }

    // Gives the raw bytes; tests that look for text decode them with AnsiToUnicode first.
    static QByteArray Bytes(const QString& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }
};

TEST_F(Order62Unloaders, TheRegistryGivesEachVersionAndOrderTypeItsConverter)
{
    // The order type ids and the class that must answer to each; the ids do not follow the version
    // order, as 146 belongs to version 1, 501 to version 2 and 503 to version 3.
    const struct
    {
        int orderDescId;
        const char* className;
    } types[] = {{146, "TORDER62v1Unloader"}, {501, "TORDER62v2Unloader"}, {503, "TORDER62v3Unloader"},
                 {533, "TOrder63Unloader"}};
    for (const auto& t : types)
        EXPECT_EQ(ByType(t.orderDescId)->ClassName(), QLatin1String(t.className)) << t.orderDescId;

    // The first three files differ just in the text of the version element. The other three carry
    // order 63 in a Batch and differ in the Document's version attribute: 1 finds no converter,
    // while 2 or a missing attribute finds the one of order 63.
    const struct
    {
        const char* text;
        const char* className;
    } files[] = {
        {"<REGISTER_OF_SHAREHOLDERS><version>1.0</version></REGISTER_OF_SHAREHOLDERS>", "TORDER62v1Unloader"},
        {"<REGISTER_OF_SHAREHOLDERS><version>2</version></REGISTER_OF_SHAREHOLDERS>", "TORDER62v2Unloader"},
        {"<REGISTER_OF_SHAREHOLDERS><version>3</version></REGISTER_OF_SHAREHOLDERS>", "TORDER62v3Unloader"},
        {"<Batch><Document version=\"1\"><ORDER_HEADER><order_t_id>63</order_t_id></ORDER_HEADER></Document></Batch>",
         "(none)"},
        {"<Batch><Document version=\"2\"><ORDER_HEADER><order_t_id>63</order_t_id></ORDER_HEADER></Document></Batch>",
         "TOrder63Unloader"},
        {"<Batch><Document><ORDER_HEADER><order_t_id>63</order_t_id></ORDER_HEADER></Document></Batch>",
         "TOrder63Unloader"},
    };
    // The same file name is written anew for each text, so the differing answers can come from the
    // content alone.
    for (const auto& f : files)
        EXPECT_EQ(ClassOfFile(FileWith(QStringLiteral("kind.xml"), QString::fromUtf8(f.text))),
                  QLatin1String(f.className))
            << f.text;
}

// Each version's file loaded through its converter into a new document of
// the same number and date (as the order loader makes it) gives the source's
// rows, fractions and an odd tax flag included, and is written again byte for
// byte; the file keeps to the orders' schema; no "~" file stays. The section and the block type's restrictions are
// carried by version 3 alone, so the source is without them for the older ones.
TEST_F(Order62Unloaders, EachVersionsFileLoadedBackGivesTheRowsAndTheSameBytes)
{
    const TList list = MakeList();
    // Changes to the source have to be made before its snapshot is taken, because the loaded copy
    // is compared with that text as a whole.
    KeepWhatTheFileCarries(list);
    // Version 3 must come first: the passes for the older versions clear the section and the
    // restrictions in the source, and nothing puts them back.
    const struct
    {
        int orderType;
        const char* version;
        bool sectionAndRestrictions;
    } versions[] = {{503, "3", true}, {501, "2", false}, {146, "1.0", false}};
    for (const auto& v : versions) {
        // Adds the version to the message of a failure inside this pass, as the checks are the
        // same for the three.
        SCOPED_TRACE(v.version);
        // The first update touches this document alone, while the second has no condition and
        // clears the restrictions of the whole table. Running both again for version 1.0 changes
        // nothing more.
        if (!v.sectionAndRestrictions)
            Exec(QStringLiteral("update ol_order62 set section_code = null where doc_id = %1;"
                                "update ol_block_type set restrictions = null")
                     .arg(list.doc));
        // Taken anew in each pass, after the clearing, so the expected text matches what this
        // version can carry.
        const QString source = Snapshot(list.doc);
        // Makes sure that the source really holds a fraction and the odd tax flag "X". Without
        // them the comparison below would pass and prove nothing about either.
        ASSERT_TRUE(source.contains(QStringLiteral("\"fraction_numerator\": 2"))) << source.toStdString();
        ASSERT_TRUE(source.contains(QStringLiteral("\"tax_exempt_indicator\": \"X\""))) << source.toStdString();
        const QString first = m_dir.filePath(QStringLiteral("first.xml"));
        const QString second = m_dir.filePath(QStringLiteral("second.xml"));
        // The last argument chooses the form: false writes the exchange file, true the printable
        // one.
        ByType(v.orderType)->UnloadToFile(list.doc, first, false);
        // An empty text means that no fault was found; comparing the text, and not just whether
        // there is one, puts the fault itself into the failure message.
        EXPECT_EQ(SchemaFaultOfFile(first).toStdString(), "");
        // A fresh document for each version, so that rows loaded in an earlier pass cannot mix
        // with those of this one.
        const int loaded = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                       QStringLiteral("N-62"));
        ByType(v.orderType)->LoadFromFile(first, loaded, 0);
        // The two documents have different ids, so this holds only while Snapshot leaves such keys
        // out of its text.
        EXPECT_EQ(Snapshot(loaded).toStdString(), source.toStdString());
        ByType(v.orderType)->UnloadToFile(loaded, second, false);
        const QString written = AnsiToUnicode(Bytes(second));
        // The second file is written from the loaded rows. Comparing it with the first also
        // catches changes of element order or number format, which equal rows alone would not
        // show.
        EXPECT_EQ(written.toStdString(), AnsiToUnicode(Bytes(first)).toStdString());
        // Two files with the same wrong version would still be equal, so the version is checked by
        // itself: type 146 must write "<version>1.0</version>".
        EXPECT_TRUE(written.contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(v.version))));
        EXPECT_FALSE(QFileInfo::exists(first + QLatin1Char('~')));
        EXPECT_FALSE(QFileInfo::exists(second + QLatin1Char('~')));
    }
}

TEST_F(Order62Unloaders, AFileWithoutCurrencyRequisitesLeavesTheCurrencyEmpty)
{
    const TList list = MakeList();
    // Removes the rouble and the currency requisites together, as the condition names the person
    // and not the kind of row.
    Exec(QStringLiteral("delete from bank_props where person_id = %1").arg(list.legal));
    const QString file = m_dir.filePath(QStringLiteral("rub.xml"));
    ByType(501)->UnloadToFile(list.doc, file, false);
    const int loaded = NewDocument();
    ByType(501)->LoadFromFile(file, loaded, 0);
    // Counting gives 1 only if the row was loaded and its currency is null. A row that is missing
    // altogether gives 0 and fails, where reading the column directly could mistake it for an
    // empty currency.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_order62 where doc_id = %1 and currency_code is null")
                         .arg(loaded))
                  .toInt(),
              1);
}

// A failed unload leaves neither the file nor its "~" beside it: a file
// name that a folder holds cannot take the list, and a document without an
// owner list has nothing to write.
TEST_F(Order62Unloaders, AFailedUnloadLeavesNoTemporaryFile)
{
    const TList list = MakeList();
    const QString folder = m_dir.filePath(QStringLiteral("taken"));
    // mkpath makes both "taken" and "taken/inside". The target name is then a folder that is not
    // empty, which can neither be opened as a file nor be removed by a plain rmdir.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    // Some error is required but its wording is left open, since it may come from the file system
    // and differ between platforms.
    EXPECT_NE(ErrorOf([&] { ByType(503)->UnloadToFile(list.doc, folder, false); }), QStringLiteral("(no error)"));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('~')));

    const QString none = m_dir.filePath(QStringLiteral("none.xml"));
    // The document is made inside the call and has no owner list. In the exchange form this has to
    // be reported as an error; the printable form of such a document is checked further down and
    // behaves differently.
    EXPECT_NE(ErrorOf([&] { ByType(503)->UnloadToFile(NewDocument(), none, false); }), QStringLiteral("(no error)"));
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_FALSE(QFileInfo::exists(none + QLatin1Char('~')));
}

// The list of MakeList printed, with a second register list of a removed
// owner, the dictionaries' names, the receiver and the initiator.
const char* const kPrintGolden =
    "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" standalone=\"yes\"?><REGISTER_OF_SHAREHOLDERS>"
    "<version>3</version><header><doc_num>N-62</doc_num><doc_date><date>2024-03-01</date></doc_date>"
    "<link><out_doc_num>OUT-1</out_doc_num><in_doc_num>IN-1</in_doc_num><out_doc_date>"
    "<date>2024-02-01</date></out_doc_date></link></header><issuer><id><id>ISS1</id>"
    "<scheme_name>NDC</scheme_name></id><name>Эмитент &amp; Ко</name></issuer><account_dtls><account_id>"
    "<id>12345</id></account_id><account_type>02</account_type></account_dtls><account_holder><id>"
    "<id>OWN1</id></id><name>Держатель</name><ogrn>1027700000001</ogrn><address><partad>"
    "<country>RU</country><index>101000</index><address>Москва</address></partad></address>"
    "<individual_or_entity>LEGL</individual_or_entity></account_holder>"
    "<corporate_action_code>DVCA</corporate_action_code>"
    "<corporate_action_reference>CA-1</corporate_action_reference><record_date>2024-01-15</record_date>"
    "<message_function>NEWM</message_function><message_function_name>NEWM</message_function_name>"
    "<information_indicator>INFO</information_indicator>"
    "<information_indicator_name>К INFO</information_indicator_name><currency_code>RUB</currency_code>"
    "<register_list><register_list_category>ADD</register_list_category><shareholder_id><id>SH-D</id>"
    "<scheme_name>NDC</scheme_name><individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls>"
    "<reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "<entity_reg_doc_type_code_name>TLGL</entity_reg_doc_type_code_name></reg_doc_type>"
    "<reg_num>R-D</reg_num></entity_reg_dtls></shareholder_id><shareholder><shareholder_id><id>SH-L</id>"
    "<scheme_name>NDC</scheme_name></shareholder_id><account_dtls><account_id><id>A-L</id></account_id>"
    "<account_type>01</account_type><account_type_name>П 01</account_type_name></account_dtls>"
    "<shareholder_info><shareholder_dtls><id><id>SH-L</id></id><id><id>SH-L-2</id><issuer>NDC</issuer>"
    "</id><name>ООО \"Ромашка\"</name><ogrn>1027700000002</ogrn><address><partad><country>RU</country>"
    "<country_name>Россия</country_name><index>190000</index><address>СПб</address></partad></address>"
    "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
    "<entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "<entity_reg_doc_type_code_name>TLGL</entity_reg_doc_type_code_name>"
    "<narrative>Свидетельство</narrative></reg_doc_type><reg_num>R-1</reg_num>"
    "<date_of_incorporation>2001-05-07</date_of_incorporation><reg_org>ИФНС</reg_org></entity_reg_dtls>"
    "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "<entity_reg_doc_type_code_name>TLGL</entity_reg_doc_type_code_name>"
    "<narrative>Свидетельство</narrative></reg_doc_type><reg_num>R-2</reg_num>"
    "<date_of_incorporation>2001-05-07</date_of_incorporation><reg_org>ИФНС</reg_org></entity_reg_dtls>"
    "</shareholder_dtls><inn>7700000001</inn><kpp>770001001</kpp><postal_name><name>Почта</name><address>"
    "<partad><country>RU</country><country_name>Россия</country_name></partad></address></postal_name>"
    "</shareholder_info><shareholder_contacts><phone_or_fax><phone_num>+7 495 000-00-00</phone_num>"
    "<phone_type>TEL</phone_type><phone_type_name>К TEL</phone_type_name></phone_or_fax>"
    "<e_mail>a@b.ru</e_mail></shareholder_contacts><tax_category><tax_status_code>01</tax_status_code>"
    "<tax_status_name>П 01</tax_status_name><tax_exempt_indicator>Yes</tax_exempt_indicator><tax_exempt>"
    "<tax_document><tax_document_type_code>TX1</tax_document_type_code>"
    "<tax_document_type_name>К TX1</tax_document_type_name><narrative>Льгота</narrative></tax_document>"
    "<comment>до 2025</comment></tax_exempt></tax_category><bank_prop_rub><pay_name>Получатель</pay_name>"
    "<cash_rub_dtls><account><id>40702810000000000001</id></account><bank_name>Банк</bank_name>"
    "<ruic>044525000</ruic></cash_rub_dtls></bank_prop_rub><bank_prop_curr><ccy_code>USD</ccy_code>"
    "<ow_acc>ACC-USD</ow_acc><ow_swift>SWIFTXXX</ow_swift><add_info>info</add_info></bank_prop_curr>"
    "<authorization_info>Доверенность</authorization_info><payment_from_nominee>No</payment_from_nominee>"
    "<security_balances><security_balance><security>"
    "<security_classification>ESVU</security_classification>"
    "<security_classification_name>П ESVU</security_classification_name>"
    "<security_type>Акция</security_type><nominal_value><ccy_code>RUB</ccy_code><amount>1.5</amount>"
    "</nominal_value><state_reg_num>1-01-00001-A</state_reg_num>"
    "<state_reg_date>2000-01-02</state_reg_date><isin_identifier>RU0000000001</isin_identifier>"
    "<proprietary_security_code><id>SEC1</id><scheme_name>NDC</scheme_name></proprietary_security_code>"
    "</security><total><units>100.25</units><fraction><numerator>1</numerator>"
    "<denominator>3</denominator></fraction></total><blocked><quantity><units>10</units><fraction>"
    "<numerator>2</numerator><denominator>7</denominator></fraction></quantity><block_type>"
    "<block_type_code>COLI</block_type_code><block_type_code_name>П COLI</block_type_code_name>"
    "<narrative>Залог</narrative><restrictions>Без права голоса</restrictions><pledgee><account_dtls_v02>"
    "<account_id><id>PL-ACC</id><issuer>NDC</issuer></account_id></account_dtls_v02><account_holder_v02>"
    "<id_2><id>PD-1</id><id_type>OGRN</id_type><narrative>ОГРН</narrative></id_2>"
    "<name>Залогодержатель</name><postal_address><partad><country>RU</country><index>123000</index>"
    "<address>Москва, 1</address></partad></postal_address><party_contacts><phone_or_fax>"
    "<phone_num>123</phone_num><phone_type>FAX</phone_type></phone_or_fax><e_mail>pl@b.ru</e_mail>"
    "</party_contacts></account_holder_v02></pledgee></block_type></blocked><frozen><quantity>"
    "<units>3</units></quantity><in_doc_num>F-1</in_doc_num></frozen><storage_place_balance>"
    "<storage_place><id>VAULT</id></storage_place><quantity><units>4</units></quantity>"
    "</storage_place_balance></security_balance></security_balances></shareholder><shareholder>"
    "<shareholder_id><id>SH-I</id></shareholder_id><shareholder_info><shareholder_dtls><id><id>SH-I</id>"
    "</id><name>Иванов И.И.</name><individual_or_entity>INDV</individual_or_entity><individual_reg_dtls>"
    "<reg_doc_type><entity_reg_doc_type_code>TLGL</entity_reg_doc_type_code>"
    "<entity_reg_doc_type_code_name>TLGL</entity_reg_doc_type_code_name></reg_doc_type>"
    "<reg_num>D-TLGL</reg_num><reg_doc_part>S</reg_doc_part>"
    "<date_of_incorporation>2010-01-01</date_of_incorporation><reg_org>ОВД</reg_org>"
    "</individual_reg_dtls><individual_document><doc_type>"
    "<individual_document_type_code>TIND</individual_document_type_code>"
    "<individual_document_type_code_name>TIND</individual_document_type_code_name></doc_type>"
    "<doc_ser>S</doc_ser><doc_num>D-TIND</doc_num><doc_date>2010-01-01</doc_date><org>ОВД</org>"
    "<place>Москва</place></individual_document></shareholder_dtls><birthday>1980-06-30</birthday>"
    "</shareholder_info></shareholder><shareholder><shareholder_id><id>SH-B</id></shareholder_id>"
    "<shareholder_info><shareholder_dtls><name>Петров П.П.</name>"
    "<individual_or_entity>INDV</individual_or_entity><individual_type>INBM</individual_type>"
    "</shareholder_dtls></shareholder_info><tax_category><tax_exempt_indicator>No</tax_exempt_indicator>"
    "</tax_category></shareholder></register_list><register_list>"
    "<register_list_category>DEL</register_list_category><shareholder_id><id>SH-SECOND</id>"
    "<individual_or_entity>LEGL</individual_or_entity></shareholder_id></register_list>"
    "<add_info>A &amp; B &lt; C</add_info><XSLT_PART><operation_code>62</operation_code>"
    "<operation_name>Регистрация списка / изменений к списку владельцев ценных бумаг</operation_name>"
    "<receiver_code>DEP1</receiver_code><receiver_name>Депозитарий</receiver_name>"
    "<initiator_name>Держатель кратко</initiator_name></XSLT_PART></REGISTER_OF_SHAREHOLDERS>";

// The printable XML of version 3: the exchange tree with the dictionaries'
// names after their codes, the currency "RUB" when the list names none, every
// register list of the document, only balances other than zero, an
// individual's documents only of a type one dictionary names, the detail rows
// of every kind, and the print form's block at the end; the normal mode
// writes the exchange file.
TEST_F(Order62Unloaders, VersionThreePrintsTheObjectModelWithNamesAndEveryList)
{
    const TList list = MakeList();
    // This code gets no name of its own below, and the expected text shows NEWM both as the
    // message function and as its name.
    AddDictionaryCode(QStringLiteral("MESF"), QStringLiteral("NEWM"));
    // Names of their own, told apart by kind: "К" the depository's, "П" the PARTAD one.
    const struct
    {
        // In the expected text the phone type, the tax document and the information indicator take
        // the "К" name; the account type, tax status, security classification and block type take
        // the "П" one. The pledgee's phone type FAX has no row here and is printed without a name.
        const char* dictionary;
        const char* code;
    } named[] = {{"ACCT", "01"}, {"TAXS", "01"}, {"PHNE", "TEL"}, {"TAXD", "TX1"},
                 {"SCLS", "ESVU"}, {"BLOK", "COLI"}, {"INFR", "INFO"}};
    // The same code goes into kvb_code and partad_code, so a lookup by either finds the row, and
    // the prefix of the printed name shows which column was read.
    for (const auto& n : named)
        Insert(QStringLiteral("partad_dicts"),
               {{"partad_dict_id", n.dictionary}, {"kvb_code", n.code}, {"partad_code", n.code},
                {"display_value", QStringLiteral("К %1").arg(QLatin1String(n.code))},
                {"partad_name", QStringLiteral("П %1").arg(QLatin1String(n.code))}, {"display_order", 1}, {"in_use", "Y"},
                {"schema_type", "PARTAD"}, {"version", "FCDR_12_02"}, {"fixed_name", "Y"}, {"base_kvb_code", "N"}});
    // The name appears after RU in the shareholder's own address and in the postal one; the
    // addresses of the account holder and the pledgee keep the bare code.
    Insert(QStringLiteral("countries"), {{"country_code", "RU"}, {"short_name", "Россия"}});
    // The short name differs from the holder's name in the list. The expected text has "Держатель"
    // in account_holder and "Держатель кратко" as initiator_name, which shows that the two come
    // from different places.
    Insert(QStringLiteral("persons"), {{"person_code", "OWN1"}, {"short_name", "Держатель кратко"}});
    Insert(QStringLiteral("persons"), {{"person_code", "DEP1"}, {"short_name", "Депозитарий"}});
    // The order row is replaced so that its deposit_c is DEP1, which the print shows as
    // receiver_code with the short name inserted above. The single argument fills each %1 in the
    // three statements.
    Exec(QStringLiteral("delete from orders where doc_id = %1; insert into orders (doc_id, deposit_c) values (%1, 'DEP1');"
                        "update ol_order62 set information_indicator = 'INFO' where doc_id = %1")
             .arg(list.doc));
    // The key is kept because the shareholder inserted below has to point at this register list.
    const int second = Id("ol_register_list", "ol_register_id");
    Insert(QStringLiteral("ol_register_list"),
           {{"ol_register_id", second}, {"doc_id", list.doc}, {"register_list_category", "DEL"}});
    // Holds just a code and the kind of person, so the second register_list in the expected text
    // consists of its category and a short shareholder_id, with no shareholder element.
    Insert(QStringLiteral("ol_shareholders"),
           {{"ol_shareholder_id", Id("ol_shareholders", "ol_shareholder_id")}, {"ol_register_id", second},
            {"shareholder_category", "DEL"}, {"shareholder_code", "SH-SECOND"}, {"individual_or_entity", "LEGL"}});

    const QString print = m_dir.filePath(QStringLiteral("print.xml"));
    const QString exchange = m_dir.filePath(QStringLiteral("exchange.xml"));
    // The same document and order type are written twice and the flag is the one difference, so a
    // differing text can come from the print mode alone.
    ByType(503)->UnloadToFile(list.doc, print, true);
    ByType(503)->UnloadToFile(list.doc, exchange, false);
    const QString text = Compact(AnsiToUnicode(Bytes(print)));
    // Both texts go through Compact, so a difference in layout alone would not satisfy this check.
    EXPECT_NE(text, Compact(AnsiToUnicode(Bytes(exchange))));
    // The text is compared as a whole, so a change to an element's order, a name or a number
    // format in the print has to be made in kPrintGolden as well.
    EXPECT_EQ(text.toStdString(), kPrintGolden);

    const QString none = m_dir.filePath(QStringLiteral("no-list.xml"));
    // Printing a document without an owner list returns without an error, as an exception here
    // would fail the test, and it writes no file.
    ByType(503)->UnloadToFile(NewDocument(), none, true);
    EXPECT_FALSE(QFileInfo::exists(none));
}

// A balance without a classification or an ISIN prints those of its security
// in the directory (found by code and number); rows of another person kind
// under a shareholder's id are no phones or requisites of his.
TEST_F(Order62Unloaders, ThePrintTakesTheDirectorysSecurityAndKeepsToTheShareholdersOwnRows)
{
    const TList list = MakeList();
    // The balance loses its classification and ISIN, and the directory gets a security with the
    // same code and state number. Its values ESVD and RU000DIR differ from the ESVU and
    // RU0000000001 that the balance had, so finding them in the print proves where they came from.
    Exec(QStringLiteral("update ol_sec_balances set security_classification = null, ISIN_identifier = null "
                        "where proprietary_security_code = 'SEC1';"
                        "insert into securities (security_id, security_c, short_name, state_regi, isin_code, issue_type, "
                        "isactive, dc) values (93001, 'SEC1', 'Первая', '1-01-00001-A', 'RU000DIR', 'ESVD', 'Y', 'KVB')"));
    // The phone has the shareholder's person_id but another person_type. A query by the id alone
    // would print 999 among his contacts.
    Insert(QStringLiteral("phones"), {{"phone_id", Id("phones", "phone_id")}, {"person_id", list.legal},
                                      {"person_type", "O1"}, {"phone_type", "FAX"}, {"phone_num", "999"}});
    // The same trap for the requisites: equal id, other person_type. EUR is used nowhere else in
    // the test's rows, so it can be searched for by itself.
    Insert(QStringLiteral("bank_props"),
           {{"bank_prop_id", Id("bank_props", "bank_prop_id")}, {"person_id", list.legal}, {"person_type", "O1"},
            {"proper_cod", ""}, {"person_code", ""}, {"prop_curr", "C"}, {"currency_c", "EUR"}});

    const QString print = m_dir.filePath(QStringLiteral("print.xml"));
    ByType(503)->UnloadToFile(list.doc, print, true);
    const QString text = Compact(AnsiToUnicode(Bytes(print)));
    // The fragments run on into the next tag on purpose. ESVD is followed at once by
    // security_type, as no dictionary row names it here, and the one phone is followed by e_mail,
    // which leaves no room for a second number between them.
    for (const char* part : {"<security><security_classification>ESVD</security_classification><security_type>",
                             "<isin_identifier>RU000DIR</isin_identifier>",
                             "<shareholder_contacts><phone_or_fax><phone_num>+7 495 000-00-00</phone_num>"
                             "<phone_type>TEL</phone_type></phone_or_fax><e_mail>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // Searched with its tags, because the bare digits could also turn up inside some other number.
    EXPECT_FALSE(text.contains(QStringLiteral("<phone_num>999</phone_num>")));
    EXPECT_FALSE(text.contains(QStringLiteral("EUR")));
}

// A view adds only the items it accepts and clears only those from the list.
TEST(Order62Views, AViewAddsAndClearsOnlyTheItemsItAccepts)
{
    TRegisterList list;
    // Two of the three holders have the category that the view accepts. They are added through
    // AddShareholdersFiltered and counted through AddShareholders, the list behind it.
    for (const char* category : {"ADD", "DEL", "ADD"}) {
        auto holder = std::make_unique<TAddShareholder>();
        holder->Categoty = QLatin1String(category);
        // The holder is moved in, so the test no longer owns it, whether the view takes it or not.
        list.AddShareholdersFiltered.Add(std::move(holder));
    }
    // ADD, DEL, ADD leaves two: the view turned the DEL holder away and did not store it in the
    // list.
    EXPECT_EQ(list.AddShareholders.Count(), 2);
    auto removed = std::make_unique<TAddShareholder>();
    removed->Categoty = QStringLiteral("DEL");
    // Goes into the list directly, past the view, so the list now holds three items, one of which
    // the view does not accept.
    list.AddShareholders.Add(std::move(removed));
    // Clearing through the view takes away the two ADD holders and leaves the DEL one, so the
    // count falls from three to one.
    list.AddShareholdersFiltered.Clear();
    // Fatal on purpose: the next line reads the first item, which must exist.
    ASSERT_EQ(list.AddShareholders.Count(), 1);
    EXPECT_EQ(list.AddShareholders[0]->Categoty, QStringLiteral("DEL"));
}

TEST_F(Order62Unloaders, TheDictionaryNameGetterAnswersByKindAndRefusesAnUnknownKind)
{
    // Both codes and both names differ, so an answer shows which code column was searched and
    // which name column was read.
    Insert(QStringLiteral("partad_dicts"),
           {{"partad_dict_id", "TAXS"}, {"kvb_code", "K1"}, {"partad_code", "P1"}, {"display_value", "Имя КВБ"},
            {"partad_name", "Имя ПАРТАД"}, {"display_order", 1}, {"in_use", "Y"}, {"schema_type", "PARTAD"},
            {"version", "FCDR_12_02"}, {"fixed_name", "Y"}, {"base_kvb_code", "N"}});
    EXPECT_EQ(TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("TAXS"), QStringLiteral("K1")),
              QStringLiteral("Имя КВБ"));
    EXPECT_EQ(TPartadDictNameGetter::GetKVBNameByPartadCode(QStringLiteral("TAXS"), QStringLiteral("P1")),
              QStringLiteral("Имя КВБ"));
    EXPECT_EQ(TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("TAXS"), QStringLiteral("P1")),
              QStringLiteral("Имя ПАРТАД"));
    // Kind 1 searches by the KVB code and gives the PARTAD name: K1 leads to "Имя ПАРТАД".
    EXPECT_EQ(TPartadDictNameGetter::GetNameByType(QStringLiteral("TAXS"), QStringLiteral("K1"), 1),
              QStringLiteral("Имя ПАРТАД"));
    // P1 exists, but as a PARTAD code. Searched as a KVB code it finds no row, and the getter then
    // gives an empty string without raising an error.
    EXPECT_EQ(TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("TAXS"), QStringLiteral("P1")), QString());
    // The dictionary and the code are valid here, so the error can come from the kind 4 alone. Its
    // text is compared in full and has to be changed together with the getter's.
    EXPECT_EQ(ErrorOf([] { TPartadDictNameGetter::GetNameByType(QStringLiteral("TAXS"), QStringLiteral("K1"), 4); }),
              QStringLiteral("GetNameByType: incorrect value of param \"ANameType\""));
}

} // namespace
