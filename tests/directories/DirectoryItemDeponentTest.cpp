// The editor of the participant's deponents and clients on the real views,
// with their depo accounts and sections.
#include "directories/editors/DirectoryItemDeponent.h"

#include "../editing/EditingTestSupport.h"
#include "DialogAnswers.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "directories/items/AnketaEditors.h"
#include "directories/window/ShowDirectory.h"
#include "documents/ports/ChooseOneOf.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Doubles the apostrophes inside the text and adds the outer pair, so TD'1 becomes 'TD''1'. The
// placeholders it fills must therefore stand without quotes of their own in the statement.
QString Quoted_DirectoryItemDeponentTest(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The order of the reasons: the clearing member's code goes above an empty
// or repeated participant code.
TEST(DeponentValidText, TheMissingClearingCodeComesAboveTheParticipantCode)
{
    const QString clr = QStringLiteral("Обязательное поле \"Код клиента участника клиринга\" должно быть заполнено");
    const QString empty = QStringLiteral("Обязательное поле \"Код клиента (инвестора)\" должно быть заполнено");
    const QString taken = QStringLiteral("Значение депозитарного кода «C1»\rуже присутсвует в справочнике.\rУкажите "
                                         "другой депозитарный код\r");
    // The flag unique is true when no other row has the code. A code of blanks counts as empty,
    // for the participant and for the clearing member alike. With the box unticked an empty
    // clearing code is accepted, as in the first row. The fifth and sixth rows carry two reasons
    // at once and expect the clearing one.
    const struct
    {
        const char* code;
        bool unique, ticked;
        const char* clrCode;
        QString text;
    } cases[] = {
        {"C1", true, false, "", QString()},     {"C1", true, true, "K", QString()},
        {"  ", true, false, "", empty},         {"C1", false, false, "", taken},
        {"", true, true, " ", clr},             {"C1", false, true, "", clr},
        {"C1", true, true, "", clr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeponentValidText(QString::fromLatin1(c.code), QStringLiteral("Код клиента (инвестора)"), c.unique,
                                    c.ticked, QString::fromLatin1(c.clrCode)),
                  c.text)
            << c.code << c.unique << c.ticked;
}

// Keeps one editor attached to one batch of rows read from a real view. Tests add persons first,
// then call Open, change the row through Set or the controls, and read it back through Get.
// Requests to open a directory end up in opened and messages to the user in messages, so both can
// be checked after a click.
class DeponentEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // asked about here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lambda holds this, so the previous hook has to be put back before the fixture is
        // destroyed.
        previousHook = SetShowDirectoryHook([this](const TShowDirectoryRequest& r) { opened.push_back(r); });
    }
    void TearDown() override
    {
        // The editor was given a bare pointer to rows, so it goes first. Both were made on db()
        // and are gone before the base class tears down.
        editor.reset();
        rows.reset();
        SetShowDirectoryHook(previousHook);
        EditingDatabaseTest::TearDown();
    }

    // The person is always a deponent, and a client only when isClient is Y. The short name is
    // built as "Имя " plus the code, which later tests compare with. An empty fOrP is stored as
    // NULL through nullif, so by default the row has no kind. Returns the new person_id.
    int AddPerson(const QString& code, const char* isClient, const char* fOrP = "")
    {
        return Scalar(QStringLiteral("insert into persons (person_code, short_name, is_client, is_deponent, f_or_p) "
                                     "values (%1, %2, '%3', 'Y', nullif('%4', '')) returning person_id")
                          .arg(Quoted_DirectoryItemDeponentTest(code), Quoted_DirectoryItemDeponentTest(QStringLiteral("Имя ") + code), QString::fromLatin1(isClient),
                               QString::fromLatin1(fOrP)))
            .toInt();
    }
    void AddAccount(const QString& person, const QString& account)
    {
        Exec(QStringLiteral("insert into accounts (account_code, person_code, account_type, managing_attorney) "
                            "values (%1, %2, null, 'N')")
                 .arg(Quoted_DirectoryItemDeponentTest(account), Quoted_DirectoryItemDeponentTest(person)));
    }
    // The person code is written as given and is not looked up from the account, so a test can
    // spell it in another letter case than the person's own row.
    void AddSection(const QString& person, const QString& account, const QString& section)
    {
        Exec(QStringLiteral("insert into sections (person_code, account_code, section_code) values (%1, %2, %3)")
                 .arg(Quoted_DirectoryItemDeponentTest(person), Quoted_DirectoryItemDeponentTest(account), Quoted_DirectoryItemDeponentTest(section)));
    }
    // The argument is pasted right after "from": a table name, with a where clause if one is
    // needed. Any literals in it must already be quoted.
    int Count(const QString& tableAndCondition)
    {
        return Scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toInt();
    }

    // The window's rows of the view, as a batch, with the editor on the row of the code.
    TfrmDirectoryItemDeponent& Open(const char* view, const QString& code)
    {
        // The filter on TD keeps other persons out of the batch, so record counts in the tests
        // depend on added rows alone; a new test person needs a code with that prefix. The result
        // of Locate is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        rows = std::make_unique<TKVBBatchQuery>(db());
        rows->SetSQLText(QStringLiteral("select * from %1 where person_code like 'TD%' order by person_code")
                             .arg(QString::fromLatin1(view)));
        rows->SetKeyFields(QStringLiteral("person_id"));
        rows->Open();
        EXPECT_TRUE(rows->Locate(QStringLiteral("person_code"), code));
        editor = std::make_unique<TfrmDirectoryItemDeponent>(nullptr, db());
        editor->SetDataSet(rows.get());
        return *editor;
    }
    void Set(const char* field, const QString& value)
    {
        // Edit is called only from browse state, so several calls in a row gather their changes in
        // one edit of the same record.
        if (rows->State() == dsBrowse)
            rows->Edit();
        rows->FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }
    QString Get(const char* field) { return rows->FieldByName(QString::fromLatin1(field)).AsString(); }

    RecordingMessageService messages;
    // Declared after messages because it refers to it: members are destroyed in reverse order, so
    // the scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
    std::vector<TShowDirectoryRequest> opened;
    TShowDirectoryHook previousHook;
    std::unique_ptr<TKVBBatchQuery> rows;
    std::unique_ptr<TfrmDirectoryItemDeponent> editor;
};

