// The decimal edits as the user meets them: keys taken or refused, the
// grouped and plain forms, the check on leaving, and a bound field written
// into the database and read back.
#include "editing/controls/BcdEdits.h"

#include "core/MsgDialogs.h"
#include "core/data/KvbTable.h"
#include "core/text/MiscUtil.h"

#include "BcdTestSupport.h"
#include "MemoryDataSet.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Drives the decimal edits with key clicks and focus events and checks the text they show, the
// value they give and what a bound one writes to its field. Leave and Enter stand for the focus
// changes at which an edit normalises, checks and regroups its text. The tests start from the key
// rule alone, go on to the free and the data-aware edit, then to an in-memory dataset, and end
// with a round trip through a database column. Texts use the comma the fixtures set, while
// TBcd::parse is given a full stop.
QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Hands the event straight to the edit and returns once it is handled, so the edit need not be
// shown or hold the focus. The application's focus widget does not change; a test that asks
// hasFocus has to move the real focus instead.
void Leave(QWidget& edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
}

void Enter(QWidget& edit)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
}

// The edits under a decimal comma, with message boxes recorded.
class BcdEditTest : public ::testing::Test
{
protected:
    // SetDecimalSeparator returns the separator it replaces. TearDown puts that one back,
    // otherwise the comma would leak into tests that run later in the same process.
    void SetUp() override { m_previous = SetDecimalSeparator(QLatin1Char(',')); }
    void TearDown() override { SetDecimalSeparator(m_previous); }

    RecordingMessageService messages;
    // Takes a reference to messages, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    ScopedMessageService installed{messages};

private:
    QChar m_previous;
};

TEST_F(BcdEditTest, KeysPutInTheSeparatorWithAZeroBeforeItWhereNoDigitStands)
{
    const TBcdEditLimits limits{5, 2, false};
    const struct
    {
        const char* text;
        int caret;
        int selected;
        char key;
        bool dataAware;
        // What goes in at the caret, not the resulting text. In "5" with the caret at 0 the comma
        // goes in alone and gives ",5"; with "1,5" wholly selected nothing is left around the
        // caret, so "0," goes in. A comma at the start of "12345" is dropped, as it would leave
        // five decimals where the scale allows two.
        const char* inserted; // empty: dropped
    } cases[] = {
        // ",5" is a number already: the separator goes in alone.
        {"", 0, 0, ',', false, "0,"},   {"", 0, 0, '.', false, "0,"},  {"-", 1, 0, ',', true, "0,"},
        {"5", 0, 0, ',', false, ","},  {"12", 2, 0, '.', true, ","},  {"1,5", 3, 0, ',', false, ""},
        {"1,5", 0, 3, ',', false, "0,"}, {"12345", 0, 0, ',', false, ""}, {"", 0, 0, '7', false, "7"},
        {"12", 1, 0, '-', false, ""},
    };
    for (const auto& c : cases) {
        TBcdTyping typing;
        typing.text = Text(c.text);
        typing.selStart = c.caret;
        typing.selLength = c.selected;
        typing.dataAware = c.dataAware;
        EXPECT_EQ(BcdKeyInsertion(QLatin1Char(c.key), typing, limits), Text(c.inserted))
            << c.text << " + " << c.key;
    }
}

TEST_F(BcdEditTest, TypingDropsWhatWouldMakeNoNumberOfTheLimits)
{
    const struct
    {
        int precision;
        int scale;
        bool positiveOnly;
        const char* typed;
        const char* shown;
    } cases[] = {
        {5, 2, false, "123456", "12345"},   {5, 2, false, "1,234", "1,23"}, {5, 2, false, "12-3", "123"},
        {5, 2, false, "1,2,3", "1,23"},     {5, 2, false, ",5", "0,5"},     {5, 2, false, "-.5", "-0,5"},
        {5, 2, true, "-5", "-"},            {5, 2, false, "1a2", "12"},
    };
    // A dropped key does not stop the ones after it. From "1,2,3" the second comma is lost but the
    // 3 still lands as the second decimal, giving "1,23". With positiveOnly the free edit accepts
    // the lone minus and then refuses the 5.
    for (const auto& c : cases) {
        TBCDStringEdit edit;
        edit.SetPrecision(c.precision);
        edit.SetScale(c.scale);
        edit.SetPositiveOnly(c.positiveOnly);
        QTest::keyClicks(&edit, Text(c.typed));
        EXPECT_EQ(edit.text(), Text(c.shown)) << c.typed;
    }
}

