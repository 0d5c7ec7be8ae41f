// The print forms of the registrar documents on the chain's database: a
// document made of rows, written by the unloader of its format version, shown
// by the document manager with the form the closing step loaded for its
// descriptor, and the page rendered to PDF.

#include "PrintFormTestSupport.h"

#include "documents/manager/DocManager.h"
#include "xml/XMLDocHelper.h"
#include "xml/preview/Html2Pdf.h"

#include <QDir>
#include <QTextDocument>
#include <QUrl>

namespace {

// The schema the print checks the document against: any document of the
// registrar roots passes, so that the page is what is shown here.
class TLaxSchemas final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId&, const QString& fileName, bool) override
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray schema = "<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
        for (const char* root : {"INSTRUCTION_TO_DELIVER", "REQUEST_FOR_STATEMENT", "STATUS_PROCESSING_ADVICE"})
            schema += QByteArray("<xs:element name=\"") + root + "\"><xs:complexType><xs:sequence>"
                      "<xs:any minOccurs=\"0\" maxOccurs=\"unbounded\" processContents=\"skip\"/></xs:sequence>"
                      "<xs:anyAttribute processContents=\"skip\"/></xs:complexType></xs:element>";
        file.write(schema + "</xs:schema>");
    }
};

class RegistrarPrintFormTest : public PrintFormTest
{
protected:
    IXSDContainer* Schemas() override { return &m_laxSchemas; }

    // The document version of the descriptor at the format version (0: none).
    int DocVersion(int orderDescId, const char* version)
    {
        if (!*version)
            return 0;
        return Bound(QStringLiteral("select min(dv.doc_version_id) from doc_versions dv join xml_schemas xs "
                                    "on xs.xml_schema_id = dv.xml_schema_id where dv.order_desc_id = ? and xs.version = ?"),
                     {orderDescId, QString::fromLatin1(version)})
            .toInt();
    }

    // The form the closing step stored in the print form's row.
    QByteArray StoredForm(int printFormId)
    {
        return Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = ?"), {printFormId})
            .toByteArray();
    }

    // The text of the PDF made of the page the form makes of the file.
    QString Printed(const QByteArray& form, const QString& xmlFile)
    {
        const QString xsl = m_dir.write(QStringLiteral("form.xsl"), form);
        TXMLDocHelper data;
        data.LoadFromFile(xmlFile, true);
        const QString pdf = m_dir.file(QStringLiteral("form.pdf"));
        TRenderingPreviews::Render(data.TransformWithXSL(xsl), QFileInfo(xsl).absolutePath(), pdf);
        return PdfFlowText(pdf);
    }

private:
    TLaxSchemas m_laxSchemas;
};

// What every print of an instruction shows of the rows FillInstruction gives.
const char* const kInstruction[] = {
    "Передаточное распоряжение", "Номер документа R-", "Дата документа 17.05.2024", "Эмитент",
    "Идентификатор эмитента ISS-7 FCSM", "Наименование эмитента ПАО \"Эмитент\" & Co",
    "Зарегистрированное лицо, передающее ценные бумаги", "Номер лицевого счета AC-S", "Тип лицевого счета 01",
    "Идентификатор лица ID-S FCSM", "Полное наименование (Ф.И.О.) ООО «Продавец»", "ОГРН 1027700000001",
    "Адрес RU, 101000, Москва, ул. Тверская, д. 1", "Тип лица LEGL Юридическое лицо",
    "Документы о государственной регистрации", "OGRN Свидетельство AB 1027700000001 03.02.2001 ИФНС № 46",
    "INN Свидетельство AB 7700000001", "Операция", "Тип операции DELI", "Код основания операции SALE",
    "Ценные бумаги обременены No", "Сумма сделки 2500000.25 RUB", "Общий идентификатор C-77", "Ценные бумаги",
    "Вид ценной бумаги SHS", "Категория (тип) ценной бумаги ORD Акция обыкновенная", "Номинальная стоимость 1000.5 RUB",
    "Регистрационный номер выпуска 1-01-00001-A", "Дата регистрации выпуска 05.04.2003",
    "Код ISIN RU0009029540", "Код выпуска в депозитарии I-1", "Количество ценных бумаг (шт.) 1500.5",
    "Зарегистрированное лицо, на счет которого зачисляются ценные бумаги", "Иванов И. И.", "Тип лица INDV Физическое лицо",
    "Документ, удостоверяющий личность", "PASS Паспорт AB 123456 03.02.2001 ИФНС № 46 Москва", "Основания операции",
    "SALE Договор купли-продажи D-1 15.01.2024", "Владельцы ценных бумаг", "1 Владелец 1", "2 Владелец 2",
    "Дополнительная информация Примечание"};

