// The date edits as the user meets them: typed separators, the check on
// leaving, the calendar, the colours, and the field they write.
#include "editing/controls/DateEdits.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"

#include "MemoryDataSet.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Drives the plain and the data-bound date edit with key clicks, focus changes and calendar
// signals, and checks the text, the colours, the recorded messages and the stored field. The first
// fixture fixes locale, clock and message service, so results that depend on today can be stated
// as constants. The second adds a one-row dataset and binds an edit to it. There a typed text goes
// through the parser on UpdateRecord or on leaving, and the date it gives is joined to the time
// already stored.
const QColor kAqua_DateEditsTest(0, 255, 255);

TEST(DateTextShown, DatesAndMasksFollowTheLayoutsOrderAndSeparator)
{
    // Day and month are padded and the year takes four digits even where the format is shorter:
    // M/d/yy shows 03/05/2024. The mask therefore has one fixed width per part.
    const struct
    {
        const char* format;
        const char* shown; // 5 March 2024
        const char* mask;
    } cases[] = {
        {"dd.MM.yyyy", "05.03.2024", "99.99.9999;_"},
        {"M/d/yy", "03/05/2024", "99/99/9999;_"},
        {"yyyy-MM-dd", "2024-03-05", "9999-99-99;_"},
    };
    // The round trip uses the year 24, not 2024. It is shown as 0024, and a four-digit year is
    // taken as typed, so it must not come back as 2024.
    for (const auto& c : cases) {
        const TDateTextLayout layout = TDateTextLayout::FromFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(FormatDateText(QDate(2024, 3, 5), layout), QString::fromLatin1(c.shown)) << c.format;
        EXPECT_EQ(DateInputMask(layout), QString::fromLatin1(c.mask)) << c.format;
        // What is shown reads back as the same date.
        EXPECT_EQ(ParseDateText(FormatDateText(QDate(24, 3, 5), layout), QDate(2024, 1, 1), 30, layout),
                  QDate(24, 3, 5))
            << c.format;
    }
    // An invalid date is shown as an empty text, which is how an edit without a date looks.
    EXPECT_EQ(FormatDateText(QDate()), QString());
}

// The edits under the Russian locale (dd.MM.yyyy) on 20 January 2024.
class DateEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale belongs to the whole process, so it is saved before the change and
        // put back in TearDown; otherwise later tests would run under the Russian one.
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    // What the last message box said; empty without one.
    QString LastMessage() const { return messages.Messages().empty() ? QString() : messages.Messages().back().text; }

    // The clock and the message service are declared before the scoped objects that install them.
    // Members are destroyed in reverse order, so each is uninstalled while it still exists.
    ManualClock clock{QDateTime(QDate(2024, 1, 20), QTime(9, 0))};
    ScopedClock clockInstalled{clock};
    RecordingMessageService messages;
    ScopedMessageService installed{messages};

private:
    QLocale m_previousLocale;
};

TEST_F(DateEditTest, TypedSeparatorsBecomeTheLocalesAndLeavingRewritesTheDate)
{
    // Two-digit years turn at 30: 30 gives 2030 and 31 gives 1931, while 0031 stays the year 31. A
    // lone 25 is still ahead on 20 January, so it means 25 December 2023. Separators alone count
    // as no date and are left as they are.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"01/02/24", "01.02.2024"}, {"5 3 24", "05.03.2024"},     {"30-06-30", "30.06.2030"},
        {"30\\06\\31", "30.06.1931"}, {"30,06,0031", "30.06.0031"}, {"25", "25.12.2023"},
        {"...", "..."},
    };
    for (const auto& c : cases) {
        TkvbDateEdit edit;
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        // Checked before CheckExit, because the separators must change while typing and not only
        // when the date is rewritten.
        EXPECT_FALSE(edit.text().contains(QLatin1Char('/')) || edit.text().contains(QLatin1Char(' '))) << c.typed;
        EXPECT_TRUE(edit.CheckExit()) << c.typed;
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(DateEditTest, AWrongDateKeepsTheFocusAndCancelsTheExit)
{
    // The warning uses the application title as its caption, which is checked below.
    SetApplicationTitle(QStringLiteral("Талв"));
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TkvbDateEdit(&form);
    auto* next = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(next);
    form.show();
    // Focus moves between widgets only in an active window, so the rest of the test would mean
    // nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy exited(edit, &TkvbDateEdit::Exited);

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("31.02.2024"));
    next->setFocus();
    // An ASSERT, since the next lines read the first message by index.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Дата \"31.02.2024\" указана неверно"));
    EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("Талв"));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("31.02.2024"));
    // Exited reports a completed exit, so a refused one must not emit it.
    EXPECT_EQ(exited.count(), 0);

    // Selecting everything makes the new keys replace the wrong date instead of adding to it. 2024
    // is a leap year, so 29 February passes.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("29 2 24"));
    next->setFocus();
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(exited.count(), 1);
}

