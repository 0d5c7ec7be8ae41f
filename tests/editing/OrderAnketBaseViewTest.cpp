// The questionnaire base page: the order's questionnaires beside the body,
// the questionnaire editor opened over them, the copies between the
// directory of persons and the order, and the save.
#include "core/Exceptions.h"
#include "core/data/KVBBatchQuery.h"
#include "coreui/ControlUtils.h"
#include "editing/window/AnketRules.h"

#include "OrderAnketTestSupport.h"

#include <QLineEdit>

namespace {

// Exercises the questionnaire rules and page, partly through plain calls without a database and
// partly on orders stored through SQL. The page that OpenPage returns builds its editors so that
// exec runs the stored editorAction, and each test thereby scripts what the user enters and
// whether the dialog ends in OK or Cancel. Questions are answered by a recording message service,
// whose answers have to be queued before the call that asks. Results are read first from the
// page's rows, then from the tables after UpdateEdit, which shows both what the user sees and what
// the save writes.
const QString kName_OrderAnketBaseViewTest = QStringLiteral("NAME");

// An editor action: the row's name set, then OK.
TTestAnketEditor::TAction NameAndOk(const QString& name)
{
    // The name is captured by value because the action runs later, inside the editor's exec, when
    // the caller's temporary string no longer exists.
    return [name](TTestAnketEditor& e) {
        e.Row().FieldByName(kName_OrderAnketBaseViewTest).SetAsString(name);
        return int(QDialog::Accepted);
    };
}

// The page's questionnaire rows as "id:person_c:name", in their order.
QString Shown_OrderAnketBaseViewTest(TfrmOrderAnketBaseView& page)
{
    // Gives one string such as "1:T20P1:Старое,2:T20P2:", so a single comparison covers the number
    // of rows, their order and their contents. No rows give an empty string, and a null name
    // leaves nothing after the second colon.
    QStringList rows;
    TKVBBatchQuery& ankets = page.dsAnkets();
    // Rows are read by number through ValueAt instead of stepping with First and Next, so the
    // helper asks for no cursor move while a test is watching the current row. The three values go
    // into one arg call, which keeps a value that contains "%2" from being filled in again.
    for (int row = 0; row < ankets.RecordCount(); ++row)
        rows << QStringLiteral("%1:%2:%3")
                    .arg(ankets.ValueAt(row, ankets.FieldByName(QStringLiteral("ANKET_ID")).Index()).toString(),
                         ankets.ValueAt(row, ankets.FieldByName(QStringLiteral("PERSON_C")).Index()).toString(),
                         ankets.ValueAt(row, ankets.FieldByName(kName_OrderAnketBaseViewTest).Index()).toString());
    return rows.join(QLatin1Char(','));
}

} // namespace

// Each case is turned into a kind and then back into a letter. The way back drops the clearing
// mark: "J" with "Y" gives atJuriClr, whose letter is again "J".
TEST(AnketRulesTest, KindLetterAndClearingMarkGiveTheQuestionnaireKind)
{
    struct Case
    {
        const char* kind;
        const char* clearing;
        TAnketType type;
        const char* letter;
    };
    // Only "J" leads to a juridical kind here. An empty letter and the unknown "X" both fall to
    // the physical one, so "X" with "Y" becomes atPhysClr and comes back as "I", not as "X".
    const Case cases[] = {
        {"J", "N", atJuri, "J"},    {"I", "N", atPhys, "I"},     {"", "", atPhys, "I"},
        {"J", "Y", atJuriClr, "J"}, {"I", "Y", atPhysClr, "I"},  {"X", "Y", atPhysClr, "I"},
    };
    for (const Case& c : cases) {
        const TAnketType type = AnketKindOf(QString::fromUtf8(c.kind), QString::fromUtf8(c.clearing));
        EXPECT_EQ(type, c.type) << c.kind << c.clearing;
        EXPECT_EQ(AnketTypeLetter(type), QString::fromUtf8(c.letter)) << c.kind << c.clearing;
    }
}