TEST_F(BcdEditTest, TheDataAwareEditTakesAFullStopForTheCommaAndNoMinusWhenPositive)
{
    TDBBCDStringEdit edit;
    edit.SetPositiveOnly(true);
    // The minus is dropped at once here, unlike in the free edit, and the full stop goes in as a
    // comma.
    QTest::keyClicks(&edit, QStringLiteral("-12.5"));
    EXPECT_EQ(edit.text(), QStringLiteral("12,5"));
    EXPECT_EQ(edit.Value().value<TBcd>(), TBcd::parse(QStringLiteral("12.5")));
    edit.clear();
    EXPECT_FALSE(edit.Value().isValid());
}

TEST_F(BcdEditTest, GroupedOffFocusAndPlainOnIt)
{
    TBCDStringEdit edit;
    edit.SetScale(2);
    edit.SetShowGroupSeparated(true);
    QTest::keyClicks(&edit, QStringLiteral("1234567,5"));
    QSignalSpy exited(&edit, &TBCDStringEdit::Exited);
    Leave(edit);
    // The grouped form has commas between thousands and a full stop before the decimals, whatever
    // the decimal separator is. It therefore cannot be read back as typed text, and BcdValue has
    // to give the number while the grouped text is on show.
    EXPECT_EQ(edit.text(), QStringLiteral("1,234,567.5"));
    EXPECT_EQ(edit.BcdValue(), TBcd::parse(QStringLiteral("1234567.5")));
    EXPECT_EQ(exited.count(), 1);
    Enter(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("1234567,5"));

    // Not grouped: the normalised plain form.
    edit.SetShowGroupSeparated(false);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("007,50"));
    Leave(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("7,5"));

    // An empty text is the value 0 and stays empty.
    edit.clear();
    Leave(edit);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.BcdValue(), TBcd());
    EXPECT_FALSE(edit.Value().isValid());
}

TEST_F(BcdEditTest, ValueTakesStringsOnlyAndShowsThemNormalised)
{
    TBCDStringEdit edit;
    edit.SetValue(QStringLiteral("007,500"));
    EXPECT_EQ(edit.text(), QStringLiteral("7,5"));
    EXPECT_EQ(edit.Value().value<TBcd>(), TBcd::parse(QStringLiteral("7.5")));
    // An integer variant is ignored and not converted, so the text of the previous call stays.
    edit.SetValue(QVariant(12));
    EXPECT_EQ(edit.text(), QStringLiteral("7,5"));

    edit.SetShowGroupSeparated(true);
    edit.SetBcdValue(TBcd::parse(QStringLiteral("-1234.25")));
    EXPECT_EQ(edit.text(), QStringLiteral("-1,234.25"));
}

TEST_F(BcdEditTest, ALeftTextThatFailsWarnsKeepsTheFocusAndUndoesTheLastChange)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TBCDStringEdit(&form);
    auto* next = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(next);
    form.show();
    // Real focus moves between widgets only in an active window, and this test depends on the edit
    // getting the focus back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy exited(edit, &TBCDStringEdit::Exited);

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("123"));
    // Three digits were fine while they were typed; lowering the limit afterwards is what makes
    // the check on leaving fail.
    edit->SetPrecision(2); // the text no longer fits
    next->setFocus();
    // Stops the test here if nothing was recorded, since the next line indexes the first message.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Введено слишком много знаков до запятой (максимальное количество знаков - 2)"));
    EXPECT_TRUE(edit->hasFocus());
    // Checks that something was undone without fixing how many of the typed digits one undo step
    // takes back.
    EXPECT_NE(edit->text(), QStringLiteral("123"));
    // Exited is not emitted for a departure that was refused.
    EXPECT_EQ(exited.count(), 0);
}

// The bound edit over a text field and a decimal field of a dataset in memory.
class DBBcdEditTest : public BcdEditTest
{
protected:
    void SetUp() override
    {
        BcdEditTest::SetUp();
        TFieldDef text;
        text.name = QStringLiteral("rate_text");
        text.type = ftString;
        text.size = 20;
        TFieldDef number;
        number.name = QStringLiteral("quantity");
        number.type = ftBCD;
        number.size = 4;
        data.FieldDefs() = {text, number};
        data.CreateDataSet();
        // Leaves one posted row with both fields unset, so that a bound edit has a current record
        // to write to.
        data.Append();
        data.Post();
    }

