// The additional-information frames as a page meets them, offscreen: the
// counterparty frame read from and written to its row, the plain-text frame's
// help, and the payment frame switching between its memo and the tagged
// edits, checking them and writing what they compose.
#include "editing/frames/AddInfo170.h"
#include "editing/frames/AddInfo1706.h"
#include "editing/frames/AddInfo2.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/MiscUtil.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/HelpFiles.h"

#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"
#include "MemoryDataSet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8, so the Cyrillic texts below match what the frames hold as long as
// the source is stored and compiled as UTF-8.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A frame on a page with the order row in memory under the given column name.
class AddInfoFrameTest : public ::testing::Test
{
protected:
    // Builds the one-column table and posts a single row, so the dataset comes back in browse
    // state and a test calls Edit() before it lets the frame write. The reference is to the
    // fixture's own data, which lets Stored() see what the frame wrote.
    TDataSet& Row(const QString& column, const QString& value)
    {
        CreateOneFieldDataSet(data, column, ftString);
        data.Append();
        data.FieldByName(column).SetAsString(value);
        data.Post();
        return data;
    }

    // The column, whatever the case of its name.
    QString Stored() const { return data.FieldByName(QStringLiteral("add_info")).AsString(); }

    RecordingMessageService messages;
    // Refers to messages and so is declared after it: members are destroyed in reverse order, and
    // the recorder outlasts the scope that uses it.
    ScopedMessageService installed{messages};
    // Parent of the frames created with new. Qt deletes them together with the page, so the tests
    // delete none themselves.
    QWidget page;
    TKVBClientDataSet data;
};

// --- the counterparty frame ---

using AddInfo170Test = AddInfoFrameTest;

// The column is created as ADD_INFO and read back as add_info, so the field lookup has to ignore
// case. The row carries the mark before the BIC; written again, the BIC comes first.
TEST_F(AddInfo170Test, TheRowIsSplitIntoTheControlsAndComposedBack)
{
    auto* frame = new TfrmAddInfo170(&page);
    TDataSet& row = Row(QStringLiteral("ADD_INFO"), U("MC0001200000/GTDL//BIC/044525225"));
    frame->Open(row, false);
    EXPECT_EQ(frame->CEAnketaCode->Text(), U("MC0001200000"));
    EXPECT_EQ(frame->edBIC->text(), U("044525225"));
    EXPECT_TRUE(frame->cbGTDL->isChecked());
    // Filling the controls from the row must not count as a change.
    EXPECT_FALSE(frame->Modified());
    EXPECT_TRUE(frame->cbGTDL->isHidden()) << "the page shows the mark where it applies";

    row.Edit();
    frame->UpdateEdit(row);
    EXPECT_EQ(Stored(), U("MC0001200000/BIC/044525225/GTDL/"));

    frame->edBIC->clear();
    // The blanks are typed rather than set: QLineEdit's clear() and setText() reset the edit's own
    // modified flag, while key strokes set it.
    QTest::keyClicks(frame->edBIC, QStringLiteral("  "));
    EXPECT_TRUE(frame->Modified());
    frame->UpdateEdit(row);
    EXPECT_EQ(Stored(), U("MC0001200000/GTDL/")) << "a BIC of blanks is no BIC";
}

TEST_F(AddInfo170Test, TheCodeAndTheMarkCountAsChangesToo)
{
    auto* frame = new TfrmAddInfo170(&page);
    frame->Open(Row(QStringLiteral("add_info"), U("MC0001200000")), false);
    EXPECT_FALSE(frame->Modified());
    frame->cbGTDL->show();
    frame->cbGTDL->click();
    EXPECT_TRUE(frame->cbGTDL->isChecked());
    EXPECT_TRUE(frame->Modified());

    // The click was not written with UpdateEdit, so the row still holds the bare code. Opening it
    // again has to clear the modified state.
    frame->Open(data, false);
    EXPECT_FALSE(frame->Modified());
    // Unlike the BIC in the test above, the code is set by the program here, and that has to count
    // as a change as well.
    frame->CEAnketaCode->SetText(QStringLiteral("MC0002"));
    EXPECT_TRUE(frame->Modified());
}

