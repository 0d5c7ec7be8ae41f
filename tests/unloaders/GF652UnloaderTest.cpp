#include "../xmldocs/XmlDocsTestSupport.h"

#include "core/settings/ParamStores.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/iso/GF652Unloader.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const char* const kOwnerRows = "'ID1', '214', 'RU', 'Россия', 'Иванов И. И.', '10', '13', '224', '3', '1'";
// An owner whose jurisdiction, name and law reference are not stored.
const char* const kSecondOwnerRow = "'ID2', '310', null, null, null, '5.25', '0.3', null, null, null";

} // namespace

class GF652UnloaderTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into persons (person_code, short_name) values ('T56D', 'Депозитарий'), "
                            "('T56C', 'Участник'), ('T56P', 'АО «Депонент»')"));
    }

    // An order of the participant T56C to the depository T56D with its body,
    // two owners and the order it replaces; its document id.
    int AddTaxOrder(const QString& number = QStringLiteral("GF-1"))
    {
        const int doc = AddOrder(214, number);
        Exec(QStringLiteral("update orders set deposit_c = 'T56D', contrag_c = 'T56C' where doc_id = %1").arg(doc));
        Exec(QStringLiteral("insert into tax_orders (doc_id, notification_doc_num, internal_reference, "
                            "external_reference, action_type, action_name, isin, security_code, account, section, "
                            "security_unit, undisclosured_security_unit, fixation_date, deponent, format, addition_info) "
                            "values (%1, 'NTF-1', 'CA-1', 'OFF-1', 'DVCA', 'Дивиденды & <доход>', 'RU0009029540', "
                            "'T56SEC', '40701', '00000001', '100.5', '20', timestamp '2024-02-20 00:00:00', 'T56P', "
                            "'GF', 'Прим.')")
                 .arg(doc));
        AddOwner(doc, 1, QString::fromUtf8(kOwnerRows));
        AddOwner(doc, 2, QString::fromUtf8(kSecondOwnerRow));
        Exec(QStringLiteral("insert into tax_related_orders (doc_id, deposit_c, contrag_c, contr_d_id, iso_notify_type, "
                            "order_type_id, createdate) values (%1, 'T56D', 'T56C', 'GF-0', 'GF652', 'GF652', "
                            "timestamp '2024-02-01 12:00:00')")
                 .arg(doc));
        return doc;
    }

    void AddOwner(int doc, int n, const QString& values)
    {
        Exec(QStringLiteral("insert into tax_order_details (tax_order_detail_id, doc_id, ident, individual, "
                            "tax_jurisdiction, tax_jurisdiction_desc, owner, unit, rate, article, topic, subtopic) "
                            "values (%1, %2, %3)")
                 .arg(-(doc * 10 + n))
                 .arg(doc)
                 .arg(values));
    }

    QString Unload(int doc, const QString& name, bool forPrint = false)
    {
        const QString file = m_dir.file(name);
        unloader->UnloadToFile(doc, file, forPrint);
        return file;
    }

    // The body of the order, its owners and its related order as texts
    // (without ids), to compare two documents.
    QString BodyRow(int doc)
    {
        return Scalar(QStringLiteral("select row(notification_doc_num, internal_reference, external_reference, "
                                     "action_type, action_name, isin, security_code, account, section, security_unit, "
                                     "undisclosured_security_unit, fixation_date, deponent, format, addition_info)::text "
                                     "from tax_orders where doc_id = %1")
                          .arg(doc))
            .toString();
    }
    QString Owners(int doc)
    {
        return Column(QStringLiteral("select row(ident, individual, tax_jurisdiction, tax_jurisdiction_desc, owner, "
                                     "unit, rate, article, topic, subtopic)::text from tax_order_details "
                                     "where doc_id = %1 order by ident")
                          .arg(doc));
    }
    QString Related(int doc) { return RelatedOrderRows("tax_related_orders", doc); }

    std::unique_ptr<TCustomDocUnloader> unloader = MakeUnloader<TGF652Unloader>(UnloaderCollection().Items(67));
};