TEST_F(DeponentEditorTest, AClientShowsTheClearingAndContractPanelsADeponentIsShorterWithout)
{
    AddPerson(QStringLiteral("TD01"), "Y");
    AddPerson(QStringLiteral("TD02"), "N");
    const struct
    {
        const char* view;
        const char* code;
        bool client;
        const char *caption, *label, *anket;
    } cases[] = {
        {"q_clients", "TD01", true, "Клиент (инвестор)", "Код клиента (инвестора)", "Анкета клиента (инвестора) ..."},
        {"q_deponents", "TD02", false, "Депонент", "Код депонента", "Анкета депонента ..."},
        // A client among the deponents is shown as a client.
        {"q_deponents", "TD01", true, "Клиент (инвестор)", "Код клиента (инвестора)", "Анкета клиента (инвестора) ..."},
    };
    // Filled by the first case, a client, and compared with by the second, a deponent. A deponent
    // placed first would be compared with 0 and fail.
    int clientHeight = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Open(c.view, QString::fromLatin1(c.code));
        struct
        {
            QString caption, label, anket;
            bool clr = false, agreement = false;
            int height = 0;
        } shown;
        // Set up before EditItem, which does not return until the dialog is closed. The state is
        // copied inside the callback because isVisible is true only while the window is on screen.
        // The final false closes the dialog unconfirmed, hence the false result of EditItem.
        WhenShown<TfrmDirectoryItemDeponent>(
            [&](TfrmDirectoryItemDeponent& d) {
                shown = {d.windowTitle(),
                         d.lbPersonCode->text(),
                         d.btAnket->text(),
                         d.pnClrClntMember->isVisible(),
                         d.pnAgreement->isVisible(),
                         d.height()};
            },
            false);
        EXPECT_FALSE(editor->EditItem());
        EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(shown.label, QString::fromUtf8(c.label));
        EXPECT_EQ(shown.anket, QString::fromUtf8(c.anket));
        EXPECT_EQ(shown.clr, c.client);
        EXPECT_EQ(shown.agreement, c.client);
        // The dialog is closed by now, so isVisibleTo is used: it tells whether the button would
        // show if the editor did.
        EXPECT_TRUE(editor->btAccounts->isVisibleTo(editor.get()));
        EXPECT_FALSE(editor->Button2->isVisibleTo(editor.get()));
        if (c.client)
            clientHeight = shown.height;
        else
            EXPECT_LT(shown.height, clientHeight);
    }
    EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DeponentEditorTest, ATickedClearingMemberNeedsItsCodeAndUntickingEmptiesIt)
{
    AddPerson(QStringLiteral("TD01"), "Y");
    Open("q_clients", QStringLiteral("TD01"));
    // The dialog is not shown in this test, so the mode is applied by hand to bring the controls
    // in line with the row.
    editor->ApplyMode();
    EXPECT_FALSE(editor->mClrClientMemberC->isEnabled());

    editor->cbClrClntMember->click();
    EXPECT_EQ(Get("clr_client_member"), QStringLiteral("Y"));
    EXPECT_TRUE(editor->mClrClientMemberC->isEnabled());
    // Painted as a field to be filled, where its text is.
    EXPECT_EQ(editor->mClrClientMemberC->viewport()->palette().color(QPalette::Base), RequiredFieldColour());
    const QString required = QStringLiteral("Обязательное поле \"Код клиента участника клиринга\" должно быть заполнено");
    EXPECT_EQ(editor->ValidCheck(), required);
    // Accepting runs the same check as ValidCheck and reports its text behind a common prefix, so
    // the reason must be the tail of the message.
    editor->done(QDialog::Accepted);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Невозможно сохранить изменения - \r") + required);

    // The value is set in the row and not in the control, which shows that the memo follows the
    // field Client_Law.
    Set("Client_Law", QStringLiteral("CL-7"));
    EXPECT_EQ(editor->mClrClientMemberC->toPlainText(), QStringLiteral("CL-7"));
    EXPECT_EQ(editor->ValidCheck(), QString());

    // Unticking must clear the field as well as disable the memo. CL-7 becomes NULL, not an empty
    // text, and the check passes again because the code is required only with the tick.
    editor->cbClrClntMember->click();
    EXPECT_EQ(Get("clr_client_member"), QStringLiteral("N"));
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("Client_Law")).IsNull());
    EXPECT_EQ(editor->mClrClientMemberC->toPlainText(), QString());
    EXPECT_FALSE(editor->mClrClientMemberC->isEnabled());
    EXPECT_EQ(editor->ValidCheck(), QString());
}

