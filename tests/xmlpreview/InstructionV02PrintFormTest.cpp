// The print of the second-edition instruction to deliver on the chain's
// database: a document made of rows, written by the unloader of its format
// version, checked against its version's schema, shown by the document
// manager with the form the closing step loaded for its descriptor, and the
// page rendered to PDF.

#include "../unloaders/ReestrTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/ports/XSDContainer.h"
#include "documents/ports/XsdFileCheck.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

namespace {

// The document's own schema, as the program gives it.
class TStoredSchemas final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId& format, const QString& fileName, bool) override
    {
        GetXSDContainer().CopyByFormat(format.UseDocVersion, format.Id, fileName, true);
    }
};

class TSchemaCheck final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString& fileName, const QString& xsdFileName) override
    {
        ::CheckXMLFileAgainstXSD(fileName, xsdFileName);
        ++Checked;
    }
    int Checked = 0;
};

class TNoCheckResults final : public IRegistrarDocErrors
{
public:
    int WriteTo(int, const QString&, TXMLDocHelper&, _xmlNode*) override { return 0; }
};

} // namespace

class InstructionV02PrintFormTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 600 and sql_type = 'XML'"));
        Bound(QStringLiteral("update xml_templates set xml_template = 'doc_unloader' "
                             "where xml_template_name = 'INSTRUCTION_TO_DELIVER_V02'"));
        QDir().mkpath(m_dir.file(QStringLiteral("temp")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("temp")));
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previousPreviews = SetXmlPreviews(&m_previews);
        m_previousSchemas = SetXSDContainer(&m_schemas);
        m_previousCheck = SetXsdFileCheck(&m_check);
        m_previousResults = SetRegistrarDocErrors(&m_results);
    }
    void TearDown() override
    {
        SetRegistrarDocErrors(m_previousResults);
        SetXsdFileCheck(m_previousCheck);
        SetXSDContainer(m_previousSchemas);
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        ReestrTest::TearDown();
    }

    TRenderingPreviews m_previews;
    TSchemaCheck m_check;

private:
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
    TStoredSchemas m_schemas;
    IXSDContainer* m_previousSchemas = nullptr;
    IXsdFileCheck* m_previousCheck = nullptr;
    TNoCheckResults m_results;
    IRegistrarDocErrors* m_previousResults = nullptr;
};

TEST_F(InstructionV02PrintFormTest, TheInstructionPrintsItsCaptionAndItsEncumbrances)
{
    const int docVersion = Bound(QStringLiteral("select coalesce(min(dv.doc_version_id), 0) from doc_versions dv "
                                                "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id "
                                                "where dv.order_desc_id = 600 and xs.version = 'FCDR_13_01'"))
                               .toInt();
    ASSERT_GT(docVersion, 0);
    int version = 0;
    const int doc = AddRegistrarDoc(600, docVersion, version);
    FillInstruction(version);
    Bound(QStringLiteral("insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code, block_type_narrative, "
                         "restrictions, code, organization, person_name, individual_or_entity) values "
                         "(?, ?, 'COLO', 'Залог', 'Без права голоса', 'P-1', 'ORG1', 'ООО «Залогодержатель»', 'LEGL'), "
                         "(?, ?, 'BLOK', 'Арест', null, null, null, null, null)"),
          {version, ++m_nextId, version, ++m_nextId});
    m_previews.PdfFile = m_dir.file(QStringLiteral("v02.pdf"));
    TDocManager manager;
    ASSERT_EQ(ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); }), QStringLiteral("(no error)"));
    EXPECT_EQ(m_check.Checked, 1);

    const QString text = PdfText(m_previews.PdfFile).simplified();
    for (const char* row :
         {"Передаточное распоряжение по лицевому счету номинального держателя центрального депозитария",
          "Версия формата FCDR_13_01", "Вид обременения COLO Залог", "Вид обременения BLOK Арест", "Обременение",
          "Ограничения Без права голоса", "Счет залогодержателя P-1 ORG1", "Залогодержатель ООО «Залогодержатель»",
          "Тип лица LEGL", "Полное наименование (Ф.И.О.) ООО «Продавец»", "Количество ценных бумаг (шт.) 1500.5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << row << "\n" << text.toStdString();
}
