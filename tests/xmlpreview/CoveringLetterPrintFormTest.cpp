// The print form of the covering letter: a letter of each direction shown
// with every element under its caption and rendered to PDF.
#include "PreviewTestSupport.h"
#include "TempDir.h"
#include "updatelib/UpdateContext.h"
#include "xml/XslTransform.h"
#include "xml/preview/Html2Pdf.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <libxml/parser.h>

namespace {

// Turns one covering letter, held as XML text, into a PDF and checks the captions and values in
// its text. No database or document manager takes part: the form is loaded from the program's
// resources, applied to the parsed letter, and the resulting HTML goes through QTextDocument and
// THtml2Pdf to a file that PdfFlowText reads back. The letter has two DOC elements, the second
// without a delivery limit or storage number, and no comment, so repeated and absent elements are
// both covered.
const char kLetter_CoveringLetterPrintForm[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<COVERING_LETTER PROCESSING_MODE=\"LIVE\" STATE=\"KVB_TO_ORIG\" TRANSIT=\"YES\">"
    "<ORIGINATOR><CONTRAGENT><CONTRAGENT_CODE>MC0001200000</CONTRAGENT_CODE></CONTRAGENT></ORIGINATOR>"
    "<RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>RCP000000001</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
    "<DEPOSITARY><CONTRAGENT><CONTRAGENT_CODE>KVB000000000</CONTRAGENT_CODE></CONTRAGENT></DEPOSITARY>"
    "<MAIL TYPE=\"EMAIL\">box@example.org</MAIL>"
    "<SERVICE_MARKS><LETTER_ID>6f1c2b7e-0000-4000-8000-000000000001</LETTER_ID><SUBJECT>Тема письма</SUBJECT>"
    "<CONTR_LETTER_ID>N-17</CONTR_LETTER_ID><LETTER_TYPE>KVB0STND</LETTER_TYPE><CONVERSATION_ID>conv-1</CONVERSATION_ID>"
    "<CREATE_TIME><DATETIME><DATE>03.12.2026</DATE><TIME>10:11:12</TIME></DATETIME></CREATE_TIME>"
    "<KVB_RECEPT_TIME><DATETIME><DATE>04.12.2026</DATE><TIME>09:00:01</TIME></DATETIME></KVB_RECEPT_TIME>"
    "<KVB_LETTER_ID>555</KVB_LETTER_ID></SERVICE_MARKS>"
    "<DOC CONTR_DOC_ID=\"71\" STORE_IN_KVB=\"YES\" ENCRYPTED=\"NO\" DELIVERY_TIMED_OUT=\"YES\" TRANSFER_AGENT_CONTRACT=\"NO\">"
    "<FILE_NAME>W0000071.TXT</FILE_NAME>"
    "<MAX_DELIVERY_TIME><DATETIME><DATE>20.12.2026</DATE><TIME>15:30:00</TIME></DATETIME></MAX_DELIVERY_TIME>"
    "<DOC_TYPE>TRZT</DOC_TYPE><ORIGINAL_FILE_NAME>one.txt</ORIGINAL_FILE_NAME><KVB_STORAGE_DOC_ID>31</KVB_STORAGE_DOC_ID></DOC>"
    "<DOC CONTR_DOC_ID=\"72\" STORE_IN_KVB=\"YES\" ENCRYPTED=\"NO\" DELIVERY_TIMED_OUT=\"YES\" TRANSFER_AGENT_CONTRACT=\"NO\">"
    "<FILE_NAME>W0000072.TXT</FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE><ORIGINAL_FILE_NAME>two.txt</ORIGINAL_FILE_NAME></DOC>"
    "<CHECKING RESULT=\"ERROR\"><CAPTION>Неверный формат файла</CAPTION></CHECKING>"
    "</COVERING_LETTER>";

TEST(CoveringLetterPrintForm, TheLetterPrintsItsCodesFilesAndMarksUnderTheirCaptions)
{
    const QByteArray form = LoadResourceBytes(QStringLiteral("printforms/WINFXSL"));
    ASSERT_FALSE(form.startsWith("@PLACEHOLDER@"));
    const TXslStylesheet stylesheet{QString::fromUtf8(form)};
    const QByteArray letter(kLetter_CoveringLetterPrintForm);
    // The length is passed explicitly, without the closing zero byte. With no encoding argument
    // the parser takes UTF-8 from the XML declaration; malformed text would give a null pointer.
    xmlDocPtr doc = xmlReadMemory(letter.constData(), int(letter.size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr);
    const QString html = QString::fromUtf8(stylesheet.TransformToBytes(doc));
    // The tree from xmlReadMemory belongs to the caller. It can be freed now because the page has
    // already been copied into html.
    xmlFreeDoc(doc);

    TempDir dir;
    QString pdfFile = dir.file(QStringLiteral("winf.pdf"));
    const QString pictures = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // With the variable set, the PDF is written to that directory under a fixed name instead of
    // the temporary one, and the checks below read it from there.
    if (!pictures.isEmpty())
        pdfFile = pictures + QStringLiteral("/winf.pdf");
    QTextDocument document;
    document.setHtml(html);
    THtml2Pdf pdf;
    // Only a pointer is handed over, so the document must outlive the rendering; being declared
    // before pdf, it is also destroyed after it.
    pdf.Viewer = &document;
    pdf.Render(pdfFile);
    const QString printed = PdfFlowText(pdfFile);
    // Codes are expected as words: STATE "KVB_TO_ORIG" as the direction, RESULT "ERROR" as
    // "Обнаружены ошибки". DATE and TIME are joined by a space, as in "04.12.2026 09:00:01".
    for (const char* expected :
         {"Сопроводительное письмо", "Направление КВБ - отправитель (уведомление о доставке)", "Отправитель MC0001200000",
          "Получатель RCP000000001", "Депозитарий KVB000000000", "Почта Электронная почта: box@example.org",
          "Тема сообщения Тема письма", "Исходящий № N-17", "Тип документа KVB0STND",
          "Время приема в КВБ 04.12.2026 09:00:01", "Номер документа в КВБ 555", "Номер файла у отправителя 71",
          "Имя файла W0000071.TXT", "Исходное имя файла one.txt", "Действителен до 20.12.2026 15:30:00",
          "Номер хранения в КВБ 31", "Имя файла W0000072.TXT", "Исходное имя файла two.txt",
          "Результат Обнаружены ошибки", "Описание Неверный формат файла"})
        EXPECT_TRUE(ShowsText(printed, QString::fromUtf8(expected))) << expected;
    // A mark the letter lacks leaves its row out.
    EXPECT_FALSE(printed.contains(QStringLiteral("Комментарий")));
}

} // namespace