// The exchange file in the order of its schema: the header with the parties'
// names, the related order at the header's end, the body with the owners
// between the account details and the tax agent; no signer.
TEST_F(GF652UnloaderTest, TheExchangeFileHoldsTheOrderInItsSchemasOrder)
{
    ASSERT_EQ(unloader->ClassName(), QStringLiteral("TGF652Unloader"));
    const int doc = AddTaxOrder();
    const QString expected =
        QStringLiteral(
            "<GF652><AppHdr>"
            "<Fr><OrgId><Nm>Участник</Nm><Id><OrgId><Othr><Id>T56C</Id></Othr></OrgId></Id></OrgId></Fr>"
            "<To><OrgId><Nm>Депозитарий</Nm><Id><OrgId><Othr><Id>T56D</Id></Othr></OrgId></Id></OrgId></To>"
            "<BizMsgIdr>GF-1</BizMsgIdr><MsgDefIdr>GF652</MsgDefIdr><BizSvc>GF652</BizSvc><CreDt>%1</CreDt>"
            "<Rltd><Fr><OrgId><Id><OrgId><Othr><Id>T56C</Id></Othr></OrgId></Id></OrgId></Fr>"
            "<To><OrgId><Id><OrgId><Othr><Id>T56D</Id></Othr></OrgId></Id></OrgId></To>"
            "<BizMsgIdr>GF-0</BizMsgIdr><MsgDefIdr>GF652</MsgDefIdr><BizSvc>GF652</BizSvc><CreDt>%2</CreDt>"
            "</Rltd></AppHdr>"
            "<Document><GF652><OthrDocId><AcctSvcrDocId>NTF-1</AcctSvcrDocId></OthrDocId>"
            "<CorpActnGnlInf><CorpActnEvtId>CA-1</CorpActnEvtId><OffclCorpActnEvtId>OFF-1</OffclCorpActnEvtId>"
            "<EvtTp><Cd>DVCA</Cd><Desc>Дивиденды &amp; &lt;доход&gt;</Desc></EvtTp>"
            "<UndrlygScty><FinInstrmId><ISIN>RU0009029540</ISIN><Desc>T56SEC###</Desc></FinInstrmId></UndrlygScty>"
            "</CorpActnGnlInf>"
            "<AcctDtls><SfkpgAcct>40701/KRZD/00000001</SfkpgAcct><Bal><TtlElgblBal><Unit>100.5</Unit></TtlElgblBal>"
            "<NotElgblBal><Unit>20</Unit></NotElgblBal></Bal><RcrdDt><Dt>2024-02-20</Dt></RcrdDt></AcctDtls>"
            "<TaxId><Id>ID1</Id><BnfTp>214</BnfTp><TaxCtry><Ctry>RU</Ctry><Desc>Россия</Desc></TaxCtry>"
            "<BnfclOwnrDtls><OwnrId>Иванов И. И.</OwnrId></BnfclOwnrDtls><SctiesQty><Unit>10</Unit></SctiesQty>"
            "<ReqdTaxtnRate>13</ReqdTaxtnRate><RqrmtLaw><ArtcId>224</ArtcId><PntId>3</PntId>"
            "<SubprgrphId>1</SubprgrphId></RqrmtLaw></TaxId>"
            "<TaxId><Id>ID2</Id><BnfTp>310</BnfTp><SctiesQty><Unit>5.25</Unit></SctiesQty>"
            "<ReqdTaxtnRate>0.3</ReqdTaxtnRate></TaxId>"
            "<TaxAgt><PrtryId><Id>T56P</Id><Issr>KVBR</Issr></PrtryId><NmAndAdr><Nm>АО «Депонент»</Nm></NmAndAdr>"
            "</TaxAgt><CertfctnTp>GF</CertfctnTp><AddtlInf>Прим.</AddtlInf></GF652></Document></GF652>")
            .arg(Utc("2024-03-01 00:00:00"), Utc("2024-02-01 12:00:00"));
    EXPECT_EQ(Body(Unload(doc, QStringLiteral("gf652.xml"))), expected);
}

