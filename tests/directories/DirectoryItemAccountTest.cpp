// The editor of a participant's depo accounts on the real accounts table,
// with their sections.
#include "directories/editors/DirectoryItemAccount.h"

#include "../editing/EditingTestSupport.h"
#include "DialogAnswers.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/window/ShowDirectory.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QPushButton>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds an SQL string literal by doubling the quotes inside, so TD'1 becomes 'TD''1'. The
// replacement runs on a copy because replace changes the string it is called on.
QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Valid depo account codes: the check character is the nine digits mod 13.
const QString kA1 = QStringLiteral("TD0000000011");
const QString kA2 = QStringLiteral("TD0000000022");
// The nine digits 000000013 give 13 mod 13 = 0, hence the final 0. The same code ending in 1
// serves below as the invalid one.
const QString kA3 = QStringLiteral("TD0000000130");

// Fixture that pairs a batch query on accounts with the editor working on it. Set and Get
// dereference rows and StaysOpen dereferences editor, so a test has to call Open, or create the
// object itself, before using them.
class AccountEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The conflict clause lets the fixture run whether or not the two types are already in the
        // table.
        Exec(QStringLiteral("insert into account_types (account_type, description) values ('S', 'Счет S'), "
                            "('D', 'Счет D') on conflict do nothing"));
        // Requests to show a directory are recorded in opened. The hook captures this fixture, so
        // TearDown has to put the previous one back before the object goes away.
        previousHook = SetShowDirectoryHook([this](const TShowDirectoryRequest& r) { opened.push_back(r); });
    }
    // The editor goes first because it was handed a raw pointer to rows, and both go before the
    // base class tears down its part.
    void TearDown() override
    {
        editor.reset();
        rows.reset();
        SetShowDirectoryHook(previousHook);
        EditingDatabaseTest::TearDown();
    }

    // An empty type is stored as NULL through nullif. The attorney flag is placed between quotes
    // without escaping, so pass plain letters such as Y or N. The values go into one arg call,
    // which substitutes in a single pass, so a percent sign inside a value is not taken for a
    // placeholder.
    void AddAccount(const QString& person, const QString& account, const QString& type, const char* attorney = "N")
    {
        Exec(QStringLiteral("insert into accounts (account_code, person_code, account_type, managing_attorney) "
                            "values (%1, %2, nullif(%3, ''), '%4')")
                 .arg(Quoted(account), Quoted(person), Quoted(type), QString::fromLatin1(attorney)));
    }
    void AddSection(const QString& person, const QString& account, const QString& section)
    {
        Exec(QStringLiteral("insert into sections (person_code, account_code, section_code) values (%1, %2, %3)")
                 .arg(Quoted(person), Quoted(account), Quoted(section)));
    }
    // Takes the table name together with an optional where clause. It asks the database, so
    // deletions still waiting in the window's batch are not reflected in the number.
    int Count(const QString& tableAndCondition)
    {
        return Scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toInt();
    }

    // The window's accounts, with the editor on the row of the code.
    TfrmDirectoryItemAccount& Open(const QString& account)
    {
        rows = std::make_unique<TKVBBatchQuery>(db());
        // The filter on TD keeps other accounts out, so RecordCount can be compared with the
        // number of accounts a test has added.
        rows->SetSQLText(QStringLiteral("select * from accounts where account_code like 'TD%' order by account_code"));
        rows->Open();
        // EXPECT is needed here: a failing ASSERT does a plain return, which does not compile in a
        // function returning a reference.
        EXPECT_TRUE(rows->Locate(QStringLiteral("account_code"), account));
        editor = std::make_unique<TfrmDirectoryItemAccount>(nullptr, db());
        editor->SetDataSet(rows.get());
        return *editor;
    }
    // Starts an edit only from the browse state, so several calls in a row change the same edit.
    // The row is left unposted, and the test decides whether to post or cancel it.
    void Set(const char* field, const QString& value)
    {
        if (rows->State() == dsBrowse)
            rows->Edit();
        rows->FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }
    QString Get(const char* field) { return rows->FieldByName(QString::fromLatin1(field)).AsString(); }

    // Shows the editor, does what the user does and tells whether the dialog
    // is still open afterwards; the editor's answer into confirmed.
    bool StaysOpen(const std::function<void(TfrmDirectoryItemAccount&)>& act, bool* confirmed = nullptr)
    {
        return StaysOpenAfter(*editor, act, confirmed);
    }

    RecordingMessageService messages;
    // Declared after messages because it is built from that object; members are destroyed in
    // reverse order, so the scope ends while the recorder still exists.
    ScopedMessageService messageScope{messages};
    std::vector<TShowDirectoryRequest> opened;
    TShowDirectoryHook previousHook;
    std::unique_ptr<TKVBBatchQuery> rows;
    // Declared after rows, so that it is also destroyed before the dataset it points to.
    std::unique_ptr<TfrmDirectoryItemAccount> editor;
};

