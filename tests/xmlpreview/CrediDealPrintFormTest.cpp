// The print forms of the settlement-REPO documents on the chain's database: a
// deal request, a participant form and a marking of resources, read from a
// file into rows by their converters and shown by the document manager (the
// converter writes the print data, checked against the schema of its format
// version) with the form the closing step loaded for their descriptor and
// format version, and the deals information written by its converter and
// printed with the stored form of its format; each page rendered to PDF.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/ports/XSDContainer.h"
#include "documents/ports/XsdFileCheck.h"
#include "documents/ports/XmlPreviews.h"
#include "unloaders/CustomDocUnloader.h"
#include "unloaders/UnloaderTable.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "xml/preview/Html2Pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

#include <vector>

namespace {

// The format's schema from the program's cache.
class TFormatSchemas final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId& format, const QString& fileName, bool) override
    {
        GetXSDContainer().CopyByFormat(format.UseDocVersion, format.Id, fileName, true);
    }
};

// The program's check of the print data against the schema; a refusal fails
// the test (the print would ask whether to go on).
class TSchemaCheck final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString& fileName, const QString& xsdFileName) override
    {
        try {
            ::CheckXMLFileAgainstXSD(fileName, xsdFileName);
        } catch (const EValidateErorr& e) {
            ADD_FAILURE() << "the print data does not pass its schema: " << e.Reason.toStdString();
            throw;
        }
    }
};

// The documents printed here have no check results.
class TNoCheckResults_CrediDealPrintFormTest final : public IRegistrarDocErrors
{
public:
    int WriteTo(int, const QString&, TXMLDocHelper&, _xmlNode*) override { return 0; }
};

class CrediDealPrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previousPreviews = SetXmlPreviews(&m_previews);
        m_previousSchemas = SetXSDContainer(&m_schemas);
        m_previousCheck = SetXsdFileCheck(&m_check);
        m_previousResults = SetRegistrarDocErrors(&m_results);
        // The names the print data takes from the dictionaries.
        Exec(QStringLiteral("insert into persons (person_code, name, short_name) values "
                            "('MEMB00000777', 'Участник \"Альфа\" & Ко', 'Альфа'), ('BUYR00000001', 'Покупатель', 'Бета')"));
        Exec(QStringLiteral("insert into securities (security_c, short_name, dc, isactive) values "
                            "('RU0009029540', 'Сбербанк ао', 'N', 'Y')"));
    }
    void TearDown() override
    {
        SetRegistrarDocErrors(m_previousResults);
        SetXsdFileCheck(m_previousCheck);
        SetXSDContainer(m_previousSchemas);
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    // A transit document of the descriptor at the document version, its body
    // read by the converter of the class from the exchange file of the text;
    // its id.
    int AddCrediDoc(int orderDescId, int docVersionId, const char* className, const QString& body)
    {
        int version = 0;
        const int doc = AddTranzit(orderDescId, &version);
        Bound(QStringLiteral("update documents set doc_num = 'CD-' || doc_id, doc_date = timestamp '2024-03-05 14:30:15' "
                             "where doc_id = ?"),
              {doc});
        Bound(QStringLiteral("update tranzit_docs set doc_version_id = ?, originator_code = 'MEMB00000777', "
                             "recipient_code = 'NDC000000000' where tranzit_doc_id = ?"),
              {docVersionId, version});
        const QString file = m_dir.write(QStringLiteral("in-%1.xml").arg(doc),
                                         QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + UnicodeToAnsi(body));
        const std::unique_ptr<TCustomDocUnloader> converter = Converter(className);
        if (converter)
            converter->LoadFromFile(file, doc, version);
        return doc;
    }

    // The converter of the class from the program's registry.
    static std::unique_ptr<TCustomDocUnloader> Converter(const char* className)
    {
        for (const TUnloaderRegistration& row : UnloaderRegistrationTable())
            if (row.ClassName == QLatin1String(className) && row.Factory)
                return row.Factory(row);
        ADD_FAILURE() << "no class " << className;
        return nullptr;
    }

    // The page's text cell by cell in reading order (the PDF's text interleaves
    // the lines of cells that wrap).
    static QString PageText(const QString& html)
    {
        QTextDocument page;
        page.setHtml(html);
        return page.toPlainText().simplified();
    }

    struct TPrinted
    {
        QString Pdf;  // the PDF's text
        QString Page; // the page's
    };

    // The PDF made of the page the stored form makes of the exchange file.
    TPrinted PrintedWithStoredForm(int printFormId, const QString& xml)
    {
        const QByteArray form =
            Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = ?"), {printFormId})
                .toByteArray();
        EXPECT_TRUE(form.startsWith("<?xml")) << form.left(80).toStdString();
        const QString xsl = m_dir.write(QStringLiteral("form.xsl"), form);
        m_dir.write(QStringLiteral("style_def.css"),
                    Bound(QStringLiteral("select css_template from rpt_templates where print_form_id = ?"), {printFormId})
                        .toByteArray());
        TXMLDocHelper data;
        data.LoadFromFile(xml, true);
        const QString pdf = m_dir.file(QStringLiteral("form.pdf"));
        const QString html = data.TransformWithXSL(xsl);
        TRenderingPreviews::Render(html, QFileInfo(xsl).absolutePath(), pdf);
        return {PdfFlowText(pdf), PageText(html)};
    }

    TRenderingPreviews m_previews;

private:
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
    TFormatSchemas m_schemas;
    IXSDContainer* m_previousSchemas = nullptr;
    TSchemaCheck m_check;
    IXsdFileCheck* m_previousCheck = nullptr;
    TNoCheckResults_CrediDealPrintFormTest m_results;
    IRegistrarDocErrors* m_previousResults = nullptr;
};

