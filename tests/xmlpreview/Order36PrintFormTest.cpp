// The print forms of the securities debiting orders on the chain's database:
// for each format's descriptor of order 36, and for the fund-unit redemption
// 36/2 with its application, the document manager writes the print data and
// the form the closing step loaded into its row (160, 250 or 267), and the
// page they make is rendered to PDF with every field under its page's
// caption and the owners under the captions of the owners' list.

#include "OrderPrintFormTestSupport.h"

namespace {

using Order36PrintFormTest = OrderPrintFormTest;

TEST_F(Order36PrintFormTest, ThePrintedOrderShowsItsFieldsUnderThePagesCaptionsInEachFormat)
{
    Exec(QStringLiteral("insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) "
                        "values (36001, 'REG000000036', 'REGSRUMMXXX', 'Регистратор «Запад»', 'Y');"
                        "insert into contragents (person_code, short_name, name) values ('RCVR00000036', 'Получатель', "
                        "'ООО Получатель') on conflict do nothing"));
    const char* const common[] = {
        // the header and the sender
        "Поручение № DB-36-1", "Отправитель", "Депонент DEPN00000036 Депонент-отправитель", "Счет депо ACC000000036",
        "Раздел счета депо 00000000000000036", "Клиент отправителя", "Код клиента CLNT00000036",
        // the receiver, his document and his client
        "Получатель", "Код получателя RCVR00000036 ООО Получатель", "Тип счета OW", "Номер счета R-ACC-36",
        "Тип лица Юридическое лицо", "Удостоверяющие документы получателя", "654321", "Клиент получателя",
        "PRCL00000036",
        // the place of settlement
        "Регистратор/депозитарий (место расчета) REG000000036 Регистратор «Запад»", "BIC места расчетов REGSRUMMXXX",
        "Дата расчетов 04.03.2024", "Уведомление из REG",
        // the security and the deal
        "Код ценной бумаги RU000A0JX0J3", "Количество (в шт.) 1500", "Сумма (цена) сделки 250000.5",
        "Валюта сделки RUB", "Дата сделки 28.02.2024", "Референс DEAL-36", "Необходимость встречного поручения Нет",
        "Ценные бумаги обременены обязательствами Да",
        // the basis and its documents
        "Код основания операции SALE", "Наименование основания операции Договор купли-продажи ценных бумаг",
        "Документы-основания", "Д-36/1", "21.02.2024", "Приложения Приложение 1",
        "Дополнительная информация Списание по договору",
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
        {190, 160, {}, {"Сервисы вышестоящих депозитариев", "Дополнительные параметры"}},
        {260, 250, {"Идентификатор пула ICSD POOL-36", "Дополнительные параметры"}, {}},
        {423, 267, {"Приоритет исполнения поручения ICSD 0001", "Сведения для места расчетов"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(PrintFormOf(c.descriptor), QString::number(c.form));
        const QString text = PrintedText(AddFixtureOrder(QStringLiteral("order36"), c.descriptor),
                                         QStringLiteral("order36_%1.pdf").arg(c.descriptor));
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected : common)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
        for (const char* expected : c.own)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
        for (const char* unexpected : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(unexpected))) << unexpected;
        // A debiting order is no fund-unit order: no application is printed.
        EXPECT_FALSE(text.contains(QStringLiteral("Заявка")));
    }
}

TEST_F(Order36PrintFormTest, TheRedemptionPrintsItsUnitsAndTheApplicationWithEachOwner)
{
    Exec(QStringLiteral("insert into issuers (person_code, name) values ('UK0000000362', 'УК «Надежные инвестиции»') "
                        "on conflict do nothing;"
                        "insert into securities (security_c, short_name, dc, isactive, issue_type, issuer_code, "
                        "pif_name) values ('PIF000000362', 'Паи фонда', 'KVB', 'Y', 'MFUN', 'UK0000000362', "
                        "'ПИФ «Сбалансированный»')"));
    EXPECT_EQ(PrintFormOf(519), QStringLiteral("160"));
    const QString text = PrintedText(AddFixtureOrder(QStringLiteral("order362"), 519), QStringLiteral("order362.pdf"));
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected :
         {"Погашаемые ценные бумаги", "Код ценной бумаги PIF000000362", "Количество (в шт.) 10.5", "Паи фонда",
          "Полное наименование инвестиционного фонда ПИФ «Сбалансированный»",
          "Полное наименование управляющей компании УК «Надежные инвестиции»",
          "Депонент DEPN00000362", "Код основания операции REDM", "З-362", "Заявка", "Тип заявки погашение",
          "Общее количество паев на счете 10.5", "Описание приложений Анкета владельца",
          "Владелец/приобретатель паев 1", "Полное наименование юр. лица/ФИО физ. лица Петров Петр Петрович",
          "Признак юридического или физического лица Физ. лицо", "Статус налогоплательщика налоговый резидент",
          "Дата рождения 02.11.1975", "Номер документа 223344", "БИК 044525225", "Владелец/приобретатель паев 2",
          "ООО \"Пайщик\" & Ко", "Признак юридического или физического лица Юр. лицо", "КПП (получателя) 770101001",
          "Главный специалист"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    // The redemption's page hides the receiver, the place of settlement, the deal and the flags.
    for (const char* hidden : {"Код получателя", "Место расчета", "Сумма (цена) сделки", "Необходимость встречного"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden;
}

} // namespace
