// The print form of the requests for reports 40 of the sixth format on the
// chain's database: the document manager writes the print data and the
// orders' form 150 the closing step loaded, and the page is rendered to PDF:
// every field under its page's caption, the kind's and the periodicity's
// names and both addresses; the disclosure of sections 94 still prints in
// the same form.

#include "OrderPrintFormTestSupport.h"

namespace {

constexpr int kOrder40_6 = 193;
constexpr int kOrder94 = 168;

class Order40PrintFormTest : public OrderPrintFormTest
{
};

TEST_F(Order40PrintFormTest, ThePrintedRequestShowsItsFieldsItsNamesAndBothAddresses)
{
    EXPECT_EQ(PrintFormOf(kOrder40_6), QStringLiteral("150"));
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) select '40', 'Запрос на получение "
                        "отчета' where not exists (select 1 from order_codes where order_type_id = '40')"));
    const QString kindName =
        Column(QStringLiteral("select description from o_rep_forms where rep_form = '1' and order_type = '40'"));
    ASSERT_FALSE(kindName.isEmpty());
    const int doc = AddFixtureOrder(QStringLiteral("order40"), kOrder40_6);
    const QString text = PrintedText(doc, QStringLiteral("order40.pdf"));
    ASSERT_FALSE(text.isEmpty());
    for (const QString& expected : {
             // the header: the title, the parties and the execution period
             QStringLiteral("Поручение № RQ-40-6 от 01.12.2026"),
             QStringLiteral("Получатель KVB000000000"),
             QStringLiteral("Инициатор MEMB00004006 Участник-заявитель"),
             QStringLiteral("Период исполнения поручения с 01.12.2026 10:00 по: 31.12.2026 23:59"),
             // the body under the page's captions, with the names of the codes
             QStringLiteral("Вид запроса 1 ") + kindName,
             QStringLiteral("Форма выдачи отчета Эл.почта"),
             QStringLiteral("Адреса отправки"),
             QStringLiteral("1 reports@member.ru"),
             QStringLiteral("2 back.office@member.ru"),
             QStringLiteral("По дате проведения операции в реестре Да"),
             QStringLiteral("Периодичность запроса Единожды"),
             QStringLiteral("Отчетный период c 01.11.2026 по 30.11.2026"),
             QStringLiteral("Номер счета депо MS0000004006"),
             QStringLiteral("Раздел счета депо 00000000000004006"),
             QStringLiteral("Идентификатор раздела 4006"),
             QStringLiteral("Код ценной бумаги SU46001RMFS2"),
             QStringLiteral("Полное наименование / ФИО клиента депонента ООО \"Клиент & Ко\""),
             // the signer
             QStringLiteral("Главный специалист"),
             QStringLiteral("Петров П. П."),
         })
        EXPECT_TRUE(ShowsText(text, expected)) << text.toStdString();
}

TEST_F(Order40PrintFormTest, TheDisclosureOfSectionsStillPrintsInTheSameForm)
{
    EXPECT_EQ(PrintFormOf(kOrder94), QStringLiteral("150"));
    const int doc = AddOrder(kOrder94);
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('DEPN00000094', 'Депонент раскрытия') "
                        "on conflict do nothing;"
                        "insert into order94 (doc_id, deponent_c, oper_type) values (%1, 'DEPN00000094', '1');"
                        "insert into order94_depo_account (depo_account_id, doc_id, all_depo_acc_c, dep_acc_c, all_sec_c) values "
                        "(%1 * 10, %1, 'N', 'MS0000009401', 'Y')")
             .arg(doc));
    const QString text = PrintedText(doc, QStringLiteral("order94.pdf"));
    for (const char* expected : {"Депонент DEPN00000094 Депонент раскрытия", "Счета депо", "MS0000009401"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << text.toStdString();
}

} // namespace