// The exchange files the documents are read from ("%1" the format version);
// the converters read no header and no names, and give the names of the
// codes themselves when they write the print data.
const char kLetter[] =
    "<CREDI_LETTER><version>%1</version><header><doc_num>IN-1</doc_num><doc_date><date>2024-01-01</date></doc_date>"
    "</header><operation_ref>MEMB000050324456</operation_ref><letter_code>5</letter_code><debtor>"
    "<code>MEMB00000777</code><account>ACC000000001</account><section>00000000000000001</section></debtor>"
    "<credi_sec><kvb_code>RU0009029540</kvb_code><qty>1500.5</qty></credi_sec><part_exec>Yes</part_exec></CREDI_LETTER>";

const char kForm[] =
    "<CREDI_FORM><version>%1</version><header><doc_num>IN-2</doc_num><doc_date><date>2024-01-01</date></doc_date></header>"
    "<sender>OTHR00000001</sender><receiver>OTHR00000002</receiver><creditor>MEMB00000777</creditor>"
    "<state_regimes><state_regime><state>FSBR</state><auto>Yes</auto><indv>Yes</indv></state_regime><state_regime>"
    "<state>AUSL</state><auto>No</auto><indv>No</indv></state_regime></state_regimes>"
    "<rates><rate><rate_code>INDK</rate_code><rate_val>10</rate_val></rate></rates>"
    "<discounts><discount><sec_category>SHAR</sec_category><discount>12.50</discount>"
    "</discount></discounts><credi_sec_limits><credi_sec_codes><sec_code>RU0009029540</sec_code>"
    "<sec_code>RU000A0JX0J2</sec_code></credi_sec_codes><max_sec_parts><max_sec_part><sec_category>BDFD</sec_category>"
    "<max_part>40</max_part></max_sec_part></max_sec_parts>"
    "<max_emit_parts><max_emit_part><emitent_code>ISSR00000001</emitent_code><max_part>25.5</max_part></max_emit_part>"
    "</max_emit_parts></credi_sec_limits><buyer_limits><buyer_limit><buyer_code>BUYR00000001</buyer_code>"
    "<max_cost>1500000.75</max_cost></buyer_limit></buyer_limits>@RESOURCES@"
    "<default_type>CNCL</default_type></CREDI_FORM>";

const char kResources[] =
    "<resources><resource><account>ACC000000002</account><section_type>01</section_type><sec_code>RU0009029540</sec_code>"
    "<resource_type><maintenance>Yes</maintenance><credit>No</credit></resource_type></resource></resources>";

