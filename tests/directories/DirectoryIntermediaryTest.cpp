// The intermediary editor: choosing the deponent it is tied to, its checks
// against the deponents, its key, and what it saves, on the real tables.
#include "directories/editors/DirectoryIntermediary.h"
#include "directories/editors/DirectoryIntermediaryRules.h"

#include "../editing/CheckResultsSupport.h"
#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/AnketaForms.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only the first line of the message; the list of findings follows after a line break, which is
// why it is compared with what Shown returns.
const QString kErrorsFound =
    QStringLiteral("При проверке обнаружены ошибки, без устранения которых документ может быть не принят к исполнению.");
const QString kMismatch = QStringLiteral("При указании кода КВБ, код КВБ должен соответствовать коду посредника");

TEST(IntermediaryRules, WhatChoosingADeponentDoes)
{
    // A deponent that isn't found is Unknown whatever the codes are. For one that is found, an
    // empty or blank intermediary code means Fill and an identical code Keep. Any other code means
    // Ask, even if it differs only in letter case, as "zq1" does from "ZQ1".
    const struct
    {
        bool found;
        const char* intmCode;
        const char* depoCode;
        TDeponentChoice choice;
    } cases[] = {
        {false, "", "ZQ1", TDeponentChoice::Unknown},   {false, "OLD", "ZQ1", TDeponentChoice::Unknown},
        {true, "", "ZQ1", TDeponentChoice::Fill},       {true, "  ", "ZQ1", TDeponentChoice::Fill},
        {true, "OLD", "ZQ1", TDeponentChoice::Ask},     {true, "zq1", "ZQ1", TDeponentChoice::Ask},
        {true, "ZQ1", "ZQ1", TDeponentChoice::Keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseDeponent(c.found, QString::fromLatin1(c.intmCode), QString::fromLatin1(c.depoCode)), c.choice)
            << c.found << " '" << c.intmCode << "' '" << c.depoCode << "'";
    EXPECT_EQ(IntermediaryInnMaxLength(QStringLiteral("J")), 10);
    EXPECT_EQ(IntermediaryInnMaxLength(QStringLiteral("I")), 12);
    EXPECT_EQ(IntermediaryInnMaxLength(QString()), 12);
}

TEST(IntermediaryRules, FindingsOfTheCodeAgainstTheDeponents)
{
    const QString notRegistered = QStringLiteral("Посредник \"A1 - Посредник\" с таким кодом не зарегистрирован в КВБ");
    // An empty code gives no finding even beside a deponent's code, and an empty deponent's code
    // can't mismatch. When both findings apply, the unregistered code comes before the mismatch.
    const struct
    {
        const char* code;
        const char* depoCode;
        bool codeIsDeponent;
        QStringList texts;
    } cases[] = {
        {"", "", false, {}},
        {"", "D1", false, {}},
        {"A1", "", true, {}},
        {"A1", "A1", true, {}},
        {"A1", "", false, {notRegistered}},
        {"A1", "D1", true, {kMismatch}},
        {"A1", "D1", false, {notRegistered, kMismatch}},
    };
    for (const auto& c : cases) {
        const auto findings = IntermediaryFindings(QString::fromLatin1(c.code), QStringLiteral("Посредник"),
                                                   QString::fromLatin1(c.depoCode), c.codeIsDeponent);
        QStringList texts;
        for (const TIntermediaryFinding& f : findings) {
            texts << f.text;
            // The mismatch is an error on both codes, the unknown code a warning on its own.
            EXPECT_EQ(f.type, f.text == kMismatch ? etError : etWarning);
            EXPECT_TRUE(f.onCode);
            EXPECT_EQ(f.onDepoCode, f.text == kMismatch);
        }
        EXPECT_EQ(texts, c.texts) << c.code << " / " << c.depoCode;
    }
}

// Runs the editor on a query over the real intermediaries table, with messages recorded and
// answered by the test. A test positions or appends a row, binds the editor to it, and to save it
// calls Post and then UpdateBatch before reading the table back.
class IntermediaryEditorDb : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts would run on a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, f_or_p, inn, ogrn_code, is_deponent) values "
            "('ZQDEP1', 'Депонент \"Юр\"', 'J', '7701234567', '1027700000001', 'Y'), "
            "('ZQDEP2', 'Депонент Физ', 'I', '770123456789', '3047700000002', 'Y'), "
            "('ZQ''DEP3', 'Депонент с кавычкой', 'J', '7709999999', '1027700000003', 'Y'), "
            "('ZQNOTDEP', 'Не депонент', 'J', '7700000000', '1027700000009', 'N')"));
        // OLD1 starts without a deponent's code, and its own code belongs to none of the persons
        // above.
        Exec(QStringLiteral("insert into intermediaries (intm_code, intm_name, intm_inn, intm_ogrn) "
                            "values ('OLD1', 'Старый посредник', '7700000001', '1020000000001')"));
        rows = std::make_unique<TKVBBatchQuery>(db());
        rows->SetSQLText(QStringLiteral("select * from intermediaries"));
        rows->Open();
    }

    void TearDown() override
    {
        // The query was created on the connection from db(), so it is released before the base
        // class takes its turn.
        rows.reset();
        EditingDatabaseTest::TearDown();
    }

    // Reads the row the query stands on, including values that are not yet posted.
    QString Field(const char* name) const { return rows->FieldByName(QString::fromLatin1(name)).AsString(); }

    // The user types the code into the deponent edit and leaves it.
    static void ChooseDeponent(TfrmDirectoryIntermediary& editor, const QString& code)
    {
        // The focus events are sent directly, so the helper doesn't depend on the platform giving
        // the window real focus. The text is set between them, as it would be by typing.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(editor.ceDepoCode->Edit(), &in);
        editor.ceDepoCode->Edit()->setText(code);
        // sendEvent returns only after the event is handled, so the choice, with any question it
        // raises, is complete when this helper returns.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(editor.ceDepoCode->Edit(), &out);
    }

    // The first line of each message shown (the error list follows its question).
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& message : messages.Messages())
            texts << message.text.section(QLatin1Char('\n'), 0, 0);
        return texts;
    }

    // Declared before the scoped service, which is built on it; members are destroyed in reverse
    // order, so the recorder outlives its user.
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
    std::unique_ptr<TKVBBatchQuery> rows;
};

