/*
 * Checks how time text is read, written and filtered while typing, first through free functions
 * and then through the edits. The function tests mostly pass their separators in, so the default
 * locale does not matter to them, while the edit tests switch the default locale to C and put it
 * back afterwards. Warnings given on leaving an edit go to a recording message service. The
 * data-bound edit works on a data set with one date-time field and one row: UpdateRecord carries
 * the text into the field, and DataChange brings the field's value back. The last test covers the
 * colours and focus of a read-only or required edit.
 */
#include "core/MsgDialogs.h"
#include "editing/controls/TimeText.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/kvbTimeEdit.h"

#include "MemoryDataSet.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The separators of a locale that writes decimals with a comma and groups with a blank.
TTimeSeparators Russian()
{
    TTimeSeparators s;
    s.time = QLatin1Char(':');
    s.decimal = QLatin1Char(',');
    // The non-breaking space, which the parse table spells as the UTF-8 bytes C2 A0.
    s.thousands = QChar(0x00A0);
    return s;
}

struct ParseCase
{
    const char* text;
    // Used when the text gives no seconds of its own: "23:59" with 59 reads as 23:59:59.
    int defaultSeconds;
    bool valid;
    QTime time;
};

class ParseTimeTextTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTimeTextTest, ReadsHoursMinutesAndSeconds)
{
    const ParseCase& c = GetParam();
    // Starts from a time that no case expects, so a valid text whose result was not written would
    // be noticed.
    QTime time(1, 2, 3);
    EXPECT_EQ(ParseTimeText(QString::fromUtf8(c.text), c.defaultSeconds, time, Russian()), c.valid) << c.text;
    // For a refused text only the return value is checked, not what became of the time.
    if (c.valid) {
        EXPECT_EQ(time, c.time) << c.text;
    }
}

// The hour must be a number in range, so "x 5" and "24:00" fail. A later word that is no number
// ends the reading, and the default fills in: "7 5 x" with 12 gives 07:05:12. "7.5" fails because
// the dot separates nothing here and the whole word is no number. The literal after \xa0 is split,
// since the escape would otherwise take the 5 as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseTimeTextTest,
    ::testing::Values(ParseCase{"7", 0, true, QTime(7, 0, 0)}, ParseCase{"7 5", 0, true, QTime(7, 5, 0)},
                      ParseCase{"  07:05:09 ", 0, true, QTime(7, 5, 9)}, ParseCase{"7,5", 0, true, QTime(7, 5, 0)},
                      ParseCase{"7\xc2\xa0" "5", 0, true, QTime(7, 5, 0)}, ParseCase{"7 :: 5", 0, true, QTime(7, 5, 0)},
                      ParseCase{"23:59", 59, true, QTime(23, 59, 59)}, ParseCase{"7", 30, true, QTime(7, 0, 30)},
                      ParseCase{"7 x", 0, true, QTime(7, 0, 0)}, ParseCase{"7 5 x", 12, true, QTime(7, 5, 12)},
                      ParseCase{"0:0:0", 0, true, QTime(0, 0, 0)}, ParseCase{"", 0, false, {}},
                      ParseCase{"   ", 0, false, {}}, ParseCase{"x 5", 0, false, {}},
                      ParseCase{"24:00", 0, false, {}}, ParseCase{"23:60", 0, false, {}},
                      ParseCase{"23:59:60", 0, false, {}}, ParseCase{"-1:00", 0, false, {}},
                      ParseCase{"7:-5", 0, false, {}}, ParseCase{"7.5", 0, false, {}}));

TEST(TimeText, FormatsInTheEditsFormat)
{
    EXPECT_EQ(FormatTimeText(QTime(7, 5, 9), false, Russian()), QStringLiteral("07:05"));
    EXPECT_EQ(FormatTimeText(QTime(7, 5, 9), true, Russian()), QStringLiteral("07:05:09"));
}

TEST(TimeText, TypingFilterTakesDigitsAndOneSeparatorAtATime)
{
    const TTimeSeparators s = Russian();
    EXPECT_TRUE(TimeCharAccepted(QLatin1Char('7'), QString(), s));
    EXPECT_TRUE(TimeCharAccepted(QLatin1Char(':'), QStringLiteral("7"), s));
    EXPECT_FALSE(TimeCharAccepted(QLatin1Char(':'), QStringLiteral("7:"), s));
    // Any separator blocks the next one, not just a repeat of the same: a blank is refused after a
    // comma and a comma after a blank.
    EXPECT_FALSE(TimeCharAccepted(QLatin1Char(' '), QStringLiteral("7,"), s));
    EXPECT_FALSE(TimeCharAccepted(QLatin1Char(','), QStringLiteral("7 "), s));
    EXPECT_TRUE(TimeCharAccepted(QLatin1Char(','), QStringLiteral("7"), s));
    EXPECT_FALSE(TimeCharAccepted(QLatin1Char('a'), QStringLiteral("7"), s));
    EXPECT_FALSE(TimeCharAccepted(QChar(0x0430), QStringLiteral("7"), s)); // a Cyrillic letter
    EXPECT_FALSE(TimeCharAccepted(QLatin1Char('.'), QStringLiteral("7"), s));
    EXPECT_TRUE(TimeCharAccepted(QChar(8), QStringLiteral("7:"), s)); // backspace passes
}

TEST(TimeText, LocaleSeparatorsComeFromItsFormats)
{
    const TTimeSeparators ru = TTimeSeparators::FromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ru.time, QLatin1Char(':'));
    EXPECT_EQ(ru.decimal, QLatin1Char(','));
    EXPECT_EQ(ru.date, QLatin1Char('.'));
}