// The check looks at characters alone, so an empty code passes. Whether a code has to be filled in
// is not decided here.
TEST(AnketRulesTest, OnlyTheFormatCharactersPassAsAQuestionnaireCode)
{
    struct Case
    {
        const char* code;
        bool valid;
    };
    // Both letter cases and the listed punctuation pass, while a blank, a slash and an apostrophe
    // do not. "АБВ" is Cyrillic: its first and last letters look like Latin ones but are different
    // characters, so the code is refused.
    const Case cases[] = {{"", true},          {"AB12.,-()+:?", true}, {"ab-09", true},
                          {"AB 12", false},    {"АБВ", false},         {"A/B", false},
                          {"O'NEIL", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidAnketCode(QString::fromUtf8(c.code)), c.valid) << c.code;
}

// The asked role survives only for the receiver KVB000000000. An empty receiver counts as another
// one, so even ptInitiator is replaced by ptSubDeposit.
TEST(AnketRulesTest, EveryReceiverButTheDepositoryMakesTheRoleASubDepository)
{
    EXPECT_EQ(EditorPersonType(QStringLiteral("KVB000000000"), ptClient), ptClient);
    EXPECT_EQ(EditorPersonType(QStringLiteral("DEP000000001"), ptClient), ptSubDeposit);
    EXPECT_EQ(EditorPersonType(QString(), ptInitiator), ptSubDeposit);
}

TEST(OrderAnketBaseViewPlainTest, KindAndRoleMustBeGivenByTheDescendant)
{
    TfrmOrderAnketBaseView page;
    const QString tail = QStringLiteral("\". Функция должна быть переопределена в потомке.");
    // A try block is used because the message text is compared too, and a bare check for the
    // exception type would not notice a wrong method name in it.
    try {
        page.GetPersonType();
        // Reached only when the call returns normally. Without this line a method that stopped
        // throwing would let the test pass without comparing anything.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ошибка при вызове \"TfrmOrderAnketBaseView.GetPersonType") + tail);
    }
    try {
        page.GetAnketType();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ошибка при вызове \"TfrmOrderAnketBaseView.GetAnketType") + tail);
    }
    // Unlike the two calls above, this one does not throw on the base page. It answers null, so a
    // caller has to be ready for a missing editor form.
    EXPECT_EQ(page.GetAnketForm(), nullptr);
}

TEST(OrderAnketBaseViewPlainTest, AQuestionnaireCodeOutsideTheFormatIsRefusedWithItsWarning)
{
    RecordingMessageService messages;
    // The declaration order matters: the page is destroyed first, then the scope, and last the
    // service that the scope refers to.
    ScopedMessageService scope(messages);
    TfrmOrderAnketBaseView page;
    QLineEdit edit;
    edit.setText(QStringLiteral("AB12"));
    EXPECT_TRUE(page.CheckAnketCode(&edit));
    edit.setText(QStringLiteral("AB 12"));
    EXPECT_FALSE(page.CheckAnketCode(&edit));
    // One message after two calls shows that the accepted code raised none. The check is fatal
    // because the first element is read right after it.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Значения поля \"Код анкеты\" может содержать только следующие символы,\r"
                             "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?"));
}

using OrderAnketBaseViewTest = AnketPageTest;

// The page takes its counter from the highest stored id of its own order and raises it by one for
// each insertion. Ids 3 and 7 give a counter of 7, and the next two questionnaires become 8 and 9;
// the gap between 3 and 7 is not filled.
TEST_F(OrderAnketBaseViewTest, NewQuestionnairesContinueAfterTheHighestStoredOfTheDocument)
{
    AddAnket(3, QStringLiteral("T20P3"), QStringLiteral("J"));
    AddAnket(7, QStringLiteral("T20P7"), QStringLiteral("J"));
    // Id 50 belongs to a second order. If the maximum were taken over the whole table, the first
    // new questionnaire would get 51 instead of 8.
    AddAnket(50, QStringLiteral("T20OTHER"), QStringLiteral("J"), {}, {}, AddOrder());
    auto page = OpenPage();
    EXPECT_EQ(page->FAnketID, 7);
    EXPECT_EQ(page->FAnketVersion, 1);
    // Reading the highest id must not count as a change, otherwise an order that was merely opened
    // would look unsaved.
    EXPECT_FALSE(page->IsModified());

    messages.Answer(IDYES); // "Вставить новую анкету <T20N1> в поручение?"
    page->editorAction = NameAndOk(QStringLiteral("Первый"));
    // The returned number is the id of the row the editor worked on, here the newly inserted one.
    EXPECT_EQ(page->OpenAnket(QStringLiteral("T20N1"), atJuri, ptNormal, true), 8);
    messages.Answer(IDYES);
    page->editorAction = NameAndOk(QStringLiteral("Второй"));
    EXPECT_EQ(page->OpenAnket(QStringLiteral("T20N2"), atPhys, ptNormal, true), 9);
    EXPECT_TRUE(page->IsModified());
    // The editor shows the order's code column in its person-code edit.
    EXPECT_EQ(page->lastCodeField, QStringLiteral("PERSON_C"));
    EXPECT_EQ(page->lastVersion, 1);

    // The new rows are looked for in the table only after this call, which also has to reset the
    // modified state checked at the end.
    page->UpdateEdit();
    EXPECT_EQ(StoredAnkets(), QStringLiteral("3:T20P3,7:T20P7,8:T20N1,9:T20N2"));
    // Kind and name are joined into one text, so "J" and "Первый" read "JПервый". The filter
    // leaves out the two seeded rows: they have no name, and joining a null with || gives null.
    EXPECT_EQ(Column(QStringLiteral("select f_or_p || name from ankets where doc_id = %1 and anket_id > 7 "
                                    "order by anket_id")
                         .arg(docId)),
              QStringLiteral("JПервый,IВторой"));
    EXPECT_FALSE(page->IsModified());
}

