/*
 * Checks message boxes from the flags up to the routines the program calls. The first tests turn
 * flags into a layout and a layout into a box; the next ones put a widget service in place and let
 * a dialog runner press the buttons, so the whole path from routine to answer is run. The routine
 * tests swap in a recording service, which shows nothing and takes its answers from the test
 * beforehand. The service, the application title and the terminator are shared by the whole
 * program, so each test that replaces one also puts it back.
 */
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/MsgDialogs.h"
#include "core/MsgSeries.h"
#include "coreui/DialogRunner.h"
#include "coreui/MsgRoutines.h"
#include "coreui/WidgetMessageService.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps the layout's order, so the comparison in the flags test also fails when two buttons change
// places.
QStringList buttonTexts(const TMessageBoxLayout& layout)
{
    QStringList texts;
    for (const auto& b : layout.buttons)
        texts << b.text;
    return texts;
}

// A dialog runner that presses the box's button of that text (none: closes it).
TDialogRunner pressing(const QString& text, QStringList* seenButtons = nullptr, QString* seenCaption = nullptr,
                       QString* seenText = nullptr)
{
    // The lambda copies the text and the three pointers, not what they point to: the caller's
    // lists and strings must outlive the runner that holds it.
    return [=](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        if (seenCaption)
            *seenCaption = box.windowTitle();
        if (seenText)
            *seenText = box.text();
        // The loop goes on after the click, so the captions of the buttons behind the pressed one
        // are collected too.
        for (QAbstractButton* b : box.buttons()) {
            if (seenButtons)
                *seenButtons << b->text();
            if (b->text() == text)
                b->click();
        }
        return box.result();
    };
}

} // namespace

TEST(MessageBoxSpecTest, ButtonsIconAndDefaultFromTheFlags)
{
    struct Case
    {
        int flags;
        QStringList buttons;
        TMessageIcon icon;
        int defaultCode;
        int escapeCode;
    };
    // The default is the first button unless MB_DEFBUTTON2 moves it to the second, as from IDYES
    // to IDNO. The escape code is the answer for a box closed without a button: Cancel where there
    // is one, otherwise No, and OK when that is the sole button.
    const Case cases[] = {
        {MB_OK, {QStringLiteral("OK")}, TMessageIcon::None, IDOK, IDOK},
        {MB_ICONINFORMATION, {QStringLiteral("OK")}, TMessageIcon::Information, IDOK, IDOK},
        {MB_ICONWARNING, {QStringLiteral("OK")}, TMessageIcon::Warning, IDOK, IDOK},
        {MB_ICONSTOP, {QStringLiteral("OK")}, TMessageIcon::Stop, IDOK, IDOK},
        {MB_OKCANCEL, {QStringLiteral("OK"), QStringLiteral("Отмена")}, TMessageIcon::None, IDOK, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {QStringLiteral("Да"), QStringLiteral("Нет")}, TMessageIcon::Question, IDYES,
         IDNO},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, {QStringLiteral("Да"), QStringLiteral("Нет")},
         TMessageIcon::Warning, IDNO, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION,
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")},
         TMessageIcon::Question, IDYES, IDCANCEL},
        {MB_YESNOTOALL | MB_ICONQUESTION,
         {QStringLiteral("Да"), QStringLiteral("Да для всех"), QStringLiteral("Нет"), QStringLiteral("Нет для всех")},
         TMessageIcon::Question, IDYES, IDNO},
        {MB_YESNOTOALLCANCEL | MB_ICONQUESTION,
         {QStringLiteral("Да"), QStringLiteral("Да для всех"), QStringLiteral("Нет"), QStringLiteral("Нет для всех"),
          QStringLiteral("Отмена")},
         TMessageIcon::Question, IDYES, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const TMessageBoxLayout layout = MessageBoxLayout(c.flags);
        EXPECT_EQ(buttonTexts(layout), c.buttons);
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.defaultCode, c.defaultCode);
        EXPECT_EQ(layout.escapeCode, c.escapeCode);
    }
}