// What a request shows of FillRequest's rows, the statement type's own rows aside.
const char* const kRequest[] = {
    "Распоряжение на предоставление информации", "Номер документа R-", "Дата документа 17.05.2024",
    "Наименование эмитента ПАО Эмитент", "Сведения о лице, по счету которого запрашивается информация",
    "Полное наименование (Ф.И.О.) АО «Д'Артаньян и К°»", "Номер лицевого счета AC-D", "Запрашиваемая информация"};

struct FormCase
{
    int orderDescId;
    const char* version;       // the document's format version; empty: the template's
    const char* repForm;       // the request's statement type; null for an instruction
    const char* versionShown;  // as the header prints it
    std::vector<const char*> own; // the rows of this case's own
};

const FormCase kCases[] = {
    {126, "", nullptr, "2", {}},
    {127, "", "HOLD", "2",
     {"Вид запрашиваемой информации HOLD Выписка из реестра", "Информация на дату 30.04.2024",
      "Период с 01.04.2024 по 30.04.2024", "Код ISIN RU0009029540", "Количество ценных бумаг (шт.) 250"}},
    {139, "1.1", nullptr, "1.1", {}},
    {140, "1.1", "CONF", "1.1",
     {"Вид запрашиваемой информации CONF Подтверждение исполнения распоряжения", "Подтверждаемое распоряжение",
      "Исходящий номер документа OUT-1", "Дата исходящего документа 10.03.2024", "Входящий регистрационный номер IN-1",
      "Дата регистрации 11.03.2024", "Сумма сделки 1200 RUB", "Контрагент", "Петров П. П."}},
    {139, "1.2", nullptr, "1.2", {}},
    {140, "1.2", "TRAN", "1.2", {"Вид запрашиваемой информации TRAN Справка по операциям за период", "Период с 01.04.2024 по 30.04.2024"}},
    {139, "2.0", nullptr, "2.0", {}},
    {140, "2.0", "AVAI", "2.0", {"Вид запрашиваемой информации AVAI Справка о наличии ценных бумаг на счете"}},
    {139, "FRD_07_01", nullptr, "FRD_07_01", {}},
    {140, "FRD_07_01", "CONF", "FRD_07_01", {"Подтверждаемое распоряжение", "Исходящий номер документа OUT-1"}},
};

} // namespace

TEST_F(RegistrarPrintFormTest, EachFormatVersionPrintsItsDocumentUnderThePagesCaptions)
{
    for (const FormCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.orderDescId << " " << c.version << " " << (c.repForm ? c.repForm : ""));
        int version = 0;
        const int docVersion = DocVersion(c.orderDescId, c.version);
        ASSERT_TRUE(!*c.version || docVersion > 0);
        const int doc = AddRegistrarDoc(c.orderDescId, docVersion, version);
        if (c.repForm)
            FillRequest(version, QLatin1String(c.repForm));
        else
            FillInstruction(version);
        m_previews.PdfFile = m_dir.file(QStringLiteral("registrar-%1.pdf").arg(doc));
        TDocManager manager;
        const QString error = ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); });
        if (error != QLatin1String("(no error)")) {
            ADD_FAILURE() << error.toStdString();
            continue;
        }

        EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("style_def.css"))) << m_previews.Files.join(u' ').toStdString();
        EXPECT_FALSE(m_previews.Template.startsWith("@PLACEHOLDER@"));
        const QString text = PdfFlowText(m_previews.PdfFile);
        ASSERT_FALSE(text.isEmpty());
        std::vector<const char*> expected(c.repForm ? std::begin(kRequest) : std::begin(kInstruction),
                                          c.repForm ? std::end(kRequest) : std::end(kInstruction));
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        const QString shown = QStringLiteral("Версия формата ") + QLatin1String(c.versionShown);
        EXPECT_TRUE(ShowsText(text, shown));
        for (const char* row : expected)
            EXPECT_TRUE(ShowsText(text, QString::fromUtf8(row)));
    }
}

