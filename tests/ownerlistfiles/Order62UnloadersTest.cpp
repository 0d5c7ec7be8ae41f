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

class Order62Unloaders : public OwnerListFileTest
{
protected:
    // The registry with the owner-list rows filled, as the program makes it.
    static const TUnloaderCollection& Registry()
    {
        static const std::unique_ptr<TUnloaderCollection> registry = [] {
            TUnloaderHooks hooks;
            hooks.Fill(QStringLiteral("TORDER62v1Unloader"), {MakeUnloader<TORDER62v1Unloader>});
            hooks.Fill(QStringLiteral("TORDER62v2Unloader"), {MakeUnloader<TORDER62v2Unloader>});
            hooks.Fill(QStringLiteral("TORDER62v3Unloader"), {MakeUnloader<TORDER62v3Unloader>});
            hooks.Fill(QStringLiteral("TOrder63Unloader"), {MakeUnloader<TOrder63Unloader>});
            return std::make_unique<TUnloaderCollection>(hooks.Apply(UnloaderRegistrationTable()));
        }();
        return *registry;
    }

    static std::unique_ptr<TCustomDocUnloader> ByType(int orderDescId)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        EXPECT_TRUE(Registry().FindByOrderType(orderDescId, unloader)) << orderDescId;
        return unloader;
    }

    static QString ClassOfFile(const QString& fileName)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        return Registry().FindByFile(fileName, unloader) ? unloader->ClassName() : QStringLiteral("(none)");
    }

    QString FileWith(const QString& name, const QString& text)
    {
        const QString fileName = m_dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return fileName;
    }

    static QByteArray Bytes(const QString& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }
};

TEST_F(Order62Unloaders, TheRegistryGivesEachVersionAndOrderTypeItsConverter)
{
    const struct
    {
        int orderDescId;
        const char* className;
    } types[] = {{146, "TORDER62v1Unloader"}, {501, "TORDER62v2Unloader"}, {503, "TORDER62v3Unloader"},
                 {533, "TOrder63Unloader"}};
    for (const auto& t : types)
        EXPECT_EQ(ByType(t.orderDescId)->ClassName(), QLatin1String(t.className)) << t.orderDescId;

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
    for (const auto& f : files)
        EXPECT_EQ(ClassOfFile(FileWith(QStringLiteral("kind.xml"), QString::fromUtf8(f.text))),
                  QLatin1String(f.className))
            << f.text;
}

// Each version's file loaded through its converter into a new document of
// the same number and date (as the order loader makes it) gives the source's
// rows, fractions and an odd tax flag included, and is written again byte for
// byte; no "~" file stays. The section and the block type's restrictions are
// carried by version 3 alone, so the source is without them for the older ones.
TEST_F(Order62Unloaders, EachVersionsFileLoadedBackGivesTheRowsAndTheSameBytes)
{
    const TList list = MakeList();
    KeepWhatTheFileCarries(list);
    const struct
    {
        int orderType;
        const char* version;
        bool sectionAndRestrictions;
    } versions[] = {{503, "3", true}, {501, "2", false}, {146, "1.0", false}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        if (!v.sectionAndRestrictions)
            Exec(QStringLiteral("update ol_order62 set section_code = null where doc_id = %1;"
                                "update ol_block_type set restrictions = null")
                     .arg(list.doc));
        const QString source = Snapshot(list.doc);
        ASSERT_TRUE(source.contains(QStringLiteral("\"fraction_numerator\": 2"))) << source.toStdString();
        ASSERT_TRUE(source.contains(QStringLiteral("\"tax_exempt_indicator\": \"X\""))) << source.toStdString();
        const QString first = m_dir.filePath(QStringLiteral("first.xml"));
        const QString second = m_dir.filePath(QStringLiteral("second.xml"));
        ByType(v.orderType)->UnloadToFile(list.doc, first, false);
        const int loaded = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                       QStringLiteral("N-62"));
        ByType(v.orderType)->LoadFromFile(first, loaded, 0);
        EXPECT_EQ(Snapshot(loaded).toStdString(), source.toStdString());
        ByType(v.orderType)->UnloadToFile(loaded, second, false);
        const QString written = AnsiToUnicode(Bytes(second));
        EXPECT_EQ(written.toStdString(), AnsiToUnicode(Bytes(first)).toStdString());
        EXPECT_TRUE(written.contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(v.version))));
        EXPECT_FALSE(QFileInfo::exists(first + QLatin1Char('~')));
        EXPECT_FALSE(QFileInfo::exists(second + QLatin1Char('~')));
    }
}

