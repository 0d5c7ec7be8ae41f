// The print form of the deals with a second part (orders 19/4 and 19/5) on
// the chain's database: the document manager writes the print data and the
// form the closing step loaded into its row (261, with its style sheet and
// the orders' common layout), and the page they make is rendered to PDF
// with every field under its page's caption.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/docs/DocumentWriterPort.h"

#include <vector>

namespace {

// Each test runs with two globally installed services swapped: the document writer and the XML
// previews. SetUp stores the pointers it displaces and TearDown puts them back, so the tests must
// not replace either service without restoring it. A test fills the database, sets the PDF path on
// the previews object, lets the document manager print, then reads back the recorded file names
// and the page text.
class Order19PrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so
        // control still comes back here. Without this check the lines below would use a database
        // and parameter store that may not have been prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The signer's name and post come from parameters, not from the order, and the tests look
        // for both values on the page. Changing them here means changing the expected texts too.
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П. П."));
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Главный специалист"));
        // The current writer has to be taken before the port is installed, because afterwards the
        // slot no longer holds it.
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previousPreviews = SetXmlPreviews(&m_previews);
    }
    void TearDown() override
    {
        // The previews object is a member of this fixture and dies with it after TearDown, so the
        // global pointer must be moved off it first.
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    // Works in both directions: a test sets PdfFile before printing, and reads Files afterwards
    // for the names of the files the print form was made from.
    TRenderingPreviews m_previews;

private:
    // Borrowed pointers, kept only to be handed back in TearDown and never deleted here.
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(Order19PrintFormTest, ThePrintedDealShowsItsFieldsUnderThePagesCaptions)
{
    // The counterparty's name is expected on the page next to its code, so the person must exist
    // before printing. The conflict clause tolerates a row that is already there.
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values "
                        "('CONT00000019', 'Контрагент сделки', 'Y') on conflict do nothing"));
    EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = 275 and "
                                    "isactive = 'Y' and print_form_id <> 195")),
              QStringLiteral("261"));
    const int doc = AddOrder(275);
    // The fixture is SQL text with %1 where the document id belongs. The order row is added first
    // because its id is what gets substituted.
    QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/order19_4/order19_4.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
    // Must be set before printing, since the page is rendered during the ShowXMLPrintForm call and
    // read from this same path below.
    m_previews.PdfFile = m_dir.file(QStringLiteral("order19_4.pdf"));
    TDocManager manager;
    manager.ShowXMLPrintForm(doc, true);
    // The lists are compared whole, so an extra file, a missing one or a different order fails the
    // test.
    EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                             QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
    const QString text = PdfFlowText(m_previews.PdfFile);
    // Stops here on an empty page, which would otherwise fail once for every expected text.
    ASSERT_FALSE(text.isEmpty());
    // Most entries join a caption with its value, as in "Тип расчетов DVP1", so that the value is
    // checked together with its caption. Bare entries such as "SEC19A" or "-20" are table cells or
    // signature texts.
    for (const char* expected : {
             "Поручение № TR-19-4", "Контрагент CONT00000019 Контрагент сделки", "Со счета депо",
             "Счет депо ACC000000001", "Раздел счета депо 00000000000000001", "На счет депо",
             "Идентификатор раздела 12345678", "Сделка № DEAL19", "от 28.02.2024", "Тип расчетов DVP1",
             "Вторая часть сделки", "Код типа генерального соглашения (ГС) GMRA", "Референс обязательства EXPO19",
             "Дата исполнения обязательства 01.04.2024", "Годовая процентная ставка 7.25",
             "Код денежного индикатора RUONIA", "Метод расчета процентов ACT365", "Параметры СУО сделки",
             "Максимальный процент отклонения 10", "Пакет № PACK19", "Пул поручений", "Пул № POOL19A",
             "Вид пула DCR", "Порядковый номер поручения в пуле 1", "Количество поручений в пуле 2", "Приоритет 2",
             "Связанность (аффилированность) сторон Y", "Данные по UTI", "UTI UTI19DEAL0001",
             "Лицо формирующее UTI (репозитарный код) REPO00000019",
             "Лицо формирующее UTI (LEI-код) 5493001KJTIIGC8Y1R12",
             "Лицо формирующее UTI (наименование) ООО Репозитарный агент", "Документы основания", "G-19", "10.01.2024",
             "Сумма сделки 1000000.5", "Валюта сделки RUB", "Ценные бумаги", "SEC19A", "1500", "12.5", "SEC19B",
             "-20", "Главный специалист", "Петров П. П."})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
}

