// The program's error list of a check run: its results, their order, the
// re-targeting of a frame's results, the question after the run, the error
// window and the texts of the usual results.
#include "CheckResultsSupport.h"
#include "ErrorOf.h"

#include "core/MsgDialogs.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/ErrorListFrames.h"
#include "editing/checks/ErrorListWindow.h"
#include "editing/checks/SyntaxChecker.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "QStringPrinter.h"

namespace {

// The pages the error list asked the form to open.
class RecordingForm_SyntaxCheckerTest : public ICheckedForm
{
public:
    // Keeping each index in order lets a test compare the whole sequence of page switches, and
    // also prove that none happened.
    void OpenPage(int PageIndex) override { pages << PageIndex; }
    QList<int> pages;
};

// The checker of the program, empty before and after each test, with a
// message service that records and answers.
class CheckRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The checker is reached through one global function, so what an earlier test left would
        // show up here. The window goes first, then a run is begun that reports to the recording
        // form.
        OrderSyntaxChecker().FreeErrorListWindow();
        OrderSyntaxChecker().BeginChecking(&m_form);
        // The replacement captures this, so it must be gone before the fixture is. The one it
        // displaces is kept for TearDown.
        m_previousHighlighter = SetErrorHighlighter([this](TDefaultErrorInfo& info, bool moveFocus) {
            m_highlighted << info.Description;
            EXPECT_TRUE(moveFocus);
        });
    }
    void TearDown() override
    {
        // Without this, a later highlight would call a lambda whose fixture has been destroyed.
        SetErrorHighlighter(m_previousHighlighter);
        OrderSyntaxChecker().FreeErrorListWindow();
        OrderSyntaxChecker().BeginChecking();
        // A test may leave the check-box type set when it stops early at a failed ASSERT, so the
        // plain type is put back here in every case.
        OrderSyntaxChecker().SetErrorListWindowType(elwtNormal, QString());
    }

    static TErrorListWindow* Window()
    {
        // A null ErrorForm() stays null through the cast, which lets tests compare the result with
        // nullptr to learn whether a window is open.
        return static_cast<TErrorListWindow*>(OrderSyntaxChecker().ErrorForm());
    }
    static QStringList WindowLines()
    {
        // The list is empty when there is no window, when its frame is of another class and when
        // the frame has no lines. A test that needs to tell these apart must look at Window() too.
        QStringList lines;
        if (auto* frame = dynamic_cast<TfrmErrorList*>(Window() ? Window()->Frame() : nullptr))
            for (int i = 0; i < frame->lbErrorList->count(); ++i)
                lines << frame->lbErrorList->item(i)->text();
        return lines;
    }

    RecordingForm_SyntaxCheckerTest m_form;
    QStringList m_highlighted;
    RecordingMessageService m_messages;
    // Takes a reference to m_messages, so it must stay declared after it: members are destroyed in
    // reverse order and the scope has to end before the service does.
    ScopedMessageService m_scope{m_messages};
    TErrorHighlighter m_previousHighlighter;
};

