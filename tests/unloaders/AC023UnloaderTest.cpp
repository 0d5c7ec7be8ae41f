#include "../xmldocs/XmlDocsTestSupport.h"

#include "core/settings/ParamStores.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/iso/AC023Unloader.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

namespace {

const char* const kVerifiedParty = "<PtyAndAcctId><Pty><Id><OrgId><Othr><Id>1027700000002</Id><Issr>OGRN</Issr>";

} // namespace

class AC023UnloaderTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into persons (person_code, short_name) values ('T56D', 'Депозитарий'), "
                            "('T56C', 'Участник')"));
    }

    // A request of the participant T56C to the depository T56D with its body
    // and a related order; its document id.
    int AddRequest(const QString& number = QStringLiteral("AC-1"))
    {
        const int doc = AddOrder(272, number);
        Exec(QStringLiteral("update orders set deposit_c = 'T56D', contrag_c = 'T56C' where doc_id = %1").arg(doc));
        Exec(QStringLiteral("insert into iso_ident_verification_request (doc_id, recipient, registration_num, doc_type, "
                            "LEI_code, decl_organization_name, create_date, contact_FIO, contact_tel, "
                            "contact_mobile_tel, contact_fax, contact_email, contact_add_info) values (%1, "
                            "'NDC000000000', '1027700000002', 'OGRN', '253400V1H6ART1UQ0N98', 'ООО «Ромашка» & К', "
                            "timestamp '2024-03-05 14:30:45', 'Сидоров С. С.', '+7-4950000001', '+7-9000000002', "
                            "'+7-4950000003', 'a@b.ru', 'доб. 5')")
                 .arg(doc));
        Exec(QStringLiteral("insert into iso_ident_verif_related_orders (doc_id, deposit_c, contrag_c, contr_d_id, "
                            "iso_notify_type, order_type_id, createdate) values (%1, 'T56D', 'T56C', 'AC-0', "
                            "'acmt.023.001.02', 'AC023', timestamp '2024-02-01 12:00:00')")
                 .arg(doc));
        return doc;
    }

    QString Unload(int doc, const QString& name)
    {
        const QString file = m_dir.file(name);
        unloader->UnloadToFile(doc, file, false);
        return file;
    }

    // The body and the related order as texts, to compare two documents.
    QString BodyRow(int doc)
    {
        return Scalar(QStringLiteral("select row(recipient, registration_num, doc_type, LEI_code, "
                                     "decl_organization_name, create_date, contact_FIO, contact_tel, contact_mobile_tel, "
                                     "contact_fax, contact_email, contact_add_info)::text "
                                     "from iso_ident_verification_request where doc_id = %1")
                          .arg(doc))
            .toString();
    }
    QString Related(int doc) { return RelatedOrderRows("iso_ident_verif_related_orders", doc); }

    std::unique_ptr<TCustomDocUnloader> unloader = MakeUnloader<TAC023Unloader>(UnloaderCollection().Items(74));
};

// The exchange file: the header in UTC with milliseconds, the assignment's
// time to the second without zone, the message id the document's number and
// the registration pair written twice.
TEST_F(AC023UnloaderTest, TheExchangeFileHoldsTheRequestInItsSchemasOrder)
{
    ASSERT_EQ(unloader->ClassName(), QStringLiteral("TAC023Unloader"));
    const int doc = AddRequest();
    // the fraction of a second is not written
    Exec(QStringLiteral("update iso_ident_verification_request set create_date = timestamp '2024-03-05 14:30:45.678' "
                        "where doc_id = %1")
             .arg(doc));
    const QString expected =
        QStringLiteral(
            "<IdentificationVerificationRequest><AppHdr>"
            "<Fr><OrgId><Nm>Участник</Nm><Id><OrgId><Othr><Id>T56C</Id></Othr></OrgId></Id></OrgId></Fr>"
            "<To><OrgId><Nm>Депозитарий</Nm><Id><OrgId><Othr><Id>T56D</Id></Othr></OrgId></Id></OrgId></To>"
            "<BizMsgIdr>AC-1</BizMsgIdr><MsgDefIdr>acmt.023.001.02</MsgDefIdr><BizSvc>AC023</BizSvc>"
            "<CreDt>%1</CreDt>"
            "<Rltd><Fr><OrgId><Id><OrgId><Othr><Id>T56C</Id></Othr></OrgId></Id></OrgId></Fr>"
            "<To><OrgId><Id><OrgId><Othr><Id>T56D</Id></Othr></OrgId></Id></OrgId></To>"
            "<BizMsgIdr>AC-0</BizMsgIdr><MsgDefIdr>acmt.023.001.02</MsgDefIdr><BizSvc>AC023</BizSvc>"
            "<CreDt>%2</CreDt>"
            "</Rltd></AppHdr>"
            "<Document><IdVrfctnReq><Assgnmt><MsgId>AC-1</MsgId><CreDtTm>2024-03-05T14:30:45</CreDtTm>"
            "<Assgnr><Pty><Id><OrgId><Othr><Id>1027700000002</Id><Issr>OGRN</Issr></Othr></OrgId></Id>"
            "<CtctDtls><Nm>Сидоров С. С.</Nm><PhneNb>+7-4950000001</PhneNb><MobNb>+7-9000000002</MobNb>"
            "<FaxNb>+7-4950000003</FaxNb><EmailAdr>a@b.ru</EmailAdr><Othr>доб. 5</Othr></CtctDtls></Pty></Assgnr>"
            "<Assgne><Pty><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></Pty></Assgne></Assgnmt>"
            "<Vrfctn><Id>253400V1H6ART1UQ0N98</Id>"
            "<PtyAndAcctId><Pty><Id><OrgId><Othr><Id>1027700000002</Id><Issr>OGRN</Issr></Othr></OrgId></Id></Pty>"
            "</PtyAndAcctId></Vrfctn>"
            "<SplmtryData><Envlp><XtnsnDt><FullLglNm>ООО «Ромашка» &amp; К</FullLglNm></XtnsnDt></Envlp>"
            "</SplmtryData></IdVrfctnReq></Document></IdentificationVerificationRequest>")
            .arg(Utc("2024-03-01 00:00:00"), Utc("2024-02-01 12:00:00"));
    EXPECT_EQ(Body(Unload(doc, QStringLiteral("ac023.xml"))), expected);
}

