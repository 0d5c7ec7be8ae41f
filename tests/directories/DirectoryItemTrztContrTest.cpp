// The settlement participant editor.
#include "directories/editors/DirectoryItemTrztContr.h"

#include "DirectoryItemRegistratorTestSupport.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/ErrorOf.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemParticipantRules.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The apostrophe is deliberate: a code pasted into SQL without doubling it would break the
// statement, so the tests using it also cover quoting.
const QString kCode = QStringLiteral("ZP'1");

// Runs the participant editor on a real test database, with message boxes answered by a recording
// service. Tests write rows by SQL, open them through Participants as a batch dataset, hand that
// dataset to an editor and then compare the dataset with what SQL finds in the table.
class ParticipantEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skipped or failed base set-up leaves no usable database, so nothing more is done.
        // m_scope then stays empty, and the reset in TearDown has nothing to release.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scope.emplace(messages);
        // Both persons are deponents. Their short names are what the editor is expected to look up
        // by code, for example in edPersonName.
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values "
                            "('ZP''1', 'Депонент первый', 'Y'), ('ZP''2', 'Депонент второй', 'Y')"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the message service is given back before the
        // database part goes down.
        m_scope.reset();
        EditingDatabaseTest::TearDown();
    }

    // A participant written before; its key.
    int AddParticipant(const QString& code, const QString& type, const std::optional<QString>& inn)
    {
        // An absent INN is written as SQL null and not as an empty string, a difference that
        // matters when a row is searched for by its INN. The returning clause hands back the
        // generated key in the same statement. The type goes in unescaped, so it must hold no
        // apostrophe.
        return Scalar(QStringLiteral("insert into trzt_contragents (person_code, contragent_type, inn) "
                                     "values (%1, '%2', %3) returning trzt_contragent_id")
                          .arg(Quoted(code), type, inn ? Quoted(*inn) : QStringLiteral("null")))
            .toInt();
    }

    // The participants of a code, as the directory window reads them.
    std::unique_ptr<TKVBBatchQuery> Participants(const QString& code)
    {
        // Changes made to this dataset stay pending under the batch lock type until they are
        // applied, so a test can tell an edited row from a written one. The code is bound as a
        // parameter and therefore passed raw, without Quoted. Ordering by key puts the oldest
        // participant first.
        auto query = std::make_unique<TKVBBatchQuery>(db());
        query->SetLockType(ltBatchOptimistic);
        query->SetSQLText(QStringLiteral(
            "select * from trzt_contragents where person_code = :code order by trzt_contragent_id"));
        query->ParamByName(QStringLiteral("code")).Value = code;
        query->Open();
        return query;
    }

    // Asks the table and not the dataset, so rows still pending in an editor are not counted.
    int Count(const QString& code) const
    {
        return Scalar(QStringLiteral("select count(*) from trzt_contragents where person_code = %1").arg(Quoted(code)))
            .toInt();
    }

    // Makes an SQL literal by doubling apostrophes: ZP'1 becomes 'ZP''1' with its outer quotes.
    // The argument is copied first because replace changes the string it is called on.
    static QString Quoted(const QString& text)
    {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }

    // The row must already be in edit or insert state. An empty argument is set as an empty
    // string, and nothing is posted, so the editor finds the row still being entered.
    static void Fill(TDataSet& row, const QString& code, const QString& type, const QString& inn)
    {
        row.FieldByName(QStringLiteral("person_code")).SetAsString(code);
        row.FieldByName(QStringLiteral("contragent_type")).SetAsString(type);
        row.FieldByName(QStringLiteral("inn")).SetAsString(inn);
    }

    // Declared before m_scope, which refers to it; members are destroyed in reverse order, so the
    // service outlives the scope that uses it.
    TBoxesWithControls messages;

private:
    // Optional so that the service is put in place in SetUp, after the base fixture, and not when
    // the fixture is constructed.
    std::optional<ScopedMessageService> m_scope;
};

