// The print forms of the tax disclosure order GF652 and of the identification
// verification request AC023 on the chain's database: a document laid out as
// its print unload writes it, transformed by the form the closing step stored
// for the order's descriptor, with the style sheet stored beside it, and the
// page rendered to PDF.

#include "PrintFormTestSupport.h"

#include "core/settings/ParamStores.h"
#include "documents/lookups/PrintForms.h"
#include "documents/manager/DocManager.h"
#include "xml/XMLDocHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The descriptors of the tax disclosure order and of the request.
constexpr int kTaxOrder = 214;
constexpr int kIdentRequest = 272;

QString Fixture(const char* name)
{
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/iso_orders/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The order as the print unload writes it: the signer follows the order.
QString PrintedOrder()
{
    QString text = Fixture("gf652.xml");
    text.replace(QRegularExpression(QStringLiteral("</GF652>\\s*</Document>")),
                 QStringLiteral("</GF652><Footer><Signer><Name>Сидорова С. С.</Name><Position>Главный бухгалтер</Position>"
                                "</Signer></Footer></Document>"));
    return text;
}

class IsoTaxAndIdentPrintFormTest : public PrintFormTest
{
protected:
    // The text of the PDF made of the page that the print form of an order of
    // the descriptor makes of the document: the form and its style sheet as
    // the program writes them for the order's print.
    QString Printed(int orderDescId, const QString& document)
    {
        const int order = AddOrder(orderDescId);
        const QString xsl = m_dir.file(QStringLiteral("template.xsl"));
        const QString css = m_dir.file(QStringLiteral("style_def.css"));
        SaveReportTemplates(order, xsl, css);
        QFile form(xsl);
        EXPECT_TRUE(form.open(QIODevice::ReadOnly) && form.readAll().startsWith("<?xml"));
        QFile style(css);
        EXPECT_TRUE(style.open(QIODevice::ReadOnly) && style.readAll().startsWith("/*"));
        TXMLDocHelper data;
        data.LoadFromFile(m_dir.write(QStringLiteral("document.xml"), document.toUtf8()), true);
        const QString pdf = m_dir.file(QStringLiteral("form-%1.pdf").arg(order));
        TRenderingPreviews::Render(data.TransformWithXSL(xsl), QFileInfo(xsl).absolutePath(), pdf);
        return PdfFlowText(pdf);
    }


    // The fixture loaded as a new document and shown from its rows by the
    // document manager, as the print command shows it; the PDF's text, or
    // none when the print failed.
    QString Shown(int orderDescId, const char* fixture)
    {
        const int doc = Load(m_dir.write(QLatin1String(fixture), Fixture(fixture).toUtf8()));
        EXPECT_GT(doc, 0);
        EXPECT_EQ(Bound(QStringLiteral("select order_desc_id from orders where doc_id = ?"), {doc}).toInt(), orderDescId);
        m_previews.PdfFile = m_dir.file(QStringLiteral("shown-%1.pdf").arg(doc));
        TDocManager manager;
        const QString error = ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); });
        EXPECT_EQ(error, QStringLiteral("(no error)"));
        if (error != QLatin1String("(no error)"))
            return QString();
        EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("style_def.css"))) << m_previews.Files.join(u' ').toStdString();
        return PdfFlowText(m_previews.PdfFile);
    }
};

} // namespace

// The documents the converters write from their rows print through the
// program's own print command: the order with the workstation's signer.
TEST_F(IsoTaxAndIdentPrintFormTest, TheConvertersPrintFilesShowTheDocumentsAndTheSigner)
{
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Кузнецова К. К."));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Начальник отдела"));
    const QString order = Shown(kTaxOrder, "gf652.xml");
    for (const char* expected : {"Регистрация/изменение налогового раскрытия по ДР", "Исходящий номер GF-000000000000017",
                                 "Номер счета депо AC0000000001", "Сведения по налогообложению", "Запись 1 Номер записи 1",
                                 "Юрисдикция RU Россия", "Начальник отдела", "Кузнецова К. К.", "(подпись)"})
        EXPECT_TRUE(ShowsText(order, QString::fromUtf8(expected)));
    const QString request = Shown(kIdentRequest, "ac023.xml");
    for (const char* expected : {"Заявление на верификацию кода LEI", "Исходящий номер LEI-0000000000023",
                                 "Код LEI 253400JT3MQWNDKMJE44", "ОГРН/ Номер Гос. регистрации 1027700000001",
                                 "ФИО контактного лица Петрова Анна Сергеевна"})
        EXPECT_TRUE(ShowsText(request, QString::fromUtf8(expected)));
}

