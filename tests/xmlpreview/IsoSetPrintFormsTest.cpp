// The print forms of the older ISO 20022 format sets: a document stored with
// a message version of set 1.0, 2.0 or 3.0 prints through its set's one form
// with its type's caption and its values.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "updatelib/UpdateContext.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/XMLDocHelper.h"
#include "xml/preview/HtmlPrinting.h"
#include "xml/preview/PreviewEntries.h"

#include <QPrinter>

namespace {

// One message for each of three older format sets is stored, printed without a window into a PDF,
// and looked for in the text of that PDF. The messages share this header and differ in root
// element, definition, service and body. Two are stored as orders with their message version in
// the row; the third comes in through the file loader and is given its version afterwards. All
// three have their version before the first one is printed.
const char kHeader[] =
    "<AppHdr><Fr><OrgId><Id><OrgId><Othr><Id>MC0001200000</Id></Othr></OrgId></Id></OrgId></Fr>"
    "<To><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></OrgId></To>"
    "<BizMsgIdr>%1</BizMsgIdr><MsgDefIdr>%2</MsgDefIdr><BizSvc>%3</BizSvc><CreDt>2024-05-20T08:00:00Z</CreDt></AppHdr>";

QString Message(const char* root, const char* number, const char* definition, const char* service, const char* body)
{
    // The root name fills both the opening and the closing tag. The three texts go in with a
    // single call of arg, which replaces in one pass, so a percent sign followed by a digit inside
    // the header or body would not be taken for a place marker.
    return QStringLiteral("<%1>%2<Document>%3</Document></%1>")
        .arg(QLatin1String(root),
             QString::fromLatin1(kHeader).arg(QLatin1String(number), QLatin1String(definition), QLatin1String(service)),
             QString::fromUtf8(body));
}

class IsoSetPrintFormsTest : public CountersXmlDocsTest
{
protected:
    // An order of the type stored with the message version given, its message as its source.
    int StoredOrder(const char* type, int descriptor, int version, const QString& xml)
    {
        // The document comes first because the order row carries its id, and the message is then
        // loaded for that same id.
        const int doc = AddDocument(QStringLiteral("ORDER"));
        Bound(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id) values (?, ?, ?)"),
              {doc, descriptor, version});
        TXMLDocHelper helper;
        helper.LoadFromString(xml);
        // The message is already parsed at this point, so only its loading into the database runs
        // inside the transaction.
        InThreadTransaction([&] { LoadISONotificationFromXML(QLatin1String(type), helper, doc); });
        return doc;
    }

    // The document printed as the preview prints without its window: the PDF's text.
    QString Printed(const char* type, int doc)
    {
        // Naming the file after the type keeps the PDFs of the three cases apart.
        const QString pdf = m_dir.file(QStringLiteral("%1.pdf").arg(QLatin1String(type)));
        const TPrinterFactory previous = SetPreviewPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        ShowISODocumentPreview(QLatin1String(type), doc, false);
        // The factory holds a reference to the local pdf, so it must not stay set after this
        // method returns.
        SetPreviewPrinterFactory(previous);
        return PdfText(pdf);
    }
};

TEST_F(IsoSetPrintFormsTest, ADocumentOfAnOlderSetPrintsThroughItsSetsFormWithItsCaptionAndValues)
{
    // The chain loaded each set's form into its row.
    const struct
    {
        int form;
        const char* resource;
    } forms[] = {{54, "printforms/FORMS_ISO_20022_v1_0"},
                 {151, "printforms/FORMS_ISO_20022_v2_0"},
                 {158, "printforms/FORMS_ISO_20022_v3_0"}};
    // Comparing the stored bytes with the resource first shows whether a later failure comes from
    // the form in the database or from printing.
    for (const auto& f : forms)
        EXPECT_EQ(Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = ?"), {f.form}).toByteArray(),
                  LoadResourceBytes(QLatin1String(f.resource)))
            << f.resource;

    const int instruction = StoredOrder(
        "CA041", 163, 187,
        Message("MeetingInstruction", "BM-41", "seev.004.001.02", "CA041",
                "<MtgInstr><Id><Id>MI-41</Id></Id><MtgRef><MtgId>MTG-41</MtgId><Tp>GMET</Tp></MtgRef>"
                "<SctyId><Id><ISIN>RU0009029540</ISIN></Id></SctyId></MtgInstr>"));
    const int corporateAction = StoredOrder(
        "CA331", 212, 176,
        Message("CorporateActionInstruction", "BM-331", "seev.033.001.03", "CA331",
                "<CorpActnInstr><CorpActnGnlInf><CorpActnEvtId>CA-331-REF</CorpActnEvtId><EvtTp><Cd>DVCA</Cd></EvtTp>"
                "</CorpActnGnlInf><AcctDtls><SfkpgAcct>ACC-331</SfkpgAcct></AcctDtls></CorpActnInstr>"));
    const QString notificationFile = m_dir.write(
        QStringLiteral("2SEEV031.xml"),
        Message("CorporateActionNotification", "BM-31", "seev.031.001.03", "NDC-ISO",
                "<CorpActnNtfctn><NtfctnGnlInf><NtfctnTp>NEWM</NtfctnTp></NtfctnGnlInf><CorpActnGnlInf>"
                "<CorpActnEvtId>CANO-31</CorpActnEvtId><EvtTp><Cd>MEET</Cd></EvtTp></CorpActnGnlInf></CorpActnNtfctn>")
            .toUtf8());
    const int notification = LoadDocFromXMLFile(notificationFile, false, TDocStatus::dsUnknown, QStringLiteral("2SEEV031"));
    // The loader is given no message version, so the row is set to 178 here, before the document
    // is printed.
    Bound(QStringLiteral("update tranzit_docs set doc_version_id = 178 where doc_id = ?"), {notification});

    const struct
    {
        const char* type;
        int doc;
        const char* caption;
        // The caption alone would not tell which set's form was used; the format number printed
        // with it does.
        const char* set;
        // Each value is taken from the message body and not from the header, as MTG-41 is from
        // MtgId, so finding it shows that the body reached the page.
        const char* value;
    } cases[] = {
        {"CA041", instruction, "Документ о голосовании", "формат 1.0", "MTG-41"},
        {"CA331", corporateAction, "Инструкция по КД", "формат 2.0", "CA-331-REF"},
        {"2SEEV031", notification, "Уведомление о проведении КД (CANO)", "формат 3.0", "CANO-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString text = Printed(c.type, c.doc);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.caption))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.set))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.value))) << text.toStdString();
    }
}

} // namespace
