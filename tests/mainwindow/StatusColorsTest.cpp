/*
 * Checks how the document statuses get their colours from lines of the form NAME=number, taken
 * from the user's CUSTOMCOLORS row or from built-in defaults. The number holds red in its lowest
 * byte, then green, then blue. A status without a usable number gets the window colour, while
 * online statuses missing from the user's row fall back to their defaults.
 */
#include "mainwindow/status/StatusColors.h"

#include "MainWindowTestSupport.h"

namespace {

class StatusColorsTest : public MainWindowDbTest
{
protected:
    TStatusColors colors;
};

TEST_F(StatusColorsTest, WithoutARowTheDefaultsAndTheOnlineStatuses)
{
    colors.LoadColors(userId);
    EXPECT_EQ(colors.Lines().size(), 14);
    EXPECT_EQ(colors.Lines().first(), QStringLiteral("ACCEPT=48896"));
    EXPECT_EQ(colors.Lines().last(), QStringLiteral("OLFINISH=32768"));
    // 48896 is 0x00BF00: blue 0, green 0xBF, red 0.
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsAccept), QColor(0x00, 0xBF, 0x00));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsNAccept), QColor(0xAE, 0x5C, 0x51));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsExecute), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsOLDelay), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsOLExpire), QColor(0xFF, 0x95, 0x95));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsEdit), TStatusColors::WindowColor());
}

TEST_F(StatusColorsTest, TheUsersRowIsReadAsBlueGreenRedAndKeepsItsOwnOnlineColours)
{
    // 16711680 is 0xFF0000, which is blue in this byte order, and 255 is red. The uneven spaces
    // between and after the entries must not disturb the reading.
    Exec(QStringLiteral("insert into user_props (user_id, prop_name, prop_data) values (%1, 'CUSTOMCOLORS', "
                        "'EDIT=16711680  SEND=255 OLDELAY=65280 ')")
             .arg(userId));
    // A row of another user; if it were picked up, EDIT would be almost black instead of blue.
    Exec(QStringLiteral("insert into user_props (user_id, prop_name, prop_data) values (%1, 'CUSTOMCOLORS', 'EDIT=1')")
             .arg(userId + 1000));
    colors.LoadColors(userId);
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsEdit), QColor(0, 0, 255));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsSend), QColor(255, 0, 0));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsOLDelay), QColor(0, 255, 0));
    // The row has no entry for this online status, so its default is added. ACCEPT below is
    // missing too but gets no default, because a user's row replaces the ordinary ones.
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsOLProgress), QColor(255, 255, 0));
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsAccept), TStatusColors::WindowColor());
    // The user's own value suppresses the default line, so the name appears once.
    EXPECT_EQ(colors.Lines().filter(QStringLiteral("OLDELAY")), QStringList({QStringLiteral("OLDELAY=65280")}));
}

TEST_F(StatusColorsTest, AValueThatIsNoNumberHasTheWindowColour)
{
    colors.LoadColorsText(QStringLiteral("ACCEPT=green SEND=255"));
    // The unreadable value affects its own status alone; the entry after it is still read.
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsAccept), TStatusColors::WindowColor());
    EXPECT_EQ(colors.StatusColor(TDocStatus::dsSend), QColor(255, 0, 0));
}

} // namespace
