// The preview's PDF output read back with the poppler tools: pages, page
// lines, margins, fitting to the width and the landscape page.

#include "PreviewTestSupport.h"

#include "xml/preview/HTMLPreview.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

constexpr double kA4Width = 595.28;
constexpr double kA4Height = 841.89;

class PdfOutputTest : public ::testing::Test
{
protected:
    // The HTML written as the shown file of a window, saved as PDF.
    QString SavePdf(const QByteArray& html, bool landscape = false)
    {
        TfrmHTMLPreview form;
        form.FHTMLFileName = m_dir.write(QStringLiteral("shown.html"), html);
        const QString pdf = m_dir.file(QStringLiteral("out"));
        form.SaveDocumentAs(3, pdf, landscape);
        return pdf + QStringLiteral(".pdf");
    }
    TempDir m_dir;
};

TEST_F(PdfOutputTest, PageLinesOnlyWithAFooterAndMoreThanOnePage)
{
    struct
    {
        const char* Name;
        const char* Footer;
        int Paragraphs;
        int Pages;
        bool Lines;
    } const cases[] = {
        {"two pages with a footer", "&b&bСтр. &p", 45, 2, true},
        {"two pages without a footer", "  ", 45, 2, false},
        {"one page with a footer", "&p", 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StorePageSetup(QString::fromUtf8(c.Footer));
        const QString pdf = SavePdf(HtmlPage({}, Paragraphs(c.Paragraphs)));
        const TPdfInfo info = PdfInfo(pdf);
        ASSERT_EQ(info.Pages, c.Pages);
        const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
        for (int page = 1; page <= c.Pages; ++page) {
            const QString line = QStringLiteral("Страница %1 из %2").arg(page).arg(c.Pages);
            EXPECT_EQ(pages.at(page - 1).contains(line), c.Lines) << page;
            EXPECT_EQ(pages.at(page - 1).contains(QStringLiteral("Страница")), c.Lines) << page;
        }
    }
}

TEST_F(PdfOutputTest, PageLineIsCentredSixPointsUnderTheBottomMargin)
{
    StorePageSetup(QStringLiteral("x"), QString(), QStringLiteral("1"), QString(), QStringLiteral("0.5"),
                   QStringLiteral("0.5"));
    const std::vector<TPdfWord> words = PdfWords(SavePdf(HtmlPage({}, Paragraphs(45))));
    const std::vector<TPdfWord> second = WordsOfPage(words, 2);
    const TPdfWord first = FindWord(second, QStringLiteral("Страница"));
    const TPdfWord last = FindWord(second, QStringLiteral("2"));
    ASSERT_FALSE(first.Text.isEmpty());
    // Centred over the printable width: from 72 to 595.28 - 36.
    const double centre = (first.XMin + second.back().XMax) / 2;
    EXPECT_NEAR(centre, 72 + (kA4Width - 72 - 36) / 2, 4);
    // 6 points under the bottom margin line (841.89 - 36), in a 6-point font.
    EXPECT_GT(first.YMax, kA4Height - 36);
    EXPECT_LT(first.YMax, kA4Height - 36 + 8);
    EXPECT_LT(first.YMax - first.YMin, 8);
    (void)last;
}

TEST_F(PdfOutputTest, WithoutPageSetupTheMarginsAreEightTenthsLeftAndTwoTenthsElsewhere)
{
    StorePageSetup(QString());
    const std::vector<TPdfWord> words =
        PdfWords(SavePdf(HtmlPage({}, QStringLiteral("<p>Начало</p><p align=\"right\">Конец</p>"))));
    const TPdfWord start = FindWord(words, QStringLiteral("Начало"));
    const TPdfWord end = FindWord(words, QStringLiteral("Конец"));
    // The document keeps a few pixels of its own margin inside the page margins.
    EXPECT_GE(start.XMin, 0.8 * 72);
    EXPECT_LT(start.XMin, 0.8 * 72 + 6);
    EXPECT_GE(start.YMin, 0.2 * 72);
    EXPECT_LT(start.YMin, 0.2 * 72 + 10);
    EXPECT_LE(end.XMax, kA4Width - 0.2 * 72);
    EXPECT_GT(end.XMax, kA4Width - 0.2 * 72 - 8);
}

TEST_F(PdfOutputTest, WideTableIsScaledToFitUnlessShrinkToFitIsNo)
{
    const QByteArray html = HtmlPage(
        {}, QStringLiteral("<table width=\"2000\" border=\"1\"><tr><td>Левый</td><td align=\"right\">Правый</td></tr>"
                           "</table>"));
    const double rightMargin = kA4Width - 0.2 * 72;
    StorePageSetup(QString(), QStringLiteral("yes"));
    const TPdfWord fitted = FindWord(PdfWords(SavePdf(html)), QStringLiteral("Правый"));
    ASSERT_FALSE(fitted.Text.isEmpty());
    EXPECT_LE(fitted.XMax, rightMargin + 0.5);
    EXPECT_GT(fitted.XMax, rightMargin - 30);

    StorePageSetup(QString(), QStringLiteral("no"));
    const std::vector<TPdfWord> cut = PdfWords(SavePdf(html));
    const TPdfWord left = FindWord(cut, QStringLiteral("Левый"));
    EXPECT_FALSE(left.Text.isEmpty());
    // Cut at the right margin: the far cell lies beyond it, or is not on the page at all.
    const TPdfWord right = FindWord(cut, QStringLiteral("Правый"));
    if (!right.Text.isEmpty()) {
        EXPECT_GT(right.XMin, rightMargin);
    }
    // Not scaled: a word keeps its size, while fitting the 2000-pixel table shrank it.
    EXPECT_GT(left.YMax - left.YMin, 2 * (fitted.YMax - fitted.YMin));
}

TEST_F(PdfOutputTest, LandscapeFromTheMenuGivesALandscapeA4)
{
    StorePageSetup(QString());
    const TPdfInfo portrait = PdfInfo(SavePdf(HtmlPage({}, QStringLiteral("<p>Книжная</p>"))));
    EXPECT_NEAR(portrait.Width, kA4Width, 1);
    EXPECT_NEAR(portrait.Height, kA4Height, 1);
    const TPdfInfo landscape = PdfInfo(SavePdf(HtmlPage({}, QStringLiteral("<p>Альбомная</p>")), true));
    EXPECT_NEAR(landscape.Width, kA4Height, 1);
    EXPECT_NEAR(landscape.Height, kA4Width, 1);
}

} // namespace