    TKVBClientDataSet data;
};

TEST_F(DBBcdEditTest, ATextFieldGetsTheCharactersOfTheLimitsAndTheEditTheAlignment)
{
    TDBBCDStringEdit edit;
    edit.SetPositiveOnly(true);
    edit.SetScale(0);
    edit.SetFieldAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit.SetDataSource(&data, QStringLiteral("rate_text"));
    // Scale 0 takes the comma out of the set and positiveOnly the minus, which leaves the digits.
    EXPECT_EQ(data.FieldByName(QStringLiteral("rate_text")).ValidChars(), QStringLiteral("0123456789"));
    EXPECT_EQ(edit.alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    edit.SetPositiveOnly(false);
    edit.SetScale(2);
    // The field is looked at after an explicit DataChange, so the test does not promise that the
    // setters alone refresh its characters.
    edit.DataChange();
    EXPECT_EQ(data.FieldByName(QStringLiteral("rate_text")).ValidChars(), QStringLiteral("0123456789-,"));

    // A decimal field keeps its characters.
    TDBBCDStringEdit decimal;
    decimal.SetDataSource(&data, QStringLiteral("quantity"));
    EXPECT_EQ(data.FieldByName(QStringLiteral("quantity")).ValidChars(), QString());
    EXPECT_EQ(decimal.alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(DBBcdEditTest, LeavingNormalisesChecksAndWrites)
{
    TDBBCDStringEdit edit;
    edit.SetScale(4);
    edit.SetDataSource(&data, QStringLiteral("quantity"));
    // Leading zeros and trailing decimal zeros go before the text reaches the field: "0005,100"
    // becomes "5,1".
    QTest::keyClicks(&edit, QStringLiteral("0005,100"));
    Leave(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("5,1"));
    EXPECT_EQ(data.FieldByName(QStringLiteral("quantity")).AsBCD(), TBcd::parse(QStringLiteral("5.1")));

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("00"));
    Leave(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    // A typed zero must reach the field as 0; an emptied edit, below, is what makes it NULL.
    EXPECT_FALSE(data.FieldByName(QStringLiteral("quantity")).IsNull());

    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    Leave(edit);
    EXPECT_TRUE(data.FieldByName(QStringLiteral("quantity")).IsNull());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(BcdEditDatabase, ADecimalTypedInTheBoundEditIsStoredAndShownBackUnchanged)
{
    // The row exists beforehand with n unset, so the bound edit changes a record and does not
    // append one.
    Exec(QStringLiteral("insert into bcd_edit_values (id) values (1)"));
    const QString typed = QStringLiteral("1234567890123456789012,1234567890123456");
    {
        TKVBQuery query(db());
        query.SetSQLText(QStringLiteral("select * from bcd_edit_values"));
        query.Open();
        TDBBCDStringEdit edit;
        // 22 digits before the comma and 16 after make 38, the full width of the numeric(38,16)
        // column. The typed text uses each of them, far more than a double could hold.
        edit.SetPrecision(22);
        edit.SetScale(16);
        edit.SetDataSource(&query, QStringLiteral("n"));
        QTest::keyClicks(&edit, typed);
        ASSERT_EQ(edit.text(), typed);
        // Leaving moves the text into the field, so it has to come before Post, which sends the
        // row to the database.
        Leave(edit);
        query.Post();
    }
    // The cast to text is done by the database, so this compares the stored digits without a
    // conversion to a number on the client.
    EXPECT_EQ(Scalar(QStringLiteral("select n::text from bcd_edit_values where id = 1")).toString(),
              QStringLiteral("1234567890123456789012.1234567890123456"));

    TKVBQuery back(db());
    back.SetSQLText(QStringLiteral("select n from bcd_edit_values"));
    back.Open();
    TDBBCDStringEdit shown;
    // No precision or scale is set on this edit, and it still has to show the 38 digits
    // unshortened.
    shown.SetDataSource(&back, QStringLiteral("n"));
    EXPECT_EQ(shown.text(), typed);
}

} // namespace