TEST_F(Order62Unloaders, AFileWithoutCurrencyRequisitesLeavesTheCurrencyEmpty)
{
    const TList list = MakeList();
    Exec(QStringLiteral("delete from bank_props where person_id = %1").arg(list.legal));
    const QString file = m_dir.filePath(QStringLiteral("rub.xml"));
    ByType(501)->UnloadToFile(list.doc, file, false);
    const int loaded = NewDocument();
    ByType(501)->LoadFromFile(file, loaded, 0);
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
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_NE(ErrorOf([&] { ByType(503)->UnloadToFile(list.doc, folder, false); }), QStringLiteral("(no error)"));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('~')));

    const QString none = m_dir.filePath(QStringLiteral("none.xml"));
    EXPECT_NE(ErrorOf([&] { ByType(503)->UnloadToFile(NewDocument(), none, false); }), QStringLiteral("(no error)"));
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_FALSE(QFileInfo::exists(none + QLatin1Char('~')));
}

// The printable XML of version 3: the exchange tree with the dictionaries'
// names after their codes, the currency "RUB" when the list names none, every
// register list of the document, only balances other than zero, and the
// print form's block at the end; the normal mode writes the exchange file.
TEST_F(Order62Unloaders, VersionThreePrintsTheObjectModelWithNamesAndEveryList)
{
    const TList list = MakeList();
    AddDictionaryCode(QStringLiteral("MESF"), QStringLiteral("NEWM"));
    Insert(QStringLiteral("persons"), {{"person_code", "OWN1"}, {"short_name", "Держатель кратко"}});
    const int second = Id("ol_register_list", "ol_register_id");
    Insert(QStringLiteral("ol_register_list"),
           {{"ol_register_id", second}, {"doc_id", list.doc}, {"register_list_category", "DEL"}});
    Insert(QStringLiteral("ol_shareholders"),
           {{"ol_shareholder_id", Id("ol_shareholders", "ol_shareholder_id")}, {"ol_register_id", second},
            {"shareholder_category", "DEL"}, {"shareholder_code", "SH-SECOND"}, {"individual_or_entity", "LEGL"}});

    const QString print = m_dir.filePath(QStringLiteral("print.xml"));
    const QString exchange = m_dir.filePath(QStringLiteral("exchange.xml"));
    ByType(503)->UnloadToFile(list.doc, print, true);
    ByType(503)->UnloadToFile(list.doc, exchange, false);
    const QString text = Compact(AnsiToUnicode(Bytes(print)));
    EXPECT_NE(text, Compact(AnsiToUnicode(Bytes(exchange))));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"")))
        << text.left(80).toStdString();
    for (const char* part :
         {"<REGISTER_OF_SHAREHOLDERS><version>3</version><header><doc_num>N-62</doc_num>",
          "<account_dtls><account_id><id>12345</id></account_id>",
          "<message_function>NEWM</message_function><message_function_name>NEWM</message_function_name>"
          "<currency_code>RUB</currency_code>",
          "<register_list_category>DEL</register_list_category><shareholder_id><id>SH-SECOND</id>",
          "<shareholder_id><id>SH-D</id>",
          "<proprietary_security_code><id>SEC1</id>",
          "<add_info>A &amp; B &lt; C</add_info><XSLT_PART><operation_code>62</operation_code>",
          "<initiator_name>Держатель кратко</initiator_name></XSLT_PART></REGISTER_OF_SHAREHOLDERS>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<register_list>")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("<id>ZERO</id>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<units>0</units>")));

    const QString none = m_dir.filePath(QStringLiteral("no-list.xml"));
    ByType(503)->UnloadToFile(NewDocument(), none, true);
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(Order62Unloaders, TheDictionaryNameGetterAnswersByKindAndRefusesAnUnknownKind)
{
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
    EXPECT_EQ(TPartadDictNameGetter::GetNameByType(QStringLiteral("TAXS"), QStringLiteral("K1"), 1),
              QStringLiteral("Имя ПАРТАД"));
    EXPECT_EQ(TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("TAXS"), QStringLiteral("P1")), QString());
    EXPECT_EQ(ErrorOf([] { TPartadDictNameGetter::GetNameByType(QStringLiteral("TAXS"), QStringLiteral("K1"), 4); }),
              QStringLiteral("GetNameByType: incorrect value of param \"ANameType\""));
}

} // namespace
