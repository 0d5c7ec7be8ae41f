// The print form of the 17 family's transfers with a counterparty on the
// chain's database: the document manager writes the print data through the
// family's exchange template and the form the closing step gave the
// descriptors (36), and the page is rendered to PDF with every field under
// its page's caption; the deal questionnaire only where the order has one.

#include "OrderPrintFormTestSupport.h"

#include <vector>

namespace {

class Order170PrintFormTest : public OrderPrintFormTest
{
};

TEST_F(Order170PrintFormTest, ThePrintedTransferShowsTheCounterpartyTheSecuritiesAndItsQuestionnaire)
{
    const struct
    {
        int descriptor;
        bool questionnaire;
    } cases[] = {{102, true}, {104, false}, {109, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(PrintFormOf(c.descriptor), QStringLiteral("36"));
        const int doc = AddFixtureOrder(QStringLiteral("order170"), c.descriptor);
        if (!c.questionnaire)
            Exec(QStringLiteral("update order170 set sum_credit = null where doc_id = %1").arg(doc));
        const QString text = PrintedText(doc, QStringLiteral("order%1.pdf").arg(c.descriptor));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QLatin1String("@NOT_WRITTEN_YET@")));
        for (const char* expected :
             {"Исходящий номер TR-170-1", "Контрагент CONT00001700", "Со счета депо", "Счет депо MS0000000011",
              "Раздел счета депо 00000000000000001", "На счет депо", "Счет депо MS0000000033",
              "Раздел счета депо 37000000000000003", "Сделка № DEAL170", "Счет денежных средств отправителя "
              "40702810000000000001", "БИК/BIC Банка получателя 044525593", "Сумма платежа 2500",
              "Валюта платежа RUB", "Ценные бумаги", "SEC170A", "10", "Основание Кредитный договор",
              "С предварительной блокировкой ценных бумаг Нет"})
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected;
        const std::vector<const char*> questionnaire{
            "Анкета сделки", "Сумма кредита 1000000.5", "Ставка (цена) кредита 12.125", "Валюта кредита RUB",
            "Состояние сделки 1", "Обеспечение", "SEC170Z", "15.5", "500000"};
        for (const char* part : questionnaire)
            EXPECT_EQ(static_cast<bool>(ShowsText(text, QString::fromUtf8(part))), c.questionnaire) << part;
    }
}

} // namespace
