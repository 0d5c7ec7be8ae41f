// The print form of the obligations of the collateral service (orders 18/4,
// 18/5, 18/54, 18/Y and 18/Z), of its creditors' orders and of the resource
// marking 18/MARK on the chain's database: the document manager
// writes the print data and the form the closing step loaded into the row
// of the descriptor's format, with its style sheet and the orders' common
// layout, and the page they make is rendered to PDF with every field under
// its page's caption.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/docs/DocumentWriterPort.h"

#include <vector>

namespace {

// An order of the descriptor filled from the fixture: the print forms its
// descriptor links, and what its print shows and leaves out.
struct TPrintCase
{
    int descriptor;
    const char* form;
    const char* fixture;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

class Order18PrintFormTest : public CountersXmlDocsTest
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
        m_previousPreviews = SetXmlPreviews(&m_previews);
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values "
                            "('DEPO00000184', 'Сторона обязательства', 'Y'), ('CONT00000184', 'Контрагент "
                            "обязательства', 'Y') on conflict do nothing"));
        Exec(QStringLiteral("insert into suo_agreem (code, name, in_use) values ('GMRA', 'Генеральное соглашение "
                            "РЕПО', 'Y') on conflict do nothing"));
    }
    void TearDown() override
    {
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    // The order of the descriptor filled from the fixture, printed; the PDF's text.
    QString Printed(int descriptor, const char* fixtureName)
    {
        const int doc = AddOrder(descriptor);
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(QLatin1String(fixtureName)));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        m_previews.PdfFile = m_dir.file(QStringLiteral("order%1.pdf").arg(descriptor));
        TDocManager manager;
        manager.ShowXMLPrintForm(doc, true);
        return PdfFlowText(m_previews.PdfFile);
    }

    void ExpectPrinted(const TPrintCase& c)
    {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from "
                                        "rpt_rel_od where order_desc_id = %1 and isactive = 'Y'")
                             .arg(c.descriptor)),
                  QString::fromLatin1(c.form));
        const QString text = Printed(c.descriptor, c.fixture);
        ASSERT_FALSE(text.isEmpty());
        for (const char* expected : c.shown)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected))) << expected;
        for (const char* absent : c.hidden)
            EXPECT_FALSE(ShowsText(text, QString::fromUtf8(absent))) << absent;
    }

    TRenderingPreviews m_previews;

private:
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(Order18PrintFormTest, ThePrintedObligationShowsItsFieldsUnderThePagesCaptions)
{
    EXPECT_EQ(Column(QStringLiteral("select string_agg(print_form_id::text, ',' order by print_form_id) from "
                                    "rpt_rel_od where order_desc_id = 270 and isactive = 'Y'")),
              QStringLiteral("195,255"));
    const QString text = Printed(270, "order18_4");
    EXPECT_EQ(m_previews.Files, (QStringList{QStringLiteral("orders_base.xsl"), QStringLiteral("style_def.css"),
                                             QStringLiteral("template.xsl"), QStringLiteral("~file.xml")}));
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             "Поручение № TR-18-4", "Сторона по обязательству", "Депонент DEPO00000184 Сторона обязательства",
             "Контрагент по обязательству", "Контрагент CONT00000184 Контрагент обязательства", "Обязательство",
             "Тип обязательства GMRA Генеральное соглашение РЕПО", "Референс обязательства EXPO184",
             "Регистрационный номер сделки 000123456789", "Дата исполнения обязательства 15.04.2024",
             "Прекращение обязательства Нет", "Обязательства по ценным бумагам", "Приоритет типа цены", "SEC18A",
             "COLI", "MARKET;BID", "SEC18B", "COLO", "Параметры СУО",
             "Код индикатора для плавающей ставки РЕПО RUONIA", "Спрэд для плавающей ставки РЕПО 0.75",
             "Трешхолд в процентах 12.5", "Дополнительная информация Изменение обязательства",
             "Главный специалист", "Петров П. П."})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    EXPECT_FALSE(ShowsText(text, QStringLiteral("Идентификатор раздела")));
}

