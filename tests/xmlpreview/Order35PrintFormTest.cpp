// The print forms of the securities crediting orders on the chain's database:
// for each format's descriptor the document manager writes the print data and
// the form the closing step loaded into its row (160, 250 or 267, with its
// style sheet and the orders' common layout), and the page they make is
// rendered to PDF with every field under its page's caption.

#include "OrderPrintFormTestSupport.h"

namespace {

class Order35PrintFormTest : public OrderPrintFormTest
{
protected:
    int AddOrder35(int descriptor) { return AddFixtureOrder(QStringLiteral("order35"), descriptor); }
};

TEST_F(Order35PrintFormTest, ThePrintedOrderShowsItsFieldsUnderThePagesCaptionsInEachFormat)
{
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) select '35', 'Зачисление ценных бумаг' "
                        "where not exists (select 1 from order_codes where order_type_id = '35');"
                        "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) "
                        "values (35001, 'REG000000035', 'REGSRUMMXXX', 'Регистратор «Восток»', 'Y');"
                        "insert into contragents (person_code, short_name, name) values ('SNDR00000035', 'Отправитель', "
                        "'ООО Отправитель') on conflict do nothing"));
    const char* const common[] = {
        // the header and the receiver
        "Поручение № CR-35-1", "Получатель", "Депонент DEPN00000035 Депонент-получатель", "Счет депо ACC000000035",
        "Раздел счета депо 00000000000000035", "Клиент получателя", "Код клиента CLNT00000035",
        // the place of settlement
        "Регистратор/депозитарий (место расчета) REG000000035 Регистратор «Восток»", "BIC места расчетов REGSRUMMXXX",
        "Дата расчетов 04.03.2024", "Номер операции в реестре/другом депозитарии OP-35-1",
        // the sender, its document and its client
        "Код отправителя SNDR00000035 ООО Отправитель", "Номер счета S-ACC-35", "Тип лица Юридическое лицо",
        "Удостоверяющие документы отправителя", "654321", "Клиент отправителя", "PRCL00000035",
        // the security and the deal
        "Код ценной бумаги RU000A0JX0J2", "Количество (в шт.) 1500", "Сумма (цена) сделки 250000.5",
        "Валюта сделки RUB", "Дата сделки 28.02.2024", "Референс DEAL-35",
        "Оплата операции в месте расчетов получателем Нет", "Ценные бумаги обременены обязательствами Да",
        // the basis and its documents
        "Код основания операции TRAD", "Наименование основания операции Договор купли-продажи ценных бумаг",
        "Документы-основания", "Д-35/1", "21.02.2024", "Приложения Приложение 1",
        "Дополнительная информация Зачисление по договору",
        // the encumbrance and the signature
        "Сведения об обременении ценных бумаг", "Код вида обременения PLDG", "Банк-залогодержатель",
        "Главный специалист", "Петров П. П."};
    const struct
    {
        int descriptor;
        int form;
        std::vector<const char*> own; // what this format adds
        std::vector<const char*> absent;
    } cases[] = {
        {187, 160, {}, {"Сервисы вышестоящих депозитариев", "Дополнительные параметры"}},
        {259, 250, {"Сервисы вышестоящих депозитариев", "Идентификатор пула ICSD POOL-35",
                    "Приоритет исполнения поручения ICSD 0001"}, {"Дополнительные параметры"}},
        {422, 267, {"Идентификатор пула ICSD POOL-35", "Дополнительные параметры", "Сведения для места расчетов"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(PrintFormOf(c.descriptor), QString::number(c.form));
        const QString text = PrintedText(AddOrder35(c.descriptor), QStringLiteral("order35_%1.pdf").arg(c.descriptor));
        EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                                 QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected : common)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
        for (const char* expected : c.own)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
        // Order 35 asks for no counter order: the flag left empty is not printed.
        EXPECT_FALSE(text.contains(QStringLiteral("Необходимость встречного поручения")));
        for (const char* unexpected : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(unexpected))) << unexpected;
    }
}

// The acquisition 35/2 prints through the fund-unit print data, so its
// application and acquirer are on the page under the owners' list captions.
TEST_F(Order35PrintFormTest, TheAcquisitionPrintsItsApplicationWithItsAcquirer)
{
    Exec(QStringLiteral("insert into issuers (person_code, name) values ('UK0000000352', 'УК «Доходный фонд»') "
                        "on conflict do nothing;"
                        "insert into securities (security_c, short_name, dc, isactive, issue_type, issuer_code, "
                        "pif_name) values ('PIF000000352', 'Паи фонда', 'KVB', 'Y', 'MFUN', 'UK0000000352', "
                        "'ПИФ «Доходный»')"));
    EXPECT_EQ(PrintFormOf(518), QStringLiteral("160"));
    EXPECT_EQ(Column(QStringLiteral("select xt.xml_template_name || ' ' || xt.xml_version from order_descriptors od "
                                    "join xml_templates xt on xt.xml_template_id = od.xml_print_template_id "
                                    "where od.order_desc_id = 518")),
              QStringLiteral("O_352_print_1 1"));
    const QString text = PrintedText(AddFixtureOrder(QStringLiteral("order352"), 518), QStringLiteral("order352.pdf"));
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected :
         {"Поручение № CR-352-1", "Код ценной бумаги PIF000000352", "Депонент DEPN00000352", "З-352", "Заявка", "Тип заявки однократное приобретение",
          "Полное наименование инвестиционного фонда ПИФ «Доходный»",
          "Полное наименование управляющей компании УК «Доходный фонд»", "Общее количество паев на счете 10.5",
          "Описание приложений Анкета приобретателя", "Владелец/приобретатель паев 1",
          "Полное наименование юр. лица/ФИО физ. лица Иванов Иван Иванович", "Дата рождения 05.04.1980",
          "Номер документа 112233", "Главный специалист"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
}

} // namespace