TEST_F(DateEditTest, TheCalendarOpensOnTodayForAnEmptyTextAndGivesTheChosenDate)
{
    TkvbDateEdit edit;
    EXPECT_EQ(edit.CalendarStart(), QDate(2024, 1, 20));
    edit.setText(QStringLiteral("3.4.23"));
    EXPECT_EQ(edit.CalendarStart(), QDate(2023, 4, 3));
    // Without a year this means 31 February 2024, which does not exist, so the calendar falls back
    // to today as it does for an empty text.
    edit.setText(QStringLiteral("31.02"));
    EXPECT_EQ(edit.CalendarStart(), QDate(2024, 1, 20));

    edit.setText(QStringLiteral("3.4.23"));
    edit.OpenCalendar();
    ASSERT_NE(edit.Calendar(), nullptr);
    EXPECT_EQ(edit.Calendar()->selectedDate(), QDate(2023, 4, 3));
    // Emitting the signal stands in for a mouse click on a day; the edit must take the date and
    // close the calendar.
    emit edit.Calendar()->clicked(QDate(2023, 5, 9));
    EXPECT_EQ(edit.text(), QStringLiteral("09.05.2023"));
    EXPECT_EQ(edit.Date(), QDate(2023, 5, 9));
    EXPECT_FALSE(edit.Calendar()->isVisible());
}

TEST_F(DateEditTest, ReadOnlyAndRequiredExcludeEachOtherInColourAndTabOrder)
{
    TkvbDateEdit edit;
    // The reference colours are taken from the application, not from the edit, whose own palette
    // changes during the test.
    const QPalette palette = QApplication::palette(&edit);
    edit.SetRequired(true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), kAqua_DateEditsTest);

    // Setting either state clears the other, so the edit never shows both; the colour, the tab
    // stop and the calendar action follow the state set last.
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.Required());
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), palette.color(QPalette::Button));
    EXPECT_FALSE(edit.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(edit.actions().at(0)->isEnabled()); // no calendar either

    edit.SetRequired(true);
    EXPECT_TRUE(edit.actions().at(0)->isEnabled());
    EXPECT_FALSE(edit.ReadOnly());
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), kAqua_DateEditsTest);
    EXPECT_TRUE(edit.focusPolicy() & Qt::TabFocus);

    // A new colour must show at once while the edit is required, without setting Required again.
    edit.SetReqColor(QColor(Qt::yellow));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::yellow));
    edit.SetRequired(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), palette.color(QPalette::Base));

    // The page routines switch it through its property.
    edit.setProperty("readOnly", true);
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), palette.color(QPalette::Button));
}

TEST_F(DateEditTest, TheMaskComesAndGoesKeepingTheDate)
{
    TkvbDateEdit edit;
    edit.SetDate(QDate(2024, 3, 5));
    // The date is held as text, so switching the mask on or off must carry it over unchanged.
    edit.SetMaskedInput(true);
    EXPECT_EQ(edit.inputMask(), QStringLiteral("99.99.9999;_"));
    EXPECT_EQ(edit.Date(), QDate(2024, 3, 5));
    edit.SetMaskedInput(false);
    EXPECT_EQ(edit.inputMask(), QString());
    EXPECT_EQ(edit.text(), QStringLiteral("05.03.2024"));

    // An unfilled mask is the empty date, never an error.
    edit.SetDate(QDate());
    edit.SetMaskedInput(true);
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_TRUE(edit.CheckExit());
    EXPECT_TRUE(messages.Messages().empty());
}

