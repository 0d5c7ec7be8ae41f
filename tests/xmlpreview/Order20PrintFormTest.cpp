// The print forms of the moves between sections of one account (orders 20
// and 20/2, form 159) and of the intake and withdrawal of securities (orders
// 30 and 31, form 160 shared with the crediting and debiting orders) on the
// chain's database, each over the orders' common layout, rendered to PDF.

#include "OrderPrintFormTestSupport.h"

namespace {

class Order20PrintFormTest : public OrderPrintFormTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Order20PrintFormTest, TheMovePrintsTheAccountAndBothSectionsWithTheirTypes)
{
    const int descriptor = GetParam();
    EXPECT_EQ(PrintFormOf(descriptor), QStringLiteral("159"));
    const int doc = AddFixtureOrder(QStringLiteral("order20"), descriptor);
    const QString text = PrintedText(doc, QStringLiteral("order20.pdf"));
    EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                             QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             // the header
             "Поручение № TR-20-77", "Получатель DEPO00000720 Депозитарий-получатель",
             "Инициатор MEMB00000720 Участник-инициатор",
             // the account and both sections under the page's captions
             "Счет депо ACC000000720", "Депонент DEPN00000720 Депонент «Альфа»", "Со счета депо",
             "Идентификатор раздела 12345678", "Раздел счета депо 00000000000000001 Основной раздел", "На счет депо",
             "Идентификатор раздела 87654321", "Раздел счета депо 00000000000000002 Раздел блокирования",
             "Основание Договор № 5 <рамочный>", "Номер документа основания перевода Д-5/24",
             "Дата документа основания перевода 20.02.2024",
             // the securities, the repo mark and the signature
             "1 RU000A0JX0J2 1500", "2 RU000A0ZZZZ1 12.5", "Расчетное РЕПО Да", "Главный специалист", "Петров П. П."}) {
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

// 20 and 20/2 of format 3.
INSTANTIATE_TEST_SUITE_P(Format3, Order20PrintFormTest, ::testing::Values(184, 185));

class Order30PrintFormTest : public OrderPrintFormTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Order30PrintFormTest, TheIntakeOrWithdrawalPrintsItsAccountBasisAndSecurities)
{
    const int descriptor = GetParam();
    EXPECT_EQ(PrintFormOf(descriptor), QStringLiteral("160"));
    const int doc = AddFixtureOrder(QStringLiteral("order30"), descriptor);
    const QString text = PrintedText(doc, QStringLiteral("order30.pdf"));
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             "Поручение № TR-30-77", "Получатель DEPO00000730 Депозитарий-получатель", "Счет депо ACC000000730",
             "Депонент DEPN00000730 Депонент «Бета»", "Раздел счета депо 00000000000000001",
             "Основание Договор хранения & учета", "Номер документа основания Х-30",
             "Дата документа основания 20.02.2024", "1 RU000A0JX0J2 700", "2 RU000A0ZZZZ1 3", "Главный специалист",
             "Петров П. П."}) {
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

// 30 and 31.
INSTANTIATE_TEST_SUITE_P(Intake, Order30PrintFormTest, ::testing::Values(112, 113));

} // namespace