TEST_F(IntermediaryEditorDb, ChoosingADeponentForANewIntermediaryFillsItWithoutAsking)
{
    // The row is appended before the editor is bound, so the editor starts on an empty code, the
    // case in which a deponent's data is taken over without a question.
    rows->Append();
    TfrmDirectoryIntermediary editor(nullptr, db());
    editor.SetDataSet(rows.get());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Посредники"));
    EXPECT_FALSE(editor.btAnket->isEnabled());
    editor.show();

    ChooseDeponent(editor, QStringLiteral("ZQDEP1"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Field("intm_depo_code"), QStringLiteral("ZQDEP1"));
    EXPECT_EQ(Field("intm_code"), QStringLiteral("ZQDEP1"));
    EXPECT_EQ(Field("intm_name"), QStringLiteral("Депонент \"Юр\""));
    EXPECT_EQ(Field("intm_inn"), QStringLiteral("7701234567"));
    EXPECT_EQ(Field("intm_ogrn"), QStringLiteral("1027700000001"));
    EXPECT_EQ(editor.edCode->text(), QStringLiteral("ZQDEP1"));
    EXPECT_EQ(editor.edDepoName->text(), QStringLiteral("Депонент \"Юр\""));
    // ZQDEP1 is of kind J, so the INN edit now accepts 10 characters.
    EXPECT_EQ(editor.edInn->maxLength(), 10);
    EXPECT_TRUE(editor.btAnket->isEnabled());

    // The saved intermediary carries the deponent's data.
    editor.btOk->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Accepting the editor is followed by Post and UpdateBatch here; the select below then reads
    // the table, not the query's rows.
    rows->Post();
    editor.UpdateBatch(rows.get());
    // Joining the columns checks them in one comparison; a null in any of them would make the
    // whole text null and fail it.
    EXPECT_EQ(Scalar(QStringLiteral("select intm_name || '|' || intm_inn || '|' || intm_ogrn || '|' || intm_depo_code "
                                    "from intermediaries where intm_code = 'ZQDEP1'")),
              QVariant(QStringLiteral("Депонент \"Юр\"|7701234567|1027700000001|ZQDEP1")));
}

// Another deponent for an intermediary of its own code asks first: No keeps
// the intermediary's data with the deponent's code beside it, and saving then
// reports the mismatch (and may go on); Yes takes the deponent's data.
TEST_F(IntermediaryEditorDb, AnotherDeponentAsksBeforeOverwriting)
{
    const QString question = QStringLiteral("Вы хотите обновить Код посредника \"OLD1\", значением \"ZQDEP2\"?");
    // Yes comes first and is cancelled at the end of its pass, so OLD1 is still unchanged when the
    // No pass looks it up. The No pass saves the row and therefore has to be last.
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QStringLiteral("OLD1")));
        rows->Edit();
        TfrmDirectoryIntermediary editor(nullptr, db());
        editor.SetDataSet(rows.get());
        editor.show();
        // The recorder keeps the messages of both passes, so only those added after this point are
        // compared.
        const qsizetype before = messages.Texts().size();
        // The answer has to be set beforehand, because the question is asked while ChooseDeponent
        // is still running.
        messages.Answer(answer);
        ChooseDeponent(editor, QStringLiteral("ZQDEP2"));
        ASSERT_EQ(messages.Texts().mid(before), QStringList{question});
        EXPECT_EQ(messages.Messages().back().kind, TMessageKind::YesNo);
        // The deponent's code is stored after either answer; the question decides only about the
        // intermediary's own data.
        EXPECT_EQ(Field("intm_depo_code"), QStringLiteral("ZQDEP2"));
        EXPECT_TRUE(editor.btAnket->isEnabled());
        if (answer == IDYES) {
            EXPECT_EQ(Field("intm_code"), QStringLiteral("ZQDEP2"));
            EXPECT_EQ(Field("intm_name"), QStringLiteral("Депонент Физ"));
            EXPECT_EQ(Field("intm_inn"), QStringLiteral("770123456789"));
            EXPECT_EQ(Field("intm_ogrn"), QStringLiteral("3047700000002"));
            EXPECT_EQ(editor.edInn->maxLength(), 12);
            OrderSyntaxChecker().BeginChecking();
            // Both codes are now ZQDEP2, a registered deponent, so neither the warning nor the
            // mismatch arises.
            EXPECT_TRUE(editor.SyntaxCheck());
            // Drops the values taken from ZQDEP2, so that the next pass finds OLD1 again.
            rows->Cancel();
            continue;
        }
        EXPECT_EQ(Field("intm_code"), QStringLiteral("OLD1"));
        EXPECT_EQ(Field("intm_name"), QStringLiteral("Старый посредник"));
        EXPECT_EQ(Field("intm_inn"), QStringLiteral("7700000001"));

        // Leaving the edit again with the same code asks nothing more.
        ChooseDeponent(editor, QStringLiteral("ZQDEP2"));
        EXPECT_EQ(messages.Texts().size(), before + 1);

        OrderSyntaxChecker().BeginChecking();
        // OLD1 is no deponent's code, which gives the warning, and it differs from ZQDEP2, which
        // gives the error. The order is that of the findings: index 0 is the warning, index 1 the
        // mismatch.
        EXPECT_FALSE(editor.SyntaxCheck());
        EXPECT_EQ(ReportedDescriptions(),
                  QStringList({QStringLiteral("Посредник \"OLD1 - Старый посредник\" с таким кодом не зарегистрирован в КВБ"),
                               kMismatch}));
        const auto* mismatch = dynamic_cast<const TDefaultErrorInfo*>(&ReportedAt(1));
        ASSERT_NE(mismatch, nullptr);
        // Fatal, since the two controls are read by index next. The deponent edit comes first and
        // the code edit second.
        ASSERT_EQ(mismatch->ResponsibleControls().size(), 2);
        EXPECT_EQ(mismatch->ResponsibleControls().at(0).data(), editor.ceDepoCode);
        EXPECT_EQ(mismatch->ResponsibleControls().at(1).data(), editor.edCode);
        EXPECT_EQ(ReportedAt(1).ErrorType(), etError);
        EXPECT_EQ(FirstControlOf(ReportedAt(0)), editor.edCode);
        EXPECT_EQ(ReportedAt(0).ErrorType(), etWarning);

        // The user goes on past the list and the row is saved as it stands.
        messages.Answer(IDNO);
        editor.btOk->click();
        EXPECT_EQ(Shown().last(), kErrorsFound);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        rows->Post();
        editor.UpdateBatch(rows.get());
        EXPECT_EQ(Scalar(QStringLiteral("select intm_depo_code from intermediaries where intm_code = 'OLD1'")),
                  QVariant(QStringLiteral("ZQDEP2")));
    }
}