// With forceNew a second row is appended for the same code, and Cancel removes it and answers 0.
// Without it the stored row itself is edited, and Cancel puts its old values back and answers its
// id, 1. In both cases the page ends with the one original row.
TEST_F(OrderAnketBaseViewTest, CancelRemovesAnAppendedQuestionnaireAndRestoresAnExistingOne)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"), QStringLiteral("name, inn, regist_dat"),
             QStringLiteral("'Старое', '7700000001', timestamp '2001-02-03 00:00:00'"));
    struct Case
    {
        bool forceNew;
        int answer;
        const char* rows;
    };
    // The editor changes the name, the INN and the date, then the user cancels.
    const Case cases[] = {
        {true, 0, "1:T20P1:Старое"},
        {false, 1, "1:T20P1:Старое"},
    };
    for (const Case& c : cases) {
        auto page = OpenPage();
        // Two texts are overwritten and the date is emptied, so the restore has to turn a null
        // back into a value as well as replace one value by another.
        page->editorAction = [](TTestAnketEditor& e) {
            e.Row().FieldByName(kName_OrderAnketBaseViewTest).SetAsString(QStringLiteral("Новое"));
            e.Row().FieldByName(QStringLiteral("inn")).SetAsString(QStringLiteral("7700000002"));
            e.Row().FieldByName(QStringLiteral("regist_dat")).Clear();
            return int(QDialog::Rejected);
        };
        EXPECT_EQ(page->OpenAnket(QStringLiteral("T20P1"), atJuri, ptNormal, c.forceNew), c.answer);
        EXPECT_EQ(page->editorsShown, 1);
        EXPECT_EQ(Shown_OrderAnketBaseViewTest(*page), QString::fromUtf8(c.rows)) << c.forceNew;
        // Saving after Cancel proves that no discarded value is still waiting to be written, which
        // the rows on the page alone could not show.
        page->UpdateEdit();
        // The three columns are joined with ||, so a null in any of them would make the whole
        // result null. One comparison therefore covers the name, the INN and the cleared date.
        EXPECT_EQ(Column(QStringLiteral("select name || ':' || inn || ':' || regist_dat from ankets where doc_id = %1")
                             .arg(docId)),
                  QStringLiteral("Старое:7700000001:2001-02-03 00:00:00")) << c.forceNew;
    }
}