// The bound edit over a date-time field that holds 1 March 2024, 10:30.
class DBDateEditTest : public DateEditTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the locale must be Russian before the binding below fills the edit
        // with text.
        DateEditTest::SetUp();
        CreateOneFieldDataSet(data, QStringLiteral("deadline"), ftDateTime);
        data.Append();
        Field().SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
        data.Post();
        // Bound only after Post, so each test starts with a browsing dataset and a saved value to
        // compare with.
        edit.SetDataSource(&data, QStringLiteral("deadline"));
    }

    TField& Field() { return data.FieldByName(QStringLiteral("deadline")); }

    // Declared before the edit, so the dataset outlives the edit that is bound to it.
    TKVBClientDataSet data;
    TkvbDBDateEdit edit;
};

TEST_F(DBDateEditTest, ADateTypedKeepsTheTimeTheFieldHolds)
{
    EXPECT_EQ(edit.text(), QStringLiteral("01.03.2024"));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("5/3/24"));
    EXPECT_EQ(data.State(), dsEdit); // the user's typing began the edit
    // UpdateRecord parses the text, joins 5 March to the stored 10:30 and then shows the field
    // again, which turns 5/3/24 into 05.03.2024.
    edit.UpdateRecord();
    EXPECT_EQ(Field().AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    EXPECT_EQ(edit.text(), QStringLiteral("05.03.2024"));
}

TEST_F(DBDateEditTest, ClearingStoresNullNotTheTimeAlone)
{
    edit.selectAll();
    // Both spaces become dots, so the text holds only separators and counts as empty, although it
    // has characters in it.
    QTest::keyClicks(&edit, QStringLiteral(" . "));
    edit.UpdateRecord();
    EXPECT_TRUE(Field().IsNull());
    EXPECT_EQ(edit.text(), QString());
}

TEST_F(DBDateEditTest, AWrongDateIsNotWrittenAndRaisesTheTextWithAFullStop)
{
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("0.3.24"));
    try {
        edit.UpdateRecord();
        // Reached only if UpdateRecord did not throw; the test goes on, so the field and the
        // selection are still checked.
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Дата \"0.3.24\" указана неверно."));
    }
    EXPECT_EQ(Field().AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
    // The refused text stays and is selected, so the next key typed replaces it.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("0.3.24"));
}

TEST_F(DBDateEditTest, ABrowsingDatasetShowsItsFieldAgainInsteadOfBeingWritten)
{
    edit.setText(QStringLiteral("7.3.24")); // not typed: the dataset stays browsing
    edit.UpdateRecord();
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(edit.text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(Field().AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
}

TEST_F(DBDateEditTest, ADateChosenInTheCalendarKeepsTheTimeToo)
{
    edit.OpenCalendar();
    EXPECT_EQ(edit.Calendar()->selectedDate(), QDate(2024, 3, 1));
    // No UpdateRecord follows: choosing a day both starts the edit and writes the field.
    emit edit.Calendar()->clicked(QDate(2024, 4, 2));
    EXPECT_EQ(Field().AsDateTime(), QDateTime(QDate(2024, 4, 2), QTime(10, 30)));
    EXPECT_EQ(edit.text(), QStringLiteral("02.04.2024"));
}

TEST_F(DBDateEditTest, LeavingWritesTheRecordOnlyForAValidDate)
{
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("30.02"));
    // The edit is never shown here, so the focus loss is sent as an event instead of moving the
    // real focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(LastMessage(), QStringLiteral("Дата \"30.02\" указана неверно"));
    EXPECT_EQ(Field().AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 30)));

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("25"));
    QApplication::sendEvent(&edit, &out);
    // The 25th lies ahead in January: the latest past one is in December.
    EXPECT_EQ(Field().AsDateTime(), QDateTime(QDate(2023, 12, 25), QTime(10, 30)));
    // Still the one warning from 30.02; the valid date added none.
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(DBDateEditTest, WithoutAFieldTheEditShowsTodayOnlyWithDefaultToday)
{
    TkvbDBDateEdit unbound;
    // With no dataset there is no stored value, so DefaultToday alone decides between an empty
    // text and the clock's date.
    unbound.SetDataSource(nullptr, QString());
    EXPECT_EQ(unbound.text(), QString());
    unbound.SetDefaultToday(true);
    EXPECT_EQ(unbound.text(), QStringLiteral("20.01.2024"));
    // A field shows its own value whatever DefaultToday says.
    edit.SetDefaultToday(true);
    EXPECT_EQ(edit.text(), QStringLiteral("01.03.2024"));
}

} // namespace
