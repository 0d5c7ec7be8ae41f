// The editor of the sections of a depo account.
#include "directories/editors/DirectoryItemSection.h"

#include "../editing/EditingTestSupport.h"
#include "DialogAnswers.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "directories/window/ShowDirectory.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Tests the editor of a depo account's sections over a dataset built from literals, whose columns
// are listed here in the order in which the rows give their values. Open builds the dataset and
// the editor and binds them; a test then presses a button or calls a handler and looks at the
// dataset, the recorded messages or the recorded directory requests. The message recorder lives as
// long as the fixture, while the directory hook is installed in SetUp and put back in TearDown.
// Clients and the section type are rows of the database.
const QStringList kSectionFields{QStringLiteral("section_id"),   QStringLiteral("person_code"),
                                 QStringLiteral("account_code"), QStringLiteral("section_code"),
                                 QStringLiteral("section_type"), QStringLiteral("person_id_krvh")};

class SectionEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The type may be there already, and the conflict clause lets the insert pass in that
        // case.
        Exec(QStringLiteral("insert into section_types (section_type, description) values ('37', 'Раздел 37') "
                            "on conflict do nothing"));
        // The lambda holds a pointer to this fixture, so TearDown has to put the previous hook
        // back before the object goes.
        previousHook = SetShowDirectoryHook([this](const TShowDirectoryRequest& r) { opened.push_back(r); });
    }
    void TearDown() override
    {
        // The editor goes first, while the dataset and the database it was given are still there.
        editor.reset();
        SetShowDirectoryHook(previousHook);
        EditingDatabaseTest::TearDown();
    }

    // A client with its own code; its person id.
    int AddClient(const QString& personCode, const QString& selfCode)
    {
        // Takes its text by value, so doubling the apostrophes leaves the caller's string alone:
        // C'1 becomes 'C''1'.
        auto quoted = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
        return Scalar(QStringLiteral("insert into persons (person_code, short_name, is_client, self_code) values "
                                     "(%1, 'Клиент', 'Y', %2) returning person_id")
                          .arg(quoted(personCode), quoted(selfCode)))
            .toInt();
    }

    // The section row as the window holds it.
    TfrmDirectoryItemSection& Open(const std::vector<QVariantList>& rows)
    {
        sections = MakeDataSet(kSectionFields, rows);
        editor = std::make_unique<TfrmDirectoryItemSection>(nullptr, db());
        editor->SetDataSet(sections.get());
        return *editor;
    }
    bool StaysOpen(const std::function<void(TfrmDirectoryItemSection&)>& act, bool* confirmed = nullptr)
    {
        return StaysOpenAfter(*editor, act, confirmed);
    }

    RecordingMessageService messages;
    // Declared after messages and so destroyed before it, because the scope refers to that
    // recorder.
    ScopedMessageService messageScope{messages};
    std::vector<TShowDirectoryRequest> opened;
    TShowDirectoryHook previousHook;
    std::unique_ptr<TKVBClientDataSet> sections;
    // Declared after sections and so destroyed before it, as the editor is handed a plain pointer
    // to that dataset.
    std::unique_ptr<TfrmDirectoryItemSection> editor;
};

