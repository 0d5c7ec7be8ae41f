// The print forms of the orders to the bank depository on the chain's
// database: a delivery order read from its file by its converter, shown by the
// document manager with the descriptor's form and rendered to PDF; the form
// "in XML" lays the same file out as a tree.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/ports/XSDContainer.h"
#include "documents/ports/XsdFileCheck.h"
#include "documents/ports/XmlPreviews.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/bankedition/FMQOrderUnloaders.h"
#include "xml/XMLDocHelper.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "xml/preview/Html2Pdf.h"

#include <QFileInfo>
#include <QTextDocument>

namespace {

// Prints a delivery order to PDF in two ways and looks for its values in the result. AddDelivery
// creates the document row, writes the order's XML to a file and lets the converter registered for
// its type load it. One test then goes through the document manager, which reaches the preview,
// the schemas and the schema check through global ports; the other writes the data file itself and
// applies the stored template to it. The small port classes here serve the first path, and the
// fixture installs them before each test and puts the former ones back afterwards.
class TFormatSchemas_FMQPrintFormTest final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId& format, const QString& fileName, bool) override
    {
        // The caller's last argument is ignored and true is passed in its place; the schema is
        // chosen by the format's document version and id together.
        GetXSDContainer().CopyByFormat(format.UseDocVersion, format.Id, fileName, true);
    }
};

class TSchemaCheck_FMQPrintFormTest final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString& fileName, const QString& xsdFileName) override
    {
        // The reason is recorded as a test failure first, because the exception may be reported
        // further up in other words. Rethrowing keeps the print from going on with data that did
        // not pass.
        try {
            ::CheckXMLFileAgainstXSD(fileName, xsdFileName);
        } catch (const EValidateErorr& e) {
            ADD_FAILURE() << "the print data does not pass its schema: " << e.Reason.toStdString();
            throw;
        }
    }
};

// Reports zero and leaves the XML node untouched, so the print data gains no check results.
class TNoCheckResults_FMQPrintFormTest final : public IRegistrarDocErrors
{
public:
    int WriteTo(int, const QString&, TXMLDocHelper&, _xmlNode*) override { return 0; }
};

// Has no XML declaration, because AddDelivery puts one in front when it converts the text. The
// values come back in the expectations: 1500 units with the fraction 1 over 3 print as "1500 1/3",
// and the settlement time 2013-05-14T00:00:00.0Z prints as its date alone. The number X is not the
// one expected in the title, which carries the number set on the document row.
const char* const kDelivery =
    "<INSTRUCTION_TO_DELIVER_DEPO><version>1.2</version><header><doc_num>X</doc_num><doc_date><date>2024-05-17</date>"
    "</doc_date></header><form_code>ПР-02</form_code><settlement_transaction_type>OWNE</settlement_transaction_type>"
    "<account_dtls><account_id><id>ACC-77</id><scheme_name>RUIC</scheme_name></account_id><account_type>01"
    "</account_type></account_dtls><account_holder><id><id>7700000001</id></id><name>ООО «Продавец»</name>"
    "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>OGRN"
    "</entity_reg_doc_type_code></reg_doc_type><reg_num>1027700000001</reg_num></entity_reg_dtls></account_holder>"
    "<trade_info><common_reference>TR-9</common_reference><settlement_date>2013-05-14T00:00:00.0Z</settlement_date>"
    "</trade_info><transaction><transaction_type>DELI</transaction_type><security><security_name>Газпром ао"
    "</security_name><state_reg_num>1-02-00028-A</state_reg_num></security><quantity><units>1500</units><fraction>"
    "<numerator>1</numerator><denominator>3</denominator></fraction></quantity><settlement_parties><contragent>"
    "<account_dtls><account_id><id>ACC-2</id></account_id></account_dtls><party_contragent><name>Иванов Иван</name>"
    "<individual_or_entity>INDV</individual_or_entity></party_contragent></contragent></settlement_parties>"
    "<based_info><contract_type><contract_code>BYSA</contract_code></contract_type><doc_num>D-1</doc_num>"
    "<doc_date>2024-01-15</doc_date></based_info></transaction></INSTRUCTION_TO_DELIVER_DEPO>";

class FMQPrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so its
        // state has to be asked for before anything is installed.
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TUnloaderHooks hooks;
        // The four makers are filed under a registration name, and Apply works them into the
        // registration table from which the collection is built.
        hooks.Fill(QStringLiteral("RegisterFMQUnloaders"),
                   {MakeUnloader<TFMQ01Unloader>, MakeUnloader<TFMQ02Unloader>, MakeUnloader<TFMQ03Unloader>,
                    MakeUnloader<TFMQ04Unloader>});
        m_registry = std::make_unique<TUnloaderCollection>(hooks.Apply(UnloaderRegistrationTable()));
        m_previousUnloaders = SetDocToXMLUnloaders(m_registry.get());
        // The setter hands back the writer it replaces, so setting null first is how the former
        // one is kept; InstallDocumentWriterPort then puts the program's writer in place.
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        // From here on the ports hold addresses of this fixture's members, so they must be
        // replaced before the fixture is destroyed.
        m_previousPreviews = SetXmlPreviews(&m_previews);
        m_previousSchemas = SetXSDContainer(&m_schemas);
        m_previousCheck = SetXsdFileCheck(&m_check);
        m_previousResults = SetRegistrarDocErrors(&m_results);
    }
    void TearDown() override
    {
        // The registry exists only if SetUp got as far as installing the ports. Without this test
        // a skipped run would overwrite the global ports with the null pointers the members start
        // with. The ports go back in reverse order, while the registry they refer to is still
        // alive.
        if (m_registry) {
            SetRegistrarDocErrors(m_previousResults);
            SetXsdFileCheck(m_previousCheck);
            SetXSDContainer(m_previousSchemas);
            SetXmlPreviews(m_previousPreviews);
            SetDocumentWriter(m_previousWriter);
            SetDocToXMLUnloaders(m_previousUnloaders);
        }
        CountersXmlDocsTest::TearDown();
    }

    // A delivery order read from the file by its converter; its id.
    int AddDelivery()
    {
        int version = 0;
        const int doc = AddTranzit(303, &version);
        // The number is made from the id, so document 12 becomes FMQ-12 and each title can be
        // matched to its own document.
        Bound(QStringLiteral("update documents set doc_num = 'FMQ-' || doc_id, doc_date = timestamp '2024-05-17 00:00:00' "
                             "where doc_id = ?"),
              {doc});
        // The declaration names Windows-1251, so the body is converted from UTF-8 to match;
        // otherwise the Cyrillic names would be read wrongly.
        const QString file = m_dir.write(QStringLiteral("in-%1.xml").arg(doc),
                                         QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                                             + UnicodeToAnsi(QString::fromUtf8(kDelivery)));
        std::unique_ptr<TCustomDocUnloader> converter;
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a
        // value.
        EXPECT_TRUE(m_registry->FindByOrderType(303, converter));
        converter->LoadFromFile(file, doc, version);
        return doc;
    }

    static QString PageText(const QString& html)
    {
        // Laying the HTML out as a document drops the tags, and simplified() turns line ends and
        // runs of blanks into single blanks, so phrases can be searched regardless of markup.
        QTextDocument page;
        page.setHtml(html);
        return page.toPlainText().simplified();
    }

    TRenderingPreviews m_previews;
    std::unique_ptr<TUnloaderCollection> m_registry;

private:
    // The former ports, meaningful only once SetUp has run to its end.
    const TUnloaderCollection* m_previousUnloaders = nullptr;
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
    IXSDContainer* m_previousSchemas = nullptr;
    IXsdFileCheck* m_previousCheck = nullptr;
    IRegistrarDocErrors* m_previousResults = nullptr;
    TFormatSchemas_FMQPrintFormTest m_schemas;
    TSchemaCheck_FMQPrintFormTest m_check;
    TNoCheckResults_FMQPrintFormTest m_results;
};

} // namespace