TEST_F(DeponentEditorTest, TheCodeIsRequiredAndASecondRowWithItIsRefusedNamingIt)
{
    AddPerson(QStringLiteral("TD01"), "N");
    AddPerson(QStringLiteral("TD02"), "N");
    // The codes are tried on the row of TD02 while TD01 belongs to the other person. The refusal
    // quotes the code as typed, so td01 is named in small letters although the stored one is TD01.
    // TD03 is free and passes.
    const struct
    {
        const char* code;
        QString text;
    } cases[] = {
        {"", QStringLiteral("Обязательное поле \"Код депонента\" должно быть заполнено")},
        {"TD01", QStringLiteral("Значение депозитарного кода «TD01»\rуже присутсвует в справочнике.\rУкажите другой "
                                "депозитарный код\r")},
        // Codes differ only by letter case in the database neither.
        {"td01", QStringLiteral("Значение депозитарного кода «td01»\rуже присутсвует в справочнике.\rУкажите другой "
                                "депозитарный код\r")},
        {"TD03", QString()},
    };
    Open("q_deponents", QStringLiteral("TD02"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Set("person_code", QString::fromLatin1(c.code));
        EXPECT_EQ(editor->ValidCheck(), c.text);
        // The buttons do not go on with a row that cannot be saved.
        const std::size_t before = opened.size();
        editor->btAccountsClick();
        EXPECT_EQ(opened.size(), before + (c.text.isEmpty() ? 1 : 0));
        // Drops the tried code, so the next case starts from the stored row and Set opens a new
        // edit.
        rows->Cancel();
    }
}

TEST_F(DeponentEditorTest, TheButtonsOpenTheAccountsAndTheKrvhSectionsOfTheRow)
{
    // The apostrophe shows that the request carries the plain code: parentValue is TD'1, without
    // the doubling used in SQL text.
    const int id = AddPerson(QStringLiteral("TD'1"), "Y");
    Open("q_clients", QStringLiteral("TD'1"));
    editor->btAccountsClick();
    editor->Button2Click();
    // Fatal, because the lines below index both requests.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].type, dtAccounts);
    EXPECT_EQ(opened[0].parentField, QStringLiteral("PERSON_CODE"));
    EXPECT_EQ(opened[0].parentValue, QStringLiteral("TD'1"));
    // Accounts are opened by the person's code, these sections by the numeric person_id turned
    // into text.
    EXPECT_EQ(opened[1].type, dtKRVHSections);
    EXPECT_EQ(opened[1].parentField, QStringLiteral("PERSON_ID_KRVH"));
    EXPECT_EQ(opened[1].parentValue, QString::number(id));
}

// Person TD01 with accounts A1 (sections S1, S2) and A2 (S3); TD02 with A3 (S4).
class DeponentDeletionTest : public DeponentEditorTest
{
protected:
    void SetUp() override
    {
        DeponentEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddPerson(QStringLiteral("TD01"), "N");
        AddPerson(QStringLiteral("TD02"), "N");
        AddAccount(QStringLiteral("TD01"), QStringLiteral("TDA1"));
        AddAccount(QStringLiteral("TD01"), QStringLiteral("TDA2"));
        AddAccount(QStringLiteral("TD02"), QStringLiteral("TDA3"));
        AddSection(QStringLiteral("TD01"), QStringLiteral("TDA1"), QStringLiteral("TDS1"));
        // Linked in small letters on purpose: the deletion of TD01 has to take this section too.
        AddSection(QStringLiteral("td01"), QStringLiteral("TDA1"), QStringLiteral("TDS2"));
        AddSection(QStringLiteral("TD01"), QStringLiteral("TDA2"), QStringLiteral("TDS3"));
        AddSection(QStringLiteral("TD02"), QStringLiteral("TDA3"), QStringLiteral("TDS4"));
    }
    // The three counts query the database and not the editor's datasets, so pending changes do not
    // show in them until they are written.
    int Persons() { return Count(QStringLiteral("persons where person_code in ('TD01', 'TD02')")); }
    int Accounts() { return Count(QStringLiteral("accounts where account_code like 'TDA%'")); }
    int Sections() { return Count(QStringLiteral("sections where section_code like 'TDS%'")); }
};

TEST_F(DeponentDeletionTest, DeletingAParticipantDeletesItsAccountsAndSectionsInTheSameBatch)
{
    Open("q_deponents", QStringLiteral("TD01"));
    editor->DeleteCurRecord();
    // Nothing is written before the window saves.
    EXPECT_EQ(Persons(), 2);
    EXPECT_EQ(Accounts(), 3);
    EXPECT_EQ(Sections(), 4);
    // Fatal, because the pointer is used right below. The deletions of accounts and sections wait
    // in these two datasets, apart from the person's own in rows.
    ASSERT_NE(editor->qAccounts(), nullptr);
    EXPECT_TRUE(editor->qAccounts()->HasPendingChanges());
    EXPECT_TRUE(editor->qSections()->HasPendingChanges());

    // Saved through the editor and not through rows, so that the dependent deletions are written
    // along with the person's.
    editor->UpdateBatch(rows.get());
    EXPECT_EQ(Persons(), 1);
    EXPECT_EQ(Count(QStringLiteral("accounts where person_code = 'TD01'")), 0);
    EXPECT_EQ(Count(QStringLiteral("sections where person_code = 'TD01'")), 0);
    // What remains belongs to TD02: accounts go from 3 to 1 and sections from 4 to 1. The total
    // also covers TDS2, whose person code is spelt td01.
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Sections(), 1);
}