TEST_F(IsoTaxAndIdentPrintFormTest, TheOrderPrintsItsRowsUnderThePagesCaptionsAndItsSigner)
{
    const QString text = Printed(kTaxOrder, PrintedOrder());
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             "Регистрация/изменение налогового раскрытия по ДР", "Исходящий номер GF-000000000000017",
             "Время формирования (UTC) 17.05.2024 07:15:30", "Инициатор MC0001200000 ООО \"Брокер\" & Ко",
             "Получатель NDC000000000 Депозитарий", "Тип сообщения в КВБ 65/2", "Тип сообщения ISO GF652",
             "Исходящий № запроса на раскрытие ZR-642-000000001", "CA-INT-4711", "US-EXT-0815", "Код КД DVCA",
             "Наименование КД Выплата дивидендов", "Дата фиксации 30.04.2024", "ISIN US0378331005",
             "Код КВБ ценной бумаги APPL-DR", "Краткое наименование ценной бумаги Apple DR", "Код депонента MC0001200000",
             "Наименование депонента ООО \"Брокер\" & Ко", "Номер счета депо AC0000000001",
             "Раздел/субсчет депо 36000000000000001", "Формат налогового раскрытия W8BEN", "Сведения по налогообложению",
             // each owner in its own block, in the order of the file
             "Запись 1 Номер записи 1", "214 Физическое лицо",
             "Юрисдикция RU Россия Количество ценных бумаг (в штуках) 60.5 Заявленная налоговая ставка 13 "
             "Фактический получатель дохода Иванов Иван Иванович Номер статьи 224 Пункт статьи 3 Подпункт/абзац 1 Запись 2",
             "Запись 2 Номер записи 2", "310 Юридическое лицо",
             "Юрисдикция CY Количество ценных бумаг (в штуках) 29.5 Заявленная налоговая ставка 0.05 Пункт статьи 2 "
             "Дополнительная",
             "Раскрытие по решению собрания", "Связанное сообщение", "GF-000000000000009", "10.05.2024 09:00:00",
             // the signer
             "Главный бухгалтер", "Сидорова С. С.", "(подпись)"}) {
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

TEST_F(IsoTaxAndIdentPrintFormTest, TheRequestPrintsItsApplicantContactsAndIdentifierUnderThePagesCaptions)
{
    const QString text = Printed(kIdentRequest, Fixture("ac023.xml"));
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected : {
             "Заявление на верификацию кода LEI", "Исходящий номер LEI-0000000000023", "Тип сообщения в КВБ AC023",
             "Тип сообщения ISO acmt.023.001.02", "Дата и время создания 03.06.2024 14:05:09",
             "Акционерное общество \"Заявитель\" & Ко", "Код LEI 253400JT3MQWNDKMJE44",
             "Получатель распоряжения NDC000000000", "Наименование получателя Депозитарий", "Организация заявитель",
             "Краткое наименование организации-", "АО \"Заявитель\" & Ко", "Тип документа ОГРН",
             "ОГРН/ Номер Гос. регистрации 1027700000001", "Контактная информация",
             "ФИО контактного лица Петрова Анна Сергеевна", "Номер телефона +7-(495)111-22-33",
             "Номер мобильного телефона +7-9161234567", "Номер факса +7-(495)111-22-34",
             "Адрес электронной почты petrova@example.ru", "Доп. информация с 9 до 18", "Связанное сообщение",
             "AC024-77", "acmt.024.001.02"}) {
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(expected)));
    }
}

// What a document does not carry leaves no caption: the least order prints
// no owners, related message or signer, the least request no contacts; a
// foreign registration number is named as such.
TEST_F(IsoTaxAndIdentPrintFormTest, WhatTheDocumentLacksLeavesNoCaption)
{
    QString order = Fixture("gf652.xml");
    for (const char* block : {"<Rltd>.*</Rltd>", "<TaxId>.*</TaxId>", "<TaxAgt>.*</TaxAgt>", "<AddtlInf>.*</AddtlInf>"})
        order.remove(QRegularExpression(QLatin1String(block), QRegularExpression::DotMatchesEverythingOption));
    const QString orderText = Printed(kTaxOrder, order);
    EXPECT_TRUE(ShowsText(orderText, QStringLiteral("Номер счета депо AC0000000001")));
    for (const char* absent : {"Сведения по налогообложению", "Связанное сообщение", "Код депонента", "(подпись)",
                               "Дополнительная информация"})
        EXPECT_FALSE(orderText.contains(QString::fromUtf8(absent))) << absent << "\n" << orderText.toStdString();

    QString request = Fixture("ac023.xml");
    request.remove(QRegularExpression(QStringLiteral("<CtctDtls>.*</CtctDtls>"), QRegularExpression::DotMatchesEverythingOption));
    request.replace(QStringLiteral("<Issr>OGRN</Issr>"), QStringLiteral("<Issr>ARNU</Issr>"));
    const QString requestText = Printed(kIdentRequest, request);
    EXPECT_TRUE(ShowsText(requestText, QStringLiteral("Тип документа Номер Гос. регистрации")));
    EXPECT_FALSE(requestText.contains(QStringLiteral("Контактная информация"))) << requestText.toStdString();
}
