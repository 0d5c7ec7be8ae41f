// The transit sale agreement on the chain's database: the agreement's row and
// its payment requisites written by the converters of both settlement kinds,
// checked against the schema its descriptors name, found again by the file
// lookup and read back into the same rows; the type prefixes of the price and
// the quantity, and the files the lookup and the schema refuse.

#include "SaleAgreementTestSupport.h"

#include "core/text/MiscUtil.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/transit/TranzitDocAgrSellUnloaders.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

const QString kRules = QStringLiteral(
    "Настоящий договор (далее - Договор) составлен в соответствии с Соглашением, указанныи в п.1 настоящего договора "
    "(далее - Соглашение), действующим на момент подписание договора. Стороны согласились со всем отношением, "
    "вытекающим из Договора, применять условия и принципы Соглашения. Значение полей Договора определяется в "
    "соответствии с п.2 Приложением №1 к настоящему Соглашению.");

// The agreement's columns a file carries, as one text.
const QString kAgreementColumns = QStringLiteral(
    "select (to_jsonb(t) - 'tranzit_doc_id' - 'file_id' - 'agreed' - 'with_person' - 'dep_person' - 'with_name' "
    "- 'dep_name' - 'with_bp_code' - 'dep_bp_code' - 'clearing_org_bp_code')::text "
    "from tranzit_doc_agr_sell t where tranzit_doc_id = ?");

class TranzitDocAgrSellTest : public SaleAgreementTest
{
protected:
    // The file read by the converter of the class into a new transit document
    // of the other descriptor; the new transit version's id.
    int LoadNew(const QString& className, const QString& file, int orderDescId, int& doc)
    {
        int version = 0;
        doc = AddRegistrarDoc(orderDescId, 0, version);
        Unloader(className)->LoadFromFile(file, doc, version);
        return version;
    }

    // The file checked against the schema of the descriptor: "(valid)" or the fault.
    QString Checked(const QString& file, int orderDescId)
    {
        const qint64 key =
            Bound(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = ?"), {orderDescId})
                .toLongLong();
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(key, true));
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }

    QString Requisites(const QString& table, int version)
    {
        return Bound(QStringLiteral("select string_agg((to_jsonb(p) - 'tranzit_doc_id')::text, '|' order by "
                                    "seller_or_buyer) from %1 p where tranzit_doc_id = ?")
                         .arg(table),
                     {version})
            .toString();
    }

    int OrderDescOf(int version)
    {
        return Bound(QStringLiteral("select order_desc_id from tranzit_docs where tranzit_doc_id = ?"), {version}).toInt();
    }

    // The class the program's registry finds for the file; "-" when none.
    static QString FoundFor(const QString& file)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        return UnloaderCollection().FindByFile(file, unloader) ? unloader->ClassName() : QStringLiteral("-");
    }

    // An agreement file of the elements given.
    QString AgreementFile(const QString& name, const QString& elements)
    {
        return WriteText(name, QStringLiteral("<TRANZIT_DOC_AGR_SELL>%1</TRANZIT_DOC_AGR_SELL>").arg(elements));
    }
};

struct Kind
{
    int orderDescId;
    int otherDescId;
    const char* propCurr;
    const char* className;
    const char* requisitesTable;
    const char* requisitesElement;
};

const Kind kKinds[] = {
    {86, 87, "R", "TTranzitDocAgrSellRuUnloader", "trzt_agr_r_prop", "TRANZIT_AGR_R_PROP"},
    {87, 86, "C", "TTranzitDocAgrSellCuUnloader", "trzt_agr_c_prop", "TRANZIT_AGR_C_PROP"},
};

} // namespace

TEST_F(TranzitDocAgrSellTest, TheConvertersAreThoseOfTheirDescriptors)
{
    for (const Kind& k : kKinds) {
        std::unique_ptr<TCustomDocUnloader> unloader;
        ASSERT_TRUE(UnloaderCollection().FindByOrderType(k.orderDescId, unloader)) << k.orderDescId;
        EXPECT_EQ(unloader->ClassName(), QLatin1String(k.className));
        EXPECT_EQ(unloader->DocType(), QStringLiteral("TRANZIT_DOC_AGR_SELL"));
        EXPECT_EQ(unloader->Version(), QStringLiteral("1"));
        EXPECT_TRUE(unloader->TableName().isEmpty());
        EXPECT_FALSE(unloader->VersionInRootAttr());
        EXPECT_EQ(static_cast<TTranzitDocAgrSellUnloader&>(*unloader).PropCurr(), QLatin1String(k.propCurr));
    }
}