TEST_F(DeponentDeletionTest, CancellingTheWindowRestoresTheParticipantWithItsAccountsAndSections)
{
    Open("q_deponents", QStringLiteral("TD01"));
    editor->DeleteCurRecord();
    // The deleted record leaves the batch at once, though the database still has it; the cancel
    // brings the count back to 2.
    EXPECT_EQ(rows->RecordCount(), 1);
    editor->CancelBatch(rows.get());
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_FALSE(editor->qAccounts()->HasPendingChanges());
    EXPECT_FALSE(editor->qSections()->HasPendingChanges());
    // A later save of the window writes no deletion of them.
    editor->UpdateBatch(rows.get());
    EXPECT_EQ(Persons(), 2);
    EXPECT_EQ(Accounts(), 3);
    EXPECT_EQ(Sections(), 4);
}

// When one of the dependent rows cannot be written, none is, and the
// deletion stays pending to be saved or cancelled.
TEST_F(DeponentDeletionTest, AFailedSaveWritesNothingAndKeepsTheDeletionPending)
{
    Open("q_deponents", QStringLiteral("TD01"));
    editor->DeleteCurRecord();
    // Another workstation has deleted one of the sections meanwhile.
    Exec(QStringLiteral("delete from sections where section_code = 'TDS3'"));
    // The pending deletion of TDS3 no longer finds its row and the save throws. The unchanged
    // counts of persons and accounts below show that no part of it stayed in the database.
    EXPECT_ANY_THROW(editor->UpdateBatch(rows.get()));
    EXPECT_EQ(Persons(), 2);
    EXPECT_EQ(Accounts(), 3);
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_TRUE(editor->qAccounts()->HasPendingChanges());
    editor->CancelBatch(rows.get());
    EXPECT_EQ(rows->RecordCount(), 2);
}

