// The print forms of the orders 18/PAR, 93, 94 and 97 on the chain's database:
// the document manager writes each order's print data (the converter's print
// file for 18/PAR and 97, the print template over its statement for 93 and 94) and
// the order's form that the closing step loaded turns it into the page,
// rendered to PDF.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/docs/DocumentWriterPort.h"

namespace {

// Prints four kinds of order through TDocManager and compares the text of each PDF with the
// captions and values expected for that order. For the length of a test the fixture replaces the
// document writer and the previews port; the latter becomes its own TRenderingPreviews, which
// renders to the path held in PdfFile. The one test walks a table of cases: it adds an order,
// fills that order's tables by SQL, sets PdfFile, prints, and reads the file back with
// PdfFlowText. Rows and path must both be in place before the print.
class BatchOrderPrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // A skip or fatal failure in the base SetUp does not leave this function by itself, so it
        // is tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The signer's name and post are expected at the foot of forms 93 and 94; the lists for
        // 18/PAR and 97 do not ask for them.
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П. П."));
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Главный специалист"));
        // Passing nullptr serves to get hold of the current writer, which TearDown puts back; the
        // install call on the next line returns nothing that is kept.
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previousPreviews = SetXmlPreviews(&m_previews);
        // Source of the short name that 93 and 94 show after the deponent's code. The list for
        // 18/PAR expects the code alone.
        Exec(QStringLiteral("insert into persons (person_code, short_name) values ('DEPN00000001', 'АО «Депонент»')"));
    }
    void TearDown() override
    {
        // The port holds a pointer to m_previews, so it must be taken out before the fixture is
        // destroyed.
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    TRenderingPreviews m_previews;

private:
    // Starts as nullptr because GoogleTest runs TearDown even when SetUp returned early, before
    // this was filled.
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(BatchOrderPrintFormTest, EachOrderPrintsItsRowsUnderThePagesCaptions)
{
    const struct
    {
        const char* name;
        int orderDescId;
        // One or more statements run by a single Exec. Child keys are built from the document id
        // to stay distinct between orders: for document 7, "%1 * 10 + 1" gives 71 and "%1 * 10 +
        // 2" gives 72.
        const char* rows; // %1 = document id
        // A string may span several cells of a row. In 94 the sections '01' and '3A' of one
        // account come out joined as "01, 3A"; in 93 the null section leaves nothing between the
        // account and T93_ADDRESS.
        std::vector<const char*> expected;
    } forms[] = {
        {"18/PAR", 192,
         "insert into order18 (doc_id, deponent_c, acc_out, section_out, section_id, cfee, chn_collat) "
         "values (%1, 'DEPN00000001', 'ACC000000001', '00000000000000001', '12345678', 2, 'Y')",
         {"Параметры обслуживания сделок", "Поручение № P-1 от 01.03.2024", "Получатель DEP", "Инициатор CTR",
          "Код операции 18/PAR", "Период исполнения поручения с 02.03.2024 10:20 по: 05.03.2024 18:00",
          "Депонент DEPN00000001", "Маркирование ресурсов", "Счет депо для вывода ACC000000001",
          "Раздел счета депо для вывода 00000000000000001", "Идентификатор раздела для вывода 12345678",
          "Порядок не взимания", "2 - не взимать при переоценке и первом клиринговом сеансе",
          "Считать указанную в сделке корзину", "Да"}},
        {"94", 168,
         "insert into order94 (doc_id, deponent_c, oper_type) values (%1, 'DEPN00000001', '2');"
         "insert into order94_depo_account (depo_account_id, doc_id, all_depo_acc_c, dep_acc_c, all_sec_c) "
         "values (%1 * 10 + 1, %1, 'N', 'ACC000000001', 'N'), (%1 * 10 + 2, %1, 'Y', null, 'Y');"
         "insert into order94_depo_account_section (depo_account_section_id, depo_account_id, doc_id, sec_c) "
         "values (%1 * 10 + 1, %1 * 10 + 1, %1, '01'), (%1 * 10 + 2, %1 * 10 + 1, %1, '3A')",
         {"Определение перечня разделов счетов депо для раскрытия инф-ии", "Поручение № P-1 от 01.03.2024",
          "Код операции 94", "Депонент DEPN00000001 АО «Депонент»",
          "Тип действия 2 Отказ от раскрытия информации о разделах счетов депо", "Счета депо",
          "Номер счета депо", "Все типы разделов", "1 Нет ACC000000001 Нет 01, 3A", "2 Да Да",
          "Главный специалист", "Петров П. П."}},
        {"93", 199,
         "insert into order93 (doc_id, deponent_c, depo_acc_c) values (%1, 'DEPN00000001', 'ACC000000001');"
         "insert into order_sec (doc_id, depo_acc_c, section_code, field_code, field_value) values "
         "(%1, 'ACC000000001', null, 'T93_ADDRESS', 'Москва'), "
         "(%1, 'ACC000000001', '00000000000000001', 'T93_DATE', '2024-03-01')",
         {"Поручение № P-1 от 01.03.2024", "Код операции 93", "Депонент DEPN00000001 АО «Депонент»",
          "Изменяемые параметры счета депо", "Раздел счета депо", "Код параметра", "Значение параметра",
          "1 ACC000000001 T93_ADDRESS Москва", "2 ACC000000001 00000000000000001 T93_DATE 2024-03-01",
          "Главный специалист", "Петров П. П."}},
        {"97", 513,
         "insert into order97 (doc_id, reciv_code) values (%1, 'RCV000000001');"
         "insert into order97_change_rule (order_change_rule_id, doc_id, priority, prolong, send_mode, oper_type, "
         "reciv_bic) values (%1 * 10 + 1, %1, 1, 'Y', '2', '3', 'BANKRUMMXXX');"
         "insert into order_emails (email_id, order_change_rule_id, doc_id, email_name) values "
         "(%1 * 10 + 1, %1 * 10 + 1, %1, 'a@b.ru'), (%1 * 10 + 2, %1 * 10 + 1, %1, 'c@d.ru');"
         "insert into order97_swift_report (order_swift_report_id, doc_id, s_priority, s_swift_type, s_oper_type) "
         "values (%1 * 10 + 1, %1, 1, 'MT544', '2')",
         {"Изменение порядка направления отчетов", "Поручение № P-1 от 01.03.2024", "Получатель отчетов RCV000000001",
          "Изменение стандартного порядка формирования и отправки отчетов:", "Приоритет 1",
          "Продолжить обработку Да", "Тип действия 3 - направлять копию", "Способ отправки 2 - SWIFT",
          "E-mail адреса a@b.ru, c@d.ru", "BIC получателя BANKRUMMXXX", "Особенности отправки SWIFT отчетов",
          "Тип SWIFT сообщения MT544", "Тип действия 2 - не направлять"}},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const int doc = AddOrder(form.orderDescId, QStringLiteral("P-1"));
        // 18/PAR expects this as "05.03.2024 18:00": the 59 seconds are dropped, not rounded up to
        // 18:01.
        Exec(QStringLiteral("update orders set expirat_dt = timestamp '2024-03-05 18:00:59' where doc_id = %1").arg(doc));
        // QString::arg replaces every %1 in the text, so one call fills all the statements of the
        // case.
        Exec(QString::fromUtf8(form.rows).arg(doc));
        // A path of its own for each document, so that the text read below cannot come from the
        // PDF of an earlier order.
        m_previews.PdfFile = m_dir.file(QStringLiteral("order-%1.pdf").arg(doc));
        TDocManager manager;
        manager.ShowXMLPrintForm(doc, true);
        const QString text = PdfFlowText(m_previews.PdfFile);
        // Ends the whole test, leaving the later orders unprinted, whereas a missing caption below
        // is recorded and the loop goes on.
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected : form.expected)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

} // namespace
