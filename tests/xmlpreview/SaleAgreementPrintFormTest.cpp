// The print forms of the transit sale agreement on the chain's database: an
// agreement of each settlement kind, written by its converter, printed with
// each form the closing step stored for that kind, and the page rendered to PDF.

#include "../unloaders/SaleAgreementTestSupport.h"
#include "PreviewTestSupport.h"

#include "xml/XMLDocHelper.h"

#include <vector>

namespace {

// Takes an agreement from database rows to readable text: the test stores it, unloads it to XML,
// and hands the file to Printed, which fetches the XSL template by form id, transforms the XML,
// renders the page and reads the PDF back. The text is then searched for the rows in kShared,
// which hold for both settlement kinds, and for the rows of the form's own case in kForms. Unload
// has to come before Printed, because the form works on the written file and not on the database.
class SaleAgreementPrintFormTest : public SaleAgreementTest
{
protected:
    // The text of the PDF made of the page the stored form makes of the file.
    QString Printed(int printFormId, const QString& xmlFile)
    {
        const QByteArray form =
            Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = ?"), {printFormId})
                .toByteArray();
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. The first 80 bytes in the message show what the query gave instead.
        EXPECT_TRUE(form.startsWith("<?xml")) << form.left(80).toStdString();
        // form.xsl and form.pdf keep the same names from case to case. That works because the text
        // is returned as a string before the next form is printed.
        const QString xsl = m_dir.write(QStringLiteral("form.xsl"), form);
        TXMLDocHelper data;
        data.LoadFromFile(xmlFile, true);
        const QString pdf = m_dir.file(QStringLiteral("form.pdf"));
        TRenderingPreviews::Render(data.TransformWithXSL(xsl), QFileInfo(xsl).absolutePath(), pdf);
        return PdfFlowText(pdf);
    }
};

// What every print of the fixture's agreement shows, whatever its kind.
const char* const kShared[] = {
    "Номер документа R-", "Дата документа 17.05.2024", "Код соглашения 1134",
    "Наименование договора Купля-продажа акций", "Продавец", "Код депонента DEPO0001",
    "Наименование ООО «Продавец»", "Полное наименование Общество с ограниченной ответственностью «Продавец»",
    "ИНН 7700000001", "Счет депо ACC-S", "Раздел счета депо 00000000000000001", "В лице Иванов И. И.",
    "Действующего на основании Устав", "Представитель", "Код представителя REP01", "Наименование Брокер",
    "Покупатель", "Код депонента DEPO0002", "Наименование АО «Покупатель»", "Адрес Москва, ул. Тверская, д. 1",
    "Условия сделки", "Код ценной бумаги RU0009029540", "Количество ценных бумаг SHTK1500", "Цена PRCT83.25",
    "Сумма 124875.5", "Цена сделки 124875.5", "Валюта сделки RUB", "Валюта расчетов USD", "Дата расчетов 20.05.2024",
    "Дополнительная информация Текст <важный> & \"в кавычках\"", "Настоящий договор (далее - Договор)",
    "Платежные реквизиты сторон", "Реквизиты продавца", "Реквизиты покупателя"};

// Ties a form to the descriptor, settlement letter and converter its document needs. The four must
// agree: a template of kind R is given a file written by the R converter.
struct FormCase_SaleAgreementPrintFormTest
{
    int printFormId;
    int orderDescId;
    const char* propCurr;
    const char* className;
    // Rows looked for on top of kShared, so a row common to both kinds belongs there and not here.
    std::vector<const char*> own;
};

// Forms 16 and 23 share descriptor 86 and kind R, 17 and 24 share 87 and C. The second of each
// pair lists only two rows of its own.
const FormCase_SaleAgreementPrintFormTest kForms[] = {
    {16, 86, "R", "TTranzitDocAgrSellRuUnloader",
     {"Договор купли-продажи ценных бумаг (расчеты в рублях) № A-17 от 10.05.2024", "Вид расчетов R в рублях",
      "Банк ПАО Сбербанк", "БИК 044525225", "Корреспондентский счет 30101810400000000225",
      "Расчетный счет 40702810000000000001", "Дополнительно НДС не облагается", "Банк Банк ВТБ (ПАО)"}},
    {23, 86, "R", "TTranzitDocAgrSellRuUnloader",
     {"Договор купли-продажи ценных бумаг (расчеты в рублях) № A-17 от 10.05.2024", "БИК 044525187"}},
    {17, 87, "C", "TTranzitDocAgrSellCuUnloader",
     {"Договор купли-продажи ценных бумаг (расчеты в иностранной валюте) № A-17 от 10.05.2024",
      "Вид расчетов C в иностранной валюте", "Валюта USD", "Владелец счета SELLER LLC TRADING",
      "Счет 40702840000000000001", "SWIFT банка SABRRUMM", "Банк-посредник CITIBANK NA",
      "SWIFT банка-посредника CITIUS33", "Банк владельца счета VTB BANK"}},
    {24, 87, "C", "TTranzitDocAgrSellCuUnloader",
     {"Договор купли-продажи ценных бумаг (расчеты в иностранной валюте) № A-17 от 10.05.2024",
      "Адрес владельца счета SAINT PETERSBURG"}},
};

} // namespace

TEST_F(SaleAgreementPrintFormTest, EachFormPrintsTheAgreementOfItsKindWithCaptionsAndAmounts)
{
    for (const FormCase_SaleAgreementPrintFormTest& c : kForms) {
        SCOPED_TRACE(c.printFormId);
        int version = 0;
        const int doc = AddAgreement(c.orderDescId, QLatin1String(c.propCurr), version);
        const QString file = Unload(QLatin1String(c.className), doc, QStringLiteral("agreement-%1.xml").arg(c.printFormId));
        const QString text = Printed(c.printFormId, file);
        // Stops the whole test, not just this case: the forms after it in kForms are then not
        // tried.
        ASSERT_FALSE(text.isEmpty());
        std::vector<const char*> expected(std::begin(kShared), std::end(kShared));
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        for (const char* row : expected)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(row)));
    }
}
