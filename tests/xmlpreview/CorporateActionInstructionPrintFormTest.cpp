// The print forms of the corporate action instructions on the chain's
// database: the document manager writes the print unload of the instruction,
// transforms it with the form its descriptor links and renders the page to
// PDF.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/docs/DocumentWriterPort.h"

namespace {

// Prints two corporate action instructions through TDocManager and looks for their values in the
// text of the PDF. The fixture sets the signer, replaces the writer and previews ports until
// TearDown, and adds the two persons that AddInstructionOrder writes into the order. Each test
// then creates the order, inserts the instruction and its child rows under the returned document
// id, and calls Printed, which renders to the path set in SetUp and reads it back. The inserts
// must come before Printed, as the print takes its data from the database.
constexpr int kBeneficiaryOrder = 247;
constexpr int kTaxChangeOrder = 1147;

class CorporateActionInstructionPrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // The base SetUp may have skipped or failed; the steps below need what it prepares, so
        // they are left out then.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Сидорова С. С."));
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Главный бухгалтер"));
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        // One fixed path is enough because each test prints once; Printed reads the same path
        // back.
        m_previews.PdfFile = m_dir.file(QStringLiteral("instruction.pdf"));
        m_previousPreviews = SetXmlPreviews(&m_previews);
        // T57D and T57C are the codes AddInstructionOrder puts in deposit_c and contrag_c; T57C
        // also owns the account and section of the tax change test.
        Exec(QStringLiteral("insert into persons (person_code, short_name) values ('T57D', 'Депозитарий'), "
                            "('T57C', 'Участник')"));
    }
    void TearDown() override
    {
        // Both ports go back to what SetUp found before the base class tears down its part.
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    int AddInstructionOrder(int orderDescId, const QString& number)
    {
        const int doc = AddOrder(orderDescId, number);
        // Run after AddOrder, since it needs the id of the row that call made. Callers use the
        // same id as the doc_id of their instruction rows.
        Exec(QStringLiteral("update orders set deposit_c = 'T57D', contrag_c = 'T57C' where doc_id = %1").arg(doc));
        return doc;
    }

    // The text of the PDF the print of the document makes.
    QString Printed(int doc)
    {
        TDocManager manager;
        manager.ShowXMLPrintForm(doc, true);
        return PdfFlowText(m_previews.PdfFile);
    }

    // Lent to the previews port by address, so it has to live until TearDown has restored the
    // previous port.
    TRenderingPreviews m_previews;

private:
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(CorporateActionInstructionPrintFormTest, TheDisclosureInstructionPrintsItsBeneficiariesAndIntermediaries)
{
    const int doc = AddInstructionOrder(kBeneficiaryOrder, QStringLiteral("CA332-77"));
    Exec(QStringLiteral("insert into beneficiary_order (doc_id, outgoing_number, account, section, total_quantity, "
                        "action_type, reference, isin, option_number, option_type) values (%1, 'OUT-77', "
                        "'407010000001', '00000001', '150', 'DVCA', 'CA-REF-77', 'RU0009029540', '001', 'CASH')")
             .arg(doc));
    // The id is given explicitly as -1 so that the intermediary inserted next can name this
    // beneficiary as its parent.
    Exec(QStringLiteral("insert into beneficiary_order_beneficiaries (beneficiary_order_beneficiaries_id, doc_id, "
                        "quantity, beneficiary_code, beneficiary_name) values (-1, %1, '150', 'OWN1', 'Иванов Иван')")
             .arg(doc));
    // The first -1 is the row's own key, the second points to the beneficiary above; without the
    // link the intermediary would belong to the document only.
    Exec(QStringLiteral("insert into beneficiary_order_intermediaries (beneficiary_order_intermediaries_id, doc_id, "
                        "beneficiary_order_beneficiaries_id, intermediary_number, intermediary_code, intermediary_name) "
                        "values (-1, %1, -1, '1', 'INT1', 'Брокер Один')")
             .arg(doc));
    const QString text = Printed(doc);
    ASSERT_FALSE(text.isEmpty());
    // Account and section are stored in separate columns but expected as one string with KRZD
    // between them, a part that none of this test's inserts contains.
    for (const char* expected : {"CA332-77", "OUT-77", "CA-REF-77", "RU0009029540", "407010000001/KRZD/00000001",
                                 "OWN1", "Иванов Иван", "INT1", "Брокер Один"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
}

TEST_F(CorporateActionInstructionPrintFormTest, TheTaxChangePrintsItsSectionTypeAndTheQuantityInWords)
{
    // The description expected on the page stands only here. The order row holds just account and
    // section codes, so the name is reached through the sections row, whose section_type T57 leads
    // to this one.
    Exec(QStringLiteral("insert into section_types (section_type, description) values ('T57', 'Основной раздел')"));
    Exec(QStringLiteral("insert into accounts (account_code, person_code) values ('T57407010001', 'T57C')"));
    Exec(QStringLiteral("insert into sections (person_code, account_code, section_code, section_type) values "
                        "('T57C', 'T57407010001', 'T5700000001', 'T57')"));
    const int doc = AddInstructionOrder(kTaxChangeOrder, QStringLiteral("CA334-77"));
    // The quantity 21 is expected in words as "двадцать одна", which covers a compound number and
    // the feminine ending that agrees with "бумага".
    Exec(QStringLiteral("insert into tax_deduction_change_order (doc_id, outgoing_number, account, section, action_type, "
                        "reference, isin, option_number, option_type, securities_quantity, old_beneficiary_code, "
                        "old_withholding_tax_rate, new_beneficiary_code, new_withholding_tax_rate) values "
                        "(%1, 'OUT-78', 'T57407010001', 'T5700000001', 'DVCA', 'CA-REF-78', 'RU0009029540', 'UNSO', "
                        "'CASH', 21, 'OLD1', 30, 'NEW1', 10)")
             .arg(doc));
    // Names no beneficiary, unlike the disclosure test: here the intermediary hangs on the
    // document directly, and is expected as number, code and name in one row.
    Exec(QStringLiteral("insert into beneficiary_order_intermediaries (beneficiary_order_intermediaries_id, doc_id, "
                        "intermediary_number, intermediary_code, intermediary_name) values (-1, %1, '1', 'INT-9', "
                        "'Посредник Девять')")
             .arg(doc));
    const QString text = Printed(doc);
    // An empty text would make every check below fail, so the test stops here with a single
    // failure.
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected :
         {"Поручение на изменение ранее предоставленного налогового вычета", "Исходящий номер OUT-78",
          "Номер счета депо T57407010001", "Тип раздела Основной раздел", "Номер опции UNSO",
          "Количество ценных бумаг прописью двадцать одна", "Код нового бенефициара NEW1",
          "Посредник 1 INT-9 Посредник Девять", "Главный бухгалтер", "Сидорова С. С."})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
}

} // namespace