// The deponent's own code asks nothing and changes nothing; an unknown code
// turns the questionnaire off and fills nothing.
TEST_F(IntermediaryEditorDb, TheSameOrAnUnknownDeponentFillsNothing)
{
    // The name and INN differ from those of the person ZQDEP1, so a takeover of the deponent's
    // data would show.
    Exec(QStringLiteral("insert into intermediaries (intm_code, intm_name, intm_inn) "
                        "values ('ZQDEP1', 'Своё имя', '7711111111')"));
    // The row was inserted past the query, which has to be reopened to hold it.
    rows->Close();
    rows->Open();
    // ZQDEP1 equals the row's own code and is kept. ZQNOTDEP exists among the persons but has
    // is_deponent 'N', so it counts as unknown just like ZQNONE, which doesn't exist.
    const struct
    {
        const char* code;
        bool anket;
    } cases[] = {{"ZQDEP1", true}, {"ZQNOTDEP", false}, {"ZQNONE", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QStringLiteral("ZQDEP1")));
        rows->Edit();
        TfrmDirectoryIntermediary editor(nullptr, db());
        editor.SetDataSet(rows.get());
        editor.show();
        ChooseDeponent(editor, QString::fromLatin1(c.code));
        EXPECT_TRUE(messages.Texts().isEmpty()) << c.code;
        EXPECT_EQ(Field("intm_name"), QStringLiteral("Своё имя")) << c.code;
        EXPECT_EQ(Field("intm_inn"), QStringLiteral("7711111111")) << c.code;
        EXPECT_EQ(editor.btAnket->isEnabled(), c.anket) << c.code;
        // Undoes the typed deponent's code, so each case starts from the stored row.
        rows->Cancel();
    }
}

