// The progress window and its drawn percentage bar.
#include "coreui/GaugeAnimation.h"
#include "coreui/Progress.h"
#include "coreui/TabProgressBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Measures the text with the label's own font, wrapped at the label's width. The 14 does not limit
// the result: the rectangle returned grows past it when the text takes more lines. The flags must
// match the way the window measures its text, or the heights compared below would differ.
int WrappedHeight(const QLabel* label, const QString& text)
{
    return QFontMetrics(label->font())
        .boundingRect(QRect(0, 0, label->width(), 14), Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextExpandTabs, text)
        .height();
}

// Does nothing unless the environment variable names a folder. The folder must exist already, as
// saving a pixmap does not create it.
void SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name);
}

TEST(ProgressWindow, OneWindowShownUpdatedAndFreed)
{
    // No window exists until the first call that shows progress, and the pointer is null again
    // after HideGauge, so a caller must not keep it across that call.
    EXPECT_EQ(ProgressWindow(), nullptr);
    HideGauge(); // without a window: nothing to free
    ShowProgress(10, QStringLiteral("Загрузка"));
    TfrmGauge* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Идет обработка..."));
    EXPECT_EQ(window->Gauge->Percent(), 10);
    EXPECT_EQ(window->lblText->text(), QStringLiteral("Загрузка"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal()) << "the window never blocks the work it shows";
    ShowGauge(60, QStringLiteral("Проверка"), true);
    EXPECT_EQ(ProgressWindow(), window) << "the one window is reused";
    EXPECT_EQ(window->Gauge->Percent(), 60);
    HideGauge();
    EXPECT_EQ(ProgressWindow(), nullptr);
}

// One row of the table below. Of percent and animation only the one that fits the row's bar flag
// is compared; the other is left at 0.
struct ProgrCase {
    int progress;
    const char* msg;
    bool bar;
    int percent;   // when the bar shows
    int animation; // when the animation shows
    const char* shown;
};

class GaugeProgress : public ::testing::TestWithParam<ProgrCase>
{
};

// A progress of zero or more shows the bar, and a negative one shows the animation of that number,
// so -2 picks animation 2. Qt counts a child as visible only while its window is shown, so the
// visibility checks also need the window on the screen, although the test itself never calls
// show().
TEST_P(GaugeProgress, TheBarOrAnAnimationAndTheText)
{
    const ProgrCase& c = GetParam();
    TfrmGauge gauge(false);
    gauge.SetProgr(c.progress, QString::fromUtf8(c.msg));
    EXPECT_EQ(gauge.Gauge->isVisible(), c.bar);
    EXPECT_EQ(gauge.An->isVisible(), !c.bar);
    EXPECT_EQ(gauge.An->Active(), !c.bar);
    if (c.bar) {
        EXPECT_EQ(gauge.Gauge->Percent(), c.percent);
        EXPECT_EQ(gauge.lblText->y(), 38);
    } else {
        EXPECT_EQ(gauge.An->Kind(), c.animation);
        EXPECT_EQ(gauge.An->Transparent(), c.animation != 1);
        EXPECT_EQ(gauge.lblText->y(), 65);
    }
    EXPECT_EQ(gauge.lblText->text(), QString::fromUtf8(c.shown));
}

// The first row goes past the end on purpose: 150 is capped at 100 percent.
INSTANTIATE_TEST_SUITE_P(Table, GaugeProgress,
                         ::testing::Values(ProgrCase{150, "Импорт", true, 100, 0, "Импорт"},
                                           ProgrCase{0, "", true, 0, 0, "Идет обработка данных..."},
                                           ProgrCase{-1, "Отправка", false, 0, 1, "Отправка"},
                                           ProgrCase{-2, "Подпись", false, 0, 2, "Подпись"},
                                           ProgrCase{-3, "", false, 0, 3, "Идет обработка данных..."}));

TEST(ProgressWindow, TheWindowIsAsTallAsItsWrappedText)
{
    TfrmGauge gauge(false);
    const QString shortText = QStringLiteral("Загрузка");
    const QString longText = QStringLiteral("Идет загрузка документов из папки обмена с депозитарием: проверяются "
                                            "подписи, файлы распаковываются и переносятся в базу данных, "
                                            "после чего создаются уведомления об их получении");
    gauge.SetProgr(40, shortText);
    // Measured from the label itself, so the expected heights follow whatever font the machine
    // has.
    const int oneLine = WrappedHeight(gauge.lblText, shortText);
    EXPECT_EQ(gauge.height(), GaugeClientHeight(false, oneLine));
    EXPECT_EQ(gauge.lblText->height(), oneLine);

    gauge.SetProgr(40, longText);
    const int wrapped = WrappedHeight(gauge.lblText, longText);
    EXPECT_GE(wrapped, 3 * oneLine) << "the long text wraps over several lines";
    EXPECT_EQ(gauge.height(), GaugeClientHeight(false, wrapped));
    // QRect::bottom() is the last row inside the rectangle, hence the minus one: a text 42 high
    // that starts at 38 ends at row 79.
    EXPECT_EQ(gauge.lblText->geometry().bottom(), 38 + wrapped - 1) << "nothing of the text is cut";
    SaveScreenshot(&gauge, QStringLiteral("gauge-long-text.png"));

    // The animation stands higher than the bar: the base grows, the text stays as tall.
    gauge.SetProgr(-2, longText);
    EXPECT_EQ(gauge.height(), GaugeClientHeight(true, wrapped));
    // The text starts 27 lower under the animation (65 instead of 38) but the window grows by only
    // 25, so the space left below the text is 2 smaller.
    EXPECT_EQ(GaugeClientHeight(true, wrapped) - GaugeClientHeight(false, wrapped), 25);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SaveScreenshot(&gauge, QStringLiteral("gauge-animation.png"));
}

TEST(ProgressWindow, TheModalStyleDisablesTheActiveWindowUntilTheProgressEnds)
{
    QWidget main;
    main.show();
    // ShowGauge picks the window to disable from the active one, so this has to come before it.
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(QApplication::activeWindow(), &main);

    ShowGauge(20, QStringLiteral("Подпись"), true);
    ASSERT_NE(ProgressWindow(), nullptr);
    EXPECT_EQ(ProgressWindow()->LastActiveForm(), &main);
    EXPECT_FALSE(main.isEnabled());
    // An update while the window is already disabled must not lose track of it, or HideGauge below
    // could not enable it again.
    ShowGauge(30, QStringLiteral("Подпись"), true);
    EXPECT_FALSE(main.isEnabled());
    HideGauge();
    EXPECT_TRUE(main.isEnabled());

    // Without modal style nothing is disabled.
    QApplication::setActiveWindow(&main);
    ShowGauge(20, QStringLiteral("Подпись"));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(ProgressWindow()->LastActiveForm(), nullptr);
    HideGauge();

    // A window gone before the progress ends is not touched afterwards.
    auto* shortLived = new QWidget;
    shortLived->show();
    QApplication::setActiveWindow(shortLived);
    ShowGauge(20, QString(), true);
    delete shortLived;
    HideGauge();
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST(TabProgressBarValues, PartsGivePercentRoundedHalfToEvenAndNoPartsGiveNothing)
{
    struct Case {
        int complete, total, percent;
    };
    // Exact halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives
    // 38. A total of zero or less gives 0, so nothing is divided by it.
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {5, 0, 0}, {1, 3, 33}, {2, 3, 67}, {1, 8, 12}, {3, 8, 38},
                                           {4, 4, 100}, {1, -2, 0}})
        EXPECT_EQ(PartsPercent(c.complete, c.total), c.percent) << c.complete << "/" << c.total;

    TabProgressBar bar;
    std::vector<int> changes;
    bar.OnChange = [&](TabProgressBar* sender, int percent) {
        EXPECT_EQ(sender, &bar);
        changes.push_back(percent);
    };
    bar.SetPartsComplete(5); // no parts: stays at 0 %
    EXPECT_EQ(bar.Percent(), 0);
    EXPECT_EQ(bar.PartsComplete(), 0);
    bar.SetTotalParts(3);
    bar.SetPartsComplete(2);
    EXPECT_EQ(bar.Percent(), 67);
    bar.SetPartsComplete(9);
    EXPECT_EQ(bar.PartsComplete(), 3) << "capped at the total";
    EXPECT_EQ(bar.Percent(), 100);
    // A new total starts the count over, which takes the percentage from 100 back to 0.
    bar.SetTotalParts(10);
    EXPECT_EQ(bar.PartsComplete(), 0);
    EXPECT_EQ(bar.Percent(), 0);
    bar.SetPercent(150);
    bar.SetPercent(100);
    // The 67 comes from 2 of 3 parts, the 100 from the capped 9, the 0 from the new total and the
    // last 100 from the capped 150. The calls that left the percentage as it was, such as the
    // final SetPercent(100), add nothing.
    EXPECT_EQ(changes, (std::vector<int>{67, 100, 0, 100})) << "fired on changes only";
}