// The edits under the C locale (":" "." ",").
class TimeEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale belongs to the whole process, so it is saved here and restored in
        // TearDown for the tests that follow.
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    RecordingMessageService messages;
    ScopedMessageService installed{messages};

private:
    QLocale m_previousLocale;
};

TEST_F(TimeEditTest, TypingTheSeparatorTwiceRefusesTheSecond)
{
    TkvbTimeEdit edit;
    // Sent as key presses, because setText would go past the typing filter.
    QTest::keyClicks(&edit, QStringLiteral("7::5"));
    EXPECT_EQ(edit.text(), QStringLiteral("7:5"));
}

TEST_F(TimeEditTest, LeavingRewritesAValidTextAndWarnsOfAnInvalidOne)
{
    TkvbTimeEdit edit;
    edit.setText(QStringLiteral("7 5"));
    EXPECT_TRUE(edit.CheckExit());
    EXPECT_EQ(edit.text(), QStringLiteral("07:05"));

    edit.setText(QStringLiteral("25"));
    EXPECT_FALSE(edit.CheckExit());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Время указано неверно"));
    // The refused text stays in the edit and is selected whole, so the next key typed replaces it.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("25"));

    edit.WarningMessage = QStringLiteral("Неверное время начала");
    EXPECT_FALSE(edit.CheckExit());
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Неверное время начала"));
    // An empty edit may be left without a warning, although the parser refuses an empty text.
    edit.setText(QString());
    EXPECT_TRUE(edit.CheckExit());
}

TEST_F(TimeEditTest, TimeReadsTheDefaultSecondsAndMarksAChange)
{
    TkvbTimeEdit edit;
    edit.SetShowSeconds(true);
    edit.DefaultSeconds = 59;
    edit.setText(QStringLiteral("23:59"));
    EXPECT_EQ(edit.Time(), QTime(23, 59, 59));
    edit.setModified(false);
    // The text "23:59" already reads as 23:59:59 through the default seconds, so setting this time
    // counts as no change.
    edit.SetTime(QTime(23, 59, 59));
    EXPECT_FALSE(edit.isModified());
    // An invalid QTime stands for no time: it empties the edit, and this does count as a change.
    edit.SetTime(QTime());
    EXPECT_EQ(edit.text(), QString());
    EXPECT_TRUE(edit.isModified());
}

class DBTimeEditTest : public TimeEditTest
{
protected:
    void SetUp() override
    {
        // The base must run first, as it sets the C locale that the edits of these tests work
        // under.
        TimeEditTest::SetUp();
        CreateOneFieldDataSet(data, QStringLiteral("begin_time"), ftDateTime);
        data.Append();
        data.FieldByName(QStringLiteral("begin_time")).SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        data.Post();
    }

    // Lives in the fixture and so outlasts the edits, which are local to the tests and refer to
    // it.
    TKVBClientDataSet data;
};

TEST_F(DBTimeEditTest, HideEmptyShowsNothingForMidnightAndClearingLeavesTheField)
{
    TkvbDBTimeEdit edit;
    // Set before the binding, because SetDataSource already loads the field's text into the edit.
    edit.HideEmpty = true;
    edit.SetDataSource(&data, QStringLiteral("begin_time"));
    EXPECT_EQ(edit.text(), QString());

    edit.setText(QString());
    edit.UpdateRecord();
    EXPECT_EQ(data.FieldByName(QStringLiteral("begin_time")).AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));

    edit.HideEmpty = false;
    // Changing HideEmpty does not have to redraw the text, so the field is read again by hand.
    edit.DataChange();
    EXPECT_EQ(edit.text(), QStringLiteral("00:00"));
}

TEST_F(DBTimeEditTest, WritesTheTimeIntoTheFieldsDateAndRefusesAnInvalidText)
{
    TkvbDBTimeEdit edit;
    edit.SetDataSource(&data, QStringLiteral("begin_time"));
    edit.setText(QStringLiteral("9 30"));
    // Rewrites the text in the edit's format and replaces only the time: the date of 1 March 2024
    // stays.
    edit.UpdateRecord();
    EXPECT_EQ(edit.text(), QStringLiteral("09:30"));
    EXPECT_EQ(data.FieldByName(QStringLiteral("begin_time")).AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 30)));

    edit.setText(QStringLiteral("9 61"));
    try {
        edit.UpdateRecord();
        // Reached only if nothing was thrown; without it a missing error would pass unseen.
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"9 61\" is not a valid time."));
    }
    // Still the 09:30 of the first write, so the refused text changed nothing in the field.
    EXPECT_EQ(data.FieldByName(QStringLiteral("begin_time")).AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
}

TEST(KvbDBEdit, StartsReadOnlyAndBecomesEditableAndAquaWhenRequired)
{
    TkvbDBEdit edit;
    // Taken from the application and not from the edit, whose own palette is changed by its state.
    const QPalette palette = QApplication::palette(&edit);
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), palette.color(QPalette::Button));
    // Click focus keeps a read-only edit out of the tab order, while its text can still be reached
    // with the mouse.
    EXPECT_EQ(edit.focusPolicy(), Qt::ClickFocus);

    edit.SetRequired(true);
    EXPECT_FALSE(edit.ReadOnly());
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(edit.focusPolicy(), Qt::StrongFocus);

    edit.SetRequired(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), palette.color(QPalette::Base));
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.Required());
    EXPECT_EQ(edit.palette().color(QPalette::Base), palette.color(QPalette::Button));
}

} // namespace