// Each kind's agreement: written as its rows are, valid against its
// descriptors' schema, found for its own converter, read into a new transit
// version (which takes the kind's descriptor) and written again the same.
TEST_F(TranzitDocAgrSellTest, EachKindIsWrittenValidatedReadBackAndWrittenAgainTheSame)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.className);
        int version = 0;
        const int doc = AddAgreement(k.orderDescId, QLatin1String(k.propCurr), version);
        const QString className = QLatin1String(k.className);
        const QString first = Unload(className, doc, className + QStringLiteral("-1.xml"));
        EXPECT_EQ(Checked(first, k.orderDescId), QStringLiteral("(valid)")) << Body(first).toStdString();
        EXPECT_EQ(FoundFor(first), className);
        // the program's writer goes by template and version, and writes the same file
        const QString written = Write(doc, className + QStringLiteral("-w.xml"));
        EXPECT_EQ(Body(written), Body(first));

        int loaded = 0;
        const int loadedVersion = LoadNew(className, first, k.otherDescId, loaded);
        EXPECT_EQ(Bound(kAgreementColumns, {loadedVersion}).toString(), Bound(kAgreementColumns, {version}).toString());
        const QString requisites = Requisites(QLatin1String(k.requisitesTable), version);
        EXPECT_EQ(requisites.count(QLatin1Char('|')), 1);
        EXPECT_EQ(Requisites(QLatin1String(k.requisitesTable), loadedVersion), requisites);
        EXPECT_EQ(OrderDescOf(loadedVersion), k.orderDescId);

        Bound(QStringLiteral("update documents set (doc_num, doc_date) = (select doc_num, doc_date from documents "
                             "where doc_id = ?) where doc_id = ?"),
              {doc, loaded});
        const QString second = Unload(className, loaded, className + QStringLiteral("-2.xml"));
        EXPECT_EQ(Body(second), Body(first));
    }
}