// What the order leaves out is left out of the file, and nothing else moves.
TEST_F(GF652UnloaderTest, MissingPartsLeaveTheirElementsOut)
{
    const struct
    {
        const char* name;
        const char* change;
        const char* present;
        const char* absent;
    } cases[] = {
        // a deponent the participant does not know has neither issuer nor name
        {"unknown deponent", "update tax_orders set deponent = 'T56X' where doc_id = %1",
         "</TaxId><TaxAgt><PrtryId><Id>T56X</Id></PrtryId></TaxAgt><CertfctnTp>", "NmAndAdr"},
        {"no owners", "delete from tax_order_details where doc_id = %1",
         "</RcrdDt></AcctDtls><TaxAgt><PrtryId><Id>T56P</Id>", "<TaxId>"},
        {"no related order", "delete from tax_related_orders where doc_id = %1", "</CreDt></AppHdr><Document>",
         "<Rltd>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int doc = AddTaxOrder();
        Exec(QString::fromLatin1(c.change).arg(doc));
        const QString body = Body(Unload(doc, QStringLiteral("gf652.xml")));
        EXPECT_TRUE(body.contains(QLatin1String(c.present))) << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String(c.absent))) << body.toStdString();
    }
}

// The account element joins the account and its section; reading it splits
// them again, each cut to its column.
TEST_F(GF652UnloaderTest, TheAccountElementJoinsAccountAndSectionAndSplitsOnLoad)
{
    const struct
    {
        const char* account;
        const char* section;
        const char* element; // nullptr: no element
        const char* loaded;  // account:section, "-" for NULL
    } cases[] = {
        {"'40701'", "'00000001'", "40701/KRZD/00000001", "40701:00000001"},
        {"'40701'", "null", "40701", "40701:-"},
        // a section has no place of its own: without its account it is not written
        {"null", "'00000001'", nullptr, "-:-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        const int doc = AddTaxOrder();
        Exec(QStringLiteral("update tax_orders set account = %1, section = %2 where doc_id = %3")
                 .arg(QLatin1String(c.account), QLatin1String(c.section))
                 .arg(doc));
        const QString file = Unload(doc, QStringLiteral("acct.xml"));
        static const QRegularExpression element(QStringLiteral("<SfkpgAcct>(.*)</SfkpgAcct>"));
        const QRegularExpressionMatch match = element.match(Body(file));
        EXPECT_EQ(match.hasMatch(), c.element != nullptr);
        if (c.element) {
            EXPECT_EQ(match.captured(1), QLatin1String(c.element));
        }
        const int loaded = AddOrder(214, QStringLiteral("GF-2"));
        unloader->LoadFromFile(file, loaded, 0);
        EXPECT_EQ(Scalar(QStringLiteral("select coalesce(account, '-') || ':' || coalesce(section, '-') "
                                        "from tax_orders where doc_id = %1")
                             .arg(loaded))
                      .toString(),
                  QLatin1String(c.loaded));
    }

    // Parts longer than their columns are cut rather than refused.
    const int doc = AddTaxOrder();
    const QString file = Unload(doc, QStringLiteral("long.xml"));
    QString text = AnsiToUnicode(ReadFile(file));
    text.replace(QStringLiteral("40701/KRZD/00000001"),
                 QStringLiteral("40701234567890/KRZD/SECTION-OF-TWENTY-CH"));
    const QString longFile = m_dir.write(QStringLiteral("long2.xml"), UnicodeToAnsi(text));
    const int loaded = AddOrder(214, QStringLiteral("GF-3"));
    unloader->LoadFromFile(longFile, loaded, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select account || ':' || section from tax_orders where doc_id = %1").arg(loaded))
                  .toString(),
              QStringLiteral("407012345678:SECTION-OF-TWENTY"));
}

// A copy takes the body and the owners (under new ids) and never the order
// the source replaced.
TEST_F(GF652UnloaderTest, ACopyTakesBodyAndOwnersButNoRelatedOrder)
{
    const int source = AddTaxOrder();
    const int destination = AddOrder(214, QStringLiteral("GF-2"));
    unloader->CopyBody(source, destination);
    EXPECT_EQ(BodyRow(destination), BodyRow(source));
    EXPECT_EQ(Owners(destination), Owners(source));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tax_order_details d join tax_order_details s "
                                    "on s.tax_order_detail_id = d.tax_order_detail_id "
                                    "where d.doc_id = %1 and s.doc_id = %2")
                         .arg(destination)
                         .arg(source))
                  .toInt(),
              0);
    EXPECT_EQ(Related(destination), QString());
    EXPECT_FALSE(Related(source).isEmpty());
}

