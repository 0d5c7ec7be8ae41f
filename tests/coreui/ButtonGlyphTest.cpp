/*
 * Checks that LoadButtonGlyph cuts an image strip into a button's normal and disabled icons, and
 * that a failed load returns 0 and sets no icon.
 */
#include "coreui/ButtonGlyph.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

namespace {

TEST(ButtonGlyph, AStripOfGlyphsGivesTheNormalAndDisabledImages)
{
    TempDir dir;
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::red);
    // Columns 16 to 31 turn blue and the left square stays red, so one pixel tells the two glyphs
    // apart.
    for (int x = 16; x < 32; ++x)
        for (int y = 0; y < 16; ++y)
            strip.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = dir.file("strip.png");
    ASSERT_TRUE(strip.save(path));

    QPushButton button;
    EXPECT_EQ(LoadButtonGlyph(&button, path), 2);
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
    const QImage normal = button.icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = button.icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(normal.pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(disabled.pixel(8, 8), qRgb(0, 0, 255));
}

TEST(ButtonGlyph, FailuresLeaveTheButtonAlone)
{
    TempDir dir;
    QPushButton button;
    EXPECT_EQ(LoadButtonGlyph(&button, QStringLiteral("no_such_glyph")), 0);
    // This file exists, but its bytes do not decode as an image.
    EXPECT_EQ(LoadButtonGlyph(&button, dir.write("bad.png", "not a picture")), 0);
    EXPECT_EQ(LoadButtonGlyph(nullptr, QStringLiteral("x")), 0);
    EXPECT_TRUE(button.icon().isNull());
}

} // namespace
