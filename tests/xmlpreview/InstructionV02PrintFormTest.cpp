// The print of the second-edition instruction to deliver on the chain's
// database: a document made of rows, written by the unloader of its format
// version, checked against its version's schema, shown by the document
// manager with the form the closing step loaded for its descriptor, and the
// page rendered to PDF.

#include "PrintFormTestSupport.h"

#include "documents/manager/DocManager.h"

class InstructionV02PrintFormTest : public PrintFormTest
{
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 600 and sql_type = 'XML'"));
        Bound(QStringLiteral("update xml_templates set xml_template = 'doc_unloader' "
                             "where xml_template_name = 'INSTRUCTION_TO_DELIVER_V02'"));
    }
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
    EXPECT_EQ(m_check.Checks, 1);

    const QString text = PdfFlowText(m_previews.PdfFile);
    for (const char* row :
         {"Передаточное распоряжение по лицевому счету номинального держателя центрального депозитария",
          "Версия формата FCDR_13_01", "Вид обременения COLO Залог", "Вид обременения BLOK Арест", "Обременение",
          "Ограничения Без права голоса", "Счет залогодержателя P-1 ORG1", "Залогодержатель ООО «Залогодержатель»",
          "Тип лица LEGL", "Полное наименование (Ф.И.О.) ООО «Продавец»", "Количество ценных бумаг (шт.) 1500.5"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(row)));
}