TEST_F(AddInfo170Test, AReadOnlyOpeningLocksTheControlsAndAnEditableOneFreesThem)
{
    auto* frame = new TfrmAddInfo170(&page);
    TDataSet& row = Row(QStringLiteral("ADD_INFO"), U("MC0001200000/BIC/044525225"));
    frame->Open(row, true);
    EXPECT_TRUE(frame->CEAnketaCode->ReadOnly());
    EXPECT_TRUE(frame->edBIC->isReadOnly());
    // A check box has no read-only state, so the lock shows as disabled.
    EXPECT_FALSE(frame->cbGTDL->isEnabled());
    // The same frame is opened a second time, so the editable opening must undo the earlier locks
    // and cannot rely on the controls' initial state.
    frame->Open(row, false);
    EXPECT_FALSE(frame->CEAnketaCode->ReadOnly());
    EXPECT_FALSE(frame->edBIC->isReadOnly());
    EXPECT_TRUE(frame->cbGTDL->isEnabled());
}

// --- the plain-text frame ---

TEST_F(AddInfoFrameTest, ThePlainTextFrameShowsTheColumnAndItsHelp)
{
    auto* frame = new TfrmAddInfo1706(&page);
    // Binding the dataset is enough to show the value; no separate call to read the row follows.
    frame->SetDataSet(&Row(QStringLiteral("add_info"), U("до 01.02.2027")));
    EXPECT_EQ(frame->edDopInfo->text(), U("до 01.02.2027"));
    EXPECT_FALSE(frame->edDopInfo->ReadOnly());
    EXPECT_EQ(frame->gbAddInfo->title(), U("Дополнительная информация"));

    QStringList opened;
    // The replacement viewer notes the requested id instead of showing help. It holds a reference
    // to the local list, so the previous viewer has to be back before the list goes out of scope.
    const THelpFileViewer previous = SetHelpFileViewer([&opened](const QString& id) { opened << id; });
    frame->btHelp->click();
    SetHelpFileViewer(previous);
    EXPECT_EQ(opened, QStringList{QStringLiteral("ORD163_NZP")});
}

// --- the payment frame ---

// The payment frame asks the program's destination checker, which reads the
// database.
class AddInfo2Test : public EditingDatabaseTest
{
protected:
    // SetDecimalSeparator returns the separator it replaces, which is kept for TearDown. The comma
    // is needed because the tests enter quantities such as "2,5".
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        m_separator = SetDecimalSeparator(QLatin1Char(','));
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so that later tests find the separator they
        // expect.
        SetDecimalSeparator(m_separator);
        EditingDatabaseTest::TearDown();
    }

    // The frame over a row whose add_info holds the text, for the destination.
    void Open(const QString& text, const QString& destination)
    {
        CreateOneFieldDataSet(data, QStringLiteral("add_info"), ftString);
        data.Append();
        data.FieldByName(QStringLiteral("add_info")).SetAsString(text);
        data.Post();
        frame->SetDataSet(&data);
        // Comes after SetDataSet: setting the destination chooses the page and, for "08", fills
        // the edits from the bound row, so the row has to be there already.
        frame->SetDestination(destination);
    }

    QString Stored() const { return data.FieldByName(QStringLiteral("add_info")).AsString(); }

    RecordingMessageService messages;
    ScopedMessageService installed{messages};
    QWidget page;
    TKVBClientDataSet data;
    // Created while the fixture is constructed, before SetUp runs, and owned by page, which
    // therefore has to be declared above it.
    TfrmAddInfo2* frame = new TfrmAddInfo2(&page);

private:
    QChar m_separator;
};

TEST_F(AddInfo2Test, AnyOtherDestinationShowsTheBoundMemoAndChecksNothing)
{
    Open(U("Оплата по договору"), QStringLiteral("07"));
    EXPECT_EQ(frame->PC->currentWidget(), frame->pgMemo);
    EXPECT_EQ(frame->Memo->toPlainText(), U("Оплата по договору"));
    EXPECT_FALSE(frame->Memo->isReadOnly());
    // The memo page asks for the height of the memo plus 20, whereas the edits page reports the
    // height of the whole frame.
    EXPECT_EQ(frame->GetHeight(), frame->Memo->height() + 20);

    frame->FixChanges();
    // Browse state shows that FixChanges did not even put the row into edit for this destination.
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(Stored(), U("Оплата по договору"));
    EXPECT_TRUE(frame->SyntaxCheck());
    EXPECT_TRUE(ReportedTexts().isEmpty());
    EXPECT_EQ(frame->ValidCheck(), QString());
}

