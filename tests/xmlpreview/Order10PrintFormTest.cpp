// The print form of the transfer order 10 in format 6 on the chain's
// database: the document manager writes the print data and the forms the
// closing step loaded (the order's form, its style sheet and the orders'
// common layout), and the page they make is rendered to PDF.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/preview/Html2Pdf.h"

#include <QDir>
#include <QTextDocument>
#include <QUrl>

namespace {

// The descriptor of order 10 in format 6.
constexpr int kOrder10 = 179;

class Order10PrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П. П."));
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Главный специалист"));
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previews.PdfFile = m_dir.file(QStringLiteral("order10.pdf"));
        m_previousPreviews = SetXmlPreviews(&m_previews);
    }
    void TearDown() override
    {
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    // The fixture order (tests/fixtures/order10); its document id.
    int AddOrder10()
    {
        const int doc = AddOrder(kOrder10);
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/order10/order10.sql"));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        return doc;
    }

    TRenderingPreviews m_previews;

private:
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(Order10PrintFormTest, ThePrintedOrderShowsItsFieldsUnderThePagesCaptions)
{
    const int doc = AddOrder10();
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) select '10', 'Перевод ценных бумаг' "
                        "where not exists (select 1 from order_codes where order_type_id = '10')"));
    TDocManager manager;
    manager.ShowXMLPrintForm(doc, true);

    // The order's form and style sheet, and the common layout that the form imports.
    EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                             QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
    const QString text = PdfFlowText(m_previews.PdfFile);
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             // the header: the receiver and the initiator with their names, the outgoing number and dates
             "Перевод ценных бумаг Поручение № TR-10-77", "Получатель DEPO00000777 Депозитарий-получатель", "Инициатор MEMB00000777 Участник-инициатор",
             "Код операции 10 Перевод ценных бумаг", "Поручение № TR-10-77 от 01.03.2024", "Период исполнения поручения с 02.03.2024 10:20 по: 05.03.2024 18:00",
             // both accounts under the page's captions
             "Со счета депо", "Идентификатор раздела 12345678", "Счет депо ACC000000001", "Депонент MEMB00000777",
             "Раздел счета депо 00000000000000001", "На счет депо", "Идентификатор раздела 87654321",
             "Номер счета депо клиента депонента LORO-ACC-1", "Информация о конечном отправителе",
             "Продавец \"Альфа\" & Ко", "Информация о конечном получателе", "BETARUMMXXX",
             "Основание Договор № 5 <рамочный>", "Номер документа основания перевода Д-5/24",
             "Дата документа основания перевода 20.02.2024",
             // the securities
             "Код ценной бумаги", "Количество (шт.)", "1 RU000A0JX0J2 1500", "2 RU000A0ZZZZ1 12.5",
             // flags, package, deal, status, additional information
             "Ценные бумаги обременены", "Пакет № PACK-1", "Референс DEAL-77",
             "Дата сделки 28.02.2024", "Расчетное РЕПО Нет", "Статус поручения NEWM",
             "Дополнительная информация Перевод по договору",
             // the encumbrance
             "Сведения об обременении ценных бумаг", "Код вида обременения OTHR", "Наименование обременения Арест",
             "Сведения об условиях обременения До решения суда", "Код залогодержателя PLDG00000001",
             "Банк-залогодержатель", "Свидетельство о регистрации", "ОВД района",
             // the signature
             "Главный специалист", "Петров П. П."}) {
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

// Orders 16 and 16/1 of format 7 print through their own data and form (262
// over the orders' common layout): the fields of format 6 and the pool of
// orders of their newest pages under the page's captions.
class Order16PrintFormTest : public Order10PrintFormTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Order16PrintFormTest, TheTransferOrderOfFormat7PrintsThePoolOfOrders)
{
    const int descriptor = GetParam();
    EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = %1 and "
                                    "isactive = 'Y' and print_form_id <> 195")
                         .arg(descriptor)),
              QStringLiteral("262"));
    const int doc = AddOrder(descriptor);
    QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/order16/order16.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
    TDocManager manager;
    manager.ShowXMLPrintForm(doc, true);
    EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                             QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
    const QString text = PdfFlowText(m_previews.PdfFile);
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             "Поручение № TR-16-77", "Со счета депо", "Счет депо ACC000000001", "Раздел счета депо 00000000000000001",
             "На счет депо", "Идентификатор раздела 87654321", "Информация о конечном отправителе",
             "Информация о конечном получателе", "BETARUMMXXX", "Основание Договор № 5 <рамочный>",
             "Код ценной бумаги", "Количество (шт.)", "1 RU000A0JX0J2 1500", "2 RU000A0ZZZZ1 12.5",
             "Референс DEAL-77", "Дата сделки 28.02.2024",
             // the pool of orders
             "Пул поручений", "Пул № POOL16A7", "Вид пула DCR", "Порядковый номер поручения в пуле 2",
             "Количество поручений в пуле 3", "Приоритет 1",
             "Дополнительная информация Перевод по договору", "Сведения об обременении ценных бумаг",
             "Код вида обременения OTHR", "Главный специалист", "Петров П. П."}) {
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

// 16 and 16/1 of format 7.
INSTANTIATE_TEST_SUITE_P(Format7, Order16PrintFormTest, ::testing::Values(277, 278));


// The compensation order 13/0 prints its first format's data in the
// transfers' form over the orders' common layout: both sides with the
// depositors' clients, the basis after the securities as the format gives it.
TEST_F(Order10PrintFormTest, TheCompensationOrderPrintsItsFirstFormatWithTheDepositorsClients)
{
    EXPECT_EQ(Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from "
                                    "rpt_rel_od where order_desc_id = 123 and isactive = 'Y'")),
              QStringLiteral("161,195"));
    const int doc = AddOrder(123);
    QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/order13/order13.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
    TDocManager manager;
    manager.ShowXMLPrintForm(doc, true);
    const QString text = PdfFlowText(m_previews.PdfFile);
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             "Поручение № TR-13-0", "Код операции 13/0 Перевод по договору об отступном ГКО-ОФЗ",
             "Со счета депо", "Счет депо L00000000713", "Депонент MEMB00000713",
             "Номер счета депо клиента депонента S00000000713", "Клиент депонента CLNT00000713",
             "Раздел счета депо клиента депонента 10000000000000713", "На счет депо", "Счет депо MZ9403170585",
             "Депонент MS0003000000", "Раздел счета депо 22000000000000000",
             "Номер счета депо клиента депонента S00000000714", "Клиент депонента CLNT00000714",
             "Основание Договор об отступном", "Номер документа основания перевода О-13/04",
             "1 SU46001RMFS2 250", "2 SU27001RMFS8 1000", "Главный специалист", "Петров П. П."})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected;
}

} // namespace