TEST_F(CheckRun, KeepsTheResultsAndTheWorstType)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    EXPECT_EQ(checker.CheckResult(), etSuccess);
    // Held by pointer so that the test can destroy the control halfway through, while a result
    // still refers to it.
    auto edit = std::make_unique<QLineEdit>();
    QLineEdit second;
    EXPECT_EQ(checker.AddErrorInList(etWarning, QStringLiteral("предупреждение"), 2, nullptr), etWarning);
    EXPECT_EQ(checker.CheckResult(), etWarning);
    EXPECT_EQ(checker.AddErrorInList(etError, QStringLiteral("ошибка"), kNoPage, edit.get()), etError);
    // The form for a table row: the key field names come as one text with semicolons, the key
    // values as a list, and the controls as a list that may hold nulls.
    EXPECT_EQ(checker.AddErrorInList(etWarning, QStringLiteral("строка"), {QStringLiteral("RUB"), 7},
                                     QStringLiteral("currency_c;pay_req_id"), 1, {nullptr, &second}),
              etWarning);
    EXPECT_EQ(checker.CheckResult(), etError) << "a milder result does not lower it";

    // The results still stand in the order of adding here: the error is at index 1, behind a
    // milder warning. Reading the list does not sort it.
    ASSERT_EQ(checker.ListError().Count(), 3);
    EXPECT_EQ(ReportedAt(1).Description, QStringLiteral("ошибка"));
    // SortNumber is the zero-based place of adding, so the second result has 1.
    EXPECT_EQ(ReportedAt(1).SortNumber, 1);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), edit.get());
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), nullptr);
    // A cast to a reference throws std::bad_cast if the result is of another class, so the test
    // cannot go on with a wrong object.
    const auto& row = dynamic_cast<const TDefaultErrorInfo&>(ReportedAt(2));
    EXPECT_EQ(row.KeyFields, QStringLiteral("currency_c;pay_req_id"));
    EXPECT_EQ(row.KeyValues, (QVariantList{QStringLiteral("RUB"), 7}));
    ASSERT_EQ(row.ResponsibleControls().size(), 1) << "a null control is left out";
    EXPECT_EQ(row.ResponsibleControls().first(), &second);
    edit.reset();
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), nullptr) << "a destroyed control is not kept";

    // The remembered position is the number of results so far, here 3, which is the index the next
    // added result would get.
    checker.RememberErrorIndex();
    checker.BeginChecking();
    EXPECT_EQ(checker.ListError().Count(), 0);
    EXPECT_EQ(checker.CheckResult(), etSuccess);
    EXPECT_EQ(checker.GetRememberedErorrIndex(), 3) << "a new run leaves the remembered positions";
    // The position outlived BeginChecking, so it is taken back here rather than left to the next
    // test.
    checker.ForgetErrorIndex();
}

// A result class of another subsystem: the list owns it and shows it.
class OwnResult : public TErrorInfo
{
public:
    OwnResult(bool* freed) : TErrorInfo(etError, QStringLiteral("своя")), m_freed(freed) {}
    // The flag belongs to the test and outlives the object, so it can be read after the list has
    // freed the result.
    ~OwnResult() override { *m_freed = true; }
    void HighlightError(bool) override { ++highlighted; }
    int highlighted = 0;

private:
    bool* m_freed;
};

TEST_F(CheckRun, TakesAResultOfItsOwnClassAndFreesIt)
{
    bool freed = false;
    auto own = std::make_unique<OwnResult>(&freed);
    // The raw pointer is taken before the move, because own is null afterwards. It stays valid
    // only until the BeginChecking below frees the result.
    OwnResult* result = own.get();
    result->PageIndex = 4;
    EXPECT_EQ(OrderSyntaxChecker().AddErrorInList(std::move(own)), etError);
    EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etError);
    // Choosing a line does two things: it opens the result's page on the form, 4 here, and calls
    // the result's own HighlightError.
    OrderSyntaxChecker().ErrorSelected(0);
    EXPECT_EQ(result->highlighted, 1);
    EXPECT_EQ(m_form.pages, QList<int>{4});
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(freed);
}

TEST_F(CheckRun, ListsWorseResultsFirstThenByPageThenInOrderOfAdding)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Added in an order that no single rule would turn into the expected one. Errors go before
    // warnings; among the errors page 1 goes before page 3, and the two on page 1 keep their order
    // of adding. A result with kNoPage comes before one on page 2.
    checker.AddErrorInList(etWarning, QStringLiteral("p2"), 2, nullptr);
    checker.AddErrorInList(etError, QStringLiteral("p3"), 3, nullptr);
    checker.AddErrorInList(etError, QStringLiteral("p1 первая"), 1, nullptr);
    checker.AddErrorInList(etWarning, QStringLiteral("без страницы"), kNoPage, nullptr);
    checker.AddErrorInList(etError, QStringLiteral("p1 вторая"), 1, nullptr);
    EXPECT_EQ(checker.ErrorLines(),
              (QStringList{QStringLiteral("[Ошибка] p1 первая"), QStringLiteral("[Ошибка] p1 вторая"),
                           QStringLiteral("[Ошибка] p3"), QStringLiteral("[Предупреждение] без страницы"),
                           QStringLiteral("[Предупреждение] p2")}));
    // Line i is result i of the sorted list.
    EXPECT_EQ(ReportedAt(2).Description, QStringLiteral("p3"));
}

