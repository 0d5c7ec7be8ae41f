// Printing from the preview onto a printer that writes a PDF file: the form's
// orientation and margins, the page setup's, the header and footer, the
// caller's consent and printing at once without tool bars.

#include "PreviewTestSupport.h"

#include "core/MsgDialogs.h"
#include "xml/preview/HtmlPrinting.h"
#include "xml/preview/PreviewEntries.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPrinter>

namespace {

constexpr double kA4Width_PrintingTest = 595.28;
constexpr double kA4Height_PrintingTest = 841.89;

class PrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = SetPreviewPrinterFactory([this] {
            ++m_printers;
            if (m_beforePrint)
                m_beforePrint();
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_noPrinter ? QString() : PdfFile());
            return printer;
        });
        StorePageSetup(QString());
    }
    void TearDown() override { SetPreviewPrinterFactory(m_previous); }

    QString PdfFile() const { return m_dir.file(QStringLiteral("printed.pdf")); }
    QString Html(const QStringList& metas, const QString& body)
    {
        return m_dir.write(QStringLiteral("form%1.html").arg(++m_files), HtmlPage(metas, body));
    }
    // The form shown in a window (not run) and printed as the print button does.
    void PrintShown(const QString& file, const QString& footer = QString(), TPreviewPrintCallback onPrint = {})
    {
        TfrmHTMLPreview form;
        form.FFooter = footer;
        form.FOnPrint = std::move(onPrint);
        form.FHTMLFileName = file;
        form.ShowFile();
        form.PrintReportBtn->trigger();
    }

    TempDir m_dir;
    TPrinterFactory m_previous;
    std::function<void()> m_beforePrint;
    // The printer is what Qt gives where no print service is set up.
    bool m_noPrinter = false;
    int m_printers = 0;
    int m_files = 0;
};

TEST_F(PrintingTest, FormLayoutOrThePageSetupGoesToThePrinter)
{
    struct
    {
        const char* Name;
        QStringList Metas;
        double Width, Height, Left, Top;
    } const cases[] = {
        {"landscape form with margins 0.2",
         {QStringLiteral("ORIENTATION"), QStringLiteral("landscape"), QStringLiteral("MARGINTOP"),
          QStringLiteral("0.2"), QStringLiteral("MARGINLEFT"), QStringLiteral("0,2"), QStringLiteral("MARGINRIGHT"),
          QStringLiteral("0.2"), QStringLiteral("MARGINBOTTOM"), QStringLiteral("0.2")},
         kA4Height_PrintingTest, kA4Width_PrintingTest, 0.2 * 72, 0.2 * 72},
        {"form without META: portrait, the page setup's margins", {}, kA4Width_PrintingTest, kA4Height_PrintingTest, 1.0 * 72, 0.5 * 72},
        {"form with only its top margin", {QStringLiteral("MARGINTOP"), QStringLiteral("1.5")}, kA4Width_PrintingTest, kA4Height_PrintingTest,
         1.0 * 72, 1.5 * 72},
    };
    StorePageSetup(QString(), QString(), QStringLiteral("1"), QStringLiteral("0.5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PrintShown(Html(c.Metas, QStringLiteral("<p>Первое слово</p>")));
        const TPdfInfo info = PdfInfo(PdfFile());
        EXPECT_NEAR(info.Width, c.Width, 1);
        EXPECT_NEAR(info.Height, c.Height, 1);
        const TPdfWord first = FindWord(PdfWords(PdfFile()), QStringLiteral("Первое"));
        EXPECT_GE(first.XMin, c.Left);
        EXPECT_LT(first.XMin, c.Left + 6);
        EXPECT_GE(first.YMin, c.Top);
        EXPECT_LT(first.YMin, c.Top + 10);
    }
}

TEST_F(PrintingTest, FooterInPageCodesPrintsEachPageNumberAtTheRight)
{
    PrintShown(Html({}, Paragraphs(45)), QStringLiteral("&d&b&bСтр. &p из &P"));
    ASSERT_EQ(PdfInfo(PdfFile()).Pages, 2);
    const QStringList pages = PdfText(PdfFile()).split(QLatin1Char('\f'));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Стр. 1 из 2")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Стр. 2 из 2")));
    EXPECT_TRUE(pages.at(0).contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    const std::vector<TPdfWord> second = WordsOfPage(PdfWords(PdfFile()), 2);
    const TPdfWord label = FindWord(second, QStringLiteral("Стр."));
    // Right-aligned at the right margin (0.2 inch), in the bottom margin.
    EXPECT_GT(label.XMin, kA4Width_PrintingTest / 2);
    EXPECT_NEAR(second.back().XMax, kA4Width_PrintingTest - 0.2 * 72, 2);
    EXPECT_GT(label.YMin, kA4Height_PrintingTest - 0.2 * 72 - 1);
}

