// The picture viewer: its zoom and fit decisions, the zoom text, a file that
// is no picture, and a wide scan printed to a PDF page (the page's image goes
// where ZELT_TEST_PICTURES names).
#include "pages/corporate-actions/reports/PictureScale.h"
#include "pages/corporate-actions/reports/PictureView.h"
#include "pages/corporate-actions/reports/ReportViewsPort.h"

#include "ErrorOf.h"
#include "QStringPrinter.h"
#include "TempDir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST(PictureScale, ZoomNeverGoesBelowZeroAndShowsWholePercent)
{
    // The value is limited first and worded afterwards: -10 becomes 0 and reads "0%". The text
    // rounds to the nearest whole number, so 33.4 gives "33%" and 66.6 gives "67%".
    const std::pair<double, const char*> cases[] = {{100, "100%"}, {110, "110%"}, {-10, "0%"},
                                                    {0, "0%"},     {33.4, "33%"}, {66.6, "67%"}};
    for (const auto& [percent, text] : cases)
        EXPECT_EQ(PictureScale::Text(PictureScale::Clamped(percent)).toStdString(), text) << percent;
    // Spaces are ignored even between the digits, and the percent sign is optional.
    EXPECT_EQ(PictureScale::Parse(QStringLiteral(" 1 50 % ")), 150);
    EXPECT_EQ(PictureScale::Parse(QStringLiteral("75")), 75);
    // ErrorOf gives "(no error)" when nothing is raised; this asks only that a word is refused,
    // whatever the message says.
    EXPECT_NE(ErrorOf([] { PictureScale::Parse(QStringLiteral("много")); }), QStringLiteral("(no error)"));
}

