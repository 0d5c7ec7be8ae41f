// The print forms of the questionnaire orders on the chain's database: the
// account opening (01), the section operator (03), the clients' and
// members' questionnaires (05, 06), the section opening (90) and the
// special-type sections (90/ECS). The document manager writes each order's
// print data (its exchange data with the header's names) and the form the
// closing step loaded into its row, over the orders' common layout; the
// page is rendered to PDF with the header's parties and outgoing number, the
// order's fields under its page's captions, the questionnaire's under the
// questionnaire editor's, and the signer.

#include "OrderPrintFormTestSupport.h"

#include <vector>

namespace {

using QuestionnaireOrderPrintFormTest = OrderPrintFormTest;

// The header of the document "%1" the inline cases share.
const char* const kHeader_QuestionnaireOrderPrintFormTest =
    "update orders set deposit_c = 'KVB000000000', contrag_c = 'MC0001200000', contr_d_id = 'Q-%2', "
    "createdate = timestamp '2024-03-01 00:00:00', execute_dt = timestamp '2024-03-02 10:20:30' where doc_id = %1;";
const char* const kLegalAnket_QuestionnaireOrderPrintFormTest =
    "insert into ankets (doc_id, anket_id, person_c, short_name, name, f_or_p, inn, kpp, jury_addr) values "
    "(%1, 1, 'MC0001200009', 'ООО Ромашка', 'Общество «Ромашка»', 'J', '7701234567', '770101001', "
    "'Москва, ул. Лесная, 1');";
const char* const kPersonAnket_QuestionnaireOrderPrintFormTest =
    "insert into ankets (doc_id, anket_id, person_c, short_name, name, f_or_p, inn, docum_type, docum_ser, "
    "rat_o_date) values (%1, 1, 'MC0001200008', 'Иванов И.И.', 'Иванов Иван Иванович', 'I', '770123456789', 'P', "
    "'4501', timestamp '2010-01-15 00:00:00');";

TEST_F(QuestionnaireOrderPrintFormTest, EachOrderPrintsItsFieldsAndQuestionnaireUnderTheCaptions)
{
    const struct
    {
        int descriptor;
        int form;
        const char* fixture; // a fixture of tests/fixtures, or empty for the inline body
        const char* body;    // for the document "%1"
        std::vector<const char*> shown;
    } cases[] = {
        {118, 42, "order01", "",
         {"Тип счета S", "Депонент / Место хранения MC0001200009",
          "Номер депозитарного договора Д-01/7", "Дата договора 20.02.2024", "Разделы счета депо",
          "MS0000000011A0001", "MS0000000011A0002", "Анкета депонента", "Код депонента MC0001200009",
          "Краткое наименование ООО Ромашка", "ИНН 7701234567", "КПП 770101001",
          "Дата государственной регистрации 17.05.2001"}},
        {119, 43, "",
         "insert into order03 (doc_id, depo_acc_c, section_c, person_c, change) values "
         "(%1, 'MS0000000011', 'MS0000000011A0001', 'MC0001200009', '1');",
         {"Номер счета депо MS0000000011", "Раздел счета депо MS0000000011A0001",
          "Оператор MC0001200009", "Анкета депонента", "Полное наименование Общество «Ромашка»"}},
        {390, 92, "", "insert into order05 (doc_id, person_c, change) values (%1, 'MC0001200009', '5');",
         {"Код анкеты MC0001200009", "Анкета депонента", "Краткое наименование ООО Ромашка",
          "Юридический адрес Москва, ул. Лесная, 1"}},
        {391, 92, "", "insert into order06 (doc_id, person_c, change) values (%1, 'MC0001200008', '5');",
         {"Код анкеты MC0001200008", "Анкета депонента",
          "Фамилия, Имя, Отчество Иванов Иван Иванович", "Серия документа 4501", "Дата выдачи 15.01.2010",
          "ИНН 770123456789"}},
        // 06 of the sixth format, whose print data is its own since the closing step gave it.
        {511, 92, "", "insert into order06 (doc_id, person_c, change) values (%1, 'MC0001200008', '5');",
         {"Код анкеты MC0001200008", "Анкета депонента",
          "Фамилия, Имя, Отчество Иванов Иван Иванович", "Серия документа 4501", "ИНН 770123456789"}},
        {392, 134, "",
         "insert into order90 (doc_id, depo_acc_c, base_on) values (%1, 'MS0000000011', 'Договор');"
         "insert into o90_sections (doc_id, section_id, section_co, change, anket_id) values "
         "(%1, 1, 'CA0000000011A0001', '1', 1), (%1, 2, 'CA0000000011A0002', '0', null);",
         {"Номер счета депо MS0000000011", "Основание Договор", "Разделы",
          "CA0000000011A0001 MC0001200008", "CA0000000011A0002", "Анкета депонента",
          "Фамилия, Имя, Отчество Иванов Иван Иванович"}},
        {178, 134, "order90ecs", "",
         {"Депонент MC0001200000", "Номер счета депо MS0000000011",
          "Основание Договор о расчётном обслуживании", "Разделы", "CA0000000011A0001 MC0001200009",
          "Номер банковского счета в КВБ", "40702810000000000001", "40702810000000000002", "Анкета депонента",
          "Краткое наименование ООО Ромашка", "КПП 770101001"}},
    };
    // The parties' names the header shows.
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('KVB000000000', 'Депозитарий'), "
                        "('MC0001200000', 'Участник-инициатор')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const QStringList forms =
            Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from rpt_rel_od "
                                  "where order_desc_id = %1 and isactive = 'Y'")
                       .arg(c.descriptor))
                .split(QLatin1Char(','));
        EXPECT_TRUE(forms.contains(QString::number(c.form))) << forms.join(QLatin1Char(',')).toStdString();
        int doc = 0;
        if (*c.fixture) {
            doc = AddFixtureOrder(QString::fromLatin1(c.fixture), c.descriptor);
        } else {
            doc = AddOrder(c.descriptor);
            const QString anket = QString::fromUtf8(c.descriptor == 391 || c.descriptor == 511 || c.descriptor == 392
                                                        ? kPersonAnket_QuestionnaireOrderPrintFormTest
                                                        : kLegalAnket_QuestionnaireOrderPrintFormTest);
            Exec(QString::fromUtf8(kHeader_QuestionnaireOrderPrintFormTest).arg(doc).arg(c.descriptor)
                 + QString::fromUtf8(c.body).arg(doc) + anket.arg(doc));
        }
        m_previews.Files.clear();
        const QString text = PrintedText(doc, QStringLiteral("questionnaire%1.pdf").arg(c.descriptor));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("orders_base.xsl")))
            << m_previews.Files.join(QLatin1Char(',')).toStdString();
        for (const char* expected : c.shown)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        // The header with the parties' names and the outgoing number, the bottom with the signer.
        const QString number = Column(QStringLiteral("select contr_d_id from orders where doc_id = %1").arg(doc));
        for (const QString& expected :
             {QStringLiteral("Получатель KVB000000000 Депозитарий"),
              QStringLiteral("Инициатор MC0001200000 Участник-инициатор"),
              QStringLiteral("Исходящий № %1").arg(number), QStringLiteral("Главный специалист"),
              QStringLiteral("Петров П. П.")})
            EXPECT_TRUE(ShowsText(text, expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

} // namespace