// A new participant is written, with the user's consent, before its payment
// requisites open; they open for the key the write gave it. Another
// participant of the same code without an INN is not taken for it.
TEST_F(ParticipantEditorTest, ANewParticipantIsSavedBeforeItsRequisitesOpen)
{
    // This row shares the new one's code and also has no INN, so a search by code and INN alone
    // could land on it. The test needs it to prove that the key from the write is used.
    const int earlier = AddParticipant(kCode, QStringLiteral("D"), std::nullopt);
    // The refusal has to come first: it expects the single earlier row, and the consent after it
    // expects two. Swapping the answers would break both counts.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        const auto participants = Participants(kCode);
        participants->Append();
        // The type is left empty on purpose; the D found in the table further down was put there
        // by the editor.
        Fill(*participants, kCode, QString(), QString());
        participants->FieldByName(QStringLiteral("location")).SetAsString(QStringLiteral("Москва"));
        TfrmDirectoryItemTrztContrF editor;
        editor.SetDataSet(participants.get());
        editor.show();
        // Collects the requests to open a directory. It is created anew in each pass, so a request
        // from one answer cannot be mistaken for one from the other.
        TOpenedDirectories directories;
        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled.
        messages.Answer(answer);
        editor.btBankProps->click();
        // The fixture's message list grows over both passes, so only its last entry belongs to
        // this click.
        EXPECT_EQ(messages.Texts().constLast(), sParticipantSaveQuestion);
        if (answer == IDNO) {
            EXPECT_EQ(Count(kCode), 1);
            EXPECT_TRUE(directories.Opened().empty());
            // Saying No leaves the new row exactly as it was being entered, neither posted nor
            // cancelled.
            EXPECT_EQ(participants->State(), dsInsert);
            editor.hide();
            participants->Cancel();
            continue;
        }
        ASSERT_EQ(Count(kCode), 2);
        // Keys are generated in rising order, so the highest one is the row just written; the
        // comparison with the earlier key confirms that there is a new one.
        const int written = Scalar(QStringLiteral("select max(trzt_contragent_id) from trzt_contragents "
                                                  "where person_code = 'ZP''1'"))
                                .toInt();
        ASSERT_NE(written, earlier);
        // Joins type and location into one value, D and Москва, so a single query checks both the
        // default the editor supplied and a field it merely carried along.
        EXPECT_EQ(Scalar(QStringLiteral("select contragent_type || location from trzt_contragents "
                                        "where trzt_contragent_id = %1")
                             .arg(written))
                      .toString(),
                  QStringLiteral("DМосква"));
        // The window's dataset was read again and stands on the new row.
        EXPECT_EQ(participants->RecordCount(), 2);
        // Standing on the right row matters here, since the earlier participant has the same code
        // and an equally empty INN.
        EXPECT_EQ(participants->FieldByName(QStringLiteral("trzt_contragent_id")).AsInteger(), written);
        EXPECT_FALSE(participants->HasPendingChanges());
        ASSERT_EQ(directories.Opened().size(), 1u);
        const TShowDirectoryRequest& opened = directories.Opened().front();
        EXPECT_EQ(opened.type, dtBankProps);
        EXPECT_EQ(opened.parentField, QStringLiteral("person_id"));
        // The requisites hang on the participant's own key, which did not exist before the write.
        // This is why the save cannot be put off until OK.
        EXPECT_EQ(opened.parentValue, QString::number(written));
        EXPECT_EQ(opened.valueType, vtInteger);
        editor.hide();
    }
}

// A participant written before opens its requisites at once.
TEST_F(ParticipantEditorTest, AWrittenParticipantOpensItsRequisitesWithoutAsking)
{
    const int id = AddParticipant(kCode, QStringLiteral("C"), QStringLiteral("7707083893"));
    const auto participants = Participants(kCode);
    participants->Edit();
    TfrmDirectoryItemTrztContrF editor;
    editor.SetDataSet(participants.get());
    TOpenedDirectories directories;
    // The handler is called directly on a window that was never shown, so it may not rely on the
    // editor being visible.
    editor.btBankPropsClick();
    EXPECT_TRUE(messages.Texts().isEmpty());
    ASSERT_EQ(directories.Opened().size(), 1u);
    EXPECT_EQ(directories.Opened().front().parentValue, QString::number(id));
    // Nothing needed saving, so the user's edit goes on: the row is neither posted nor cancelled
    // by opening the requisites.
    EXPECT_EQ(participants->State(), dsEdit);
}

// When the re-read directory does not show the written row any more, the
// user is told so; what was pending is written all the same.
TEST_F(ParticipantEditorTest, ARowNotFoundAfterTheWriteIsReported)
{
    // The dataset is bound to one code and the new row is given another. The write succeeds, but
    // reading the query again for ZP'OTHER returns no rows, which is how the written participant
    // goes missing.
    const auto participants = Participants(QStringLiteral("ZP'OTHER"));
    participants->Append();
    Fill(*participants, kCode, QStringLiteral("D"), QString());
    TfrmDirectoryItemTrztContrF editor;
    editor.SetDataSet(participants.get());
    TOpenedDirectories directories;
    messages.Answer(IDYES);
    // The failure leaves the handler as an error and not as a message box, so its text is compared
    // through ErrorOf. The count after it shows that the write is not undone by the error.
    EXPECT_EQ(ErrorOf([&] { editor.btBankPropsClick(); }), sParticipantNotFoundAfterSave);
    EXPECT_EQ(Count(kCode), 1);
    EXPECT_TRUE(directories.Opened().empty());
}

