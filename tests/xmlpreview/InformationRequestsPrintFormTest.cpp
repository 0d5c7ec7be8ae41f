// The print forms of the information requests 41, 42, 44 and 48 and the request
// for copies 4C in their newest formats on the chain's database: the
// document manager writes the print data and the orders' forms the closing
// step loaded, and the page rendered to PDF holds the request's kind and its
// fields under the captions of its page.

#include "OrderPrintFormTestSupport.h"

#include <vector>

namespace {

// Five request kinds are run through the same steps: the active form links of the descriptor are
// compared with the expected ones, the fixture order is stored, it is printed to a PDF, and the
// text of that PDF is searched for the expected phrases. The steps for storing and printing come
// from the base class, so a case here is only a row of data. Because the links are checked first,
// a wrong link in the database shows up apart from a page that lacks some text.
class InformationRequestsPrintFormTest : public OrderPrintFormTest
{
};

TEST_F(InformationRequestsPrintFormTest, EachPrintedRequestShowsItsKindAndItsFieldsUnderTheirCaptions)
{
    const struct
    {
        // The name selects the fixture and also names the PDF, so it must differ between the
        // cases.
        const char* fixture;
        int descriptor;
        // Ids are listed in ascending order and joined by commas without blanks, exactly as the
        // query builds them, for example "135,150".
        const char* forms;
        // Most phrases join a caption with its value, so a value printed under another caption
        // does not match.
        std::vector<const char*> expected;
    } cases[] = {
        {"order41_6", 194, "150", {"Поручение № RQ-41-6 от 01.12.2026", "Вид запроса 5", "Форма выдачи отчета Эл.почта",
                                   "1 ops@member.ru", "Периодичность запроса Еженедельно",
                                   "Отчетный период c 01.11.2026 по 30.11.2026", "Идентификатор раздела 4106",
                                   "Формировать отчет только в случае движения ценных бумаг Да",
                                   "С включением вх./исх. остатков Да", "Петров П. П."}},
        {"order42_5", 531, "135,150", {"Поручение № RQ-42-5 от 02.12.2026", "Вид запроса 8",
                                       "Форма выдачи отчета Бумажная", "Депонент DEPN00004205 Депонент 42",
                                       "Счета с разделами Да", "Номер счета депо MS0000004205", "Главный специалист"}},
        {"order44_3", 345, "135", {"Поручение № RQ-44-3 от 03.12.2026", "Форма выдачи отчета Эл.почта",
                                   "Периодичность запроса Единожды", "Отчетный период c 01.11.2026 по 30.11.2026",
                                   "Тип раздела 01"}},
        {"order48_1", 65, "26", {"Поручение № RQ-48-1 от 04.12.2026", "Инициатор MEMB00004801 Участник-заявитель 48",
                                 "Вид запроса 1", "Форма выдачи отчета Бумажная",
                                 "Отчетный период c 01.11.2026 по 30.11.2026", "Депонент DEPN00004801 Депонент 48",
                                 "Номер счета депо MS0000004801", "Эмитент ISSR00004801",
                                 "Код ценной бумаги RU000A0JX0J2", "Петров П. П."}},
        {"order4C_3", 517, "135,150", {"Поручение № RQ-4C-3 от 05.12.2026", "Вид запроса 4", "Форма отчета Эл.почта",
                                       "1 copies@member.ru", "2 archive@member.ru", "Период запроса 01.11.2026 - 30.11.2026",
                                       "Код операции 16", "Получатель отчета RECV0000004C Получатель копий",
                                       "Включать отчеты по информационным отчетам Нет", "Петров П. П."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Inactive links and form 195 are left out of the comparison. With no matching row
        // string_agg gives null, so a descriptor without links cannot equal the expected list.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from rpt_rel_od "
                                        "where order_desc_id = %1 and isactive = 'Y' and print_form_id <> 195")
                             .arg(c.descriptor)),
                  QLatin1String(c.forms));
        const int doc = AddFixtureOrder(QLatin1String(c.fixture), c.descriptor);
        const QString text = PrintedText(doc, QStringLiteral("%1.pdf").arg(QLatin1String(c.fixture)));
        // This ends the whole test, so the cases after a PDF without text are not run; a missing
        // phrase below is only recorded and the search goes on.
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected : c.expected)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
}

} // namespace