// A code that is no deponent's only warns: the user may save it from the list.
TEST_F(IntermediaryEditorDb, ACodeThatIsNoDeponentsOnlyWarns)
{
    rows->Append();
    rows->FieldByName(QStringLiteral("intm_code")).SetAsString(QStringLiteral("ZQ'P1"));
    rows->FieldByName(QStringLiteral("intm_name")).SetAsString(QStringLiteral("Посредник"));
    TfrmDirectoryIntermediary editor(nullptr, db());
    editor.SetDataSet(rows.get());
    // An empty text means there is nothing to refuse: an unregistered code is left to the
    // findings, which the user may pass over.
    EXPECT_EQ(editor.ValidCheck(), QString());
    editor.show();
    // First the user corrects; then goes on.
    messages.Answer(IDYES);
    editor.btOk->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(ReportedDescriptions(),
              QStringList{QStringLiteral("Посредник \"ZQ'P1 - Посредник\" с таким кодом не зарегистрирован в КВБ")});
    EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etWarning);
    messages.Answer(IDNO);
    editor.btOk->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(Shown(), QStringList({kErrorsFound, kErrorsFound}));
    rows->Post();
    editor.UpdateBatch(rows.get());
    EXPECT_EQ(Scalar(QStringLiteral("select intm_name from intermediaries where intm_code = 'ZQ''P1'")),
              QVariant(QStringLiteral("Посредник")));
    // The error list window is released through the checker, since closing the editor is not what
    // frees it.
    OrderSyntaxChecker().FreeErrorListWindow();
}