TEST(MessageBoxSpecTest, BoxShowsTheSpecAndLineBreaks)
{
    const TMessageBoxLayout layout = MessageBoxLayout(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    auto box = CreateMessageBox(QStringLiteral("ПО \"Талв\""), QStringLiteral("один\rдва\r\nтри"), layout);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("ПО \"Талв\""));
    // A lone carriage return and a CR LF pair each become one line feed. The pair has to count as
    // a single break, or an empty line would appear between the second and third words.
    EXPECT_EQ(box->text(), QStringLiteral("один\nдва\nтри"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Нет"));
    // No button has been clicked on this box, so the answer comes from the layout's escape code.
    EXPECT_EQ(MessageBoxAnswer(*box, layout), IDNO) << "closed without a button";
}

TEST(WidgetMessageServiceTest, AnswersByTheButtonPressedWithTheTitleAsCaption)
{
    TWidgetMessageService service;
    ScopedMessageService scoped(service);
    // The title is kept here and set again after the loop, since it outlives this test.
    const QString oldTitle = ApplicationTitle();
    SetApplicationTitle(QStringLiteral("ПО \"Талв\""));
    const QStringList seriesButtons = {QStringLiteral("Да"), QStringLiteral("Да для всех"), QStringLiteral("Нет"),
                                       QStringLiteral("Нет для всех")};
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QString press;
        int expected;
        QStringList buttons;
    };
    // MsgYesNo answers yes or no, hence 1 and 0, while MsgBox and MsgYesNoToAll return the
    // button's code. MsgInfo has no answer at all: its lambda returns IDOK itself, so that row
    // tests the caption and the buttons.
    const Case cases[] = {
        {"MsgYesNo, Нет", [] { return int(MsgYesNo(QStringLiteral("Удалить?"))); }, QStringLiteral("Нет"), 0,
         {QStringLiteral("Да"), QStringLiteral("Нет")}},
        {"MsgYesNo, Да", [] { return int(MsgYesNo(QStringLiteral("Удалить?"))); }, QStringLiteral("Да"), 1,
         {QStringLiteral("Да"), QStringLiteral("Нет")}},
        {"Yes/No/Cancel, Отмена",
         [] { return MsgBox(QStringLiteral("Сохранить?"), nullptr, MB_YESNOCANCEL | MB_ICONQUESTION); },
         QStringLiteral("Отмена"), IDCANCEL, {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}},
        {"MsgInfo, closed without a button", [] { MsgInfo(QStringLiteral("Готово")); return IDOK; }, QString(), IDOK,
         {QStringLiteral("OK")}},
        {"Yes/No closed without a button is No",
         [] { return MsgBox(QStringLiteral("Удалить?"), nullptr, MB_YESNO); }, QString(), IDNO,
         {QStringLiteral("Да"), QStringLiteral("Нет")}},
        {"one of a series, Да для всех", [] { return MsgYesNoToAll(QStringLiteral("Перейти?")); },
         QStringLiteral("Да для всех"), IDYESTOALL, seriesButtons},
        {"one of a series, Нет для всех", [] { return MsgYesNoToAll(QStringLiteral("Перейти?")); },
         QStringLiteral("Нет для всех"), IDNOTOALL, seriesButtons},
        {"one of a series closed without a button is No", [] { return MsgYesNoToAll(QStringLiteral("Перейти?")); },
         QString(), IDNO, seriesButtons},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the runner, which writes into both through pointers, and fresh for each
        // case, so that captions do not add up from one case to the next.
        QStringList buttons;
        QString caption;
        ScopedDialogRunner runner(pressing(c.press, &buttons, &caption));
        EXPECT_EQ(c.call(), c.expected);
        QStringList expectedButtons = c.buttons;
        buttons.sort();
        expectedButtons.sort();
        EXPECT_EQ(buttons, expectedButtons) << "the platform decides their order on screen";
        EXPECT_EQ(caption, QStringLiteral("ПО \"Талв\""));
    }
    SetApplicationTitle(oldTitle);
}

TEST(WidgetMessageServiceTest, AfterTheBoxTheControlOnAHiddenTabIsFocused)
{
    TWidgetMessageService service;
    ScopedMessageService scoped(service);
    ScopedDialogRunner runner(pressing(QStringLiteral("OK")));
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    // The pages start without a parent; addTab hands them to the tab widget, and the window on the
    // stack destroys them all at the end.
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* edit = new QLineEdit(second);
    (new QVBoxLayout(second))->addWidget(edit);
    tabs->addTab(first, QStringLiteral("Первая"));
    tabs->addTab(second, QStringLiteral("Вторая"));
    window.show();
    ASSERT_EQ(tabs->currentIndex(), 0);
    // The control handed over with the text lies on the second page, so that page must be brought
    // to the front before the control can take the focus.
    MsgWarning(QStringLiteral("Не заполнено"), edit);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The window's own focus widget is asked, not the application's, so the check does not depend
    // on the window being the active one.
    EXPECT_EQ(window.focusWidget(), edit);
}

TEST(FocusControlTest, HiddenTabOrDisabledControlIsLeftAlone)
{
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* edit = new QLineEdit(second);
    auto* firstEdit = new QLineEdit(first);
    tabs->addTab(first, QStringLiteral("Первая"));
    tabs->addTab(second, QStringLiteral("Вторая"));
    window.show();
    // Gives the focus a known place, so the check below can tell that FocusControl did not move
    // it.
    firstEdit->setFocus();

    tabs->setTabVisible(1, false);
    FocusControl(edit);
    EXPECT_EQ(tabs->currentIndex(), 0) << "a page whose tab is hidden is not shown";
    EXPECT_EQ(window.focusWidget(), firstEdit);

    tabs->setTabVisible(1, true);
    edit->setEnabled(false);
    FocusControl(edit);
    EXPECT_EQ(tabs->currentIndex(), 1) << "the page is shown even when the control cannot take the focus";
    EXPECT_NE(window.focusWidget(), edit);

    // Neither a null pointer nor an object that is no widget may do harm; the check is that both
    // calls return.
    FocusControl(nullptr);
    QObject notAWidget;
    FocusControl(&notAWidget);
}

// --- the routines, through the recording service ---

TEST(MsgRoutinesTest, TextsFlagsAndAnswers)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    struct Case
    {
        const char* name;
        std::function<int()> call;
        int answer; // queued
        int expected;
        TMessageKind kind;
        // The sums of the Windows flag values: 36 is MB_YESNO (4) with MB_ICONQUESTION (32), and
        // 308 is MB_YESNO with MB_ICONWARNING (48) and MB_DEFBUTTON2 (256). So AskYesNo differs
        // from MsgYesNo by its warning icon and by having No as the default.
        int flags;
        QString text;
    };
    const Case cases[] = {
        {"MsgInfo", [] { MsgInfo(QStringLiteral("Готово")); return 0; }, IDOK, 0, TMessageKind::Info, 64,
         QStringLiteral("Готово")},
        {"MsgWarningFmt", [] { MsgWarningFmt(QStringLiteral("Файл %s: %d"), {QStringLiteral("a.xml"), 3}); return 0; },
         IDOK, 0, TMessageKind::Warning, 48, QStringLiteral("Файл a.xml: 3")},
        {"MsgYesNo No", [] { return int(MsgYesNo(QStringLiteral("Да?"))); }, IDNO, 0, TMessageKind::YesNo, 36,
         QStringLiteral("Да?")},
        {"MsgYesNoFmt Yes", [] { return int(MsgYesNoFmt(QStringLiteral("Удалить %d?"), {5})); }, IDYES, 1,
         TMessageKind::YesNo, 36, QStringLiteral("Удалить 5?")},
        {"AskYesNo", [] { return int(AskYesNo(QStringLiteral("Точно?"))); }, IDYES, 1, TMessageKind::YesNo, 308,
         QStringLiteral("Точно?")},
        {"AskYesNoFmt No", [] { return int(AskYesNoFmt(QStringLiteral("Снять %s?"), {QStringLiteral("блокировку")})); },
         IDNO, 0, TMessageKind::YesNo, 308, QStringLiteral("Снять блокировку?")},
        {"MsgBoxFmt", [] { return MsgBoxFmt(QStringLiteral("%s"), {QStringLiteral("x")}, MB_OKCANCEL); }, IDCANCEL,
         IDCANCEL, TMessageKind::Info, 1, QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service keeps its messages across the cases, so each case counts from the number
        // already there.
        const size_t before = messages.Messages().size();
        // The answer has to be queued before the call, which returns without waiting for anyone.
        messages.Answer(c.answer);
        EXPECT_EQ(c.call(), c.expected);
        // An ASSERT, because back() on an empty list is undefined.
        ASSERT_EQ(messages.Messages().size(), before + 1);
        const auto& m = messages.Messages().back();
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.flags, c.flags);
        EXPECT_EQ(m.text, c.text);
    }
}