TEST_F(CheckRun, RemembersPositionsToRetargetAFramesResults)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    QLineEdit pageEdit, frameEdit, button;
    checker.AddErrorInList(etError, QStringLiteral("страница"), 1, &pageEdit);

    // Remembers position 1, while the only result has index 0. The two changes below start at 1
    // and so find nothing to change.
    checker.RememberErrorIndex();
    checker.ChangePageIndex(5);
    checker.ChangeResponsibleControl(&button);
    EXPECT_EQ(ReportedAt(0).PageIndex, 1) << "nothing was added since";

    checker.AddErrorInList(etError, QStringLiteral("рамка"), kNoPage, &frameEdit);
    // Positions nest: 2 now lies on top of 1, and changes start from the top one until it is
    // forgotten.
    checker.RememberErrorIndex(); // a dialog of the frame
    checker.AddErrorInList(etWarning, QStringLiteral("диалог"), kNoPage, nullptr);
    checker.ChangeResponsibleControl(&frameEdit);
    checker.ForgetErrorIndex();
    // With 2 forgotten, position 1 counts again, so results 1 and 2 get page 3 and the button,
    // while result 0 keeps its own page and control.
    checker.ChangePageIndex(3);
    checker.ChangeResponsibleControl(&button);
    checker.ForgetErrorIndex();

    EXPECT_EQ(ReportedAt(0).PageIndex, 1);
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), &pageEdit);
    EXPECT_EQ(ReportedAt(1).PageIndex, 3);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), &button);
    EXPECT_EQ(ReportedAt(2).PageIndex, 3);
    // This result was added without a control and has one now: the form that works from a
    // remembered position also sets a control where there was none.
    EXPECT_EQ(FirstControlOf(ReportedAt(2)), &button);
}

TEST_F(CheckRun, ChangesControlsFromAnIndexOnlyWhereOneIsSet)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    QLineEdit a, b, replacement;
    checker.AddErrorInList(etError, QStringLiteral("0"), 1, &a);
    checker.AddErrorInList(etError, QStringLiteral("1"), 1, &b);
    checker.AddErrorInList(etError, QStringLiteral("2"), 1, nullptr);

    // The arguments are the index to start from, the new control and the new page. A null control
    // and kNoPage each mean that this part is left as it is.
    checker.ChangeResponsibleControl(1, nullptr, 7);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), &b) << "no control given: the controls stay";
    EXPECT_EQ(ReportedAt(1).PageIndex, 7);
    checker.ChangeResponsibleControl(1, &replacement, kNoPage);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), &replacement);
    EXPECT_EQ(ReportedAt(1).PageIndex, 7) << "kNoPage leaves the page";
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), &a);
    EXPECT_EQ(ReportedAt(0).PageIndex, 1);
    EXPECT_EQ(FirstControlOf(ReportedAt(2)), nullptr) << "a result without a control keeps none";
    // Result 2 stands after index 1, yet it keeps page 1 although 7 was given: without a control
    // it is passed over for the page too.
    EXPECT_EQ(ReportedAt(2).PageIndex, 1);
}