// The earlier formats of the deals with a second part print through their
// own print data: 19/4 and 19/5 of format 7 in the first form of the deals,
// of format 9 in the second; each over the orders' common layout.
TEST_F(Order19PrintFormTest, TheEarlierDealsWithASecondPartPrintTheirPrintData)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values "
                        "('CONT00000019', 'Контрагент сделки', 'Y') on conflict do nothing"));
    // Pairs of an order descriptor and the single print form expected for it.
    const std::pair<int, const char*> cases[] = {{244, "194"}, {245, "194"}, {267, "253"}, {268, "253"}};
    for (const auto& [descriptor, form] : cases) {
        // Names the descriptor in any failure of this pass. A failed ASSERT still ends the whole
        // test, so the later descriptors are then not tried.
        SCOPED_TRACE(descriptor);
        // Joining the ids makes the comparison exact: a second active form would give something
        // like "194,200" instead of "194". Form 195 is left out of the count.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from "
                                        "rpt_rel_od where order_desc_id = %1 and isactive = 'Y' and print_form_id <> 195")
                             .arg(descriptor)),
                  QString::fromLatin1(form));
        const int doc = AddOrder(descriptor);
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/order19_4/order19_4.sql"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        // One fixture serves all four descriptors, each time under a new document id, which is why
        // the expected texts below can be shared.
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        m_previews.PdfFile = m_dir.file(QStringLiteral("order%1.pdf").arg(descriptor));
        // The same previews object serves every pass, so the list is emptied to keep a name
        // recorded for an earlier descriptor from satisfying the check below.
        m_previews.Files.clear();
        TDocManager manager;
        manager.ShowXMLPrintForm(doc, true);
        EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("orders_base.xsl"))) << m_previews.Files.join(QLatin1Char(',')).toStdString();
        const QString text = PdfFlowText(m_previews.PdfFile);
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected :
             {"Поручение № TR-19-4", "Счет депо ACC000000001", "Сделка № DEAL19", "от 28.02.2024",
              "Вторая часть сделки", "Референс обязательства EXPO19", "Дата исполнения обязательства 01.04.2024",
              "Документы основания", "G-19", "Ценные бумаги", "SEC19A", "1500", "SEC19B", "-20", "Петров П. П."})
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