TEST_F(PrintingTest, RefusingCallbackPrintsNothingAnAgreeingOnePrints)
{
    int asked = 0;
    const QString file = Html({}, QStringLiteral("<p>Текст</p>"));
    PrintShown(file, QString(), [&](TfrmHTMLPreview&) {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_printers, 0);
    EXPECT_FALSE(QFile::exists(PdfFile()));
    PrintShown(Html({}, QStringLiteral("<p>Текст</p>")), QString(), [&](TfrmHTMLPreview&) {
        ++asked;
        return true;
    });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_printers, 1);
    EXPECT_TRUE(PdfText(PdfFile()).contains(QStringLiteral("Текст")));
}

TEST_F(PrintingTest, FilePreviewWithoutModalFlagPrintsAtOnceWithoutToolBars)
{
    bool windowShown = false;
    bool toolBarsShown = true;
    m_beforePrint = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* form = dynamic_cast<TfrmHTMLPreview*>(widget)) {
                windowShown = form->isVisible();
                toolBarsShown = form->UpperDock->isVisible();
            }
        }
    };
    const QString file = Html({}, QStringLiteral("<p>Сразу в печать</p>"));
    ShowHTMLFilePreview(file, false);
    EXPECT_EQ(m_printers, 1);
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(toolBarsShown);
    EXPECT_TRUE(PdfText(PdfFile()).contains(QStringLiteral("Сразу в печать")));
    // The window is gone, and the file it showed with it.
    EXPECT_FALSE(QFile::exists(file));
}

// A printer that will not start says why, and offers to keep the form as a
// PDF file to print later; answered No, nothing more happens.
TEST_F(PrintingTest, APrinterThatWillNotStartSaysWhyAndOffersAPdfFile)
{
    m_noPrinter = true;
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    messages.Answer(IDNO);
    PrintShown(Html({}, QStringLiteral("<p>Нет принтера</p>")));
    ASSERT_EQ(messages.Messages().size(), size_t(1)) << messages.Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Не удалось начать печать на принтер «»:\rв системе не настроен ни один принтер\r\r"
                             "Сохранить документ в файл PDF, чтобы напечатать его позже?"));
    EXPECT_EQ(messages.Messages()[0].flags, MB_YESNO | MB_ICONWARNING);
}

// Each way a printer fails to start has its reason.
TEST(PrinterFaultReason, NamesWhyThePrinterDidNotStart)
{
    QPrinter noService(QPrinter::HighResolution);
    noService.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_EQ(PrinterFaultReason(noService), QStringLiteral("в системе не настроен ни один принтер"));
    QPrinter toFile(QPrinter::HighResolution);
    toFile.setOutputFormat(QPrinter::PdfFormat);
    toFile.setOutputFileName(QStringLiteral("/нет/такой/папки/форма.pdf"));
    EXPECT_EQ(PrinterFaultReason(toFile), QStringLiteral("нельзя записать файл «/нет/такой/папки/форма.pdf»"));
}

} // namespace