// What the rouble agreement's file holds: the flat image of the row in the
// order of its columns, the agreement rules, and one element per requisites row.
TEST_F(TranzitDocAgrSellTest, TheFileIsTheRowsImageWithTheRulesAndTheRequisitesRows)
{
    int version = 0;
    const int doc = AddAgreement(86, QStringLiteral("R"), version);
    const QString file = Unload(QStringLiteral("TTranzitDocAgrSellCuUnloader"), doc, QStringLiteral("a.xml"));
    EXPECT_TRUE(ReadFile(file).startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")) << ReadFile(file).left(80).data();
    EXPECT_FALSE(ReadFile(file).contains("DOCTYPE"));
    const QString body = Body(file);
    const QString expected = QStringLiteral(
        "<TRANZIT_DOC_AGR_SELL><AGREMENT_CODE>1134</AGREMENT_CODE><PROP_CURR>R</PROP_CURR>"
        "<AGREEMENT_NAME>Купля-продажа акций</AGREEMENT_NAME><AGREEMENT_NUM>A-17</AGREEMENT_NUM>"
        "<AGREEMENT_DATE>2024-05-10</AGREEMENT_DATE><WITH_DEPONENT_CODE>DEPO0001</WITH_DEPONENT_CODE>"
        "<WITH_REPRESENT>Иванов И. И.</WITH_REPRESENT><WITH_BASE_ON>Устав</WITH_BASE_ON>"
        "<DEP_DEPONENT_CODE>DEPO0002</DEP_DEPONENT_CODE><DEP_REPRESENT>Петров П. П.</DEP_REPRESENT>"
        "<DEP_BASE_ON>Доверенность № 5</DEP_BASE_ON><SECURITY_CODE>RU0009029540</SECURITY_CODE>"
        "<QUANTITY>SHTK1500</QUANTITY><PRICE>PRCT83.25</PRICE><AMMOUNT>124875.5</AMMOUNT>"
        "<DEAL_PRICE>124875.5</DEAL_PRICE><CURRENCY_DEAL>RUB</CURRENCY_DEAL><CURRENCY_SETTLE>USD</CURRENCY_SETTLE>"
        "<VALUE_DATE>2024-05-20</VALUE_DATE><WITH_DEPONENT_NAME>ООО «Продавец»</WITH_DEPONENT_NAME>"
        "<WITH_DEPO_ACC_CODE>ACC-S</WITH_DEPO_ACC_CODE><WITH_ACC_OW_CODE>OW-S</WITH_ACC_OW_CODE>"
        "<WITH_SECTION_CODE>00000000000000001</WITH_SECTION_CODE><DEP_DEPONENT_NAME>АО «Покупатель»</DEP_DEPONENT_NAME>"
        "<DEP_DEPO_ACC_CODE>ACC-B</DEP_DEPO_ACC_CODE><DEP_ACC_OW_CODE>OW-B</DEP_ACC_OW_CODE>"
        "<DEP_SECTION_CODE>00000000000000002</DEP_SECTION_CODE>"
        "<ADD_INFO>Текст &lt;важный&gt; &amp; \"в кавычках\"</ADD_INFO><DEP_ADDRESS>Москва, ул. Тверская, д. 1</DEP_ADDRESS>"
        "<WITH_ADDRESS>Санкт-Петербург</WITH_ADDRESS><SEND_TEXT_WITH_DOC>Y</SEND_TEXT_WITH_DOC>"
        "<WITH_INN>7700000001</WITH_INN><DEP_INN>7800000002</DEP_INN>"
        "<WITH_DEPONENT_FULLNAME>Общество с ограниченной ответственностью «Продавец»</WITH_DEPONENT_FULLNAME>"
        "<DEP_DEPONENT_FULLNAME>Акционерное общество «Покупатель»</DEP_DEPONENT_FULLNAME>"
        "<WITH_REPR_INN>7700000009</WITH_REPR_INN><WITH_REPR_DEPONENT_FULLNAME>ООО «Брокер»</WITH_REPR_DEPONENT_FULLNAME>"
        "<WITH_REP_DEPONENT_NAME>Брокер</WITH_REP_DEPONENT_NAME><WITH_REP_DEPO_ACC_CODE>ACC-R</WITH_REP_DEPO_ACC_CODE>"
        "<WITH_REPRESENT_CODE>REP01</WITH_REPRESENT_CODE><DEP_REP_DEPONENT_CODE>DEPO0009</DEP_REP_DEPONENT_CODE>"
        "<DOC_DATE>2024-05-17</DOC_DATE><DOC_NUM>R-%1</DOC_NUM><AGREEMENT_RULES>%2</AGREEMENT_RULES>"
        "<TRANZIT_AGR_R_PROP><SELLER_OR_BUYER>B</SELLER_OR_BUYER><BANK_NAME>Банк ВТБ (ПАО)</BANK_NAME>"
        "<BANK_CITY>Москва</BANK_CITY><BANK_BIC>044525187</BANK_BIC><BANK_CORR>30101810700000000187</BANK_CORR>"
        "<PAY_NAME>АО «Покупатель»</PAY_NAME><PAY_ACCOUN>40702810000000000002</PAY_ACCOUN></TRANZIT_AGR_R_PROP>"
        "<TRANZIT_AGR_R_PROP><SELLER_OR_BUYER>S</SELLER_OR_BUYER><BANK_NAME>ПАО Сбербанк</BANK_NAME>"
        "<BANK_CITY>Москва</BANK_CITY><BANK_BIC>044525225</BANK_BIC><BANK_CORR>30101810400000000225</BANK_CORR>"
        "<INN>7707083893</INN><PAY_NAME>ООО «Продавец»</PAY_NAME><PAY_ACCOUN>40702810000000000001</PAY_ACCOUN>"
        "<ADDITION>НДС не облагается</ADDITION><PROPER_COD>BP-S</PROPER_COD></TRANZIT_AGR_R_PROP>"
        "</TRANZIT_DOC_AGR_SELL>")
                                 .arg(doc)
                                 .arg(kRules);
    EXPECT_EQ(body, expected);
}

// The price and the quantity carry their four-character types in front; on a
// system whose decimal separator is a comma the price is written with it, and
// either separator is read back.
TEST_F(TranzitDocAgrSellTest, TheTypesArePrefixedToPriceAndQuantityAndSplitBackOnLoad)
{
    const QChar previous = SetDecimalSeparator(QLatin1Char(','));
    int version = 0;
    const int doc = AddAgreement(86, QStringLiteral("R"), version);
    Bound(QStringLiteral("update tranzit_doc_agr_sell set price = 12.5, price_type = 'ABCD' where tranzit_doc_id = ?"),
          {version});
    const QString file = Unload(QStringLiteral("TTranzitDocAgrSellRuUnloader"), doc, QStringLiteral("p.xml"));
    SetDecimalSeparator(previous);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<QUANTITY>SHTK1500</QUANTITY><PRICE>ABCD12,5</PRICE>"))) << body.toStdString();
    EXPECT_EQ(Checked(file, 86), QStringLiteral("(valid)"));
    int loaded = 0;
    const int loadedVersion = LoadNew(QStringLiteral("TTranzitDocAgrSellRuUnloader"), file, 86, loaded);
    EXPECT_EQ(Bound(QStringLiteral("select concat_ws('|', price_type, price, qty_type, quantity) from tranzit_doc_agr_sell "
                                   "where tranzit_doc_id = ?"),
                    {loadedVersion})
                  .toString(),
              QStringLiteral("ABCD|12.5|SHTK|1500"));
}

// How a file's PRICE and QUANTITY texts are stored: a text of four characters
// or more beginning with a letter is a type and what follows it; any other
// text is the value whole.
TEST_F(TranzitDocAgrSellTest, APriceOrQuantityTextIsSplitOnlyWhenItBeginsWithAType)
{
    struct Case
    {
        const char* elements;
        const char* stored; // price_type|price|qty_type|quantity
    };
    const Case cases[] = {
        {"<PRICE>ABCD12.5</PRICE><QUANTITY>150</QUANTITY>", "ABCD|12.5||150"},
        {"<PRICE>12,75</PRICE><QUANTITY>UNIT20</QUANTITY>", "|12.75|UNIT|20"},
        {"<PRICE>ABCD</PRICE><QUANTITY>UNIT</QUANTITY>", "ABCD||UNIT|"},
        {"<QUANTITY>007</QUANTITY>", "|||7"},
        {"<PRICE></PRICE>", "|||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        const QString file = AgreementFile(QStringLiteral("s.xml"),
                                           QStringLiteral("<PROP_CURR>R</PROP_CURR>") + QString::fromUtf8(c.elements));
        int loaded = 0;
        const int loadedVersion = LoadNew(QStringLiteral("TTranzitDocAgrSellRuUnloader"), file, 86, loaded);
        EXPECT_EQ(Bound(QStringLiteral("select concat_ws('|', coalesce(price_type, ''), coalesce(price::text, ''), "
                                       "coalesce(qty_type, ''), coalesce(quantity::text, '')) from tranzit_doc_agr_sell "
                                       "where tranzit_doc_id = ?"),
                        {loadedVersion})
                      .toString(),
                  QString::fromUtf8(c.stored));
    }
}

// A price that is neither a type nor a number stops the load: it was stored as
// zero before.
TEST_F(TranzitDocAgrSellTest, APriceThatIsNoNumberStopsTheLoad)
{
    for (const char* price : {"ABC", "12 рублей"}) {
        SCOPED_TRACE(price);
        const QString file = AgreementFile(QStringLiteral("bad.xml"),
                                           QStringLiteral("<PROP_CURR>R</PROP_CURR><PRICE>%1</PRICE>").arg(QString::fromUtf8(price)));
        int version = 0;
        const int doc = AddRegistrarDoc(86, 0, version);
        EXPECT_NE(ErrorOf([&] {
                      Unloader(QStringLiteral("TTranzitDocAgrSellRuUnloader"))->LoadFromFile(file, doc, version);
                  }),
                  QStringLiteral("(no error)"));
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from tranzit_doc_agr_sell where tranzit_doc_id = ?"), {version}).toInt(), 0);
    }
}

// The lookup takes the settlement kind in either case and never the version;
// a file without it is nobody's, and the lookup goes on instead of failing.
TEST_F(TranzitDocAgrSellTest, TheLookupGoesByTheSettlementKindInEitherCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<PROP_CURR>r</PROP_CURR>", "TTranzitDocAgrSellRuUnloader"},
        {"<PROP_CURR>R</PROP_CURR><version>7</version>", "TTranzitDocAgrSellRuUnloader"},
        {"<PROP_CURR>c</PROP_CURR>", "TTranzitDocAgrSellCuUnloader"},
        {"<PROP_CURR>X</PROP_CURR>", "-"},
        {"<AGREMENT_CODE>1134</AGREMENT_CODE>", "-"},
    };
    for (const auto& [elements, className] : cases) {
        const QString file = AgreementFile(QStringLiteral("l.xml"), QString::fromUtf8(elements));
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(FoundFor(file), QLatin1String(className)) << elements; }),
                  QStringLiteral("(no error)"))
            << elements;
    }
    const QString lower = WriteText(QStringLiteral("lower.xml"), QStringLiteral("<tranzit_doc_agr_sell version=\"9\">"
                                                                                "<PROP_CURR>C</PROP_CURR></tranzit_doc_agr_sell>"));
    EXPECT_EQ(FoundFor(lower), QStringLiteral("TTranzitDocAgrSellCuUnloader"));
}