TEST(TabProgressBarValues, BorderStyleAndWidthGoTogether)
{
    TabProgressBar bar;
    EXPECT_EQ(bar.BorderStyle(), TProgressBorderStyle::bsCtl3D);
    EXPECT_TRUE(bar.Ctl3D());
    bar.SetBorderStyle(TProgressBorderStyle::bsStatusControl);
    EXPECT_EQ(bar.BorderWidth(), 2) << "a status control gets a border when it had none";
    bar.SetCtl3D(false);
    EXPECT_EQ(bar.BorderStyle(), TProgressBorderStyle::bsFlat);
    EXPECT_EQ(bar.BorderWidth(), 0) << "and loses exactly that border again";
    bar.SetBorderWidth(3);
    bar.SetBorderWidth(-1);
    EXPECT_EQ(bar.BorderWidth(), 3) << "a negative width is ignored";
    // The width is already 3 here, so the status style does not put its own 2 in place and has
    // nothing to take away on leaving.
    bar.SetBorderStyle(TProgressBorderStyle::bsStatusControl);
    bar.SetBorderStyle(TProgressBorderStyle::bsCtl3D);
    EXPECT_EQ(bar.BorderWidth(), 3) << "a width of the caller's own stays";
}

TEST(TabProgressBarDrawing, TheBarCoversItsShareOfTheInside)
{
    struct Case {
        QRect client;
        int border, inset, percent;
        TProgressOrientation orientation;
        QRect bar;
    };
    const auto H = TProgressOrientation::poHorizontal;
    const auto V = TProgressOrientation::poVertical;
    for (const Case& c : std::vector<Case>{
             {QRect(0, 0, 100, 24), 0, 2, 50, H, QRect(2, 2, 48, 20)},
             {QRect(0, 0, 100, 24), 0, 2, 0, H, QRect(2, 2, 0, 20)},
             {QRect(0, 0, 100, 24), 0, 2, 100, H, QRect(2, 2, 96, 20)},
             // (101 - 2) * 50 % = 49.5 rounds to the even 50 (4 + 1 inset added).
             {QRect(0, 0, 101, 24), 0, 1, 50, H, QRect(1, 1, 50, 22)},
             {QRect(2, 2, 96, 20), 2, 1, 50, H, QRect(3, 3, 47, 18)},
             {QRect(0, 0, 24, 100), 0, 2, 25, V, QRect(2, 74, 20, 24)},
         }) {
        // The inset comes off both sides before the share is taken: (100 - 4) * 50 % is 48. In the
        // bordered case the client rectangle already lies inside the border, so only the inset of
        // 1 counts, and (96 - 2) * 50 % is 47. The vertical bar grows from the bottom: 25 % of 96
        // is 24, so its top is at 100 - 2 - 24 = 74.
        const QRect bar = ProgressBarRect(c.client, c.border, c.inset, c.percent, c.orientation);
        EXPECT_EQ(bar, c.bar) << c.percent << "% of " << c.client.width() << "x" << c.client.height();
    }
    // The parts are joined as they are; the space before the number belongs to the caption.
    EXPECT_EQ(ProgressBarText(QStringLiteral("Файлы "), true, true, 40), QStringLiteral("Файлы 40%"));
    EXPECT_EQ(ProgressBarText(QStringLiteral("Файлы "), false, true, 40), QStringLiteral("40%"));
    EXPECT_EQ(ProgressBarText(QStringLiteral("Файлы"), true, false, 40), QStringLiteral("Файлы"));
}

TEST(TabProgressBarDrawing, TheTextShowsInvertedWhereTheBarCoversIt)
{
    TabProgressBar bar;
    bar.resize(200, 24);
    bar.SetBorderStyle(TProgressBorderStyle::bsFlat);
    bar.SetBarColor(Qt::blue);
    bar.SetBackColor(Qt::white);
    bar.SetPercent(50);
    // The widget is drawn into the image without being shown. The positions below are image
    // pixels, which equal widget coordinates at a device pixel ratio of 1.
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the flat frame";
    EXPECT_EQ(image.pixelColor(10, 3), QColor(Qt::blue)) << "the bar";
    EXPECT_EQ(image.pixelColor(190, 3), QColor(Qt::white)) << "the rest";
    // Some of the text over the bar is drawn in the background colour.
    bool inverted = false;
    // At 50 % the bar ends at x = 100 whatever the inset, since i + (200 - 2i) / 2 is 100. All
    // columns searched therefore lie over the bar, and a white pixel among them can only come from
    // the text.
    for (int x = 60; x < 100 && !inverted; ++x)
        for (int y = 4; y < 20 && !inverted; ++y)
            inverted = image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(inverted);
}

} // namespace
