// The preview's decisions without a window: zoom, save actions, page lines and
// how a form's META and the page setup become the printer's settings.

#include "xml/preview/PageLayout.h"
#include "xml/preview/PreviewChoices.h"

#include <gtest/gtest.h>

namespace {

// The captions are labels, not exact percentages. The factor is the position divided by 6, so
// position 7 gives 7/6, about 117%, under the caption 115%. Each row therefore goes from caption
// to position and back, which checks that both directions use the same table.
TEST(PreviewChoicesTest, ZoomMenuItemsGiveTheirPositionFactorAndCaption)
{
    struct
    {
        const char* Caption;
        int Position;
        double Factor;
    } const cases[] = {{"15%", 1, 1.0 / 6}, {"100%", 6, 1.0}, {"115%", 7, 7.0 / 6}, {"180%", 11, 11.0 / 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        const int position = ZoomPositionOfCaption(QString::fromUtf8(c.Caption));
        EXPECT_EQ(position, c.Position);
        EXPECT_DOUBLE_EQ(ZoomFactor(position), c.Factor);
        EXPECT_EQ(ZoomCaption(position), QString::fromUtf8(c.Caption));
    }
    // One step past either end comes back to that end: 0 becomes 1 and 12 becomes 11.
    EXPECT_EQ(ClampZoomPosition(0), 1);
    EXPECT_EQ(ClampZoomPosition(12), 11);
    // Every position of the track bar has exactly one menu item.
    for (int position = kZoomMin; position <= kZoomMax; ++position)
        EXPECT_FALSE(ZoomCaption(position).isEmpty()) << position;
}

// The index is the 1-based place of the chosen filter in the save dialog, so the order of the
// filters and the order of the actions have to change together. Indices 2 and 4 both write the
// source XML.
TEST(PreviewChoicesTest, SaveFilterIndexChoosesWhatIsWritten)
{
    struct
    {
        int Index;
        TPreviewSaveAction Action;
        const char* Named;
    } const cases[] = {{1, TPreviewSaveAction::Html, "a.htm"},
                       {2, TPreviewSaveAction::SourceXml, "a.xml"},
                       {3, TPreviewSaveAction::Pdf, "a.pdf"},
                       {4, TPreviewSaveAction::SourceXml, "a.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(SaveActionOfFilterIndex(c.Index), c.Action);
        EXPECT_EQ(WithDefaultExtension(QStringLiteral("a"), c.Action), QString::fromUtf8(c.Named));
        // The extension is added only to a name that has none: "a" becomes "a.pdf" for index 3,
        // while "a.txt" keeps its own extension whatever the action is.
        EXPECT_EQ(WithDefaultExtension(QStringLiteral("a.txt"), c.Action), QStringLiteral("a.txt"));
    }
    // The list must keep this order, because its third entry, PDF, is what save index 3 stands
    // for.
    EXPECT_EQ(DialogFiltersOf(QString::fromUtf8(kPreviewSaveFilter)),
              QStringList({QStringLiteral("Файлы html (*.htm *.html)"), QStringLiteral("Файлы xml (*.xml)"),
                           QStringLiteral("Файлы pdf (*.pdf)"), QStringLiteral("Все файлы (*.*)")}));
    EXPECT_EQ(DialogFiltersOf(QString::fromUtf8(kPreviewHtmlOnlyFilter)),
              QStringList({QStringLiteral("Файлы html (*.htm *.html)")}));
}

// Each &b moves the text that follows into the next part, left to centre to right. Two in a row
// leave the centre empty, so "&b&bСтр. &p из &P" on page 2 of 5 puts "Стр. 2 из 5" on the right.
// In "100&&&x" the pair && becomes one ampersand and the unknown code &x stays as written, giving
// "100&&x".
TEST(PreviewChoicesTest, PageCodesExpandIntoLeftCentreAndRight)
{
    // A fixed moment keeps the result of &d and &t independent of when the test runs.
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 5));
    struct
    {
        const char* Codes;
        const char* Left;
        const char* Centre;
        const char* Right;
    } const cases[] = {
        {"&b&bСтр. &p из &P", "", "", "Стр. 2 из 5"},
        {"&w&bстраница &p", "Форма", "", "страница 2"},
        {"А&bБ&bВ", "А", "Б", "В"},
        {"100&&&x", "100&&x", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Codes);
        const TPageLine line = ExpandPageCodes(QString::fromUtf8(c.Codes), 2, 5, QStringLiteral("Форма"), now);
        EXPECT_EQ(line.Left, QString::fromUtf8(c.Left));
        EXPECT_EQ(line.Centre, QString::fromUtf8(c.Centre));
        EXPECT_EQ(line.Right, QString::fromUtf8(c.Right));
    }
    const TPageLine dated = ExpandPageCodes(QStringLiteral("&d &t"), 1, 1, QString(), now);
    // The expected text is built with the same default locale, so the check holds whatever date
    // format the machine uses.
    EXPECT_EQ(dated.Left, QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                              + QLocale().toString(now.time(), QLocale::ShortFormat));
}

TEST(PreviewChoicesTest, PdfPageLineOnlyWithAFooterAndSeveralPages)
{
    // An empty template falls back to the built-in wording, whose two trailing blanks are part of
    // the expected text.
    EXPECT_EQ(PdfPageLine(QString(), true, 1, 2), QStringLiteral("Страница 1 из 2  "));
    EXPECT_EQ(PdfPageLine(QStringLiteral("%d/%d"), true, 3, 4), QStringLiteral("3/4"));
    EXPECT_EQ(PdfPageLine(QString(), true, 1, 1), QString());
    EXPECT_EQ(PdfPageLine(QString(), false, 1, 2), QString());
}

TEST(PreviewChoicesTest, FormMetaOverridesThePageSetupSideBySide)
{
    // This setup covers three ways of reading a margin: a decimal comma and a decimal point are
    // both accepted, while the unreadable "x" and the bottom margin left unset fall back to 0.2.
    TIEMargin setup;
    setup.MarginLeft = QStringLiteral("0,5");
    setup.MarginTop = QStringLiteral("0.3");
    setup.MarginRight = QStringLiteral("x");
    setup.ShrinkToFit = QStringLiteral("yes");
    struct
    {
        const char* Name;
        const char* Orientation;
        // The first value here is the top margin, whereas QMarginsF below starts with the left
        // one: {0.1, -1, -1, -1} changes the second expected value. A negative value means the
        // form does not set that margin, so the page setup decides; zero counts as set.
        THtmlMargins Form;
        bool Landscape;
        QMarginsF Inch;
    } const cases[] = {
        {"landscape form with its margins", "LANDSCAPE", {0.2, 0.2, 0.2, 0.2}, true, {0.2, 0.2, 0.2, 0.2}},
        {"form without META", "portrait", {}, false, {0.5, 0.3, 0.2, 0.2}},
        {"only the top margin", "", {0.1, -1, -1, -1}, false, {0.5, 0.1, 0.2, 0.2}},
        {"a zero margin is a margin", "landscape", {0, 0, 0, 0}, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPrintFrame frame = PrintFrameOf(QString::fromUtf8(c.Orientation), c.Form, setup);
        EXPECT_EQ(frame.Landscape, c.Landscape);
        EXPECT_EQ(frame.MarginsInch, c.Inch);
        EXPECT_TRUE(frame.FitToWidth);
    }
    EXPECT_EQ(PageSetupMarginsInch(TIEMargin()), QMarginsF(0.8, 0.2, 0.2, 0.2));
    setup.ShrinkToFit = QStringLiteral("no");
    EXPECT_FALSE(PageSetupFitsToWidth(setup));
    // The comparison is case-sensitive: only the lower-case "no" switches fitting off, so "No"
    // still fits the page to the width.
    setup.ShrinkToFit = QStringLiteral("No");
    EXPECT_TRUE(PageSetupFitsToWidth(setup));
}

} // namespace