const char kMark[] =
    "<CREDI_MARK><version>%1</version><header><doc_num>IN-3</doc_num><doc_date><date>2024-01-01</date></doc_date></header>"
    "<markups><markup><ga_code>GA01</ga_code><accounts><account><acc_code>ACC000000003</acc_code><sec_type>02</sec_type>"
    "<credi_sec>Yes</credi_sec><debi_sec>No</debi_sec></account><account><acc_code>ACC000000004</acc_code>"
    "<sec_code>00000000000000009</sec_code><security>RU0009029540</security><qty>100.25</qty><credi_sec>No</credi_sec>"
    "<debi_sec>Yes</debi_sec></account></accounts></markup><markup><accounts><account><acc_code>ACC000000005</acc_code>"
    "<sec_type>03</sec_type><credi_sec>Yes</credi_sec><debi_sec>Yes</debi_sec></account></accounts></markup></markups>"
    "<out><acc_code>ACC000000009</acc_code><sec_code>00000000000000007</sec_code></out></CREDI_MARK>";

const char* const kLetterShown[] = {
    "Номер документа CD-", "Дата документа 05.03.2024", "Референс операции MEMB000050324456",
    "Получатель расчетного актива MEMB00000777 Участник \"Альфа\" & Ко", "Вид заявки 5 индивидуальные заявки Покупателей",
    "Частичное исполнение Да", "Реквизиты получателя расчетного актива и ц.б. расчетного актива",
    "Счет депо ACC000000001", "Раздел счета депо 00000000000000001", "Код ценной бумаги RU0009029540 Сбербанк ао",
    "Количество ценных бумаг 1500.5"};

const char* const kFormShown[] = {
    "Номер документа CD-", "Отправитель MEMB00000777", "Получатель NDC000000000", "Депонент MEMB00000777",
    "Статус-режим", "Статус Режим: автоматический Режим: индивидуальный", "FSBR Первоначальный покупатель Да Да",
    "AUSL Уполномоченный продавец Нет Нет", "Ставки за пользование расчетным активом",
    "Ставка за пользование расчетным активом (в % от ставки рефинансирования)",
    "INDK Индивидуальный размер платы за пользование расчетным активом, определенный Первоначальным продавцом 10",
    "Дисконты (в %)", "Категория ц.б. Дисконт", "SHAR Акции: Корпоративные 12.5", "Ограничения на обеспечительные активы",
    "Коды ц.б., принимаемых в обеспечение", "1 RU0009029540 2 RU000A0JX0J2",
    "Максимальная доля ц.б. определенной категории в общей стоимости портфеля обеспечения в сделке расчетного РЕПО "
    "(от 0% до 100%)",
    "BDFD Облигации: Федеральные 40",
    "Максимальная доля ц.б. одного эмитента в портфеле обеспечения сделки расчетного РЕПО (от 0% до 100%)",
    "Депозитарный код эмитента Макс.доля ISSR00000001 25.5", "Лимиты",
    "Покупатель Краткое наименование Лимит стоимости расчетных активов BUYR00000001 Бета 1500000.75",
    "Способ урегулирования технического дефолта CNCL Расторжение договора РЕПО"};

const char* const kMarkShown[] = {
    "Номер документа CD-", "Версия формата 2.0", "Код генерального соглашения GA01",
    "Номер счета Тип раздела Номер раздела Код ц.б. Количество ЦБ Признак актива обеспечения Признак расчетного актива",
    "ACC000000003 02 Да Нет", "ACC000000004 00000000000000009 RU0009029540 100.25 Нет Да",
    "Код генерального соглашения не задан", "ACC000000005 03 Да Да", "Счет и раздел для вывода",
    "Номер счета для вывода ACC000000009", "Раздел счета для вывода 00000000000000007"};

struct DocCase
{
    int orderDescId;
    int docVersionId;
    const char* version;
    const char* className; // the converter of the format version
    const char* layout;    // the file, kLetter, kForm or kMark
    const char* caption;
    std::vector<const char*> printed; // what the PDF shows of one row, cell after cell
    std::vector<const char*> shown; // what the page of every document of the kind shows
    std::vector<const char*> own;   // and this case's own rows
    std::vector<const char*> absent;
};

const std::vector<const char*> kLetterPrinted = {"Частичное исполнение Да", "Количество ценных бумаг 1500.5",
                                                "Код ценной бумаги RU0009029540 Сбербанк ао"};
const std::vector<const char*> kFormPrinted = {"SHAR Акции: Корпоративные 12.5",
                                              "INDK Индивидуальный размер платы за пользование расчетным активом, определенный Первоначальным "
                                              "продавцом 10",
                                              "FSBR Первоначальный покупатель Да Да"};