TEST_F(AddInfo2Test, DestinationEightFillsTheEditsAndWritesWhatTheyCompose)
{
    Open(U("  //name/ООО \"Ромашка\"///tp/L//dnum/77//AO/10//BASE/решение  "), QStringLiteral("08"));
    EXPECT_EQ(frame->PC->currentWidget(), frame->pgEdits);
    // Three slashes follow the name in the row: the first belongs to the value, the other two open
    // the next tag. The blanks around the whole text are dropped.
    EXPECT_EQ(frame->edPerson->text(), U("ООО \"Ромашка\"/"));
    EXPECT_EQ(frame->cePersonType->ShownText(), U("L"));
    EXPECT_EQ(frame->edDocNum->text(), U("77"));
    EXPECT_EQ(frame->edDocPart->text(), QString());
    EXPECT_EQ(frame->edAOQuantity->text(), U("10"));
    EXPECT_EQ(frame->edAddInfo->text(), U("решение"));
    EXPECT_EQ(frame->GetHeight(), frame->height());

    // The edits are filled out of tag order and one is emptied. The stored text still has snum
    // right after dnum and IP before BASE, and the AO tag disappears with its value.
    frame->edDocPart->setText(U("АБ"));
    frame->edAOQuantity->clear();
    frame->edIPQuantity->SetValue(U("2,5"));
    frame->FixChanges();
    EXPECT_EQ(Stored(), U("//name/ООО \"Ромашка\"///tp/L//dnum/77//snum/АБ//IP/2,5//BASE/решение"));
    EXPECT_TRUE(frame->SyntaxCheck()) << ReportedTexts().join(QLatin1Char('\n')).toStdString();

    // Read back again, the text gives the same edits.
    frame->SetDestination(QStringLiteral("07"));
    // Emptied while the other destination is set, so "АБ" can come back only from the stored text
    // and not from what the edit still held.
    frame->edDocPart->clear();
    frame->SetDestination(QStringLiteral("08"));
    EXPECT_EQ(frame->edDocPart->text(), U("АБ"));
    EXPECT_EQ(frame->edIPQuantity->text(), U("2,5"));
}

TEST_F(AddInfo2Test, AnEmptyColumnLeavesTheEditsAsTheyAre)
{
    Open(QString(), QStringLiteral("07"));
    frame->edPerson->setText(U("P"));
    // Switching to "08" reads the row, but an empty text does not clear the edits, so "P" stays.
    frame->SetDestination(QStringLiteral("08"));
    EXPECT_EQ(frame->edPerson->text(), U("P"));
}

TEST_F(AddInfo2Test, EmptyEditsReportTheRequiredValuesOnTheirEditsWithoutAPage)
{
    Open(QString(), QStringLiteral("08"));
    EXPECT_EQ(frame->ComposedText(), QString());
    EXPECT_FALSE(frame->SyntaxCheck());
    // The check does not stop at the first error: three required values and the quantities are
    // reported in one pass, each with "@-1" because the frame lies on no page.
    EXPECT_EQ(ReportedTexts(),
              QStringList({U("Обязательное поле \"Лицо, внесенное в список\" должно быть заполнено @-1"),
                           U("Обязательное поле \"Тип лица\" должно быть заполнено @-1"),
                           U("Обязательное поле \"Номер документа\" должно быть заполнено @-1"),
                           U("Должно быть заполнено хотя бы одно поле с количеством ценных бумаг @-1")}));
    // In the order of the reports above. With no security group given, the quantity error goes to
    // the common shares edit.
    const QWidget* controls[] = {frame->edPerson, frame->cePersonType, frame->edDocNum, frame->edAOQuantity};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FirstControlOf(ReportedAt(i)), controls[i]) << i;
    EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etError);
}

TEST_F(AddInfo2Test, TheLengthIsCheckedOnWhatWouldBeStored)
{
    Open(QString(253, QLatin1Char('a')), QStringLiteral("07"));
    // The memo text counts with its carriage return and line feed: 253 + 2 = 255, one over the 254
    // the column holds, while 252 + 2 just fits.
    EXPECT_TRUE(frame->ValidCheck().contains(U("превышено на 1.")));
    frame->Memo->setPlainText(QString(252, QLatin1Char('a')));
    EXPECT_EQ(frame->ValidCheck(), QString());

    frame->SetDestination(QStringLiteral("08"));
    frame->edAddInfo->setText(QString(100, QLatin1Char('b')));
    // The edits are measured by their composed text, to which no line break is added: 7 + 200 + 7
    // + 100 = 314, and 314 - 254 = 60.
    frame->edPerson->setText(QString(200, QLatin1Char('p')));
    // "//name/" 7 + 200, "//BASE/" 7 + 100.
    EXPECT_TRUE(frame->ValidCheck().contains(U("превышено на 60.")));
}