namespace {

// A received advice on a document's processing, as the registrar sends it.
const char kAdvice[] = "<STATUS_PROCESSING_ADVICE><version>FCDR_13_01</version><header><doc_num>SPA-5</doc_num>"
                       "<doc_date><date>2024-06-03</date></doc_date><link><out_doc_num>R-77</out_doc_num>"
                       "<in_doc_num>ВХ-12</in_doc_num><out_doc_date><date>2024-06-01</date></out_doc_date>"
                       "<in_reg_date><date>2024-06-02</date></in_reg_date></link></header><status>"
                       "<status_code>REJT</status_code><xtnded_status_code>Отказ</xtnded_status_code>"
                       "<status_datetime>2024-06-03T14:05:09</status_datetime></status><reason><reason_code>NACC"
                       "</reason_code><xtnded_reason_code>Счет не найден</xtnded_reason_code></reason><reason>"
                       "<reason_code>OTHR</reason_code></reason><add_info>Повторите</add_info></STATUS_PROCESSING_ADVICE>";

// An instruction of the first format, as the workstation's templates write it.
const char kFirstInstruction[] =
    "<instruction_to_deliver version=\"1\"><header><doc_num>P-1</doc_num></header><sender><account_number><AcctID>"
    "<Id>LS-1</Id></AcctID></account_number><account_type>01</account_type><name>ООО Продавец</name>"
    "<registration_details><reg_org>ИФНС</reg_org><reg_num>1027700000001</reg_num><reg_doc_type>OGRN</reg_doc_type>"
    "</registration_details></sender><receiver><name>Иванов И. И.</name><document><doc_type Code=\"PASS\">Паспорт"
    "</doc_type><doc_num>123456</doc_num></document></receiver><sender_client_info><agreement_num>Д-7</agreement_num>"
    "<account><AcctID><Id>CL-1</Id></AcctID></account><name>Клиент</name></sender_client_info><deliver_info>"
    "<issuer>ПАО Эмитент</issuer><security><security_type>Акция</security_type><nominal_value Ccy=\"RUB\">10"
    "</nominal_value><state_reg_num>1-01-00001-A</state_reg_num></security><quantity>150</quantity>"
    "<deal_amount Ccy=\"RUB\">3000</deal_amount></deliver_info><based_on><based_type Code=\"SALE\">Договор"
    "</based_type><based_num>D-1</based_num></based_on><comments>Срочно</comments></instruction_to_deliver>";

const char kFirstRequest[] =
    "<request_for_statement version=\"1\"><header><doc_num>P-2</doc_num></header><deponent><name>АО Держатель</name>"
    "</deponent><statement_type><statement_of_transactions><issuer>ПАО Эмитент</issuer><start_date>2024-04-01"
    "</start_date><end_date>2024-04-30</end_date></statement_of_transactions></statement_type>"
    "</request_for_statement>";

const char* const kAdviceShown[] = {
    "Служебное сообщение об обработке документа", "Номер документа SPA-5", "Дата документа 03.06.2024",
    "Версия формата FCDR_13_01", "Документ, о котором сообщается", "Исходящий номер документа R-77",
    "Дата исходящего документа 01.06.2024", "Входящий регистрационный номер ВХ-12", "Дата регистрации 02.06.2024",
    "Статус обработки", "Код статуса REJT", "Расширенный код статуса Отказ", "Дата и время статуса 03.06.2024 14:05:09",
    "Причины", "Код причины", "Расширенный код причины", "1 NACC Счет не найден", "2 OTHR",
    "Дополнительная информация Повторите"};

const char* const kFirstInstructionShown[] = {
    "Передаточное распоряжение", "Номер документа P-1", "Версия формата 1",
    "Зарегистрированное лицо, передающее ценные бумаги", "Номер лицевого счета LS-1", "Тип лицевого счета 01",
    "Полное наименование (Ф.И.О.) ООО Продавец", "Документ о государственной регистрации OGRN 1027700000001",
    "Зарегистрированное лицо, на счет которого зачисляются ценные бумаги", "Документ, удостоверяющий личность Паспорт 123456",
    "Клиент номинального держателя, передающего ценные бумаги", "Д-7 CL-1 Клиент", "Эмитент ПАО Эмитент",
    "Вид ценной бумаги Акция", "Номинальная стоимость 10 RUB", "Количество ценных бумаг (шт.) 150", "Сумма сделки 3000 RUB",
    "Основание операции", "Документ-основание SALE Договор", "Номер D-1", "Дополнительная информация Срочно"};

const char* const kFirstRequestShown[] = {
    "Распоряжение на предоставление информации", "Номер документа P-2", "АО Держатель",
    "Вид запрашиваемой информации Справка по операциям за период", "Эмитент ПАО Эмитент", "Период с 01.04.2024 по 30.04.2024"};

} // namespace