const DocCase kDocs[] = {
    {311, 42, "1.0", "TCrediLetterUnloader", kLetter, "Заявка на сделку расчетного РЕПО", kLetterPrinted,
     {std::begin(kLetterShown), std::end(kLetterShown)}, {}, {}},
    {311, 101, "2.0", "TCrediLetterUnloader_v2_0", kLetter, "Заявка на сделку расчетного РЕПО", kLetterPrinted,
     {std::begin(kLetterShown), std::end(kLetterShown)}, {}, {}},
    {323, 54, "1.0", "TCrediFormUnloader", kForm, "Анкета участника расчетного РЕПО", kFormPrinted,
     {std::begin(kFormShown), std::end(kFormShown)},
     {"Анкета распределения ресурсов", "Номер счета Тип раздела Номер раздела Код ц.б. Ресурс обеспечения Кредитный ресурс",
      "ACC000000002 01 RU0009029540 Да Нет"},
     {}},
    // the format of 2.0 carries no resources: its converter reads none of the file's
    {323, 105, "2.0", "TCrediFormUnloader_v2_0", kForm, "Анкета участника расчетного РЕПО", kFormPrinted,
     {std::begin(kFormShown), std::end(kFormShown)}, {}, {"Анкета распределения ресурсов", "ACC000000002"}},
    {397, 100, "2.0", "TCrediMarkUnloader", kMark, "Маркирование ресурсов",
     {"ACC000000003 02 Да Нет", "ACC000000004 00000000000000009 RU0009029540 100.25 Нет Да",
      "Код генерального соглашения не задан"},
     {std::begin(kMarkShown), std::end(kMarkShown)}, {}, {}},
};

} // namespace

// Every kind prints under its caption at each format version the descriptor
// has, with its fields under the captions of its page, the names of its list
// codes and of its dictionaries' codes, its rates and its flags as words.
TEST_F(CrediDealPrintFormTest, EachDocumentPrintsItsFieldsUnderThePagesCaptions)
{
    for (const DocCase& c : kDocs) {
        SCOPED_TRACE(testing::Message() << c.orderDescId << " " << c.version);
        const int doc = AddCrediDoc(c.orderDescId, c.docVersionId, c.className,
                                    QString::fromUtf8(c.layout)
                                        .arg(QLatin1String(c.version))
                                        .replace(QStringLiteral("@RESOURCES@"), QString::fromUtf8(kResources)));
        const QString number = QStringLiteral("CD-%1").arg(doc);
        m_previews.PdfFile = m_dir.file(QStringLiteral("credi-%1.pdf").arg(doc));
        TDocManager manager;
        const QString error = ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); });
        if (error != QLatin1String("(no error)")) {
            ADD_FAILURE() << error.toStdString();
            continue;
        }

        EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("style_def.css"))) << m_previews.Files.join(u' ').toStdString();
        EXPECT_TRUE(m_previews.Html.contains(QStringLiteral("<title>%1 № %2</title>").arg(QString::fromUtf8(c.caption), number)))
            << m_previews.Html.left(800).toStdString();
        const QString pdf = PdfFlowText(m_previews.PdfFile);
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_TRUE(pdf.startsWith(QString::fromUtf8(c.caption) + QStringLiteral(" Номер документа ") + number)) << pdf.toStdString();
        EXPECT_TRUE(ShowsText(pdf, QStringLiteral("Версия формата ") + QLatin1String(c.version)));
        for (const char* row : c.printed)
            EXPECT_TRUE(ShowsText(pdf, QString::fromUtf8(row)));
        const QString page = PageText(m_previews.Html);
        std::vector<const char*> expected(c.shown);
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        for (const char* row : expected)
            EXPECT_TRUE(page.contains(QString::fromUtf8(row))) << row << "\n" << page.toStdString();
        for (const char* row : c.absent)
            EXPECT_FALSE(page.contains(QString::fromUtf8(row))) << row << "\n" << page.toStdString();
    }
}