// Walks the flag through type changes. Account kA1 starts as S with Y: moving to D resets the flag
// to N and locks the box, while choosing S again leaves Y and an open box. Account kA2 is D with
// Y, and its flag is reset only when the row is being edited.
TEST_F(AccountEditorTest, TheManagingAttorneyIsLockedAndResetForAnyTypeButS)
{
    AddAccount(QStringLiteral("TD01"), kA1, QStringLiteral("S"), "Y");
    AddAccount(QStringLiteral("TD01"), kA2, QStringLiteral("D"), "Y");
    const struct
    {
        QString account;
        bool edited;
        const char* newType; // null: the type stays
        const char* flag;
        bool locked;
    } cases[] = {
        {kA1, true, nullptr, "Y", false},
        {kA1, true, "D", "N", true},
        {kA1, true, "S", "Y", false},
        // A row only looked at keeps what it holds, locked all the same.
        {kA2, false, nullptr, "Y", true},
        {kA2, true, nullptr, "N", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString() + " " + (c.newType ? c.newType : "-"));
        Open(c.account);
        if (c.edited)
            rows->Edit();
        editor->RefreshChecks();
        if (c.newType) {
            editor->edAccType->SetCodeStr(QString::fromLatin1(c.newType));
            // The dialog is not shown here, so the test runs the change handler itself. Afterwards
            // the row, and not just the control, has to hold the new type.
            editor->edAccTypeChange();
            EXPECT_EQ(Get("account_type"), QString::fromLatin1(c.newType));
        }
        EXPECT_EQ(Get("managing_attorney"), QString::fromLatin1(c.flag));
        EXPECT_EQ(editor->cbManagingAttorney->ReadOnly(), c.locked);
        // A click on a locked box changes nothing.
        const bool checked = editor->cbManagingAttorney->isChecked();
        editor->cbManagingAttorney->click();
        // The comparison works in both directions: a locked box has to keep its state, and an
        // unlocked one has to change, which shows that the click really reaches it.
        EXPECT_EQ(editor->cbManagingAttorney->isChecked() == checked, c.locked);
        if (rows->State() != dsBrowse)
            rows->Cancel();
    }
}

// Cancel is pressed with no edit under way. A missing type or code still holds the dialog open
// with one warning, while a complete row lets it close silently.
TEST_F(AccountEditorTest, CancelOnAnUnchangedDialogWithoutTypeOrCodeKeepsItOpen)
{
    const struct
    {
        const char *code, *type;
        QString warning;
    } cases[] = {
        {"TD0000000011", "", QStringLiteral("Обязательное поле \"Тип счета\" должно быть заполнено")},
        {"", "D", QStringLiteral("Обязательное поле \"Счет депо\" должно быть заполнено")},
        {"TD0000000011", "D", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        // The row as the window holds it, not being edited.
        const auto row = MakeDataSet({QStringLiteral("account_code"), QStringLiteral("account_type"),
                                      QStringLiteral("person_code"), QStringLiteral("managing_attorney")},
                                     {{QString::fromLatin1(c.code), QString::fromLatin1(c.type),
                                       QStringLiteral("TD01"), QStringLiteral("N")}});
        editor = std::make_unique<TfrmDirectoryItemAccount>(nullptr, db());
        editor->SetDataSet(row.get());
        // Messages pile up over the cases of the loop, so each case is measured against the count
        // at its start.
        const std::size_t before = messages.Messages().size();
        // Starts as true so that the later check for false proves the dialog's answer was written.
        bool confirmed = true;
        EXPECT_EQ(StaysOpen([](TfrmDirectoryItemAccount& d) { d.btCancel->click(); }, &confirmed),
                  !c.warning.isEmpty());
        EXPECT_FALSE(confirmed);
        if (c.warning.isEmpty()) {
            EXPECT_EQ(messages.Messages().size(), before);
        } else {
            ASSERT_EQ(messages.Messages().size(), before + 1);
            EXPECT_EQ(messages.Messages().back().text, c.warning);
            EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);
        }
        EXPECT_EQ(row->State(), dsBrowse);
        // The dataset is local to the loop body, so the editor that points to it is released
        // first.
        editor.reset();
    }
}

