// The collateral securities of a credit deal: a code is chosen in the
// securities lookup dialog and may be listed once.
#include "EditingTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/IndexList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/SelectCode.h"
#include "editing/frames/SecurityCodes.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The rows live in a data set in memory, while the codes to choose from are in the database.
// EditItem opens the lookup dialog, which Choosing answers from a timer, and Codes then shows what
// the rows hold.
class SecurityCodeTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that method alone, so this one
        // has to stop by itself before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into securities (security_c, short_name, dc, isactive) values "
                            "('RU0001', 'Первая', 'KVB', 'Y'), ('RU0002', 'Вторая', 'KVB', 'Y'), "
                            "('RU0003', 'Третья', 'SLF', 'Y')"));
        // The second row holds its code in lower case while the securities table has RU0002, so
        // the tests also show how the list treats case.
        rows = MakeDataSet({QStringLiteral("id"), QStringLiteral("security_code"), QStringLiteral("tranzit_doc_id")},
                           {{QStringLiteral("1"), QStringLiteral("RU0001"), QStringLiteral("5")},
                            {QStringLiteral("2"), QStringLiteral("ru0002"), QStringLiteral("5")}});
        list->SetIDFieldName(QStringLiteral("id"));
        list->SetDataSet(rows.get());
    }

    // Runs the action; in the lookup dialog chooses the code (none: cancels).
    bool Choosing(const QString& code, const std::function<bool()>& action)
    {
        // EditItem blocks while its dialog is open, so the choice is made from a timer that fires
        // inside the dialog's event loop.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            // Locate moves the dictionary to the wanted record, and the OK button then takes the
            // record that is current. If the code is not found, the button is not pressed.
            if (!code.isEmpty() && list->edtSecurityCode->DictionarySQL()->Locate(QStringLiteral("security_c"), code))
                dialog->btnOk->click();
            // Reached with the dialog still open when no code was given, when it was not found or
            // when OK did not close the dialog. Without this the dialog would stay open and the
            // action would not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        const bool result = action();
        poll.stop();
        return result;
    }

    // Walking through the rows moves the cursor and leaves it at the end, so a test has to
    // position the data set again before its next edit.
    QStringList Codes() const
    {
        QStringList codes;
        for (rows->First(); !rows->Eof(); rows->Next())
            codes << rows->FieldByName(QStringLiteral("security_code")).AsString();
        return codes;
    }

    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
    QWidget page;
    TfrmSecurityCode* list = new TfrmSecurityCode(&page);
    std::unique_ptr<TKVBClientDataSet> rows;
};

// Three choices are tried: a code held by the other row, the row's own code in another case, and a
// code that no row holds. The first alone is refused.
TEST_F(SecurityCodeTest, ACodeAnotherRowHoldsIsRefusedAndTheRowsOwnIsAccepted)
{
    rows->Last();
    EXPECT_FALSE(Choosing(QStringLiteral("RU0001"), [&] { return list->EditItem(); }));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Неуникальное значение в ключевом поле"));
    // The search for a duplicate must put the cursor back, or a later edit would change the wrong
    // row.
    EXPECT_EQ(rows->RecNo(), 2) << "the row chosen for editing stays current";
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("RU0001"), QStringLiteral("ru0002")}));

    rows->Last();
    // The row holds ru0002 and the choice is RU0002. They count as the same code, but the row
    // itself is no duplicate, and after Post it holds the dictionary's spelling.
    EXPECT_TRUE(Choosing(QStringLiteral("RU0002"), [&] { return list->EditItem(); }))
        << "a row may take its own code again";
    rows->Post();
    // Still the one message from the refusal, so accepting the row's own code gave no warning.
    EXPECT_EQ(messages.Messages().size(), 1u);

    rows->First();
    EXPECT_TRUE(Choosing(QStringLiteral("RU0003"), [&] { return list->EditItem(); }));
    rows->Post();
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("RU0003"), QStringLiteral("RU0002")}));
}

TEST_F(SecurityCodeTest, ClosingTheDialogWithoutAChoiceLeavesTheRowAsItWas)
{
    rows->First();
    EXPECT_FALSE(Choosing(QString(), [&] { return list->EditItem(); }));
    // The cancelled choice must not leave the row in edit state.
    EXPECT_EQ(rows->State(), dsBrowse);
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("RU0001"), QStringLiteral("ru0002")}));

    list->SetReadOnly(true);
    bool shown = false;
    // Queued before EditItem is called: if a dialog did open, its event loop would run this and
    // close it, so the test would fail and not hang.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    EXPECT_FALSE(list->EditItem());
    // Delivers the queued call while shown still exists, since the lambda holds a reference to it.
    QApplication::processEvents();
    EXPECT_FALSE(shown) << "a read-only list opens no dialog";
}

} // namespace