// A file whose kind is a lower-case "r" is a rouble agreement in loading too:
// its requisites are read and the version takes the rouble descriptor.
TEST_F(TranzitDocAgrSellTest, ALowerCaseKindLoadsTheRoubleRequisites)
{
    const QString file = AgreementFile(
        QStringLiteral("r.xml"),
        QStringLiteral("<PROP_CURR>r</PROP_CURR><TRANZIT_AGR_R_PROP><SELLER_OR_BUYER>S</SELLER_OR_BUYER>"
                       "<BANK_NAME>Банк</BANK_NAME></TRANZIT_AGR_R_PROP><TRANZIT_AGR_R_PROP>"
                       "<SELLER_OR_BUYER>B</SELLER_OR_BUYER></TRANZIT_AGR_R_PROP>"));
    int loaded = 0;
    const int version = LoadNew(QStringLiteral("TTranzitDocAgrSellRuUnloader"), file, 87, loaded);
    EXPECT_EQ(Bound(QStringLiteral("select string_agg(seller_or_buyer || ':' || coalesce(bank_name, ''), ',' order by "
                                   "seller_or_buyer) from trzt_agr_r_prop where tranzit_doc_id = ?"),
                    {version})
                  .toString(),
              QStringLiteral("B:,S:Банк"));
    EXPECT_EQ(OrderDescOf(version), 86);
}