// Every format of the family prints in the same form over its own print
// data: what the format or the order does not carry is left out.
TEST_F(Order18PrintFormTest, EveryFormatPrintsItsObligation)
{
    const TPrintCase cases[] = {
        {265, "195,258", "order18_z",
         {"Поручение № TR-18-Z", "Идентификатор раздела стороны 12345678", "Счет депо ACC000000018",
          "Раздел счета депо 00000000000000018", "Тип обязательства RMBC", "Регистрационный номер сделки 000000000018",
          "Обязательства по ценным бумагам", "SEC18Z", "250", "Дополнительная информация Замена обеспечения"},
         {"Параметры СУО", "Приоритет типа цены"}},
        {246, "193,195", "order18_4",
         {"Референс обязательства EXPO184", "Спрэд для плавающей ставки РЕПО 0.75", "SEC18A", "15"},
         {"Регистрационный номер сделки", "MARKET;BID"}},
        {188, "156,195", "order18_z", {"Тип обязательства RMBC", "Референс обязательства EXPO18Z", "SEC18Z"}, {}},
    };
    for (const TPrintCase& c : cases)
        ExpectPrinted(c);
}

// The creditor orders of the collateral service print in the same form as
// the obligations: the basket with its requirements under the list's
// columns (the names of its owner, issuers and securities from the print
// statement), the creditor's questionnaire and the selection of securities
// with the account's owner.
TEST_F(Order18PrintFormTest, TheCreditorOrdersPrintTheirFieldsUnderThePagesCaptions)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values "
                        "('DEPO00000269', 'Владелец корзины', 'Y'), ('DEPO00000250', 'Кредитор РЕПО', 'Y') "
                        "on conflict do nothing"));
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('ISSR00000269', 'Эмитент облигаций')"));
    Exec(QStringLiteral("insert into securities (security_c, short_name) values ('SEC18A', 'Облигации серии А')"));
    const TPrintCase cases[] = {
        {269, "195,254", "order18_bask",
         {"Поручение № TR-18-BASK", "Владелец корзины DEPO00000269 Владелец корзины", "Код корзины BSK-01/A",
          "Наименование корзины Корзина облигаций", "Требования к ц/б корзины", "Приоритет типа цены",
          "RU000A0JX0J2", "Включить", "15.5", "MARKET;BID", "Исключить", "ISSR00000269", "BOND", "USD",
          "Эмитент облигаций", "Облигации серии А",
          "Главный специалист", "Петров П. П."},
         {"Не публичная"}},
        {532, "124,195", "order18_bask", {"Код корзины BSK-01/A", "Требования к ц/б корзины", "SEC18A"}, {}},
        {250, "193,195", "order18_car",
         {"Поручение № TR-18-CAR", "Анкета кредитора", "Депонент DEPO00000250 Кредитор РЕПО", "Трешхолд 12.5",
          "Поиск заменяемых бумаг в сделках с конечными кредиторами Да",
          "Код корзины ценных бумаг по умолчанию BSK-01/A"},
         {"Сохранять в сделках исключенные"}},
        {235, "156,195", "order18_get",
         {"Поручение № TR-18-GET", "Раздел / субсчёт подбора", "Идентификатор раздела счёта депо 12345678",
          "Сумма к подбору 1500000.5", "Количество / лимит подбора", "SEC18A", "100", "SEC18B", "2500"},
         {"Код раздела / субсчет подбора"}},
    };
    for (const TPrintCase& c : cases)
        ExpectPrinted(c);
}

// The resource marking prints its distributions in the family's form, in
// both formats a database may hold: the deal groups of a distribution in
// one cell, the rule in the page's words, the section identifiers only
// where the format carries them.
TEST_F(Order18PrintFormTest, TheMarkingPrintsItsDistributionsWithTheirDealGroups)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values "
                        "('MEMB00000777', 'Участник маркирования', 'Y') on conflict do nothing"));
    const TPrintCase cases[] = {
        {191, "156,195", "order18mark",
         {"Поручение № MARK-77", "Маркирование ресурсов", "Депонент MEMB00000777 Участник маркирования",
          "Распределение ресурсов", "Приоритет", "Тип маркирования", "Правило", "Группы сделок СУО",
          "Идентификатор раздела", "Счёт депо поставки", "G001, G002", "CRED", "Включить в подбор", "MS0000000011",
          "00000000000000001", "RU000A0JX0J2", "MS0000000012", "00000000000000002", "1500", "ALL",
          "Исключить из подбора", "10000001", "Главный специалист", "Петров П. П."},
         {"@PLACEHOLDER@"}},
        {521, "119,195", "order18mark_v2",
         {"Поручение № MARK-72", "Депонент MEMB00000777 Участник маркирования", "Тип маркирования",
          "Счёт депо поставки", "G001, G002", "Включить в подбор", "DEBT", "Исключить из подбора", "G003",
          "MS0000000033", "RU000A0JX0J2", "1500", "Главный специалист"},
         {"Идентификатор раздела"}},
    };
    for (const TPrintCase& c : cases)
        ExpectPrinted(c);
}

} // namespace