TEST_F(CheckRun, RetargetingWithoutARememberedPositionRaises)
{
    // Three of the four calls look up the remembered position through the same method, so they
    // raise its text and not one of their own.
    const QString getText =
        QStringLiteral("TOrderSyntaxChecker.GetRememberedErorrIndex: before must execute RememberErrorIndex");
    const struct
    {
        const char* what;
        // The call is stored and run later by ErrorOf, which hands back the text of the error
        // raised.
        std::function<void()> call;
        QString text;
    } cases[] = {
        {"forget", [] { OrderSyntaxChecker().ForgetErrorIndex(); },
         QStringLiteral("TOrderSyntaxChecker.ForgetErrorIndex: before must execute RememberErrorIndex")},
        {"get", [] { OrderSyntaxChecker().GetRememberedErorrIndex(); }, getText},
        {"page", [] { OrderSyntaxChecker().ChangePageIndex(1); }, getText},
        {"control", [] { OrderSyntaxChecker().ChangeResponsibleControl(nullptr); }, getText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.text) << c.what;
}

struct QuestionCase
{
    const char* name;
    // An empty text means that no important message is added before the list is shown.
    const char* important;
    bool withErrors;
    // Queued before the call, one for each question expected.
    QList<int> answers;
    // The expected return value: true lets the caller go on, false means the user chose to
    // correct.
    bool goOn;
    // Whether the error window must exist after the call. In the table this is so just where the
    // answer was IDYES.
    bool windowShown;
    QStringList texts; // the messages asked, in order
};

class AfterTheRun : public CheckRun, public ::testing::WithParamInterface<QuestionCase>
{
};

// Compared with the first line of the question only, since the test cuts the asked text at its
// first line break.
const QString kErrorsFound_SyntaxCheckerTest =
    QStringLiteral("При проверке обнаружены ошибки, без устранения которых документ может быть не принят к исполнению.");
const QString kImportant = QStringLiteral("Документ уже подписан. Исправить?");

TEST_P(AfterTheRun, AsksWhetherToCorrectOrToGoOn)
{
    const QuestionCase& c = GetParam();
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    if (c.withErrors) {
        // The warning is added before the error on purpose, so that the details expected below
        // also prove the sorting.
        checker.AddErrorInList(etWarning, QStringLiteral("желательно"), 2, nullptr);
        checker.AddErrorInList(etError, QStringLiteral("обязательно"), 1, nullptr);
    }
    if (*c.important)
        checker.AddImportantMessage(QString::fromUtf8(c.important));
    // Set to something other than the plain type, otherwise the check for elwtNormal further down
    // would hold without any reset.
    checker.SetErrorListWindowType(elwtWithCheckBox, QStringLiteral("LIST"));
    // The call asks its questions before it returns, so the answers have to be waiting already.
    for (int answer : c.answers)
        m_messages.Answer(answer);

    EXPECT_EQ(checker.ShowErrorListAndContinue(), c.goOn);

    QStringList texts;
    for (const auto& message : m_messages.Messages())
        texts << message.text.section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(texts, c.texts);
    for (const auto& message : m_messages.Messages()) {
        // The flags are compared for the questions alone; the note that nothing was found is left
        // out.
        if (message.text != QStringLiteral("Ошибок не обнаружено")) {
            EXPECT_EQ(message.flags, 54);
        }
    }
    // Only the question about found errors is checked for the list in its details. It has the
    // lines joined by \r, with the error first. When the important question was the last one
    // asked, this is skipped.
    if (c.withErrors && !c.texts.isEmpty() && c.texts.last() == kErrorsFound_SyntaxCheckerTest) {
        EXPECT_EQ(m_messages.Messages().back().details,
                  QStringLiteral("[Ошибка] обязательно\r[Предупреждение] желательно"));
    }
    EXPECT_EQ(Window() != nullptr, c.windowShown);
    EXPECT_EQ(checker.ErrorListWindowType(), elwtNormal) << "every display returns to the plain list";
    // The question is asked once.
    m_messages.Answer(IDNO);
    checker.ShowErrorListAndContinue();
    // In the "important, correct" case the important text was the last message of the first call.
    // The second call must therefore add another message, or back() would still return that text.
    EXPECT_NE(m_messages.Messages().back().text, kImportant);
}

// Answering IDYES to the important question ends the matter and no second one follows. Answering
// IDNO leads on to the usual step, which in the last case finds no results and so gives the note
// as a second message.
INSTANTIATE_TEST_SUITE_P(
    Table, AfterTheRun,
    ::testing::Values(
        QuestionCase{"no results", "", false, {}, true, false, {QStringLiteral("Ошибок не обнаружено")}},
        QuestionCase{"correct", "", true, {IDYES}, false, true, {kErrorsFound_SyntaxCheckerTest}},
        QuestionCase{"go on", "", true, {IDNO}, true, false, {kErrorsFound_SyntaxCheckerTest}},
        QuestionCase{"closed", "", true, {IDCANCEL}, true, false, {kErrorsFound_SyntaxCheckerTest}},
        QuestionCase{"important, correct", "Документ уже подписан. Исправить?", true, {IDYES}, false, true,
                     {kImportant}},
        QuestionCase{"important, go on", "Документ уже подписан. Исправить?", false, {IDNO}, true, false,
                     {kImportant, QStringLiteral("Ошибок не обнаружено")}}),
    [](const auto& info) {
        QString name = QString::fromUtf8(info.param.name);
        // GoogleTest accepts only letters, digits and underscores in a parameter name: "important,
        // go on" becomes "important_go_on".
        name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
        return name.toStdString();
    });

TEST_F(CheckRun, TheErrorWindowLeadsBackToThePageAndClosesOnEscape)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    QLineEdit edit;
    checker.AddErrorInList(etWarning, QStringLiteral("без страницы"), kNoPage, &edit);
    // Added second but shown in row 0, because errors come first. The clicks below rely on this
    // order.
    checker.AddErrorInList(etError, QStringLiteral("на второй"), 2, &edit);
    m_messages.Answer(IDYES);
    ASSERT_FALSE(checker.ShowErrorListAndContinue());
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    // The window must not block the form, as the user corrects the fields while the list stays
    // open.
    EXPECT_FALSE(Window()->isModal());
    EXPECT_EQ(WindowLines(),
              (QStringList{QStringLiteral("[Ошибка] на второй"), QStringLiteral("[Предупреждение] без страницы")}));

    auto* frame = dynamic_cast<TfrmErrorList*>(Window()->Frame());
    ASSERT_NE(frame, nullptr);
    QListWidget* list = frame->lbErrorList;
    list->setCurrentRow(0);
    // An item view gets its mouse events through the viewport, and visualItemRect is given in the
    // viewport's coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(m_form.pages, QList<int>{2});
    EXPECT_EQ(m_highlighted, QStringList{QStringLiteral("на второй")});

    // Moving the current row reports nothing by itself: after the key press exactly one more
    // highlight has been recorded.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(m_form.pages, QList<int>{2}) << "a line without a page switches no tab";
    EXPECT_EQ(m_highlighted, (QStringList{QStringLiteral("на второй"), QStringLiteral("без страницы")}));

    // A QPointer turns null when its object is destroyed, so it can be asked after the window is
    // gone.
    QPointer<QWidget> window = Window();
    QTest::keyClick(list, Qt::Key_Escape);
    // An object given to deleteLater waits for an event loop, which the test does not run, so the
    // posted deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(checker.ErrorForm(), nullptr);
    EXPECT_EQ(checker.ErrorListForm(), nullptr);

    // The next run opens a new window.
    checker.BeginChecking(&m_form);
    checker.AddErrorInList(etError, QStringLiteral("снова"), 1, nullptr);
    m_messages.Answer(IDYES);
    checker.ShowErrorListAndContinue();
    EXPECT_EQ(WindowLines(), QStringList{QStringLiteral("[Ошибка] снова")});
}