TEST_F(SectionEditorTest, OkNeedsTheTypeAndTheSectionCode)
{
    const struct
    {
        const char *type, *code;
        QString warning;
    } cases[] = {
        {"", "37000000000000001", QStringLiteral("Обязательное поле \"Тип раздела\" должно быть заполнено")},
        {"37", "", QStringLiteral("Обязательное поле \"Раздел счета депо\" должно быть заполнено")},
        {"37", "37000000000000001", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        // The code goes fourth and the type fifth, as kSectionFields sets them out; the last
        // value, person_id_krvh, stays null.
        Open({{QStringLiteral("1"), QStringLiteral("TD01"), QStringLiteral("TD0000000011"), QString::fromLatin1(c.code),
               QString::fromLatin1(c.type), QVariant()}});
        // The recorder keeps the messages of earlier cases, so the new one is counted from here.
        const std::size_t before = messages.Messages().size();
        bool confirmed = false;
        // A warning goes with a dialog that stays open and is not confirmed; the complete row must
        // give the opposite on both counts.
        EXPECT_EQ(StaysOpen([](TfrmDirectoryItemSection& d) { d.btOk->click(); }, &confirmed), !c.warning.isEmpty());
        EXPECT_EQ(confirmed, c.warning.isEmpty());
        if (!c.warning.isEmpty()) {
            ASSERT_EQ(messages.Messages().size(), before + 1);
            EXPECT_EQ(messages.Messages().back().text, c.warning);
        }
    }
}

TEST_F(SectionEditorTest, TheBankAccountsAreOpenedForTheSectionOnlyWhenItHasACode)
{
    Open({{QStringLiteral("1"), QStringLiteral("TD'1"), QStringLiteral("TD0000000011"),
           QStringLiteral("37000000000000001"), QStringLiteral("37"), QVariant()}});
    editor->PayOrderAccountsButtonClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].type, dtPayOrderAccounts);
    // Names and values are joined by semicolons in the same order, so they pair off by position:
    // PERSON_CODE with TD'1, SECTION_CODE with 37000000000000001.
    EXPECT_EQ(opened[0].parentField, QStringLiteral("PERSON_CODE;ACCOUNT_CODE;SECTION_CODE"));
    EXPECT_EQ(opened[0].parentValue, QStringLiteral("TD'1;TD0000000011;37000000000000001"));

    sections->Edit();
    // With the code cleared the same call must end in a message, and the number of requests stays
    // at 1 from the first call.
    sections->FieldByName(QStringLiteral("section_code")).Clear();
    editor->PayOrderAccountsButtonClick();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Для заполнения справочника Банковские счета для "
                                                          "ППП\rнеобходимо заполнить поле «Раздел счета депо»"));
}

// The client is looked up by its own code with the code bound: an apostrophe
// in it is a character of the code.
TEST_F(SectionEditorTest, TheKrvhClientIsShownByItsOwnCodeAndChosenByIt)
{
    // The self codes differ from the person codes, so a lookup by the wrong column would find
    // nothing.
    const int first = AddClient(QStringLiteral("TC01"), QStringLiteral("C'1"));
    const int second = AddClient(QStringLiteral("TC02"), QStringLiteral("C'2"));
    EXPECT_EQ(ClientSelfCodeOfPerson(db(), first), QStringLiteral("C'1"));
    EXPECT_EQ(ClientPersonIdOfSelfCode(db(), QStringLiteral("C'2")).toInt(), second);
    // An unknown code must give an invalid QVariant; toInt would turn that into 0, so validity is
    // tested instead.
    EXPECT_FALSE(ClientPersonIdOfSelfCode(db(), QStringLiteral("C'3")).isValid());

    Open({{QStringLiteral("1"), QStringLiteral("TD01"), QStringLiteral("TD0000000011"),
           QStringLiteral("37000000000000001"), QStringLiteral("37"), QString::number(first)}});
    QString shown;
    // Arranged before EditItem, because the text is read while the editor is on show; shown is
    // captured by reference and is still in scope then.
    WhenShown<TfrmDirectoryItemSection>([&](TfrmDirectoryItemSection& d) { shown = d.ceClient->Text(); }, false);
    editor->EditItem();
    EXPECT_EQ(shown, QStringLiteral("C'1"));

    editor->ceClient->SetCodeStr(QStringLiteral("C'2"));
    ASSERT_TRUE(editor->ceClient->Found());
    // Calls the exit handler directly instead of moving the focus; it has to turn the chosen code
    // into the person id and put that in the row.
    editor->ceClientExit();
    EXPECT_EQ(sections->FieldByName(QStringLiteral("person_id_krvh")).AsString(), QString::number(second));
    // isVisibleTo asks whether the panel would show if the editor were shown, so the editor itself
    // need not be on the screen.
    EXPECT_FALSE(editor->pnClient->isVisibleTo(editor.get()));
}

} // namespace