// A read-only page ignores forceNew and the directory: it shows the editor on the row that is
// there and answers that row's id.
TEST_F(OrderAnketBaseViewTest, AReadOnlyDocumentShowsTheEditorAndAddsCopiesAndRestoresNothing)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"), QStringLiteral("name"), QStringLiteral("'Старое'"));
    // The person is in the directory but not in the order, which on an editable page leads to the
    // question about copying. Here no question may appear.
    AddPerson(QStringLiteral("T20P2"), QStringLiteral("J"), QStringLiteral("Из справочника"));
    auto page = OpenPage(true);
    page->editorAction = [](TTestAnketEditor&) { return int(QDialog::Rejected); };

    EXPECT_EQ(page->OpenAnket(QStringLiteral("T20P2"), atPhys, ptNormal, true), 1);

    EXPECT_EQ(page->editorsShown, 1);
    EXPECT_EQ(Shown_OrderAnketBaseViewTest(*page), QStringLiteral("1:T20P1:Старое"));
    // The rows must not be left in an edit or insert state, because a later move or save could
    // then write something for a read-only document.
    EXPECT_EQ(page->dsAnkets().State(), dsBrowse);
    // The counter stays at the stored maximum, so no id was used up for a row that was never
    // added.
    EXPECT_EQ(page->FAnketID, 1);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(page->IsModified());
}

TEST_F(OrderAnketBaseViewTest, TheReceiverDecidesTheRoleTheEditorGets)
{
    struct Case
    {
        const char* receiver;
        TAnketPersonType asked;
        TAnketPersonType given;
    };
    const Case cases[] = {{"KVB000000000", ptClient, ptClient}, {"DEP000000001", ptClient, ptSubDeposit}};
    for (const Case& c : cases) {
        // The receiver reaches the page through its parameters when it is opened, so each case
        // needs a page of its own.
        auto page = OpenPage(false, QString::fromUtf8(c.receiver));
        // No action is set, so the editor ends as cancelled. The role and kind are still known,
        // because the test page records them before it runs an action.
        page->OpenAnket(QString(), atPhysClr, c.asked, false);
        EXPECT_EQ(page->lastRole, c.given) << c.receiver;
        // The receiver changes the role only; the asked kind passes through untouched.
        EXPECT_EQ(page->lastKind, atPhysClr) << c.receiver;
    }
}