TEST_F(DeponentEditorTest, TheQuestionnaireOfARowWithoutAKindAsksForItFirstAndKeepsIt)
{
    AddPerson(QStringLiteral("TD01"), "Y");
    // The answer is the index in the list of variants: 0 is the legal entity, stored as J, 1 the
    // natural person, stored as I. With -1 nothing is chosen, so no questionnaire opens and the
    // kind stays empty.
    const struct
    {
        int answer;
        const char* stored;
        bool shown;
    } cases[] = {{-1, "", false}, {1, "I", true}, {0, "J", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Open("q_clients", QStringLiteral("TD01"));
        TFakeChooseOneOf choice(c.answer);
        ScopedChooseOneOf choiceScope(choice);
        bool shown = false, natural = false;
        QString kindInForm;
        WhenShown<TfrmDirectoryItemAnketa>(
            [&](TfrmDirectoryItemAnketa& form) {
                shown = true;
                // The callback waits for the common base class, so the cast tells which
                // questionnaire was really opened.
                natural = dynamic_cast<TfrmDirectoryItemAnketaI*>(&form) != nullptr;
                // Changes the row under the open form, to have something that its cancelling must
                // undo.
                rows->FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Изменено"));
            },
            false);
        editor->btAnketClick();
        EXPECT_EQ(choice.Calls, 1);
        EXPECT_EQ(choice.LastCaption, QStringLiteral("Выбор"));
        EXPECT_EQ(choice.LastPrompt, QStringLiteral("Выберите один из перечисленных вариантов"));
        EXPECT_EQ(choice.LastVariants, (QStringList{QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")}));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(natural, c.answer == 1);
        EXPECT_EQ(Get("F_OR_P"), QString::fromLatin1(c.stored));
        // The questionnaire was cancelled: what it changed is put back, the kind stays.
        EXPECT_EQ(Get("short_name"), QStringLiteral("Имя TD01"));
        // The chosen kind is so far only in the row, so it is posted and written to prove that it
        // can be saved. Then it is set back to NULL directly in the database; otherwise the next
        // case would find a known kind and would not be asked.
        if (c.shown) {
            rows->Post();
            rows->UpdateBatch();
            EXPECT_EQ(Scalar(QStringLiteral("select f_or_p from persons where person_code = 'TD01'")).toString(),
                      QString::fromLatin1(c.stored));
            Exec(QStringLiteral("update persons set f_or_p = null where person_code = 'TD01'"));
        }
    }
}

TEST_F(DeponentEditorTest, AKnownKindOpensItsQuestionnaireWithoutAskingAndOkKeepsTheChanges)
{
    AddPerson(QStringLiteral("TD01"), "N", "J");
    Open("q_deponents", QStringLiteral("TD01"));
    // The prepared answer would give the natural person, so a question asked by mistake would show
    // in the form and in F_OR_P as well as in the call count.
    TFakeChooseOneOf choice(1);
    ScopedChooseOneOf choiceScope(choice);
    bool legal = false;
    WhenShown<TfrmDirectoryItemAnketa>([&](TfrmDirectoryItemAnketa& form) {
        legal = dynamic_cast<TfrmDirectoryItemAnketaJ*>(&form) != nullptr ||
                dynamic_cast<TfrmDirectoryItemAnketaV2*>(&form) != nullptr;
        // The form is closed as confirmed without its own checks in the way.
        rows->FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Изменено"));
        // Naming QDialog bypasses virtual dispatch, so an override of done in the form is not run.
        form.QDialog::done(QDialog::Accepted);
    });
    editor->btAnketClick();
    EXPECT_EQ(choice.Calls, 0);
    EXPECT_TRUE(legal);
    EXPECT_EQ(Get("F_OR_P"), QStringLiteral("J"));
    EXPECT_EQ(Get("short_name"), QStringLiteral("Изменено"));
}

// The settings dialog's own participant: OK writes through the caller's
// post, Cancel leaves the row as it was; the code cannot be changed here.
TEST_F(DeponentEditorTest, TheParticipantRowIsEditedWithItsCodeLockedAndWrittenOnlyOnOk)
{
    AddPerson(QStringLiteral("TD'1"), "N");
    // Cancel has to come first: it expects the original name in the database, which the confirmed
    // pass replaces.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        TKVBADOQuery own(db());
        own.SetSQLText(QStringLiteral("select * from q_deponents where person_code = :code"));
        // A parameter takes the code as it is; the literal in the query at the end of the loop
        // needs its apostrophe doubled.
        own.ParamByName(QStringLiteral("code")).Value = QStringLiteral("TD'1");
        own.SetKeyFields(QStringLiteral("person_code"));
        own.Open();
        own.Edit();
        bool codeEnabled = true;
        QString caption;
        WhenShown<TfrmDirectoryItemDeponent>(
            [&](TfrmDirectoryItemDeponent& d) {
                codeEnabled = d.edPersonCode->isEnabled();
                caption = d.windowTitle();
                // Typed, then left.
                d.edShortName->setText(QStringLiteral("Новое имя"));
                // In Qt, setting the text of a line edit from code clears its modified flag, so
                // the flag is raised by hand to look like typing.
                d.edShortName->setModified(true);
                QFocusEvent leave(QEvent::FocusOut);
                // sendEvent returns only after the event is handled, so the event can live on the
                // stack and the name reaches the row before the dialog closes.
                QApplication::sendEvent(d.edShortName, &leave);
            },
            ok);
        const bool confirmed = EditParticipantItem(own);
        EXPECT_EQ(confirmed, ok);
        // Holds for both answers: after Cancel the typed name is still in the row being edited,
        // and it is the caller's own Cancel below that drops it.
        EXPECT_EQ(own.FieldByName(QStringLiteral("short_name")).AsString(), QStringLiteral("Новое имя"));
        EXPECT_FALSE(codeEnabled);
        EXPECT_EQ(caption, QStringLiteral("Депонент"));
        if (confirmed)
            own.Post();
        else
            own.Cancel();
        EXPECT_EQ(Scalar(QStringLiteral("select short_name from persons where person_code = 'TD''1'")).toString(),
                  ok ? QStringLiteral("Новое имя") : QStringLiteral("Имя TD'1"));
    }
}

} // namespace