// "Нет" drops only what this dialog changed, left to the window as any
// cancel is: the other accounts' pending changes stay.
TEST_F(AccountEditorTest, CancelOfAChangedDialogAsksAndNoKeepsTheWindowsOtherChanges)
{
    AddAccount(QStringLiteral("TD01"), kA1, QStringLiteral("D"));
    AddAccount(QStringLiteral("TD01"), kA2, QStringLiteral("D"));
    const struct
    {
        // The answer decides both results: IDCANCEL returns to the dialog, IDNO closes it
        // unconfirmed, and IDYES closes it as confirmed even though the button pressed was Cancel.
        int answer;
        bool open;
        bool confirmed;
    } cases[] = {{IDCANCEL, true, false}, {IDNO, false, false}, {IDYES, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Open(kA1);
        // An earlier edit of another account waits in the window's batch.
        ASSERT_TRUE(rows->Locate(QStringLiteral("account_code"), kA2));
        Set("agr_num", QStringLiteral("99"));
        // Posting moves the edit into the batch without writing it to the database. This is the
        // change that has to survive whichever answer is given for the other account.
        rows->Post();
        ASSERT_TRUE(rows->Locate(QStringLiteral("account_code"), kA1));
        Set("agr_num", QStringLiteral("7"));
        messages.Answer(c.answer);
        bool confirmed = false;
        EXPECT_EQ(StaysOpen([](TfrmDirectoryItemAccount& d) { d.btCancel->click(); }, &confirmed), c.open);
        EXPECT_EQ(confirmed, c.confirmed);
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().front().text, QStringLiteral("Данные были изменены. Сохранить?"));
        EXPECT_TRUE(rows->HasPendingChanges());
        // The row may still be in edit, depending on the answer; it is posted before the cursor
        // moves to the other account.
        if (rows->State() != dsBrowse)
            rows->Post();
        ASSERT_TRUE(rows->Locate(QStringLiteral("account_code"), kA2));
        EXPECT_EQ(Get("agr_num"), QStringLiteral("99"));
        rows->CancelBatch();
        // Clears the recorded messages, so that front() in the next case is that case's question.
        // The object is assigned in place, so the message scope keeps working with it.
        messages = RecordingMessageService();
    }
}