// Each case starts from a row that already holds a name and an INN, then opens it under another
// code. Three outcomes can be told apart: the directory's values were copied, the row was emptied
// for a new questionnaire, or after a refusal the old values stayed.
TEST_F(OrderAnketBaseViewTest, ThePersonsDirectoryIsCopiedIntoTheOrderOnlyWithConsent)
{
    AddPerson(QStringLiteral("T20J"), QStringLiteral("J"), QStringLiteral("Юрлицо"),
              QStringLiteral("inn, client_law, clr_client_member"), QStringLiteral("'7700000001', 'LAW1', 'N'"));
    AddPerson(QStringLiteral("T20I"), QStringLiteral("I"), QStringLiteral("Физлицо"));
    // A person without a kind is treated as if absent: the question offers a new questionnaire,
    // and the name "Без типа" is not copied.
    AddPerson(QStringLiteral("T20E"), QString(), QStringLiteral("Без типа"));
    struct Case
    {
        const char* code;
        TAnketType type;
        int answer; // 0: no question expected
        const char* question;
        const char* name; // the row's name afterwards
        const char* inn;
        const char* law;
    };
    // For kinds that are not clearing ones, consent copies the name and INN but leaves client_law
    // empty; atJuriClr takes "LAW1" as well. When the directory's kind differs from the asked one,
    // the same question is asked with a warning in front of it.
    const Case cases[] = {
        {"T20J", atJuri, IDYES, "Копировать анкету <T20J> из справочника в поручение?", "Юрлицо", "7700000001", ""},
        {"T20J", atPhys, IDYES,
         "Анкета <T20J> в справочнике имеет другой тип!\rКопировать анкету <T20J> из справочника в поручение?",
         "Юрлицо", "7700000001", ""},
        {"T20J", atJuri, IDNO, "Копировать анкету <T20J> из справочника в поручение?", "Было", "7799999999", ""},
        // A clearing client's questionnaire is taken whole without asking.
        {"T20J", atJuriClr, 0, "", "Юрлицо", "7700000001", "LAW1"},
        {"T20NONE", atJuri, IDYES, "Вставить новую анкету <T20NONE> в поручение?", "", "", ""},
        {"T20E", atPhys, IDYES, "Вставить новую анкету <T20E> в поручение?", "", "", ""},
        {"T20NONE", atJuri, IDNO, "Вставить новую анкету <T20NONE> в поручение?", "Было", "7799999999", ""},
        {"T20NONE", atPhysClr, 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        // The service keeps its messages through the whole loop, so the count taken here separates
        // this case's questions from those of earlier ones.
        const size_t before = messages.Messages().size();
        auto page = OpenPage();
        // The row is prepared directly, before any editor is opened, so that the values written
        // next are there when OpenAnket decides what to replace.
        ASSERT_TRUE(page->PrepareAnketRow(true));
        TKVBBatchQuery& ankets = page->dsAnkets();
        ankets.FieldByName(kName_OrderAnketBaseViewTest).SetAsString(QStringLiteral("Было"));
        ankets.FieldByName(QStringLiteral("inn")).SetAsString(QStringLiteral("7799999999"));
        // Zero means that no question is expected, and then nothing is queued. An unexpected
        // question still shows up in the comparison of texts below.
        if (c.answer)
            messages.Answer(c.answer);
        QString name, inn, law, code;
        // The values are read inside the action because copying or emptying has to be finished
        // before the user sees the editor. Reading them after OpenAnket would not show that order.
        page->editorAction = [&](TTestAnketEditor& e) {
            name = e.Row().FieldByName(kName_OrderAnketBaseViewTest).AsString();
            inn = e.Row().FieldByName(QStringLiteral("inn")).AsString();
            law = e.Row().FieldByName(QStringLiteral("client_law")).AsString();
            code = e.Row().FieldByName(QStringLiteral("PERSON_C")).AsString();
            return int(QDialog::Accepted);
        };
        page->OpenAnket(QString::fromUtf8(c.code), c.type, ptNormal, false);
        const std::string label = (QString::fromUtf8(c.code) + QString::number(c.type) + QString::number(c.answer)).toStdString();
        const QStringList asked = MessageTexts().mid(int(before));
        // For a case without a question the expected list is empty, so a needless question fails
        // the test just as a missing or differently worded one does.
        EXPECT_EQ(asked, c.answer ? QStringList{QString::fromUtf8(c.question)} : QStringList{}) << label;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << label;
        EXPECT_EQ(inn, QString::fromUtf8(c.inn)) << label;
        EXPECT_EQ(law, QString::fromUtf8(c.law)) << label;
        // The questionnaire names the person and its kind whatever was answered.
        EXPECT_EQ(code, QString::fromUtf8(c.code)) << label;
        // The kind comes from the call, not from the directory. T20J is stored there as "J", but
        // opened as atPhys its row gets "I", even though the name and INN were copied.
        EXPECT_EQ(ankets.FieldByName(QStringLiteral("F_OR_P")).AsString(), AnketTypeLetter(c.type)) << label;
    }
}

// The code passes through the directory lookup, the question and the save. An apostrophe pasted
// into a statement unquoted would end the literal early at "O".
TEST_F(OrderAnketBaseViewTest, APersonCodeWithAnApostropheIsLookedUpAsData)
{
    AddPerson(QStringLiteral("O'T20"), QStringLiteral("J"), QStringLiteral("С апострофом"));
    auto page = OpenPage();
    messages.Answer(IDYES);
    page->editorAction = [](TTestAnketEditor&) { return int(QDialog::Accepted); };
    EXPECT_EQ(page->OpenAnket(QStringLiteral("O'T20"), atJuri, ptNormal, true), 1);
    // The user sees the code with a single apostrophe; doubling it for SQL must not leak into the
    // text.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Копировать анкету <O'T20> из справочника в поручение?")});
    page->UpdateEdit();
    EXPECT_EQ(Column(QStringLiteral("select person_c || ':' || name from ankets where doc_id = %1").arg(docId)),
              QStringLiteral("O'T20:С апострофом"));
}

// Each row is stored with columns of both kinds filled. The save keeps those of the row's own kind
// and sets the others to null: row 1 loses the document columns, row 2 the Latin name, licence and
// SWIFT.
TEST_F(OrderAnketBaseViewTest, SavingEmptiesTheOtherKindsColumnsWithNulls)
{
    AddAnket(1, QStringLiteral("T20J"), QStringLiteral("J"),
             QStringLiteral("latin_name, license_d, docum_ser, rat_o_date, who_r_out"),
             QStringLiteral("'LATIN', timestamp '2010-01-01 00:00:00', '4500', timestamp '2011-01-01 00:00:00', "
                            "'ОВД'"));
    AddAnket(2, QStringLiteral("T20I"), QStringLiteral("I"),
             QStringLiteral("latin_name, license_d, license_n, swift, docum_ser, rat_o_date"),
             QStringLiteral("'LATIN', timestamp '2010-01-01 00:00:00', 'L-1', 'SWIFTXXX', '4500', "
                            "timestamp '2011-01-01 00:00:00'"));
    // A clearing client of kind "I" follows the same rule as a plain one: license_d is emptied and
    // rat_o_date stays.
    AddAnket(3, QStringLiteral("T20C"), QStringLiteral("I"),
             QStringLiteral("clr_client_member, license_d, rat_o_date"),
             QStringLiteral("'Y', timestamp '2010-01-01 00:00:00', timestamp '2011-01-01 00:00:00'"));
    auto page = OpenPage();
    // Nothing was edited on the page, so the emptying belongs to the save itself and does not
    // depend on a change made by the user.
    page->UpdateEdit();
    // Each null becomes "-" because concat_ws skips nulls, which would shift the later columns. It
    // also tells null from an empty text, which would leave nothing between two bars.
    const QString row = QStringLiteral(
        "select concat_ws('|', anket_id, coalesce(latin_name, '-'), coalesce(license_d::text, '-'), "
        "coalesce(license_n, '-'), coalesce(swift, '-'), coalesce(docum_ser, '-'), coalesce(rat_o_date::text, '-'), "
        "coalesce(who_r_out, '-')) from ankets where doc_id = %1 order by anket_id");
    EXPECT_EQ(Column(row.arg(docId)),
              QStringLiteral("1|LATIN|2010-01-01 00:00:00|-|-|-|-|-,"
                             "2|-|-|-|-|4500|2011-01-01 00:00:00|-,"
                             "3|-|-|-|-|-|2011-01-01 00:00:00|-"));
    EXPECT_TRUE(messages.Messages().empty());
}

// The save compares the order's questionnaires with the directory and asks about each person found
// there whose data differ. A code missing from the directory brings no question and creates no
// person.
TEST_F(OrderAnketBaseViewTest, SavingOffersChangedQuestionnairesToTheDirectoryAndAddsNoPerson)
{
    AddPerson(QStringLiteral("T20J"), QStringLiteral("J"), QStringLiteral("Старое"));
    // This person is "J" in the directory and "I" in the order, so agreeing to the copy leads to a
    // second question about the differing kinds.
    AddPerson(QStringLiteral("T20I"), QStringLiteral("J"), QStringLiteral("Старое"));
    AddAnket(1, QStringLiteral("T20J"), QStringLiteral("J"), QStringLiteral("name"), QStringLiteral("'Новое'"));
    AddAnket(2, QStringLiteral("T20I"), QStringLiteral("I"), QStringLiteral("name"), QStringLiteral("'Новое'"));
    AddAnket(3, QStringLiteral("T20ABSENT"), QStringLiteral("J"), QStringLiteral("name"), QStringLiteral("'Новое'"));
    struct Case
    {
        // Answers are used up in the order of the questions: the copy of T20J, the copy of T20I,
        // then the differing kind of T20I.
        std::vector<int> answers;
        QStringList asked;
        const char* names; // T20I, T20J in the directory afterwards
    };
    const QString copyJ = QStringLiteral("Копировать анкету <T20J> из поручения в справочник ?");
    const QString copyI = QStringLiteral("Копировать анкету <T20I> из поручения в справочник ?");
    const QString differs = QStringLiteral("Анкета <T20I> в поручении и в справочнике имеет разный тип! Копируем?");
    const Case cases[] = {
        {{IDYES, IDYES, IDYES}, {copyJ, copyI, differs}, "I:Новое,J:Новое"},
        {{IDNO, IDYES, IDNO}, {copyJ, copyI, differs}, "J:Старое,J:Старое"},
    };
    int inn = 7700000003;
    for (const Case& c : cases) {
        // The first case overwrites both persons in the directory, so they are put back before
        // each pass; otherwise the second would find nothing different to ask about.
        Exec(QStringLiteral("update persons set name = 'Старое', f_or_p = 'J' where person_code in ('T20J', 'T20I')"));
        const size_t before = messages.Messages().size();
        auto page = OpenPage();
        // A change the order has not saved yet.
        page->dsAnkets().Last();
        page->dsAnkets().Edit();
        page->dsAnkets().FieldByName(QStringLiteral("inn")).SetAsString(QString::number(inn++));
        for (int answer : c.answers)
            messages.Answer(answer);
        page->UpdateEdit();
        // The unsaved change is on the third row, yet the questions concern the first two, whose
        // names differ from the directory's.
        EXPECT_EQ(MessageTexts().mid(int(before)), c.asked);
        // Sorting by code puts T20I before T20J. In the second case T20J is refused at once and
        // T20I at the second question, so both stay "J:Старое".
        EXPECT_EQ(Column(QStringLiteral("select f_or_p || ':' || name from persons where person_code in ('T20J', "
                                        "'T20I') order by person_code")),
                  QString::fromUtf8(c.names));
        // The save goes through the questionnaires but has to leave the user on the row that was
        // current before it, here the last one.
        EXPECT_EQ(page->dsAnkets().FieldByName(QStringLiteral("ANKET_ID")).AsInteger(), 3);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from persons where person_code = 'T20ABSENT'")).toInt(), 0);
}

// OpenAnketThis runs the check without exec. The test editor's check adds its error and returns
// false, which the page answers with -1, while the row stays as it was.
TEST_F(OrderAnketBaseViewTest, TheHeadlessCheckRunsTheEditorsOwnCheckWithoutShowingIt)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"));
    auto page = OpenPage();
    EXPECT_EQ(page->OpenAnketThis(QStringLiteral("T20P1"), atJuri, ptInitiator), -1);
    EXPECT_EQ(page->editorsShown, 0);
    EXPECT_EQ(page->editorsChecked, 1);
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("Ошибка анкеты @-1")});
    EXPECT_EQ(Shown_OrderAnketBaseViewTest(*page), QStringLiteral("1:T20P1:"));
}