// Two intermediaries of one code cannot be saved, whatever the letter case
// and even with an apostrophe in the code; an empty code is refused as required.
TEST_F(IntermediaryEditorDb, TwoIntermediariesWithTheSameCodeCannotBeSaved)
{
    Exec(QStringLiteral("insert into intermediaries (intm_code, intm_name) values ('ZQ''I1', 'Первый')"));
    rows->Close();
    rows->Open();
    // Taken before the append, to show later that cancelling removes the new row completely.
    const int stored = rows->RecordCount();
    rows->Append();
    rows->FieldByName(QStringLiteral("intm_name")).SetAsString(QStringLiteral("Второй"));
    TfrmDirectoryIntermediary editor(nullptr, db());
    editor.SetDataSet(rows.get());
    // Letter case is ignored in the comparison, but the refusal quotes the code as typed. The code
    // is a QVariant so that a null can be set as well as a text.
    const struct
    {
        QVariant code;
        QString refusal;
    } cases[] = {
        {QStringLiteral("ZQ'I1"), QStringLiteral("Посредник с таким кодом \"ZQ'I1\" в системе присутствует\r")},
        {QStringLiteral("zq'i1"), QStringLiteral("Посредник с таким кодом \"zq'i1\" в системе присутствует\r")},
        {QStringLiteral("ZQ'I2"), QString()},
        {QVariant(), QStringLiteral("Обязательное поле «Код посредника» должно быть заполнено\r")},
        // A filter over the code would take the apostrophe for the end of the text.
        {QStringLiteral("' or ''='"), QString()},
    };
    for (const auto& c : cases) {
        rows->FieldByName(QStringLiteral("intm_code")).SetValue(c.code);
        // Only a refusal that begins with "Посредник" is about a duplicate. The null code still
        // counts as unique and is refused by ValidCheck as a missing required field.
        EXPECT_EQ(editor.IsKeyUnique(), !c.refusal.startsWith(QStringLiteral("Посредник"))) << c.code.toString().toStdString();
        EXPECT_EQ(editor.ValidCheck(), c.refusal) << c.code.toString().toStdString();
    }
    // The check leaves the new row pending as it was: the window still
    // cancels it whole when the user gives up.
    EXPECT_EQ(rows->State(), dsInsert);

    rows->FieldByName(QStringLiteral("intm_code")).SetAsString(QStringLiteral("zq'i1"));
    editor.show();
    // The code zq'i1 is no deponent's either, yet the refusal is the only message: a duplicate
    // stops the saving without the question that lets the user go on.
    editor.btOk->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Невозможно сохранить изменения - \r"
                                                           "Посредник с таким кодом \"zq'i1\" в системе присутствует\r")});
    // The row being edited is the only one of its code.
    rows->Cancel();
    EXPECT_EQ(rows->RecordCount(), stored);
    ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QStringLiteral("ZQ'I1")));
    rows->Edit();
    // The row under edit is not compared with itself; otherwise no existing intermediary could be
    // saved under its own code.
    EXPECT_TRUE(editor.IsKeyUnique());
    rows->Cancel();
}

// The code and the name are required, under their labels' captions.
TEST_F(IntermediaryEditorDb, TheCodeAndTheNameAreRequired)
{
    rows->Append();
    TfrmDirectoryIntermediary editor(nullptr, db());
    editor.SetDataSet(rows.get());
    editor.show();
    // The two sides are compared as truth values: the code and name edits must have the required
    // colour, and the INN edit must not.
    for (TkvbDBEdit* edit : {editor.edCode, editor.edName, editor.edInn})
        EXPECT_EQ(edit->palette().color(QPalette::Base) == RequiredFieldColour(), edit != editor.edInn)
            << edit->objectName().toStdString();
    // An empty code is reported only as missing; no warning about an unregistered code is added to
    // it.
    EXPECT_FALSE(editor.SyntaxCheck());
    EXPECT_EQ(ReportedDescriptions(), QStringList({QStringLiteral("Обязательное поле \"Код посредника\" должно быть заполнено"),
                                                   QStringLiteral("Обязательное поле \"Наименование\" должно быть заполнено")}));
    rows->Cancel();
}