// The sending side's and the receiving side's orders (19/0, 19/1) print the
// deal, with the pool of orders they are in, in the form the deals share,
// over the orders' common layout the closing step links to them; the money
// withdrawal (19/9) prints its requisites in its own form, and its first
// format in that format's form. Each descriptor's form is the one its print
// data are made for.
TEST_F(Order19PrintFormTest, TheOtherDealsAndTheWithdrawalPrintTheirKeyValues)
{
    // One row per descriptor. Rows that leave out the last member get a null pool and so skip the
    // pool update in the loop.
    const struct
    {
        int descriptor;
        const char* form;
        // Names both the fixture's directory and its SQL file. Two descriptors may share one, as
        // 273 and 274 do with order19_0.
        const char* fixture;
        std::vector<const char*> shown;
        // The pool of orders the sending and receiving sides' orders are in.
        const char* pool = nullptr;
    } cases[] = {
        {273, "259", "order19_0",
         {"Поручение № TR-19-0", "Со счета депо", "Счет депо ACC000000001", "На счет депо", "Счет депо ACC000000002",
          "Раздел счета депо 00000000000000002", "Сделка № DEAL190", "от 28.02.2024", "Тип расчетов DVP2",
          "Документы основания", "B-19", "Номер счета получателя денежных средств 40702810000000000002",
          "Сумма сделки 250.75", "Ценные бумаги", "SEC190", "300", "Главный специалист", "Петров П. П.",
          "Пул поручений", "Пул № POOL190S", "Вид пула DCR", "Порядковый номер поручения в пуле 1",
          "Количество поручений в пуле 3", "Приоритет 2"},
         "'POOL190S', 'DCR', '1', '3', '2'"},
        {274, "260", "order19_0",
         {"Сделка № DEAL190", "Раздел счета депо 00000000000000001", "SEC190", "Петров П. П.", "Пул № POOL190R",
          "Вид пула RCD", "Порядковый номер поручения в пуле 2"},
         "'POOL190R', 'RCD', '2', '3', '1'"},
        {211, "210", "order19_9",
         {"Поручение на вывод денежных средств", "Исходящий номер TR-19-9", "Периодичность запроса Единожды",
          "На конец операционного дня Нет", "Счет денежных средств отправителя 40702840000000000001",
          "БИК/BIC Банка отправителя 044525225", "Сумма платежа 5000.25", "Валюта платежа USD",
          "Номер счета/ Account US0012345678", "Код SWIFT (BIC/BEI) CHASUS33", "Наименование/ Name ООО Получатель",
          "ИНН получателя 7701234567", "Назначение платежа Возврат средств", "Код PC-19"}},
        // The first format's form shows what that format carries.
        {353, "89", "order19_9",
         {"Поручение на вывод денежных средств", "Исходящий номер TR-19-9", "Периодичность запроса Единожды",
          "Счет денежных средств отправителя 40702840000000000001", "БИК/BIC Банка отправителя 044525225",
          "Сумма платежа 5000.25", "Валюта платежа USD", "Номер счета/ Account US0012345678",
          "Код SWIFT (BIC/BEI) CHASUS33", "Наименование/ Name ООО Получатель"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        // The same exact check as for the earlier formats: 353 must yield "89" alone, not a list.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from "
                                        "rpt_rel_od where order_desc_id = %1 and isactive = 'Y' and print_form_id <> 195")
                             .arg(c.descriptor)),
                  QString::fromLatin1(c.form));
        const int doc = AddOrder(c.descriptor);
        // A single arg call fills both places of %1, so "order19_0" becomes
        // /order19_0/order19_0.sql.
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(QLatin1String(c.fixture)));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        // The update needs the order19 row, so it follows the fixture and precedes printing. The
        // pool text is spliced in as a ready list of SQL values and must keep the order of the
        // columns: for 274, 'POOL190R', 'RCD', '2', '3', '1' sets the order number to 2, which the
        // page shows as "Порядковый номер поручения в пуле 2".
        if (c.pool)
            Exec(QStringLiteral("update order19 set (pool_reference, pool_type, pool_order_num, pool_order_count, "
                                "priority) = (%1) where doc_id = %2")
                     .arg(QLatin1String(c.pool))
                     .arg(doc));
        // A separate file for each descriptor, such as order273.pdf, keeps one pass from reading
        // the page of another.
        m_previews.PdfFile = m_dir.file(QStringLiteral("order%1.pdf").arg(c.descriptor));
        TDocManager manager;
        manager.ShowXMLPrintForm(doc, true);
        const QString text = PdfFlowText(m_previews.PdfFile);
        ASSERT_FALSE(text.isEmpty());
        // None of these orders has a second part, so its heading must be absent even where the
        // form is one used for deals.
        EXPECT_FALSE(ShowsText(text, QStringLiteral("Вторая часть сделки")));
        // The list differs by row: 274 repeats only a few of the texts checked for 273 and adds
        // its own section and pool values.
        for (const char* expected : c.shown)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

} // namespace