// Both buttons want the code, and a client's INN; a participant may leave
// its INN empty.
TEST_F(ParticipantEditorTest, TheButtonsWantTheCodeAndAClientsInn)
{
    // The key is kept because the requisites are opened by it, while the accounts are opened by
    // the code.
    const int id = AddParticipant(QStringLiteral("ZP'2"), QStringLiteral("D"), std::nullopt);
    enum TButton { Accounts, BankProps };
    // The code is checked before the INN and needed for both types; the INN is needed for type C
    // only. An INN of a single space counts as empty. The first four cases name the control that
    // the warning belongs to and open nothing, the last three open the directory of the button
    // pressed.
    const struct
    {
        const char* type;
        const char* code;
        const char* inn;
        TButton button;
        const char* warning; // null: none, the directory opens
        const char* control;
        TDirectoryType opened;
    } cases[] = {
        {"D", "", "", Accounts, "Введите депозитарный код", "cePersonCode", dtNone},
        {"C", "", "7707083893", BankProps, "Введите депозитарный код", "cePersonCode", dtNone},
        {"C", "ZP'2", "", Accounts, "Введите код клиента", "edINN", dtNone},
        {"C", "ZP'2", " ", BankProps, "Введите код клиента", "edINN", dtNone},
        {"D", "ZP'2", "", Accounts, nullptr, "", dtAccounts},
        {"D", "ZP'2", "", BankProps, nullptr, "", dtBankProps},
        {"C", "ZP'2", "7707083893", Accounts, nullptr, "", dtAccounts},
    };
    const auto participants = Participants(QStringLiteral("ZP'2"));
    // The loop edits the current row again and again, so there must be exactly one for it to stand
    // on.
    ASSERT_EQ(participants->RecordCount(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.code << " " << c.inn << " " << c.button);
        participants->Edit();
        Fill(*participants, QString::fromUtf8(c.code), QString::fromLatin1(c.type), QString::fromUtf8(c.inn));
        TfrmDirectoryItemTrztContrF editor;
        editor.SetDataSet(participants.get());
        editor.show();
        // A local recorder takes over from the fixture's one for this pass, so its lists start
        // empty and can be compared whole. It is declared before its scope, so the scope ends
        // first.
        TBoxesWithControls boxes;
        ScopedMessageService scope(boxes);
        TOpenedDirectories directories;
        (c.button == Accounts ? editor.btAccounts : editor.btBankProps)->click();
        if (c.warning) {
            EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.warning)});
            EXPECT_EQ(boxes.Controls(), QStringList{QString::fromLatin1(c.control)});
            EXPECT_TRUE(directories.Opened().empty());
        } else {
            EXPECT_TRUE(boxes.Texts().isEmpty());
            ASSERT_EQ(directories.Opened().size(), 1u);
            const TShowDirectoryRequest& opened = directories.Opened().front();
            EXPECT_EQ(opened.type, c.opened);
            // The two directories are linked differently: accounts by the depository code,
            // requisites by the numeric key of the participant, here sent as text.
            EXPECT_EQ(opened.parentField, c.opened == dtAccounts ? QStringLiteral("PERSON_CODE") : "person_id");
            EXPECT_EQ(opened.parentValue, c.opened == dtAccounts ? QStringLiteral("ZP'2") : QString::number(id));
        }
        editor.hide();
        // Restores the stored values, so the blank code or INN of one case does not leak into the
        // next.
        participants->Cancel();
    }
}

// An empty type is a participant's; the INN and the full name are open for a
// client only, and follow a click on the type.
TEST_F(ParticipantEditorTest, TheInnAndFullNameAreOpenForAClientOnly)
{
    // Not used by the insert that follows; it is the stored client opened at the end of the test.
    AddParticipant(kCode, QStringLiteral("C"), QStringLiteral("7707083893"));
    const auto participants = Participants(kCode);
    participants->Append();
    Fill(*participants, kCode, QString(), QString());
    TfrmDirectoryItemTrztContrF editor;
    editor.SetDataSet(participants.get());
    editor.show();
    // Checks both properties of both fields, since being disabled and being read-only are set
    // separately and must not drift apart.
    const auto open = [&](bool client) {
        EXPECT_EQ(editor.edINN->isEnabled(), client);
        EXPECT_EQ(editor.edFullName->isEnabled(), client);
        EXPECT_EQ(editor.edINN->ReadOnly(), !client);
        EXPECT_EQ(editor.edFullName->ReadOnly(), !client);
    };
    // The row was filled with an empty type, so D was written into the dataset when the editor was
    // attached, before any click.
    EXPECT_EQ(participants->FieldByName(QStringLiteral("contragent_type")).AsString(), QStringLiteral("D"));
    EXPECT_EQ(editor.edPersonName->text(), QStringLiteral("Депонент первый"));
    open(false);
    // The buttons are found as children of the group and addressed by position, so the order
    // matters: 0 is the participant, 1 the client. The captions are checked first to make a
    // changed order fail here and not in the clicks.
    const QList<QRadioButton*> types = editor.rgContragentType->findChildren<QRadioButton*>();
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0]->text(), QStringLiteral("Участник "));
    EXPECT_EQ(types[1]->text(), QStringLiteral("Клиент"));
    // The click must reach the dataset field at once, without leaving the control or posting the
    // row.
    types[1]->click();
    EXPECT_EQ(participants->FieldByName(QStringLiteral("contragent_type")).AsString(), QStringLiteral("C"));
    open(true);
    types[0]->click();
    EXPECT_EQ(participants->FieldByName(QStringLiteral("contragent_type")).AsString(), QStringLiteral("D"));
    open(false);
    editor.hide();
    participants->Cancel();

    // A stored client opens as one.
    participants->First();
    // The unfinished insert was cancelled above, so the dataset holds only the stored client, and
    // the new editor has to take its state from that row with no click on the type.
    participants->Edit();
    TfrmDirectoryItemTrztContrF client;
    client.SetDataSet(participants.get());
    client.show();
    EXPECT_EQ(client.edINN->isEnabled(), true);
    EXPECT_EQ(client.edFullName->isEnabled(), true);
    client.hide();
}