TEST(PictureScale, FitModesShrinkOnlyAPictureLargerThanTheWindow)
{
    struct Case
    {
        const char* what;
        QSize picture, client;
        // The zooms expected from FitWidth, FitHeight and FitToPage, in percent.
        double width, height, page;
    };
    // The zoom in force is 130, and it comes back unchanged where the picture is no larger than
    // the window. Otherwise the result is window over picture: 800 / 1000 gives 80 and 600 / 1200
    // gives 50. Fitting the page takes the smaller of the two, 50 there and 40 in the last case,
    // where the height alone would allow 600 / 700, about 85.7.
    const Case cases[] = {
        {"smaller both ways keeps its zoom", {300, 200}, {800, 600}, 130, 130, 130},
        {"twice as wide", {1600, 400}, {800, 600}, 50, 130, 50},
        {"twice as high", {400, 1200}, {800, 600}, 130, 50, 50},
        {"both larger, height overflows more", {1000, 1200}, {800, 600}, 80, 50, 50},
        {"both larger, width overflows more", {2000, 700}, {800, 600}, 40, 600.0 / 7, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(PictureScale::FitWidth(c.picture.width(), c.client.width(), 130), c.width);
        EXPECT_DOUBLE_EQ(PictureScale::FitHeight(c.picture.height(), c.client.height(), 130), c.height);
        EXPECT_DOUBLE_EQ(PictureScale::FitToPage(c.picture, c.client, 130), c.page);
    }
}

TEST(PictureScale, APictureOnPaperKeepsItsProportionsAndAWideOneGoesLandscape)
{
    const QSizeF a4(4960, 7016); // 600 dpi
    // A small picture at its size on paper: the exact ratio of 600 to 96 dpi.
    PictureScale::TPrintPlacement small = PictureScale::PlaceOnPaper({96, 48}, {96, 96}, {600, 600}, a4, 0, a4,
                                                                     a4.transposed());
    EXPECT_FALSE(small.landscape);
    // 96 pixels at 96 dpi are one inch, which is 600 dots on this paper; the 48 pixels of height
    // give 300.
    EXPECT_DOUBLE_EQ(small.target.width(), 600);
    EXPECT_DOUBLE_EQ(small.target.height(), 300);
    // The picture is centred across the page, with half of the unused width on the left.
    EXPECT_DOUBLE_EQ(small.target.left(), (4960 - 600) / 2.0);
    // A wide scan: landscape, scaled to the printable width, proportions kept.
    PictureScale::TPrintPlacement wide = PictureScale::PlaceOnPaper({3000, 1000}, {96, 96}, {600, 600}, a4, 0,
                                                                    a4 - QSizeF(100, 100), a4.transposed() - QSizeF(100, 100));
    EXPECT_TRUE(wide.landscape);
    // At its own size the scan would take 3000 / 96 * 600 = 18750 dots, more than either
    // orientation offers. It is shrunk to the landscape width of 6916, which makes it about 2305
    // high.
    EXPECT_DOUBLE_EQ(wide.target.width(), 7016 - 100);
    EXPECT_NEAR(wide.target.width() / wide.target.height(), 3.0, 1e-9);
    // A tall one stays portrait and is fitted by its height.
    PictureScale::TPrintPlacement tall = PictureScale::PlaceOnPaper({1000, 3000}, {96, 96}, {600, 600}, a4, 0, a4,
                                                                    a4.transposed());
    EXPECT_FALSE(tall.landscape);
    // The height of 18750 dots is cut to the 7016 of the portrait page, leaving a width of about
    // 2339.
    EXPECT_DOUBLE_EQ(tall.target.height(), 7016);
    EXPECT_NEAR(tall.target.height() / tall.target.width(), 3.0, 1e-9);
}

QString WritePicture(const TempDir& dir, const QString& name, QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled. Black is also what DarkBox looks
    // for on the printed page.
    image.fill(Qt::black);
    const QString path = dir.file(name);
    // The format is given explicitly, so the file name's extension has no say in what is written.
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
}

TEST(PictureView, AFileIsShownAtItsSizeAndTheZoomCommandsFollowTheRules)
{
    const TempDir dir;
    // The name says nothing of the format: the content does.
    const QString tiff = WritePicture(dir, QStringLiteral("scan.bin"), {400, 300}, "TIFF");
    TShowGraphicDocForm form;
    // The window is larger than the 400 x 300 picture, so the first FitWidth below has nothing to
    // shrink and the zoom stays at 100.
    form.resize(900, 700);
    form.show();
    form.Frame()->SetGraphicFileName(tiff);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Просмотр графического документа"));
    EXPECT_EQ(form.Frame()->PictureSize(), QSize(400, 300));
    EXPECT_EQ(form.Frame()->Scaling(), 100);
    form.Frame()->FitWidth();
    EXPECT_EQ(form.Frame()->Scaling(), 100);
    form.ApplyZoomText(QStringLiteral("150%"));
    // 150 percent of 400 x 300. The box is then expected to show the zoom in force, which matters
    // below, where the typed "-20" comes back as "0%".
    EXPECT_EQ(form.Frame()->Image()->size(), QSize(600, 450));
    EXPECT_EQ(form.cbScale->currentText(), QStringLiteral("150%"));
    form.ApplyZoomText(QStringLiteral("-20"));
    EXPECT_EQ(form.Frame()->Scaling(), 0);
    EXPECT_EQ(form.cbScale->currentText(), QStringLiteral("0%"));
    // The fit modes measure the picture itself: one smaller than the window keeps any zoom.
    form.ApplyZoomText(QStringLiteral("400"));
    // At 400 percent the picture is shown 1600 x 1200 and overflows the window, but the comparison
    // uses its own 400 x 300, so none of the three commands changes the zoom.
    form.Frame()->FitToPage();
    form.Frame()->FitWidth();
    form.Frame()->FitHeight();
    EXPECT_EQ(form.Frame()->Scaling(), 400);
    // A picture wider than the window is fitted to its width.
    form.Frame()->SetGraphicFileName(WritePicture(dir, QStringLiteral("wide.png"), {4000, 300}, "PNG"));
    form.Frame()->FitWidth();
    EXPECT_LT(form.Frame()->Scaling(), 100);
    // One pixel is allowed for rounding the scaled width.
    EXPECT_NEAR(form.Frame()->Image()->width(), form.Frame()->ScrollBox()->viewport()->width(), 1);
}

TEST(PictureView, AFileThatIsNoPictureOpensNoViewer)
{
    const TempDir dir;
    const QString text = dir.write(QStringLiteral("notice.jpg"), "plain text, no picture");
    TReportViewsPort port;
    // The error has to come out through the port to the caller. The .jpg name does not help, since
    // the content decides.
    EXPECT_EQ(ErrorOf([&] { port.ShowGraphicDoc(text); }),
              QStringLiteral("Не удалось определить формат графического файла."));
    TPictureViewFrame frame;
    EXPECT_EQ(ErrorOf([&] { frame.SetGraphicFileName(dir.file(QStringLiteral("missing.png"))); }),
              QStringLiteral("Не удалось определить формат графического файла."));
    // A failed load leaves no file name behind, so the frame does not claim to show a file it
    // could not read.
    EXPECT_TRUE(frame.GraphicFileName().isEmpty());
}

// A narrow window still shows every command and the zoom box on its toolbar,
// none of them cut or put away behind the toolbar's overflow button.
TEST(PictureView, TheToolbarShowsEveryCommandAndTheZoomAt800Pixels)
{
    TShowGraphicDocForm form;
    form.resize(800, 600);
    form.show();
    // Positions and visibility of the toolbar's widgets mean something only once the window is on
    // the screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    // A layout that needs more room could widen the window, and the checks below would then pass
    // for the wrong size.
    ASSERT_EQ(form.width(), 800);
    QStringList hidden;
    int commands = 0;
    for (QToolBar* bar : {form.tbMain, form.tbScale}) {
        for (QAction* action : bar->actions()) {
            QWidget* shown = bar->widgetForAction(action);
            if (action->isSeparator() || !shown)
                continue;
            ++commands;
            // The button's rectangle is moved into the form's coordinates, so that one cut by the
            // window's edge is noticed as well as a hidden one.
            const QRect inWindow(shown->mapTo(&form, QPoint(0, 0)), shown->size());
            if (!shown->isVisible() || !form.rect().contains(inWindow))
                hidden << action->text() + QLatin1Char(' ') + QString::fromLatin1(shown->metaObject()->className());
        }
        // This is the object name Qt itself gives to the overflow button. It may be absent, which
        // is as good as hidden.
        const auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!overflow || !overflow->isVisible()) << bar->windowTitle().toStdString();
    }
    // Without this count an empty toolbar would pass, because the list of hidden commands would be
    // empty too.
    EXPECT_EQ(commands, 10); // seven commands, the zoom's label and box, the closing
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(form.cbScale->isVisible());
    EXPECT_GE(form.cbScale->width(), form.cbScale->minimumSizeHint().width());
    if (qEnvironmentVariableIsSet("ZELT_TEST_PICTURES"))
        form.grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES") + QStringLiteral("/picture-viewer-800.png"));
}

