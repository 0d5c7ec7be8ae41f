// The print forms of the transfers with a counterparty on the chain's
// database: the document manager writes the print data through the exchange
// template and the form the closing step gave the descriptors (36 for the 17
// family, 137 for 16/2 and 16/3 of format 6, 10 for 17/4 under the
// descriptor an installation gives it), and the page is rendered to PDF with
// every field under its page's caption; the deal questionnaire only where
// the order has one.

#include "OrderPrintFormTestSupport.h"

#include <vector>

namespace {

// Adds nothing to its base and only gives these tests a suite name of their own. Each test checks
// which form the descriptor is linked to, fills an order from a fixture, adjusts its rows where a
// case needs it, prints it, and searches the PDF's text for captions joined with their values.
class Order170PrintFormTest : public OrderPrintFormTest
{
};

TEST_F(Order170PrintFormTest, ThePrintedTransferShowsTheCounterpartyTheSecuritiesAndItsQuestionnaire)
{
    // All three descriptors print the same fixture through form 36, so the flag alone sets them
    // apart: 102 and 109 keep the questionnaire, 104 loses it.
    const struct
    {
        int descriptor;
        bool questionnaire;
    } cases[] = {{102, true}, {104, false}, {109, true}};
    for (const auto& c : cases) {
        // Names the descriptor in a failure message, as the checks below are shared by every pass
        // of the loop.
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(PrintFormOf(c.descriptor), QStringLiteral("36"));
        const int doc = AddFixtureOrder(QStringLiteral("order170"), c.descriptor);
        // Clearing the credit sum is the only change made for 104, and the whole questionnaire is
        // then expected to go, its security SEC170Z included. It must run before the print, which
        // works from the stored rows.
        if (!c.questionnaire)
            Exec(QStringLiteral("update order170 set sum_credit = null where doc_id = %1").arg(doc));
        const QString text = PrintedText(doc, QStringLiteral("order%1.pdf").arg(c.descriptor));
        // An empty text would satisfy the checks for absent parts below, so the test stops here
        // instead.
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
        // One list serves both outcomes: for 102 and 109 each part must be found, for 104 each
        // must be missing. A bare value such as 15.5 must therefore not occur elsewhere in the
        // order. The cast gives a plain bool to compare with the flag.
        for (const char* part : questionnaire)
            EXPECT_EQ(static_cast<bool>(ShowsText(text, QString::fromUtf8(part))), c.questionnaire) << part;
    }
}

TEST_F(Order170PrintFormTest, TheFormat6TransferShowsTheCounterpartyTheSecuritiesAndItsPackage)
{
    for (const int descriptor : {182, 183}) {
        SCOPED_TRACE(descriptor);
        EXPECT_EQ(PrintFormOf(descriptor), QStringLiteral("137"));
        const int doc = AddFixtureOrder(QStringLiteral("order162"), descriptor);
        // The fixture is order162, but its row lies in the order170 table. The package is set here
        // before printing: number 2 of 3 has to come out under the two package captions checked
        // below.
        Exec(QStringLiteral("update order170 set pack_num = 'PACK162', order_num_pack = '2', order_count_pack = '3' "
                            "where doc_id = %1")
                 .arg(doc));
        const QString text = PrintedText(doc, QStringLiteral("order%1.pdf").arg(descriptor));
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected :
             {"Исходящий номер TR-162-1", "Контрагент CONT00001620", "Со счета депо", "Счет депо MS0000000011",
              "Раздел счета депо 00000000000000001", "На счет депо", "Идентификатор раздела 17000003",
              "Сделка № DEAL162", "Счет денежных средств отправителя 40702810000000000001",
              "БИК/BIC Банка получателя 044525593", "Сумма платежа 1500.25", "Валюта платежа RUB", "Ценные бумаги",
              "SEC162A", "SEC162B", "Основание Договор купли-продажи", "Расчетное РЕПО Да", "Пакет поручений",
              "Пакет № PACK162", "Порядковый номер поручения в пакете 2", "Количество поручений депо в пакете 3"})
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected;
        // The deal questionnaire belongs to the form of the 17 family and must not appear here.
        EXPECT_FALSE(ShowsText(text, QStringLiteral("Анкета сделки")));
    }
}

TEST_F(Order170PrintFormTest, TheTransferOutOfAPledgeSectionShowsBothSidesWithTheirSecurities)
{
    // The script has to run first, because the form check and the new order both rely on
    // descriptor 27.
    QFile installation(QStringLiteral(ZELT_FIXTURES_DIR "/order174/installation.sql"));
    ASSERT_TRUE(installation.open(QIODevice::ReadOnly));
    Exec(QString::fromUtf8(installation.readAll()));
    EXPECT_EQ(PrintFormOf(27), QStringLiteral("10"));
    const int doc = AddFixtureOrder(QStringLiteral("order174"), 27);
    const QString text = PrintedText(doc, QStringLiteral("order174.pdf"));
    ASSERT_FALSE(text.isEmpty());
    // Each string is looked up on its own, so the sequence of this list does not check the
    // sequence on the page. A security and its quantity share one string, as in SEC174B 2.5, which
    // ties the two together.
    for (const char* expected :
         {"Исходящий номер TR-174-1", "Контрагент CONT00001740", "Сделка № DEAL174", "Номер счета депо MS0000000055",
          "Залоговый раздел 00000000000000055", "Со счета депо", "Счет депо MS0000000011",
          "Раздел счета депо 00000000000000001", "SEC174A 10", "SEC174B 2.5", "На счет депо",
          "Счет депо MS0000000033", "Раздел счета депо 00000000000000003", "SEC174C 7",
          "Основание Договор залога"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected;
}

} // namespace