// The print file ends its document with the signer of the settings; a
// setting that is absent still leaves its element for the form.
TEST_F(GF652UnloaderTest, ThePrintFileEndsWithTheSigner)
{
    const int doc = AddTaxOrder();
    const struct
    {
        const char* name;
        const char* position;
        const char* footer;
    } cases[] = {
        {"Петров П. П.", "Главный специалист",
         "<Footer><Signer><Name>Петров П. П.</Name><Position>Главный специалист</Position></Signer></Footer>"},
        {"", "", "<Footer><Signer><Name/><Position/></Signer></Footer>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footer);
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QString::fromUtf8(c.name));
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QString::fromUtf8(c.position));
        const QString body = Body(Unload(doc, QStringLiteral("print.xml"), true));
        EXPECT_TRUE(body.endsWith(QStringLiteral("</GF652>") + QString::fromUtf8(c.footer)
                                  + QStringLiteral("</Document></GF652>")))
            << body.toStdString();
    }
    EXPECT_FALSE(Body(Unload(doc, QStringLiteral("exchange.xml"))).contains(QLatin1String("Footer")));
}

// The program's writer and loader find the order's converter; the file
// loads into the same rows and is written again as it was.
TEST_F(GF652UnloaderTest, TheProgramsWriterAndLoaderRoundTripTheOrder)
{
    const int doc = AddTaxOrder();
    const QString file = Written(doc);
    EXPECT_EQ(Body(file), Body(Unload(doc, QStringLiteral("direct.xml"))));
    EXPECT_EQ(SchemaVerdict(file, 21), QStringLiteral("(valid)"));
    const int loaded = LoadedAsNew(file);
    ASSERT_NE(loaded, doc);
    EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
    EXPECT_EQ(Owners(loaded), Owners(doc));
    EXPECT_EQ(Related(loaded), Related(doc));
    EXPECT_EQ(Body(Written(loaded, QStringLiteral("again.xml"))), Body(file));
}

// The registry gives the order's converter for its descriptor and for its
// files, whatever the letter case of the root and the form code.
TEST_F(GF652UnloaderTest, TheRegistryFindsTheConverterByDescriptorAndFile)
{
    std::unique_ptr<TCustomDocUnloader> found;
    ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("TAX_DISCLOSURE"), QStringLiteral("9"), 214, found));
    EXPECT_EQ(found->ClassName(), QStringLiteral("TGF652Unloader"));
    // the descriptor decides, not the type name: another format's name with
    // the request's descriptor finds the request's converter
    ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("GF652"), QStringLiteral("1"), 272, found));
    EXPECT_EQ(found->ClassName(), QStringLiteral("TAC023Unloader"));
    const struct
    {
        const char* body;
        bool mine;
    } cases[] = {
        {"<GF652><AppHdr><BizSvc>GF652</BizSvc></AppHdr></GF652>", true},
        {"<gf652><AppHdr><BizSvc>gf652</BizSvc></AppHdr></gf652>", true},
        {"<GF652><AppHdr><BizSvc>AC023</BizSvc></AppHdr></GF652>", false},
        {"<GF652><Document/></GF652>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(unloader->IsMyFile(m_dir.write(QStringLiteral("f.xml"), QByteArray(c.body))), c.mine);
    }
}