// Without the document's number there is no message id, in the header nor
// in the assignment; the message requires one, so such a file is refused
// before it could be sent.
TEST_F(AC023UnloaderTest, ARequestWithoutItsNumberHasNoMessageId)
{
    const int doc = AddRequest();
    Exec(QStringLiteral("update orders set contr_d_id = null where doc_id = %1").arg(doc));
    const QString file = Unload(doc, QStringLiteral("ac023.xml"));
    EXPECT_TRUE(SchemaVerdict(file, 43).contains(QLatin1String("MsgId"))) << SchemaVerdict(file, 43).toStdString();
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QLatin1String("<Assgnmt><CreDtTm>2024-03-05T14:30:45</CreDtTm><Assgnr>")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QLatin1String("<MsgId>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QLatin1String("</OrgId></To><MsgDefIdr>"))) << body.toStdString();
}

// Loading keeps the assigner's registration pair; the pair under
// verification is the same pair written again and is not read.
TEST_F(AC023UnloaderTest, LoadingReadsTheRegistrationFromTheAssignerOnly)
{
    const int doc = AddRequest();
    QString text = AnsiToUnicode(ReadFile(Unload(doc, QStringLiteral("ac023.xml"))));
    ASSERT_TRUE(text.contains(QLatin1String(kVerifiedParty)));
    text.replace(QLatin1String(kVerifiedParty),
                 QStringLiteral("<PtyAndAcctId><Pty><Id><OrgId><Othr><Id>9999999999999</Id><Issr>INNN</Issr>"));
    const QString file = m_dir.write(QStringLiteral("other.xml"), UnicodeToAnsi(text));
    const int loaded = AddOrder(272, QStringLiteral("AC-2"));
    unloader->LoadFromFile(file, loaded, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select registration_num || '/' || doc_type from iso_ident_verification_request "
                                    "where doc_id = %1")
                         .arg(loaded))
                  .toString(),
              QStringLiteral("1027700000002/OGRN"));
    EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
    EXPECT_EQ(Related(loaded), Related(doc));
}

// A copy takes the body and never the related order.
TEST_F(AC023UnloaderTest, ACopyTakesTheBodyButNoRelatedOrder)
{
    const int source = AddRequest();
    const int destination = AddOrder(272, QStringLiteral("AC-2"));
    unloader->CopyBody(source, destination);
    EXPECT_EQ(BodyRow(destination), BodyRow(source));
    EXPECT_EQ(Related(destination), QString());
    EXPECT_FALSE(Related(source).isEmpty());
}

// The program's writer and loader find the request's converter; the file
// loads into the same rows and is written again as it was.
TEST_F(AC023UnloaderTest, TheProgramsWriterAndLoaderRoundTripTheRequest)
{
    const int doc = AddRequest();
    const QString file = Written(doc);
    EXPECT_EQ(Body(file), Body(Unload(doc, QStringLiteral("direct.xml"))));
    EXPECT_EQ(SchemaVerdict(file, 43), QStringLiteral("(valid)"));
    const int loaded = LoadedAsNew(file);
    ASSERT_NE(loaded, doc);
    EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
    EXPECT_EQ(Related(loaded), Related(doc));
    EXPECT_EQ(Body(Written(loaded, QStringLiteral("again.xml"))), Body(file));
}

// The registry gives the request's converter for its descriptor and for its
// files, whatever the letter case of the root and the form code.
TEST_F(AC023UnloaderTest, TheRegistryFindsTheConverterByDescriptorAndFile)
{
    std::unique_ptr<TCustomDocUnloader> found;
    ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("GF652"), QStringLiteral("1"), 272, found));
    EXPECT_EQ(found->ClassName(), QStringLiteral("TAC023Unloader"));
    const struct
    {
        const char* body;
        bool mine;
    } cases[] = {
        {"<IdentificationVerificationRequest><AppHdr><BizSvc>AC023</BizSvc></AppHdr>"
         "</IdentificationVerificationRequest>",
         true},
        {"<IDENTIFICATIONVERIFICATIONREQUEST><AppHdr><BizSvc>ac023</BizSvc></AppHdr>"
         "</IDENTIFICATIONVERIFICATIONREQUEST>",
         true},
        {"<GF652><AppHdr><BizSvc>AC023</BizSvc></AppHdr></GF652>", false},
        {"<IdentificationVerificationRequest><Document/></IdentificationVerificationRequest>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(unloader->IsMyFile(m_dir.write(QStringLiteral("f.xml"), QByteArray(c.body))), c.mine);
    }
}