TEST_F(CheckRun, ANewRunEmptiesTheListOnShow)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.AddErrorInList(etError, QStringLiteral("старая"), 1, nullptr);
    // Opens the window directly, without the question and so without an answer in the queue.
    checker.ShowErrorListWindow();
    ASSERT_EQ(WindowLines().size(), 1);
    checker.BeginChecking(&m_form);
    // The open window is emptied by BeginChecking itself; nothing shows it again in between.
    EXPECT_TRUE(WindowLines().isEmpty());
    checker.ErrorSelected(0); // a stale choice finds nothing
    EXPECT_TRUE(m_form.pages.isEmpty());
}

TEST_F(CheckRun, CopiesTheListAsPlainText)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.AddErrorInList(etWarning, QStringLiteral("Поле «Счёт» желательно"), 1, nullptr);
    checker.AddErrorInList(etError, QStringLiteral("Раздел неверен"), 1, nullptr);
    checker.ShowErrorListWindow();
    TFrmErrorListCustom* frame = Window()->Frame();
    // The clipboard is shared, so it is cleared first to make sure that the text read below was
    // put there by the menu item.
    QGuiApplication::clipboard()->clear();
    frame->miCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("[Ошибка] Раздел неверен\n[Предупреждение] Поле «Счёт» желательно"));

    // Cleared again, otherwise the text copied by the menu item would also satisfy the check of
    // the label.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(frame->lbCopy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("[Ошибка] Раздел неверен\n[Предупреждение] Поле «Счёт» желательно"));
}