// The bounding box of the dark pixels of the page image.
QRect DarkBox(const QImage& page)
{
    // Starts as a null rectangle, which takes on the first dark pixel when united with it. A page
    // without dark pixels returns it unchanged, and the caller checks for that before dividing by
    // the height.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PictureView, AWideScanPrintsLandscapeWithItsProportions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const TempDir dir;
    const QString scan = WritePicture(dir, QStringLiteral("wide.png"), {3000, 1000}, "PNG");
    TPictureViewFrame frame;
    frame.SetGraphicFileName(scan);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(QStringLiteral("wide.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the picture can reach the page's edges, which the width check at the end
    // relies on.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    frame.Printout(printer);
    // The printer is given back in its own orientation.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    QProcess render;
    // At 40 dpi the landscape page is about 468 pixels wide. With -singlefile the output is named
    // page.png, without a page number, as the code below expects.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), dir.file(QStringLiteral("wide.pdf")),
                                              dir.file(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(dir.file(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    if (qEnvironmentVariableIsSet("ZELT_TEST_PICTURES"))
        page.save(qEnvironmentVariable("ZELT_TEST_PICTURES") + QStringLiteral("/printed-picture-page.png"));
    EXPECT_GT(page.width(), page.height()) << "the page is landscape";
    const QRect box = DarkBox(page);
    ASSERT_FALSE(box.isEmpty());
    // The box should be near 468 x 156 pixels; one pixel more or less in height moves the ratio by
    // about 0.02, hence the tolerance.
    EXPECT_NEAR(double(box.width()) / box.height(), 3.0, 0.03) << box.width() << "x" << box.height();
    // The picture fills the page's width and is centred.
    EXPECT_GE(box.width(), page.width() - 2);
    EXPECT_NEAR(box.center().y(), page.height() / 2.0, 2);
}

} // namespace