// OK asks for what the buttons ask for, and takes the participant's name
// from the depository's directory.
TEST_F(ParticipantEditorTest, OkWantsTheRequiredDataAndTakesTheNameFound)
{
    const auto participants = Participants(kCode);
    // The required INN again depends on the type: C without one is refused, D without one and C
    // with one are accepted.
    const struct
    {
        const char* type;
        const char* inn;
        const char* warning;
        bool closed;
    } cases[] = {
        {"C", "", "Введите код клиента", false},
        {"D", "", nullptr, true},
        {"C", "7707083893", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        participants->Append();
        Fill(*participants, kCode, QString::fromLatin1(c.type), QString::fromUtf8(c.inn));
        TfrmDirectoryItemTrztContrF editor;
        editor.SetDataSet(participants.get());
        editor.show();
        TBoxesWithControls boxes;
        ScopedMessageService scope(boxes);
        // Stands for pressing OK. A refused check keeps the window open, so visibility tells
        // whether the editor accepted.
        editor.done(QDialog::Accepted);
        EXPECT_EQ(editor.isVisible(), !c.closed);
        // value(0) gives an empty string for an empty list, so the one comparison covers the
        // warning and also the cases where no box may appear.
        EXPECT_EQ(boxes.Texts().value(0), c.warning ? QString::fromUtf8(c.warning) : QString());
        // The name is filled in only when the editor closes. After a refusal it is still empty, so
        // a rejected OK does not half-change the row.
        EXPECT_EQ(participants->FieldByName(QStringLiteral("short_name")).AsString(),
                  c.closed ? QStringLiteral("Депонент первый") : QString());
        editor.hide();
        participants->Cancel();
    }
}

// Without the key of the write, a participant is found again by its code and
// INN; an INN left empty is stored as none and found so.
TEST(ParticipantLocateKey, FindsTheWrittenRowByItsKeyElseByCodeAndInn)
{
    // Rows 7 and 9 have the same code and no INN, so only the key tells them apart. Row 8 differs
    // by its INN alone.
    auto participants = MakeDataSet({QStringLiteral("trzt_contragent_id"), QStringLiteral("person_code"),
                                     QStringLiteral("inn")},
                                    {{7, kCode, QVariant()}, {8, kCode, QStringLiteral("7707083893")},
                                     {9, kCode, QVariant()}});
    // Key 9 wins over the first match by code. Without a key, an empty INN looks for a null one
    // and stops at the first such row, 7. An INN differing in its last digit finds nothing, rather
    // than falling back to the code.
    const struct
    {
        QVariant id;
        const char* inn;
        int found; // the key of the row found, 0 for none
    } cases[] = {
        {9, "", 9},
        {QVariant(), "", 7},
        {QVariant(), "7707083893", 8},
        {QVariant(), "7707083894", 0},
    };
    for (const auto& c : cases) {
        const TParticipantLocateKey key = ParticipantLocateKey(c.id, kCode, QString::fromLatin1(c.inn));
        // Each search starts from the same row, so the result does not depend on where the case
        // before it stopped.
        participants->First();
        const bool found = participants->Locate(key.fields, key.values);
        // 0 can stand for a failed search because the keys in the data are 7, 8 and 9.
        EXPECT_EQ(found ? participants->FieldByName(QStringLiteral("trzt_contragent_id")).AsInteger() : 0, c.found)
            << c.id.toInt() << " " << c.inn;
    }
}

} // namespace