TEST_F(AddInfo2Test, TheMemoTakesNeitherLineBreaksNorMoreThanTheColumn)
{
    Open(QString(250, QLatin1Char('a')), QStringLiteral("07"));
    frame->Memo->setFocus();
    // A fresh cursor stands at the start, where the typed letters would land in front of the old
    // text.
    frame->Memo->moveCursor(QTextCursor::End);
    QTest::keyClick(frame->Memo, Qt::Key_Return);
    // Of the six letters four fit, 250 + 4 = 254. This limit counts bare characters, while the
    // length check also counts the line break and so already objects at 253.
    QTest::keyClicks(frame->Memo, QStringLiteral("bcdefg"));
    EXPECT_EQ(frame->Memo->toPlainText(), QString(250, QLatin1Char('a')) + QStringLiteral("bcde"));
}

TEST_F(AddInfo2Test, ReadOnlyComesAndGoesAsItIsSet)
{
    for (const char* destination : {"07", "08"}) {
        TKVBClientDataSet row;
        CreateOneFieldDataSet(row, QStringLiteral("add_info"), ftString);
        row.Append();
        row.Post();
        // Declared after row, so the frame is destroyed first, at the end of each pass, and never
        // outlives the dataset it is bound to.
        TfrmAddInfo2 own(&page);
        own.SetDataSet(&row);
        own.SetDestination(QLatin1String(destination));
        const QList<QWidget*> controls{own.Memo, own.edPerson, own.cePersonType, own.edIPQuantity};
        const auto readOnly = [&controls] {
            QList<bool> flags;
            // The controls are of different classes, so the flag is read by property name. A
            // control without such a property would read as false and fail the locked comparison.
            for (QWidget* control : controls)
                flags << control->property("readOnly").toBool();
            return flags;
        };
        const QList<bool> locked{true, true, true, true};
        const QList<bool> free{false, false, false, false};
        own.SetReadOnly(true);
        EXPECT_EQ(readOnly(), locked) << destination;
        // The destination's marks keep a read-only memo so.
        own.SetDestination(QLatin1String(destination));
        EXPECT_EQ(readOnly(), locked) << destination;
        own.SetReadOnly(false);
        EXPECT_EQ(readOnly(), free) << destination;
        // SetFrameReadOnly is a second way to the same lock, and has to set and release it on both
        // pages just as SetReadOnly does.
        own.SetFrameReadOnly(true);
        EXPECT_EQ(readOnly(), locked) << destination;
        own.SetFrameReadOnly(false);
        EXPECT_EQ(readOnly(), free) << destination;
    }
}

TEST_F(AddInfo2Test, AReadOnlyFrameWritesNothing)
{
    Open(U("//name/P"), QStringLiteral("08"));
    frame->SetReadOnly(true);
    // setText works on a read-only edit too, so the edit now differs from the row and FixChanges
    // itself has to refuse to write.
    frame->edPerson->setText(U("Q"));
    frame->FixChanges();
    EXPECT_EQ(Stored(), U("//name/P"));
    EXPECT_EQ(data.State(), dsBrowse);
}

// The security group and its name come from the destination checker; the
// person type is looked up in the program's display values.
TEST_F(AddInfo2Test, TheGroupOfTheCheckerDecidesWhichQuantitiesMayBeGiven)
{
    // The old rows are deleted first, so group 2 is the one kind left for the destination and its
    // name is the one the messages below quote.
    Exec(QStringLiteral("delete from range_bank_kinds where destination = '08';"
                        "insert into range_bank_kinds (destination, security_kind, in_use) values ('08', '2', 'Y');"
                        "delete from security_type_07 where issue_type = '2';"
                        "insert into security_type_07 (issue_type, issue_name) values ('2', 'Облигации')"));
    CheckerForDestination(QStringLiteral("08")).SetSecType07(QStringLiteral("2"));
    Open(U("//name/P//tp/S//dnum/1//AO/5"), QStringLiteral("08"));
    EXPECT_TRUE(frame->cePersonType->Found());
    EXPECT_EQ(frame->cePersonType->NameStr(), U("Владелец"));

    EXPECT_FALSE(frame->SyntaxCheck());
    // Group 2 admits bonds only. The 5 common shares are reported as excluded and do not count as
    // a quantity, so the bonds are reported as not above zero too.
    EXPECT_EQ(ReportedTexts(),
              QStringList({U("При указании группы ценных бумаг 2 Облигации поле \"Количество акций обыкновенных\" "
                             "не должно заполняться @-1"),
                           U("Значение поля \"Количество облигаций\" должно быть больше нуля @-1")}));
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame->edAOQuantity);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), frame->edOBQuantity);
}

} // namespace