// The delivery order prints its account, its security and its counterparty
// under the captions of its page.
TEST_F(FMQPrintFormTest, ADeliveryOrderPrintsItsAccountSecurityAndCounterparty)
{
    const int doc = AddDelivery();
    // Has to be set before the manager is called, as the PDF is read back from this path.
    m_previews.PdfFile = m_dir.file(QStringLiteral("delivery.pdf"));
    TDocManager manager;
    // Comparing the error's text, and not a flag, puts the actual message into the failure.
    ASSERT_EQ(ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); }), QStringLiteral("(no error)"));
    EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("style_def.css"))) << m_previews.Files.join(u' ').toStdString();
    const QString caption = QStringLiteral("Поручение депо на списание/ снятие с хранения/ учета ЦБ");
    EXPECT_TRUE(m_previews.Html.contains(QStringLiteral("<title>%1 № FMQ-%2</title>").arg(caption).arg(doc)))
        << m_previews.Html.left(800).toStdString();
    const QString pdf = PdfFlowText(m_previews.PdfFile);
    ASSERT_FALSE(pdf.isEmpty());
    // The caption must come first, with no other text printed ahead of it.
    EXPECT_TRUE(pdf.startsWith(caption)) << pdf.toStdString();
    for (const char* row : {"Счет депо ACC-77", "Рег. номер 1-02-00028-A", "Наименование Иванов Иван",
                            "Количество ЦБ (в шт) 1500 1/3", "Дата рачетов 2013-05-14", "BYSA", "D-1"})
        EXPECT_TRUE(ShowsText(pdf, QString::fromUtf8(row))) << row;
    // Absent captions are looked for in the page's HTML text, so the PDF's line layout plays no
    // part in the result.
    const QString page = PageText(m_previews.Html);
    for (const char* absent : {"Залогодержатель", "Инициатор операции", "Дополнительная информация"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(absent))) << absent;
}

// The form "in XML" shows the order's file as a tree of its elements.
TEST_F(FMQPrintFormTest, TheFormInXmlShowsTheFileAsATree)
{
    const int doc = AddDelivery();
    const QString data = m_dir.file(QStringLiteral("print.xml"));
    // The format name "XML" asks for the data of the tree form; the document manager takes no part
    // in this test.
    DocToXMLFile(doc, data, false, QStringLiteral("XML"));
    const QByteArray form =
        Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = 3001")).toByteArray();
    // A missing or empty template ends the test here, before the transformation could fail less
    // clearly.
    ASSERT_TRUE(form.startsWith("<?xml")) << form.left(80).toStdString();
    const QString xsl = m_dir.write(QStringLiteral("form.xsl"), form);
    // The style sheet goes into the same folder as form.xsl, because that folder is what Render is
    // given to resolve the page's files.
    m_dir.write(QStringLiteral("style_def.css"),
                Bound(QStringLiteral("select css_template from rpt_templates where print_form_id = 3001")).toByteArray());
    TXMLDocHelper xml;
    xml.LoadFromFile(data, true);
    const QString html = xml.TransformWithXSL(xsl);
    const QString pdf = m_dir.file(QStringLiteral("tree.pdf"));
    TRenderingPreviews::Render(html, QFileInfo(xsl).absolutePath(), pdf);
    const QString text = PdfFlowText(pdf);
    // The tags themselves are expected as visible text. The source has no blank between these two
    // elements, so the one expected here comes from the tree placing them apart.
    EXPECT_TRUE(ShowsText(text, QStringLiteral("<INSTRUCTION_TO_DELIVER_DEPO> <version>1.2</version>"))) << text.toStdString();
    EXPECT_TRUE(ShowsText(text, QStringLiteral("<account_id> <id>ACC-77</id>"))) << text.toStdString();
    EXPECT_TRUE(ShowsText(text, QStringLiteral("<state_reg_num>1-02-00028-A</state_reg_num>"))) << text.toStdString();
}