// The window binds its editor once and shows it for one row after another:
// the questionnaire button follows the row shown.
TEST_F(IntermediaryEditorDb, TheQuestionnaireButtonFollowsTheRowShown)
{
    Exec(QStringLiteral("insert into intermediaries (intm_code, intm_name, intm_depo_code) values "
                        "('ZQDEP2', 'Второй', 'ZQDEP2')"));
    rows->Close();
    rows->Open();
    ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QStringLiteral("OLD1")));
    TfrmDirectoryIntermediary editor(nullptr, db());
    // Bound once, on a row without a deponent. No second SetDataSet follows, so the later button
    // states have to come from the row shown.
    editor.SetDataSet(rows.get());
    EXPECT_FALSE(editor.btAnket->isEnabled());
    ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QStringLiteral("ZQDEP2")));
    // The query has moved to another row while the editor was hidden; showing it must bring the
    // button in line with that row.
    editor.show();
    EXPECT_TRUE(editor.btAnket->isEnabled());
    editor.hide();
    ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QStringLiteral("OLD1")));
    editor.show();
    EXPECT_FALSE(editor.btAnket->isEnabled());
}

// The questionnaire of the row's deponent opens by its kind, for looking at
// only; the button is off while the row's deponent is unknown.
TEST_F(IntermediaryEditorDb, TheQuestionnaireOfTheDeponentOpensByItsKind)
{
    // The third row is tied to ZQNOTDEP, a person who exists but is no deponent, so its button
    // must stay off.
    Exec(QStringLiteral("insert into intermediaries (intm_code, intm_name, intm_depo_code) values "
                        "('ZQ''DEP3', 'Третий', 'ZQ''DEP3'), ('ZQDEP2', 'Второй', 'ZQDEP2'), "
                        "('ZQX', 'Без депонента', 'ZQNOTDEP')"));
    rows->Close();
    rows->Open();
    const struct
    {
        const char* code;
        bool anket;
        const char* kind;
    } cases[] = {{"ZQ'DEP3", true, "TfrmDirectoryItemAnketaJ5"},
                 {"ZQDEP2", true, "TfrmDirectoryItemAnketaIV4"},
                 {"ZQX", false, ""}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rows->Locate(QStringLiteral("intm_code"), QString::fromUtf8(c.code)));
        TfrmDirectoryIntermediary editor(nullptr, db());
        editor.SetDataSet(rows.get());
        EXPECT_EQ(editor.btAnket->isEnabled(), c.anket) << c.code;
        QString shown;
        bool readOnly = false;
        QString shownCode;
        // Queued before the click, because the handler doesn't return while the questionnaire is
        // open; the callback runs inside that wait, notes what is shown and closes it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* questionnaire = dynamic_cast<TfrmDirectoryItemAnketa*>(w);
                if (!questionnaire || !questionnaire->isVisible())
                    continue;
                // metaObject is virtual, so this names the actual form and not the base class used
                // in the cast.
                shown = QString::fromLatin1(questionnaire->metaObject()->className());
                readOnly = questionnaire->ReadOnly();
                shownCode = questionnaire->DataSource()->DataSet()->FieldByName(QStringLiteral("person_code")).AsString();
                questionnaire->reject();
            }
        });
        // Called directly, so that for ZQX the handler runs although its button is off, and must
        // open nothing.
        editor.btAnketClick();
        // When no questionnaire opens, the timer may still be pending. It is run here, before the
        // local variables it refers to go out of scope.
        QApplication::processEvents();
        EXPECT_EQ(shown, QString::fromLatin1(c.kind)) << c.code;
        if (c.anket) {
            EXPECT_TRUE(readOnly) << c.code;
            EXPECT_EQ(shownCode, QString::fromUtf8(c.code));
        }
    }
}

} // namespace