// ValidCheck compares the code with the window's other account: kA1 typed into the row of kA2 is a
// duplicate, and the unused kA3 passes with an empty text. SyntaxCheck then looks at the form of
// the code alone.
TEST_F(AccountEditorTest, ASecondAccountWithTheCodeAndAnInvalidDepoAccountAreRefused)
{
    AddAccount(QStringLiteral("TD01"), kA1, QStringLiteral("D"));
    AddAccount(QStringLiteral("TD01"), kA2, QStringLiteral("D"));
    Open(kA2);
    Set("account_code", kA1);
    EXPECT_EQ(editor->ValidCheck(), QStringLiteral("Неуникальное значение в ключевом поле.\r"));
    Set("account_code", kA3);
    EXPECT_EQ(editor->ValidCheck(), QString());

    // In TD0000000131 the digits give 13 mod 13 = 0 but the last character is 1, so one message is
    // expected. TD000000013 has 11 characters and is reported twice, for its length and as an
    // invalid account.
    const struct
    {
        QString code;
        QStringList reported;
    } cases[] = {
        {kA3, {}},
        {QStringLiteral("TD0000000131"), {QStringLiteral("Неверно указан счет депо \"TD0000000131\" @1")}},
        {QStringLiteral("TD000000013"),
         {QStringLiteral("Поле \"Счет депо\" должно содержать строго 12 символов @-1"),
          QStringLiteral("Неверно указан счет депо \"TD000000013\" @1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        Set("account_code", c.code);
        // A new check is begun for each code, so the reported list is compared with the messages
        // of that code alone.
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(editor->SyntaxCheck(), c.reported.isEmpty());
        EXPECT_EQ(Reported(), c.reported);
    }
}

TEST_F(AccountEditorTest, SectionsAreOpenedForTheAccountOnlyWhenItHasACode)
{
    AddAccount(QStringLiteral("TD'1"), kA1, QStringLiteral("D"));
    Open(kA1);
    editor->btnSectionsClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].type, dtSections);
    EXPECT_EQ(opened[0].parentField, QStringLiteral("PERSON_CODE;ACCOUNT_CODE"));
    // The values follow the order of the fields in parentField, joined by a semicolon. The
    // apostrophe in the participant's code is passed on as it is, not doubled as in SQL.
    EXPECT_EQ(opened[0].parentValue, QStringLiteral("TD'1;") + kA1);

    Set("account_code", QString());
    editor->btnSectionsClick();
    // The count stays at 1 from the first click: without a code the request is replaced by a
    // message.
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Для заполнения справочника разделов счета депо\rнеобходимо заполнить поле «Счет депо»"));
}

// Adds two accounts and four sections around them. Deleting kA1 has to take TDS1 and TDS2 and
// leave TDS3, which belongs to kA2, and TDS4, which belongs to another participant.
class AccountDeletionTest : public AccountEditorTest
{
protected:
    void SetUp() override
    {
        AccountEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddAccount(QStringLiteral("TD01"), kA1, QStringLiteral("D"));
        AddAccount(QStringLiteral("TD01"), kA2, QStringLiteral("D"));
        AddSection(QStringLiteral("TD01"), kA1, QStringLiteral("TDS1"));
        // Both codes are in lower case here, yet the section is expected to go with the account,
        // so the match has to ignore case.
        AddSection(QStringLiteral("td01"), kA1.toLower(), QStringLiteral("TDS2"));
        AddSection(QStringLiteral("TD01"), kA2, QStringLiteral("TDS3"));
        // A section of the account's code under another participant is not the account's.
        AddSection(QStringLiteral("TD02"), kA1, QStringLiteral("TDS4"));
    }
    // Reads the stored sections with a query of its own, past the editor's batch. Sorting by the
    // code gives a fixed order to compare lists with.
    QStringList Sections()
    {
        QStringList codes;
        QSqlQuery q(db());
        q.exec(QStringLiteral("select section_code from sections where section_code like 'TDS%' order by 1"));
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }
};

TEST_F(AccountDeletionTest, DeletingAnAccountDeletesItsSectionsWithTheWindowsSave)
{
    Open(kA1);
    editor->DeleteCurRecord();
    // The deletion is only pending at this point: the database still has both accounts and the
    // four sections until UpdateBatch runs.
    EXPECT_EQ(Count(QStringLiteral("accounts where account_code like 'TD%'")), 2);
    EXPECT_EQ(Sections().size(), 4);
    editor->UpdateBatch(rows.get());
    EXPECT_EQ(Count(QStringLiteral("accounts where account_code like 'TD%'")), 1);
    EXPECT_EQ(Sections(), (QStringList{QStringLiteral("TDS3"), QStringLiteral("TDS4")}));
}

TEST_F(AccountDeletionTest, CancellingTheWindowRestoresTheAccountAndItsSections)
{
    Open(kA1);
    editor->DeleteCurRecord();
    ASSERT_NE(editor->qSections(), nullptr);
    EXPECT_TRUE(editor->qSections()->HasPendingChanges());
    editor->CancelBatch(rows.get());
    EXPECT_FALSE(editor->qSections()->HasPendingChanges());
    EXPECT_EQ(rows->RecordCount(), 2);
    // Saving after the cancel has to be harmless: a deletion left behind in either batch would
    // show up in the counts below.
    editor->UpdateBatch(rows.get());
    EXPECT_EQ(Count(QStringLiteral("accounts where account_code like 'TD%'")), 2);
    EXPECT_EQ(Sections().size(), 4);
}

// A section deleted meanwhile by another workstation fails the save: the
// account stays in the database and its deletion waits in the window.
TEST_F(AccountDeletionTest, AFailedSaveWritesNothingAndKeepsTheDeletionPending)
{
    Open(kA1);
    editor->DeleteCurRecord();
    Exec(QStringLiteral("delete from sections where section_code = 'TDS2'"));
    EXPECT_ANY_THROW(editor->UpdateBatch(rows.get()));
    EXPECT_EQ(Count(QStringLiteral("accounts where account_code like 'TD%'")), 2);
    // Of the four sections only TDS2, removed directly above, is missing. TDS1 was part of the
    // failed save and has to be there still.
    EXPECT_EQ(Sections().size(), 3);
    // The window goes on showing one account although the database holds two, so the user can save
    // again or cancel.
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_TRUE(rows->HasPendingChanges());
    EXPECT_TRUE(editor->qSections()->HasPendingChanges());
}

} // namespace