TEST(MsgRoutinesTest, RaiseErrorAndShowErrorAndAbort)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    int terminated = 0;
    // The counter takes the place of the program's terminator, so a fatal error can be raised here
    // and the test still carries on.
    const TApplicationTerminator previous = SetApplicationTerminator([&] { ++terminated; });

    try {
        RaiseError(QStringLiteral("Неверный код"));
        // Reached only if RaiseError returns; it fails the test and leaves it.
        FAIL();
    } catch (const mException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неверный код"));
    }
    EXPECT_TRUE(messages.Messages().empty()) << "a non-fatal error is raised, not shown";
    EXPECT_EQ(terminated, 0);

    // A fatal error is shown as a warning and calls the terminator once. Since the counter
    // returns, EAbort is thrown after it, and the caller's code does not continue either way.
    EXPECT_THROW(RaiseError(QStringLiteral("Сбой"), true), EAbort);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Сбой"));
    EXPECT_EQ(terminated, 1);

    EXPECT_THROW(ShowErrorAndAbort(QStringLiteral("Нельзя")), EAbort);
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].kind, TMessageKind::Warning);
    EXPECT_EQ(messages.Messages()[1].text, QStringLiteral("Нельзя"));
    // Still 1: ShowErrorAndAbort shows and throws like a fatal error but leaves the program
    // running.
    EXPECT_EQ(terminated, 1);
    // The counter refers to a local variable and must not stay installed once that is gone.
    SetApplicationTerminator(previous);
}