TEST(ResultTexts, NameTheFieldByItsLabels)
{
    EXPECT_EQ(RequiredFieldMessage(QStringLiteral("Счёт")), QStringLiteral("Обязательное поле \"Счёт\" должно быть заполнено"));
    EXPECT_EQ(FieldLengthMessage(QStringLiteral("Раздел"), 17),
              QStringLiteral("В поле \"Раздел\" должно быть значение длиной 17 символов"));

    QWidget page;
    auto* account = new QLineEdit(&page);
    // Named although the name is not expected in the message: labels win over the object name.
    account->setObjectName(QStringLiteral("edDepoAcc"));
    auto* alone = new QLineEdit(&page);
    alone->setObjectName(QStringLiteral("edAlone"));
    // The caption is made of both labels of the control. The "&" is dropped, the line break with
    // its blanks shrinks to one blank, and outer blanks go: "&Счёт\r\n  депо" and "  (владельца) "
    // give "Счёт депо (владельца)".
    auto* first = new QLabel(QStringLiteral("&Счёт\r\n  депо"), &page);
    first->setBuddy(account);
    auto* second = new QLabel(QStringLiteral("  (владельца) "), &page);
    second->setBuddy(account);
    auto* other = new QLabel(QStringLiteral("Другое"), &page);
    other->setBuddy(alone);
    // A deleted label no longer counts, which leaves this edit without a caption, and the message
    // falls back to its object name.
    delete other;
    EXPECT_EQ(ControlRequiredMessage(account),
              QStringLiteral("Обязательное поле \"Счёт депо (владельца)\" должно быть заполнено"));
    EXPECT_EQ(ControlRequiredMessage(alone), QStringLiteral("Обязательное поле \"edAlone\" должно быть заполнено"));
}

TEST_F(CheckRun, RequiredControlsReportTheirCaption)
{
    QWidget page;
    auto* edit = new QLineEdit(&page);
    auto* label = new QLabel(QStringLiteral("&Эмитент:"), &page);
    label->setBuddy(edit);
    // Text made of blanks alone counts as empty.
    edit->setText(QStringLiteral("   "));
    // With no caption given, the label's text is used without its "&" but with its colon. In the
    // next call the given caption wins over the label.
    EXPECT_FALSE(CheckRequiredControl(edit, QString()));
    EXPECT_FALSE(CheckRequiredControl(edit, QStringLiteral("Код")));
    edit->setText(QStringLiteral("X"));
    EXPECT_TRUE(CheckRequiredControl(edit, QStringLiteral("Код")));
    // Two failed checks gave two results; the check that passed added none.
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 2);
    EXPECT_EQ(ReportedAt(0).Description, QStringLiteral("Обязательное поле \"Эмитент:\" должно быть заполнено"));
    EXPECT_EQ(ReportedAt(1).Description, QStringLiteral("Обязательное поле \"Код\" должно быть заполнено"));
    EXPECT_EQ(ReportedAt(1).PageIndex, kNoPage);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), edit);

    QString message;
    QLineEdit empty, filled;
    filled.setText(QStringLiteral("1"));
    // A filled control adds nothing, not even a line break. The break is put only between two
    // messages, so the text starts directly with the one for the first empty control.
    AppendRequiredMessage(message, &filled, QStringLiteral("А"));
    AppendRequiredMessage(message, &empty, QStringLiteral("Б"));
    AppendRequiredMessage(message, &empty, QStringLiteral("В"));
    EXPECT_EQ(message, QStringLiteral("Обязательное поле \"Б\" должно быть заполнено\nОбязательное поле \"В\" должно "
                                      "быть заполнено"));
}

} // namespace