// Every form of the registrar documents that the closing step stored prints
// each document kind it is given for: the later format versions, whose
// documents this build does not write yet, the advice on a document's
// processing and the first format.
TEST_F(RegistrarPrintFormTest, EveryStoredFormPrintsTheDocumentsOfItsRootElements)
{
    int version = 0;
    const int instruction = AddRegistrarDoc(139, DocVersion(139, "FRD_07_01"), version);
    FillInstruction(version);
    const QString instructionFile = Write(instruction, QStringLiteral("instruction.xml"));
    const int request = AddRegistrarDoc(140, DocVersion(140, "FRD_07_01"), version);
    FillRequest(version, QStringLiteral("HOLD"));
    const QString requestFile = Write(request, QStringLiteral("request.xml"));
    const QString advice = WriteText(QStringLiteral("advice.xml"), QString::fromUtf8(kAdvice));
    const QString firstInstruction = WriteText(QStringLiteral("first-i.xml"), QString::fromUtf8(kFirstInstruction));
    const QString firstRequest = WriteText(QStringLiteral("first-r.xml"), QString::fromUtf8(kFirstRequest));

    struct Print
    {
        QString file;
        std::vector<const char*> shown;
    };
    const Print instructionPrint{instructionFile, {std::begin(kInstruction), std::end(kInstruction)}};
    const Print requestPrint{requestFile, {std::begin(kRequest), std::end(kRequest)}};
    const Print advicePrint{advice, {std::begin(kAdviceShown), std::end(kAdviceShown)}};
    const Print* const prints[] = {&instructionPrint, &requestPrint, &advicePrint};
    const Print firstPrints[] = {{firstInstruction, {std::begin(kFirstInstructionShown), std::end(kFirstInstructionShown)}},
                                 {firstRequest, {std::begin(kFirstRequestShown), std::end(kFirstRequestShown)}}};
    for (int form : {48, 49, 52, 53, 55, 56, 57, 58, 66, 67, 81, 82, 97, 98, 99, 100, 104, 106})
        for (const Print* print : prints) {
            SCOPED_TRACE(testing::Message() << "form " << form << " " << print->file.toStdString());
            const QByteArray stored = StoredForm(form);
            ASSERT_TRUE(stored.startsWith("<?xml")) << stored.left(80).toStdString();
            const QString text = Printed(stored, print->file);
            for (const char* row : print->shown)
                EXPECT_TRUE(ShowsText(text, QString::fromUtf8(row)));
        }
    for (int form : {27, 28})
        for (const Print& print : firstPrints) {
            SCOPED_TRACE(testing::Message() << "form " << form << " " << print.file.toStdString());
            const QString text = Printed(StoredForm(form), print.file);
            for (const char* row : print.shown)
                EXPECT_TRUE(ShowsText(text, QString::fromUtf8(row)));
        }
}

// An advice on a document's processing at each of its format versions, made of
// rows and written by the unloader of its version, prints its link, status and
// reasons under the page's captions.
TEST_F(RegistrarPrintFormTest, TheProcessingAdvicePrintsItsStatusAndReasonsAtEachVersion)
{
    Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 411 and sql_type = 'XML'"));
    for (const char* format : {"FRD_07_01", "FRD_11_01", "FCDR_2012_01", "FCDR_12_02", "FCDR_13_01"}) {
        SCOPED_TRACE(format);
        const int docVersion = DocVersion(411, format);
        ASSERT_GT(docVersion, 0);
        int version = 0;
        const int doc = AddRegistrarDoc(411, docVersion, version);
        Bound(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, out_doc_num, in_doc_num, "
                             "out_doc_date, in_reg_date, status_code, xtnded_status_code, status_datetime, add_info) "
                             "values (?, 'OUT-7', 'IN-9', timestamp '2024-05-10 00:00:00', timestamp '2024-05-11 00:00:00', "
                             "'REJT', 'Отказ: \"ООО\" & <АО>', timestamp '2024-05-12 13:14:15', 'Повторите отправку')"),
              {version});
        Bound(QStringLiteral("insert into pg_spa_reason (spa_reason_id, tranzit_doc_id, reason_code, xtnded_reason_code) "
                             "values (?, ?, 'NARR', 'Нет средств'), (?, ?, 'DSEC', null)"),
              {++m_nextId, version, ++m_nextId, version});
        m_previews.PdfFile = m_dir.file(QStringLiteral("advice-%1.pdf").arg(doc));
        TDocManager manager;
        const QString error = ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); });
        ASSERT_EQ(error, QStringLiteral("(no error)"));

        const QString text = PdfFlowText(m_previews.PdfFile);
        for (const QString& row : {QStringLiteral("Служебное сообщение об обработке документа"),
                                   QStringLiteral("Номер документа R-%1").arg(doc), QStringLiteral("Дата документа 17.05.2024"),
                                   QStringLiteral("Версия формата ") + QLatin1String(format),
                                   QStringLiteral("Документ, о котором сообщается"), QStringLiteral("Исходящий номер документа OUT-7"),
                                   QStringLiteral("Дата исходящего документа 10.05.2024"),
                                   QStringLiteral("Входящий регистрационный номер IN-9"), QStringLiteral("Дата регистрации 11.05.2024"),
                                   QStringLiteral("Статус обработки"), QStringLiteral("Код статуса REJT"),
                                   QStringLiteral("Расширенный код статуса Отказ: \"ООО\" & <АО>"),
                                   QStringLiteral("Дата и время статуса 12.05.2024 13:14:15"), QStringLiteral("Причины"),
                                   // the reasons in the order of their codes
                                   QStringLiteral("1 DSEC 2 NARR Нет средств"),
                                   QStringLiteral("Дополнительная информация Повторите отправку")})
            EXPECT_TRUE(ShowsText(text, row));
    }
}
