// The print forms of the payment requisites order 07 (form 129) and the
// money return 16/4 (form 41) on the chain's database: the document manager
// writes the print data the closing step gives their descriptors, the form
// over the orders' common layout makes the page, rendered to PDF with every
// field under its page's caption.

#include "OrderPrintFormTestSupport.h"

namespace {

class Order07PrintFormTest : public OrderPrintFormTest
{
};

TEST_F(Order07PrintFormTest, TheRequisitesAndTheReturnPrintUnderTheirPagesCaptions)
{
    const struct
    {
        int descriptor;
        const char* fixture;
        const char* form;
        std::vector<const char*> shown;
    } cases[] = {
        {210, "order07", "129",
         {"Код анкеты MEMB00000707", "Назначение 06", "Дата фиксации списка 20.02.2024",
          "Референс КД (КВБ) CA07REF", "Реквизиты в рублях", "БИК банка 044525225",
          "Номер счета 40702810900000000707", "КПП 770701001", "Реквизиты в валюте", "Код валюты USD",
          "SWIFT код банка получателя CHASUS33", "ACC000000701", "00000000000000701", "SEC07A", "ACC000000703"}},
        {117, "order164", "41",
         {"Периодичность По запросу", "Сумма платежа 1500.75", "Код валюты USD",
          "Номер сделки DEAL164", "Дата заключения 28.02.2024", "БИК/BIC SWIFT Банка CHASUS33",
          "Лицевой счет 40817840000000000164", "Номер счета US0012345164", "SWIFT код получателя RECVUS33"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(PrintFormOf(c.descriptor), QString::fromLatin1(c.form));
        const int doc = AddFixtureOrder(QString::fromLatin1(c.fixture), c.descriptor);
        const QString text = PrintedText(doc, QStringLiteral("order%1.pdf").arg(c.descriptor));
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected : c.shown)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

} // namespace