// A document with only a few fields prints no empty block: a list without
// items and a group without its fields leave no caption behind.
TEST_F(CrediDealPrintFormTest, ABlockWithoutValuesLeavesNoCaption)
{
    struct Sparse
    {
        int orderDescId;
        int docVersionId;
        const char* className;
        const char* body;
        std::vector<const char*> shown;
        std::vector<const char*> absent;
    };
    const Sparse cases[] = {
        // the letter's flag keeps the column's default
        {311, 101, "TCrediLetterUnloader_v2_0",
         "<CREDI_LETTER><version>2.0</version><operation_ref>R-1</operation_ref></CREDI_LETTER>",
         {"Референс операции R-1", "Частичное исполнение Нет"},
         {"Реквизиты получателя", "Получатель расчетного актива", "Вид заявки", "Счет депо"}},
        {323, 105, "TCrediFormUnloader_v2_0",
         "<CREDI_FORM><version>2.0</version><creditor>MEMB00000777</creditor>"
         "<credi_sec_limits><max_emit_parts><max_emit_part><emitent_code>ISSR00000001</emitent_code><max_part>5</max_part>"
         "</max_emit_part></max_emit_parts></credi_sec_limits></CREDI_FORM>",
         {"Депонент MEMB00000777", "Ограничения на обеспечительные активы", "ISSR00000001 5"},
         {"Статус-режим", "Ставки", "Дисконты", "Коды ц.б.", "определенной категории", "Лимиты",
          "Способ урегулирования"}},
        {397, 100, "TCrediMarkUnloader",
         "<CREDI_MARK><version>2.0</version><markups><markup><ga_code>GA02</ga_code>"
         "</markup></markups></CREDI_MARK>",
         {"Маркирование ресурсов", "Код генерального соглашения GA02"},
         {"Номер счета", "Счет и раздел для вывода"}},
    };
    for (const Sparse& c : cases) {
        SCOPED_TRACE(c.orderDescId);
        const int doc = AddCrediDoc(c.orderDescId, c.docVersionId, c.className, QString::fromUtf8(c.body));
        m_previews.PdfFile = m_dir.file(QStringLiteral("sparse-%1.pdf").arg(doc));
        TDocManager manager;
        ASSERT_EQ(ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); }), QStringLiteral("(no error)"));
        const QString text = PageText(m_previews.Html);
        EXPECT_FALSE(PdfFlowText(m_previews.PdfFile).isEmpty());
        for (const char* row : c.shown)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(row)));
        for (const char* row : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(row))) << row << "\n" << text.toStdString();
    }
}

// The deals information, which has format 1.0 only and no print form of its
// descriptor, written by its converter, prints with the stored form of that
// format: the participant and every liability with its amounts, the date with
// its time; the form of 2.0 does not lay it out.
TEST_F(CrediDealPrintFormTest, TheDealsInformationPrintsItsLiabilities)
{
    const int doc = AddCrediDoc(
        321, 52, "TDealsInfoUnloader",
        QStringLiteral("<DEALS_INFO><version>1.0</version><participant_code>MEMB00000777</participant_code><liabilities>"
                       "<account>ACC000000001</account><section>00000000000000001</section><pay_sum>1500000.00</pay_sum>"
                       "<credit_sum>1234.56</credit_sum></liabilities><liabilities><account>ACC000000002</account>"
                       "<pay_sum>0.5</pay_sum></liabilities></DEALS_INFO>"));
    const QString file = m_dir.file(QStringLiteral("deals-info.xml"));
    if (const std::unique_ptr<TCustomDocUnloader> converter = Converter("TDealsInfoUnloader"))
        converter->UnloadToFile(doc, file, false);
    const TPrinted printed = PrintedWithStoredForm(70, file);
    const QString header = QStringLiteral("Обязательства по сделкам Номер документа CD-%1 Дата документа 05.03.2024 14:30:15 "
                                          "Версия формата 1.0")
                               .arg(doc);
    EXPECT_TRUE(printed.Pdf.startsWith(header)) << printed.Pdf.toStdString();
    for (const char* row : {"Участник MEMB00000777", "1 ACC000000001 00000000000000001 1500000 1234.56", "2 ACC000000002 0.5"})
        EXPECT_TRUE(ShowsText(printed.Pdf, QString::fromUtf8(row)));
    const char columns[] = "№ Счет депо Раздел счета депо Сумма, под которую формируется обеспечение Нетто-позиция по кредиту 1";
    EXPECT_TRUE(printed.Page.contains(QString::fromUtf8(columns))) << printed.Page.toStdString();

    const TPrinted other = PrintedWithStoredForm(95, file);
    EXPECT_TRUE(other.Pdf.startsWith(QStringLiteral("Документ DEALS_INFO Номер документа CD-%1").arg(doc))) << other.Pdf.toStdString();
    EXPECT_FALSE(other.Pdf.contains(QStringLiteral("Участник"))) << other.Pdf.toStdString();
}
