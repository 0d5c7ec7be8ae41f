// The print forms of the crediting and debiting orders of the earlier formats
// on the chain's database: each format's descriptor prints its exchange body
// between the header with the parties and the bottom with the signer, in the
// form linked to it over the orders' common layout, and the page the document
// manager makes is rendered to PDF with the fields the format writes under
// their captions and nothing of what it does not write.

#include "OrderPrintFormTestSupport.h"

namespace {

// Runs one table of expectations over the print forms of two order layouts. For each row a fixture
// order is added under the row's descriptor, its header columns are overwritten with known values,
// and the order is printed to a PDF whose text is searched. Phrases common to every row are built
// from the order's own number, while the row itself lists what its format must show and must leave
// out. The fixture class adds nothing to its base, which supplies the database, the printing and
// the record of files handed to the preview.
class CreditingEarlierPrintFormsTest : public OrderPrintFormTest
{
};

TEST_F(CreditingEarlierPrintFormsTest, EachEarlierFormatPrintsItsBodyUnderItsCaptions)
{
    const struct
    {
        // Also goes into the name of the PDF, so each row needs its own value: 77 writes
        // earlier77.pdf.
        int descriptor;
        int form;
        // Serves both as the fixture's name and as the table name in the update statements, and
        // anything other than order35 is handled below as order 36.
        const char* fixture;
        std::vector<const char*> shown;
        // An empty list is allowed and simply checks nothing, as in the row of descriptor 398.
        std::vector<const char*> absent;
    } cases[] = {
        // order 35 (37, 35/1) of formats 1, 2, 3, 5, 6, 7 and 8
        {77, 21, "order35",
         {"Тип документа 01", "№ документа Д-1", "Дата документа 20.02.2024", "Режим исполнения операции D",
          "Код отправителя SNDR00000035", "Отметка об операции N", "Основание Приложение 1"},
         {"Оплата перевода получателем", "Документы-основания", "Необходимость встречного поручения"}},
        {114, 40, "order35", {"Тип документа 01", "Оплата перевода получателем Нет"}, {"Документы-основания"}},
        {133, 50, "order35",
         {"Код клиента контрагента PRCL00000035", "BIC депонента DEPNRUMM", "Документы-основания",
          "DOG Договор купли-продажи Д-35/1 20.02.2024", "ACT Акт приема-передачи А-35/2 21.02.2024"},
         {"Тип документа", "Режим исполнения операции", "Наименование клиента Клиент получателя"}},
        {150, 63, "order35", {"Наименование клиента Клиент получателя", "Счет клиента C-ACC-35"},
         {"Тип документа", "Дата заключения сделки"}},
        {325, 72, "order35", {"Дата заключения сделки 28.02.2024", "Номер сделки DEAL-35"}, {"Удостоверяющий документ"}},
        {398, 96, "order35", {"Удостоверяющий документ Паспорт гражданина 45 02 654321", "Номер сделки DEAL-35"}, {}},
        {505, 108, "order35", {"Удостоверяющий документ Паспорт гражданина", "Д-35/1 20.02.2024"}, {}},
        // order 36 of formats 1, 2, 5, 6, 7 and 8, and order 38 of the first format
        {80, 22, "order36",
         {"Счет получателя существует Y", "Удостоверяющий документ Паспорт гражданина",
          "Номер удостоверяющего документа 123456", "Тип документа 01", "Режим исполнения операции D",
          "Не обременены никакими обязательствами Да"},
         {"Код получателя", "Документы-основания"}},
        {81, 22, "order36", {"Код операции 38", "Номер удостоверяющего документа 123456"},
         {"Счет получателя существует"}},
        {136, 51, "order36",
         {"Код получателя RCVR00000036", "Удостоверяющий документ Паспорт гражданина 45 02 654321",
          "DOG Договор купли-продажи Д-36/1 20.02.2024"},
         {"Тип документа", "Наименование клиента Клиент отправителя"}},
        {153, 64, "order36", {"Наименование клиента Клиент отправителя"}, {"Номер сделки"}},
        {330, 74, "order36", {"Номер сделки DEAL-36"}, {"Уведомление из"}},
        {347, 85, "order36", {"Уведомление из REG"}, {}},
        {504, 107, "order36", {"Уведомление из REG", "Дата заключения сделки 28.02.2024"}, {}},
    };
    for (const auto& c : cases) {
        // The same assertions run for every row, so the trace is what tells which descriptor a
        // failure belongs to.
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(PrintFormOf(c.descriptor), QString::number(c.form));
        const QString table = QString::fromLatin1(c.fixture);
        const int doc = AddFixtureOrder(table, c.descriptor);
        // These values are written for every row, including formats that do not print them.
        // Descriptor 133 lists "Тип документа" as absent although doc_type is '01' here, so the
        // caption is missing because of the form and not for want of data.
        Exec(QStringLiteral("update %1 set doc_type = '01', doc_num = 'Д-1', doc_date = timestamp '2024-02-20 "
                            "00:00:00', oper_mode = 'D' where doc_id = %2")
                 .arg(table)
                 .arg(doc));
        // Only order36 is given these columns. Row 80 expects the number 123456 set here, while
        // row 136 expects 45 02 654321 under a similar caption, so the two values show which data
        // a format prints.
        if (table == QLatin1String("order36"))
            Exec(QStringLiteral("update order36 set is_account = 'Y', recv_name = 'Паспорт гражданина', recv_num = "
                                "'123456' where doc_id = %1")
                     .arg(doc));
        const QString text = PrintedText(doc, QStringLiteral("earlier%1.pdf").arg(c.descriptor));
        // The comparison is exact and ordered: an extra file, a missing one or a different
        // sequence fails the row. It has to follow the printing.
        EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                                 QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
        // Stops the whole test, later rows included, since an empty text would satisfy every check
        // for absent phrases.
        ASSERT_FALSE(text.isEmpty());
        // Completes the fixture's identifiers: with 35 the account becomes ACC000000035 and the
        // depositor DEPN00000035.
        const QString own = table == QLatin1String("order35") ? QStringLiteral("35") : QStringLiteral("36");
        for (const QString& expected :
             {QStringLiteral("Исходящий № %1").arg(own == QLatin1String("35") ? "CR-35-1" : "DB-36-1"),
              QStringLiteral("Счет депо ACC0000000%1").arg(own), QStringLiteral("Депонент DEPN000000%1").arg(own),
              QStringLiteral("BIC места расчетов REGSRUMMXXX"), QStringLiteral("Дата расчетов 04.03.2024"),
              QStringLiteral("Количество 1500"), QStringLiteral("Сумма (цена) сделки 250000.5"),
              QStringLiteral("Валюта сделки RUB"), QStringLiteral("Главный специалист"),
              QStringLiteral("Петров П. П.")})
            EXPECT_TRUE(ShowsText(text, expected));
        for (const char* expected : c.shown)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
        // The phrase is added to the message because a bare contains() would report only true or
        // false.
        for (const char* unexpected : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(unexpected))) << unexpected;
    }
}

} // namespace