TEST_F(TranzitDocAgrSellTest, ADocumentWithoutAnAgreementRowIsRefusedWithItsId)
{
    int version = 0;
    const int doc = AddRegistrarDoc(86, 0, version);
    const QString file = m_dir.file(QStringLiteral("none.xml"));
    EXPECT_EQ(ErrorOf<ELoadOrder>([&] {
                  Unloader(QStringLiteral("TTranzitDocAgrSellRuUnloader"))->UnloadToFile(doc, file, false);
              }),
              QStringLiteral("Не найдены данные в таблице tranzit_doc_agr_sell по Doc_ID = %1").arg(doc));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The schema takes what the converters write and refuses what they never do.
TEST_F(TranzitDocAgrSellTest, TheSchemaRefusesWhatTheConvertersNeverWrite)
{
    int version = 0;
    const int doc = AddAgreement(86, QStringLiteral("R"), version);
    const QString good = Body(Unload(QStringLiteral("TTranzitDocAgrSellRuUnloader"), doc, QStringLiteral("good.xml")));
    ASSERT_EQ(Checked(WriteText(QStringLiteral("same.xml"), good), 86), QStringLiteral("(valid)"));
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        const char* element; // named in the fault
    };
    const Case cases[] = {
        {"a type of two letters would be read as part of the number", "<QUANTITY>SHTK1500</QUANTITY>",
         "<QUANTITY>SH1500</QUANTITY>", "QUANTITY"},
        {"a price that is no number", "<PRICE>PRCT83.25</PRICE>", "<PRICE>83.25 руб.</PRICE>", "PRICE"},
        {"a settlement kind of neither", "<PROP_CURR>R</PROP_CURR>", "<PROP_CURR>D</PROP_CURR>", "PROP_CURR"},
        {"a code wider than its column", "<AGREMENT_CODE>1134</AGREMENT_CODE>",
         "<AGREMENT_CODE>1134567890123</AGREMENT_CODE>", "AGREMENT_CODE"},
        {"a requisites row without its party", "<SELLER_OR_BUYER>B</SELLER_OR_BUYER>", "", "BANK_NAME"},
        {"requisites of both kinds", "</TRANZIT_DOC_AGR_SELL>",
         "<TRANZIT_AGR_C_PROP><SELLER_OR_BUYER>C</SELLER_OR_BUYER></TRANZIT_AGR_C_PROP></TRANZIT_DOC_AGR_SELL>",
         "TRANZIT_AGR_C_PROP"},
        {"an element the row has no column for", "<AGREEMENT_RULES>", "<WITH_PERSON>Лицо</WITH_PERSON><AGREEMENT_RULES>",
         "WITH_PERSON"},
    };
    for (const Case& c : cases) {
        QString text = good;
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.from))) << c.what;
        text.replace(text.indexOf(QString::fromUtf8(c.from)), QString::fromUtf8(c.from).size(), QString::fromUtf8(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("refused.xml"), text), 86);
        EXPECT_NE(reason, QStringLiteral("(valid)")) << c.what;
        EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << c.what << ": " << reason.toStdString();
    }
}