// Changes confirmed with OK are still only the page's own. CancelEdit takes back both the renamed
// stored row and the appended one.
TEST_F(OrderAnketBaseViewTest, CancelEditDropsEveryQuestionnaireChange)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"), QStringLiteral("name"), QStringLiteral("'Старое'"));
    auto page = OpenPage();
    page->editorAction = NameAndOk(QStringLiteral("Новое"));
    page->OpenAnket(QStringLiteral("T20P1"), atJuri, ptNormal, false);
    // Only the second call needs an answer: the first opens a questionnaire the order already has,
    // the second inserts a new one.
    messages.Answer(IDYES);
    page->OpenAnket(QStringLiteral("T20P2"), atJuri, ptNormal, true);
    EXPECT_TRUE(page->IsModified());
    page->CancelEdit();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Shown_OrderAnketBaseViewTest(*page), QStringLiteral("1:T20P1:Старое"));
    // A save after the cancel must find nothing left to write, so the table still holds the single
    // original row.
    page->UpdateEdit();
    EXPECT_EQ(StoredAnkets(), QStringLiteral("1:T20P1"));
}

// The base page itself is used here, because the test page overrides the method that makes the
// editors and would hide the real ones. The parameters that OpenPage normally sets are therefore
// given by hand.
TEST_F(OrderAnketBaseViewTest, ThePageMakesTheEditorOfTheKindWhenNoneIsGiven)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"));
    params.SetPBNI(QStringLiteral("DocID"), docId);
    params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
    TfrmOrderAnketBaseView page;
    page.DocParamStore = &params;
    page.OpenBodyOrder(docId);
    for (TAnketType kind : {atJuri, atPhys, atJuriClr, atPhysClr}) {
        // The caller owns the editor, so each one is destroyed at the end of its pass, before the
        // next kind is made.
        std::unique_ptr<TfrmDirectoryItemAnketa> editor = page.CreateAnketForm(kind, ptInitiator);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->PersonType(), ptInitiator);
        // The order keeps the person's code in its own column.
        const auto* code = dynamic_cast<const IDataControl*>(editor->findChild<QWidget*>(QStringLiteral("DBEdit29")));
        ASSERT_NE(code, nullptr) << kind;
        EXPECT_EQ(code->DataField(), QStringLiteral("PERSON_C")) << kind;
    }
    // The real editor's check refuses this nearly empty questionnaire, and the page must report
    // that without adding a row.
    EXPECT_EQ(page.OpenAnketThis(QStringLiteral("T20P1"), atJuri, ptNormal), -1);
    EXPECT_EQ(page.dsAnkets().RecordCount(), 1);
}
